#include "WindowFixture.h"
#include "tests/support/ReadValue.h"
#include "tests/support/PlantedLocks.h"
#include "tests/support/RefusedFiles.h"
#include <QPlainTextEdit>
#include "common/files/ReadBounds.h"
#include "tests/support/FileBytes.h"
#include "tests/support/CutShortSave.h"
#include "common/files/FileReplacement.h"
#include "common/IniFile.h"
#include "common/UserList.h"
#include "common/report/tests/Screenshots.h"
#include "common/report/GridView.h"
#include "common/report/ReportGrid.h"
#include "common/ui/frmDiskOp.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LinkedFolders.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/PrintChoiceDriver.h"
#include "tests/support/StandingAtName.h"
#include "tests/support/SiteFiles.h"
#include "tests/support/StaleTemporary.h"
#include "tests/support/NetDirSpellings.h"
#include "tests/support/PipeDeadline.h"
#include "common/IniFolder.h"
#include "common/Strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;
using namespace vexlor;
using namespace vexlor::test;

namespace {

QStringList texts(const QListWidget* list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items.append(list->item(row)->text());
    return items;
}

QString lastUser(const qv::NetworkBuilder& network)
{
    return qv::test::valueOf(qv::IniFile(network.iniDir() + u"QVNET.INI"_s).read(u"MAIN"_s, u"LASTUSER"_s));
}

// The tab captions, in order.
QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions.append(tabs->tabText(i));
    return captions;
}

} // namespace

// ---------------------------------------------------------------- start-up

TEST_F(VerifierWindow, NetworkStartUpSetsUpTheFirstUserByLastName)
{
    frmPellaxis* w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(w->windowTitle(), u"Dalvento Vexlor - Pat J. Able"_s);
    EXPECT_EQ(tabTexts(w->tabViewer), (QStringList{u"Detail Report Criteria"_s, u"Summary Report Criteria"_s,
                                                   u"Finished Report"_s, u"User Criteria"_s}));
    EXPECT_FALSE(w->frameStep[6]->isHidden());
    // Free slots are not listed.
    EXPECT_EQ(w->users().rowCount(), 4);
    EXPECT_EQ(w->lblUser->text(), u"Pat J. Able"_s);
    EXPECT_EQ(w->currentCompany(), u"Demo Company"_s);
    EXPECT_EQ(w->logFolder(0), folderOf(2));
    EXPECT_EQ(w->logFolder(1), folderOf(2));
    EXPECT_EQ(w->pnlLocation[0]->text(), folderOf(2));

    // Hour lists: 24 "From" items, 25 "To" items ending at the closing midnight; 9 am to 5 pm.
    ASSERT_EQ(w->listTimeRange[0]->count(), 24);
    ASSERT_EQ(w->listTimeRange[1]->count(), 25);
    EXPECT_EQ(w->listTimeRange[0]->item(0)->text(), u" 12:00 AM           0"_s);
    EXPECT_EQ(w->listTimeRange[1]->item(24)->text(), u" 12:00 AM           24"_s);
    EXPECT_EQ(w->listTimeRange[0]->currentRow(), 9);
    EXPECT_EQ(w->listTimeRange[1]->currentRow(), 17);

    // The day lists in date order, the newest selected; nothing selected yet.
    ASSERT_EQ(w->listLogs[0]->count(), 3);
    EXPECT_TRUE(w->listLogs[0]->item(0)->text().startsWith(u"26-12-01  -  "_s));
    EXPECT_EQ(w->listLogs[0]->currentRow(), 2);
    EXPECT_EQ(w->listLogs[1]->count(), 3);
    EXPECT_EQ(w->listLogs[2]->count(), 0);

    const qv::ReportGrid& grid = w->reportGrid();
    EXPECT_EQ(grid.text(2, 2), u"You have not run a report yet for this user."_s);
    EXPECT_EQ(grid.text(2, 4),
              u"Please go back to the detail or summary report tab and follow steps 1 - 4."_s);
    EXPECT_EQ(grid.maxRows(), 1500);
    EXPECT_EQ(grid.maxCols(), 20);
    EXPECT_TRUE(grid.readOnly());
    EXPECT_FALSE(w->setUpInProgress());
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
}

// A roster save of the console cut short (killed) leaves its journal beside the user database: the
// verifier, which only reads the file, has it played back and starts on the users as they were
// before that save.
TEST_F(VerifierWindow, AStartAfterASaveCutShortPlaysItsJournalBack)
{
    qv::test::cutShortSave(network.masterPath(), "UPDATE Users SET Last_Name = 'Cut' WHERE Last_Name = 'Able';");
    ASSERT_TRUE(QFileInfo::exists(network.masterPath() + u"-journal"_s));
    frmPellaxis* w = start();
    ASSERT_NE(w, nullptr) << prompter.messageTexts().join(u"|"_s).toStdString();
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(w->lblUser->text(), u"Pat J. Able"_s);
    EXPECT_FALSE(QFileInfo::exists(network.masterPath() + u"-journal"_s));
}

// NETDIR written with empty steps, with or without its final separator, is the same network.
TEST_F(VerifierWindow, NetdirSpeltWithEmptyStepsOpensTheSameNetwork)
{
    for (const QString& spelt : qv::test::netDirSpellings(network.netDir())) {
        SCOPED_TRACE(spelt.toStdString());
        window.reset();
        ASSERT_TRUE(qv::IniFile(network.iniDir() + u"QVNET.INI"_s).write(u"MAIN"_s, u"NETDIR"_s, spelt).ok());
        frmPellaxis* w = start();
        ASSERT_NE(w, nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        EXPECT_EQ(w->users().rowCount(), 4);
        EXPECT_EQ(w->lblUser->text(), u"Pat J. Able"_s);
        EXPECT_EQ(QFileInfo(w->logFolder(0)).canonicalFilePath(), QFileInfo(folderOf(2)).canonicalFilePath());
        EXPECT_EQ(w->listLogs[0]->count(), 3) << "the user's logs are listed";
    }
}

TEST_F(VerifierWindow, StandAloneStartUpListsNothingUntilAFolderIsChosen)
{
    QFile::remove(network.programDir() + u"corvanta"_s);
    frmPellaxis* w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->network().NetworkMode);
    EXPECT_EQ(w->windowTitle(), u"Dalvento Vexlor"_s);
    EXPECT_EQ(w->tabViewer->tabText(3), u"About"_s);
    EXPECT_TRUE(w->frameStep[6]->isHidden());
    EXPECT_EQ(w->users().rowCount(), 0);
    EXPECT_FALSE(w->optStyle[1]->isEnabled());
    EXPECT_FALSE(w->frameStep[1]->isEnabled());
    EXPECT_TRUE(w->logFolder(0).isEmpty());
    EXPECT_EQ(w->listLogs[0]->count(), 0);
    EXPECT_EQ(w->listLogs[1]->count(), 0);
    EXPECT_EQ(w->reportGrid().text(2, 2), u"You have not run a report yet."_s);
    EXPECT_FALSE(w->cmdView[0]->isEnabled());
    // LASTUSER is neither read nor written.
    EXPECT_EQ(lastUser(network), u"Not Used"_s);
}

TEST_F(VerifierWindow, ConsoleFoundWithoutRegardToLetterCase)
{
    QFile::rename(network.programDir() + u"corvanta"_s, network.programDir() + u"CORVANTA"_s);
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(window->network().NetworkMode);
}

