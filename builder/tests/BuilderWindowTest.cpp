#include "BuilderFixture.h"
#include "common/files/FileReplacement.h"
#include "common/HistoryDatabase.h"
#include "common/files/ReadBounds.h"
#include "common/report/tests/Screenshots.h"
#include "common/ui/QtPrompter.h"
#include "frmPellaxis.h"
#include "tests/support/RefusedFiles.h"
#include "tests/support/DatabaseWriteFault.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/StaleTemporary.h"
#include "tests/support/TestPrompter.h"
#include "tests/support/NetDirSpellings.h"
#include "tests/support/OpenStatementCheck.h"
#include "tests/support/Accounts.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/StandingAtName.h"
#include "common/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;

namespace {

class BuilderWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_network.writeIniFiles().ok());
        ASSERT_TRUE(
            m_network.writeUsers({person(u"Adams"_s, u"Ann"_s), person(u"Baker"_s, u"Bob"_s)}, false).ok());
        m_context.programDir = programDir();
        m_context.prompter = &m_prompter;
        m_context.now = [] { return QDateTime(QDate(2026, 5, 6), QTime(9, 0, 0)); };
    }

    QString programDir() const { return m_network.programDir(); }
    QString netDir() const { return m_network.netDir(); }
    void setNetDirLine(const QByteArray& line)
    {
        writeBytes(m_network.iniDir() + u"QVNET.INI"_s, "[MAIN]\r\n" + line + "\r\n");
    }

    std::unique_ptr<frmPellaxis> openWindow(JobRunner runner = RunBuilderJob)
    {
        auto window = std::make_unique<frmPellaxis>(m_context, std::move(runner));
        window->show();
        qv::test::expectNoOpenStatement();
        return window;
    }

    // Presses Execute and waits until the job has ended.
    static void executeAndWait(frmPellaxis& window)
    {
        QSignalSpy finished(&window, &frmPellaxis::jobFinished);
        window.cmdExecute->click();
        ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
    }

    QTemporaryDir m_root;
    qv::NetworkBuilder m_network{m_root.path()};
    qv::TestPrompter m_prompter;
    qv::AppContext m_context;
};

TEST_F(BuilderWindowTest, StartsWithItsControlsAndBuiltInChoices)
{
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), u"Tessaron"_s);
    const QList<std::pair<QString, QString>> captions = {
        {window->SSFrame1->title(), u"Set the universe to process"_s},
        {window->optUniverse[0]->text(), u"Full Universe"_s},
        {window->optUniverse[1]->text(), u"Range of users from:"_s},
        {window->lblTo->text(), u"to:"_s},
        {window->optUniverse[2]->text(), u"Multiple Networks:"_s},
        {window->chkMultCreateOnly->text(), u"Only Create"_s},
        {window->SSFrame2->title(), u"Set the database creation rules"_s},
        {window->optFresh[0]->text(),
         u"Create fresh database and update with any new data   (Warning! This erases current database!)"_s},
        {window->optFresh[1]->text(), u"Update existing database with any new data"_s},
        {window->chkMaster->text(), u"Update Master database with UserDefs.Prn"_s},
        {window->SSFrame3->title(), u"Process database"_s},
        {window->cmdExecute->text(), u"Execute"_s},
        {window->lblLoading->text(), u"Current User:"_s},
        {window->lblMessage->text(), u"Status:"_s},
        {window->lblDatabase->text(), u"Database:"_s},
    };
    for (const auto& [shown, expected] : captions)
        EXPECT_EQ(shown, expected);
    EXPECT_TRUE(window->optUniverse[0]->isChecked());
    EXPECT_TRUE(window->optFresh[0]->isChecked());
    EXPECT_TRUE(window->chkMaster->isChecked());
    EXPECT_FALSE(window->chkMultCreateOnly->isChecked());

    // No Networks.Lst: nothing to merge, and the list shows NETDIR.
    EXPECT_FALSE(window->optUniverse[2]->isEnabled());
    EXPECT_FALSE(window->comboNetworks->isEnabled());
    EXPECT_FALSE(window->chkMultCreateOnly->isEnabled());
    EXPECT_EQ(window->comboNetworks->count(), 1);
    EXPECT_EQ(window->comboNetworks->currentText(), netDir());
    // No UPDATED.DAT: there is nothing to update yet.
    EXPECT_FALSE(window->optFresh[1]->isEnabled());
    EXPECT_FALSE(window->imgLogo->isVisible());
    EXPECT_EQ(window->KeyCodeLimit(), 260);
    EXPECT_TRUE(window->UseAppNames());
    EXPECT_TRUE(m_prompter.prompts().isEmpty());
}

TEST_F(BuilderWindowTest, StartUpReadsTheProgramAndNetworkFiles)
{
    writeBytes(netDir() + u"Networks.Lst"_s,
               "\"/srv/one/\",\"AB\",\"One\"\r\n\"/srv/two/\",\"CD\",\"Two\"\r\n");
    writeBytes(programDir() + u"Tessaron.SET"_s, "2\r\n1\r\n\"3\",\"9\"\r\n1\r\n0\r\n");
    writeBytes(programDir() + u"UPDATED.DAT"_s, "\"        DB Updated Last: 05/06/2026 09:00:00\"\r\n");
    writeBytes(programDir() + u"KEYS.MAX"_s, "300\r\n");
    writeBytes(programDir() + u"APPS.NO"_s, "");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(programDir() + u"SrvLogo.BMP"_s, "BMP"));

    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), u"Tessaron        DB Updated Last: 05/06/2026 09:00:00"_s);
    EXPECT_TRUE(window->optUniverse[2]->isEnabled());
    ASSERT_EQ(window->comboNetworks->count(), 2);
    EXPECT_EQ(window->comboNetworks->currentText(), u"/srv/one/"_s);
    EXPECT_EQ(window->comboNetworks->itemText(1), u"/srv/two/"_s);
    EXPECT_TRUE(window->optUniverse[1]->isChecked());
    EXPECT_EQ(window->txtStart->text(), u"3"_s);
    EXPECT_EQ(window->txtEnd->text(), u"9"_s);
    EXPECT_TRUE(window->optFresh[1]->isChecked());
    EXPECT_TRUE(window->optFresh[1]->isEnabled());
    EXPECT_FALSE(window->chkMaster->isChecked());
    EXPECT_TRUE(window->imgLogo->isVisible());
    EXPECT_EQ(window->KeyCodeLimit(), 300);
    EXPECT_FALSE(window->UseAppNames());
}

