#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace qv {

// One prompt as a window asked it.
struct RecordedPrompt
{
    enum class Type
    {
        Message,
        OpenFile,
        SaveFile,
        Folder,
        Printer
    };

    Type type = Type::Message;
    PromptKind kind = PromptKind::Information; // messages only
    PromptButtons buttons = PromptButtons::Ok; // messages only
    QString title;
    QString text;   // messages: the text as given, carriage returns kept
    QString folder; // file and folder dialogs
    QString filter; // file dialogs
    OverwriteQuestion overwrite = OverwriteQuestion::Ask; // save dialogs
    PrintDialogOptions printOptions;                      // printer dialogs
    QString details; // messages: the details shown on request, empty for none
    QString printFile; // printer dialogs: the file the dialog offers to print into, empty for none
};

// The prompt service of tests: answers from queues and records every prompt in order.
//
// Messages take the next queued answer. With an empty queue a box with the Ok button alone
// is answered Ok; a box that offers a choice fails the running test and is answered Cancel,
// as does a queued answer that is not one of the box's buttons. File and folder dialogs take
// the next queued path (an empty path is a cancel); the printer dialog the next queued choice,
// which may send the print to a PDF file.
// A dialog with an empty queue fails the running test and is cancelled.
// Every prompt waits for the user in the event loop: a statement left open on a database
// connection meanwhile fails the running test (see OpenStatementCheck.h).
class TestPrompter : public Prompter
{
public:
    void queueAnswer(int answer) { m_answers.enqueue(answer); }
    void queuePath(const QString& path) { m_paths.enqueue(path); }
    void queuePrinter(bool accept, const QString& pdfPath = QString())
    {
        m_printers.enqueue({accept, pdfPath});
    }

    const QList<RecordedPrompt>& prompts() const { return m_prompts; }
    // The message prompts alone, in order.
    QList<RecordedPrompt> messages() const;
    // The texts of the message prompts, in order.
    QStringList messageTexts() const;
    // Queued answers, paths and printer choices that no prompt took yet.
    qsizetype unusedAnswers() const { return m_answers.size() + m_paths.size() + m_printers.size(); }
    void clear();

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
    QString nextPath(RecordedPrompt::Type type, const QString& title, const QString& folder,
                     const QString& filter);
    // The next queued path of the dialog recorded last.
    QString takePath(const QString& title);

    QQueue<int> m_answers;
    QQueue<QString> m_paths;
    struct PrinterChoice
    {
        bool accept = false;
        QString pdfPath;
    };
    QQueue<PrinterChoice> m_printers;
    QList<RecordedPrompt> m_prompts;
};

// Fails the running test unless the prompter showed exactly one message and it begins with
// start; with start empty, unless it showed none.
void expectOneMessageStartingWith(const TestPrompter& prompter, const QString& start);

} // namespace qv
