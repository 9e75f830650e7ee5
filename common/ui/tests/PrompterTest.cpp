/*
 * Tests the two prompters and the text helpers they share. The helpers turn carriage returns into
 * line breaks and add each file pattern in the other case. The Qt prompter is checked against real
 * modal boxes: a zero-delay timer armed before each blocking call finds the active QMessageBox,
 * records its text, icon, buttons and parent, then presses a button by its text or rejects the
 * box. The test prompter hands out queued answers, paths and printer choices in call order and
 * records every prompt. Failures it is expected to raise are counted through a fake gtest
 * reporter, so they do not fail the running test.
 */
#include "common/ui/QtPrompter.h"
#include "common/ui/frmMessage.h"
#include "tests/support/TestPrompter.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::PromptButtons;
using qv::PromptKind;

// Each lone \r becomes \n, so "\r\r" gives a blank line. A \r\n pair gives a single \n rather than
// two breaks, and an existing \n is left as it is.
TEST(MessageBoxText, CarriageReturnsBecomeLineBreaks)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {u"one line"_s, u"one line"_s},
        {u"first\rsecond"_s, u"first\nsecond"_s},
        {u"paragraph\r\rnext"_s, u"paragraph\n\nnext"_s},
        {u"windows\r\nline"_s, u"windows\nline"_s},
        {u"already\nbroken"_s, u"already\nbroken"_s},
        {u"\r"_s, u"\n"_s},
    };
    // Streaming the input names the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(qv::MessageBoxText(c.in), c.out) << c.in.toStdString();
}

// Each pattern inside a parenthesised list gains the other case right after it. A mixed-case
// suffix such as Rpt keeps its spelling and gains both the upper- and lower-case forms. A pattern
// with no letters, such as *.*, is left alone. A bare list without parentheses is handled too. A
// parenthesised description like "(v2)" is not treated as a pattern list, and a null string stays
// null.
TEST(BothCaseFilter, EveryPatternInBothCases)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {u"Group files (*.GRP)"_s, u"Group files (*.GRP *.grp)"_s},
        {u"Profiles (*.qvp)"_s, u"Profiles (*.qvp *.QVP)"_s},
        {u"Reports (*.Rpt *.RPB)"_s, u"Reports (*.Rpt *.RPT *.rpt *.RPB *.rpb)"_s},
        {u"Groups (*.GRP);;All files (*.*)"_s, u"Groups (*.GRP *.grp);;All files (*.*)"_s},
        {u"*.PRN"_s, u"*.PRN *.prn"_s},
        {u"Text (v2) files (*.TXT)"_s, u"Text (v2) files (*.TXT *.txt)"_s},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::BothCaseFilter(c.in), c.out) << c.in.toStdString();
}

namespace {

// Presses the button with the given text on the message box that opens next, and keeps
// what the box showed.
struct BoxPresser
{
    // With the default empty text, no button matches, so the box is rejected as if it had been
    // closed.
    explicit BoxPresser(QString button = QString()) : buttonText(std::move(button)) {}

    // Compared with each button's text after its & mnemonic markers are removed.
    QString buttonText;
    // The shown fields are filled by the timer callback and hold the box's state once message()
    // has returned.
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    // This list is appended to and never cleared, so a presser armed twice holds the buttons of
    // both boxes.
    QStringList shownButtons;
    // The box's parent widget tells the placement tests which window the box was shown over.
    QWidget* shownOver = nullptr;

    // Must be called before the blocking prompt. The zero-delay single shot fires only once the
    // modal box's own event loop runs, and by then the box is the active modal widget.
    void arm()
    {
        QTimer::singleShot(0, qApp, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            shownIcon = box->icon();
            shownOver = box->parentWidget();
            QAbstractButton* press = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                // A button labelled "&Yes" compares as "Yes". The button order of the box is not
                // relied on.
                shownButtons.append(b->text().remove(u'&'));
                if (b->text().remove(u'&') == buttonText)
                    press = b;
            }
            // Rejecting stands for closing the box without a button, for example with Escape,
            // which the closing test relies on.
            if (press)
                press->click();
            else
                box->reject();
        });
    }
};

} // namespace

