// The settings pane's group save and its settings wizard.
#include "Corvanta1.h"
#include "GroupSettingsSave.h"
#include "common/GroupFile.h"
#include "common/ProgressThrottle.h"
#include "common/files/Paths.h"
#include "common/ui/frmMessage.h"
#include "frmCenter.h"
#include "frmQuickSet.h"

#include <QCoreApplication>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace corvanta {

// Asks for a group file, reads its member list and writes a snapshot of the pane's settings to
// every member through saveSettingsToGroup, then reports the outcome. A cancelled or
// whitespace-only choice ends here with nothing saved.
void frmCenter::cmdSaveGroup_Click()
{
    const ConsoleState& state = m_module.state;
    const QString chosen =
        m_module.context()
            .prompter
            ->openFileName(m_module.text(89, u"Save these settings to members of which group?"_s),
                           m_module.netDirPath(), m_module.text(214, u"Group Files"_s) + u" (*.grp)"_s)
            .trimmed();
    if (chosen.isEmpty())
        return;

    auto group = qv::GroupFile::open(qv::localPath(chosen), qv::Database::Access::ReadOnly);
    // A file that would not open is carried forward as the members' failure, so the single check
    // below covers both an unopened file and an unreadable member list.
    const qv::Expected<QList<qv::GroupMember>> members = group ? group.value().members() : group.status();
    if (!members) {
        m_module.message(qv::PromptKind::Exclamation, u"No settings were saved: the group file "_s + chosen +
                                                          u" could not be read.\r\r"_s + members.error());
        return;
    }

    // The pane's settings as they are now: the window stays responsive while the members are
    // written, but takes no commands until the save is over.
    const UserSettings settings = m_settings;
    // The window is disabled before processEvents, so no command can start while the wait message
    // paints. It is enabled again only after HideWaitMessage.
    setEnabled(false);
    qv::ShowWaitMessage(m_module.text(215, u"Saving settings to group members..."_s), state.language);
    QCoreApplication::processEvents();
    qv::ProgressThrottle throttle;
    const GroupSaveReport report = saveSettingsToGroup(members.value(), m_module.netDirPath(), settings,
                                                       siteDatabases(state), [&throttle](int percent) {
                                                           qv::SetWaitProgress(percent);
                                                           if (throttle.due())
                                                               QCoreApplication::processEvents();
                                                       });
    qv::HideWaitMessage();
    setEnabled(true);
    // A report that is not ok is shown as an exclamation. groupSaveMessage builds the text from
    // the report and the translated success sentence.
    m_module.message(report.ok() ? qv::PromptKind::Plain : qv::PromptKind::Exclamation,
                     groupSaveMessage(report, m_module.text(91, u"Settings were saved."_s)));
}

// Builds the wizard's services and a read/write link to m_settings, then runs frmQuickSet modally.
// The wait cursor covers only the setup and construction; it is restored before exec, so the
// wizard shows the normal cursor.
void frmCenter::ShowSettingsWizard()
{
    const ConsoleState& state = m_module.state;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    WizardServices services;
    services.programDir = m_module.context().programDir;
    services.languageCode = state.language.code;
    services.prompter = m_module.context().prompter;
    // Without an active language, the product name serves as the message title.
    services.messageTitle = state.language.active() ? state.language.title : u"Corvanta"_s;
    services.profileFolder = m_module.netDirPath();
    services.site = siteDatabases(state);
    WizardPaneLink pane;
    // Both lambdas capture this and work on m_settings directly, so the wizard sees and changes
    // the pane's live settings while exec runs.
    pane.read = [this] { return m_settings; };
    pane.write = [this](const UserSettings& s) {
        // The controls take the values as a user's changes (each changed one marks the pane);
        // values they cannot show stay as the wizard gave them.
        showSettings(s);
        // The assignment comes after showSettings, so m_settings ends as exactly the wizard's
        // values whatever the controls did with them.
        m_settings = s;
    };
    frmQuickSet wizard(services, pane, this);
    QGuiApplication::restoreOverrideCursor();
    wizard.exec();
    // Lets the events left by the closed wizard run before the handler returns.
    QCoreApplication::processEvents();
}

} // namespace corvanta
