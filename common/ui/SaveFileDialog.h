#pragma once

#include "common/Prompter.h"

#include <QFileDialog>

namespace qv {

// The save dialog of the programs: Qt's own file dialog (a desktop's dialog cannot be kept open),
// which checks the name when Save is pressed (see acceptSaveChoice) and stays open, the name kept,
// when it is refused or the user does not want to replace the file. Messages about the name are
// shown over the dialog.
class SaveFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    SaveFileDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                   OverwriteQuestion overwrite, SaveChoiceCheck check);

    // The name chosen, empty when none was.
    QString chosen() const;
    // Save pressed (or a file chosen): the name is checked before the dialog closes.
    void accept() override;

private:
    OverwriteQuestion m_overwrite;
    SaveChoiceCheck m_check;
};

} // namespace qv
