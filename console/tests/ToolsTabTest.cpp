// The main window's tools: the notes commands, the guide and the disk-operation commands.
#include "ConsoleFixture.h"
#include "RosterQueries.h"
#include "common/IniFile.h"
#include "common/files/FileReplacement.h"
#include "common/files/Paths.h"
#include "common/report/tests/Screenshots.h"
#include "frmAlert.h"
#include "frmArchive.h"
#include "frmDiskOp.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/ReadValue.h"
#include "tests/support/SiteFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

const QString CR = QString(QChar(13));

class ToolsTabTest : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        QList<qv::UserRecord> slots = users(4, {3});
        slots[0].lastName = u"Adams"_s;
        slots[1].lastName = u"O'Brien"_s;
        slots[3].lastName = u"Young"_s;
        ASSERT_TRUE(network->writeUsers(slots).ok());
    }

    // Runs `act` on the next modal window of the kind once it shows, then closes it. A window
    // may let events run while it loads, so this waits until it is modal.
    template <class Window> void onModal(const std::function<void(Window*)>& act)
    {
        auto* poll = new QTimer(qApp);
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, act, tries] {
            auto* modal = qobject_cast<Window*>(QApplication::activeModalWidget());
            if (!modal) {
                if (++*tries > 500) {
                    poll->deleteLater();
                    ADD_FAILURE() << "no modal window came";
                }
                return;
            }
            poll->stop();
            poll->deleteLater();
            act(modal);
            if (modal->isVisible())
                modal->reject();
        });
        poll->start(10);
    }

    QString newNotes() const { return network->netDir() + u"NOTES.LOG"_s; }
    QString allNotes() const { return network->netDir() + u"QVNOTES.TXT"_s; }
    QString userNotes(int n) const { return network->userFolder(n) + u"PRNOTES.TXT"_s; }

    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(ToolsTabTest, ToolCommandsAreOffered)
{
    ASSERT_NE(start(), nullptr);
    for (QPushButton* command :
         {window->cmdNotes, window->cmdReview, window->cmdArchive, window->cmdCreateDisk, window->cmdProgUp,
          window->cmdSearch, window->cmdLaunch[1], window->cmdNetKalimbo})
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
}

TEST_F(ToolsTabTest, NewNotesAtStartThenTheFullLog)
{
    writeFile(newNotes(), {u"Ann: chair"_s});
    writeFile(allNotes(), {u"old note"_s});
    ASSERT_NE(start(), nullptr);
    ASSERT_NE(window->notesWindow(), nullptr);
    EXPECT_EQ(window->notesWindow()->notesPath(), qv::resolvePath(newNotes()));
    window->notesWindow()->cmdClose_Click();
    settle();
    EXPECT_FALSE(QFile::exists(newNotes()));

    window->cmdNotes->click();
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"There are no new user notes to read."_s + CR + CR +
                          u"Click OK and you will be presented with the full User Notes Log."_s});
    ASSERT_NE(window->notesWindow(), nullptr);
    EXPECT_EQ(window->notesWindow()->notesPath(), qv::resolvePath(allNotes()));
    EXPECT_EQ(window->notesWindow()->txtNotes->toPlainText(), u"old note"_s);

    // A second press raises the same window.
    frmAlert* shown = window->notesWindow();
    window->cmdNotes->click();
    EXPECT_EQ(window->notesWindow(), shown);
}

TEST_F(ToolsTabTest, UserLogAndASecondNotesCommandNeverMixFiles)
{
    ASSERT_NE(start(), nullptr);
    window->cmdReview->click(); // user 1 has no PRNOTES.TXT
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"There are no new user notes to read."_s});
    EXPECT_EQ(window->notesWindow(), nullptr);

    writeFile(userNotes(1), {u"my note"_s});
    writeFile(allNotes(), {u"everyone's"_s});
    window->cmdReview->click();
    ASSERT_NE(window->notesWindow(), nullptr);
    EXPECT_EQ(window->notesWindow()->windowTitle(), u"User Notes Log for: "_s + window->lblUser->text());
    window->notesWindow()->txtNotes->setPlainText(u"my note\nedited"_s);

    prompter.clear();
    prompter.queueAnswer(qv::AnswerOk); // no new notes: the full log
    prompter.queueAnswer(qv::AnswerNo); // the edits of the user's log are not saved
    window->cmdNotes->click();
    settle();
    ASSERT_NE(window->notesWindow(), nullptr);
    EXPECT_EQ(window->notesWindow()->notesPath(), qv::resolvePath(allNotes()));
    window->notesWindow()->cmdClose_Click();
    EXPECT_EQ(qv::readTextLines(userNotes(1), qv::NotesLogBound).value(), QStringList{u"my note"_s});
    EXPECT_EQ(qv::readTextLines(allNotes(), qv::NotesLogBound).value(), QStringList{u"everyone's"_s});
}

