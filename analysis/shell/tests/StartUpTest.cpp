#include "shell/StartUp.h"
#include "common/Strings.h"
#include "tests/support/ReadValue.h"

#include "ShellFixture.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/RestoreMarker.h"
#include "common/TextFile.h"
#include "shell/frmOptions.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/PlantedLocks.h"
#include "tests/support/RefusedFiles.h"
#include "tests/support/StaleTemporary.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/NetDirSpellings.h"
#include "tests/support/FileBytes.h"
#include "tests/support/CutShortSave.h"

#include <functional>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

class StartUp : public ShellNetwork
{
protected:
    QString qvnetIni() const { return network->iniDir() + u"QVNET.INI"_s; }
    void setMain(const QString& key, const QString& value)
    {
        ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, key, value).ok());
    }
    bool restoreMarker() const { return QFile::exists(network->programDir() + qv::RestoreMarkerName); }
};

const QString EnglishCaption = u"Morlaine Analyzer Report Editor"_s;

} // namespace

TEST_F(StartUp, RemovesOnlyTheTemporaryFilesItsOwnKilledSavesLeft)
{
    QDir().mkpath(network->netDir() + u"Samples"_s);
    QList<qv::test::LeftFile> files =
        qv::test::leftInSiteFolders(network->programDir(), network->iniDir(), network->netDir());
    files.append({qv::test::killedSaveTemporary(network->netDir() + u"Samples/Weekly.Rep"_s), 2, true});
    ASSERT_TRUE(qv::test::placeLeftFiles(files));
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(qv::test::misjudgedLeftFiles(files), QStringList());
}

TEST_F(StartUp, OpensTheEditorOnTheFirstUserWithoutAManager)
{
    setMain(u"LASTUSER"_s, u"QV999999"_s);
    frmPellaxis* window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), EnglishCaption);
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    EXPECT_FALSE(state.KeepBusyMessage);
    EXPECT_TRUE(state.BusyMessageShown);
    EXPECT_FALSE(window->editor().LoadingUser);
    EXPECT_EQ(state.AnalysisFileVersion, 1);
    EXPECT_EQ(state.TimeFormat, u"Medium Time"_s);
    EXPECT_EQ(state.LongDateFormat, u"Long Date"_s);
    EXPECT_EQ(window->tabViewer->currentIndex(), 0);
    // The first user by last name, shown in the labels; no match for LASTUSER stays silent
    // and the INI file keeps its value.
    EXPECT_EQ(window->users().currentRow(), 0);
    EXPECT_EQ(window->lblUser->text(), u"Mary J. Anderson"_s);
    EXPECT_EQ(window->lblUser1->text(), u"Mary J. Anderson"_s);
    EXPECT_EQ(qv::test::valueOf(qv::IniFile(qvnetIni()).read(u"MAIN"_s, u"LASTUSER"_s)), u"QV999999"_s);
    // Free slots are left out of the list.
    for (const qv::UserRecord& user : window->users().users())
        EXPECT_FALSE(user.isFree()) << user.lastName.toStdString();
    // Missing subsystems leave their buttons disabled; without a manager nothing to return to.
    EXPECT_FALSE(window->cmdCancel[0]->isEnabled());
    EXPECT_FALSE(window->cmdGroups[0]->isEnabled());
    EXPECT_FALSE(window->cmdChgUser[0]->isEnabled());
    EXPECT_EQ(window->listDataItems[0]->count(), 10);
    EXPECT_EQ(window->listDataItems[1]->count(), 15);
    EXPECT_EQ(window->listDataItems[1]->item(14)->text(), u"Quorvane Recycles"_s);
    EXPECT_EQ(window->listCustPostFilter->currentText(), u">"_s);
    EXPECT_EQ(window->listCustDisFilterType->currentText(), u"anytime in shift"_s);
    EXPECT_TRUE(QDir(network->netDir() + u"Samples"_s).exists());
    EXPECT_EQ(window->options().txtFootNote->text(), u"Demo Company"_s);
    EXPECT_EQ(state.ReportCompany, u"Demo Company"_s);
    // The hour lists of both detail pages.
    for (int i : {0, 2}) {
        EXPECT_EQ(window->listTimeRange[i]->currentRow(), 9);
        EXPECT_EQ(window->listTimeRange[i + 1]->currentRow(), 17);
        EXPECT_EQ(window->listTimeRange[i]->item(0)->text().right(2), u" 0"_s);
    }
}

