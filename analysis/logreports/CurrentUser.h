#pragma once

#include "DatabaseDates.h"
#include "DateTexts.h"
#include "LogLists.h"
#include "common/Language.h"
#include "common/Result.h"

#include <QString>
#include <functional>

namespace qv {
class ReportGrid;
}

namespace pellaxis {

// What the current-user set-up reads: the captions of the user labels bound to the user list
// (lblFirstName, lblMiddle, lblLastName, lblSubDir), the folders, and how dates are written.
struct CurrentUserInput
{
    QString firstName;
    QString middleInitial;
    QString lastName;
    QString subDir;
    QString netDir;   // ends with '/'
    QString qvnetIni; // the QVNET.INI the program reads
    DateTexts dates;
    qv::Language language;
};

// The current user, as every log-file report reads it.
struct CurrentUser
{
    QString selectedUserName;    // SelectedUserName, also the caption of lblUser..lblUser4
    QString reportCompany;       // ReportCompany: [MAIN] USERCOMPANY, empty when missing
    QString reportUserName;      // ReportUserName: [MAIN] USERNAME, empty when missing
    QString settingsRefusal;     // why QVNET.INI could not be read for those two; empty when it was
    // The user's Sub_Dir, trimmed, from which every report opens the user's folder again; empty
    // when it is no user folder name or the folder is read for no user. No folder is kept open
    // or named by path between two user actions.
    QString subDir;
    LogList alertLogs;           // listLogs(0)
    LogList activityLogs;        // listLogs(3)
    // What stands at a log's name in the folder and is not listed, each with why (both kinds).
    QStringList passedOver;
    DatabaseDates databaseDates; // UserNumber, UserDbDates, UserDbDateKeys, listLogs(1)
};

struct CurrentUser;

// The editor's side of the set-up: the LoadingUser flag, the busy window, the controls that show
// the user and the step controls.
struct CurrentUserWindow
{
    std::function<void(bool)> setLoadingUser;
    std::function<void(const QString& text)> showBusy; // ShowBusyMessage ("*": no progress bar)
    // Puts the user on the window (names, day lists), once it is read, before the busy window
    // goes and the step controls are refreshed.
    std::function<void(const CurrentUser& user)> showUser;
    std::function<void()> hideBusy;            // HideBusyMessage
    std::function<void()> refreshStepControls; // RefreshStepControls
};

// "First M. Last": the trimmed first name, the middle initial and a full stop when there is one,
// then the last name.
QString displayName(const QString& first, const QString& middle, const QString& last);

// LoadCurrentUser: makes the user the labels show the one whose logs the reports read. Fills
// user, puts the viewer grid back to its empty state with the two prompt lines and reads the
// user's log lists (through the user's folder, opened for this alone) and database days. A Sub_Dir
// that is no user folder name ("QV" + six digits + ".DIR") gives empty lists and a failure naming
// it, and so does a folder read for no user (see qv::userFolderToRead), the failure saying why.
// The user is shown, LoadingUser cleared, the busy window hidden and the step controls refreshed
// on every way out.
qv::Status LoadCurrentUser(const CurrentUserInput& input, CurrentUser& user, qv::ReportGrid& viewer,
                           const CurrentUserWindow& window = {});

// What the window says once the user is chosen of the logs passed over in the user's folder: the
// first few named with why, and how many more; empty when none was.
QString passedOverLogsNotice(const CurrentUser& user);

} // namespace pellaxis