// The notes printed into a PDF file write the file over whatever it held, so a file of the site is
// refused before anything is printed; an earlier PDF is still replaced.
TEST_F(ToolsTabTest, NotesPrintedToAFileNeverReplaceAFileOfTheSite)
{
    writeFile(allNotes(), {u"a note"_s});
    ASSERT_NE(start(), nullptr);
    prompter.queueAnswer(qv::AnswerOk); // no new notes: the full log
    window->cmdNotes->click();
    QPointer<frmAlert> notes = window->notesWindow();
    ASSERT_NE(notes, nullptr);
    const auto print = [&](const QString& chosen, const QString& next) {
        prompter.queuePrinter(true, chosen);
        if (!next.isEmpty())
            prompter.queuePrinter(true, next);
        notes->cmdPrint_Click();
    };
    qv::test::expectSiteFilesRefused(*network, prompter, {.next = network->netDir() + u"next.pdf"_s}, print);
    EXPECT_EQ(prompter.messages().value(0).title, u"User Notes Log for: All Users"_s);

    qv::test::expectEarlierPdfReplaced(prompter, network->netDir() + u"notes.pdf"_s,
                                       [&](const QString& chosen) { print(chosen, {}); });
    EXPECT_EQ(qv::readTextLines(allNotes(), qv::NotesLogBound).value(), QStringList{u"a note"_s});
}

// A printout that cannot be made says why and leaves an earlier PDF as it was: the PDF's disk
// full names the file, also when the notes file is gone since the window showed it and the
// printout is of what the box holds.
TEST_F(ToolsTabTest, NotesThatCannotBePrintedSayWhyAndKeepAnEarlierPdf)
{
    const QString pdf = network->netDir() + u"notes.pdf"_s;
    const struct
    {
        const char* name;
        std::function<void()> spoil;
        QStringList said; // in the one message shown
        bool dialog;      // the print dialog came before it
    } cases[] = {
        {"a full disk", [] {}, {pdf, u"No space left on device"_s}, true},
        {"the notes file gone",
         [this] { QFile::remove(allNotes()); },
         {pdf, u"No space left on device"_s},
         true},
    };
    ASSERT_NE(start(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(allNotes(), {u"a note"_s});
        qv::test::writeBytes(pdf, "an earlier printout");
        prompter.clear();
        prompter.queueAnswer(qv::AnswerOk); // no new notes: the full log
        window->cmdNotes->click();
        QPointer<frmAlert> notes = window->notesWindow();
        ASSERT_NE(notes, nullptr);
        c.spoil();
        prompter.clear();
        prompter.queuePrinter(true, pdf);
        {
            const qv::test::WriteFault full(qv::WriteStep::Sync, ENOSPC, u"notes.pdf"_s);
            notes->cmdPrint_Click();
        }
        ASSERT_EQ(prompter.messages().size(), 1);
        for (const QString& part : c.said)
            EXPECT_TRUE(prompter.messages().at(0).text.contains(part))
                << prompter.messages().at(0).text.toStdString();
        EXPECT_EQ(prompter.prompts().size(), 1 + c.dialog);
        EXPECT_EQ(qv::test::readBytes(pdf), "an earlier printout");
        notes->cmdClose_Click();
        settle();
    }
}

TEST_F(ToolsTabTest, ClosingTheConsoleAsksForUnsavedNotes)
{
    writeFile(allNotes(), {u"note"_s});
    ASSERT_NE(start(), nullptr);
    prompter.queueAnswer(qv::AnswerOk);
    window->cmdNotes->click();
    window->notesWindow()->txtNotes->setPlainText(u"note\nmore"_s);
    prompter.queueAnswer(qv::AnswerCancel);
    window->cmdClose_Click();
    EXPECT_TRUE(window->isVisible());
    prompter.queueAnswer(qv::AnswerYes);
    window->cmdClose_Click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(qv::readTextLines(allNotes(), qv::NotesLogBound).value(), (QStringList{u"note"_s, u"more"_s}));
}

TEST_F(ToolsTabTest, ClosingTheConsoleByItsTitleBarAsksForUnsavedNotes)
{
    writeFile(allNotes(), {u"note"_s});
    ASSERT_NE(start(), nullptr);
    window->show();
    prompter.queueAnswer(qv::AnswerOk);
    window->cmdNotes->click();
    window->notesWindow()->txtNotes->setPlainText(u"note\nmore"_s);
    prompter.clear();

    // The window manager's close: a close event on the main window.
    prompter.queueAnswer(qv::AnswerCancel);
    QCloseEvent kept;
    QApplication::sendEvent(window.get(), &kept);
    EXPECT_FALSE(kept.isAccepted());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().at(0).kind, qv::PromptKind::Question);
    EXPECT_TRUE(prompter.messages().at(0).text.startsWith(u"The notes were changed."_s));
    ASSERT_NE(window->notesWindow(), nullptr);

    prompter.queueAnswer(qv::AnswerYes);
    QCloseEvent closed;
    QApplication::sendEvent(window.get(), &closed);
    EXPECT_TRUE(closed.isAccepted());
    EXPECT_EQ(qv::readTextLines(allNotes(), qv::NotesLogBound).value(), (QStringList{u"note"_s, u"more"_s}));
}