// NETDIR written with empty steps, with or without its final separator, is the same network.
TEST_F(StartUp, NetdirSpeltWithEmptyStepsOpensTheSameNetwork)
{
    for (const QString& spelt : qv::test::netDirSpellings(network->netDir())) {
        SCOPED_TRACE(spelt.toStdString());
        editor.reset();
        setMain(u"NETDIR"_s, spelt);
        frmPellaxis* window = start();
        ASSERT_NE(window, nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        EXPECT_TRUE(started.isEmpty()) << "the history database was found";
        EXPECT_EQ(window->lblUser->text(), u"Mary J. Anderson"_s);
    }
}

TEST_F(StartUp, GoesBackToTheLastUserByValue)
{
    const struct
    {
        QString lastUser;
        QString name; // expected current user
    } cases[] = {
        {u"QV000004.DIR"_s, u"Sarah Davies"_s},
        {u"qv000007.dir"_s, u"Anna Fischer"_s},
        {u"O'Brien'"_s, u"Mary J. Anderson"_s},
        {u"x' OR '1'='1"_s, u"Mary J. Anderson"_s},
    };
    for (const auto& c : cases) {
        setMain(u"LASTUSER"_s, c.lastUser);
        frmPellaxis* window = start();
        ASSERT_NE(window, nullptr) << c.lastUser.toStdString();
        EXPECT_EQ(window->lblUser->text(), c.name) << c.lastUser.toStdString();
        EXPECT_TRUE(prompter.messages().isEmpty());
        EXPECT_EQ(qv::test::valueOf(qv::IniFile(qvnetIni()).read(u"MAIN"_s, u"LASTUSER"_s)), c.lastUser);
        editor.reset();
    }
}

TEST_F(StartUp, WithoutAHistoryDatabaseTheBuilderStarts)
{
    ASSERT_TRUE(QFile::remove(network->netDir() + u"TALYDATA.MDB"_s));
    ASSERT_TRUE(qv::writeStandInProgram(network->programDir() + u"tessaron"_s, ""));
    EXPECT_EQ(start(), nullptr);
    const QChar cr(13);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_EQ(prompter.messageTexts().at(0),
              u"Cannot find ergonomics database at:"_s + network->netDir() + cr + cr +
                  u"This may be because you have not yet run the Tessaron, or"_s + cr +
                  u"the network is not accessible at this time."_s + cr + cr +
                  u"Tessaron will now start so that you can choose to create your"_s + cr +
                  u"database or return to the Corvanta."_s);
    EXPECT_EQ(prompter.messages().at(0).title, u"Pellaxis"_s);
    EXPECT_EQ(started, QStringList{network->programDir() + u"tessaron in "_s + network->programDir()});
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
}

// A QVNET.INI Pellaxis cannot read ends the start in the reader's own words (the file, its size and
// the bound; what stands there for what is no file): no history database is looked for under a
// NETDIR of "Not Used", and no builder is started.
// A history database that is no file (a folder, a named pipe, a link to a device or to nothing) is
// named and ends the start: it is not taken for a network whose builder has not run, and the
// builder is not started over it.
TEST_F(StartUp, AHistoryDatabaseThatIsNoFileEndsTheStartNamingIt)
{
    ASSERT_TRUE(qv::writeStandInProgram(network->programDir() + u"tessaron"_s, ""));
    const QString history = network->netDir() + u"TALYDATA.MDB"_s;
    const QByteArray kept = qv::test::readBytes(history);
    for (const qv::test::NotAFile& shape : qv::test::notFiles()) {
        if (shape.unreadable)
            continue; // a file: the database layer says why it cannot be opened
        SCOPED_TRACE(shape.name);
        shape.plant(history, false);
        prompter.clear();
        ProgramState next;
        EXPECT_EQ(Main(context, next, services, runtimeFolder), nullptr);
        EXPECT_EQ(startExitStatus(next), 1);
        ASSERT_EQ(prompter.messageTexts().size(), 1);
        const QString said = prompter.messageTexts().first();
        EXPECT_TRUE(said.startsWith(history + u" is "_s + shape.stands(history))) << said.toStdString();
        EXPECT_TRUE(said.endsWith(u", not the history database: Pellaxis cannot start."_s)) << said.toStdString();
        EXPECT_TRUE(started.isEmpty());
        qv::test::NotAFile::remove(history);
    }
    qv::test::writeBytes(history, kept);
}

TEST_F(StartUp, AQvnetIniThatCannotBeReadEndsTheStartNamingIt)
{
    ASSERT_TRUE(qv::writeStandInProgram(network->programDir() + u"tessaron"_s, ""));
    const QByteArray kept = qv::test::readBytes(qvnetIni());
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
        SCOPED_TRACE(shape.name);
        const QString refusal = shape.plant(qvnetIni(), qv::SettingsBound);
        prompter.clear();
        EXPECT_EQ(start(), nullptr);
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{qv::thenSentence(
                      refusal, u"Pellaxis cannot start without the network folder (NETDIR) that file sets."_s)});
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
        qv::test::RefusedFile::remove(qvnetIni());
        qv::test::writeBytes(qvnetIni(), kept);
    }
    ASSERT_NE(start(), nullptr);
}