// Without INIPATH.TXT, QVNET.INI and LOGCHECK.INI are found in the configuration folder, as the
// demo network started by tools/run has them.
TEST_F(VerifierWindow, WithoutIniPathTheConfigurationFolderHoldsTheNetwork)
{
    ASSERT_TRUE(QFile::remove(network.programDir() + u"INIPATH.TXT"_s));
    const QString config = m_dir.path() + u"/config"_s;
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_TRUE(QFile::link(network.iniDir(), config + u"/Quorvane"_s));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    frmPellaxis* w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u"|"_s).toStdString();
    EXPECT_TRUE(w->cmdView_Click(0));
    EXPECT_EQ(w->reportGrid().text(1, 3), u"Status: ERRORS FOUND!"_s);
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(VerifierWindow, ASecondVerifierBringsTheFirstToTheFrontAndEnds)
{
    ASSERT_NE(start(), nullptr);
    auto first = std::move(window);
    first->setWindowState(Qt::WindowMinimized);
    frmPellaxis second(context);
    EXPECT_EQ(second.Form_Load(runtimeFolder), frmPellaxis::LoadResult::HandedOver);
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_FALSE(first->windowState() & Qt::WindowMinimized);
    window = std::move(first);
}

// Whatever stands at the name of Vexlor's lock, the start ends as it truly is (see
// qv::test::expectStartMet): Vexlor starts over what is provably no running copy's lock, and is
// never told that it runs by a lock no running copy holds.
TEST_F(VerifierWindow, WhatStandsAtTheLocksNameEndsTheStartAsItIs)
{
    ASSERT_EQ(::mkdir(QFile::encodeName(runtimeFolder).constData(), 0700), 0);
    const QString lock = runtimeFolder + u'/' + qv::VerifierInstanceLock;
    for (const qv::test::LockShapeCase& c : qv::test::lockShapes()) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        const qv::test::PlantedLock planted(c.shape, lock);
        frmPellaxis next(context);
        const frmPellaxis::LoadResult result = next.Form_Load(runtimeFolder);
        const bool started = result == frmPellaxis::LoadResult::Ready;
        qv::test::expectStartMet(c, planted, vexlor::ProgramTitle, started,
                                 started ? -1 : frmPellaxis::startExitStatus(result), prompter.messages());
    }
}

// The start tells main() how the program ends: a start that could not be made (its lock, its
// network: NETDIR, a QVNET.INI that cannot be read, the user database) as a failure, whose exit
// status is not 0; a second start that brought the running copy to the front as work done.
TEST_F(VerifierWindow, AStartThatCannotBeMadeEndsAsAFailureAndASecondStartDoesNot)
{
    writeFile(m_dir.path() + u"/a file"_s, "not a folder");
    const QString qvnetIni = network.iniDir() + u"QVNET.INI"_s;
    struct Case
    {
        std::string name;
        std::function<void()> before; // what makes the start end
        QString runtime;
        frmPellaxis::LoadResult result;
        int status;
        QString said; // the start of the one message, empty for none
    };
    std::vector<Case> cases = {
        {"the lock cannot be made", [] {}, m_dir.path() + u"/a file/run"_s, frmPellaxis::LoadResult::Failed, 1,
         u"Dalvento Vexlor cannot start. "_s},
        {"no NETDIR",
         [this] { writeFile(network.iniDir() + u"QVNET.INI"_s, "[MAIN]\r\nUSERNAME=Someone\r\n"); },
         runtimeFolder, frmPellaxis::LoadResult::Failed, 1, u"Cannot find network at: Not Used"_s},
        {"no user database", [this] { QFile::rename(network.masterPath(), network.masterPath() + u".kept"_s); },
         runtimeFolder, frmPellaxis::LoadResult::Failed, 1, u"Cannot find network at: "_s},
        {"another copy runs", [this] { ASSERT_NE(start(), nullptr); }, runtimeFolder,
         frmPellaxis::LoadResult::HandedOver, 0, QString()},
    };
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles())
        cases.push_back({std::string("QVNET.INI: ") + shape.name,
                         [&shape, qvnetIni] { shape.plant(qvnetIni, qv::SettingsBound); }, runtimeFolder,
                         frmPellaxis::LoadResult::Failed, 1, QString()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::RefusedFile::remove(qvnetIni);
        ASSERT_TRUE(network.writeIniFiles().ok());
        if (QFile::exists(network.masterPath() + u".kept"_s))
            QFile::rename(network.masterPath() + u".kept"_s, network.masterPath());
        c.before();
        std::unique_ptr<frmPellaxis> first = std::move(window);
        prompter.clear();
        frmPellaxis next(context);
        const frmPellaxis::LoadResult result = next.Form_Load(c.runtime);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(frmPellaxis::startExitStatus(result), c.status);
        if (c.said.isEmpty() && c.status == 0) {
            EXPECT_TRUE(prompter.messages().isEmpty());
        } else if (c.said.isEmpty()) {
            EXPECT_EQ(prompter.messages().size(), 1);
        } else {
            qv::expectOneMessageStartingWith(prompter, c.said);
        }
    }
}

// Where no folder of the account's alone can hold its lock, Vexlor says why and starts all the
// same: nothing another account put in its way keeps it from starting.
TEST_F(VerifierWindow, WithoutARuntimeFolderItSaysWhyAndStarts)
{
    qv::RuntimeFolder none;
    none.whyNone = u"/tmp/runtime-someone is account other's, not someone's: remove it."_s;
    window = std::make_unique<frmPellaxis>(context);
    EXPECT_EQ(window->Form_Load(none), frmPellaxis::LoadResult::Ready);
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages()[0].kind, qv::PromptKind::Exclamation);
    EXPECT_TRUE(prompter.messages()[0].text.startsWith(u"Dalvento Vexlor starts without the lock"_s))
        << prompter.messages()[0].text.toStdString();
    EXPECT_TRUE(prompter.messages()[0].text.contains(none.whyNone));
}