// A logo of gigabytes in the program folder (a sparse file) is refused by its size without being
// read: the window opens without it and names the file, its size and the bound.
TEST_F(BuilderWindowTest, ALogoOverItsBoundIsNamedAndTheWindowOpensWithoutIt)
{
    const QString logo = programDir() + u"SrvLogo.BMP"_s;
    for (const qint64 gigabytes : {3, 12}) {
        SCOPED_TRACE(gigabytes);
        qv::test::writeSparse(logo, gigabytes << 30);
        m_prompter.clear();
        const qint64 readBefore = qv::bytesReadFromFiles();

        auto window = openWindow();

        EXPECT_LT(qv::bytesReadFromFiles() - readBefore, qv::MegaByte);
        EXPECT_FALSE(window->imgLogo->isVisible());
        EXPECT_EQ(m_prompter.messageTexts(),
                  QStringList{qv::tooLargeText(logo, gigabytes << 30, qv::PictureBound) +
                              u"; it is not read. The window is shown without its logo."_s});
    }
}

// A logo that is no file (a named pipe, a folder, a link to a device or to nothing) is named for what
// it is, and the window opens without it; nothing waits on the pipe. The file the account may not
// read is in the table of every reader (FileShapesTest).
TEST_F(BuilderWindowTest, ALogoThatIsNoFileIsNamedAndTheWindowOpensWithoutIt)
{
    const QString logo = programDir() + u"SrvLogo.BMP"_s;
    for (const qv::test::NotAFile& shape : qv::test::notFiles()) {
        if (shape.unreadable)
            continue;
        SCOPED_TRACE(shape.name);
        const QString refusal = shape.plant(logo, false);
        m_prompter.clear();
        {
            const qv::test::PipeDeadline deadline({logo});
            auto window = openWindow();
            EXPECT_FALSE(window->imgLogo->isVisible());
        }
        EXPECT_EQ(m_prompter.messageTexts(),
                  QStringList{qv::thenSentence(refusal, u"The window is shown without its logo."_s)});
        qv::test::NotAFile::remove(logo);
    }
}

// A job refused by its box is refused in the status line too, in the same words, as long as nothing
// else runs: the line never stands empty (or on what was checked) after a refusal.
TEST_F(BuilderWindowTest, TheStatusLineSaysWhyTheJobWasRefused)
{
    const QString qvnetIni = m_network.iniDir() + u"QVNET.INI"_s;
    QFile::remove(qvnetIni);
    QDir().mkpath(qvnetIni);
    auto window = openWindow();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString refused = m_prompter.messages().first().text;
    EXPECT_EQ(window->lblMessage->text(), u"Status: "_s + refused);
    m_prompter.clear();
    window->cmdExecute_Click();
    EXPECT_EQ(m_prompter.messageTexts(), QStringList{refused});
    EXPECT_EQ(window->lblMessage->text(), u"Status: "_s + refused);
    window.reset();
    QDir().rmdir(qvnetIni);
    ASSERT_TRUE(m_network.writeIniFiles().ok());

    // The job's own check: a history database that is the user database under another name.
    ASSERT_TRUE(QFile::link(netDir() + u"MASTER.MDB"_s, netDir() + u"TALYDATA.MDB"_s));
    window = openWindow();
    m_prompter.clear();
    window->cmdExecute_Click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(window->lblMessage->text(), u"Status: "_s + m_prompter.messages().first().text);
}

// A settings file of Tessaron's that is there and cannot be read (too large, a folder at its name)
// is said in the reader's words, with what the window does without it, never read as missing. Without
// QVNET.INI's NETDIR, Execute says the same refusal and changes nothing.
TEST_F(BuilderWindowTest, ASettingsFileThatCannotBeReadIsSaidWithWhatTheWindowDoesWithoutIt)
{
    const QString qvnetIni = m_network.iniDir() + u"QVNET.INI"_s;
    const struct
    {
        const char* name;
        QString path;
        QString then; // what the message says after the refusal
        std::function<void(frmPellaxis&)> check;
    } files[] = {
        {"QVNET.INI", qvnetIni, u"Tessaron can run no job without the network folder (NETDIR) that file sets."_s,
         [&](frmPellaxis& window) {
             window.optFresh[0]->setChecked(true);
             m_prompter.clear();
             window.cmdExecute_Click();
             ASSERT_EQ(m_prompter.messages().size(), 1);
             EXPECT_TRUE(m_prompter.messages().at(0).text.startsWith(qvnetIni + u" is "_s) ||
                         m_prompter.messages().at(0).text.startsWith(u"Cannot read "_s + qvnetIni))
                 << m_prompter.messages().at(0).text.toStdString();
             EXPECT_FALSE(QFileInfo::exists(netDir() + u"TALYDATA.MDB"_s)) << "nothing was changed";
         }},
        {"Tessaron.SET", programDir() + u"Tessaron.SET"_s, u"The window starts with its own choices."_s,
         [](frmPellaxis& window) {
             EXPECT_TRUE(window.optUniverse[0]->isChecked());
             EXPECT_TRUE(window.chkMaster->isChecked());
         }},
        {"UPDATED.DAT", programDir() + u"UPDATED.DAT"_s, u"The time of the last update is not shown."_s,
         [](frmPellaxis& window) { EXPECT_EQ(window.windowTitle(), u"Tessaron"_s); }},
        {"KEYS.MAX", programDir() + u"KEYS.MAX"_s, u"Key codes up to 260 are loaded."_s,
         [](frmPellaxis& window) { EXPECT_EQ(window.KeyCodeLimit(), 260); }},
    };
    for (const auto& file : files) {
        for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
            SCOPED_TRACE(std::string(file.name) + ", " + shape.name);
            const QString refusal = shape.plant(file.path, qv::SettingsBound);
            m_prompter.clear();
            auto window = openWindow();
            EXPECT_EQ(m_prompter.messageTexts(), QStringList{qv::thenSentence(refusal, file.then)});
            file.check(*window);
            window.reset();
            qv::test::RefusedFile::remove(file.path);
            ASSERT_TRUE(m_network.writeIniFiles().ok());
        }
    }
}

