#include "ConsoleFixture.h"
#include "tests/support/ReadValue.h"
#include "RosterQueries.h"
#include "common/Database.h"
#include "common/files/FileIdentity.h"
#include "common/files/FileReplacement.h"
#include "common/IniFile.h"
#include "common/files/Paths.h"
#include "common/Programs.h"
#include "common/SingleInstance.h"
#include "tests/support/PlantedLocks.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"
#include "frmAlert.h"
#include "frmSignOn.h"
#include "common/Strings.h"
#include "tests/support/Accounts.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LinkedFolders.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/RefusedFiles.h"
#include "tests/support/StaleTemporary.h"
#include "tests/support/NetDirSpellings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

const QString Unsaved = u"You have unsaved changes in the 'User's Settings' folder for "_s;

class frmCenterTest : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        ASSERT_TRUE(network->writeUsers(users(5, {4}), false).ok());
        writeFile(lastIni(1), test::sampleLastIni());
        writeFile(lastIni(3), {u"[MAIN]"_s, u"LEVELS=5"_s, u"WINDOWCOLOR=Teal"_s, u"STARTWINDOWS=NO"_s});
    }

    QString iniValue(const QString& path, const QString& section, const QString& key) const
    {
        return qv::test::valueOf(qv::IniFile(path).read(section, key, u"<missing>"_s));
    }
    QString lastUser() const { return iniValue(qvnetIni(), u"MAIN"_s, u"LASTUSER"_s); }
    QString rosterText(int row, const QString& field) const { return window->Data1->text(row, field); }
    // Moves to a row and answers the unsaved-settings question when it comes.
    void moveTo(int row) { window->setCurrentUserRow(row); }
    // Deletes user 2 (the second row) as the administrator does, answering Yes to the question.
    void deleteUser2()
    {
        moveTo(1);
        ASSERT_EQ(window->lblSubDir->text(), u"QV000002.DIR"_s);
        prompter.clear();
        prompter.queueAnswer(qv::AnswerYes);
        window->cmdDelete_Click();
    }
};

TEST_F(frmCenterTest, StartsOnTheFirstUserWithoutWritingLastUser)
{
    ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_FALSE(window->LoadingMainWindow());
    EXPECT_EQ(window->windowTitle(), u"Corvanta - First1 User01"_s);
    EXPECT_EQ(window->Data1Caption->text(), u"First1 User01"_s);
    EXPECT_EQ(window->lblSubDir->text(), u"QV000001.DIR"_s);
    EXPECT_EQ(window->lblLast2->text(), u"User01"_s);
    EXPECT_EQ(module->state.CurrentUserDir, u"QV000001.DIR"_s);
    EXPECT_EQ(module->state.UserSlotCount, 5);
    EXPECT_EQ(module->state.UserSortOrder, u" DESC"_s);
    EXPECT_EQ(lastUser(), u"<missing>"_s);
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"Master.V50"_s));
    EXPECT_EQ(module->state.CurrentIniPath, qvnetIni());

    // Every tab paints at the laptop size the window takes.
    for (int tab = 0; tab < window->SSIndexTab1->count(); ++tab) {
        window->SSIndexTab1->setCurrentIndex(tab);
        EXPECT_FALSE(window->grab().isNull());
    }
    EXPECT_LE(window->width(), 1366);
    EXPECT_LE(window->height(), 768);
}

// A journal beside the user database that the console's account can use neither way, so that the
// database stays unopened: the start ends with the refusal's own words (whose file, who can remove
// it or why it cannot be opened), not as a network connection to check, and the journal stays.
// - Another account's, in a folder with the sticky bit: it may neither be played back nor set aside.
// - The super-user's (who may write the database), which the console's account may not open.
TEST_F(frmCenterTest, AJournalTheConsoleCannotUseEndsTheStartInItsOwnWords)
{
    if (!qv::test::asSuperUser())
        GTEST_SKIP() << "another account's file in a shared folder is made by the super-user";
    const QString journal = network->masterPath() + u"-journal"_s;
    const struct
    {
        const char* name;
        uid_t journalOwner;
        mode_t journalMode;
        mode_t folderMode;
        QString says; // %1 the database, %2 the journal
    } cases[] = {
        {"another account's, in a folder with the sticky bit", 54321, 0644, 01777,
         u"Cannot use the database %1: %2, owned by user 54321, is not used: user 54321 may not write %1. It "
         u"cannot be set aside: only its owner, the owner of the folder or the super-user can remove it. %1 "
         u"is not opened while it is there; it is as its last save left it."_s},
        {"the super-user's, which the account may not open", 0, 0600, 0755,
         u"Cannot use the database %1: %2, owned by root, cannot be opened by nobody to be played back: "
         u"Permission denied. It may hold a save cut short, so %1 is not opened while it is there."_s},
    };
    const auto own = [](const QString& path, uid_t user, gid_t group, mode_t mode) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user, group), 0) << path.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        module.reset();
        prompter.clear();
        qv::test::writeBytes(journal, QByteArray(512, 'j'));
        own(tempPath(), 0, 0, 0755);
        own(network->netDir(), 0, 0, c.folderMode);
        own(network->masterPath(), qv::test::Nobody, qv::test::NoGroup, 0644);
        own(journal, c.journalOwner, qv::test::NoGroup, c.journalMode);
        ASSERT_TRUE(QDir().mkpath(context.runtimeFolder.path));
        own(context.runtimeFolder.path, qv::test::Nobody, qv::test::NoGroup, 0700);
        if (HasFatalFailure())
            return;

        {
            const qv::test::OrdinaryAccount nobody;
            EXPECT_EQ(start(), nullptr);
        }
        ASSERT_FALSE(prompter.messages().isEmpty());
        EXPECT_EQ(prompter.messages().last().text.toStdString(),
                  c.says.arg(network->masterPath(), journal).toStdString());
        for (const QString& text : prompter.messageTexts())
            EXPECT_FALSE(text.contains(u"check your network connection"_s)) << text.toStdString();
        EXPECT_EQ(qv::test::readBytes(journal), QByteArray(512, 'j'));
        QFile::remove(journal);
    }
}

// NETDIR written with empty steps, with or without its final separator, is the same network.
// A QVNET.INI the console cannot read ends the start in the reader's own words (the file, its size
// and the bound for one too large; what stands there for what is no file), never as a NETDIR that
// is not set or a network connection to check.
TEST_F(frmCenterTest, AQvnetIniThatCannotBeReadEndsTheStartNamingIt)
{
    const QString ini = qvnetIni();
    const QByteArray kept = qv::test::readBytes(ini);
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
        SCOPED_TRACE(shape.name);
        const QString refusal = shape.plant(ini, qv::SettingsBound);
        prompter.clear();
        EXPECT_EQ(start(), nullptr);
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{qv::thenSentence(
                      refusal, u"Corvanta cannot start without the network folder (NETDIR) that file sets."_s)});
        qv::test::RefusedFile::remove(ini);
        qv::test::writeBytes(ini, kept);
    }
    ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
}

// An INIPATH.TXT that is there and cannot be read ends the start naming it, whatever stands at its
// name: the account's own QVNET.INI is never read in the place of the one it names (only a name
// where nothing stands falls back to it). The file the account may not read is in the table of
// every reader (FileShapesTest).
TEST_F(frmCenterTest, AnIniPathThatCannotBeReadEndsTheStartNamingIt)
{
    const QString iniPath = context.programDir + u"INIPATH.TXT"_s;
    const QByteArray kept = qv::test::readBytes(iniPath);
    // The account's own settings name this network too: the start would run on them.
    QDir().mkpath(context.fallbackIniDir);
    ASSERT_TRUE(QFile::copy(qvnetIni(), context.fallbackIniDir + u"QVNET.INI"_s));
    for (const qv::test::NotAFile& shape : qv::test::notFiles()) {
        if (shape.unreadable)
            continue;
        SCOPED_TRACE(shape.name);
        const QString refusal = shape.plant(iniPath, false);
        prompter.clear();
        {
            const qv::test::PipeDeadline deadline({iniPath});
            EXPECT_EQ(start(), nullptr);
        }
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{qv::thenSentence(refusal, u"That file names the folder of QVNET.INI, and no other "
                                                        u"QVNET.INI is read in its place: Corvanta cannot start."_s)});
        qv::test::NotAFile::remove(iniPath);
    }
    ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(module->state.IniDir, context.fallbackIniDir);
    window.reset();
    module.reset();
    qv::test::writeBytes(iniPath, kept);
}