// On a network without QVNOTES.TXT, All User Notes offers the log to write in, an empty box that
// says so in its placeholder; a note typed there is not lost at Close: the user is asked to create
// the log, and Yes writes it, keeping the note a user deletion wrote meanwhile.
TEST_F(ToolsTabTest, ANoteTypedWhereThereWasNoLogIsWrittenWhenTheUserCreatesIt)
{
    ASSERT_NE(start(), nullptr);
    window->cmdNotes->click();
    QPointer<frmAlert> notes = window->notesWindow();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->txtNotes->toPlainText(), QString());
    EXPECT_EQ(notes->txtNotes->placeholderText(), u"No user notes have been written yet."_s);
    EXPECT_FALSE(notes->txtNotes->isReadOnly());
    notes->cmdEntry_Click();
    notes->txtNotes->insertPlainText(u"Chair for Ann ordered"_s);

    window->setCurrentUserRow(0); // Adams
    prompter.clear();
    prompter.queueAnswer(qv::AnswerYes); // delete the user
    window->cmdDelete_Click();
    ASSERT_TRUE(QFileInfo::exists(allNotes()));
    const QStringList deletion = qv::readTextLines(allNotes(), qv::NotesLogBound).value();

    prompter.clear();
    prompter.queueAnswer(qv::AnswerYes); // create the log
    notes->cmdClose_Click();
    settle();
    EXPECT_TRUE(notes.isNull());
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"The notes log "_s + qv::resolvePath(allNotes()) +
                          u" does not exist. Do you want to create it with these notes?"_s});
    const QString stamp = notesStampLine(
        context.now(),
        qv::test::valueOf(qv::readIniValue(qv::IniFile(qvnetIni()), u"MAIN"_s, u"USERNAME"_s)));
    EXPECT_EQ(qv::readTextLines(allNotes(), qv::NotesLogBound).value(),
              (QStringList{stamp, u"Chair for Ann ordered"_s} + deletion));
}

// User Notes Log is open on a user whom the administrator then deletes, and so the user's log
// with the files of the folder: a note typed in the window is not written into the freed slot's
// folder, and Close says why; while the user stays, the log is made again when the user agrees.
TEST_F(ToolsTabTest, AUsersLogIsMadeAgainOnlyWhileTheSlotHoldsTheUser)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "the user deleted" : "the log removed");
        writeFile(userNotes(1), {u"first note"_s});
        ASSERT_NE(start(), nullptr);
        window->setCurrentUserRow(0); // Adams
        ASSERT_EQ(window->lblSubDir->text(), u"QV000001.DIR"_s);
        window->cmdReview->click();
        QPointer<frmAlert> notes = window->notesWindow();
        ASSERT_NE(notes, nullptr);
        notes->txtNotes->appendPlainText(u"typed after"_s);
        prompter.clear();
        if (deleted) {
            prompter.queueAnswer(qv::AnswerYes);
            window->cmdDelete_Click();
            ASSERT_FALSE(QFileInfo::exists(userNotes(1)));
        } else {
            ASSERT_TRUE(QFile::remove(userNotes(1)));
        }
        prompter.clear();
        if (!deleted)
            prompter.queueAnswer(qv::AnswerYes);
        notes->cmdClose_Click();
        settle();
        EXPECT_TRUE(notes.isNull());
        const QString said =
            deleted ? QString(u"The user of "_s + network->userFolder(1).chopped(1) +
                              u" was deleted while the notes were shown; the notes were not saved."_s)
                    : QString(u"The notes log "_s + userNotes(1) +
                              u" no longer exists. Do you want to create it with these notes?"_s);
        EXPECT_EQ(prompter.messageTexts(), QStringList{said});
        EXPECT_EQ(QFileInfo::exists(userNotes(1)), !deleted);
        window.reset();
        module.reset();
    }
}