TEST_F(StartUp, ABuilderThatCannotStartIsReported)
{
    ASSERT_TRUE(QFile::remove(network->netDir() + u"TALYDATA.MDB"_s));
    EXPECT_EQ(start(), nullptr);
    ASSERT_EQ(prompter.messageTexts().size(), 2);
    EXPECT_TRUE(prompter.messageTexts().at(1).contains(network->programDir()));
    EXPECT_TRUE(prompter.messageTexts().at(1).startsWith(u"Tessaron could not be started"_s));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(StartUp, AMissingUserDatabaseEndsInOrder)
{
    ASSERT_TRUE(QFile::remove(network->masterPath()));
    EXPECT_EQ(start(), nullptr);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().at(0).contains(network->netDir() + u"MASTER.MDB"_s));
    EXPECT_TRUE(restoreMarker());
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A user database that is no database, or whose list of users ends at damaged pages after the
// users before them were read, ends the start naming it: no part of the users is shown as all.
TEST_F(StartUp, AnUnreadableUserDatabaseEndsInOrder)
{
    const struct
    {
        const char* name;
        std::function<void(const QString&)> spoil;
        QString says;
    } cases[] = {
        {"no database", [](const QString& path) { writeFile(path, "this is no database"); },
         u"file is not a database"_s},
        {"users past the first pages damaged",
         [](const QString& path) { qv::test::writeDamagedUsers(path); },
         u"The rows of "_s + network->masterPath() + u" could not be read"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.reset();
        prompter.clear();
        QFile::remove(network->programDir() + qv::RestoreMarkerName);
        c.spoil(network->masterPath());
        if (HasFatalFailure())
            return;
        EXPECT_EQ(start(), nullptr);
        ASSERT_EQ(prompter.messageTexts().size(), 1);
        EXPECT_TRUE(prompter.messageTexts().at(0).contains(network->masterPath())) << prompter.messageTexts().at(0).toStdString();
        EXPECT_TRUE(prompter.messageTexts().at(0).contains(c.says)) << prompter.messageTexts().at(0).toStdString();
        EXPECT_TRUE(restoreMarker());
    }
}

// A roster save of the console cut short (killed) leaves its journal beside the user database:
// Pellaxis, which only reads the file, has it played back and starts on the users as they were
// before that save.
TEST_F(StartUp, AStartAfterASaveCutShortPlaysItsJournalBack)
{
    qv::test::cutShortSave(network->masterPath(),
                           "UPDATE Users SET Last_Name = 'Cut' WHERE Last_Name = 'Anderson';");
    ASSERT_TRUE(QFile::exists(network->masterPath() + u"-journal"_s));
    frmPellaxis* window = start();
    ASSERT_NE(window, nullptr) << prompter.messageTexts().join(u"|"_s).toStdString();
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(window->lblUser->text(), u"Mary J. Anderson"_s);
    EXPECT_FALSE(QFile::exists(network->masterPath() + u"-journal"_s));
}

TEST_F(StartUp, AUserDatabaseInTheWorkingFolderIsNeverOpened)
{
    QTemporaryDir other;
    qv::NetworkBuilder elsewhere(other.path());
    qv::UserRecord stranger;
    stranger.lastName = u"Aardvark"_s;
    stranger.firstName = u"Stranger"_s;
    stranger.userId = u"XX1"_s;
    ASSERT_TRUE(elsewhere.writeUsers({stranger}).ok());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.netDir()));
    frmPellaxis* window = start();
    QDir::setCurrent(before);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->lblUser->text(), u"Mary J. Anderson"_s);
}