TEST_F(VerifierWindow, StartUpFailuresSayWhyAndEndTheProgram)
{
    struct Case
    {
        const char* name;
        std::function<void()> damage;
        QString expected; // the start of the message
        QString reason;   // in the message after it; empty: none checked
    };
    const QString qvnetIni = network.iniDir() + u"QVNET.INI"_s;
    std::vector<Case> cases = {
        {"no NETDIR",
         [this] { writeFile(network.iniDir() + u"QVNET.INI"_s, "[MAIN]\r\nUSERNAME=Someone\r\n"); },
         u"Cannot find network at: Not Used"_s + QString(2, QChar(13)) +
             u"The network folder (NETDIR in section [MAIN]) is missing from "_s + network.iniDir() +
             u"QVNET.INI."_s,
         QString()},
        // A user database in the working folder is never opened in place of NETDIR's.
        {"no user database",
         [this] {
             const QString work = m_dir.path() + u"/work/"_s;
             QDir().mkpath(work);
             QFile::copy(network.masterPath(), work + u"MASTER.MDB"_s);
             QFile::remove(network.masterPath());
             QDir::setCurrent(work);
         },
         u"Cannot find network at: "_s + network.netDir(), QString()},
        // 2,000 users whose later pages are damaged: the users before the damage are no list.
        {"users past the first pages damaged", [this] { qv::test::writeDamagedUsers(network.masterPath()); },
         u"Cannot find network at: "_s + network.netDir(),
         u"The rows of "_s + network.masterPath() + u" could not be read"_s},
    };
    // A QVNET.INI that cannot be read is said in the reader's words, never as a NETDIR missing; the
    // message keeps its first words and gives the true reason after them.
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
        const QString refusal = shape.plant(qvnetIni, qv::SettingsBound);
        qv::test::RefusedFile::remove(qvnetIni);
        cases.push_back({shape.name, [&shape, qvnetIni] { shape.plant(qvnetIni, qv::SettingsBound); },
                         qv::thenSentence(refusal, u"Dalvento Vexlor cannot start without the network folder "
                                                   u"(NETDIR) that file sets."_s),
                         QString()});
    }
    // An INIPATH.TXT that is there and cannot be read: no other QVNET.INI is read in its place.
    const QString iniPath = network.programDir() + u"INIPATH.TXT"_s;
    const QByteArray iniPathKept = qv::test::readBytes(iniPath);
    for (const qv::test::NotAFile& shape : qv::test::notFiles()) {
        if (shape.unreadable)
            continue; // in the table of every reader (FileShapesTest)
        const QString refusal = shape.plant(iniPath, false);
        qv::test::NotAFile::remove(iniPath);
        qv::test::writeBytes(iniPath, iniPathKept);
        cases.push_back({shape.name, [&shape, iniPath] { shape.plant(iniPath, false); },
                         qv::iniPathRefusedText(refusal, u"Dalvento Vexlor cannot start."_s), QString()});
    }
    for (const Case& c : cases) {
        qv::test::RefusedFile::remove(qvnetIni);
        qv::test::NotAFile::remove(iniPath);
        ASSERT_TRUE(network.writeIniFiles().ok());
        QFile::remove(network.programDir() + u"Restore.CVT"_s);
        c.damage();
        prompter.clear();
        {
            const qv::test::PipeDeadline deadline({iniPath});
            EXPECT_EQ(start(), nullptr) << c.name;
        }
        ASSERT_EQ(prompter.messages().size(), 1) << c.name;
        const qv::RecordedPrompt& shown = prompter.messages().first();
        EXPECT_TRUE(shown.text.startsWith(c.expected)) << c.name << ": " << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(c.reason)) << c.name << ": " << shown.text.toStdString();
        EXPECT_EQ(shown.buttons, qv::PromptButtons::Ok);
        EXPECT_EQ(shown.kind, qv::PromptKind::Critical);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
        // The console comes back.
        EXPECT_TRUE(QFile::exists(network.programDir() + u"Restore.CVT"_s)) << c.name;
        window.reset();
    }
    QDir::setCurrent(m_dir.path());
}

TEST_F(VerifierWindow, AMissingLanguageFileLeavesTheProgramInEnglish)
{
    ASSERT_TRUE(
        qv::IniFile(network.iniDir() + u"QVNET.INI"_s).write(u"MAIN"_s, u"LANGUAGE"_s, u"FRA"_s).ok());
    frmPellaxis* w = start();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().contains(u"Vexlr.FRA was not found"_s))
        << prompter.messageTexts().first().toStdString();
    EXPECT_FALSE(w->language().active());
    EXPECT_EQ(w->windowTitle(), u"Dalvento Vexlor - Pat J. Able"_s);
}

TEST_F(VerifierWindow, ALanguageSetsCaptionAndTabs)
{
    ASSERT_TRUE(
        qv::IniFile(network.iniDir() + u"QVNET.INI"_s).write(u"MAIN"_s, u"LANGUAGE"_s, u"TST"_s).ok());
    QByteArray file = "\"Arial\"\r\n0,\"Vexlor\",\"Verificateur\"\r\n";
    const std::pair<int, const char*> entries[] = {{4, "Detail"},      {26, "Resume"},
                                                   {38, "Rapport"},    {37, "Utilisateur"},
                                                   {44, "Pas encore"}, {58, "Chargement"}};
    for (const auto& [number, text] : entries)
        file += QByteArray::number(number) + ",\"x\",\"" + text + "\"\r\n";
    writeFile(network.programDir() + u"Vexlr.TST"_s, file);
    frmPellaxis* w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u"|"_s).toStdString();
    // The user's set-up puts the user into the caption after the language's title.
    EXPECT_EQ(w->windowTitle(), u"Dalvento Vexlor - Pat J. Able"_s);
    EXPECT_EQ(tabTexts(w->tabViewer),
              (QStringList{u"Detail"_s, u"Resume"_s, u"Rapport"_s, u"Utilisateur"_s}));
    EXPECT_TRUE(w->Label5[4]->font().bold());
    EXPECT_EQ(w->reportGrid().text(2, 2), u"Pas encore"_s);
}

TEST_F(VerifierWindow, AnAbsentCompanyIsEmpty)
{
    writeFile(network.iniDir() + u"QVNET.INI"_s, "[MAIN]\r\nNETDIR=" + network.netDir().toUtf8() + "\r\n");
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(window->currentCompany().isEmpty());
    ASSERT_TRUE(window->cmdView_Click(0));
    EXPECT_EQ(window->reportGrid().text(1, 2), u"Printed Saturday, 12 December 2026 for Pat J. Able"_s);
}

// The company is read again at each change of user: a QVNET.INI that cannot be read then is said in
// the reader's words, and the reports name no company; the window goes on with the user.
TEST_F(VerifierWindow, ACompanyThatCannotBeReadAtAChangeOfUserIsSaid)
{
    ASSERT_NE(start(), nullptr);
    ASSERT_FALSE(window->currentCompany().isEmpty());
    const QString ini = network.iniDir() + u"QVNET.INI"_s;
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
        SCOPED_TRACE(shape.name);
        const QString refusal = shape.plant(ini, qv::SettingsBound);
        prompter.clear();
        window->cmdChgUser_Click();
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{refusal + QString(2, QChar(13)) + u"The reports name no company."_s});
        EXPECT_TRUE(window->currentCompany().isEmpty());
        EXPECT_GT(window->listLogs[0]->count(), 0);
        qv::test::RefusedFile::remove(ini);
    }
}

TEST_F(VerifierWindow, TheWindowKeepsItsDesignSizeAtTheLeast)
{
    ASSERT_NE(start(), nullptr);
    const double dpi = window->screen()->logicalDotsPerInch();
    EXPECT_EQ(window->minimumSize(), QSize(int(9615 * dpi / 1440 + 0.5), int(6660 * dpi / 1440 + 0.5)));
    window->resize(100, 100);
    EXPECT_GE(window->width(), window->minimumWidth());
    EXPECT_GE(window->height(), window->minimumHeight());
}

TEST_F(VerifierWindow, StatusWindowShowsTheStepAndHidesTheGaugeOnAStar)
{
    ASSERT_NE(start(), nullptr);
    QString text = u"Loading last settings, please wait...*"_s;
    window->ShowStatusWindow(text);
    EXPECT_EQ(text, u"Loading last settings, please wait..."_s);
    qv::frmMessage* status = qv::WaitMessageWindow();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->Label1->text().startsWith(u"Dalvento Log File Vexlor"_s));
    EXPECT_TRUE(status->Label1->text().endsWith(u"2026"_s));
    EXPECT_EQ(status->lblLoading->text(), text);
    EXPECT_TRUE(status->guageExecute->isHidden());
    text = u"Loading log file(s)..."_s;
    window->ShowStatusWindow(text);
    EXPECT_EQ(qv::WaitMessageWindow(), status);
    EXPECT_FALSE(status->guageExecute->isHidden());
    EXPECT_EQ(status->guageExecute->value(), 0);
    window->HideStatusWindow();
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
}