// A notes file that is no file is named for what it is, never as missing: a folder at NOTES.LOG
// before the full log is shown, a named pipe at the user's PRNOTES.TXT instead of a window.
TEST_F(ToolsTabTest, ANotesFileThatIsNoFileIsNamedForWhatItIs)
{
    ASSERT_TRUE(QDir().mkpath(newNotes()));
    const QString pipe = userNotes(1);
    qv::test::makePipe(pipe);
    ASSERT_NE(start(), nullptr);
    const qv::test::PipeDeadline deadline({pipe});
    EXPECT_EQ(window->notesWindow(), nullptr);
    // Said at the start already (frmCenterTest), and again when the new notes are asked for.
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Cannot read "_s + qv::resolvePath(newNotes()) +
                                                   u": it is a folder. The new user notes are not shown."_s});
    prompter.clear();

    window->cmdNotes->click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].text,
              u"Cannot read "_s + qv::resolvePath(newNotes()) + u": it is a folder."_s + CR + CR +
                  u"Click OK and you will be presented with the full User Notes Log."_s);
    ASSERT_NE(window->notesWindow(), nullptr);
    EXPECT_EQ(window->notesWindow()->notesPath(), qv::resolvePath(allNotes()));
    window->notesWindow()->cmdClose_Click();
    settle();

    prompter.clear();
    window->setCurrentUserRow(0); // Adams, user 1
    window->cmdReview->click();
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"Cannot read "_s + qv::resolvePath(pipe) + u": it is a named pipe, not a file"_s});
    EXPECT_EQ(window->notesWindow(), nullptr);
    EXPECT_TRUE(QFileInfo(newNotes()).isDir());
}

TEST_F(ToolsTabTest, AUserLogWrittenInLowerCaseOpensAsTheUsersNotesHistory)
{
    ASSERT_NE(start(), nullptr);
    const QString lowerCase = network->userFolder(1) + u"prnotes.txt"_s;
    writeFile(lowerCase, {u"my note"_s});
    window->cmdReview->click();
    frmAlert* notes = window->notesWindow();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(QFileInfo(notes->notesPath()).fileName(), u"prnotes.txt"_s);
    EXPECT_EQ(notes->windowTitle(), u"User Notes Log for: "_s + window->lblUser->text());
    EXPECT_FALSE(notes->txtNotes->isReadOnly());
    EXPECT_FALSE(notes->cmdEntry->isHidden());
    EXPECT_TRUE(notes->Label1->isHidden());
    notes->txtNotes->setPlainText(u"my note\nedited"_s);
    notes->cmdClose_Click();
    EXPECT_EQ(qv::readTextLines(lowerCase, qv::NotesLogBound).value(),
              (QStringList{u"my note"_s, u"edited"_s}));
}

TEST_F(ToolsTabTest, SearchAfterADeletionPassesOverTheFreeSlot)
{
    ASSERT_NE(start(), nullptr);
    window->setCurrentUserRow(0);
    ASSERT_EQ(window->lblLastName->text(), u"Adams"_s);
    prompter.queueAnswer(qv::AnswerYes);
    window->cmdDelete_Click();
    ASSERT_EQ(window->Data1->text(0, u"Last_Name"_s), qv::FreeSlotLastName); // keeps its place

    onModal<frmDiskOp>([](frmDiskOp* dialog) {
        dialog->txtSearch->setText(u"o"_s);
        dialog->cmdOp_Click();
    });
    window->cmdSearch->click();
    EXPECT_EQ(window->lblLastName->text(), u"O'Brien"_s);
}