// Without an UPDATED.DAT of its own (started from another program folder than the last job's),
// the update is offered as long as NETDIR holds the history database, so that erasing it is not
// the only choice left; with neither there is nothing to update.
TEST_F(BuilderWindowTest, UpdateIsOfferedWheneverNetdirHoldsTheHistoryDatabase)
{
    for (const bool history : {false, true}) {
        SCOPED_TRACE(history ? "history database in NETDIR" : "no history database");
        if (history) {
            ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s).ok());
        }
        auto window = openWindow();
        EXPECT_EQ(window->windowTitle(), u"Tessaron"_s);
        EXPECT_EQ(window->optFresh[1]->isEnabled(), history);
        EXPECT_EQ(window->optFresh[1]->isChecked(), history);
    }
    // Chosen at a start, the update runs on the database in NETDIR.
    auto window = openWindow();
    window->optFresh[1]->setChecked(true);
    window->chkMaster->setChecked(false);
    executeAndWait(*window);
    EXPECT_EQ(window->lblMessage->text(), u"Status: Database Updated."_s)
        << m_prompter.messageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
}

// NETDIR written with empty steps, with or without its final separator, is the same network: the
// update is offered on its history database and runs there.
TEST_F(BuilderWindowTest, NetdirSpeltWithEmptyStepsOpensTheSameNetwork)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s).ok());
    for (const QString& spelt : qv::test::netDirSpellings(netDir())) {
        SCOPED_TRACE(spelt.toStdString());
        setNetDirLine("NETDIR=" + spelt.toUtf8());
        QFile::remove(programDir() + u"UPDATED.DAT"_s);
        auto window = openWindow();
        EXPECT_TRUE(window->optFresh[1]->isChecked());
        window->chkMaster->setChecked(false);
        executeAndWait(*window);
        EXPECT_EQ(window->lblMessage->text(), u"Status: Database Updated."_s)
            << m_prompter.messageTexts().join(u'\n').toStdString();
    }
}

// A start chooses the update whenever NETDIR holds the history database, whatever Tessaron.SET
// says; without it the settings' choice stays.
TEST_F(BuilderWindowTest, TheUpdateIsChosenWheneverTheHistoryDatabaseIsThere)
{
    const struct
    {
        const char* name;
        QByteArray settings; // Tessaron.SET, none when empty
        bool history;
        bool updateChosen;
    } cases[] = {
        {"no settings, no history", "", false, false},
        {"no settings, history", "", true, true},
        {"settings choosing the create, history", "2\r\n0\r\n\"\",\"\"\r\n0\r\n1\r\n", true, true},
        {"settings choosing the create, no history", "2\r\n0\r\n\"\",\"\"\r\n0\r\n1\r\n", false, false},
        {"settings choosing the update, history", "2\r\n0\r\n\"\",\"\"\r\n1\r\n1\r\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(programDir() + u"Tessaron.SET"_s);
        QFile::remove(netDir() + u"TALYDATA.MDB"_s);
        if (!c.settings.isEmpty())
            writeBytes(programDir() + u"Tessaron.SET"_s, c.settings);
        if (c.history) {
            ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s).ok());
        }
        auto window = openWindow();
        EXPECT_EQ(window->optFresh[1]->isChecked(), c.updateChosen);
        EXPECT_EQ(window->optFresh[0]->isChecked(), !c.updateChosen);
    }
}

// The erase question says how many user-days of the history a fresh database cannot get back, and
// which users a range leaves out; No leaves the history as it was.
TEST_F(BuilderWindowTest, TheEraseQuestionCountsTheDaysWhoseLogsAreGone)
{
    for (int user = 1; user <= 2; ++user) {
        const qv::test::LogWriter logs(m_network.userFolder(user));
        for (int day = 4; day <= 5; ++day)
            logs.writeAlertLog(QDate(2026, 5, day), {qv::test::alertDataLine(9, 0, {40, 1, 1})});
    }
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s).ok());
    {
        auto window = openWindow();
        window->chkMaster->setChecked(false);
        executeAndWait(*window);
        ASSERT_EQ(window->lblMessage->text(), u"Status: Database Updated."_s);
    }
    // Archived: user 1's 4 May and user 2's 5 May.
    ASSERT_TRUE(QFile::remove(m_network.userFolder(1) + u"20260504.QVL"_s));
    ASSERT_TRUE(QFile::remove(m_network.userFolder(2) + u"20260505.QVL"_s));
    const QByteArray before = readBytes(netDir() + u"TALYDATA.MDB"_s);

    const QString cr(2, QChar(13));
    const QString lost = u"The history holds 2 user-day(s) whose logs are no longer in the user folders "
                         "(archived or removed); a fresh database cannot get them back."_s;
    const QString range = u"Only users 2 to 2 are loaded into the fresh database; the users outside that "
                          "range are left out until a job loads them."_s;
    for (const bool ranged : {false, true}) {
        SCOPED_TRACE(ranged ? "range" : "full universe");
        m_prompter.clear();
        auto window = openWindow();
        ASSERT_TRUE(window->optFresh[1]->isChecked());
        window->optFresh[0]->setChecked(true);
        if (ranged) {
            window->optUniverse[1]->setChecked(true);
            window->txtStart->setText(u"2"_s);
            window->txtEnd->setText(u"2"_s);
        }
        m_prompter.queueAnswer(qv::AnswerNo);
        window->cmdExecute->click();
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_EQ(
            m_prompter.messages()[0].text.toStdString(),
            QString(u"You have selected to create a new database.  This will erase the current database, if "
                    "one exists."_s +
                    cr + lost + cr + (ranged ? range + cr : QString()) + u"Do you wish to proceeed?"_s)
                .toStdString());
        EXPECT_TRUE(window->cmdExecute->isEnabled());
        EXPECT_EQ(readBytes(netDir() + u"TALYDATA.MDB"_s), before);
    }
}