TEST_F(StartUp, ASecondInstanceBringsTheFirstToTheFrontAndEnds)
{
    frmPellaxis* first = start();
    ASSERT_NE(first, nullptr);
    std::unique_ptr<frmPellaxis> keep = std::move(editor);
    prompter.clear();
    first->setWindowState(Qt::WindowMinimized);
    ProgramState secondState;
    EXPECT_EQ(Main(context, secondState, services, runtimeFolder), nullptr);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->windowState() & Qt::WindowMinimized);
    // Once the first has ended, the next start runs.
    keep.reset();
    EXPECT_NE(start(), nullptr);
}

// Whatever stands at the name of Pellaxis's lock, the start ends as it truly is (see
// qv::test::expectStartMet): Pellaxis starts over what is provably no running copy's lock, and is
// never told that it runs by a lock no running copy holds.
TEST_F(StartUp, WhatStandsAtTheLocksNameEndsTheStartAsItIs)
{
    ASSERT_EQ(::mkdir(QFile::encodeName(runtimeFolder).constData(), 0700), 0);
    const QString lock = runtimeFolder + u'/' + qv::AnalysisInstanceLock;
    for (const qv::test::LockShapeCase& c : qv::test::lockShapes()) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        const qv::test::PlantedLock planted(c.shape, lock);
        ProgramState next;
        const std::unique_ptr<frmPellaxis> ran = Main(context, next, services, runtimeFolder);
        qv::test::expectStartMet(c, planted, u"Pellaxis"_s, ran != nullptr, ran ? -1 : startExitStatus(next),
                                 prompter.messages());
    }
}

// The start tells main() how the program ends: a start that could not be made as a failure, whose
// exit status is not 0 (its lock, a QVNET.INI that cannot be read, the user database, a missing
// history database whose builder cannot be started either); a second start that brought the
// running copy to the front, and a start without a history database that starts the builder in
// its place, as work done.
TEST_F(StartUp, AStartThatCannotBeMadeEndsAsAFailureAndNoOtherDoes)
{
    qv::test::writeBytes(m_dir.path() + u"/a file"_s, "not a folder");
    const QString builder = network->programDir() + u"tessaron"_s;
    const QString history = network->netDir() + u"TALYDATA.MDB"_s;
    struct Case
    {
        std::string name;
        std::function<void()> before; // what makes the start end
        QString runtime;
        int status;
        QString said; // the start of the one message (the last of two), empty for none
    };
    std::vector<Case> cases = {
        {"another copy runs", [this] { ASSERT_NE(start(), nullptr); }, runtimeFolder, 0, QString()},
        {"the lock cannot be made", [] {}, m_dir.path() + u"/a file/run"_s, 1, u"Pellaxis cannot start. "_s},
        {"no history database, the builder started in its place",
         [&] {
             QFile::remove(history);
             ASSERT_TRUE(qv::writeStandInProgram(builder, ""));
         },
         runtimeFolder, 0, u"Cannot find ergonomics database at:"_s},
        {"no history database and no builder to start", [&] { QFile::remove(history); }, runtimeFolder, 1,
         u"Tessaron could not be started"_s},
        // No network folder holds no history database: the builder is started in its place.
        {"a QVNET.INI that names no NETDIR, the builder started in its place",
         [&] {
             writeFile(qvnetIni(), "[MAIN]\r\nUSERNAME=Someone\r\n");
             ASSERT_TRUE(qv::writeStandInProgram(builder, ""));
         },
         runtimeFolder, 0, u"Cannot find ergonomics database at:"_s},
        {"no user database", [this] { QFile::remove(network->masterPath()); }, runtimeFolder, 1,
         u"The user database "_s},
    };
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles())
        cases.push_back({std::string("QVNET.INI: ") + shape.name,
                         [this, &shape] { shape.plant(qvnetIni(), qv::SettingsBound); }, runtimeFolder, 1,
                         QString()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::RefusedFile::remove(qvnetIni());
        ASSERT_TRUE(network->writeIniFiles().ok());
        if (!QFile::exists(network->masterPath())) {
            ASSERT_TRUE(network->writeUsers(qv::NetworkBuilder::demoUsers()).ok());
        }
        writeFile(history, "");
        QFile::remove(builder);
        c.before();
        std::unique_ptr<frmPellaxis> first = std::move(editor);
        prompter.clear();
        ProgramState next;
        EXPECT_EQ(Main(context, next, services, c.runtime), nullptr);
        EXPECT_EQ(startExitStatus(next), c.status);
        if (!c.said.isEmpty()) {
            ASSERT_FALSE(prompter.messageTexts().isEmpty());
            EXPECT_TRUE(prompter.messageTexts().constLast().startsWith(c.said))
                << prompter.messageTexts().join(u" | "_s).toStdString();
        } else if (c.status == 0) {
            EXPECT_EQ(prompter.messageTexts(), QStringList());
        } else {
            EXPECT_EQ(prompter.messageTexts().size(), 1);
        }
    }
}