// ---------------------------------------------------------------- the user

TEST_F(VerifierWindow, LastUserIsRestoredAsAValueAndWrittenOnlyAfterSetUp)
{
    struct Case
    {
        QString stored;
        QString user; // the user set up
    } cases[] = {
        {u" QV000003.DIR "_s, u"Sean O'Brien"_s},
        {u"qv000001.dir"_s, u"Ann Smith"_s},
        {u"x' OR '1'='1"_s, u"Pat J. Able"_s},
        {u"QV000099.DIR"_s, u"Pat J. Able"_s},
    };
    for (const Case& c : cases) {
        window.reset();
        ASSERT_TRUE(
            qv::IniFile(network.iniDir() + u"QVNET.INI"_s).write(u"MAIN"_s, u"LASTUSER"_s, c.stored).ok());
        frmPellaxis* w = start();
        ASSERT_NE(w, nullptr) << c.stored.toStdString();
        EXPECT_EQ(w->currentUserName(), c.user) << c.stored.toStdString();
        // Start-up wrote nothing.
        EXPECT_EQ(lastUser(network), c.stored.trimmed());
    }
    // A later move writes the row's folder; the logs shown change only with Change User.
    window->users().setCurrentRow(3);
    EXPECT_EQ(lastUser(network), u"QV000005.DIR"_s);
    EXPECT_EQ(window->lblUser->text(), u"Kim Zimmer"_s);
    EXPECT_EQ(window->currentUserName(), u"Pat J. Able"_s);
    window->tabViewer->setCurrentIndex(3);
    window->cmdChgUser->click();
    EXPECT_EQ(window->currentUserName(), u"Kim Zimmer"_s);
    EXPECT_EQ(window->windowTitle(), u"Dalvento Vexlor - Kim Zimmer"_s);
    EXPECT_EQ(window->tabViewer->currentIndex(), 0);
    EXPECT_EQ(window->listLogs[0]->count(), 0);
    EXPECT_EQ(window->listLogs[1]->count(), 0);
}

TEST_F(VerifierWindow, LastUserOntoAFullIniFolderLeavesEveryKeyAndSaysNothing)
{
    ASSERT_NE(start(), nullptr);
    const QString ini = network.iniDir() + u"QVNET.INI"_s;
    const QByteArray old = readFile(ini);
    ASSERT_TRUE(old.contains("NETDIR=")) << old.toStdString();
    // Two moves in the user list while no file may grow beyond a few bytes.
    const QString said = qv::test::runWithFileSizeLimit(8, [&] {
        window->users().setCurrentRow(3);
        window->users().setCurrentRow(2);
        return prompter.messageTexts().join(u'\n');
    });
    EXPECT_EQ(said, QString());
    EXPECT_EQ(readFile(ini), old);
    EXPECT_EQ(qv::test::temporaryFilesIn(network.iniDir()), QStringList());
}

TEST_F(VerifierWindow, StartUpRemovesOnlyTheTemporaryFilesItsOwnKilledSavesLeft)
{
    const QList<qv::test::LeftFile> files =
        qv::test::leftInSiteFolders(network.programDir(), network.iniDir(), network.netDir());
    ASSERT_TRUE(qv::test::placeLeftFiles(files));
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(qv::test::misjudgedLeftFiles(files), QStringList());
}

TEST_F(VerifierWindow, UserFoldersFollowTheThousandRuleAndOnlyTheirForm)
{
    struct Case
    {
        QString subDir;
        QString folder; // below NETDIR; empty: none
    } cases[] = {
        {u"QV001500.DIR"_s, u"001000/QV001500.DIR"_s},
        {u"QV001000.DIR"_s, u"QV001000.DIR"_s},
        {u"..\\QV02.DIR"_s, QString()},
        {u"QV5.DIR"_s, QString()},
    };
    for (const Case& c : cases) {
        window.reset();
        setSubDir(2, c.subDir);
        frmPellaxis* w = start();
        ASSERT_NE(w, nullptr);
        if (c.folder.isEmpty()) {
            EXPECT_TRUE(w->logFolder(0).isEmpty()) << c.subDir.toStdString();
            EXPECT_EQ(w->listLogs[0]->count(), 0);
            EXPECT_TRUE(w->reportGrid().text(2, 6).contains(c.subDir))
                << w->reportGrid().text(2, 6).toStdString();
        } else {
            EXPECT_EQ(w->logFolder(0), QString(network.netDir() + c.folder));
            EXPECT_TRUE(w->reportGrid().text(2, 6).isEmpty());
        }
    }
}

// The user's day lists read a folder linked elsewhere there; a folder that leads to NETDIR or to
// another user's is read for no user, and the grid says so where it says why nothing is listed.
TEST_F(VerifierWindow, DayListsReadALinkedFolderOnlyWhenItIsTheUsersOwn)
{
    qv::test::LogWriter(folderOf(1)).writeAlertLog(QDate(2026, 12, 5), {genuineLine(9, 0, busyMinute())});
    const QString net = network.netDir();
    const QString folder = folderOf(2);
    const struct
    {
        const char* name;
        std::function<void()> link;
        int days;
        QString says;
    } cases[] = {
        {"linked to another disk", [&] { qv::test::moveAndLinkBack(folder, m_dir.path() + u"/disk/able"_s); }, 3, {}},
        {"linked to NETDIR", [&] { qv::test::replaceWithLink(folder, net); }, 0,
         folder + u" leads to "_s + net.chopped(1) + u", the network folder: it is read for no user."_s},
        {"linked to another user's folder", [&] { qv::test::replaceWithLink(folder, folderOf(1)); }, 0,
         folder + u" leads to "_s + folderOf(1) + u", the folder of user 1: it is read for no user."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        c.link();
        frmPellaxis* w = start();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->listLogs[0]->count(), c.days);
        EXPECT_EQ(w->listLogs[1]->count(), c.days);
        EXPECT_EQ(w->logFolder(0), c.days > 0 ? folder : QString());
        EXPECT_EQ(w->reportGrid().text(2, 6), c.says);
    }
}

// A log name in the user's folder that is a link (to another user's log here) is not listed: the
// grid names it where it says why a folder gives no days, and a report of the other days reads on.
TEST_F(VerifierWindow, DayListsLeaveOutALinkAtALogsNameAndNameIt)
{
    const QString theirs =
        qv::test::LogWriter(folderOf(1)).writeAlertLog(QDate(2026, 12, 5), {genuineLine(9, 0, busyMinute())});
    const QString link = folderOf(2) + u"/20261205.QVL"_s;
    ASSERT_TRUE(QFile::link(theirs, link));
    frmPellaxis* w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->listLogs[0]->count(), 3);
    EXPECT_EQ(w->listLogs[1]->count(), 3);
    EXPECT_EQ(w->reportGrid().text(2, 6),
              link + u" is a link to "_s + theirs +
                  u"; a user's logs are read only as files of the user's own folder"_s);
    qv::test::saveScreenshot(w->grab().toImage(), u"vexlor-link-at-a-log-name"_s);
    w->listLogs[0]->setCurrentRow(0);
    ASSERT_TRUE(w->cmdView_Click(0));
    EXPECT_TRUE(w->reportGrid().text(1, 1).contains(u"1 December 2026"_s))
        << w->reportGrid().text(1, 1).toStdString();
}