TEST_F(ToolsTabTest, SearchChoosesInLastNameOrderWhateverTheRostersOrder)
{
    ASSERT_NE(start(), nullptr);
    // Sorted by User_Id (ascending on the first press): Adams, O'Brien, Young, the free slot.
    window->spreadUsers_Click(5, 0);
    window->cmdRefresh_Click();
    ASSERT_EQ(window->Data1->text(2, u"Last_Name"_s), u"Young"_s);
    // A new user typed into the free slot stays below Young until the next sort.
    window->setCurrentUserRow(3);
    RosterModel* roster = window->Data1;
    ASSERT_TRUE(roster->setData(roster->index(3, roster->fieldIndex(u"Last_Name"_s)), u"Olsen"_s));
    window->setCurrentUserRow(0);

    const auto search = [this](const QString& text) {
        QString status;
        bool stayedOpen = false;
        onModal<frmDiskOp>([&](frmDiskOp* dialog) {
            dialog->txtSearch->setText(text);
            dialog->cmdOp_Click();
            stayedOpen = dialog->isVisible();
            status = dialog->lblStatus->text();
            if (stayedOpen)
                qv::test::saveScreenshot(dialog->grab().toImage(), u"console-search-no-user"_s);
        });
        window->cmdSearch->click();
        return std::pair{stayedOpen, status};
    };
    EXPECT_EQ(search(u"olsen"_s).first, false);
    EXPECT_EQ(window->lblLastName->text(), u"Olsen"_s);
    EXPECT_EQ(window->lblSubDir->text(), u"QV000003.DIR"_s);
    EXPECT_EQ(window->cmdDelete->isEnabled(), true);

    // Sorted by last name descending (Young, Olsen, O'Brien, Adams): "o" still finds O'Brien.
    window->spreadUsers_Click(1, 0);
    window->cmdRefresh_Click();
    ASSERT_EQ(window->Data1->text(0, u"Last_Name"_s), u"Young"_s);
    search(u"o"_s);
    EXPECT_EQ(window->lblLastName->text(), u"O'Brien"_s);

    // No last name at or after the text: the window says so and the roster stays.
    EXPECT_EQ(search(u"Zz"_s), std::pair(true, QString(u"No user found at or after \"Zz\"."_s)));
    EXPECT_EQ(window->lblLastName->text(), u"O'Brien"_s);
}

TEST_F(ToolsTabTest, UpgradeScopeCancelOpensNothing)
{
    ASSERT_NE(start(), nullptr);
    module->state.DiskOpMode = DiskOpSearch;
    prompter.queueAnswer(qv::AnswerCancel);
    window->cmdProgUp->click();
    EXPECT_EQ(module->state.DiskOpScopeAnswer, qv::AnswerCancel);
    EXPECT_EQ(module->state.DiskOpMode, DiskOpSearch);

    prompter.queueAnswer(qv::AnswerYes);
    QString title;
    onModal<frmDiskOp>([&title](frmDiskOp* dialog) { title = dialog->windowTitle(); });
    window->cmdProgUp->click();
    EXPECT_EQ(title, u"Dalvento System Upgrade"_s);
    EXPECT_EQ(module->state.DiskOpMode, DiskOpUpgrade);
    EXPECT_EQ(module->state.DiskOpScopeAnswer, qv::AnswerYes);
}

TEST_F(ToolsTabTest, CustomisationAndInstallDisksOpenTheirOperations)
{
    ASSERT_NE(start(), nullptr);
    prompter.queueAnswer(qv::AnswerNo);
    QString button;
    onModal<frmDiskOp>([&button](frmDiskOp* dialog) { button = dialog->cmdOp->text(); });
    window->cmdLaunch[1]->click();
    EXPECT_EQ(button, u"Customize System"_s);
    EXPECT_EQ(module->state.DiskOpMode, DiskOpCustomize);
    EXPECT_EQ(module->state.DiskOpScopeAnswer, qv::AnswerNo);

    onModal<frmDiskOp>([&button](frmDiskOp* dialog) { button = dialog->cmdOp->text(); });
    window->cmdCreateDisk->click();
    EXPECT_EQ(button, u"Make Disk One"_s);
    EXPECT_EQ(module->state.DiskOpMode, DiskOpInstallDisks);
}