// message() shows the text with \r turned into \n and maps each kind to a Qt icon: Exclamation to
// Warning, Plain to NoIcon. It gives as many buttons as the button set names and returns the
// answer code of the button pressed.
TEST(QtPrompter, MessageBoxShowsTextAndReturnsTheAnswerCode)
{
    const struct
    {
        PromptKind kind;
        PromptButtons buttons;
        QString press;
        int answer;
        QMessageBox::Icon icon;
        int buttonCount;
    } cases[] = {
        {PromptKind::Information, PromptButtons::Ok, u"OK"_s, qv::AnswerOk, QMessageBox::Information, 1},
        {PromptKind::Exclamation, PromptButtons::OkCancel, u"Cancel"_s, qv::AnswerCancel,
         QMessageBox::Warning, 2},
        {PromptKind::Critical, PromptButtons::OkCancel, u"OK"_s, qv::AnswerOk, QMessageBox::Critical, 2},
        {PromptKind::Plain, PromptButtons::Ok, u"OK"_s, qv::AnswerOk, QMessageBox::NoIcon, 1},
        {PromptKind::Question, PromptButtons::YesNo, u"Yes"_s, qv::AnswerYes, QMessageBox::Question, 2},
        {PromptKind::Question, PromptButtons::YesNo, u"No"_s, qv::AnswerNo, QMessageBox::Question, 2},
        {PromptKind::Question, PromptButtons::YesNoCancel, u"Cancel"_s, qv::AnswerCancel,
         QMessageBox::Question, 3},
        {PromptKind::Question, PromptButtons::YesNoCancel, u"No"_s, qv::AnswerNo, QMessageBox::Question, 3},
    };
    // One prompter without an owner window serves every case. Each case arms a fresh presser
    // before its blocking call.
    qv::QtPrompter prompter;
    for (const auto& c : cases) {
        BoxPresser presser(c.press);
        presser.arm();
        EXPECT_EQ(prompter.message(c.kind, u"Corvanta"_s, u"Save changes?\r\rUser: Smith"_s, c.buttons),
                  c.answer)
            << c.press.toStdString();
        EXPECT_EQ(presser.shownText, u"Save changes?\n\nUser: Smith"_s);
        EXPECT_EQ(presser.shownIcon, c.icon);
        EXPECT_EQ(presser.shownButtons.size(), c.buttonCount);
    }
}

// Closing a box gives the answer of its way out: OK for an Ok box, Cancel when Cancel is offered,
// and No for a YesNo box.
TEST(QtPrompter, ClosingABoxWithoutAButtonGivesItsWayOut)
{
    const struct
    {
        PromptButtons buttons;
        int answer;
    } cases[] = {
        {PromptButtons::Ok, qv::AnswerOk},
        {PromptButtons::OkCancel, qv::AnswerCancel},
        {PromptButtons::YesNo, qv::AnswerNo},
        {PromptButtons::YesNoCancel, qv::AnswerCancel},
    };
    qv::QtPrompter prompter;
    for (const auto& c : cases) {
        BoxPresser presser; // no such button: the box is closed
        presser.arm();
        EXPECT_EQ(prompter.message(PromptKind::Question, u"T"_s, u"?"_s, c.buttons), c.answer);
    }
}