// NETDIR's NOTES.LOG that is no file is said at the start, with the new notes not shown; the
// console starts all the same.
TEST_F(frmCenterTest, NewNotesThatAreNoFileAreSaidAtTheStart)
{
    const QString notes = network->netDir() + u"NOTES.LOG"_s;
    for (const qv::test::NotAFile& shape : qv::test::notFiles()) {
        if (shape.unreadable)
            continue; // a file: the notes window opens and says it (frmAlertTest)
        SCOPED_TRACE(shape.name);
        window.reset();
        module.reset();
        const QString refusal = shape.plant(notes, true);
        prompter.clear();
        {
            const qv::test::PipeDeadline deadline({notes});
            ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        }
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{qv::thenSentence(refusal, u"The new user notes are not shown."_s)});
        EXPECT_EQ(window->notesWindow(), nullptr);
        qv::test::NotAFile::remove(notes);
    }
}

// The user database damaged while the console runs: reading the lists again says so, and what the
// lists then show (nothing), instead of an empty grid without a word.
TEST_F(frmCenterTest, TheUserListsSayWhenTheUserDatabaseCannotBeRead)
{
    QFile::remove(network->masterPath());
    qv::test::writeManyUsers(network->masterPath());
    ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
    ASSERT_EQ(window->Data1->rowCount(), qv::test::ManyRows);
    prompter.clear();
    qv::test::overwriteLaterPages(network->masterPath());
    {
        // The file changed under the console: its next read does not take pages it holds already.
        QFile file(network->masterPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(24);
        const quint32 counter = qFromBigEndian<quint32>(file.read(4).constData()) + 1;
        char bytes[4];
        qToBigEndian(counter, bytes);
        file.seek(24);
        ASSERT_EQ(file.write(bytes, 4), 4);
    }
    window->cmdRefresh_Click();
    ASSERT_EQ(prompter.messages().size(), 1) << prompter.messageTexts().join(u" | "_s).toStdString();
    const QString said = prompter.messages().first().text;
    EXPECT_TRUE(said.startsWith(u"The rows of "_s + network->masterPath() + u" could not be read"_s))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(u". The user lists stay empty until the user database can be read."_s))
        << said.toStdString();
    // The engine's words, then the step of Qt's that met them, apart.
    EXPECT_TRUE(said.contains(u"is malformed (Unable to fetch row). "_s)) << said.toStdString();
    EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Critical);
}

TEST_F(frmCenterTest, NetdirSpeltWithEmptyStepsOpensTheSameNetwork)
{
    for (const QString& spelt : qv::test::netDirSpellings(network->netDir())) {
        SCOPED_TRACE(spelt.toStdString());
        window.reset();
        module.reset();
        ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"NETDIR"_s, spelt).ok());
        ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        EXPECT_EQ(window->lblSubDir->text(), u"QV000001.DIR"_s);
        EXPECT_EQ(module->state.UserSlotCount, 5);
    }
}

// A second console would undo the first one's saved settings with its own saves: a second start
// touches no file, brings the running console to the front and ends.
TEST_F(frmCenterTest, StartUpRemovesOnlyTheTemporaryFilesItsOwnKilledSavesLeft)
{
    const QList<qv::test::LeftFile> files =
        qv::test::leftInSiteFolders(network->programDir(), network->iniDir(), network->netDir());
    ASSERT_TRUE(qv::test::placeLeftFiles(files));
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(qv::test::misjudgedLeftFiles(files), QStringList());
}

TEST_F(frmCenterTest, ASecondConsoleBringsTheFirstToTheFrontAndEnds)
{
    ASSERT_NE(start(), nullptr);
    std::unique_ptr<frmCenter> first = std::move(window);
    std::unique_ptr<Corvanta1> firstModule = std::move(module);
    first->Timer1->stop(); // the marker below stays for the second start to find
    const QString marker = network->programDir() + u"Restore.CVT"_s;
    writeFile(marker, {u""_s});
    first->setWindowState(Qt::WindowMinimized);

    EXPECT_EQ(start(), nullptr);
    EXPECT_TRUE(module->anotherConsoleRuns);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_FALSE(first->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(QFile::exists(marker)) << "the second start touched the running console's files";

    // A running console that cannot be asked: the second start says so and ends all the same.
    first.reset();
    firstModule.reset();
    QLockFile silent(context.runtimeFolder.path + u"/"_s + qv::ConsoleInstanceLock);
    ASSERT_TRUE(silent.tryLock(0));
    EXPECT_EQ(start(), nullptr);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].text, qv::alreadyRunningMessage(u"Corvanta"_s));
    EXPECT_TRUE(QFile::exists(marker));

    // Once the running console has ended, the next start runs.
    silent.unlock();
    prompter.clear();
    EXPECT_NE(start(), nullptr);
}

// An entry its column would refuse names the field and what it accepts; nothing is stored.
TEST_F(frmCenterTest, RosterEntriesItsColumnsRefuseAreNamedAndNotStored)
{
    ASSERT_NE(start(), nullptr);
    const auto stored = [this](const QString& field) {
        auto db = qv::Database::open(network->masterPath(), qv::Database::Access::ReadOnly);
        auto value = db.value().value(u"SELECT "_s + field + u" FROM Users WHERE Sub_Dir = 'QV000002.DIR'"_s);
        return value ? value->toString() + (value->isNull() ? u"<null>"_s : u""_s) : u"<unreadable>"_s;
    };
    const struct
    {
        const char* name;
        QString field;
        QString entered;
        QString message; // empty: taken and stored as `kept`
        QString kept;
    } cases[] = {
        {"a name too long",
         u"Last_Name"_s,
         QString(300, u'x'),
         u"Last Name accepts at most 30 characters (300 were entered). The entry was not stored."_s,
         {}},
        {"two letters for an initial",
         u"Middle_Init"_s,
         u"AB"_s,
         u"Middle Init accepts at most 1 character (2 were entered). The entry was not stored."_s,
         {}},
        {"letters in a number field",
         u"Location_Id"_s,
         u"abc"_s,
         u"Location Id accepts a whole number from -32768 to 32767 (\"abc\" was entered). The entry was not "
         u"stored."_s,
         {}},
        {"a number out of range",
         u"Department_Id"_s,
         u"70000"_s,
         u"Department Id accepts a whole number from -32768 to 32767 (\"70000\" was entered). The entry was "
         u"not stored."_s,
         {}},
        {"words for a date",
         u"LastRunDate"_s,
         u"yesterday"_s,
         u"LastRunDate accepts a date written year-month-day, such as 2026-05-06 or 2026-05-06 09:30:00 "
         u"(\"yesterday\" was entered). The entry was not stored."_s,
         {}},
        {"a number", u"Location_Id"_s, u" 12 "_s, {}, u"12"_s},
        {"a number field emptied", u"Location_Id"_s, u""_s, {}, u"<null>"_s},
        {"a date", u"LastRunDate"_s, u"2026-05-06"_s, {}, u"2026-05-06"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        moveTo(1);
        const QString before = stored(c.field);
        const QModelIndex cell = window->Data1->index(1, window->Data1->fieldIndex(c.field));
        EXPECT_EQ(window->Data1->setData(cell, c.entered), c.message.isEmpty());
        moveTo(2); // the row is written as the current row changes
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.messages().isEmpty());
            EXPECT_EQ(stored(c.field), c.kept);
        } else {
            EXPECT_EQ(prompter.messageTexts(), QStringList{c.message});
            EXPECT_EQ(stored(c.field), before);
        }
    }
}

TEST_F(frmCenterTest, LastUserPositionsTheRosterAndMissesLeaveTheFirstRow)
{
    const std::pair<QString, QString> cases[] = {
        {u" qv000003.dir "_s, u"User03"_s},
        {u"QV'000003.DIR"_s, u"User01"_s},
        {u"QV000099.DIR"_s, u"User01"_s},
    };
    for (const auto& [value, expected] : cases) {
        ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"LASTUSER"_s, value).ok());
        window.reset();
        ASSERT_NE(start(), nullptr) << value.toStdString();
        EXPECT_EQ(window->lblLastName->text(), expected) << value.toStdString();
        EXPECT_EQ(lastUser(), value.trimmed()) << "the load writes nothing";
    }
    // A move after the load records the user.
    moveTo(1);
    EXPECT_EQ(lastUser(), u"QV000002.DIR"_s);
}

TEST_F(frmCenterTest, IniFolderFallbackAndAlternateDatabaseName)
{
    QFile::remove(context.programDir + u"INIPATH.TXT"_s);
    QDir().mkpath(context.fallbackIniDir);
    ASSERT_TRUE(QFile::rename(qvnetIni(), context.fallbackIniDir + u"QVNET.INI"_s));
    QFile::remove(network->masterPath());
    ASSERT_TRUE(qv::createMasterDatabase(network->netDir(), users(2), u"Other.Mdb"_s).ok());
    writeFile(context.programDir + u"MASTER.ALT"_s, {u"Other.Mdb"_s});

    ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(module->state.IniDir, context.fallbackIniDir);
    EXPECT_EQ(module->state.UserSlotCount, 2);
    auto db = qv::Database::openReadOnly(network->netDir() + u"Other.Mdb"_s);
    ASSERT_TRUE(db.ok());
    EXPECT_TRUE(db.value().hasTable(u"LocationsList"_s)); // the upgrade ran on the named file
}

