// The user-notes window and its notes file: the three kinds, the stamp, Close writing back or
// deleting, other closes, and the printout.
#include "NotesFile.h"
#include "common/files/FileReplacement.h"
#include "common/IniFile.h"
#include "common/TextFile.h"
#include "common/report/tests/Screenshots.h"
#include "common/files/ReadBounds.h"
#include "common/files/UserFolders.h"
#include "frmAlert.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/TestPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
using namespace corvanta;

namespace {

using qv::test::readBytes;
using qv::test::writeBytes;

const QDateTime Now(QDate(2026, 12, 10), QTime(18, 30));

class NotesTest : public ::testing::Test
{
protected:
    QString netDir() const { return m_dir.path() + u"/net/"_s; }
    QString newNotes() const { return netDir() + u"NOTES.LOG"_s; }
    QString allNotes() const { return netDir() + u"QVNOTES.TXT"_s; }
    QString userNotes() const { return netDir() + u"QV000001.DIR/PRNOTES.TXT"_s; }
    QString iniPath() const { return m_dir.path() + u"/QVNET.INI"_s; }

    void SetUp() override { QDir().mkpath(netDir() + u"QV000001.DIR"_s); }

    // A notes window; it deletes itself when closed, so it is held by a guard.
    QPointer<frmAlert> open(const QString& path, NotesKind kind)
    {
        NotesSetup setup;
        setup.path = path;
        setup.kind = kind;
        if (kind == NotesKind::UserLog) // read as the console reads it: through the judged folder
            setup.file = std::make_shared<qv::WritePlace>(
                qv::userFilePlace(qv::userFolderToRead(netDir(), u"QV000001.DIR"_s), QFileInfo(path).fileName()));
        setup.qvnetIniPath = iniPath();
        setup.userName = u"Ann A. Adams"_s;
        setup.prompter = &m_prompter;
        setup.site = qv::SiteDatabases::inNetwork(netDir(), u"MASTER.MDB"_s);
        setup.now = [] { return Now; };
        setup.ownerStillHere = [this] { return m_userStillHere; };
        auto* window = new frmAlert(setup);
        window->show();
        return window;
    }

    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmAlert*>(widget))
                delete widget;
        }
    }

    QTemporaryDir m_dir;
    qv::TestPrompter m_prompter;
    bool m_userStillHere = true; // the user's slot still holds the user whose log is shown
};

TEST_F(NotesTest, EachKindShowsItsCaptionAndControls)
{
    writeBytes(newNotes(), "Ann: chair too low\r\n");
    writeBytes(allNotes(), "all\r\n");
    writeBytes(userNotes(), "mine\r\n");
    struct Case
    {
        QString path;
        NotesKind kind;
        QString caption;
        bool stamp;
        bool note;
        QString text;
    };
    const Case cases[] = {
        {newNotes(), NotesKind::NewNotes, u"New Quorvane User Notes"_s, false, true, u"Ann: chair too low"_s},
        {allNotes(), NotesKind::AllUsersLog, u"User Notes Log for: All Users"_s, true, false, u"all"_s},
        {userNotes(), NotesKind::UserLog, u"User Notes Log for: Ann A. Adams"_s, true, false, u"mine"_s},
    };
    for (const Case& c : cases) {
        QPointer<frmAlert> window = open(c.path, c.kind);
        EXPECT_EQ(window->windowTitle(), c.caption);
        EXPECT_EQ(!window->cmdEntry->isHidden(), c.stamp) << c.caption.toStdString();
        EXPECT_EQ(!window->Label1->isHidden(), c.note) << c.caption.toStdString();
        EXPECT_EQ(window->txtNotes->toPlainText(), c.text);
        EXPECT_EQ(window->txtNotes->textCursor().position(), c.text.size());
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Centred on the screen, give or take the frame.
        EXPECT_LE(
            (window->geometry().center() - window->screen()->availableGeometry().center()).manhattanLength(),
            8);
        delete window;
    }
}

TEST_F(NotesTest, CaptionWithALanguage)
{
    qv::Language language;
    language.code = u"DEU"_s;
    language.table.resize(230);
    language.table[223] = u"Notizen von:"_s;
    language.table[105] = u"Neue Notizen"_s;
    EXPECT_EQ(notesCaption(NotesKind::AllUsersLog, u"x"_s, language), u"Notizen von: All Users"_s);
    EXPECT_EQ(notesCaption(NotesKind::NewNotes, u"x"_s, language), u"Neue Notizen"_s);
}

TEST_F(NotesTest, OpeningKeepsLeadingBlanksAndDropsTrailingOnes)
{
    writeBytes(allNotes(), "   indented\r\nsecond  \r\n\r\n");
    EXPECT_EQ(NotesFile::load(allNotes(), NotesKind::AllUsersLog, {}).text, u"   indented\nsecond"_s);
    EXPECT_EQ(NotesFile::load(netDir() + u"MISSING.TXT"_s, NotesKind::AllUsersLog, {}).text, QString());

    QPointer<frmAlert> window = open(allNotes(), NotesKind::AllUsersLog);
    window->cmdClose_Click();
    EXPECT_EQ(readBytes(allNotes()), "   indented\r\nsecond\r\n");
}