// The prompter is owned by main. A box is parented to main unless the active window is kept on
// top, in which case the box is parented to that window instead.
TEST(QtPrompter, ABoxOpenedFromAWindowKeptOnTopIsShownOverIt)
{
    QWidget main;
    qv::QtPrompter prompter(&main);
    const struct
    {
        const char* name;
        Qt::WindowFlags flags;
        bool overActive;
    } cases[] = {
        {"ordinary window", Qt::Window, false},
        {"window kept on top", Qt::Window | Qt::WindowStaysOnTopHint, true},
    };
    for (const auto& c : cases) {
        // A child window of main with the case's flags. It is destroyed at the end of each
        // iteration, so the next case starts without it.
        QWidget active(&main, c.flags);
        active.show();
        active.activateWindow();
        // The expected owner depends on which window is active when message() runs. Waiting for
        // activation keeps the case from seeing a window that is still becoming active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&active)) << c.name;
        BoxPresser presser(u"OK"_s);
        presser.arm();
        prompter.message(PromptKind::Information, u"T"_s, u"!"_s);
        EXPECT_EQ(presser.shownOver, c.overActive ? &active : &main) << c.name;
    }
}

namespace {

// Runs f and returns the failures it added to the running test, without failing it.
template <class F> int failuresOf(F f)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // f runs while the fake reporter is installed. Only failures from this thread are
        // captured, and the reporter is restored when the block ends, before the count is read.
        f();
    }
    // Every failure f added is counted, so a test expecting exactly one also catches extra
    // failures.
    return results.size();
}

} // namespace

// Queued answers are used in order, one per box with a choice. The recorded text keeps its raw \r,
// unlike the text shown by the real prompter.
TEST(TestPrompter, MessagesTakeQueuedAnswersAndAreRecorded)
{
    qv::TestPrompter prompter;
    prompter.queueAnswer(qv::AnswerNo);
    prompter.queueAnswer(qv::AnswerCancel);
    EXPECT_EQ(prompter.message(PromptKind::Question, u"Corvanta"_s, u"Save?\rNow"_s, PromptButtons::YesNo),
              qv::AnswerNo);
    EXPECT_EQ(prompter.message(PromptKind::Exclamation, u"Corvanta"_s, u"Delete?"_s, PromptButtons::OkCancel),
              qv::AnswerCancel);
    // An Ok box needs no queued answer.
    EXPECT_EQ(prompter.message(PromptKind::Information, u"Corvanta"_s, u"Done"_s), qv::AnswerOk);

    ASSERT_EQ(prompter.prompts().size(), 3);
    const qv::RecordedPrompt& first = prompter.prompts().at(0);
    EXPECT_EQ(first.type, qv::RecordedPrompt::Type::Message);
    EXPECT_EQ(first.kind, PromptKind::Question);
    EXPECT_EQ(first.buttons, PromptButtons::YesNo);
    EXPECT_EQ(first.title, u"Corvanta"_s);
    EXPECT_EQ(first.text, u"Save?\rNow"_s);
    EXPECT_EQ(prompter.messageTexts(), (QStringList{u"Save?\rNow"_s, u"Delete?"_s, u"Done"_s}));
    // Zero here shows that both queued answers were taken.
    EXPECT_EQ(prompter.unusedAnswers(), 0);
}

// Each case either queues nothing for a box with a choice, or queues an answer the box lacks, such
// as Ok for YesNo or Yes for an Ok box. Each adds exactly one failure, answers Cancel and still
// records the prompt.
TEST(TestPrompter, UnexpectedChoicesFailTheTestAndAnswerCancel)
{
    const struct
    {
        PromptButtons buttons;
        std::optional<int> queued;
    } cases[] = {
        {PromptButtons::YesNo, std::nullopt},       {PromptButtons::OkCancel, std::nullopt},
        {PromptButtons::YesNoCancel, std::nullopt}, {PromptButtons::YesNo, qv::AnswerOk},
        {PromptButtons::Ok, qv::AnswerYes},         {PromptButtons::OkCancel, qv::AnswerNo},
    };
    for (const auto& c : cases) {
        // A fresh prompter per case keeps queues and records from carrying over.
        qv::TestPrompter prompter;
        if (c.queued)
            prompter.queueAnswer(*c.queued);
        int answer = 0;
        EXPECT_EQ(
            failuresOf([&] { answer = prompter.message(PromptKind::Question, u"T"_s, u"?"_s, c.buttons); }),
            1);
        EXPECT_EQ(answer, qv::AnswerCancel);
        EXPECT_EQ(prompter.prompts().size(), 1);
    }
}