// The user database under the name in MASTER.ALT is the site's user database even when it is
// MASTER.MDB itself or a hard link to it: the console opens it and saves the roster into it.
TEST_F(frmCenterTest, AnAlternateNameOfMasterMdbItselfOpensAndSavesTheRoster)
{
    const struct
    {
        const char* name;
        QString alternate;
        bool hardLink; // the alternate name is a second name of MASTER.MDB
    } cases[] = {
        {"MASTER.MDB itself", u"MASTER.MDB"_s, false},
        {"another spelling of it", u"master.mdb"_s, false},
        {"a hard link to it", u"Other.Mdb"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString named = network->netDir() + c.alternate;
        if (c.hardLink) {
            ASSERT_EQ(
                ::link(QFile::encodeName(network->masterPath()).constData(), QFile::encodeName(named).constData()), 0);
        }
        writeFile(context.programDir + u"MASTER.ALT"_s, {c.alternate});
        prompter.clear();
        ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        EXPECT_TRUE(prompter.prompts().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
        RosterModel* roster = window->Data1;
        ASSERT_TRUE(roster->setData(roster->index(0, roster->fieldIndex(u"First_Name"_s)), u"Anna"_s));
        moveTo(1);
        auto db = qv::UserDatabase::open(network->masterPath(), qv::Database::Access::ReadOnly);
        ASSERT_TRUE(db.ok());
        EXPECT_EQ(db.value().findByUserId(u"ID0001"_s).value()->firstName, u"Anna"_s);
        ASSERT_TRUE(roster->setData(roster->index(0, roster->fieldIndex(u"First_Name"_s)), u"First1"_s));
        window.reset();
        if (c.hardLink) {
            ASSERT_TRUE(QFile::remove(named));
        }
    }
}

TEST_F(frmCenterTest, UpgradeMarkerIsCreatedOnce)
{
    ASSERT_NE(start(), nullptr);
    const QString marker = network->netDir() + u"Master.V50"_s;
    ASSERT_TRUE(QFileInfo::exists(marker));
    writeFile(marker, {u"left by the first start"_s});
    window.reset();
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(qv::readTextLines(marker, qv::SettingsBound).value(), QStringList{u"left by the first start"_s});
}

TEST_F(frmCenterTest, StartupFailureEndsTheStartWithItsMessage)
{
    struct Case
    {
        const char* what;
        std::function<void()> breakNetwork;
        QString errorNumber;
        QString says = {}; // what the error code part holds
    };
    const Case cases[] = {
        {"no user database", [this] { QFile::remove(network->masterPath()); }, u"ErrNum= 3024"_s},
        {"not a database", [this] { writeFile(network->masterPath(), {u"text"_s}); }, u"ErrNum= 3051"_s},
        {"no NETDIR",
         [this] { ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"NETDIR"_s, QString()).ok()); },
         u"ErrNum= 3044"_s},
        // Neither the roster nor the upgrade writes a user database that is the history database.
        {"the history database's file",
         [this] {
             ASSERT_EQ(::link(QFile::encodeName(network->masterPath()).constData(),
                              QFile::encodeName(network->netDir() + u"TALYDATA.MDB"_s).constData()),
                       0);
         },
         u"ErrNum= 3051"_s,
         network->masterPath() + u" is the same file as "_s + network->netDir() +
             u"TALYDATA.MDB, the site's history database; nothing was written."_s},
    };
    for (const Case& c : cases) {
        QFile::remove(network->masterPath());
        ASSERT_TRUE(network->writeUsers(users(3), false).ok());
        ASSERT_TRUE(network->writeIniFiles().ok());
        c.breakNetwork();
        prompter.clear();
        EXPECT_EQ(start(), nullptr) << c.what;
        ASSERT_EQ(prompter.messages().size(), 1) << c.what;
        const QString text = prompter.messageTexts().first();
        EXPECT_TRUE(text.startsWith(u"Please check your network connection and try again. \r\rError code:"_s))
            << c.what;
        EXPECT_TRUE(text.endsWith(c.errorNumber)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Plain) << c.what;
        EXPECT_FALSE(QFileInfo::exists(network->netDir() + u"Master.V50"_s)) << c.what;
    }
}

// Whatever stands at the name of the console's lock, the start ends as it truly is: over what is
// provably no running console's lock the console starts; a running console ends the start with 0;
// a lock that names a live process of this machine, a console on another machine, or that cannot
// be judged ends it with 1, naming the file and what it says, and is left as it stands.
TEST_F(frmCenterTest, WhatStandsAtTheLocksNameEndsTheStartAsItIs)
{
    ASSERT_EQ(::mkdir(QFile::encodeName(context.runtimeFolder.path).constData(), 0700), 0);
    const QString lock = context.runtimeFolder.path + u'/' + qv::ConsoleInstanceLock;
    for (const qv::test::LockShapeCase& c : qv::test::lockShapes()) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        const qv::test::PlantedLock planted(c.shape, lock);
        const bool started = start() != nullptr;
        qv::test::expectStartMet(c, planted, u"Corvanta"_s, started, started ? -1 : startExitStatus(*module),
                                 prompter.messages());
        window.reset();
        module.reset();
    }
}

// Every way the console's start ends tells main() its exit status: 1 for each start that could not
// be made (its lock, QVNET.INI, NETDIR, the user database), 0 only for a second start that brought
// the running console to the front. Where no folder of the account's alone can hold the lock, the
// console says why and starts all the same.
TEST_F(frmCenterTest, EveryStartThatCannotBeMadeExitsNonZero)
{
    qv::test::writeBytes(tempPath() + u"/a file"_s, "not a folder");
    const qv::RuntimeFolder usual = context.runtimeFolder;
    qv::RuntimeFolder none;
    none.whyNone = u"/tmp/runtime-someone is account other's, not someone's: remove it."_s;
    struct Case
    {
        std::string name;
        std::function<void()> before;
        qv::RuntimeFolder runtime;
        int status; // -1: the console runs
        QString said; // the start of the first message, empty for none
    };
    std::unique_ptr<frmCenter> running;
    std::unique_ptr<Corvanta1> runningModule;
    std::vector<Case> cases = {
        {"the lock cannot be made", [] {}, QString(tempPath() + u"/a file/run"_s), 1, u"Corvanta cannot start. "_s},
        {"no NETDIR", [this] { ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"NETDIR"_s, QString()).ok()); },
         usual, 1, u"Please check your network connection"_s},
        {"no user database", [this] { QFile::remove(network->masterPath()); }, usual, 1,
         u"Please check your network connection"_s},
        {"another console runs",
         [&] {
             ASSERT_NE(start(), nullptr);
             running = std::move(window);
             runningModule = std::move(module);
         },
         usual, 0, QString()},
        {"no runtime folder", [] {}, none, -1, u"Corvanta starts without the lock"_s},
    };
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles())
        cases.push_back({std::string("QVNET.INI: ") + shape.name,
                         [this, &shape] { shape.plant(qvnetIni(), qv::SettingsBound); }, usual, 1, QString()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        module.reset();
        running.reset();
        runningModule.reset();
        qv::test::RefusedFile::remove(qvnetIni());
        QFile::remove(network->masterPath());
        ASSERT_TRUE(network->writeUsers(users(3), false).ok());
        ASSERT_TRUE(network->writeIniFiles().ok());
        context.runtimeFolder = usual;
        c.before();
        prompter.clear();
        context.runtimeFolder = c.runtime;
        const frmCenter* started = start();
        EXPECT_EQ(started != nullptr, c.status == -1);
        if (!started) {
            EXPECT_EQ(startExitStatus(*module), c.status);
        }
        if (c.said.isEmpty()) {
            EXPECT_EQ(prompter.messages().size(), c.status == 0 ? 0 : 1);
        } else {
            ASSERT_FALSE(prompter.messages().isEmpty());
            EXPECT_TRUE(prompter.messageTexts().constFirst().startsWith(c.said))
                << prompter.messageTexts().constFirst().toStdString();
        }
    }
    context.runtimeFolder = usual;
}

TEST_F(frmCenterTest, DraggingASliderMarksOnRelease)
{
    ASSERT_NE(start(), nullptr);
    QSlider* slider = window->hscrollKeyboard[4];
    slider->setSliderDown(true);
    slider->setSliderPosition(70);
    EXPECT_EQ(window->lblKeyboard[4]->text(), u"70"_s);
    EXPECT_FALSE(module->state.SettingsChanged);
    slider->setSliderDown(false);
    EXPECT_TRUE(module->state.SettingsChanged);
    EXPECT_EQ(window->shownSettings().sliders[4], u"70"_s);
}

