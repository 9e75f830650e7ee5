/*
 * Sets up the current user whose logs the log-file reports read: the display name, the company and
 * user name from QVNET.INI, the alert and activity log lists from the user's folder, and the
 * database days. LoadCurrentUser drives the window through the CurrentUserWindow callbacks, with
 * SetUpScope running the closing calls on each return, and leaves the viewer holding the two
 * prompt lines.
 */
#include "CurrentUser.h"

#include "LogReportFrame.h"
#include "UserLogFolder.h"
#include "common/IniFile.h"
#include "common/files/UserFolders.h"
#include "common/report/ReportGrid.h"
#include "shell/PassedOver.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// Shows the user, clears LoadingUser, hides the busy window and refreshes the step controls
// when the set-up ends, however it ends.
class SetUpScope
{
public:
    // Holds references only, so window and user must outlive the scope; each callback is optional
    // and skipped when empty.
    SetUpScope(const CurrentUserWindow& window, const CurrentUser& user) : m_window(window), m_user(user)
    {
        if (m_window.setLoadingUser)
            m_window.setLoadingUser(true);
    }
    // Runs in this order: show the user, clear LoadingUser, hide the busy window, refresh the step
    // controls.
    ~SetUpScope()
    {
        if (m_window.showUser)
            m_window.showUser(m_user);
        if (m_window.setLoadingUser)
            m_window.setLoadingUser(false);
        if (m_window.hideBusy)
            m_window.hideBusy();
        if (m_window.refreshStepControls)
            m_window.refreshStepControls();
    }
    SetUpScope(const SetUpScope&) = delete;
    SetUpScope& operator=(const SetUpScope&) = delete;

private:
    const CurrentUserWindow& m_window;
    const CurrentUser& m_user;
};

// The empty viewer with its two prompt lines, painted.
void showPrompts(qv::ReportGrid& viewer, const qv::Language& language)
{
    // The batch is held for the whole of the painting: reset, both prompt lines and read-only.
    const qv::ReportGrid::Batch painting(viewer);
    resetLogReportViewer(viewer);
    viewer.setText(2, 2, language.text(118, u"You have not run a report yet."_s));
    viewer.setText(2, 4,
                   language.text(119, u"Please go back to one of the analysis tabs and follow the steps."_s));
    viewer.setReadOnly(true);
}

} // namespace

QString displayName(const QString& first, const QString& middle, const QString& last)
{
    // "First", "M", "Last" gives "First M. Last"; an empty middle gives "First Last", and an empty
    // first name leaves a leading blank.
    QString name = first.trimmed();
    if (!middle.trimmed().isEmpty())
        name = name.trimmed() + u' ' + middle.trimmed() + u'.';
    return name.trimmed() + u' ' + last.trimmed();
}

qv::Status LoadCurrentUser(const CurrentUserInput& input, CurrentUser& user, qv::ReportGrid& viewer,
                           const CurrentUserWindow& window)
{
    // Made before user is cleared and filled, so its destructor shows the user as it stands on
    // return, including the empty lists of a refused folder.
    const SetUpScope scope(window, user);
    user = {};
    user.selectedUserName = displayName(input.firstName, input.middleInitial, input.lastName);
    const qv::IniFile qvnet(input.qvnetIni);
    const qv::Expected<QString> company = qv::readIniValue(qvnet, u"MAIN"_s, u"USERCOMPANY"_s);
    const qv::Expected<QString> userName = qv::readIniValue(qvnet, u"MAIN"_s, u"USERNAME"_s);
    user.reportCompany = company ? *company : QString();
    user.reportUserName = userName ? *userName : QString();
    // The company's error wins when both reads fail.
    user.settingsRefusal = !company ? company.error() : !userName ? userName.error() : QString();
    const QString subDir = input.subDir.trimmed();
    if (window.showBusy)
        window.showBusy(input.language.text(179, u"Loading last settings, please wait..."_s) + u'*');
    {
        // Open only while the lists are read.
        const qv::UserFolderToRead folder = qv::userFolderToRead(input.netDir, subDir);
        // On a refused folder the prompts are still painted, and the user keeps the names and
        // company but has subDir empty and no lists.
        if (qv::Status refused = userLogFolderStatus(folder, subDir, u"listed"_s); !refused) {
            showPrompts(viewer, input.language);
            return refused;
        }
        user.subDir = subDir;
        user.alertLogs = LoadFileListQVL(folder, input.dates);
        user.activityLogs = LoadFileListQVT(folder, input.dates);
    }
    // Alert-log entries come first, then activity-log ones.
    user.passedOver = user.alertLogs.passedOver + user.activityLogs.passedOver;
    showPrompts(viewer, input.language);
    // A database failure is kept in databaseDates.status; the returned status is ok once the
    // folder was read.
    user.databaseDates = LoadDatabaseDates(input.netDir, subDir, input.dates);
    return {};
}

QString passedOverLogsNotice(const CurrentUser& user)
{
    return passedOverNotice(
        u"Some logs of %1 are passed over and not listed:"_s.arg(user.selectedUserName.trimmed()),
        user.passedOver);
}

} // namespace pellaxis
