#pragma once

#include "common/Prompter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace qv {

// The text of a message as the box shows it: every carriage return, alone or before a line
// feed, becomes one line break.
QString MessageBoxText(const QString& text);

// A dialog filter in Qt's form ("Group files (*.GRP);;All files (*.*)") with every pattern
// also given in the other letter case ("*.GRP *.grp"), so that files named in either case show.
QString BothCaseFilter(const QString& filter);

// The printer dialog's button that prints into a PDF file instead, and the title of the save
// dialog it opens for the file.
inline const QString PdfFileButtonText = QStringLiteral("PDF &File...");
inline const QString PdfFileDialogTitle = QStringLiteral("Print to a PDF File");

// The prompt service of the programs: message boxes, file, folder and printer dialogs, shown
// over the given window (or over none).
class QtPrompter : public Prompter
{
public:
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}

    void setParent(QWidget* parent) { m_parent = parent; }

    int message(PromptKind kind, const QString& title, const QString& text,
                PromptButtons buttons = PromptButtons::Ok) override;
    int messageWithDetails(PromptKind kind, const QString& title, const QString& text, const QString& details,
                           PromptButtons buttons = PromptButtons::Ok) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                         OverwriteQuestion overwrite = OverwriteQuestion::Ask,
                         const SaveChoiceCheck& check = {}) override;
    QString folderName(const QString& title, const QString& folder) override;
    bool choosePrinter(QPrinter& printer, PrintDialogOptions options = {},
                       const SaveChoiceCheck& check = {}) override;

private:
    // The window a box or dialog is shown over: the wait window while it is up (it stays on top
    // of the others, so a box owned by another window would hide behind it), else the given
    // one, unless the active window is kept on top of the others.
    QWidget* owner() const;

    QPointer<QWidget> m_parent;
};

} // namespace qv