// A history database that is the user database under another name is refused with the check of
// the network folder, before the erase is even asked about.
TEST_F(BuilderWindowTest, AHistoryDatabaseThatIsTheUserDatabaseIsRefusedBeforeTheConfirmation)
{
    const QString master = netDir() + u"MASTER.MDB"_s;
    const QString history = netDir() + u"TALYDATA.MDB"_s;
    ASSERT_TRUE(QFile::link(master, history));
    const QByteArray before = readBytes(master);
    auto window = openWindow();
    window->cmdExecute->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages()[0].kind, qv::PromptKind::Critical);
    EXPECT_EQ(m_prompter.messages()[0].text, history + u" is the same file as "_s + master +
                                                  u", the site's user database; nothing was written."_s);
    EXPECT_TRUE(window->cmdExecute->isEnabled());
    EXPECT_EQ(window->cmdExecute->text(), u"Execute"_s);
    EXPECT_EQ(readBytes(master), before);
    EXPECT_EQ(QFile::symLinkTarget(history), master);
}

TEST_F(BuilderWindowTest, StartUpRemovesOnlyTheTemporaryFilesItsOwnKilledSavesLeft)
{
    const QList<qv::test::LeftFile> files = qv::test::leftInSiteFolders(programDir(), m_network.iniDir(), netDir());
    ASSERT_TRUE(qv::test::placeLeftFiles(files));
    auto window = openWindow();
    EXPECT_EQ(qv::test::misjudgedLeftFiles(files), QStringList());
}

TEST_F(BuilderWindowTest, ANetworkListWithoutACompleteRecordOffersNoMerge)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int warnings;
    };
    const QList<Case> cases = {
        {"no record", "", 0},
        {"a record cut short", "\"/srv/one/\",\"AB\"\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompter.clear();
        writeBytes(netDir() + u"Networks.Lst"_s, c.bytes);
        auto window = openWindow();
        EXPECT_EQ(m_prompter.messages().size(), c.warnings);
        EXPECT_FALSE(window->optUniverse[2]->isEnabled());
        EXPECT_FALSE(window->chkMultCreateOnly->isEnabled());
        EXPECT_EQ(window->comboNetworks->count(), 1);
        EXPECT_EQ(window->comboNetworks->currentText(), netDir());
    }
}

TEST_F(BuilderWindowTest, ARangeThatFailsItsCheckStartsNothing)
{
    struct Case
    {
        QString start, end, messageStart;
    };
    const QList<Case> cases = {
        {u"0"_s, u"5"_s, u"You have selected a starting record number of less than 1."_s},
        {u"2"_s, QString(), u"You have selected an ending record number of less than 1."_s},
        {u"5"_s, u"3"_s,
         u"You have selected a starting record number greater than the ending record number."_s},
    };
    auto window = openWindow();
    window->optUniverse[1]->setChecked(true);
    for (const Case& c : cases) {
        m_prompter.clear();
        window->txtStart->setText(c.start);
        window->txtEnd->setText(c.end);
        window->cmdExecute->click();
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_EQ(m_prompter.messages()[0].title, u"Tessaron"_s);
        EXPECT_TRUE(m_prompter.messages()[0].text.startsWith(c.messageStart))
            << m_prompter.messages()[0].text.toStdString();
        EXPECT_FALSE(window->JobRunning());
        EXPECT_TRUE(window->cmdExecute->isEnabled());
    }
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"TALYDATA.MDB"_s));
}

TEST_F(BuilderWindowTest, ADeclinedConfirmationLeavesTheWindowReady)
{
    auto window = openWindow();
    m_prompter.queueAnswer(qv::AnswerNo);
    window->cmdExecute->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages()[0].kind, qv::PromptKind::Critical);
    EXPECT_EQ(m_prompter.messages()[0].buttons, qv::PromptButtons::YesNo);
    EXPECT_TRUE(m_prompter.messages()[0].text.startsWith(u"You have selected to create a new database."_s));
    EXPECT_TRUE(window->cmdExecute->isEnabled());
    EXPECT_EQ(window->cmdExecute->text(), u"Execute"_s);
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"TALYDATA.MDB"_s));
}

TEST_F(BuilderWindowTest, AMergeIsCheckedAndNamesWhatItDeletesBeforeItStarts)
{
    makeNetwork(m_root.path() + u"/other/"_s, {person(u"Owen"_s, u"Olga"_s)});
    makeNetwork(netDir() + u"inner/"_s, {person(u"Inner"_s, u"Ian"_s)});
    writeBytes(netDir() + u"Networks.Lst"_s, "\"" + m_root.path().toUtf8() +
                                                 "/other/\",\"AB\",\"Other\"\r\n\"" + netDir().toUtf8() +
                                                 "inner/\",\"CD\",\"Inner\"\r\n");
    auto window = openWindow();
    window->optUniverse[2]->setChecked(true);
    window->cmdExecute->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.messages()[0].text.contains(u"lies inside it"_s))
        << m_prompter.messages()[0].text.toStdString();
    EXPECT_EQ(m_prompter.messages()[0].buttons, qv::PromptButtons::Ok);

    writeBytes(netDir() + u"Networks.Lst"_s,
               "\"" + m_root.path().toUtf8() + "/other/\",\"AB\",\"Other\"\r\n");
    window = openWindow();
    window->optUniverse[2]->setChecked(true);
    m_prompter.clear();
    m_prompter.queueAnswer(qv::AnswerNo);
    window->cmdExecute->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.messages()[0].text.contains(u"deletes everything in "_s + netDir()))
        << m_prompter.messages()[0].text.toStdString();
    EXPECT_TRUE(window->cmdExecute->isEnabled());
    EXPECT_EQ(usersBySubDir(netDir() + u"MASTER.MDB"_s).size(), 2);
}

