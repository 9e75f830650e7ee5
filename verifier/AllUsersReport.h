#pragma once

#include "DayLists.h"
#include "LogCheck.h"
#include "LogLoading.h"
#include "ReportTexts.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace qv {
class ReportGrid;
}

namespace vexlor {

// What the all-users check needs; plain values, so the check can run on a worker thread.
struct AllUsersJob
{
    QString netDir;        // NETDIR, local form, ending with '/'
    int userSlotCount = 0; // user numbers 1 to this are visited
    DateWindow window;     // optional first and last days
    qv::Language language; // for the day captions
    LogCheckKey key;
    PauseFn rereadPause; // before the newest logs whose last line had no line end are read again
    qv::LevelStepHook levelStep; // reached inside the opening of each level of a user's path (tests only)
    // The roster's users (user numbers of the rows that hold a user), to name those a thousand
    // folder read for no user holds; nullopt when the user database could not be read.
    std::optional<QSet<int>> roster;
};

// One checked log of a user. The check keeps a log's first detail line and their count; the report reads the others back
// from the log when they are shown, so that memory follows the days, not the failing lines.
struct CheckedDay
{
    QString entry;       // file entry (see FileEntryGap)
    bool newest = false; // its user's newest log
    LogOutcome outcome;
    QString fileName;    // the log read in the user's folder; empty when none was (a name passed over)
    qv::FileStamp stamp; // the opened log's size and time when it was read, to notice a change since
};

struct CheckedUser
{
    int userNumber = 0;
    QList<CheckedDay> days;
    // Why the user's folder is read for no user, or why a folder missing at the listing and there
    // when the logs were read was not read (no days then).
    QString refusal;
    QString folder;          // the user's folder as listed (empty when there is none)
    qv::FileIdentity listed; // its device and inode then: its logs are read only from that folder
    // Read for no user because of its thousand folder: the refusal said of the thousand folder. The
    // thousand folder is named once, in the row of the first user it kept from being read, with the
    // roster's users it holds (refusal); its other users' rows stay plain.
    QString thousandRefusal;
};

// The result of the all-users check: every user number with its logs in the window.
struct AllUsersCheck
{
    QList<CheckedUser> users;
    LogCheckKey key; // to read the detail lines again ...
    QString netDir;  // ... through the user's folder, opened again
};

// Reports the steps of the check: listing the users' logs, then checking them. Called on the
// thread that runs the check.
struct AllUsersProgress
{
    std::function<void()> checking; // the listing is done, the checking begins
    ProgressFn percent;             // of the listing (users), then of the checking (logs)
};

// Lists every user's logs in the window, noting each user's folder (device and inode), then reads
// every listed log to its end and checks it, several at a time. Each reading thread holds at most
// one user's folder open, opened again from NETDIR and read only while it is still the folder that
// was listed: when it is not (swapped for another folder or a link meanwhile), that user's logs
// are named as changed while read, and nothing of the other folder is read. A user whose folder
// was missing at the listing is looked at again once the logs are read: a folder there then that
// holds logs in the window (or one read for no user) is named in the user's row as not checked, so
// that no user is shown without logs only because the listing passed while the folder was away; a
// folder made holding no log in the window (a new user's first login) is no error. A thousand
// folder read for no user is named once, with the roster's users it holds. A name passed over at
// the listing (a link, what is no file, a log over the bound) and a log that cannot be read are
// kept with why; the run goes on. The newest logs whose last line had no line end are read again
// after one pause for them all (see LastLineRule). Touches no grid and no shared state, so a
// window may run it on a worker thread.
AllUsersCheck CheckAllUsers(const AllUsersJob& job, const AllUsersProgress& progress = {});

struct AllUsersOptions
{
    bool failuresOnly = false; // chkFailuresOnly: list failing days only
    bool version = false;      // chkVersion: list every day with its restart lines
    int selectedCount = 0;     // entries of the Selected list, for the column count
};

// Writes the all-users report into grid in one batch: head rows, then a "User n" row for every
// user number (a user whose folder is read for no user in bold dark red, saying why in column 4,
// which turns the status to the failure text) and under it the days the options ask for, a failing or
// unreadable day in bold dark red with its failing and restart lines (or why it could not be read: a name
// passed over, a folder changed while read) in column 4, a day whose last line was still being written with a
// note saying so there, and a day whose log holds no data line with "no data lines" there. A day's later
// detail lines are read back from its log when the grid shows them (a log changed since the check says so).
// Returns whether any log failed (the window beeps once).
bool BuildAllUserReport(qv::ReportGrid& grid, const AllUsersCheck& check, const AllUsersOptions& options,
                        const ReportHeader& header);

} // namespace vexlor