// Where no folder of the account's alone can hold its lock, Pellaxis says why and starts all the
// same: nothing another account put in its way keeps it from starting.
TEST_F(StartUp, WithoutARuntimeFolderItSaysWhyAndStarts)
{
    qv::RuntimeFolder none;
    none.whyNone = u"/tmp/runtime-someone is account other's, not someone's: remove it."_s;
    editor = Main(context, state, services, none);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, qv::PromptKind::Exclamation);
    EXPECT_TRUE(prompter.messages()[0].text.startsWith(u"Pellaxis starts without the lock"_s));
    EXPECT_TRUE(prompter.messages()[0].text.contains(none.whyNone));
}

// The editor reads QVNET.INI again at its own start: one that cannot be read by then ends the
// start as a failure too, never as work done.
TEST_F(StartUp, AQvnetIniThatCannotBeReadByTheEditorsStartIsAFailure)
{
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
        SCOPED_TRACE(shape.name);
        qv::test::RefusedFile::remove(qvnetIni());
        ASSERT_TRUE(network->writeIniFiles().ok());
        ProgramState editorState;
        ASSERT_TRUE(readNetworkFolders(editorState, network->programDir()).ok());
        const QString refusal = shape.plant(qvnetIni(), qv::SettingsBound);
        prompter.clear();
        frmPellaxis editorOnly(context, editorState, services);
        EXPECT_EQ(editorOnly.Form_Load(runtimeFolder), frmPellaxis::LoadResult::Failed);
        ASSERT_FALSE(prompter.messageTexts().isEmpty());
        EXPECT_EQ(prompter.messageTexts().constLast().toStdString(),
                  qv::netDirUnreadText(refusal, u"Pellaxis"_s).toStdString());
    }
}

TEST_F(StartUp, LanguageFilePresentMissingOrBroken)
{
    setMain(u"LANGUAGE"_s, u"DEU"_s);
    const QString path = network->programDir() + u"Pelax.DEU"_s;
    const QByteArray good = "\"Arial\"\r\n1,\"Pellaxis\",\"Analysator\"\r\n"
                            "3,\"Detailed\",\"Detail\"\r\n75,\"Summary\",\"Zusammenfassung\"\r\n"
                            "117,\"Group\",\"Gruppe\"\r\n124,\"Additional\",\"Weitere\"\r\n"
                            "133,\"Change User\",\"Benutzer wechseln\"\r\n"
                            "179,\"Loading\",\"Lade...\"\r\n187,\"Time\",\"hh:nn\"\r\n188,\"Date\",\"\"\r\n";
    // What stands at the file's name besides a file (none: nothing).
    enum class Other
    {
        None,
        Folder,
        Pipe,
    };
    const struct
    {
        const char* name;
        std::optional<QByteArray> file;
        QString caption;
        QString warningPart; // empty: no message
        Other other = Other::None;
    } cases[] = {
        {"present", good, u"Analysator v5.00"_s, {}},
        {"missing", std::nullopt, EnglishCaption, u" was not found."_s},
        {"broken", QByteArray("\"Arial\"\r\n1,\"x\"\r\n"), EnglishCaption, u"line 2"_s},
        {"a folder", std::nullopt, EnglishCaption, u" is a folder."_s, Other::Folder},
        {"a named pipe", std::nullopt, EnglishCaption, u" is a named pipe, not a file."_s, Other::Pipe},
    };
    for (const auto& c : cases) {
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (c.file)
            writeFile(path, *c.file);
        if (c.other == Other::Folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        if (c.other == Other::Pipe)
            qv::test::makePipe(path);
        const qv::test::PipeDeadline deadline({path});
        prompter.clear();
        frmPellaxis* window = start();
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window->windowTitle(), c.caption) << c.name;
        if (c.warningPart.isEmpty()) {
            EXPECT_TRUE(prompter.messages().isEmpty()) << c.name;
            EXPECT_EQ(state.TimeFormat, u"hh:nn"_s);
            EXPECT_EQ(state.LongDateFormat, u"Long Date"_s) << "an empty entry falls back to English";
            EXPECT_EQ(window->tabViewer->tabText(0), u"Detail"_s);
            EXPECT_EQ(window->tabViewer->tabText(3), u"Weitere"_s);
            EXPECT_EQ(window->tabViewer->currentIndex(), 3);
            EXPECT_EQ(window->cmdChgUser[2]->text(), u"Benutzer wechseln"_s);
            EXPECT_EQ(window->listTimeRange[0]->item(13)->text().left(6), u" 13:00"_s);
        } else {
            ASSERT_EQ(prompter.messageTexts().size(), 1) << c.name;
            EXPECT_TRUE(prompter.messageTexts().at(0).contains(path)) << c.name;
            EXPECT_TRUE(prompter.messageTexts().at(0).contains(c.warningPart))
                << c.name << ": " << prompter.messageTexts().at(0).toStdString();
            EXPECT_FALSE(state.language.active());
            EXPECT_EQ(state.TimeFormat, u"Medium Time"_s);
            EXPECT_EQ(window->tabViewer->tabText(0), u"&Detailed Analysis"_s);
            EXPECT_EQ(window->tabViewer->currentIndex(), 0);
        }
        editor.reset();
    }
}