// What a job needs is checked before the erase is asked about: a job that cannot run says why and
// asks nothing, and the window stays ready.
TEST_F(BuilderWindowTest, AJobThatCannotRunIsRefusedBeforeTheEraseQuestion)
{
    const struct
    {
        const char* name;
        bool fresh;
        QString file; // taken away
        QString says;
    } cases[] = {
        {"fresh create without MASTER.MDB", true, u"MASTER.MDB"_s,
         u"The database "_s + netDir() + u"MASTER.MDB does not exist. Nothing was changed."_s},
        {"update without TALYDATA.MDB", false, u"TALYDATA.MDB"_s,
         netDir() +
             u"TALYDATA.MDB does not exist; choose 'Create fresh database ...' to make it. Nothing was "
             u"changed."_s},
    };
    const QByteArray master = readBytes(netDir() + u"MASTER.MDB"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(netDir() + u"MASTER.MDB"_s, master);
        ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s).ok());
        ASSERT_TRUE(QFile::remove(netDir() + c.file));
        m_prompter.clear();
        auto window = openWindow();
        window->optFresh[c.fresh ? 0 : 1]->setChecked(true);
        window->cmdExecute->click();
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_EQ(m_prompter.messages()[0].kind, qv::PromptKind::Critical);
        EXPECT_EQ(m_prompter.messages()[0].buttons, qv::PromptButtons::Ok);
        EXPECT_EQ(m_prompter.messages()[0].text.toStdString(), c.says.toStdString());
        EXPECT_TRUE(window->cmdExecute->isEnabled());
        EXPECT_EQ(window->cmdExecute->text(), u"Execute"_s);
        EXPECT_FALSE(QFileInfo::exists(netDir() + u"TALYDATA.JOB"_s));
    }
}

TEST_F(BuilderWindowTest, AnUnsetNetworkFolderStopsBeforeAnythingIsTouched)
{
    setNetDirLine("LASTUSER=QV000001.DIR");
    auto window = openWindow();
    window->cmdExecute->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.messages()[0].text.contains(u"NETDIR"_s))
        << m_prompter.messages()[0].text.toStdString();
    EXPECT_TRUE(window->cmdExecute->isEnabled());
    EXPECT_EQ(window->cmdExecute->text(), u"Execute"_s);
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"TALYDATA.MDB"_s));
}

TEST_F(BuilderWindowTest, OnlyCreateWithUpdateEndsAtOnceAndTurnsTheButtonToClose)
{
    auto window = openWindow();
    window->optFresh[1]->setChecked(true);
    window->chkMultCreateOnly->setChecked(true);
    executeAndWait(*window);
    EXPECT_TRUE(m_prompter.prompts().isEmpty()) << m_prompter.messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(window->lblMessage->text(), u"Status: Database Created."_s);
    EXPECT_EQ(window->lblData->text(), u" 100% "_s);
    EXPECT_EQ(window->lblExecute->text(), u" 100% "_s);
    EXPECT_EQ(window->progDatabase->value(), 100);
    EXPECT_EQ(window->progExecute->value(), 100);
    EXPECT_EQ(window->cmdExecute->text(), u"Close"_s);
    EXPECT_TRUE(window->cmdExecute->isEnabled());
    EXPECT_FALSE(window->JobRunning());
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"TALYDATA.MDB"_s));
    EXPECT_FALSE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));

    // A failing range check still comes first; otherwise Close closes, leaving the settings and
    // the marker for the console.
    window->optUniverse[1]->setChecked(true);
    window->txtStart->setText(u"0"_s);
    window->txtEnd->setText(u"4"_s);
    window->cmdExecute->click();
    EXPECT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(window->isVisible());
    window->txtStart->setText(u"1"_s);
    window->cmdExecute->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(readBytes(programDir() + u"Restore.CVT"_s), QByteArray("\r\n"));
}

TEST_F(BuilderWindowTest, ClosingIsRefusedWhileTheJobRunsAndTheWindowFollowsItsProgress)
{
    QSemaphore release;
    auto window = openWindow([&release](const JobRequest&, LoadProgress& progress) {
        progress.loadingLabel(u"Pass 2, User 4:"_s);
        progress.status(u"Half way"_s);
        progress.databaseProgress(50);
        progress.executeProgress(150); // a range beyond the slots: the bar stays full
        release.acquire();
        JobResult result;
        result.outcome = JobResult::Outcome::Updated;
        return result;
    });
    window->optUniverse[1]->setChecked(true);
    window->txtStart->setText(u"3"_s);
    window->txtEnd->setText(u"9"_s);
    window->chkMaster->setChecked(false);
    window->optFresh[1]->setChecked(true);
    QSignalSpy finished(window.get(), &frmPellaxis::jobFinished);
    window->cmdExecute->click();

    QTRY_COMPARE_WITH_TIMEOUT(window->lblMessage->text(), u"Status: Half way"_s, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->lblData->text(), u" 50% "_s, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->lblLoading->text(), u"Pass 2, User 4:"_s, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->progExecute->value(), 100, 10000);
    EXPECT_TRUE(window->JobRunning());
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(QFileInfo::exists(programDir() + u"Restore.CVT"_s));

    release.release();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_EQ(window->lblMessage->text(), u"Status: Database Updated."_s);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(readBytes(programDir() + u"Restore.CVT"_s), QByteArray("\r\n"));
    EXPECT_EQ(readBytes(programDir() + u"Tessaron.SET"_s), QByteArray("2\r\n1\r\n\"3\",\"9\"\r\n1\r\n0\r\n"));
}