// The open, save and folder dialogs share one path queue, taken in call order. A queued empty path
// stands for a cancelled dialog, and queuePrinter(true) makes choosePrinter return true.
TEST(TestPrompter, DialogsTakeQueuedPathsAndPrinterChoices)
{
    qv::TestPrompter prompter;
    prompter.queuePath(u"/net/Everyone.grp"_s);
    prompter.queuePath(QString());
    prompter.queuePath(u"/media/disk"_s);
    prompter.queuePrinter(true);

    EXPECT_EQ(prompter.openFileName(u"Open group"_s, u"/net"_s, u"Groups (*.GRP)"_s), u"/net/Everyone.grp"_s);
    EXPECT_EQ(prompter.saveFileName(u"Export"_s, u"/net"_s, u"Text (*.PRN)"_s), QString());
    EXPECT_EQ(prompter.folderName(u"Disk"_s, u"/media"_s), u"/media/disk"_s);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_TRUE(prompter.choosePrinter(printer));

    ASSERT_EQ(prompter.prompts().size(), 4);
    using Type = qv::RecordedPrompt::Type;
    EXPECT_EQ(prompter.prompts().at(0).type, Type::OpenFile);
    EXPECT_EQ(prompter.prompts().at(0).filter, u"Groups (*.GRP)"_s);
    EXPECT_EQ(prompter.prompts().at(1).type, Type::SaveFile);
    EXPECT_EQ(prompter.prompts().at(1).title, u"Export"_s);
    EXPECT_EQ(prompter.prompts().at(2).type, Type::Folder);
    EXPECT_EQ(prompter.prompts().at(2).folder, u"/media"_s);
    EXPECT_EQ(prompter.prompts().at(3).type, Type::Printer);
    // Dialogs are recorded as prompts but not as messages.
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Every queue is empty now: each dialog fails the test and is cancelled.
    QString path = u"x"_s;
    // path starts non-empty, so the empty result shows the dialog was cancelled.
    EXPECT_EQ(failuresOf([&] { path = prompter.openFileName(u"Open"_s, u"/net"_s, QString()); }), 1);
    EXPECT_TRUE(path.isEmpty());
    // Starts true for the same reason, so the false result comes from the cancellation.
    bool printed = true;
    EXPECT_EQ(failuresOf([&] { printed = prompter.choosePrinter(printer); }), 1);
    EXPECT_FALSE(printed);
}

// The overwrite mode and the print options are recorded. A printer choice queued with a file name
// sets the printer to PDF output into that file.
TEST(TestPrompter, DialogOptionsAreRecordedAndAPrinterChoiceCanPrintToPdf)
{
    qv::TestPrompter prompter;
    prompter.queuePath(u"/net/report"_s);
    prompter.queuePrinter(true, u"/tmp/out.pdf"_s);
    EXPECT_EQ(prompter.saveFileName(u"Export"_s, u"/net"_s, QString(), qv::OverwriteQuestion::LeaveToCaller),
              u"/net/report"_s);
    QPrinter printer;
    // The recorded options compare equal to {false, false}, the pageRange and selection flags in
    // that order.
    EXPECT_TRUE(prompter.choosePrinter(printer, {.pageRange = false, .selection = false}));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), u"/tmp/out.pdf"_s);
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts().at(0).overwrite, qv::OverwriteQuestion::LeaveToCaller);
    EXPECT_EQ(prompter.prompts().at(1).printOptions, (qv::PrintDialogOptions{false, false}));
}