// A log over its bound is left out of the day lists and named under each list, whichever way its
// folder came: the user's folder at the start, or a folder chosen with Select.
TEST_F(VerifierWindow, DayListsNameALogOverItsBoundUnderTheList)
{
    constexpr qint64 size = qint64(12) << 30;
    const auto says = [](const QString& log) -> QString {
        return u"Not listed:\n"_s + qv::tooLargeText(log, size, qv::DayLogBound) + u"; it is not read."_s;
    };
    const QString huge = qv::test::writeSparse(folderOf(2) + u"/20261205.QVL"_s, size);
    frmPellaxis* w = start();
    ASSERT_NE(w, nullptr);
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        EXPECT_EQ(w->listLogs[tab]->count(), 3);
        EXPECT_EQ(w->txtPassedOver[tab]->toPlainText(), says(huge));
        EXPECT_FALSE(w->txtPassedOver[tab]->isHidden());
    }
    qv::test::saveScreenshot(w->grab().toImage(), u"vexlor-day-list-names-a-log-over-its-bound"_s);

    const QString other = m_dir.path() + u"/elsewhere"_s;
    const QString chosen = qv::test::LogWriter(other).writeAlertLog(QDate(2025, 5, 6), {genuineLine(9, 0)});
    const QString otherHuge = qv::test::writeSparse(other + u"/20250507.QVL"_s, size);
    prompter.queuePath(chosen);
    w->cmdSelLoc[1]->click();
    EXPECT_EQ(w->listLogs[1]->count(), 1);
    EXPECT_EQ(w->txtPassedOver[1]->toPlainText(), says(otherHuge));
    EXPECT_EQ(w->txtPassedOver[0]->toPlainText(), says(huge)) << "the detail tab's list is its own";

    // A folder that leaves nothing out says nothing.
    ASSERT_TRUE(QFile::remove(otherHuge));
    prompter.queuePath(chosen);
    w->cmdSelLoc[0]->click();
    EXPECT_EQ(w->listLogs[0]->count(), 1);
    EXPECT_TRUE(w->txtPassedOver[0]->isHidden());
    EXPECT_TRUE(w->txtPassedOver[0]->toPlainText().isEmpty());
}

TEST_F(VerifierWindow, SearchComparesTheTypedNameAsAValue)
{
    ASSERT_NE(start(), nullptr);
    const struct
    {
        QString text;
        QString lastName; // the row afterwards; empty: no match, the row stays
    } cases[] = {
        {u"O'Brien"_s, u"O'Brien"_s},
        {u"sm"_s, u"Smith"_s},
        {u"zz"_s, QString()},
    };
    for (const auto& c : cases) {
        window->users().setCurrentRow(0);
        QTimer::singleShot(0, qApp, [&] {
            auto* dialog = qobject_cast<qv::frmDiskOp*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), u"Search For a User by Name"_s);
            EXPECT_EQ(dialog->Label4->text(), u"Enter as much of the name as you know:"_s);
            EXPECT_EQ(dialog->cmdOp->text(), u"Search"_s);
            dialog->txtSearch->setText(c.text);
            // Enter in the name box presses Search.
            QTest::keyClick(dialog->txtSearch, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->cmdClose->click();
        });
        window->cmdSearch->click();
        const QString now = window->users().currentUser()->lastName;
        EXPECT_EQ(now, c.lastName.isEmpty() ? u"Able"_s : c.lastName) << c.text.toStdString();
        if (c.lastName == u"O'Brien"_s) {
            EXPECT_EQ(lastUser(network), u"QV000003.DIR"_s);
        }
    }
}

// ---------------------------------------------------------------- lists and buttons

TEST_F(VerifierWindow, DayMovesKeepOneListInTheUsersOrder)
{
    ASSERT_NE(start(), nullptr);
    QListWidget* available = window->listLogs[1];
    QListWidget* selected = window->listLogs[2];
    const QStringList days = texts(available);
    const auto select = [](QListWidget* list, std::initializer_list<int> rows) {
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
    };

    // Add appends in list order and skips days already there.
    select(available, {2});
    window->cmdAddRemove[0]->click();
    select(available, {0, 2});
    window->cmdAddRemove[0]->click();
    EXPECT_EQ(texts(selected), (QStringList{days[2], days[0]}));
    EXPECT_FALSE(window->cmdAddRemove[2]->isEnabled()); // nothing highlighted yet

    // Insert before the highlighted day at position 0, which stays highlighted.
    selected->setCurrentRow(0);
    window->cmdAddRemove[0]->click(); // recomputes the buttons: Insert is offered now
    ASSERT_TRUE(window->cmdAddRemove[2]->isEnabled());
    select(available, {1});
    window->cmdAddRemove[2]->click();
    EXPECT_EQ(texts(selected), (QStringList{days[1], days[2], days[0]}));
    EXPECT_EQ(selected->currentItem()->text(), days[2]);

    // Remove takes every selected day; Delete in the selected list does the same.
    select(selected, {0, 2});
    window->cmdAddRemove[1]->click();
    EXPECT_EQ(texts(selected), QStringList{days[2]});
    select(selected, {0});
    QTest::keyClick(selected, Qt::Key_Delete);
    EXPECT_TRUE(texts(selected).isEmpty());
    EXPECT_FALSE(window->cmdView[1]->isEnabled());
    EXPECT_FALSE(window->cmdAddRemove[1]->isEnabled());

    // Delete in the available list and a double click in the selected one do nothing; a double
    // click in the available list adds.
    select(available, {0});
    QTest::keyClick(available, Qt::Key_Delete);
    EXPECT_EQ(available->count(), 3);
    window->listLogs_DblClick(1);
    EXPECT_EQ(texts(selected), QStringList{days[0]});
    window->listLogs_DblClick(2);
    EXPECT_EQ(texts(selected), QStringList{days[0]});
    EXPECT_TRUE(window->cmdView[1]->isEnabled());

    window->cmdAddRemove[3]->click();
    EXPECT_TRUE(texts(selected).isEmpty());
}

TEST_F(VerifierWindow, HourRangeIsCheckedBeforeTheDetailReport)
{
    ASSERT_NE(start(), nullptr);
    const struct
    {
        int from, to; // rows of the two lists
        QString message;
    } cases[] = {
        {9, 9, u"In Step 1, the 'From' time is equal to the 'To' time. \r\rPlease change one of them."_s},
        {17, 9, u"In Step 1, the 'From' time is later than the 'To' time. \r\rPlease change one of them."_s},
        {23, 24, QString()},
    };
    for (const auto& c : cases) {
        prompter.clear();
        window->tabViewer->setCurrentIndex(0);
        window->listTimeRange[0]->setCurrentRow(c.from);
        window->listTimeRange[1]->setCurrentRow(c.to);
        const bool built = window->cmdView_Click(0);
        EXPECT_EQ(built, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.messageTexts().isEmpty())
                << prompter.messageTexts().join(u"|"_s).toStdString();
            EXPECT_EQ(window->tabViewer->currentIndex(), 2);
        } else {
            EXPECT_EQ(prompter.messageTexts(), QStringList{c.message});
            EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Critical);
            EXPECT_EQ(window->tabViewer->currentIndex(), 0);
        }
    }
}