TEST_F(BuilderWindowTest, AFailingJobSaysWhatFailedAndLeavesTheWindowClosable)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s).ok());
    auto window = openWindow([](const JobRequest&, LoadProgress&) {
        JobResult result;
        result.error = u"Loading the history database: the disk went away"_s;
        return result;
    });
    executeAndWait(*window);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages()[0].kind, qv::PromptKind::Critical);
    EXPECT_EQ(m_prompter.messages()[0].text,
              u"The job stopped. Loading the history database: the disk went away"_s);
    EXPECT_TRUE(window->lblMessage->text().startsWith(u"Status: Job failed."_s));
    EXPECT_FALSE(window->JobRunning());
    EXPECT_TRUE(window->cmdExecute->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFileInfo::exists(programDir() + u"Restore.CVT"_s));
}

// What a workstation plants in a user's folder (a link to another user's log, a sparse file of
// 12 GB at a log's name) is named in the closing message; every other log loads, the status
// reads "Database Updated." and UPDATED.DAT is written.
TEST_F(BuilderWindowTest, LogNamesPassedOverAreNamedAndTheUpdateCompletes)
{
    const QDate day(2026, 5, 4);
    const qv::test::LogWriter adams(m_network.userFolder(1));
    const qv::test::LogWriter baker(m_network.userFolder(2));
    const QStringList lines{qv::test::alertDataLine(9, 0, {10, 1}), qv::test::alertDataLine(9, 1, {12, 1})};
    adams.writeAlertLog(day, lines);
    const QString bakers = baker.writeAlertLog(day, lines);
    const QString linked = adams.folder() + qv::test::LogWriter::fileName(qv::AlertLogExtension, day.addDays(1),
                                                                       qv::test::LogNameForm::New);
    ASSERT_TRUE(QFile::link(bakers, linked));
    const QString sparse = adams.folder() + qv::test::LogWriter::fileName(qv::AlertLogExtension, day.addDays(-1),
                                                                       qv::test::LogNameForm::New);
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(12) << 30));
    }

    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + qv::HistoryDbFileName).ok());
    auto window = openWindow();
    window->optFresh[1]->setChecked(true);
    executeAndWait(*window);
    QCoreApplication::processEvents();

    EXPECT_EQ(window->lblMessage->text(), u"Status: Database Updated."_s);
    EXPECT_TRUE(QFileInfo::exists(programDir() + u"UPDATED.DAT"_s));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString told = m_prompter.messages()[0].text;
    EXPECT_TRUE(told.contains(u"2 log name(s) were passed over; what stands there was not read:"_s)) << told.toStdString();
    EXPECT_TRUE(told.contains(u"user 1, 20260505 (20260505.QVL): "_s + linked + u" is a link to "_s + bakers))
        << told.toStdString();
    EXPECT_TRUE(told.contains(u"user 1, 20260503 (20260503.QVL): "_s + sparse +
                              u" is 12 GB, more than the 64 MB a day log may hold here"_s))
        << told.toStdString();
    {
        auto db = qv::Database::open(netDir() + qv::HistoryDbFileName);
        ASSERT_TRUE(db.ok());
        auto loaded = db.value().select(u"SELECT User_Num FROM LoadedLogs ORDER BY User_Num"_s);
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        QList<int> users;
        while (loaded.value().next())
            users << loaded.value().value(0).toInt();
        EXPECT_EQ(users, (QList<int>{1, 2})) << "each user's own log, once";
    }

    qv::test::saveScreenshot(window->grab().toImage(), u"tessaron-passed-over"_s);
    QMessageBox box(QMessageBox::Information, m_prompter.messages()[0].title,
                    qv::MessageBoxText(told), QMessageBox::Ok);
    box.show();
    QCoreApplication::processEvents();
    qv::test::saveScreenshot(box.grab().toImage(), u"tessaron-passed-over-message"_s);
}

// However long the status (a failure names a file and says what to do), the window keeps the
// width it opened with and the status keeps its whole text.
TEST_F(BuilderWindowTest, AStatusOfAnyLengthKeepsTheWindowWidth)
{
    auto window = openWindow();
    QCoreApplication::processEvents();
    const int width = window->width();
    ASSERT_LE(width, 1280);
    const struct
    {
        const char* name;
        QString status;
    } cases[] = {
        {"words", u"Job failed. "_s + u"the history database is damaged "_s.repeated(63)},
        {"a path without blanks", u"/srv/"_s + QString(1995, u'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.status.size(), 2000);
        window->ShowStatus(c.status);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->width(), width);
        EXPECT_LE(window->minimumSizeHint().width(), width);
        EXPECT_EQ(window->lblMessage->text(), u"Status: "_s + c.status);
    }
}

// A damaged history database: the message names the file once, and its note of the damage, and says
// what to do; the engine's own diagnostic is in the message's details alone; the window keeps its
// width.
TEST_F(BuilderWindowTest, ADamagedHistoryDatabaseIsNamedOnceWithTheEnginesWordsInTheDetails)
{
    // A history database of some size, pages of its second half overwritten.
    const QString history = netDir() + qv::HistoryDbFileName;
    ASSERT_TRUE(qv::CreateHistoryDatabase(history).ok());
    {
        auto db = qv::Database::open(history);
        ASSERT_TRUE(db.ok());
        addAlertDays(db.value(), 200, 2);
    }
    overwriteLaterPages(history);
    if (::testing::Test::HasFatalFailure())
        return;
    auto window = openWindow();
    QCoreApplication::processEvents();
    const int width = window->width();
    window->optFresh[1]->setChecked(true);
    executeAndWait(*window);
    QCoreApplication::processEvents();

    ASSERT_EQ(m_prompter.messages().size(), 1);
    const qv::RecordedPrompt told = m_prompter.messages()[0];
    EXPECT_EQ(told.kind, qv::PromptKind::Critical);
    // The file once, and its note of the damage.
    const QString note = QDir::toNativeSeparators(history + u".damaged"_s);
    EXPECT_EQ(told.text.count(QDir::toNativeSeparators(history)) - told.text.count(note), 1) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(u", as %1 notes;"_s.arg(note))) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(u"Restore it from a backup, or create it afresh"_s)) << told.text.toStdString();
    for (const QString& engine : {u"*** in database main ***"_s, u"out of order"_s}) {
        EXPECT_FALSE(told.text.contains(engine)) << told.text.toStdString();
        EXPECT_TRUE(told.details.contains(engine)) << told.details.toStdString();
    }
    EXPECT_FALSE(window->lblMessage->text().contains(u"out of order"_s));
    EXPECT_EQ(window->width(), width);
    EXPECT_LE(window->minimumSizeHint().width(), width);

    qv::test::saveScreenshot(window->grab().toImage(), u"tessaron-damaged-database"_s);
    QMessageBox box(QMessageBox::Critical, told.title, qv::MessageBoxText(told.text), QMessageBox::Ok);
    box.setDetailedText(told.details);
    box.show();
    QCoreApplication::processEvents();
    qv::test::saveScreenshot(box.grab().toImage(), u"tessaron-damaged-database-message"_s);
}