TEST_F(frmCenterTest, ProgramFolderFilesShapeTheTabs)
{
    writeFile(context.programDir + u"tessaron"_s);
    writeFile(context.programDir + u"pellaxis"_s);
    writeFile(context.programDir + u"Pelax.NO"_s);
    writeFile(context.programDir + u"QVA.DLL"_s, {u"\"Site licence 42\""_s});
    writeFile(context.programDir + u"JUST.IN"_s);
    writeFile(network->netDir() + u"NOTES.LOG"_s, {u"a note"_s});
    writeFile(context.programDir + u"Restore.CVT"_s);
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(window->cmdExtra->isEnabled());
    EXPECT_TRUE(window->Frame3D4->isEnabled());
    EXPECT_FALSE(window->cmdLaunch[0]->isEnabled());
    EXPECT_EQ(window->lblAlpha->text(), u"Site licence 42"_s);
    EXPECT_EQ(window->SSFrame3->title(), u"Custom Tools"_s);
    EXPECT_TRUE(window->cmdNetKalimbo->isHidden());
    EXPECT_EQ(module->state.NotesFilePath, qv::resolvePath(network->netDir() + u"NOTES.LOG"_s));
    ASSERT_NE(window->notesWindow(), nullptr); // the new notes are shown at once
    EXPECT_TRUE(window->notesWindow()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(context.programDir + u"Restore.CVT"_s));
    // The first-run marker goes once the guide has been offered (here there is none to open).
    EXPECT_FALSE(QFileInfo::exists(context.programDir + u"JUST.IN"_s));

    window.reset();
    QFile::remove(context.programDir + u"tessaron"_s);
    QFile::remove(context.programDir + u"pellaxis"_s);
    writeFile(context.programDir + u"AdminGuide/INDEX.HTM"_s);
    ASSERT_NE(start(), nullptr);
    EXPECT_FALSE(window->cmdExtra->isEnabled());
    EXPECT_FALSE(window->Label1[4]->isEnabled());
    EXPECT_EQ(window->SSFrame3->title(), u"Customization"_s);
    EXPECT_FALSE(window->cmdNetKalimbo->isHidden());
}

TEST_F(frmCenterTest, LanguageFromLanguageSetOrEnglishWithAWarning)
{
    ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"LANGUAGE"_s, u"DEU"_s).ok());
    ASSERT_NE(start(), nullptr);
    ASSERT_EQ(prompter.messages().size(), 1); // Center.DEU is missing
    EXPECT_NE(prompter.messageTexts().first().indexOf(u"English"_s), -1);
    EXPECT_EQ(window->SSIndexTab1->tabText(frmCenter::UsersTab), u"&Users"_s);
    EXPECT_EQ(window->comboColor[0]->itemText(13), u"DARK RED"_s);

    writeConsoleLanguage(u"FRA"_s);
    writeFile(network->netDir() + u"LANGUAGE.SET"_s, {u"FRA"_s});
    window.reset();
    prompter.clear();
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(window->SSIndexTab1->tabText(frmCenter::UsersTab), u"t50"_s);
    EXPECT_EQ(window->comboColor[0]->itemText(13), u"T128"_s);
    EXPECT_EQ(window->windowTitle(), u"Korvanta - First1 User01"_s);
    // The file keeps the English colour name; messages take their numbered texts.
    window->comboColor[MessageColour]->setCurrentIndex(13);
    window->cmdSave_Click();
    EXPECT_EQ(iniValue(lastIni(1), u"MESSAGES"_s, u"BACKCOLOR"_s), u"DARK RED"_s);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"t91"_s});
}

TEST_F(frmCenterTest, SplashFollowsTheLanguageOfQvnetIni)
{
    writeFile(context.programDir + u"Center.FRA"_s,
              {u"\"Sans\""_s, u"1,\"Corvanta\",\"Korvanta\""_s, u"172,\"Loading\",\"Chargement...\""_s});
    Corvanta1 console(context);
    console.state.IniDir = network->iniDir();
    frmSignOn splash(console);
    splash.Form_Load();
    EXPECT_EQ(splash.Label4_26->text(), u"Corvanta"_s);
    EXPECT_EQ(splash.Label1->text(), u"Loading Corvanta..."_s);

    ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"LANGUAGE"_s, u"FRA"_s).ok());
    splash.Form_Load();
    EXPECT_EQ(splash.windowTitle(), u"Korvanta"_s);
    EXPECT_EQ(splash.Label4_26->text(), u"Korvanta"_s);
    EXPECT_EQ(splash.Label1->text(), u"Chargement..."_s);
    EXPECT_FALSE(splash.Label1->font().bold());
    EXPECT_EQ(console.state.SplashText, u"Chargement..."_s);
}

TEST_F(frmCenterTest, SortCycleAfterStart)
{
    ASSERT_NE(start(), nullptr);
    window->cmdRefresh_Click();
    EXPECT_EQ(rosterText(0, u"Last_Name"_s), u"User01"_s); // first press: ascending
    window->cmdRefresh_Click();
    EXPECT_EQ(rosterText(0, u"Last_Name"_s), qv::FreeSlotLastName); // descending: "z-" first
    window->spreadUsers_Click(5, 1);
    window->cmdRefresh_Click();
    EXPECT_EQ(rosterText(0, u"User_Id"_s), u"ID0001"_s);
    window->spreadUsers_Click(7, 1);
    window->cmdRefresh_Click();
    EXPECT_EQ(rosterText(0, u"Last_Name"_s), qv::FreeSlotLastName);
    // Each re-query makes the first row current and records it.
    EXPECT_EQ(window->currentUserRow(), 0);
    EXPECT_EQ(lastUser(), u"QV000004.DIR"_s);
}

TEST_F(frmCenterTest, LeavingUnsavedSettingsAsksAndYesSaves)
{
    ASSERT_NE(start(), nullptr);
    window->checks[chkLogFile]->setChecked(true);
    EXPECT_TRUE(module->state.SettingsChanged);
    prompter.queueAnswer(qv::AnswerYes);
    moveTo(1);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messageTexts().first(), Unsaved + u"First1 User01. \r\rDo you wish to save them?"_s);
    EXPECT_EQ(iniValue(lastIni(1), u"MAIN"_s, u"LOG"_s), u"YES"_s);
    EXPECT_FALSE(module->state.SettingsChanged);
    EXPECT_EQ(lastUser(), u"QV000002.DIR"_s);

    // No drops the edit; the next user's settings are shown either way.
    moveTo(0);
    window->checks[chkLogFile]->setChecked(false);
    prompter.queueAnswer(qv::AnswerNo);
    moveTo(2);
    EXPECT_EQ(iniValue(lastIni(1), u"MAIN"_s, u"LOG"_s), u"YES"_s);
    EXPECT_FALSE(module->state.SettingsChanged);
    EXPECT_TRUE(window->cmdSave->isEnabled());
    EXPECT_EQ(module->state.CurrentUserDir, u"QV000003.DIR"_s);
}

TEST_F(frmCenterTest, ClosingWithUnsavedSettingsAsksAsAMoveDoes)
{
    // The sample file has LOG=NO; the edit turns it on. Yes saves it, No leaves the file alone.
    const std::pair<int, QString> cases[] = {{qv::AnswerNo, u"NO"_s}, {qv::AnswerYes, u"YES"_s}};
    for (const auto& [answer, logValue] : cases) {
        window.reset();
        ASSERT_NE(start(), nullptr);
        window->checks[chkLogFile]->setChecked(true);
        prompter.queueAnswer(answer);
        window->close();
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messageTexts().first(),
                  Unsaved + u"First1 User01. \r\rDo you wish to save them?"_s);
        EXPECT_EQ(iniValue(lastIni(1), u"MAIN"_s, u"LOG"_s), logValue);
        EXPECT_FALSE(module->state.SettingsChanged);
        prompter.clear();
    }
}

// The save offered when the user leaves a user or closes the console shows why a file was refused:
// here a link the workstation put in LAST.INI's place since the console loaded it.
TEST_F(frmCenterTest, TheSaveOfferedOnLeavingShowsARefusal)
{
    const QString elsewhere = tempPath() + u"/elsewhere.ini"_s;
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"another user", [this] { moveTo(1); }},
        {"closing", [this] { window->close(); }},
    };
    for (const auto& [name, leave] : leaves) {
        SCOPED_TRACE(name);
        window.reset();
        writeFile(lastIni(1), test::sampleLastIni());
        ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"LASTUSER"_s, u"QV000001.DIR"_s).ok());
        ASSERT_NE(start(), nullptr);
        writeFile(elsewhere, {u"[MAIN]"_s, u"LEVELS=5"_s});
        const QByteArray before = qv::test::readBytes(elsewhere);
        ASSERT_TRUE(QFile::remove(lastIni(1)));
        ASSERT_TRUE(QFile::link(elsewhere, lastIni(1)));
        window->checks[chkLogFile]->setChecked(true);
        prompter.clear();
        prompter.queueAnswer(qv::AnswerYes);
        leave();
        ASSERT_EQ(prompter.messages().size(), 2);
        EXPECT_TRUE(prompter.messages()[1].text.contains(lastIni(1) + u" is a link to "_s + elsewhere))
            << prompter.messages()[1].text.toStdString();
        EXPECT_EQ(qv::test::readBytes(elsewhere), before);
        EXPECT_TRUE(QFileInfo(lastIni(1)).isSymLink());
        ASSERT_TRUE(QFile::remove(lastIni(1)));
    }
}