// While the busy window is up, a box is parented to WaitMessageWindow() rather than the owner.
// After HideBusyMessage, the owner is used again.
TEST(QtPrompter, ABoxAskedWhileTheBusyWindowIsUpIsShownOverIt)
{
    QWidget main;
    qv::QtPrompter prompter(&main);
    QString text = u"Building report..."_s;
    qv::ShowBusyMessage(text, u"Pellaxis"_s);
    BoxPresser presser(u"OK"_s);
    presser.arm();
    prompter.message(PromptKind::Critical, u"Pellaxis"_s, u"Failed"_s);
    EXPECT_EQ(presser.shownOver, qv::WaitMessageWindow());
    qv::HideBusyMessage(false);

    presser.arm();
    prompter.message(PromptKind::Information, u"Pellaxis"_s, u"Done"_s);
    EXPECT_EQ(presser.shownOver, &main);
}

// The test prompter's save dialog stays open as the real one does: a refused name and a No to the
// question about replacing a file are recorded, and the next queued path is the user's next choice.
TEST(TestPrompter, ASaveDialogChecksEachQueuedNameAndStaysOpenOnARefusal)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QByteArray earlier = "an earlier profile\r\n";
    QFile taken(folder + u"taken.QVP"_s);
    // Creates taken.QVP, spelled exactly as the settle function will produce it, so the overwrite
    // question is asked.
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly) && taken.write(earlier) == earlier.size());
    taken.close();
    QStringList checked;
    // The first function settles a typed name by adding .QVP when the name has no dot. The second
    // checks the settled path. A failure is shown with the check's kind and title.
    const qv::SaveChoiceCheck check{
        [](const QString& chosen) { return chosen.contains(u'.') ? chosen : QString(chosen + u".QVP"_s); },
        [&](const QString& path) {
            checked.append(path);
            return path.endsWith(u"MASTER.MDB"_s) ? qv::Status::failure(path + u" is refused"_s)
                                                  : qv::Status();
        },
        PromptKind::Exclamation, u"Corvanta"_s};

    // Trace: MASTER.MDB is refused and its box takes the queued Ok. "taken" settles to taken.QVP,
    // which exists, and No keeps the dialog open. The next "taken" is asked about again and Yes
    // returns it. The result is the queued path, not the settled one.
    qv::TestPrompter prompter;
    prompter.queuePath(folder + u"MASTER.MDB"_s);
    prompter.queueAnswer(qv::AnswerOk); // to the refusal
    prompter.queuePath(folder + u"taken"_s);
    prompter.queueAnswer(qv::AnswerNo);
    prompter.queuePath(folder + u"taken"_s);
    prompter.queueAnswer(qv::AnswerYes);
    EXPECT_EQ(prompter.saveFileName(u"Save settings to a profile"_s, folder, u"Profiles (*.qvp)"_s,
                                    qv::OverwriteQuestion::Ask, check),
              folder + u"taken"_s);
    // The check sees settled names, once for each queued path.
    EXPECT_EQ(checked,
              (QStringList{folder + u"MASTER.MDB"_s, folder + u"taken.QVP"_s, folder + u"taken.QVP"_s}));
    using Type = qv::RecordedPrompt::Type;
    const QList<qv::RecordedPrompt> prompts = prompter.prompts();
    // Only one SaveFile prompt is recorded for three paths: the dialog stays open between them.
    ASSERT_EQ(prompts.size(), 4);
    EXPECT_EQ(prompts[0].type, Type::SaveFile);
    EXPECT_EQ(prompts[1].text, folder + u"MASTER.MDB is refused"_s);
    EXPECT_EQ(prompts[1].kind, PromptKind::Exclamation);
    EXPECT_EQ(prompts[1].title, u"Corvanta"_s);
    // The question keeps \r, which real boxes turn into a line break, and uses the dialog's title.
    const QString question = folder + u"taken.QVP already exists.\rDo you want to replace it?"_s;
    for (int i : {2, 3}) {
        EXPECT_EQ(prompts[i].text, question);
        EXPECT_EQ(prompts[i].buttons, PromptButtons::YesNo);
        EXPECT_EQ(prompts[i].title, u"Save settings to a profile"_s);
    }
    EXPECT_EQ(prompter.unusedAnswers(), 0);

    // Refused, then cancelled; a dialog that leaves the question to its caller asks none.
    prompter.clear();
    prompter.queuePath(folder + u"MASTER.MDB"_s);
    // The empty path cancels after the refusal. The refusal's Ok box needs no queued answer.
    prompter.queuePath(QString());
    EXPECT_TRUE(
        prompter.saveFileName(u"Save"_s, folder, QString(), qv::OverwriteQuestion::Ask, check).isEmpty());
    EXPECT_EQ(prompter.messages().size(), 1);
    prompter.clear();
    // taken.QVP exists, but LeaveToCaller asks no question.
    prompter.queuePath(folder + u"taken"_s);
    EXPECT_EQ(
        prompter.saveFileName(u"Save"_s, folder, QString(), qv::OverwriteQuestion::LeaveToCaller, check),
        folder + u"taken"_s);
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Refused with nothing queued after it: the test fails and the dialog is cancelled.
    prompter.clear();
    // After the refusal the dialog needs another path, finds none, adds one failure and returns
    // empty.
    prompter.queuePath(folder + u"MASTER.MDB"_s);
    QString path = u"x"_s;
    EXPECT_EQ(failuresOf([&] {
                  path =
                      prompter.saveFileName(u"Save"_s, folder, QString(), qv::OverwriteQuestion::Ask, check);
              }),
              1);
    EXPECT_TRUE(path.isEmpty());
}

