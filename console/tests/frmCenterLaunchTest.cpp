/*
 * Tests the console window's program launch buttons, its network-list selector and switching to
 * another network. The fixture writes three users and reads the current NETDIR. `startConsole`
 * swaps the program starter for one that only records what it was asked to run. `standIn` and
 * `startedFile` cover the tests that swap in the detached starter and need a real process to leave
 * its marker. Each test then checks the window state, QVNET.INI values, files in the program
 * folder and the prompter's recorded messages.
 */
#include "ConsoleFixture.h"
#include "tests/support/ReadValue.h"
#include "RosterQueries.h"
#include "common/IniFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/StandInProgram.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

class frmCenterLaunchTest : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        // Three users, so row 1 is the second user and writes QV000002.DIR as LASTUSER when
        // launched.
        ASSERT_TRUE(network->writeUsers(users(3)).ok());
        // Kept so the list can name the current network as "Here", and so a refused switch can be
        // shown to leave NETDIR as it was.
        m_netDir = qv::test::valueOf(qv::IniFile(qvnetIni()).read(u"MAIN"_s, u"NETDIR"_s));
    }

    void startConsole()
    {
        // start() returns null when the start fails; joining the prompter's texts shows why in the
        // failure.
        ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        // Set only after start(), as the window exists only then; every later launch is recorded
        // in m_started instead of being run, unless a test installs detachedStarter().
        window->setProgramStarter([this](const QString& program, const QString&) {
            m_started << program;
            return true;
        });
    }

    // A stand-in for a program that leaves a file named after itself in the program folder.
    void standIn(const QString& name)
    {
        ASSERT_TRUE(
            qv::writeStandInProgram(network->programDir() + name, "touch " + name.toUtf8() + ".started"));
    }
    bool startedFile(const QString& name)
    {
        return QTest::qWaitFor([&] { return QFile::exists(network->programDir() + name + u".started"_s); },
                               5000);
    }

    // Four networks: East and West with their user databases, this one, and one whose folder is
    // gone.
    void writeNetworkList()
    {
        // East and West get a copy of the user database so a switch to them can open it; the gone
        // folder is never made.
        for (const QString& folder : {eastDir(), westDir()}) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::copy(network->masterPath(), folder + u"Master.Mdb"_s));
        }
        // List rows in order: 0 East, 1 this network, 2 West, 3 Gone; tests select them by these
        // row numbers.
        writeFile(network->iniDir() + u"QVNET.LST"_s,
                  {u"\""_s + eastDir() + u"\",\"East\",\"Acme\",\"J Doe\",\"East.bmp\""_s,
                   u"\""_s + m_netDir + u"\",\"Here\",\"Home Co\",\"H User\",\"\""_s,
                   u"\""_s + westDir() + u"\",\"West\",\"Widgets\",\"A Roe\",\"West.bmp\""_s,
                   u"\""_s + goneDir() + u"\",\"Gone\",\"Lost Co\",\"G One\",\"\""_s});
    }
    // The trailing separator matters: NETDIR is compared with westDir() as is, and the refusal
    // message appends Master.Mdb straight to goneDir().
    QString eastDir() const { return tempPath() + u"/east/"_s; }
    QString westDir() const { return tempPath() + u"/west/"_s; }
    QString goneDir() const { return tempPath() + u"/gone/"_s; }

    QString iniValue(const QString& key) const { return qv::test::valueOf(qv::IniFile(qvnetIni()).read(u"MAIN"_s, key)); }

    QString m_netDir;
    // Programs the recording starter was asked for, in order.
    QStringList m_started;
};