// Days that the disk cannot take, whether a write meets the full disk or only the commit's sync
// does (as on a network folder): each day's line names the row or commit it could not write,
// TALYDATA.MDB and the system's reason; the engine's words are only in the details, once; no day
// is loaded.
TEST_F(BuilderWindowTest, DaysOnAFullDiskNameTheHistoryDatabaseAndTheSystemsReason)
{
    const QString history = netDir() + qv::HistoryDbFileName;
    ASSERT_TRUE(qv::CreateHistoryDatabase(history).ok());
    for (int user = 1; user <= 2; ++user) {
        const qv::test::LogWriter logs(m_network.userFolder(user));
        for (int day = 4; day <= 5; ++day)
            logs.writeAlertLog(QDate(2026, 5, day), {qv::test::alertDataLine(9, 0, {40, 1, 1})});
    }
    const struct
    {
        qv::WriteStep step;
        QString engine;
    } cases[] = {{qv::WriteStep::Write, u"database or disk is full"_s},
                 {qv::WriteStep::Sync, u"disk I/O error"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine.toStdString());
        m_prompter.clear();
        auto window = openWindow();
        window->optFresh[1]->setChecked(true);
        window->chkMaster->setChecked(false);
        {
            const qv::test::DatabaseWriteFault full(c.step, ENOSPC, qv::HistoryDbFileName);
            executeAndWait(*window);
            EXPECT_GT(full.failed(), 0);
        }
        ASSERT_EQ(m_prompter.messages().size(), 1);
        const qv::RecordedPrompt told = m_prompter.messages()[0];
        EXPECT_EQ(told.kind, qv::PromptKind::Exclamation);
        const QStringList lines = told.text.split(QChar(13));
        const QString reason =
            u": Cannot write "_s + QDir::toNativeSeparators(history) + u": No space left on device"_s;
        for (const QString& day :
             {u"user 1, 20260504 (20260504.QVL): "_s, u"user 2, 20260505 (20260505.QVL): "_s}) {
            const auto line = std::find_if(lines.begin(), lines.end(),
                                           [&day](const QString& l) { return l.startsWith(day); });
            ASSERT_NE(line, lines.end()) << told.text.toStdString();
            EXPECT_TRUE(line->endsWith(reason)) << line->toStdString();
        }
        EXPECT_FALSE(told.text.contains(c.engine)) << told.text.toStdString();
        EXPECT_EQ(told.details.count(c.engine), 1) << told.details.toStdString();
        EXPECT_TRUE(window->lblMessage->text().startsWith(u"Status: Database Updated with problems: "_s))
            << window->lblMessage->text().toStdString();
        auto db = qv::Database::openReadOnly(history);
        ASSERT_TRUE(db.ok());
        EXPECT_EQ(db.value().value(u"SELECT count(*) FROM AlertSystem"_s).value().toInt(), 0);
    }
}

// Settings that cannot be saved as the window closes are said, naming the file and the reason;
// the old file stays and the window closes all the same.
TEST_F(BuilderWindowTest, SettingsThatCannotBeSavedAreSaidAndTheWindowCloses)
{
    const QByteArray before("2\r\n1\r\n\"3\",\"9\"\r\n1\r\n0\r\n");
    writeBytes(programDir() + u"Tessaron.SET"_s, before);
    auto window = openWindow();
    window->txtEnd->setText(u"12"_s);
    {
        const qv::test::WriteFault full(qv::WriteStep::Sync, ENOSPC, u"Tessaron.SET"_s);
        EXPECT_TRUE(window->close());
    }
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages()[0].kind, qv::PromptKind::Exclamation);
    EXPECT_TRUE(m_prompter.messages()[0].text.endsWith(u"Cannot write "_s + programDir() +
                                                       u"Tessaron.SET: No space left on device"_s))
        << m_prompter.messages()[0].text.toStdString();
    EXPECT_EQ(readBytes(programDir() + u"Tessaron.SET"_s), before);
    EXPECT_TRUE(QFileInfo::exists(programDir() + u"Restore.CVT"_s));
}