TEST_F(StartUp, LogoAndFootnote)
{
    writeFile(network->programDir() + u"Logo.Bmp"_s, "bmp");
    writeFile(network->netDir() + u"logo.gif"_s, "gif");
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(state.DefaultLogoPath, network->netDir() + u"logo.gif"_s);
    editor.reset();

    QFile::remove(network->netDir() + u"logo.gif"_s);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(state.DefaultLogoPath, network->programDir() + u"Logo.Bmp"_s);
    editor.reset();

    // Without USERCOMPANY the company and the footnote stay empty (not "Not Used").
    QFile::remove(network->programDir() + u"Logo.Bmp"_s);
    ASSERT_TRUE(qv::writeTextLines(qvnetIni(), {u"[MAIN]"_s, u"NETDIR="_s + network->netDir()}).ok());
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(state.DefaultLogoPath.isEmpty());
    EXPECT_TRUE(state.ReportCompany.isEmpty());
    EXPECT_TRUE(editor->options().txtFootNote->text().isEmpty());
}

TEST_F(StartUp, WithAManagerTheManagerIsTheFirstWindow)
{
    RecordingManager manager(state);
    services.manager = &manager;
    frmPellaxis* window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(manager.calls, (QStringList{u"show"_s, u"enableNew"_s}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->cmdCancel[0]->isEnabled());
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
}

TEST_F(StartUp, TheStepsOfOtherSubsystemsRunInTheirPlace)
{
    QStringList calls;
    services.setUpDefinitionGrids = [&](frmPellaxis& e) {
        calls.append(u"grids"_s);
        EXPECT_EQ(e.listDataItems[0]->count(), 10);
    };
    services.loadSystemDates = [&](frmPellaxis&) { calls.append(u"system dates"_s); };
    services.loadCurrentUser = [&](frmPellaxis& e) {
        calls.append(u"user "_s + e.lblSubDir->text());
        EXPECT_TRUE(e.editor().LoadingUser);
        // The busy window stays up across the start-up steps, whatever they hide.
        HideBusyMessage(e.program());
        ASSERT_NE(qv::WaitMessageWindow(), nullptr);
        EXPECT_EQ(qv::WaitMessageWindow()->lblLoading->text(), u"Loading Ergonomic Data, please wait..."_s);
        EXPECT_FALSE(qv::WaitMessageWindow()->guageExecute->isVisible());
        EXPECT_EQ(e.listTimeRange[3]->count(), 24);
    };
    setMain(u"LASTUSER"_s, u"QV000002.DIR"_s);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(calls, (QStringList{u"grids"_s, u"system dates"_s, u"user QV000002.DIR"_s}));
    EXPECT_TRUE(editor->cmdChgUser[0]->isEnabled());
}