TEST_F(frmCenterLaunchTest, TheNetworkListFillsTheSelector)
{
    writeNetworkList();
    startConsole();
    EXPECT_FALSE(window->cmdDatabase->isHidden());
    // All four listed networks are offered, the one whose folder is gone included.
    ASSERT_EQ(window->listSwitch->count(), 4);
    EXPECT_EQ(window->listSwitch->item(0)->text(), u"J Doe   Acme   East"_s);
    EXPECT_EQ(window->lblDatabase->text(), u"Current database: Home Co"_s);
    EXPECT_TRUE(window->panelSwitch->isHidden());
    // The Switch button stays disabled until a row is chosen through listSwitch_Click.
    EXPECT_FALSE(window->cmdSwitch->isEnabled());

    QTest::mouseClick(window->Label3[1], Qt::LeftButton);
    EXPECT_TRUE(window->panelSwitch->isVisible());
    window->listSwitch->setCurrentRow(2);
    window->listSwitch_Click();
    EXPECT_TRUE(window->cmdSwitch->isEnabled());
    window->cmdSClose->click();
    EXPECT_TRUE(window->panelSwitch->isHidden());
}

TEST_F(frmCenterLaunchTest, WithoutAListOrWithAnEmptyOneNoSelectorOpens)
{
    // SetUp writes no QVNET.LST, so the database button stays hidden and no current database is
    // named.
    startConsole();
    EXPECT_TRUE(window->cmdDatabase->isHidden());
    EXPECT_TRUE(window->lblDatabase->text().isEmpty());

    // The window is dropped before the empty list is written, so the next start reads it.
    window.reset();
    writeFile(network->iniDir() + u"QVNET.LST"_s, {});
    startConsole();
    EXPECT_FALSE(window->cmdDatabase->isHidden());
    window->cmdDatabase_Click();
    EXPECT_TRUE(window->panelSwitch->isHidden());
}

TEST_F(frmCenterLaunchTest, LaunchStartsTheProgramAndMinimises)
{
    standIn(AnalysisProgram);
    startConsole();
    window->setProgramStarter(detachedStarter());
    window->setCurrentUserRow(1);
    ASSERT_TRUE(window->cmdLaunch[0]->isEnabled());
    window->cmdLaunch[0]->click();
    EXPECT_TRUE(startedFile(AnalysisProgram));
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(iniValue(u"LASTUSER"_s), u"QV000002.DIR"_s);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(frmCenterLaunchTest, ARunningProgramComesToTheFrontInsteadOfASecondCopy)
{
    standIn(AnalysisProgram);
    standIn(VerifierProgram);
    startConsole();
    for (const int index : {0, 2}) {
        const QString program = launchProgramName(index);
        SCOPED_TRACE(program.toStdString());
        // Holding the lock under the program's instance name plays a running copy; the click must
        // ask it to show instead of starting one.
        std::unique_ptr<qv::SingleInstance> running =
            qv::SingleInstance::acquire(context.runtimeFolder.path, instanceLockName(program)).value();
        ASSERT_NE(running, nullptr);
        int shown = 0;
        running->setOnShow([&shown] { ++shown; });
        m_started.clear();
        // Cleared first so the minimised state checked below comes from this click.
        window->setWindowState(Qt::WindowNoState);
        window->cmdLaunch_Click(index);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(m_started.isEmpty()) << "no second copy";
        EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(prompter.messages().isEmpty());

        // Once it has ended, the button starts it again.
        running.reset();
        window->cmdLaunch_Click(index);
        EXPECT_EQ(m_started, QStringList{network->programDir() + program});
    }
}

TEST_F(frmCenterLaunchTest, AMissingProgramIsNamedAndTheConsoleStays)
{
    startConsole();
    window->setProgramStarter(detachedStarter());
    window->cmdLaunch_Click(2);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.contains(VerifierProgram));
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(frmCenterLaunchTest, TheBuilderEndsTheConsoleOnlyWithANetworkList)
{
    standIn(BuilderProgram);
    startConsole();
    // Index 3 is the builder; without a network list the console only minimises.
    window->cmdLaunch_Click(3);
    EXPECT_EQ(m_started, QStringList{network->programDir() + BuilderProgram});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);

    writeNetworkList();
    // With a list written, the same click ends the console.
    window->cmdLaunch_Click(3);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(frmCenterLaunchTest, TheRestoreMarkerBringsTheConsoleBack)
{
    startConsole();
    // Maximised first, to show the marker restores to the normal state rather than to the last
    // one.
    window->setWindowState(Qt::WindowMaximized);
    window->setWindowState(Qt::WindowMinimized);
    const QString marker = network->programDir() + u"Restore.CVT"_s;
    writeFile(marker);
    // The marker is consumed by the console; waiting for it to go confirms the restore ran.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(marker); }, 2500));
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
}

TEST_F(frmCenterLaunchTest, SwitchRewritesTheNetworkSettingsAndStartsTheConsoleAnew)
{
    writeNetworkList();
    writeFile(network->programDir() + u"West.bmp"_s, {u"west"_s});
    standIn(ConsoleProgram);
    startConsole();
    window->setProgramStarter(detachedStarter());
    // A roster edit not yet written and an open group.
    ASSERT_TRUE(window->Data1->setData(window->Data1->index(0, 0), u"Renamed"_s));
    prompter.queuePath(network->netDir() + u"Team"_s);
    window->cmdWorkShop_Click(2);
    ASSERT_TRUE(window->groupPane().isOpen());

    // Row 2 is West; its bitmap exists, so the switch can be made.
    window->listSwitch->setCurrentRow(2);
    window->listSwitch_DblClick();
    EXPECT_TRUE(startedFile(ConsoleProgram));
    EXPECT_EQ(iniValue(u"NETDIR"_s), westDir());
    EXPECT_EQ(iniValue(u"USERNAME"_s), u"A Roe"_s);
    EXPECT_EQ(iniValue(u"USERCOMPANY"_s), u"Widgets"_s);
    // The chosen network's bitmap is copied over Logo.Bmp.
    EXPECT_EQ(qv::readTextFile(network->programDir() + u"Logo.Bmp"_s, qv::ListFileBound).value(), u"west\r\n"_s);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->groupPane().isOpen());
    auto users = qv::UserDatabase::open(network->masterPath(), qv::Database::Access::ReadOnly);
    EXPECT_EQ(users.value().users().value().value(0).lastName, u"Renamed"_s);
    // The switching console must release its instance lock, or the console it starts would find
    // one running.
    EXPECT_NE(qv::SingleInstance::acquire(context.runtimeFolder.path, qv::ConsoleInstanceLock).value(), nullptr)
        << "the successor finds the one console's lock free";
}

