#pragma once

#include <QString>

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

// How a save dialog treats an existing file: ask before replacing it, or leave that to the
// caller (which may still change the name, for example by adding an extension, and asks once
// the name is settled).
enum class OverwriteQuestion
{
    Ask,
    LeaveToCaller
};

// What the printer dialog offers besides the printer: a page range and printing the selection.
struct PrintDialogOptions
{
    bool pageRange = true;
    bool selection = true;
    // The file the dialog proposes when the user prints to a PDF file; empty: the dialog's own.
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
    virtual QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                                 OverwriteQuestion overwrite = OverwriteQuestion::Ask) = 0;
    virtual QString folderName(const QString& title, const QString& folder) = 0;
    // Lets the user set up the printer; false when cancelled.
    virtual bool choosePrinter(QPrinter& printer, PrintDialogOptions options = {}) = 0;
};

} // namespace qv