TEST_F(NotesTest, StampAddsDateTimeAndAdministrator)
{
    writeBytes(allNotes(), "old\r\n");
    QPointer<frmAlert> window = open(allNotes(), NotesKind::AllUsersLog);
    window->cmdEntry_Click(); // no USERNAME
    EXPECT_EQ(window->txtNotes->toPlainText(), u"old\n12-10-26 18:30 -- \n"_s);

    qv::IniFile(iniPath()).write(u"MAIN"_s, u"USERNAME"_s, u"Pat Admin"_s);
    window->txtNotes->setPlainText(u"old"_s);
    window->cmdEntry_Click();
    EXPECT_EQ(window->txtNotes->toPlainText(), u"old\n12-10-26 18:30 -- Pat Admin\n"_s);
    EXPECT_EQ(window->txtNotes->textCursor().position(), window->txtNotes->toPlainText().size());

    window->cmdClose_Click();
    EXPECT_EQ(readBytes(allNotes()), "old\r\n12-10-26 18:30 -- Pat Admin\r\n\r\n");
}

TEST_F(NotesTest, CloseWritesTheLogBackKeepingLinesAddedMeanwhile)
{
    writeBytes(allNotes(), "one\r\ntwo\r\n");
    QPointer<frmAlert> window = open(allNotes(), NotesKind::AllUsersLog);
    window->txtNotes->setPlainText(u"one\ntwo edited"_s);
    ASSERT_TRUE(qv::appendTextLines(allNotes(), {u"three from a deletion"_s}));
    window->cmdClose_Click();
    settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(readBytes(allNotes()), "one\r\ntwo edited\r\nthree from a deletion\r\n");
}

// A log the disk cannot take: Close says so with the file and the reason, the file keeps what it
// held, and the window stays open with the edits, so nothing is lost.
TEST_F(NotesTest, ALogThatCannotBeWrittenBackKeepsTheWindowAndTheFile)
{
    writeBytes(allNotes(), "one\r\ntwo\r\n");
    QPointer<frmAlert> window = open(allNotes(), NotesKind::AllUsersLog);
    window->txtNotes->setPlainText(u"one\ntwo edited"_s);
    {
        const qv::test::WriteFault full(qv::WriteStep::Sync, ENOSPC, u"QVNOTES.TXT"_s);
        window->cmdClose_Click();
    }
    settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->txtNotes->toPlainText(), u"one\ntwo edited"_s);
    EXPECT_EQ(readBytes(allNotes()), "one\r\ntwo\r\n");
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages()[0].text,
              u"Cannot write "_s + allNotes() + u": No space left on device"_s);
}

TEST_F(NotesTest, CloseOfLogsThatAreEmptyOrMissing)
{
    writeBytes(userNotes(), "");
    QPointer<frmAlert> window = open(userNotes(), NotesKind::UserLog);
    EXPECT_EQ(window->txtNotes->toPlainText(), QString());
    window->cmdClose_Click();
    EXPECT_EQ(readBytes(userNotes()), "\r\n");

    window = open(allNotes(), NotesKind::AllUsersLog);
    EXPECT_EQ(window->txtNotes->toPlainText(), QString());
    EXPECT_EQ(window->txtNotes->placeholderText(), u"No user notes have been written yet."_s);
    window->cmdClose_Click();
    EXPECT_FALSE(QFile::exists(allNotes()));
}

// A log is shown only where the window could write it back: a link (whatever it leads to), a file
// holding a NUL byte, a named pipe or a folder is named when the window opens and shown as
// nothing, in a box that takes no typing; Close and both logs' Print say the same and leave it
// byte for byte.
TEST_F(NotesTest, ALogThatCouldNotBeWrittenBackIsNamedAtOpeningAndLeftAsItWas)
{
    const QString elsewhere = writeBytes(m_dir.path() + u"/elsewhere.txt"_s, "another file's words\r\n");
    const QByteArray binary("note\r\n\0\0\x01\x02", 10);
    const QString notPrinted = u"\r\rThe notes were not printed."_s;
    const struct
    {
        const char* name;
        std::function<void(const QString&)> make;
        std::function<QString(const QString&)> says;
    } at[] = {
        {"a link to a file", [&](const QString& p) { ASSERT_TRUE(QFile::link(elsewhere, p)); },
         [&](const QString& p) -> QString { return p + u" is a link to "_s + elsewhere; }},
        {"a file holding a NUL byte", [&](const QString& p) { writeBytes(p, binary); },
         [](const QString& p) -> QString { return p + u" is not a text file; it was not changed"_s; }},
        {"a named pipe", [](const QString& p) { qv::test::makePipe(p); },
         [](const QString& p) -> QString { return p + u" is a named pipe, not a file"_s; }},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); },
         [](const QString& p) -> QString { return p + u" is a folder"_s; }},
    };
    for (const auto& c : at) {
        for (const auto& [path, kind] : {std::pair{allNotes(), NotesKind::AllUsersLog},
                                         std::pair{userNotes(), NotesKind::UserLog}}) {
            SCOPED_TRACE(std::string(c.name) + " at " + path.toStdString());
            c.make(path);
            const auto before = [&] { return QFileInfo(path).isFile() ? readBytes(path) : QByteArray(); };
            const QByteArray bytes = before();
            m_prompter.clear();
            const qv::test::PipeDeadline deadline({path});
            QPointer<frmAlert> window = open(path, kind);
            ASSERT_EQ(m_prompter.messageTexts(),
                      QStringList{c.says(path) +
                                  u"\r\rThe notes window shows nothing of it and leaves it as it is."_s});
            EXPECT_EQ(window->txtNotes->toPlainText(), QString());
            EXPECT_TRUE(window->txtNotes->isReadOnly());
            EXPECT_FALSE(window->cmdEntry->isEnabled());

            m_prompter.clear();
            window->cmdPrint_Click();
            EXPECT_EQ(m_prompter.messageTexts(), QStringList{c.says(path) + notPrinted});
            EXPECT_EQ(m_prompter.prompts().size(), 1) << "no print dialog";

            m_prompter.clear();
            window->cmdClose_Click();
            settle();
            EXPECT_TRUE(window.isNull());
            EXPECT_TRUE(m_prompter.prompts().isEmpty());
            EXPECT_EQ(before(), bytes);
            EXPECT_EQ(readBytes(elsewhere), "another file's words\r\n");
            ASSERT_TRUE(QFile::remove(path) || QDir(path).removeRecursively());
        }
    }
}