TEST_F(VerifierWindow, EveryTabShowsItsOwnButtons)
{
    ASSERT_NE(start(), nullptr);
    window->show();
    const auto shown = [this](int tab) -> QString {
        QStringList visible;
        for (int i = 0; i < 3; ++i)
            for (QPushButton* button : {window->cmdView[i], window->cmdPrint[i], window->cmdCancel[i]})
                if (button->isVisible())
                    visible.append(button->text() + QString::number(i));
        if (window->cmdCancel[3]->isVisible())
            visible.append(u"Close3"_s);
        return visible.join(u' ') + u" on "_s + QString::number(tab);
    };
    // Each tab in turn, the finished report also after the others have run their updates.
    for (int tab : {0, 1, 2, 3, 2, 0, 2}) {
        window->tabViewer->setCurrentIndex(tab);
        const QString expected = tab == 2   ? u"&Print2 Close2"_s
                                 : tab == 3 ? u"Close3"_s
                                            : u"&View%1 &Print%1 Close%1"_s.arg(tab);
        EXPECT_EQ(shown(tab), QString(expected + u" on "_s + QString::number(tab)));
    }
    EXPECT_FALSE(window->cmdPrint[2]->isEnabled());
    EXPECT_EQ(window->lastCriteriaTab(), 0);
    window->tabViewer->setCurrentIndex(1);
    window->tabViewer->setCurrentIndex(2);
    EXPECT_EQ(window->lastCriteriaTab(), 1);
}

// Each criteria tab keeps its own folder: a folder chosen on the summary tab leaves the detail
// tab's list and panel as they were.
TEST_F(VerifierWindow, EachTabKeepsItsOwnLogFolder)
{
    ASSERT_NE(start(), nullptr);
    const QString other = m_dir.path() + u"/elsewhere"_s;
    const QString chosen = qv::test::LogWriter(other).writeAlertLog(QDate(2025, 5, 6), {genuineLine(9, 0)});
    prompter.queuePath(chosen);
    window->cmdSelLoc[1]->click();
    EXPECT_EQ(window->logFolder(1), other);
    EXPECT_EQ(window->pnlLocation[1]->text(), other);
    ASSERT_EQ(window->listLogs[1]->count(), 1);
    EXPECT_TRUE(window->listLogs[1]->currentItem()->text().startsWith(u"25-05-06"_s));
    EXPECT_EQ(window->logFolder(0), folderOf(2));
    EXPECT_EQ(window->pnlLocation[0]->text(), folderOf(2));
    EXPECT_EQ(window->listLogs[0]->count(), 3);

    // A cancelled dialog changes nothing.
    prompter.queuePath(QString());
    window->cmdSelLoc[0]->click();
    EXPECT_EQ(window->logFolder(0), folderOf(2));

    // The summary of the chosen folder's day reads that folder.
    window->listLogs[1]->item(0)->setSelected(true);
    window->cmdAddRemove[0]->click();
    ASSERT_TRUE(window->cmdView_Click(1));
    EXPECT_EQ(window->reportGrid().text(3, 6), u" Yes  "_s);
}

// A genuine log and an altered copy whose name differs only in letter case are two days in every
// list, and the summary of both reads each file: one passes, one fails.
TEST_F(VerifierWindow, LogsWhoseNamesDifferInLetterCaseAreTwoDaysToTheEnd)
{
    const QByteArray altered = "STA Quorvane 5.0\r\n" + genuineLine(9, 0, busyMinute()).toLatin1() + "\r\n" +
                               alteredLine(9, 1).toLatin1() + "\r\n";
    writeFile(folderOf(2) + u"/20261201.qvl"_s, altered);
    ASSERT_NE(start(), nullptr);
    QListWidget* available = window->listLogs[1];
    ASSERT_EQ(available->count(), 4);
    EXPECT_EQ(available->item(0)->text(), available->item(1)->text());

    // Both are added, however often Add is pressed.
    available->clearSelection();
    for (int press = 0; press < 2; ++press) {
        for (int row = 0; row < 2; ++row)
            available->item(row)->setSelected(true);
        window->cmdAddRemove[0]->click();
    }
    ASSERT_EQ(window->listLogs[2]->count(), 2);
    ASSERT_TRUE(window->cmdView_Click(1));
    const qv::ReportGrid& grid = window->reportGrid();
    EXPECT_EQ(grid.text(2, 6), grid.text(2, 7));
    EXPECT_EQ(grid.text(3, 6), u" Yes  "_s);
    EXPECT_EQ(grid.text(3, 7), u"* NO *"_s);

    // The detail report of the lower-case day fails, that of its twin does not.
    window->tabViewer->setCurrentIndex(0);
    window->listLogs[0]->setCurrentRow(1);
    ASSERT_TRUE(window->cmdView_Click(0));
    EXPECT_EQ(grid.text(1, 3), u"Status: ERRORS FOUND!"_s);
    window->tabViewer->setCurrentIndex(0);
    window->listLogs[0]->setCurrentRow(0);
    ASSERT_TRUE(window->cmdView_Click(0));
    EXPECT_EQ(grid.text(1, 3), u"Status: No errors found."_s);
}

TEST_F(VerifierWindow, HomeAndEndMoveInTheFinishedReport)
{
    ASSERT_NE(start(), nullptr);
    window->tabViewer->setCurrentIndex(0);
    window->listTimeRange[0]->setCurrentRow(0);
    window->listTimeRange[1]->setCurrentRow(24);
    ASSERT_TRUE(window->cmdView_Click(0));
    const qv::ReportGrid& grid = window->reportGrid();
    QTest::keyClick(window->spreadViewer, Qt::Key_End);
    EXPECT_EQ(grid.activeCol(), 2);
    EXPECT_EQ(grid.activeRow(), grid.maxRows());
    QTest::keyClick(window->spreadViewer, Qt::Key_Home);
    EXPECT_EQ(grid.activeCol(), 2);
    EXPECT_EQ(grid.activeRow(), 9);
}

// ---------------------------------------------------------------- reports

// A finished report opens at its top: the title and the status line are in view.
TEST_F(VerifierWindow, FinishedReportsOpenAtTheirTop)
{
    // Each day long enough that no report fits the window.
    QStringList lines{QStringLiteral("STA Quorvane 5.0")};
    for (int minute = 0; minute < 240; ++minute)
        lines.append(minute % 3 ? genuineLine(8 + minute / 60, minute % 60, busyMinute())
                                : alteredLine(8 + minute / 60, minute % 60));
    for (int day = 1; day <= 3; ++day)
        qv::test::LogWriter(network.userFolder(2)).writeAlertLog(QDate(2026, 12, day), lines);
    ASSERT_NE(start(), nullptr);
    window->resize(900, 600);
    window->show();
    const struct
    {
        const char* name;
        int tab;
        bool allUsers;
        bool longerThanTheView;
    } reports[] = {
        {"detail", 0, false, true}, {"day summary", 1, false, false}, {"all users", 1, true, true}};
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        window->tabViewer->setCurrentIndex(r.tab);
        if (r.tab == 1 && !r.allUsers && window->listLogs[2]->count() == 0) {
            window->listLogs[1]->item(0)->setSelected(true);
            window->cmdAddRemove[0]->click();
        }
        window->optStyle[r.allUsers ? 1 : 0]->setChecked(true);
        window->chkVersion->setChecked(r.allUsers);
        ASSERT_TRUE(window->cmdView_Click(r.tab));
        QCoreApplication::processEvents();
        const qv::GridView* view = window->spreadViewer;
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
        EXPECT_EQ(view->rowAt(0), 0) << "the title row is the first row in view";
        EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(window->reportGrid().activeRow(), 4);
        if (r.longerThanTheView) {
            EXPECT_GT(view->verticalScrollBar()->maximum(), 0) << "the report is longer than the view";
        }
        // Scrolled down by the user, the next report opens at its top again.
        window->spreadViewer->verticalScrollBar()->setValue(
            window->spreadViewer->verticalScrollBar()->maximum());
    }
}

