/*
 * Answers prompts in tests from queues and records each one. Every prompt first checks that no
 * database statement is open, then appends a RecordedPrompt to m_prompts, then takes its answer
 * from its own queue: m_answers for messages, m_paths for file and folder dialogs, and m_printers
 * for the printer dialog. An empty queue, or an answer the box does not offer, records a test
 * failure and is answered Cancel or an empty path. The one exception is a box with only Ok, which
 * is answered Ok.
 */
#include "TestPrompter.h"

#include "OpenStatementCheck.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace qv {

namespace {

// True only when answer is a button of that set. For example, AnswerCancel for YesNo gives false,
// and a value outside the enum falls through to false.
bool offers(PromptButtons buttons, int answer)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return answer == AnswerOk;
    case PromptButtons::OkCancel:
        return answer == AnswerOk || answer == AnswerCancel;
    case PromptButtons::YesNo:
        return answer == AnswerYes || answer == AnswerNo;
    case PromptButtons::YesNoCancel:
        return answer == AnswerYes || answer == AnswerNo || answer == AnswerCancel;
    }
    return false;
}

} // namespace

// Copies the matching records out of m_prompts, keeping their order.
QList<RecordedPrompt> TestPrompter::messages() const
{
    QList<RecordedPrompt> result;
    for (const RecordedPrompt& p : m_prompts)
        if (p.type == RecordedPrompt::Type::Message)
            result.append(p);
    return result;
}

QStringList TestPrompter::messageTexts() const
{
    QStringList result;
    for (const RecordedPrompt& p : m_prompts)
        if (p.type == RecordedPrompt::Type::Message)
            result.append(p.text);
    return result;
}

// Empties the queues and the record together, so unusedAnswers() then gives 0.
void TestPrompter::clear()
{
    m_answers.clear();
    m_paths.clear();
    m_printers.clear();
    m_prompts.clear();
}

int TestPrompter::message(PromptKind kind, const QString& title, const QString& text, PromptButtons buttons)
{
    // Passes an empty details text, so plain messages are recorded with empty details.
    return messageWithDetails(kind, title, text, QString(), buttons);
}

int TestPrompter::messageWithDetails(PromptKind kind, const QString& title, const QString& text,
                                     const QString& details, PromptButtons buttons)
{
    test::expectNoOpenStatement(); // the box waits for the user in the event loop
    // The prompt is recorded before its answer is looked up, so failed prompts still appear in
    // prompts().
    m_prompts.append({RecordedPrompt::Type::Message, kind, buttons, title, text, QString(), QString(),
                      OverwriteQuestion::Ask, PrintDialogOptions(), details, QString()});

    if (m_answers.isEmpty()) {
        if (buttons == PromptButtons::Ok)
            return AnswerOk;
        ADD_FAILURE() << "unexpected message box with a choice: " << text.toStdString();
        return AnswerCancel;
    }
    const int answer = m_answers.dequeue();
    // The rejected answer has already been dequeued, so the next prompt takes the one after it.
    if (!offers(buttons, answer)) {
        ADD_FAILURE() << "queued answer " << answer << " is not a button of the box: " << text.toStdString();
        return AnswerCancel;
    }
    return answer;
}

QString TestPrompter::nextPath(RecordedPrompt::Type type, const QString& title, const QString& folder,
                               const QString& filter)
{
    test::expectNoOpenStatement(); // the dialog waits for the user in the event loop
    m_prompts.append({type, PromptKind::Information, PromptButtons::Ok, title, QString(), folder, filter,
                      OverwriteQuestion::Ask, PrintDialogOptions(), QString(), QString()});
    // An empty queued path comes back as an empty string, which callers treat as a cancel.
    return takePath(title);
}

QString TestPrompter::takePath(const QString& title)
{
    if (m_paths.isEmpty()) {
        ADD_FAILURE() << "unexpected file dialog: " << title.toStdString();
        return QString();
    }
    return m_paths.dequeue();
}

QString TestPrompter::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    return nextPath(RecordedPrompt::Type::OpenFile, title, folder, filter);
}

QString TestPrompter::saveFileName(const QString& title, const QString& folder, const QString& filter,
                                   OverwriteQuestion overwrite, const SaveChoiceCheck& check)
{
    QString path = nextPath(RecordedPrompt::Type::SaveFile, title, folder, filter);
    // Relies on nextPath having appended this dialog last. A name the check rejects takes the next
    // queued path without recording another prompt, and an empty path ends the loop as a cancel.
    m_prompts[m_prompts.size() - 1].overwrite = overwrite;
    // The dialog stays open until a name is accepted or it is cancelled.
    while (!path.isEmpty() && !acceptSaveChoice(*this, title, path, overwrite, check))
        path = takePath(title);
    return path;
}

QString TestPrompter::folderName(const QString& title, const QString& folder)
{
    return nextPath(RecordedPrompt::Type::Folder, title, folder, QString());
}

bool TestPrompter::choosePrinter(QPrinter& printer, PrintDialogOptions options, const SaveChoiceCheck& check)
{
    test::expectNoOpenStatement(); // the dialog waits for the user in the event loop
    // Each round records a new Printer prompt, so a choice the check refuses shows as a second
    // prompt.
    for (;;) {
        RecordedPrompt prompt;
        prompt.type = RecordedPrompt::Type::Printer;
        prompt.printOptions = options;
        // The printer's own output file comes first; options.pdfFile is used only when the printer
        // has none.
        prompt.printFile = printer.outputFileName().isEmpty() ? options.pdfFile : printer.outputFileName();
        m_prompts.append(prompt);

        if (m_printers.isEmpty()) {
            ADD_FAILURE() << "unexpected printer dialog";
            return false;
        }
        const PrinterChoice choice = m_printers.dequeue();
        if (!choice.accept)
            return false;
        // An accepted choice with no PDF path leaves the printer's format and file as they were.
        if (!choice.pdfPath.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(choice.pdfPath);
        }
        if (acceptPrintChoice(*this, printer.outputFileName(), check))
            return true;
    }
}

void expectOneMessageStartingWith(const TestPrompter& prompter, const QString& start)
{
    const QStringList texts = prompter.messageTexts();
    if (start.isEmpty()) {
        EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
        return;
    }
    // ASSERT_EQ returns from this helper only, so the prefix check is skipped when the count is
    // wrong.
    ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.first().startsWith(start)) << texts.first().toStdString();
}

} // namespace qv