// A log that is no notes file since the window showed it: Close and Print name it and leave it
// byte for byte, Print prints nothing, and Close, as no edit can mend the file, closes the window
// once the user lets the typed notes go.
TEST_F(NotesTest, ALogSpoiledSinceItWasShownIsNamedAndLeftAsItWas)
{
    const QByteArray binary("note\r\n\0\0\x01\x02", 10);
    const struct
    {
        const char* name;
        QString path;
        NotesKind kind;
        bool print;
    } cases[] = {
        {"the user's log by Close", userNotes(), NotesKind::UserLog, false},
        {"the user's log by Print", userNotes(), NotesKind::UserLog, true},
        {"the log of all users by Close", allNotes(), NotesKind::AllUsersLog, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(c.path, "note\r\n");
        m_prompter.clear();
        QPointer<frmAlert> window = open(c.path, c.kind);
        writeBytes(c.path, binary);
        window->txtNotes->setPlainText(u"note\nedited"_s);
        if (c.print) {
            window->cmdPrint_Click();
        } else {
            m_prompter.queueAnswer(qv::AnswerYes); // close without the notes
            window->cmdClose_Click();
        }
        settle();
        ASSERT_EQ(m_prompter.prompts().size(), 1) << "no print dialog";
        EXPECT_EQ(m_prompter.messages().first().text,
                  c.path + u" is not a text file; it was not changed\r\r"_s +
                      (c.print ? u"The notes were not printed."_s : NotesNotSavedQuestion));
        EXPECT_EQ(window.isNull(), !c.print);
        EXPECT_EQ(readBytes(c.path), binary);
        delete window;
    }
}

// A Close refused for good (the user's folder replaced since the log was read from it, a link or a
// file holding NUL bytes put at the log's name): the window keeps the typed notes and says how to
// keep them, and closes without them only when the user says so. Nothing is written anywhere. An
// unchanged text closes at once, saying why nothing was saved.
TEST_F(NotesTest, ARefusedCloseKeepsTheTypedNotesUntilTheUserLetsThemGo)
{
    const QString folder = netDir() + u"QV000001.DIR"_s;
    const QString elsewhere = writeBytes(m_dir.path() + u"/elsewhere.txt"_s, "another file's words\r\n");
    const struct
    {
        const char* name;
        QString path;
        NotesKind kind;
        std::function<void()> refuse;  // done while the window shows the log
        QString refusal;               // what Close says first
    } cases[] = {
        {"the user's folder replaced since", userNotes(), NotesKind::UserLog,
         [&] {
             ASSERT_TRUE(QDir().rename(folder, folder + u".aside"_s));
             writeBytes(userNotes(), "the other folder's notes\r\n");
         },
         folder + u" is no longer the folder the notes were read from: it was replaced since"_s},
        {"a link put at the log's name", allNotes(), NotesKind::AllUsersLog,
         [&] {
             ASSERT_TRUE(QFile::remove(allNotes()));
             ASSERT_TRUE(QFile::link(elsewhere, allNotes()));
         },
         allNotes() + u" is a link to "_s + elsewhere},
        {"NUL bytes in the log since", userNotes(), NotesKind::UserLog,
         [&] { writeBytes(userNotes(), QByteArray("note\r\n\0\0", 8)); },
         userNotes() + u" is not a text file; it was not changed"_s},
    };
    for (const auto& c : cases) {
        for (const bool typed : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (typed ? ", notes typed" : ", nothing typed"));
            writeBytes(c.path, "note\r\n");
            QPointer<frmAlert> window = open(c.path, c.kind);
            c.refuse();
            const auto files = [&] {
                return QStringList{QString::fromLatin1(readBytes(c.path)), QString::fromLatin1(readBytes(elsewhere)),
                                   QString::fromLatin1(readBytes(folder + u".aside/PRNOTES.TXT"_s))};
            };
            const QStringList before = files();
            if (typed)
                window->txtNotes->setPlainText(u"note\ntyped, never to be lost"_s);
            const QString text = window->txtNotes->toPlainText();
            m_prompter.clear();
            if (typed) {
                m_prompter.queueAnswer(qv::AnswerNo); // keep the window
                window->cmdClose_Click();
                settle();
                ASSERT_FALSE(window.isNull()) << "closed, the typed notes gone";
                EXPECT_EQ(window->txtNotes->toPlainText(), text);
                ASSERT_EQ(m_prompter.messages().size(), 1);
                EXPECT_EQ(m_prompter.messages()[0].kind, qv::PromptKind::Question);
                EXPECT_EQ(m_prompter.messages()[0].text, c.refusal + u"\r\r"_s + NotesNotSavedQuestion);
                m_prompter.queueAnswer(qv::AnswerYes); // close without the notes
            }
            window->cmdClose_Click();
            settle();
            EXPECT_TRUE(window.isNull());
            if (!typed) {
                EXPECT_EQ(m_prompter.messageTexts(), QStringList{c.refusal + u"\r\rThe notes were not saved."_s});
            }
            EXPECT_EQ(m_prompter.unusedAnswers(), 0);
            EXPECT_EQ(files(), before) << "nothing written";
            delete window;
            // Put back for the next case.
            QFile::remove(c.path);
            if (QFileInfo::exists(folder + u".aside"_s)) {
                QDir(folder).removeRecursively();
                ASSERT_TRUE(QDir().rename(folder + u".aside"_s, folder));
            }
        }
    }
}