TEST_F(frmCenterTest, DuplicateUserIdIsRefusedWithItsMessage)
{
    ASSERT_NE(start(), nullptr);
    RosterModel* roster = window->Data1;
    ASSERT_TRUE(roster->setData(roster->index(0, roster->fieldIndex(u"User_Id"_s)), u"id0002"_s));
    EXPECT_FALSE(roster->submit());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(
        prompter.messageTexts().first(),
        u"You have entered a User-Id which is already in the database.  Each User-Id must be unique.\r\r"
        u"Please enter another User-Id."_s);
    EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Plain);
    EXPECT_EQ(rosterText(0, u"User_Id"_s), u"ID0001"_s);
    auto db = qv::UserDatabase::open(network->masterPath(), qv::Database::Access::ReadOnly);
    EXPECT_EQ(db.value().findByUserId(u"ID0001"_s).value()->lastName, u"User01"_s);
    // Sub_Dir names the folder and cannot be edited in the grid.
    EXPECT_FALSE(roster->flags(roster->index(0, roster->fieldIndex(u"Sub_Dir"_s))) & Qt::ItemIsEditable);
    EXPECT_TRUE(roster->flags(roster->index(0, roster->fieldIndex(u"Last_Name"_s))) & Qt::ItemIsEditable);
}

TEST_F(frmCenterTest, EditedRowIsWrittenWhenAnotherRowBecomesCurrent)
{
    ASSERT_NE(start(), nullptr);
    RosterModel* roster = window->Data1;
    ASSERT_TRUE(roster->setData(roster->index(0, roster->fieldIndex(u"First_Name"_s)), u"Anna"_s));
    EXPECT_EQ(window->lblFirstName->text(), u"Anna"_s);
    auto db = qv::UserDatabase::open(network->masterPath(), qv::Database::Access::ReadOnly);
    EXPECT_EQ(db.value().findByUserId(u"ID0001"_s).value()->firstName, u"First1"_s);
    moveTo(1);
    EXPECT_EQ(db.value().findByUserId(u"ID0001"_s).value()->firstName, u"Anna"_s);
    EXPECT_EQ(rosterText(0, u"First_Name"_s), u"Anna"_s);
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // A re-sort and the closing of the window write the edited row too.
    const auto firstNameOf = [&db](const QString& id) {
        return db.value().findByUserId(id).value()->firstName;
    };
    const int row = window->currentUserRow();
    ASSERT_TRUE(roster->setData(roster->index(row, roster->fieldIndex(u"First_Name"_s)), u"Bea"_s));
    window->cmdRefresh_Click();
    EXPECT_EQ(firstNameOf(u"ID0002"_s), u"Bea"_s);
    ASSERT_TRUE(roster->setData(roster->index(0, roster->fieldIndex(u"First_Name"_s)), u"Cleo"_s));
    window->close();
    EXPECT_EQ(firstNameOf(u"ID0001"_s), u"Cleo"_s);
}

TEST_F(frmCenterTest, DeletingTheCurrentUser)
{
    ASSERT_NE(start(), nullptr);
    writeFile(network->userFolder(1) + u"20020313.QVL"_s, {u"x"_s});
    prompter.queueAnswer(qv::AnswerNo);
    window->cmdDelete_Click();
    EXPECT_EQ(rosterText(0, u"Last_Name"_s), u"User01"_s);
    EXPECT_TRUE(QFileInfo::exists(lastIni(1)));

    // Unsaved settings of the deleted user are not offered for saving into the emptied folder.
    window->checks[chkLogFile]->setChecked(true);
    ASSERT_TRUE(module->state.SettingsChanged);
    prompter.clear();
    prompter.queueAnswer(qv::AnswerYes);
    window->cmdDelete_Click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(
        prompter.messageTexts().first(),
        u"Delete current user including all ergonomic log file data\rfor: First1 User01.\r\rAre you sure?"_s);
    EXPECT_EQ(rosterText(0, u"Last_Name"_s), qv::FreeSlotLastName);
    EXPECT_EQ(rosterText(0, u"User_Id"_s), u"QV000001"_s);
    EXPECT_TRUE(qv::listFiles(network->userFolder(1)).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(lastIni(3)));
    EXPECT_EQ(qv::readTextLines(network->netDir() + u"QVNOTES.TXT"_s, qv::NotesLogBound).value(),
              (QStringList{u"User Entry: 03-14-02 09:05 -- CVT user deletion: First1 User01 (QV000001.DIR)"_s,
                           u" "_s}));
    EXPECT_EQ(window->currentUserRow(), 1);

    // A free slot offers no deletion.
    moveTo(0);
    EXPECT_FALSE(window->cmdDelete->isEnabled());
    prompter.clear();
    window->cmdDelete_Click();
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// The deletion's note goes to QVNOTES.TXT only when that is an ordinary file of its own: a link or
// a hard link to the user database, a named pipe or a folder there is named and left as it is,
// while the user is deleted all the same.
TEST_F(frmCenterTest, ADeletionsNoteIsNeverWrittenThroughALinkOrIntoAPipe)
{
    const QString master = network->masterPath();
    const QString notesLog = network->netDir() + u"QVNOTES.TXT"_s;
    ASSERT_NE(start(), nullptr);
    int row = 0;
    for (const test::NotOwnFileCase& c : test::notOwnFileCases(master, notesLog)) {
        SCOPED_TRACE(c.name);
        c.make();
        const qint64 masterSize = QFileInfo(master).size();
        const auto masterIdentity = qv::fileIdentity(master);
        const QFileInfo before(notesLog);
        moveTo(row);
        const QString subDir = window->lblSubDir->text();
        const int user = qv::userNumberOfSubDir(subDir);
        writeFile(network->userFolder(user) + u"20020313.QVL"_s, {u"x"_s});
        prompter.clear();
        prompter.queueAnswer(qv::AnswerYes);
        {
            const qv::test::PipeDeadline deadline({notesLog});
            window->cmdDelete_Click();
        }
        ASSERT_EQ(prompter.messages().size(), 2);
        EXPECT_EQ(prompter.messageTexts().last(),
                  u"The deletion was not written to the notes log: "_s + notesLog + c.why);
        EXPECT_EQ(prompter.messages().last().kind, qv::PromptKind::Exclamation);
        EXPECT_EQ(rosterText(row, u"Last_Name"_s), qv::FreeSlotLastName);
        EXPECT_TRUE(qv::listFiles(network->userFolder(user)).isEmpty());

        // The freed row is written into it, nothing more.
        EXPECT_EQ(QFileInfo(master).size(), masterSize);
        EXPECT_FALSE(qv::test::readBytes(master).contains("CVT user deletion"));
        EXPECT_EQ(qv::fileIdentity(master), masterIdentity);
        const QFileInfo after(notesLog);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        if (!after.isDir() && !after.isSymLink()) {
            EXPECT_EQ(qv::fileIdentity(notesLog) == masterIdentity, std::string(c.name) == "hard link");
        }
        if (after.isDir())
            QDir(notesLog).removeRecursively();
        else
            QFile::remove(notesLog);
        ++row;
    }
}

// A user whose folder is not there is deleted with a word: the row is freed, and the deletion says,
// as information, that the folder was not there.
TEST_F(frmCenterTest, DeletingAUserWhoseFolderIsNotThereSaysSo)
{
    const QString folder = network->userFolder(2).chopped(1);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_NE(start(), nullptr);
    deleteUser2();
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messageTexts().last(), folder + u" was not there; no logs were deleted."_s);
    EXPECT_EQ(prompter.messages().last().kind, qv::PromptKind::Information);
    EXPECT_EQ(rosterText(1, u"Last_Name"_s), qv::FreeSlotLastName);
}

// A user folder that is a link to NETDIR: the row is freed and the note written, but no file of
// NETDIR goes, and the window says why the folder was not emptied.
TEST_F(frmCenterTest, DeletingAUserWhoseFolderLinksToNetDirKeepsEveryFile)
{
    const QString net = network->netDir();
    const QString folder = network->userFolder(2).chopped(1);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(net.chopped(1), folder));
    writeFile(net + u"TALYDATA.MDB"_s, {u"history"_s});
    ASSERT_NE(start(), nullptr);
    const QStringList netFiles = qv::listFiles(net);
    const auto masterIdentity = qv::fileIdentity(network->masterPath());

    deleteUser2();
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messageTexts().last(),
              folder + u" is a link to "_s + net.chopped(1) +
                  u"; its files were not deleted. They stay there for whoever is given this user slot next, "
                  "unless they are removed."_s);
    EXPECT_EQ(rosterText(1, u"Last_Name"_s), qv::FreeSlotLastName);
    EXPECT_EQ(qv::fileIdentity(network->masterPath()), masterIdentity);
    EXPECT_EQ(qv::readTextLines(net + u"TALYDATA.MDB"_s, qv::ListFileBound).value(), QStringList{u"history"_s});
    QStringList expected = netFiles;
    expected << u"QVNOTES.TXT"_s;
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(qv::listFiles(net), expected);
    EXPECT_TRUE(QFileInfo(folder).isSymLink());
}