// The test prompter's printer dialog opens again, with the refused file, as the real one does.
TEST(TestPrompter, APrinterDialogOpensAgainWithARefusedFile)
{
    // Without a settle function, the chosen file is checked as it stands.
    const qv::SaveChoiceCheck check{{},
                                    [](const QString& file) {
                                        return file.endsWith(u"MASTER.MDB"_s)
                                                   ? qv::Status::failure(u"refused"_s)
                                                   : qv::Status();
                                    },
                                    PromptKind::Plain,
                                    u"Pellaxis"_s};
    // Trace: the dialog opens with the proposed Report.pdf. MASTER.MDB is refused with a Plain
    // box, and the dialog reopens recorded with the refused file. report.pdf passes and becomes
    // the output file.
    qv::TestPrompter prompter;
    prompter.queuePrinter(true, u"/net/MASTER.MDB"_s);
    prompter.queuePrinter(true, u"/net/report.pdf"_s);
    QPrinter printer;
    EXPECT_TRUE(prompter.choosePrinter(printer, {.pdfFile = u"/net/Report.pdf"_s}, check));
    EXPECT_EQ(printer.outputFileName(), u"/net/report.pdf"_s);
    using Type = qv::RecordedPrompt::Type;
    const QList<qv::RecordedPrompt> prompts = prompter.prompts();
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[0].type, Type::Printer);
    EXPECT_EQ(prompts[0].printFile, u"/net/Report.pdf"_s);
    EXPECT_EQ(prompts[1].text, u"refused"_s);
    EXPECT_EQ(prompts[1].kind, PromptKind::Plain);
    EXPECT_EQ(prompts[2].type, Type::Printer);
    EXPECT_EQ(prompts[2].printFile, u"/net/MASTER.MDB"_s);

    // Cancelled when it opens again.
    prompter.clear();
    QPrinter other;
    prompter.queuePrinter(true, u"/net/MASTER.MDB"_s);
    // The reopened dialog is cancelled. choosePrinter returns false after recording three prompts:
    // dialog, refusal, dialog.
    prompter.queuePrinter(false);
    EXPECT_FALSE(prompter.choosePrinter(other, {}, check));
    EXPECT_EQ(prompter.prompts().size(), 3);
}
