#pragma once

#include "Result.h"

#include <QString>
#include <functional>

class QPrinter;

namespace qv {

// The message-box codes the system stores and compares (Yes/No/Cancel answers are kept as these).
enum PromptAnswer : int
{
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerYes = 6,
    AnswerNo = 7
};

enum class PromptKind
{
    Information,
    Exclamation,
    Critical,
    Question,
    Plain // no icon
};
enum class PromptButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};

// How a save dialog treats an existing file: ask before replacing it (the file its name settles
// to, see SaveChoiceCheck::finalName), or leave that to the caller.
enum class OverwriteQuestion
{
    Ask,
    LeaveToCaller
};

// What a save dialog (the one of a print into a PDF file too) checks when the user confirms a
// name, while the dialog is still open, so that a refused name can be changed there.
struct SaveChoiceCheck
{
    // The file the caller writes for the name chosen (an extension added, a name without a folder
    // placed in its folder); unset: the name as chosen. A print into a PDF file sets its own.
    std::function<QString(const QString& chosen)> finalName;
    // Whether that file may be written; for a print, the printer's output file, empty when the
    // print goes to a printer. A failure's text is shown with the kind and title below and the
    // dialog stays open for another choice. Unset: any.
    std::function<Status(const QString& path)> check;
    PromptKind kind = PromptKind::Exclamation;
    QString title;
};

// What the printer dialog offers besides the printer: a page range and printing the selection.
struct PrintDialogOptions
{
    bool pageRange = true;
    bool selection = true;
    // The file the save dialog proposes when the user prints into a PDF file; empty: none.
    QString pdfFile = {};
    bool operator==(const PrintDialogOptions&) const = default;
};

// The one place where programs ask the user something: message boxes, file and printer dialogs.
// Windows get it from their program's context; tests give a queue-driven implementation.
// A carriage return (character 13) in a message text is a line break.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Shows a message box (with a beep) and returns one of PromptAnswer.
    virtual int message(PromptKind kind, const QString& title, const QString& text,
                        PromptButtons buttons = PromptButtons::Ok) = 0;
    // The same with details the box shows only on request (a database engine's own diagnostic);
    // empty details show none.
    virtual int messageWithDetails(PromptKind kind, const QString& title, const QString& text,
                                   const QString& details, PromptButtons buttons = PromptButtons::Ok) = 0;
    // Returns the chosen path, or an empty text when the user cancelled.
    // filter uses Qt's form ("Group files (*.GRP)"); matching ignores letter case.
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    // The save dialog runs acceptSaveChoice on each name confirmed and closes only when it agrees.
    // Returns the name as chosen (the caller settles it as check.finalName does).
    virtual QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                                 OverwriteQuestion overwrite = OverwriteQuestion::Ask,
                                 const SaveChoiceCheck& check = {}) = 0;
    virtual QString folderName(const QString& title, const QString& folder) = 0;
    // Lets the user choose a printer, or a PDF file (".pdf" added) in the save dialog, proposing
    // options.pdfFile and judged by check before it closes; nothing opens it. False when cancelled.
    virtual bool choosePrinter(QPrinter& printer, PrintDialogOptions options = {},
                               const SaveChoiceCheck& check = {}) = 0;
};

// The question a save dialog asks before the file at path is replaced.
QString replaceQuestion(const QString& path);

// What confirming chosen in a save dialog titled dialogTitle does: a blank name is left to the
// caller (a cancel); otherwise check runs on the final name, a refusal is shown through prompter
// and keeps the dialog open; then, when the dialog asks, an existing file of that name is asked
// about ("replace it?", No keeps the dialog open). True when the dialog may close with chosen.
bool acceptSaveChoice(Prompter& prompter, const QString& dialogTitle, const QString& chosen,
                      OverwriteQuestion overwrite, const SaveChoiceCheck& check);

// What a printer choice does with the output file it set (empty for a printer): check's refusal is
// shown through prompter and the choice is to be made again (false).
bool acceptPrintChoice(Prompter& prompter, const QString& outputFile, const SaveChoiceCheck& check);

} // namespace qv
