#include "SaveFileDialog.h"

#include "QtPrompter.h"

#include <QFileInfo>

namespace qv {

SaveFileDialog::SaveFileDialog(QWidget* parent, const QString& title, const QString& folder,
                               const QString& filter, OverwriteQuestion overwrite, SaveChoiceCheck check)
    : QFileDialog(parent, title, folder, BothCaseFilter(filter)), m_overwrite(overwrite),
      m_check(std::move(check))
{
    setAcceptMode(AcceptSave);
    setFileMode(AnyFile);
    // The question about an existing file comes after the check, from accept().
    setOptions(DontUseNativeDialog | DontConfirmOverwrite);
}

QString SaveFileDialog::chosen() const
{
    return selectedFiles().value(0);
}

void SaveFileDialog::accept()
{
    const QString name = chosen();
    // A folder is entered and an empty name ignored, as the dialog does it.
    if (name.isEmpty() || QFileInfo(name).isDir()) {
        QFileDialog::accept();
        return;
    }
    QtPrompter overDialog(this);
    if (acceptSaveChoice(overDialog, windowTitle(), name, m_overwrite, m_check))
        QFileDialog::accept();
}

} // namespace qv