TEST_F(VerifierWindow, DetailReportMarksTheAlteredLine)
{
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(window->cmdView_Click(0));
    const qv::ReportGrid& grid = window->reportGrid();
    EXPECT_EQ(window->tabViewer->currentIndex(), 2);
    EXPECT_TRUE(window->cmdPrint[2]->isEnabled());
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    QStringList verdicts;
    for (int row = 7; row < grid.maxRows(); ++row)
        if (!grid.text(2, row).isEmpty())
            verdicts.append(grid.text(2, row).trimmed());
    EXPECT_EQ(verdicts, (QStringList{u"Yes"_s, u"Yes"_s, u"Yes"_s, u"* NO *"_s}));
    EXPECT_EQ(grid.text(1, 3), u"Status: ERRORS FOUND!"_s);
}

TEST_F(VerifierWindow, AllUsersReportRunsBehindTheStatusWindow)
{
    ASSERT_NE(start(), nullptr);
    window->tabViewer->setCurrentIndex(1);
    window->optStyle[1]->setChecked(true);
    window->chkFailuresOnly->setChecked(true);
    ASSERT_TRUE(window->cmdView_Click(1));
    EXPECT_FALSE(window->reportRunning());
    EXPECT_TRUE(window->tabViewer->isEnabled());
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    const qv::ReportGrid& grid = window->reportGrid();
    QStringList rows;
    for (int row = 6; row < grid.maxRows(); ++row)
        if (!grid.text(1, row).isEmpty() || !grid.text(3, row).isEmpty())
            rows.append(grid.text(1, row) + u'|' + grid.text(3, row));
    EXPECT_EQ(rows, (QStringList{u"User 1|"_s, u"User 2|"_s, u"|* NO *"_s, u"User 3|"_s, u"User 4|"_s,
                                 u"User 5|"_s}));
}

TEST_F(VerifierWindow, AReportIsPrintedToAPdfFile)
{
    ASSERT_NE(start(), nullptr);
    const QString pdf = m_dir.path() + u"/report.pdf"_s;
    prompter.queuePrinter(true, pdf);
    EXPECT_TRUE(window->cmdPrint_Click(0));
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u"|"_s).toStdString();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().type, qv::RecordedPrompt::Type::Printer);
    EXPECT_FALSE(prompter.prompts().first().printOptions.pageRange);
    EXPECT_FALSE(prompter.prompts().first().printOptions.selection);
    // The dialog proposes a PDF named after the analysis, not after the print job.
    EXPECT_EQ(QFileInfo(prompter.prompts().first().printOptions.pdfFile).fileName(), u"Report.pdf"_s);
    EXPECT_TRUE(readFile(pdf).startsWith("%PDF"));
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    EXPECT_TRUE(window->cmdPrint[2]->isEnabled());

    // A cancelled dialog builds and prints nothing.
    prompter.queuePrinter(false);
    EXPECT_FALSE(window->cmdPrint_Click(2));
}

// A PDF file chosen in the printer dialog may not replace a file of the site: the dialog opens
// again before anything is built, and a cancel there builds and prints nothing; an earlier PDF is
// still replaced.
TEST_F(VerifierWindow, PrintToAFileNeverReplacesAFileOfTheSite)
{
    ASSERT_NE(start(), nullptr);
    prompter.queuePrinter(true, network.masterPath());
    prompter.queuePrinter(false);
    EXPECT_FALSE(window->cmdPrint_Click(0));
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(window->tabViewer->currentIndex(), 0);
    EXPECT_EQ(window->reportGrid().text(2, 2), u"You have not run a report yet for this user."_s);

    QList<bool> printed;
    const auto print = [&](const QString& chosen, const QString& next) {
        prompter.queuePrinter(true, chosen);
        if (!next.isEmpty())
            prompter.queuePrinter(true, next);
        printed.append(window->cmdPrint_Click(0));
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    };
    qv::test::expectSiteFilesRefused(network, prompter, {.next = m_dir.path() + u"/next.pdf"_s}, print);
    EXPECT_EQ(printed, QList<bool>(5, true));

    printed.clear();
    qv::test::expectEarlierPdfReplaced(prompter, m_dir.path() + u"/report.pdf"_s,
                                       [&](const QString& chosen) { print(chosen, {}); });
    EXPECT_EQ(printed, QList<bool>{true});
}

// Printed through the real printer dialog: it offers printers alone, and its "PDF File..." opens the
// program's save dialog. What stands at NETDIR's Report.pdf that the rule of saves refuses (a
// workstation's pipe, a link to a device, a link to nothing, ...) is named while the dialog is open;
// nothing there is opened, made or waited on, and a cancel prints nothing. A name without an
// extension prints into that name with ".pdf".
TEST_F(VerifierWindow, APdfFileIsChosenInTheSaveDialogWhichRefusesWhatStandsAtTheName)
{
    qv::QtPrompter dialogs;
    context.prompter = &dialogs;
    ASSERT_NE(start(), nullptr);
    const QString pdf = network.netDir() + u"Report.pdf"_s;
    const QString elsewhere = m_dir.path() + u"/elsewhere"_s;
    for (const qv::test::StandingCase& c : qv::test::standingCases()) {
        SCOPED_TRACE(c.name);
        const qv::test::StandingAtName standing(c.at, pdf, elsewhere);
        const qv::test::PrintChoiceDriver driver({pdf});
        bool printed = true;
        {
            const qv::test::PipeDeadline deadline(standing.pipes());
            printed = window->cmdPrint_Click(0);
        }
        EXPECT_FALSE(printed);
        qv::test::expectPdfChoiceRefused(driver, c.at, standing, pdf);
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    }

    const qv::test::PrintChoiceDriver driver({network.netDir() + u"Checked"_s});
    EXPECT_TRUE(window->cmdPrint_Click(0));
    EXPECT_EQ(driver.printerDialogs, 1);
    EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join(u'|').toStdString();
    EXPECT_TRUE(readFile(network.netDir() + u"Checked.pdf"_s).startsWith("%PDF"));
}