// A job that loaded everything but could not write its time stamp is not told as a plain success.
// A file the job could not write at its end, the stamp or the check note beside the history
// database, is a warning: the history itself was loaded.
TEST_F(BuilderWindowTest, AStampOrCheckNoteThatCouldNotBeWrittenIsAWarning)
{
    const struct
    {
        const char* name;
        std::function<void(JobResult&)> fail;
        QString shown;
    } cases[] = {
        {"stamp",
         [](JobResult& result) { result.stampErrors = {u"Cannot write /net/UPDATED.DAT: No space left on device"_s}; },
         u"UPDATED.DAT could not be written: Cannot write /net/UPDATED.DAT: No space left on device"_s},
        {"both stamps, each named",
         [](JobResult& result) {
             result.stampErrors = {u"Cannot write /net/UPDATED.DAT: No space left on device"_s,
                                   u"/program/UPDATED.DAT is a named pipe, not a file"_s};
         },
         u"UPDATED.DAT could not be written: Cannot write /net/UPDATED.DAT: No space left on device\r\r"
         u"UPDATED.DAT could not be written: /program/UPDATED.DAT is a named pipe, not a file"_s},
        {"check note",
         [](JobResult& result) { result.load.checkNoteError = u"/net/TALYDATA.CHK is a named pipe, not a file"_s; },
         u"The note that spares the next update the check of the whole history database could not be written: "
         u"/net/TALYDATA.CHK is a named pipe, not a file"_s},
    };
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s).ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompter.clear();
        auto window = openWindow([&c](const JobRequest&, LoadProgress&) {
            JobResult result;
            result.outcome = JobResult::Outcome::Updated;
            c.fail(result);
            return result;
        });
        window->optFresh[1]->setChecked(true);
        executeAndWait(*window);
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_EQ(m_prompter.messages()[0].kind, qv::PromptKind::Exclamation);
        EXPECT_EQ(m_prompter.messages()[0].text, c.shown);
        EXPECT_EQ(window->lblMessage->text(), u"Status: Database Updated."_s);
    }
}

// The program folder's UPDATED.DAT and Tessaron.SET are written only as the rule of saves lets
// them be: a link to a file elsewhere that is not this account's own, a link to a pipe, a device
// or nothing, a pipe, a socket or a device at the name is named once, where the window tells of the
// save (the job's closing box, the box as the window closes), and left as it stood with all it
// leads to. The job's status stays "Database Updated."; the caption never shows what such a link
// leads to as the time of the last update.
TEST_F(BuilderWindowTest, AStampOrSettingsFileTheRuleOfSavesRefusesIsNamedOnceAndLeftAsItStood)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + qv::HistoryDbFileName).ok());
    const QString elsewhere = m_root.path() + u"/elsewhere"_s;
    const auto told = [this](const QString& lead, const QString& refusal) {
        qsizetype count = 0;
        for (const QString& text : m_prompter.messageTexts())
            count += text.contains(lead) && text.contains(refusal) ? 1 : 0;
        return count;
    };
    for (const qv::test::StandingCase& c : qv::test::standingCases()) {
        SCOPED_TRACE(c.name);
        {
            m_prompter.clear();
            const qv::test::StandingAtName standing(c.at, programDir() + u"UPDATED.DAT"_s, elsewhere);
            const qv::test::PipeDeadline deadline(standing.pipes(), std::chrono::seconds(60));
            auto window = openWindow();
            EXPECT_EQ(window->windowTitle(), u"Tessaron"_s);
            window->optFresh[1]->setChecked(true);
            executeAndWait(*window);
            EXPECT_EQ(told(u"UPDATED.DAT could not be written: "_s, standing.refusal()), 1)
                << m_prompter.messageTexts().join(u"\n---\n"_s).toStdString();
            EXPECT_EQ(window->lblMessage->text(), u"Status: Database Updated."_s);
            EXPECT_TRUE(readBytes(netDir() + u"UPDATED.DAT"_s).contains("DB Updated Last: "));
            EXPECT_TRUE(standing.changes().isEmpty()) << standing.changes().join(u'\n').toStdString();
            window.reset();
        }
        {
            m_prompter.clear();
            auto window = openWindow();
            const qv::test::StandingAtName standing(c.at, programDir() + u"Tessaron.SET"_s, elsewhere);
            const qv::test::PipeDeadline deadline(standing.pipes());
            EXPECT_TRUE(window->close());
            EXPECT_EQ(told(u"The settings of this window could not be saved for the next start."_s,
                           standing.refusal()),
                      1)
                << m_prompter.messageTexts().join(u"\n---\n"_s).toStdString();
            EXPECT_TRUE(standing.changes().isEmpty()) << standing.changes().join(u'\n').toStdString();
        }
    }
}

// A link of the account's own to a stamp of its own elsewhere is written where the stamp stands,
// and shown in the caption at the next start; a link to another account's stamp is not shown and
// is named.
TEST_F(BuilderWindowTest, TheCaptionShowsAStampOnlyThroughALinkTheJobWritesThrough)
{
    const QString own = m_root.path() + u"/own/UPDATED.DAT"_s;
    writeBytes(own, "\"        DB Updated Last: 05/01/2026 08:00:00\"\r\n");
    ASSERT_TRUE(QFile::link(own, programDir() + u"UPDATED.DAT"_s));
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + qv::HistoryDbFileName).ok());
    {
        auto window = openWindow();
        EXPECT_EQ(window->windowTitle(), u"Tessaron        DB Updated Last: 05/01/2026 08:00:00"_s);
        window->optFresh[1]->setChecked(true);
        executeAndWait(*window);
    }
    EXPECT_TRUE(QFileInfo(programDir() + u"UPDATED.DAT"_s).isSymLink());
    EXPECT_EQ(readBytes(own), readBytes(netDir() + u"UPDATED.DAT"_s));
    EXPECT_NE(readBytes(own), "\"        DB Updated Last: 05/01/2026 08:00:00\"\r\n");
    if (!qv::test::asSuperUser())
        return;
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), qv::test::Nobody, qv::test::NoGroup), 0);
    m_prompter.clear();
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), u"Tessaron"_s);
    EXPECT_EQ(m_prompter.messageTexts(),
              QStringList{programDir() + u"UPDATED.DAT is a link to "_s + own +
                          u", which no save follows, as "_s + own +
                          u" belongs to nobody, not to root, which runs this program. The time of the last update "
                          u"is not shown."_s});
}

} // namespace
