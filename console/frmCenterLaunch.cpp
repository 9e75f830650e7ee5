// Starting the other programs, the network selector, and coming back when a program closes.
#include "ConsoleState.h"
#include "Corvanta1.h"
#include "EventHook.h"
#include "Launcher.h"
#include "NetworkList.h"
#include "RestoreWatch.h"
#include "RosterQueries.h"
#include "common/IniFolder.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "frmCenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// Launching the program of button 3 ends the console only when a network list file exists in the
// ini folder.
bool networkListExists(const QString& iniDir)
{
    // A list that is no file was said when the console started.
    return qv::lookAtName(qv::iniFilePath(iniDir, NetworkListFileName)).file();
}

} // namespace

// Buttons 0 and 3 follow what is available, and button 2 is always enabled. Button 1 is neither
// enabled nor connected here.
void frmCenter::connectLaunchPanel(const LaunchAvailability& available)
{
    cmdLaunch[0]->setEnabled(available.analysis);
    cmdLaunch[2]->setEnabled(true);
    cmdLaunch[3]->setEnabled(available.builder);
    // The index is captured by value, so each button reports its own position to cmdLaunch_Click.
    for (int index : {0, 2, 3})
        connect(cmdLaunch[index], &QPushButton::clicked, this, [this, index] { cmdLaunch_Click(index); });

    cmdDatabase->setEnabled(true);
    connect(cmdDatabase, &QPushButton::clicked, this, [this] { cmdDatabase_Click(); });
    // A release on Label3[1] goes through Label3_Click(1) to cmdDatabase_Click, so the label works
    // like the database button.
    EventHook::install(Label3[1], QEvent::MouseButtonRelease, [this](QEvent*) {
        Label3_Click(1);
        return true;
    });
    // Activation covers the keyboard as well as the mouse. Either way the switch button is only
    // enabled; nothing switches yet.
    connect(listSwitch, &QListWidget::itemClicked, this, [this] { listSwitch_Click(); });
    connect(listSwitch, &QListWidget::itemActivated, this, [this] { listSwitch_Click(); });
    // A double click enables the switch button and switches at once.
    connect(listSwitch, &QListWidget::itemDoubleClicked, this, [this] { listSwitch_DblClick(); });
    connect(cmdSwitch, &QPushButton::clicked, this, [this] { cmdSwitch_Click(); });

    // The selector is filled before the restore timer starts.
    LoadNetworkList();

    m_restoreWatch = std::make_unique<RestoreWatch>(m_module.context().programDir);
    // Timer1 is owned by the window and polls the restore watch once a second.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();
}

// The database button is shown, and entries are copied, only when a list is present. Otherwise the
// selector stays empty and cmdDatabase_Click does nothing.
void frmCenter::LoadNetworkList()
{
    const ConsoleState& state = m_module.state;
    const NetworkList list = corvanta::LoadNetworkList(state.IniDir);
    if (!list.present)
        return;
    cmdDatabase->show();
    m_networkEntries = list.entries;
    for (const NetworkEntry& entry : std::as_const(m_networkEntries))
        listSwitch->addItem(networkItemText(entry));
    if (const auto current = currentDatabaseText(m_networkEntries, state.NetDir))
        lblDatabase->setText(*current);
    // The error is shown after the entries are listed, so a partly read list still fills the
    // selector.
    if (!list.error.isEmpty())
        m_module.message(qv::PromptKind::Exclamation, list.error);
}