TEST_F(ToolsTabTest, SearchMovesTheRoster)
{
    ASSERT_NE(start(), nullptr);
    struct Case
    {
        QString text;
        QString lastName;
    };
    const Case cases[] = {
        {u"o'b"_s, u"O'Brien"_s}, {u"x"_s, u"Young"_s}, {u"zz"_s, u"Young"_s}, {u" a"_s, u"Adams"_s}};
    for (const Case& c : cases) {
        onModal<frmDiskOp>([&c](frmDiskOp* dialog) {
            dialog->txtSearch->setText(c.text);
            dialog->cmdOp_Click();
        });
        window->cmdSearch->click();
        EXPECT_EQ(window->lblLastName->text(), c.lastName) << c.text.toStdString();
    }
}

TEST_F(ToolsTabTest, ArchiveWalksEveryUserFolder)
{
    ASSERT_NE(start(), nullptr);
    QStringList dates;
    onModal<frmArchive>([&dates](frmArchive* archive) {
        for (int i = 0; i < archive->ListDates->count(); ++i)
            dates << archive->ListDates->item(i)->text();
    });
    writeFile(network->userFolder(4) + u"20020101.QVL"_s, {u"x"_s});
    QFile log(network->userFolder(4) + u"20020101.QVL"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadWrite));
    log.setFileTime(QDateTime(QDate(2002, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime);
    log.close();
    window->cmdArchive->click();
    EXPECT_EQ(dates, QStringList{u"2002/01/01"_s});
}

// A user count that cannot be read would leave users out of the archive without a word: the
// archive is not offered, and the reason is said.
TEST_F(ToolsTabTest, ArchiveIsNotOfferedOverAUserDatabaseThatCannotBeRead)
{
    ASSERT_NE(start(), nullptr);
    // The damaged database takes the place of the open one in the same file, as a disk would damage it.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    qv::test::writeDamagedUsers(other.filePath(u"MASTER.MDB"_s));
    if (HasFatalFailure())
        return;
    QFile damaged(other.filePath(u"MASTER.MDB"_s));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    QFile master(network->masterPath());
    ASSERT_TRUE(master.open(QIODevice::ReadWrite));
    ASSERT_TRUE(master.write(damaged.readAll()) > 0);
    master.close();

    // Closes the archive window should it come (it is modal), for the whole of this test only.
    bool archiveShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&archiveShown] {
        if (auto* archive = qobject_cast<frmArchive*>(QApplication::activeModalWidget())) {
            archiveShown = true;
            archive->reject();
        }
    });
    watch.start(10);
    prompter.clear();
    window->cmdArchive->click();
    EXPECT_FALSE(archiveShown);
    const QStringList said = prompter.messageTexts();
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().contains(QDir::toNativeSeparators(network->masterPath())))
        << said.first().toStdString();
}

TEST_F(ToolsTabTest, GuideOpensOnlyWhenPresent)
{
    ASSERT_NE(start(), nullptr);
    QList<QUrl> opened;
    window->openDocument = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    window->cmdNetKalimbo->click();
    EXPECT_TRUE(opened.isEmpty());
    writeFile(context.programDir + u"AdminGuide/index.htm"_s, {u"<html></html>"_s});
    window->cmdNetKalimbo->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(context.programDir + u"AdminGuide/index.htm"_s));
}

TEST(AdminGuide, FirstRunOpensTheGuideAndRemovesTheMarker)
{
    QTemporaryDir dir;
    const QString program = dir.path() + u'/';
    int opened = 0;
    const DocumentOpener open = [&opened](const QUrl&) { return ++opened > 0; };
    openGuideOnFirstRun(program, open); // no marker: nothing
    EXPECT_EQ(opened, 0);
    QDir().mkpath(program + u"AdminGuide"_s);
    QFile(program + u"AdminGuide/INDEX.HTM"_s).open(QIODevice::WriteOnly);
    QFile(program + u"JUST.IN"_s).open(QIODevice::WriteOnly);
    EXPECT_EQ(openGuideOnFirstRun(program, open), QString());
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(QFile::exists(program + u"JUST.IN"_s));
    EXPECT_EQ(openGuideOnFirstRun(program, open), QString());
    EXPECT_EQ(opened, 1);
    // Something at the marker's name that is no file opens nothing and is said.
    QDir().mkpath(program + u"JUST.IN"_s);
    EXPECT_EQ(openGuideOnFirstRun(program, open),
              program + u"JUST.IN is a folder, not the file that marks the first run; the administrator's "_s
                        u"guide is not opened."_s);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(QFileInfo(program + u"JUST.IN"_s).isDir());
}

} // namespace
} // namespace corvanta