TEST_F(frmCenterLaunchTest, ASwitchThatCannotBeMadeLeavesEverythingAsItWas)
{
    writeNetworkList(); // East.bmp is not in the program folder
    writeFile(network->programDir() + u"Logo.Bmp"_s, {u"old"_s});
    standIn(ConsoleProgram);
    startConsole();
    window->listSwitch->setCurrentRow(0);
    // Row 0 is East, whose East.bmp is missing, so the switch is refused.
    window->cmdSwitch_Click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.contains(u"East.bmp"_s));
    EXPECT_EQ(iniValue(u"NETDIR"_s), m_netDir);
    EXPECT_NE(iniValue(u"USERNAME"_s), u"J Doe"_s);
    EXPECT_EQ(qv::readTextFile(network->programDir() + u"Logo.Bmp"_s, qv::ListFileBound).value(), u"old\r\n"_s);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

// Choosing a listed network whose folder (and so its user database) is gone is refused, naming the
// database: the console would not start on it again, and the way back would be QVNET.INI by hand.
TEST_F(frmCenterLaunchTest, ANetworkWithoutItsUserDatabaseIsRefusedAndNothingChanges)
{
    writeNetworkList();
    writeFile(network->programDir() + u"Logo.Bmp"_s, {u"old"_s});
    standIn(ConsoleProgram);
    startConsole();
    // The exact bytes are kept to prove the refusal rewrote nothing.
    const QByteArray iniBefore = qv::test::readBytes(qvnetIni());
    // Row 3 is the network whose folder, and so its Master.Mdb, does not exist.
    window->listSwitch->setCurrentRow(3);
    window->listSwitch_DblClick();
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"The network %1 cannot be chosen: its user database %1Master.Mdb does not exist. "
                          u"Nothing was changed."_s.arg(goneDir())});
    EXPECT_EQ(qv::test::readBytes(qvnetIni()), iniBefore);
    EXPECT_EQ(qv::readTextFile(network->programDir() + u"Logo.Bmp"_s, qv::ListFileBound).value(), u"old\r\n"_s);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace corvanta