// A report of many pages printed to a PDF file on a full disk: the message names the file and the
// system's reason, not the page that could then not be started; nothing is left of the new file.
TEST_F(VerifierWindow, APdfOnAFullDiskNamesTheFileAndTheSystemsReason)
{
    // The newest day, which the detail report shows, with a line for every minute, the report
    // over the whole day.
    QStringList lines{u"STA Quorvane 5.0"_s};
    for (int minute = 0; minute < 24 * 60; ++minute)
        lines.append(genuineLine(minute / 60, minute % 60, busyMinute()));
    qv::test::LogWriter(network.userFolder(2)).writeAlertLog(QDate(2026, 12, 3), lines);
    ASSERT_NE(start(), nullptr);
    window->listTimeRange[0]->setCurrentRow(0);
    window->listTimeRange[1]->setCurrentRow(24);
    const QString pdf = m_dir.path() + u"/report.pdf"_s;
    prompter.queuePrinter(true, pdf);
    {
        const qv::test::WriteFault full(qv::WriteStep::Write, ENOSPC, u"report.pdf"_s);
        EXPECT_FALSE(window->cmdPrint_Click(0));
    }
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_EQ(prompter.messageTexts().first(),
              u"The report could not be printed.\rCannot write "_s + pdf + u": No space left on device"_s);
    EXPECT_EQ(QDir(m_dir.path()).entryList({u"*report.pdf*"_s}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A log that cannot be read: View and Print say so, naming the file, take the status window down
// and build or print nothing further.
TEST_F(VerifierWindow, AReportErrorIsShownAndNothingIsBuilt)
{
    ASSERT_NE(start(), nullptr);
    const QString log = folderOf(2) + u"/20261203.QVL"_s;
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QDir().mkpath(log)); // a folder where the log was: it lists but cannot be read
    const QString pdf = m_dir.path() + u"/report.pdf"_s;
    for (int print = 0; print < 2; ++print) {
        prompter.clear();
        bool done = false;
        if (print) {
            prompter.queuePrinter(true, pdf);
            done = window->cmdPrint_Click(0);
        } else {
            done = window->cmdView_Click(0);
        }
        EXPECT_FALSE(done);
        ASSERT_EQ(prompter.messageTexts().size(), 1) << print;
        EXPECT_TRUE(prompter.messageTexts().first().contains(u"20261203.QVL"_s))
            << prompter.messageTexts().first().toStdString();
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(window->tabViewer->currentIndex(), 0);
        EXPECT_EQ(window->reportGrid().text(2, 2), u"You have not run a report yet for this user."_s);
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(VerifierWindow, WithoutCheckValuesNoReportIsBuilt)
{
    ASSERT_TRUE(QFile::remove(logCheckPath()));
    ASSERT_NE(start(), nullptr);
    // Start-up says so once.
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().contains(u"LOGCHECK.INI"_s));
    for (int print = 0; print < 2; ++print) {
        prompter.clear();
        EXPECT_FALSE(print ? window->cmdPrint_Click(0) : window->cmdView_Click(0));
        // No printer is asked for.
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_TRUE(prompter.messageTexts().first().contains(u"LOGCHECK.INI"_s));
        EXPECT_EQ(window->reportGrid().text(2, 2), u"You have not run a report yet for this user."_s);
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    }
    // The day lists still fill.
    EXPECT_EQ(window->listLogs[0]->count(), 3);
}

// ---------------------------------------------------------------- settings and closing

TEST_F(VerifierWindow, SettingsAreWrittenLineForLineAndReadBack)
{
    ASSERT_NE(start(), nullptr);
    window->show();
    QApplication::processEvents();
    window->listLogs[1]->item(0)->setSelected(true);
    window->listLogs[1]->item(2)->setSelected(true);
    window->cmdAddRemove[0]->click();
    for (int i = 0; i < 3; ++i) {
        window->listLogs[i]->setCurrentRow(-1);
        window->listLogs[i]->scrollToTop();
    }
    window->tabViewer->setCurrentIndex(1);
    window->close();

    const QStringList days = texts(window->listLogs[2]);
    const QByteArray expected = "1\r\n\"" + folderOf(2).toLatin1() + "\"\r\n8\r\n9\r\n16\r\n17\r\n2\r\n\"" +
                                days[0].toLatin1() + "\"\r\n\"" + days[1].toLatin1() +
                                "\"\r\n0\r\n-1\r\n0\r\n-1\r\n0\r\n-1\r\n1\r\n";
    const QString settings = network.programDir() + u"Vexlor.SET"_s;
    EXPECT_EQ(readFile(settings).replace("\r\n", "|"), QByteArray(expected).replace("\r\n", "|"));
    EXPECT_EQ(readFile(network.programDir() + u"Restore.CVT"_s), QByteArray("\r\n"));

    // Read back: hours and tab restored, the selected days not.
    QByteArray changed = expected;
    changed.replace("\r\n9\r\n16\r\n17\r\n", "\r\n10\r\n16\r\n20\r\n");
    writeFile(settings, changed);
    window.reset();
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(window->listTimeRange[0]->currentRow(), 10);
    EXPECT_EQ(window->listTimeRange[1]->currentRow(), 20);
    EXPECT_EQ(window->tabViewer->currentIndex(), 1);
    EXPECT_EQ(window->listLogs[2]->count(), 0);
    EXPECT_EQ(window->listLogs[0]->count(), 3);

    // Another format is ignored whole; an empty selection writes the count 0 and no days.
    writeFile(settings, "2\r\n\"x\"\r\n3\r\n4\r\n5\r\n6\r\n0\r\n0\r\n-1\r\n0\r\n-1\r\n0\r\n-1\r\n1\r\n");
    window.reset();
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(window->listTimeRange[0]->currentRow(), 9);
    EXPECT_EQ(window->tabViewer->currentIndex(), 0);
    window->close();
    const QList<QByteArray> lines = readFile(settings).split('\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[6], "0\r");
    EXPECT_EQ(lines[7], "0\r");
    EXPECT_EQ(lines.size(), 15); // 14 lines and the empty text after the last line end
}

// A settings file may name any tab last; the finished-report tab has no report at start-up, so
// the window opens on the first tab instead, while the others are restored.
TEST_F(VerifierWindow, ARestoredTabWithoutAReportFallsBackToTheFirst)
{
    const QString settings = network.programDir() + u"Vexlor.SET"_s;
    const QByteArray head = "1\r\n\"x\"\r\n8\r\n9\r\n16\r\n17\r\n0\r\n0\r\n-1\r\n0\r\n-1\r\n0\r\n-1\r\n";
    for (const auto& [stored, shown] : {std::pair{2, 0}, std::pair{1, 1}, std::pair{3, 3}}) {
        writeFile(settings, head + QByteArray::number(stored) + "\r\n");
        window.reset();
        ASSERT_NE(start(), nullptr);
        EXPECT_EQ(window->tabViewer->currentIndex(), shown) << stored;
        EXPECT_EQ(window->cmdView[0]->isVisible(), shown == 0) << stored;
    }
}

// Vexlor.SET is written only as the rule of saves lets it be: what it refuses at the name (a link
// to another account's file, to a pipe, a device or nothing; a pipe, a socket or a device) is
// named once in the box as the window closes, and left as it stood with all it leads to.
TEST_F(VerifierWindow, SettingsTheRuleOfSavesRefusesAreNamedOnceAsTheWindowCloses)
{
    const QString elsewhere = m_dir.path() + u"/elsewhere"_s;
    for (const qv::test::StandingCase& c : qv::test::standingCases()) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        window.reset();
        ASSERT_NE(start(), nullptr);
        window->show();
        const qv::test::StandingAtName standing(c.at, network.programDir() + u"Vexlor.SET"_s, elsewhere);
        const qv::test::PipeDeadline deadline(standing.pipes());
        window->close();
        EXPECT_FALSE(window->isVisible());
        ASSERT_EQ(prompter.messageTexts().size(), 1);
        EXPECT_TRUE(prompter.messageTexts().first().startsWith(u"The verifier's settings were not saved: "_s));
        EXPECT_TRUE(prompter.messageTexts().first().contains(standing.refusal()))
            << prompter.messageTexts().first().toStdString();
        EXPECT_TRUE(standing.changes().isEmpty()) << standing.changes().join(u'\n').toStdString();
    }
}

TEST_F(VerifierWindow, SettingsThatCannotBeWrittenDoNotStopTheClosing)
{
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(QDir().mkpath(network.programDir() + u"Vexlor.SET/x"_s));
    window->show();
    window->close();
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().startsWith(u"The verifier's settings were not saved"_s));
    EXPECT_TRUE(QFile::exists(network.programDir() + u"Restore.CVT"_s));
}