TEST_F(frmCenterTest, DeletionWritesTheFreeSlotsOwnFolderName)
{
    // Sub_Dir is never edited in the grid, but the deletion resets it with the rest of the row.
    // A name without a user number gives number 0 and empties no folder.
    struct Case
    {
        QString stored, subDir, userId;
    };
    const Case cases[] = {
        {u"qv000002.dir"_s, u"QV000002.DIR"_s, u"QV000002"_s},
        {u"QVABCDEF.DIR"_s, u"QV000000.DIR"_s, u"QV000000"_s},
    };
    writeFile(network->netDir() + u"keep.txt"_s);
    for (const Case& c : cases) {
        {
            auto db = qv::Database::open(network->masterPath());
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE(db.value()
                            .exec(u"UPDATE Users SET Last_Name = 'User02', Sub_Dir = ?, User_Id = 'ID0002' "
                                  "WHERE rowid = 2"_s,
                                  {c.stored})
                            .ok());
        }
        window.reset();
        ASSERT_NE(start(), nullptr);
        moveTo(1);
        ASSERT_EQ(window->lblSubDir->text(), c.stored);
        prompter.queueAnswer(qv::AnswerYes);
        window->cmdDelete_Click();
        EXPECT_EQ(rosterText(1, u"Sub_Dir"_s), c.subDir) << c.stored.toStdString();
        EXPECT_EQ(rosterText(1, u"User_Id"_s), c.userId) << c.stored.toStdString();
        EXPECT_EQ(rosterText(1, u"Last_Name"_s), qv::FreeSlotLastName);
    }
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"keep.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(network->masterPath()));
}

TEST_F(frmCenterTest, FailedResetIsReportedOnceAndDeletesNoFile)
{
    // User 2's free-slot id is taken by user 1, so the reset is refused.
    ASSERT_NE(start(), nullptr);
    RosterModel* roster = window->Data1;
    ASSERT_TRUE(roster->setData(roster->index(0, roster->fieldIndex(u"User_Id"_s)), u"QV000002"_s));
    ASSERT_TRUE(roster->submit());
    moveTo(1);
    writeFile(network->userFolder(2) + u"20020313.QVL"_s, {u"x"_s});
    prompter.clear();
    prompter.queueAnswer(qv::AnswerYes);
    window->cmdDelete_Click();
    ASSERT_EQ(prompter.messages().size(), 2); // the question, then the refusal once
    EXPECT_TRUE(QFileInfo::exists(network->userFolder(2) + u"20020313.QVL"_s));
    EXPECT_FALSE(QFileInfo::exists(network->netDir() + u"QVNOTES.TXT"_s));
    EXPECT_EQ(rosterText(1, u"Last_Name"_s), u"User02"_s);
}

TEST_F(frmCenterTest, SettingsFixtureLoadsIntoEveryControlAndSavesBack)
{
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(window->comboColor[WindowColour]->currentText(), u"DARK BLUE"_s);
    EXPECT_EQ(window->comboColor[TimerColour]->currentText(), u"RED"_s);
    EXPECT_EQ(window->comboColor[MessageColour]->currentText(), u"YELLOW"_s);
    const std::pair<CheckBox, bool> boxes[] = {
        {chkIconStart, true}, {chkPersist, false}, {chkWinLoad, true},  {chkPersistent, true},
        {chkLogFile, false},  {chkSeconds, true},  {chkSoundOff, true}, {chkWindowbar, true},
    };
    for (const auto& [box, checked] : boxes)
        EXPECT_EQ(window->checks[box]->isChecked(), checked) << box;
    EXPECT_TRUE(window->optMandatoryYes[0]->isChecked());
    EXPECT_TRUE(window->optMandatoryNo[1]->isChecked()); // "yes" is not "YES"
    EXPECT_TRUE(window->optMandatoryNo[4]->isChecked());
    EXPECT_EQ(window->pnlFile6->text(), u"/srv/packs/STRETCH2.KMB"_s);
    EXPECT_EQ(window->txtEntry4->text(), u"7.1"_s);
    EXPECT_EQ(window->hscrollKeyboard[0]->value(), 25);
    EXPECT_EQ(window->lblKeyboard[0]->text(), u"25"_s);
    EXPECT_EQ(window->hscrollKeyboard[15]->value(), 12);
    EXPECT_EQ(window->hscrollKeyboard[18]->value(), 45);
    EXPECT_EQ(window->hscrollKeyboard[17]->value(), 12);
    EXPECT_EQ(window->lblKeyboard[1]->text(), u"900"_s); // out of range, shown as it stands
    EXPECT_FALSE(window->lblKeyboard[1]->toolTip().isEmpty());
    EXPECT_EQ(window->lblKeyboard[2]->text(), u"\u2013"_s); // missing
    EXPECT_EQ(window->pnlKeyboard[20]->text(), u"Rest seconds to reduce a level:"_s);
    EXPECT_FALSE(module->state.SettingsChanged);
    EXPECT_FALSE(module->state.LoadingSettings);

    window->hscrollKeyboard[3]->setValue(50);
    EXPECT_EQ(window->lblKeyboard[3]->text(), u"50"_s);
    EXPECT_TRUE(module->state.SettingsChanged);
    window->cmdSave_Click();
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Settings were saved."_s});
    EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Plain);
    EXPECT_FALSE(module->state.SettingsChanged);
    const QStringList saved = qv::readTextLines(lastIni(1), qv::SettingsBound).value();
    EXPECT_EQ(saved.first(), u"; written by the workstation"_s);
    EXPECT_TRUE(saved.contains(u"HOTKEY=F11"_s));
    EXPECT_TRUE(saved.contains(u"LEVELS=5"_s));
    EXPECT_EQ(iniValue(lastIni(1), u"KEYBOARD"_s, u"WARN1"_s), u"50"_s);
    EXPECT_EQ(iniValue(lastIni(1), u"KEYBOARD"_s, u"REST"_s), u"900"_s);
    EXPECT_EQ(iniValue(lastIni(1), u"KEYBOARD"_s, u"RESTTIME"_s), u"<missing>"_s);
    EXPECT_EQ(iniValue(lastIni(1), u"MAIN"_s, u"PERSISTANT"_s), u"NO"_s);
    EXPECT_FALSE(QFileInfo::exists(network->userFolder(1) + u"QVSETUP.DEF"_s)); // STARTWINDOWS unchanged
}

TEST_F(frmCenterTest, UnknownColourClearsTheListAndIsKept)
{
    ASSERT_NE(start(), nullptr);
    moveTo(2); // user 3: WINDOWCOLOR=Teal, after user 1's DARK BLUE
    EXPECT_EQ(window->comboColor[WindowColour]->currentIndex(), -1);
    window->checks[chkWinLoad]->setChecked(true);
    window->cmdSave_Click();
    EXPECT_EQ(iniValue(lastIni(3), u"MAIN"_s, u"WINDOWCOLOR"_s), u"Teal"_s);
    EXPECT_EQ(qv::readTextLines(network->userFolder(3) + u"QVSETUP.DEF"_s, qv::SettingsBound).value(),
              QStringList{u"\"MAIN\",\"STARTWINDOWS\",\"YES\""_s});
    window->comboColor[WindowColour]->setCurrentIndex(4);
    window->cmdSave_Click();
    EXPECT_EQ(iniValue(lastIni(3), u"MAIN"_s, u"WINDOWCOLOR"_s), u"GREEN"_s);
    EXPECT_EQ(qv::readTextLines(network->userFolder(3) + u"QVSETUP.DEF"_s, qv::SettingsBound).value().size(), 1);
}