void frmCenter::cmdLaunch_Click(int index)
{
    if (index < 0 || index >= int(cmdLaunch.size()))
        return;
    // LASTUSER is written before anything else. This happens even when the click then starts
    // nothing because the program name is empty or an instance already runs.
    m_module.WriteIniValue(u"MAIN"_s, u"LASTUSER"_s, lblSubDir->text().trimmed());
    const QString program = launchProgramName(index);
    if (program.isEmpty())
        return; // button 1 hands the customisation disk to the disk-operation window, wired with it
    // A program that runs once per desktop user and already runs comes to the front instead.
    if (const QString lock = instanceLockName(program);
        !lock.isEmpty() && qv::showRunningInstance(m_module.context().runtimeFolder.path, lock)) {
        // The console minimises whether its own program started or a running one was brought
        // forward.
        setWindowState(windowState() | Qt::WindowMinimized);
        return;
    }
    if (const qv::Status started = startProgram(m_module.context().programDir, program, m_starter);
        !started) {
        m_module.message(qv::PromptKind::Exclamation, started.error());
        return;
    }
    setWindowState(windowState() | Qt::WindowMinimized);
    // The result of endConsole is not used: a window with unsaved work can keep the console open
    // here.
    if (index == 3 && networkListExists(m_module.state.IniDir))
        endConsole();
}

void frmCenter::cmdDatabase_Click()
{
    // With no network entries the selector panel is never shown.
    if (m_networkEntries.isEmpty())
        return;
    panelSwitch->show();
    QApplication::beep();
}

void frmCenter::Label3_Click(int index)
{
    // Every other index does nothing.
    if (index == 1)
        cmdDatabase_Click();
}

void frmCenter::listSwitch_Click()
{
    cmdSwitch->setEnabled(true);
}

void frmCenter::listSwitch_DblClick()
{
    cmdSwitch->setEnabled(true);
    cmdSwitch_Click();
}

void frmCenter::cmdSwitch_Click()
{
    const int position = listSwitch->currentRow();
    // The current row is -1 when nothing is selected, which this check turns away.
    if (position < 0 || position >= m_networkEntries.size())
        return;
    const QString programDir = m_module.context().programDir;
    // The successor must be there before anything changes.
    if (!QFileInfo(programPath(programDir, ConsoleProgram)).isExecutable()) {
        m_module.message(qv::PromptKind::Exclamation,
                         u"The console cannot start anew: the program %1 was not found in %2."_s.arg(
                             ConsoleProgram, programDir));
        return;
    }
    // The network is switched only after the successor program is known to be executable. A
    // missing program therefore leaves the network as it was.
    if (const qv::Status switched =
            switchNetwork(m_networkEntries[position], programDir, m_module.state.qvnetIniPath(),
                          m_module.state.MasterDbName);
        !switched) {
        m_module.message(qv::PromptKind::Exclamation, switched.error());
        return;
    }
    panelSwitch->hide();
    // By this point the switch is already done. If the console stays open, the user is told it
    // takes effect after a restart, and the instance is kept.
    if (!endConsole()) {
        m_module.message(
            qv::PromptKind::Information,
            u"The network has been switched. The console works on it once it is started again."_s);
        return;
    }
    m_instance.reset(); // the successor takes over the one console of this desktop user
    if (const qv::Status started = startProgram(programDir, ConsoleProgram, m_starter); !started)
        m_module.message(qv::PromptKind::Exclamation,
                         started.error() + QChar(13) + QChar(13) +
                             u"The network has been switched; start the console again to work on it."_s);
}

void frmCenter::Timer1_Timer()
{
    const RestoreWatch::Tick tick = m_restoreWatch->poll();
    if (tick.restore) {
        // Both minimised and maximised bits are cleared, so the window comes back at its normal
        // size before it is raised.
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        show();
        raise();
        activateWindow();
    }
    // The warning is shown on every tick where poll returns one.
    if (!tick.warning.isEmpty())
        m_module.message(qv::PromptKind::Exclamation, tick.warning);
}

void frmCenter::commitRosterEdit()
{
    // A row edited in the roster's grid (an editor closes into the model when it loses the focus)
    // is written now rather than at the next move.
    if (Data1)
        Data1->submit();
}

// Returns true only when cmdClose_Click really hid the window. The timer is then stopped so no
// poll runs while the application quits.
bool frmCenter::endConsole()
{
    // The pending roster edit is written and the group file closed before the close is attempted.
    commitRosterEdit();
    CloseGroupFile();
    cmdWorkShop[0]->setEnabled(false);
    cmdClose_Click();
    if (isVisible())
        return false; // a window with unsaved work kept the console open
    Timer1->stop();
    QCoreApplication::quit();
    return true;
}

} // namespace corvanta