// A log that was not there when the window opened: an edited text is written only when the user
// agrees to create the log, by the Close button and by the window's close box alike. The line
// "No user notes have been written yet." stands in the empty box only as its placeholder, and lines
// written to the log meanwhile (a deletion's note creates QVNOTES.TXT) are kept.
TEST_F(NotesTest, EditsOfAMissingLogAreWrittenWhenTheUserCreatesIt)
{
    enum class By
    {
        Button,
        CloseBox,
    };
    const struct
    {
        const char* name;
        NotesKind kind;
        By by;
        bool edit;
        int answer; // 0: no question
        const char* meanwhile;
        std::optional<QByteArray> file;
        bool stillOpen;
    } cases[] = {
        {"all users, Close, Yes", NotesKind::AllUsersLog, By::Button, true, qv::AnswerYes,
         "03-14-02 09:05 -- User deleted: Bob Brown", "Chair ordered\r\n03-14-02 09:05 -- User deleted: Bob Brown\r\n",
         false},
        {"user, close box, Yes", NotesKind::UserLog, By::CloseBox, true, qv::AnswerYes, nullptr,
         "Chair ordered\r\n", false},
        {"user, Close, Yes", NotesKind::UserLog, By::Button, true, qv::AnswerYes, "from the workstation",
         "Chair ordered\r\nfrom the workstation\r\n", false},
        {"all users, close box, No", NotesKind::AllUsersLog, By::CloseBox, true, qv::AnswerNo, nullptr,
         std::nullopt, false},
        {"user, Close, No", NotesKind::UserLog, By::Button, true, qv::AnswerNo, nullptr, std::nullopt, false},
        {"all users, Close, Cancel", NotesKind::AllUsersLog, By::Button, true, qv::AnswerCancel, nullptr,
         std::nullopt, true},
        {"user, close box, Cancel", NotesKind::UserLog, By::CloseBox, true, qv::AnswerCancel, nullptr,
         std::nullopt, true},
        {"all users unchanged, close box", NotesKind::AllUsersLog, By::CloseBox, false, 0, nullptr, std::nullopt,
         false},
        {"user unchanged, Close", NotesKind::UserLog, By::Button, false, 0, nullptr, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.kind == NotesKind::UserLog ? userNotes() : allNotes();
        m_prompter.clear();
        QPointer<frmAlert> window = open(path, c.kind);
        ASSERT_EQ(window->txtNotes->toPlainText(), QString());
        if (c.edit)
            window->txtNotes->appendPlainText(u"Chair ordered"_s);
        if (c.meanwhile) {
            ASSERT_TRUE(qv::appendTextLines(path, {QString::fromLatin1(c.meanwhile)}));
        }
        if (c.answer)
            m_prompter.queueAnswer(c.answer);
        if (c.by == By::Button)
            window->cmdClose_Click();
        else
            window->close();
        settle();
        if (c.answer) {
            ASSERT_EQ(m_prompter.messages().size(), 1);
            EXPECT_EQ(m_prompter.messages()[0].kind, qv::PromptKind::Question);
            EXPECT_EQ(m_prompter.messages()[0].buttons, qv::PromptButtons::YesNoCancel);
            EXPECT_EQ(m_prompter.messages()[0].text,
                      u"The notes log "_s + path + u" does not exist. Do you want to create it with these notes?"_s);
        } else {
            EXPECT_TRUE(m_prompter.prompts().isEmpty());
        }
        EXPECT_EQ(!window.isNull(), c.stillOpen);
        EXPECT_EQ(QFileInfo::exists(path) ? std::optional(readBytes(path)) : std::nullopt, c.file);
        delete window;
        QFile::remove(path);
    }
}

// Print of a user's log that was not there writes the log first, so it offers to create it: Yes
// creates it and prints it, No prints what the box holds, and Cancel does neither.
TEST_F(NotesTest, PrintOfAMissingUserLogOffersToCreateIt)
{
    const struct
    {
        int answer;
        std::optional<QByteArray> file;
        QString said; // after the question
        bool dialog;
    } cases[] = {
        {qv::AnswerYes, "Chair ordered\r\n", QString(), true},
        {qv::AnswerNo, std::nullopt, QString(), true},
        {qv::AnswerCancel, std::nullopt, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_prompter.clear();
        QPointer<frmAlert> window = open(userNotes(), NotesKind::UserLog);
        window->txtNotes->appendPlainText(u"Chair ordered"_s);
        m_prompter.queueAnswer(c.answer);
        if (c.dialog)
            m_prompter.queuePrinter(false);
        window->cmdPrint_Click();
        const QStringList said = m_prompter.messageTexts();
        ASSERT_GE(said.size(), 1);
        EXPECT_EQ(said[0], u"The notes log "_s + userNotes() +
                               u" does not exist. Do you want to create it with these notes?"_s);
        EXPECT_EQ(said.mid(1), c.said.isEmpty() ? QStringList() : QStringList{c.said});
        EXPECT_EQ(m_prompter.prompts().size(), said.size() + (c.dialog ? 1 : 0));
        EXPECT_EQ(QFileInfo::exists(userNotes()) ? std::optional(readBytes(userNotes())) : std::nullopt, c.file);
        // Once created, the log is written back on Close like any other; one still missing is
        // offered again.
        m_prompter.clear();
        if (!c.file)
            m_prompter.queueAnswer(qv::AnswerNo);
        window->cmdClose_Click();
        settle();
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(m_prompter.prompts().size(), c.file ? 0 : 1);
        EXPECT_EQ(QFileInfo::exists(userNotes()) ? std::optional(readBytes(userNotes())) : std::nullopt, c.file);
        QFile::remove(userNotes());
    }
}

// A log that is missing has nothing to print: the window says so before a printer is chosen.
TEST_F(NotesTest, NothingToPrintIsSaidBeforeThePrintDialog)
{
    for (const NotesKind kind : {NotesKind::AllUsersLog, NotesKind::UserLog}) {
        m_prompter.clear();
        QPointer<frmAlert> window = open(kind == NotesKind::UserLog ? userNotes() : allNotes(), kind);
        window->cmdPrint_Click();
        ASSERT_EQ(m_prompter.prompts().size(), 1);
        EXPECT_EQ(m_prompter.prompts().first().type, qv::RecordedPrompt::Type::Message);
        EXPECT_EQ(m_prompter.prompts().first().text, u"There are no user notes to print."_s);
        EXPECT_FALSE(QFileInfo::exists(userNotes())) << "the missing log is not created";
        delete window;
    }
}

TEST_F(NotesTest, CloseDeletesTheNewNotesOnlyWhenUnchanged)
{
    writeBytes(newNotes(), "Ann: chair\r\n");
    QPointer<frmAlert> window = open(newNotes(), NotesKind::NewNotes);
    window->txtNotes->setPlainText(u"edited"_s);
    window->cmdClose_Click();
    EXPECT_FALSE(QFile::exists(newNotes()));

    writeBytes(newNotes(), "Ann: chair\r\n");
    window = open(newNotes(), NotesKind::NewNotes);
    writeBytes(newNotes(), "Ann: chair\r\nBob: screen glare\r\n");
    window->cmdClose_Click();
    EXPECT_EQ(readBytes(newNotes()), "Ann: chair\r\nBob: screen glare\r\n");
}

TEST_F(NotesTest, OtherClosesAskBeforeEditsAreLost)
{
    struct Case
    {
        int answer;
        bool stillOpen;
        QByteArray file;
    };
    const Case cases[] = {
        {qv::AnswerCancel, true, "one\r\n"},
        {qv::AnswerNo, false, "one\r\n"},
        {qv::AnswerYes, false, "one\r\nadded\r\n"},
    };
    for (const Case& c : cases) {
        writeBytes(userNotes(), "one\r\n");
        m_prompter.clear();
        QPointer<frmAlert> window = open(userNotes(), NotesKind::UserLog);
        window->txtNotes->setPlainText(u"one\nadded"_s);
        m_prompter.queueAnswer(c.answer);
        window->close();
        settle();
        EXPECT_EQ(!window.isNull(), c.stillOpen) << c.answer;
        EXPECT_EQ(readBytes(userNotes()), c.file) << c.answer;
        EXPECT_EQ(m_prompter.messages().size(), 1);
        delete window;
    }

    // Unedited logs and the new notes close without a question; NOTES.LOG stays.
    m_prompter.clear();
    writeBytes(newNotes(), "x\r\n");
    QPointer<frmAlert> notes = open(newNotes(), NotesKind::NewNotes);
    notes->txtNotes->setPlainText(u"edited"_s);
    notes->close();
    QPointer<frmAlert> log = open(userNotes(), NotesKind::UserLog);
    log->close();
    EXPECT_TRUE(m_prompter.prompts().isEmpty());
    EXPECT_TRUE(QFile::exists(newNotes()));
}

TEST_F(NotesTest, TheWindowKeepsThePathItLoaded)
{
    writeBytes(allNotes(), "all users\r\n");
    writeBytes(userNotes(), "one user\r\n");
    QPointer<frmAlert> window = open(userNotes(), NotesKind::UserLog);
    EXPECT_EQ(window->notesPath(), userNotes());
    window->txtNotes->setPlainText(u"one user\nmore"_s);
    window->cmdClose_Click();
    EXPECT_EQ(readBytes(userNotes()), "one user\r\nmore\r\n");
    EXPECT_EQ(readBytes(allNotes()), "all users\r\n");
}

TEST_F(NotesTest, PrintOfAUserLogSavesItFirst)
{
    writeBytes(userNotes(), "one\r\n");
    QPointer<frmAlert> window = open(userNotes(), NotesKind::UserLog);
    window->txtNotes->setPlainText(u"one\ntwo"_s);
    ASSERT_TRUE(qv::appendTextLines(userNotes(), {u"from the workstation"_s}));
    m_prompter.queuePrinter(false);
    window->cmdPrint_Click();
    EXPECT_EQ(readBytes(userNotes()), "one\r\ntwo\r\nfrom the workstation\r\n");
    window->cmdClose_Click();
    EXPECT_EQ(readBytes(userNotes()), "one\r\ntwo\r\nfrom the workstation\r\n");
}

// The log is removed while the window shows it (by another console, or with the user's folder
// when the user is deleted). Nothing is said saved that was not written: Close and the close box
// ask, when the box holds edits, whether to create it again, and Yes does; Print prints what the
// box holds (a user's log written first, as Close writes it) and never says there is nothing to
// print. A user's log is made again only while the user's slot still holds the user; otherwise the
// window says that the folder no longer exists and writes nothing.
TEST_F(NotesTest, ALogRemovedWhileShownIsWrittenOnlyWhenTheUserCreatesItAgain)
{
    enum class By
    {
        Close,
        CloseBox,
        Print,
    };
    const QString userDeleted =
        u"The user of "_s + netDir() + u"QV000001.DIR was deleted while the notes were shown; the notes were not saved."_s;
    const struct
    {
        const char* name;
        NotesKind kind;
        By by;
        bool edit;
        bool userDeleted;
        int answer; // to the question whether to create the log again; 0: none is asked
        std::optional<QByteArray> file;
        QString said; // besides the question; empty for nothing
        bool printed;
        bool stillOpen;
    } cases[] = {
        {"all users, Close, unchanged", NotesKind::AllUsersLog, By::Close, false, false, 0, std::nullopt, {}, false,
         false},
        {"all users, Close, Yes", NotesKind::AllUsersLog, By::Close, true, false, qv::AnswerYes,
         "one\r\nadded\r\n", {}, false, false},
        {"all users, close box, No", NotesKind::AllUsersLog, By::CloseBox, true, false, qv::AnswerNo, std::nullopt,
         {}, false, false},
        {"all users, Print", NotesKind::AllUsersLog, By::Print, true, false, 0, std::nullopt, {}, true, true},
        {"all users, Print, unchanged", NotesKind::AllUsersLog, By::Print, false, false, 0, std::nullopt, {}, true,
         true},
        {"user, Close, unchanged", NotesKind::UserLog, By::Close, false, false, 0, std::nullopt, {}, false, false},
        {"user, Close, Cancel", NotesKind::UserLog, By::Close, true, false, qv::AnswerCancel, std::nullopt, {},
         false, true},
        {"user, close box, Yes", NotesKind::UserLog, By::CloseBox, true, false, qv::AnswerYes, "one\r\nadded\r\n",
         {}, false, false},
        {"user, Print, Yes", NotesKind::UserLog, By::Print, true, false, qv::AnswerYes, "one\r\nadded\r\n", {},
         true, true},
        {"user, Print, No", NotesKind::UserLog, By::Print, true, false, qv::AnswerNo, std::nullopt, {}, true, true},
        {"user, Print, unchanged", NotesKind::UserLog, By::Print, false, false, 0, std::nullopt, {}, true, true},
        {"user deleted, Close", NotesKind::UserLog, By::Close, true, true, 0, std::nullopt, userDeleted, false,
         false},
        {"user deleted, close box", NotesKind::UserLog, By::CloseBox, true, true, 0, std::nullopt, userDeleted, false,
         false},
        {"user deleted, Print", NotesKind::UserLog, By::Print, true, true, 0, std::nullopt, userDeleted, true, true},
        {"user deleted, Close, unchanged", NotesKind::UserLog, By::Close, false, true, 0, std::nullopt, {}, false,
         false},
    };
    const QString pdf = m_dir.path() + u"/notes.pdf"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.kind == NotesKind::UserLog ? userNotes() : allNotes();
        writeBytes(path, "one\r\n");
        m_userStillHere = true;
        QPointer<frmAlert> window = open(path, c.kind);
        if (c.edit)
            window->txtNotes->setPlainText(u"one\nadded"_s);
        ASSERT_TRUE(QFile::remove(path));
        m_userStillHere = !c.userDeleted;
        m_prompter.clear();
        QFile::remove(pdf);
        if (c.answer)
            m_prompter.queueAnswer(c.answer);
        if (c.printed)
            m_prompter.queuePrinter(true, pdf);
        switch (c.by) {
        case By::Close:
            window->cmdClose_Click();
            break;
        case By::CloseBox:
            window->close();
            break;
        case By::Print:
            window->cmdPrint_Click();
            break;
        }
        settle();

        QStringList said;
        if (c.answer)
            said << u"The notes log "_s + path + u" no longer exists. Do you want to create it with these notes?"_s;
        if (!c.said.isEmpty())
            said << c.said;
        EXPECT_EQ(m_prompter.messageTexts(), said);
        EXPECT_EQ(m_prompter.unusedAnswers(), 0);
        EXPECT_EQ(QFileInfo::exists(pdf) && qv::test::readBytes(pdf).startsWith("%PDF"), c.printed);
        EXPECT_EQ(QFileInfo::exists(path) ? std::optional(readBytes(path)) : std::nullopt, c.file);
        EXPECT_EQ(!window.isNull(), c.stillOpen);
        delete window;
        QFile::remove(path);
    }
}

// All User Notes without a log opens on an empty box whose placeholder says that no notes have
// been written: a note typed at once is written alone, and Insert Date/Time starts the box.
TEST_F(NotesTest, AMissingLogShowsItsPlaceholderAndWritesOnlyWhatIsTyped)
{
    const struct
    {
        const char* name;
        std::function<void(frmAlert&)> type;
        QByteArray file;
    } cases[] = {
        {"a note typed at once",
         [](frmAlert& w) { QTest::keyClicks(w.txtNotes, u"Checked the new workstations."_s); },
         "Checked the new workstations.\r\n"},
        {"Insert Date/Time, then a note",
         [](frmAlert& w) {
             w.cmdEntry_Click();
             QTest::keyClicks(w.txtNotes, u"Chairs ordered."_s);
         },
         "12-10-26 18:30 -- \r\nChairs ordered.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompter.clear();
        QPointer<frmAlert> window = open(allNotes(), NotesKind::AllUsersLog);
        EXPECT_EQ(window->txtNotes->toPlainText(), QString());
        EXPECT_EQ(window->txtNotes->placeholderText(), u"No user notes have been written yet."_s);
        qv::test::saveScreenshot(window->grab().toImage(), u"notes-placeholder"_s);
        c.type(*window);
        m_prompter.queueAnswer(qv::AnswerYes);
        window->cmdClose_Click();
        settle();
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(readBytes(allNotes()), c.file);
        QFile::remove(allNotes());
    }
}

// A notes log over the notes bound is shown read-only, its newest part in the box and why in the
// window's status line; Close writes nothing.
TEST_F(NotesTest, ALogOverItsBoundIsShownReadOnly)
{
    QByteArray line = QByteArray(99, 'n') + "\r\n";
    QFile file(userNotes());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const qint64 lines = 70 * qv::MegaByte / line.size();
    for (qint64 i = 0; i < lines; ++i)
        ASSERT_EQ(file.write(line), line.size());
    ASSERT_EQ(file.write("the newest note\r\n"), 17);
    file.close();
    const qint64 size = QFileInfo(userNotes()).size();
    const qint64 readBefore = qv::bytesReadFromFiles();

    QPointer<frmAlert> window = open(userNotes(), NotesKind::UserLog);

    EXPECT_LE(qv::bytesReadFromFiles() - readBefore, qv::NotesLogPartShown.bytes) << "the part shown, no more";
    EXPECT_TRUE(window->txtNotes->isReadOnly());
    EXPECT_FALSE(window->cmdEntry->isEnabled());
    EXPECT_EQ(window->lblStatus->text(), userNotes() + u" is 70 MB, more than the 64 MB a notes log may hold "
                                                       u"here; it is shown read-only. Move its older part aside "
                                                       u"to add notes."_s);
    qv::test::saveScreenshot(window->grab().toImage(), u"notes-over-bound"_s);
    EXPECT_TRUE(window->txtNotes->toPlainText().endsWith(u"\nthe newest note"_s));
    EXPECT_TRUE(window->txtNotes->toPlainText().startsWith(QString(99, u'n') + u'\n')) << "whole lines only";
    EXPECT_TRUE(m_prompter.prompts().isEmpty());
    window->cmdClose_Click();
    settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(m_prompter.prompts().isEmpty());
    EXPECT_EQ(QFileInfo(userNotes()).size(), size);
}

// Every shape of a notes log a workstation can make in a second, as a user's log and as the log of
// all users: the window lays out at most what it can show at once, long lines cut and only the
// newest lines of a long log, and is then read-only, saying why; a part holding NUL bytes shows
// nothing and says so. Close leaves each file as it was. (The opening time is in the notes
// benchmark.)
TEST_F(NotesTest, EachShapeOfALogIsShownAsFarAsTheWindowCanShowIt)
{
    const qint64 twelveGb = qint64(12) << 30;
    const QString over = u", more than the 64 MB a notes log may hold here"_s;
    const QString holdsMore = u" holds more than the notes window shows at once (the newest 20,000 lines, 1 MB at "
                              u"most); its newest part is shown, read-only. Move its older part aside to add notes."_s;
    const QString cutOne = u" is longer than the 4,000 characters the notes window shows of a line and is shown cut there"_s;
    // Note i as 99 characters, as a workstation ending its lines with a CR alone writes it.
    const auto crNote = [](int i) { return (u"note %1 "_s.arg(i, 7, 10, QChar(u'0'))).toLatin1().leftJustified(99, '.'); };
    const struct
    {
        const char* name;
        std::function<void(QFile&)> make;
        QString firstLine; // of the text shown; empty: nothing is shown
        QString lastLine;
        std::function<QString(const QString&)> status;
        std::function<QString(const QString&)> said; // in a box, then the status line says it too
    } shapes[] = {
        {"a sparse file of 12 GB", [&](QFile& f) { ASSERT_TRUE(f.resize(twelveGb)); }, {}, {}, nullptr,
         [&](const QString& p) -> QString {
             return p + u" is 12 GB"_s + over +
                    u", and its newest part holds NUL bytes: it is not a text file\r\rThe notes window shows "
                    u"nothing of it and leaves it as it is."_s;
         }},
        {"one line of 64 MB",
         [](QFile& f) {
             const QByteArray block(qv::MegaByte, 'x');
             for (int i = 0; i < 64; ++i)
                 ASSERT_EQ(f.write(block), block.size());
         },
         QString(NotesLineShown, u'x'), QString(NotesLineShown, u'x'),
         [&](const QString& p) -> QString { return p + holdsMore + u" 1 of its lines"_s + cutOne + u"."_s; },
         nullptr},
        {"1.4 million lines",
         [](QFile& f) {
             QByteArray lines;
             for (int i = 1; i <= 1400000; ++i)
                 lines += "note " + QByteArray::number(i).rightJustified(7, '0') + "\r\n";
             ASSERT_EQ(f.write(lines), lines.size());
         },
         u"note 1380001"_s, u"note 1400000"_s,
         [&](const QString& p) -> QString { return p + holdsMore; },
         nullptr},
        {"a newest part without a line end",
         [](QFile& f) {
             ASSERT_TRUE(f.resize(69 * qv::MegaByte));
             ASSERT_TRUE(f.seek(f.size()));
             ASSERT_EQ(f.write(QByteArray(qv::MegaByte, 'y')), qv::MegaByte);
         },
         QString(NotesLineShown, u'y'), QString(NotesLineShown, u'y'),
         [&](const QString& p) -> QString {
             return p + u" is 70 MB"_s + over +
                    u"; it is shown read-only. Move its older part aside to add notes. 1 of its lines"_s + cutOne +
                    u"."_s;
         },
         nullptr},
        {"20,000 notes ending in CR alone",
         [&](QFile& f) {
             for (int i = 1; i <= 20000; ++i)
                 ASSERT_EQ(f.write(crNote(i) + '\r'), 100);
         },
         // The newest megabyte holds the last 10,485 notes whole, and a part of the one before.
         QString::fromLatin1(crNote(9516)), QString::fromLatin1(crNote(20000)),
         [&](const QString& p) -> QString { return p + holdsMore; }, nullptr},
        {"notes ending in CR alone over the bound",
         [&](QFile& f) {
             ASSERT_TRUE(f.resize(69 * qv::MegaByte));
             ASSERT_TRUE(f.seek(f.size()));
             for (int i = 1; i <= 10700; ++i)
                 ASSERT_EQ(f.write(crNote(i) + '\r'), 100);
         },
         QString::fromLatin1(crNote(216)), QString::fromLatin1(crNote(10700)),
         [&](const QString& p) -> QString {
             return p + u" is 70 MB"_s + over + u"; it is shown read-only. Move its older part aside to add notes."_s;
         },
         nullptr},
        {"NUL bytes among its notes", [](QFile& f) { ASSERT_EQ(f.write(QByteArray("note\r\n\0\0\r\n", 10)), 10); },
         {}, {}, nullptr,
         [](const QString& p) -> QString {
             return p + u" is not a text file; it was not changed\r\rThe notes window shows nothing of it and "
                        u"leaves it as it is."_s;
         }},
    };
    for (const auto& shape : shapes) {
        for (const auto& [path, kind] : {std::pair{userNotes(), NotesKind::UserLog},
                                         std::pair{allNotes(), NotesKind::AllUsersLog}}) {
            SCOPED_TRACE(std::string(shape.name) + " at " + path.toStdString());
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                shape.make(file);
            }
            const QFileInfo before(path);
            m_prompter.clear();
            QPointer<frmAlert> window = open(path, kind);
            const QString text = window->txtNotes->toPlainText();
            if (shape.firstLine.isEmpty()) {
                EXPECT_EQ(text, QString());
            } else {
                EXPECT_EQ(text.section(u'\n', 0, 0), shape.firstLine);
                EXPECT_EQ(text.section(u'\n', -1), shape.lastLine);
            }
            EXPECT_TRUE(window->txtNotes->isReadOnly());
            EXPECT_FALSE(window->cmdEntry->isEnabled());
            const QString box = shape.said ? shape.said(path) : QString();
            EXPECT_EQ(window->lblStatus->text().toStdString(),
                      (shape.status ? shape.status(path) : box.section(u"\r\r"_s, 0, 0)).toStdString());
            EXPECT_EQ(m_prompter.messageTexts().join(u'|').toStdString(),
                      (shape.said ? shape.said(path) : QString()).toStdString());
            if (kind == NotesKind::UserLog) {
                const QString name = QString::fromLatin1(shape.name).replace(u' ', u'-');
                qv::test::saveScreenshot(window->grab().toImage(), u"notes-"_s + name);
            }
            m_prompter.clear();
            window->cmdClose_Click();
            settle();
            EXPECT_TRUE(window.isNull());
            EXPECT_TRUE(m_prompter.prompts().isEmpty());
            const QFileInfo after(path);
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(after.lastModified(), before.lastModified());
            ASSERT_TRUE(QFile::remove(path));
        }
    }
}

TEST(NotesPrint, LongLinesAreCutByCharacters)
{
    const auto width = [](const QString& text) { return int(text.size()); };
    struct Case
    {
        QString line;
        QStringList chunks;
    };
    const Case cases[] = {
        {u"abcde"_s, {u"abcde"_s}}, // exactly as wide as the limit
        {u"abcdef"_s, {u"abcd"_s, u"ef"_s}},
        {u"ab cdefghij"_s, {u"ab c"_s, u"defg"_s, u"hij"_s}},
        {QString(), {QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapPrintLine(c.line, 5, width), c.chunks) << c.line.toStdString();
}

TEST(NotesPrint, PrintsToAPdfFile)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"notes.pdf"_s);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << u"Note %1: the keyboard tray is too high for this user."_s.arg(i);
    lines << QString(400, u'W');
    ASSERT_TRUE(printNotes(printer, u"    Quorvane User Notes"_s, lines, Now));
    const QByteArray bytes = readBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
}

// Printed into a PDF file, the notes replace an earlier file only once written whole: on a full
// disk, whether a page write or the final sync fails, the earlier file stays as it was and the
// failure names the file and the system's reason.
TEST(NotesPrint, APdfIsReplacedOnlyWhenWrittenWhole)
{
    QStringList many;
    for (int i = 0; i < 3000; ++i)
        many << u"Note %1: the keyboard tray is too high for this user."_s.arg(i);
    const struct
    {
        const char* name;
        std::optional<qv::WriteStep> fault;
    } cases[] = {
        {"written whole", std::nullopt},
        {"a page write fails", qv::WriteStep::Write},
        {"the sync fails", qv::WriteStep::Sync},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString pdf = writeBytes(dir.filePath(u"notes.pdf"_s), "an earlier printout");
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        std::optional<qv::test::WriteFault> full;
        if (c.fault)
            full.emplace(*c.fault, ENOSPC, u"notes.pdf"_s);
        const qv::Status printed = printNotes(printer, u"    Quorvane User Notes"_s, many, Now);
        if (!c.fault) {
            ASSERT_TRUE(printed) << printed.error().toStdString();
            EXPECT_TRUE(readBytes(pdf).startsWith("%PDF"));
            continue;
        }
        ASSERT_FALSE(printed);
        EXPECT_TRUE(printed.error().contains(pdf)) << printed.error().toStdString();
        EXPECT_TRUE(printed.error().contains(u"No space left on device"_s)) << printed.error().toStdString();
        EXPECT_EQ(readBytes(pdf), "an earlier printout");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"notes.pdf"_s});
    }
}

} // namespace