TEST_F(frmCenterTest, UserWithoutSettingsShowsADisabledEmptyPane)
{
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(window->lblNoSettings->isHidden());
    moveTo(1); // user 2 has no LAST.INI
    EXPECT_FALSE(window->lblNoSettings->isHidden());
    EXPECT_EQ(window->lblNoSettings->text(),
              u"This user has no settings yet: the workstation program writes them (LAST.INI in the user's "
              u"folder) the first time it runs for this user."_s);
    EXPECT_FALSE(window->cmdSave->isEnabled());
    EXPECT_FALSE(window->checks[chkIconStart]->isEnabled());
    EXPECT_FALSE(window->checks[chkIconStart]->isChecked());
    EXPECT_FALSE(window->optMandatoryYes[0]->isChecked() || window->optMandatoryNo[0]->isChecked());
    EXPECT_EQ(window->hscrollKeyboard[0]->value(), 1);
    EXPECT_TRUE(window->txtEntry4->text().isEmpty());
    EXPECT_TRUE(module->state.LoadingSettings);
    EXPECT_EQ(module->state.CurrentIniPath, qvnetIni());
    // Moving on to a user with settings enables the pane again without a question.
    moveTo(2);
    EXPECT_TRUE(window->cmdSave->isEnabled());
    EXPECT_TRUE(window->lblNoSettings->isHidden());
    EXPECT_FALSE(module->state.LoadingSettings);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// The greyed pane says why: no LAST.INI, a LAST.INI that a group save made before the workstation
// program ran (no LEVELS), or a LAST.INI the console could not write back, which it does not show.
TEST_F(frmCenterTest, TheGreyedPaneSaysWhyItShowsNoSettings)
{
    const QString elsewhere = tempPath() + u"/elsewhere.ini"_s;
    writeFile(elsewhere, test::sampleLastIni());
    const struct
    {
        const char* name;
        std::function<void()> make;
        QString says;
    } cases[] = {
        {"no LAST.INI", [] {},
         u"This user has no settings yet: the workstation program writes them (LAST.INI in the user's "
         u"folder) the first time it runs for this user."_s},
        {"no LEVELS", [this] { writeFile(lastIni(2), {u"[MAIN]"_s, u"WINDOWCOLOR=RED"_s, u"LOG=YES"_s}); },
         u"This user's LAST.INI holds no settings of the workstation program yet (no LEVELS); they come "
         u"when the workstation program runs for this user."_s},
        {"a link", [&] { ASSERT_TRUE(QFile::link(elsewhere, lastIni(2))); },
         u"The settings cannot be shown: "_s + lastIni(2) + u" is a link to "_s + elsewhere},
        {"a NUL byte", [this] { qv::test::writeBytes(lastIni(2), QByteArray("[MAIN]\r\nLEVELS=5\r\n\0", 19)); },
         u"The settings cannot be shown: "_s + lastIni(2) + u" is not a text file; it was not changed"_s},
    };
    ASSERT_NE(start(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lastIni(2));
        c.make();
        moveTo(1);
        EXPECT_FALSE(window->lblNoSettings->isHidden());
        EXPECT_EQ(window->lblNoSettings->text(), c.says);
        EXPECT_FALSE(window->cmdSave->isEnabled());
        EXPECT_FALSE(window->checks[chkLogFile]->isChecked());
        moveTo(0);
        EXPECT_TRUE(window->lblNoSettings->isHidden());
    }
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// A user folder linked to another disk is read there: the settings pane shows its LAST.INI and
// User Notes Log opens its PRNOTES.TXT. One that leads to NETDIR or to another user's folder is read
// for no user: the pane is greyed and User Notes Log opens nothing, both naming the link and where
// it leads.
TEST_F(frmCenterTest, ALinkedUserFolderIsReadWhereItLeadsUnlessItIsAnothers)
{
    const QString one = network->userFolder(1).chopped(1);
    const QString two = network->userFolder(2).chopped(1);
    writeFile(network->userFolder(1) + u"PRNOTES.TXT"_s, {u"from the other disk"_s});
    qv::test::moveAndLinkBack(one, tempPath() + u"/other disk/user one"_s);
    ASSERT_NE(start(), nullptr);
    ASSERT_EQ(window->lblSubDir->text(), u"QV000001.DIR"_s);
    EXPECT_TRUE(window->lblNoSettings->isHidden()) << window->lblNoSettings->text().toStdString();
    EXPECT_TRUE(window->cmdSave->isEnabled());
    EXPECT_EQ(window->pnlFile6->text(), u"/srv/packs/STRETCH2.KMB"_s);
    window->cmdReview->click();
    ASSERT_NE(window->notesWindow(), nullptr);
    EXPECT_EQ(window->notesWindow()->txtNotes->toPlainText(), u"from the other disk"_s);
    // Read there, but never written there: the log is shown read-only, takes no typing and no
    // stamp, and the window's status line says why; Close writes nothing and asks nothing.
    const QString notes = tempPath() + u"/other disk/user one/PRNOTES.TXT"_s;
    const QByteArray before = qv::test::readBytes(notes);
    frmAlert* shown = window->notesWindow();
    EXPECT_TRUE(shown->txtNotes->isReadOnly());
    EXPECT_FALSE(shown->cmdEntry->isEnabled());
    EXPECT_FALSE(shown->lblStatus->isHidden());
    EXPECT_EQ(shown->lblStatus->text(), one + u" is a link to "_s + tempPath() +
                                            u"/other disk/user one: the notes are read where it leads and shown "
                                            u"read-only, as nothing is written through a link."_s);
    prompter.clear();
    shown->cmdClose_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(qv::test::readBytes(notes), before);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();

    const QString net = network->netDir();
    const struct
    {
        const char* name;
        QString target;
        QString says;
    } cases[] = {
        {"linked to NETDIR", net, two + u" leads to "_s + net.chopped(1) + u", the network folder: it is read for no user."_s},
        {"linked to user 3's folder", network->userFolder(3).chopped(1),
         two + u" leads to "_s + network->userFolder(3).chopped(1) + u", the folder of user 3: it is read for no user."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::replaceWithLink(two, c.target);
        moveTo(0);
        prompter.clear();
        moveTo(1); // user 2
        ASSERT_EQ(window->lblSubDir->text(), u"QV000002.DIR"_s);
        EXPECT_FALSE(window->lblNoSettings->isHidden());
        EXPECT_EQ(window->lblNoSettings->text(), c.says);
        EXPECT_FALSE(window->cmdSave->isEnabled());
        window->cmdReview->click();
        EXPECT_EQ(prompter.messageTexts(), QStringList{c.says});
        EXPECT_EQ(window->notesWindow(), nullptr);
    }
}

// A name typed over a free slot's row names the user in the window title, the roster's caption
// and the settings heading as soon as the row is stored (Enter in the grid), as a move to the row
// would; nothing else of a move runs.
TEST_F(frmCenterTest, AUserTypedOverAFreeSlotIsNamedOnceTheRowIsStored)
{
    ASSERT_NE(start(), nullptr);
    RosterModel* roster = window->Data1;
    const int row = roster->findSubDir(u"QV000004.DIR"_s);
    ASSERT_GE(row, 0);
    moveTo(row);
    EXPECT_TRUE(window->windowTitle().endsWith(qv::FreeSlotLastName)) << window->windowTitle().toStdString();
    ASSERT_EQ(lastUser(), u"QV000004.DIR"_s);
    qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"LASTUSER"_s, u"marker"_s);

    ASSERT_TRUE(roster->setData(roster->index(row, roster->fieldIndex(u"First_Name"_s)), u"Zoe"_s));
    const QModelIndex lastName = roster->index(row, roster->fieldIndex(u"Last_Name"_s));
    window->spreadUsers->setCurrentIndex(lastName);
    window->spreadUsers->edit(lastName);
    auto* editor = window->spreadUsers->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(u"Zimmer"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    auto db = qv::UserDatabase::open(network->masterPath(), qv::Database::Access::ReadOnly);
    EXPECT_EQ(db.value().findByUserId(u"QV000004"_s).value()->lastName, u"Zimmer"_s);
    EXPECT_EQ(window->currentUserRow(), row);
    EXPECT_EQ(window->windowTitle(), u"Corvanta - Zoe Zimmer"_s);
    EXPECT_EQ(window->Data1Caption->text(), u"Zoe Zimmer"_s);
    EXPECT_EQ(window->lblUser->text(), u"Zoe Zimmer"_s);
    EXPECT_EQ(lastUser(), u"marker"_s);
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // Leaving the row names the next user, as before.
    moveTo(0);
    EXPECT_EQ(window->lblUser->text(), u"First1 User01"_s);
}

TEST_F(frmCenterTest, FailedSaveIsReportedOnceAndNotCalledSaved)
{
    ASSERT_NE(start(), nullptr);
    window->txtEntry4->setText(u"9"_s);
    ASSERT_TRUE(QDir(network->userFolder(1)).removeRecursively());
    window->cmdSave_Click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().startsWith(u"Cannot fully update "_s));
    EXPECT_TRUE(module->state.SettingsChanged);
    EXPECT_EQ(module->state.CurrentIniPath, qvnetIni());
    EXPECT_FALSE(QFileInfo::exists(network->userFolder(1)));
}

// A network folder that reports a full disk at any step of the save: one message names the file
// and the system's reason, nothing says the settings were saved, and LAST.INI and QVSETUP.DEF
// keep every byte.
TEST_F(frmCenterTest, AFullDiskAtAnyStepOfUserSaveLeavesTheFilesAndSaysWhy)
{
    ASSERT_NE(start(), nullptr);
    const QString setupDef = network->userFolder(1) + u"QVSETUP.DEF"_s;
    writeFile(setupDef, {u"\"MAIN\",\"STARTWINDOWS\",\"YES\""_s});
    const QByteArray iniBefore = qv::test::readBytes(lastIni(1));
    const QByteArray setupBefore = qv::test::readBytes(setupDef);
    window->txtEntry4->setText(u"9"_s);
    window->checks[chkWinLoad]->click(); // the save appends a change record too

    struct Case
    {
        qv::WriteStep step;
        QString file; // the file that fails, and that the message names
    };
    const QList<Case> cases = {
        {qv::WriteStep::Flush, u"LAST.INI"_s},   {qv::WriteStep::Sync, u"LAST.INI"_s},
        {qv::WriteStep::Close, u"LAST.INI"_s},   {qv::WriteStep::Rename, u"LAST.INI"_s},
        {qv::WriteStep::Write, u"QVSETUP.DEF"_s}, {qv::WriteStep::Sync, u"QVSETUP.DEF"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " step " + std::to_string(int(c.step)));
        prompter.clear();
        {
            const qv::test::WriteFault full(c.step, ENOSPC, c.file);
            window->cmdSave_Click();
        }
        ASSERT_EQ(prompter.messages().size(), 1);
        const qv::RecordedPrompt said = prompter.messages().first();
        EXPECT_EQ(said.kind, qv::PromptKind::Critical);
        EXPECT_TRUE(said.text.startsWith(u"Cannot fully update "_s + lastIni(1)));
        EXPECT_TRUE(said.text.contains(c.file + u": No space left on device"_s)) << said.text.toStdString();
        EXPECT_TRUE(module->state.SettingsChanged);
        EXPECT_EQ(qv::test::readBytes(lastIni(1)), iniBefore);
        EXPECT_EQ(qv::test::readBytes(setupDef), setupBefore);
        EXPECT_EQ(QDir(network->userFolder(1)).entryList(QDir::Files | QDir::Hidden).size(),
                  QDir(network->userFolder(1)).entryList(QDir::Files).size())
            << "a temporary file was left behind";
    }

    // Once the disk takes the files again, the same save lands.
    prompter.clear();
    window->cmdSave_Click();
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Settings were saved."_s});
    EXPECT_EQ(iniValue(lastIni(1), u"MAIN"_s, u"PWVER"_s), u"9"_s);
}

TEST_F(frmCenterTest, StretchPackChooser)
{
    ASSERT_NE(start(), nullptr);
    prompter.queuePath(QString());
    window->cmdSelect_Click(12);
    EXPECT_EQ(window->pnlFile6->text(), u"/srv/packs/STRETCH2.KMB"_s);
    EXPECT_FALSE(module->state.SettingsChanged);

    prompter.queuePath(u"  /media/disk/STRETCH3.KMB "_s);
    window->cmdSelect_Click(12);
    EXPECT_EQ(window->pnlFile6->text(), u"/media/disk/STRETCH3.KMB"_s);
    EXPECT_TRUE(module->state.SettingsChanged);
    EXPECT_EQ(prompter.prompts().last().title, u"Select Kalimbo"_s);
    window->cmdSave_Click();
    EXPECT_EQ(iniValue(lastIni(1), u"MAIN"_s, u"KALIMBO"_s), u"/media/disk/STRETCH3.KMB"_s);
}

// What a workstation can put at the name of a file the console writes on its own: a link to the
// user database, or a named pipe.
enum class Planted
{
    SymbolicLink,
    HardLink,
    Pipe,
};

// Each file the console writes on its own in NETDIR or a user folder, met by a symbolic or hard
// link to MASTER.MDB, or by a named pipe: the window names the file and what it is, MASTER.MDB
// keeps every byte and its inode, the name keeps what was put there, and nothing waits on a pipe.
// A pipe is put there once the window shows, as a workstation may do at any time; the links are
// there before.
TEST_F(frmCenterTest, EveryFileTheConsoleWritesOnItsOwnRefusesWhatAWorkstationPutThere)
{
    ASSERT_TRUE(network->writeGroup(u"TEAM.GRP"_s, {1, 2}).ok());
    writeFile(lastIni(2), {u"[MAIN]"_s, u"LEVELS=5"_s});
    const QString master = network->masterPath();
    struct Writer
    {
        const char* name;
        QString file;
        std::function<void()> open;  // brings up the window that writes the file
        std::function<void()> write; // the command that writes it
        bool notesClose;             // the notes window closes unwritten
    };
    const auto notes = [this] { return window->notesWindow(); };
    const Writer writers[] = {
        {"PRNOTES.TXT by Close", network->userFolder(1) + u"PRNOTES.TXT"_s,
         [this] { window->cmdReview->click(); }, [&notes] { notes()->cmdClose_Click(); }, true},
        {"PRNOTES.TXT by Print", network->userFolder(1) + u"PRNOTES.TXT"_s,
         [this] { window->cmdReview->click(); }, [&notes] { notes()->cmdPrint_Click(); }, false},
        {"QVNOTES.TXT by Close", network->netDir() + u"QVNOTES.TXT"_s, [this] { window->cmdNotes->click(); },
         [&notes] { notes()->cmdClose_Click(); }, true},
        {"a member's LAST.INI by Group Save", lastIni(2), [] {},
         [this] {
             prompter.queuePath(network->netDir() + u"TEAM.GRP"_s);
             window->cmdSaveGroup_Click();
         },
         false},
        {"QVSETUP.DEF by a save that changes Start with Windows", network->userFolder(1) + u"QVSETUP.DEF"_s,
         [this] { window->checks[chkWinLoad]->click(); }, [this] { window->cmdSave_Click(); }, false},
    };
    const struct
    {
        const char* name;
        Planted planted;
        QString says; // after the file's path
    } plantings[] = {
        {"symbolic link", Planted::SymbolicLink, u" is a link to "_s + master},
        {"hard link", Planted::HardLink, u" is the site's user database"_s},
        {"named pipe", Planted::Pipe, u" is a named pipe, not a file"_s},
    };
    const auto lstatOf = [](const QString& path) {
        struct stat info
        {
        };
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info;
    };

    for (const Writer& writer : writers) {
        for (const auto& planting : plantings) {
            SCOPED_TRACE(std::string(writer.name) + ", " + planting.name);
            const QByteArray file = QFile::encodeName(writer.file);
            const auto plant = [&] {
                QFile::remove(writer.file);
                if (planting.planted == Planted::SymbolicLink)
                    ASSERT_TRUE(QFile::link(master, writer.file));
                else if (planting.planted == Planted::HardLink)
                    ASSERT_EQ(::link(QFile::encodeName(master).constData(), file.constData()), 0);
                else
                    qv::test::makePipe(writer.file);
            };
            window.reset();
            ASSERT_NE(start(), nullptr);
            if (planting.planted != Planted::Pipe)
                plant();
            else
                writeFile(writer.file, {u"a note"_s}); // a file the window can show first
            // A notes window names a link when it opens on it, and the write names it again.
            prompter.clear();
            writer.open();
            if (planting.planted == Planted::Pipe)
                plant();
            const struct stat planted = lstatOf(writer.file);
            // The console's own start may have written the database; from here nothing may.
            const QByteArray masterBytes = qv::test::readBytes(master);
            const ino_t masterInode = lstatOf(master).st_ino;
            {
                const qv::test::PipeDeadline deadline({writer.file});
                writer.write();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            // Every warning names the file (All User Notes first says there are no new notes).
            QList<qv::RecordedPrompt> warnings = prompter.messages();
            warnings.removeIf([](const qv::RecordedPrompt& m) { return m.kind == qv::PromptKind::Information; });
            ASSERT_FALSE(warnings.isEmpty());
            for (const qv::RecordedPrompt& message : warnings)
                EXPECT_TRUE(message.text.contains(writer.file + planting.says)) << message.text.toStdString();
            EXPECT_TRUE(std::ranges::none_of(prompter.prompts(), [](const qv::RecordedPrompt& prompt) {
                return prompt.type == qv::RecordedPrompt::Type::Printer;
            })) << "no print dialog after a refused save";
            EXPECT_EQ(qv::test::readBytes(master), masterBytes);
            EXPECT_EQ(lstatOf(master).st_ino, masterInode);
            const struct stat after = lstatOf(writer.file);
            EXPECT_EQ(after.st_mode, planted.st_mode) << "the name keeps what was put there";
            EXPECT_EQ(after.st_ino, planted.st_ino);
            if (writer.notesClose) {
                EXPECT_EQ(notes(), nullptr) << "the notes window closes without writing";
            }
            ASSERT_TRUE(QFile::remove(writer.file));
        }
    }
}

} // namespace
} // namespace corvanta
