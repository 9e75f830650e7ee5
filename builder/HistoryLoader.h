#pragma once

#include "DayBatch.h"
#include "ReadPoints.h"
#include "common/ActivityLog.h"
#include "common/Result.h"
#include "common/files/UserFolders.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tessaron {

// What the loading job reports while it runs. The window connects to it (across threads, so
// implementations must be safe to call from the worker); tests record it.
class LoadProgress
{
public:
    virtual ~LoadProgress() = default;
    // The status line's text (without the "Status: " prefix).
    virtual void status(const QString& text) = 0;
    // Whole percentages, 0 to 100, for the two progress pairs: the users of a pass (database)
    // and the logs of the user being loaded (execute).
    virtual void databaseProgress(int percent) = 0;
    virtual void executeProgress(int percent) = 0;
    // The pass and user being loaded, "Pass 1, User 5:" (the loading label).
    virtual void loadingLabel(const QString& text) { Q_UNUSED(text); }
};

struct LoadOptions
{
    QString netDir;       // NETDIR, local form, ending with '/'
    bool allUsers = true; // optUniverse(0): every slot; otherwise firstUser..lastUser
    int firstUser = 1;
    int lastUser = 0;
    int userSlotCount = 0; // highest user number among the Users rows
    // The number in KEYS.MAX, qv::DefaultKeyCodeLimit (260) when the file is missing: the pairs
    // of an activity line are read until one whose key code is this or more has been read.
    int keyCodeLimit = qv::DefaultKeyCodeLimit;
    bool useAppNames = true; // false when APPS.NO is present
    QDate today;             // days dated today or later are not loaded yet (invalid: the clock's)
    BatchBounds transaction; // when the transaction that holds several user-days is committed
    // Whether the job's claim on the database still holds, asked before every commit and while
    // waiting for a lock (none: the caller keeps other jobs away).
    std::function<qv::Status()> claimCheck;
    // How long one unit waits in all for other programs to leave the database, and the pause
    // between two tries.
    int lockWaitMs = 10 * 60 * 1000;
    int lockPauseMs = 200;
    // Reached at each point of the passes over the user folders (tests only).
    ReadPointHook readPoint;
    // Reached inside the opening of each level of a user's path (tests only).
    qv::LevelStepHook levelStep;
};

// A bound on a wait as the report names it: "10 minute(s)", "2.5 s".
QString LockWaitText(int milliseconds);

struct LoadReport
{
    int daysLoaded = 0;       // logs loaded, alert and activity logs each counting once
    int daysReloaded = 0;     // of those, logs loaded again: they grew since their day was loaded
    int daysSkipped = 0;      // already in the database
    int daysNotYet = 0;       // dated today or later, left for a later run
    QStringList failedDays;   // "user n, yyyymmdd: what failed"; nothing of such a day is kept
    int linesSkipped = 0;     // lines outside the log format, passed over
    QStringList skippedLines; // the first of them: "user n, <file> line k: why"
    // The longest wait for another program to leave the database, and the longest time the job
    // held the write lock at once (for the record; nothing depends on them).
    qint64 longestLockWaitMs = 0;
    qint64 longestLockHoldMs = 0;
    // Logs whose part loaded before has changed since, or that are shorter now: "user n, yyyymmdd
    // (file)". Their day keeps the rows it was loaded with.
    QStringList changedLogs;
    // The names of a log's form that were not read, each with why, naming the path: what stands
    // there and is no file of the user's folder (a link, a folder, a named pipe), a log that cannot
    // be read or is over the day-log bound, a log that changed while it was read, and a log read
    // whose counts are more than the history's columns hold (named once: it is noted): "user n:
    // <why>". Such a name is no day not loaded: the other logs of its day are loaded.
    QStringList passedOverLogs;
    // The logs that hold runs of NUL bytes (a workstation stopped while it wrote them), each once:
    // "user n: <path> holds 63 MB of NUL bytes in 1 run, which are no lines: ...". The NUL bytes
    // were passed over and the lines around them loaded; not a failure.
    QStringList logsWithNulRuns;
    int logsRead = 0; // logs read, to be loaded or to be compared with what was loaded
    // The database engine's own words on the failures of failedDays where they give the system's
    // reason instead (a full disk), each once, for the message's details.
    QStringList failureDetails;
    // The user folders read for no user, as the first pass judged them for the whole job (a link
    // that leads to NETDIR, a thousand folder or another user's folder; a folder that stood there
    // and could not be opened): "user n: <link> leads to <where>: it is read for no user."; none of
    // their logs are loaded.
    QStringList foldersNotRead;
    // The thousand folders read for no user, each judged once for the job (at the first of its
    // users the first pass opened), and those that changed while the job ran (renamed away, put
    // back, swapped), each named once with every roster user of it whose folder the job did not
    // read (qv::thousandFolderWords); none of those users' logs are loaded.
    QStringList thousandFoldersNotRead;
    // The user folders that a later pass did not find as the first pass judged them (another
    // folder, gone, or one that now leads elsewhere or cannot be opened): "user n: <folder>
    // changed while the job read it (<how>): its activity logs (QVT) were not loaded."
    // (qv::folderChangedWords); what the first pass loaded of them stays.
    QStringList foldersChanged;
    // The user folders that were not there at the job's first look and that a later pass found
    // holding logs (a new user's first login during the job): "user n: <folder> appeared while the
    // job ran: its logs are loaded by the next update." (qv::folderAppearedWords). The job had no
    // folder for the user; its logs are left to the next job. Not a failure, unless the user's
    // thousand folder changed while the job ran: such a user is named with it instead.
    QStringList foldersCome;
    // The users deleted from the roster while the job ran, of whom the job could not read all it
    // had found (their logs removed, their folder gone): "user n: <folder>", each once, in place
    // of what was not read of them. What was loaded of them stays. Not a failure.
    QStringList usersDeleted;
    // The logs dated after tomorrow (a workstation whose clock is wrong), left until their day is
    // over, each once: "user n: <path> is dated yyyy-MM-dd (by its name)". Not a failure.
    QStringList logsAhead;
    // Why the note beside the database that spares the next load its whole-file check (see
    // NoteCheckedState) could not be written; empty when it was.
    QString checkNoteError;
};

// Fills TALYDATA.MDB in netDir from every chosen user's alert and activity logs, in two passes.
// Each user-day is written in a savepoint of a transaction that holds several of them (committed
// within the bounds of options.transaction and at the end of every pass); a day that fails is
// rolled back alone and listed in the report, and the job goes on. A day is loaded once, when it is
// over, and its logs noted with the rows each wrote; only a log that grew since its day was loaded,
// the part loaded unchanged, or a new log of a noted day, has its day loaded again, the rows the
// earlier loads of its logs wrote (whatever their dates) replaced and no other log's. Whether a day is loaded, and
// the ids of new names, are decided under the transaction's write lock, so that a second job
// writing to the same file at the same time adds no row twice and gives no id to two names. The
// job waits (without holding a lock) while other programs read the file, and holds the write lock
// about a second at a time. Loading a day again replaces its logs' rows, and the unit that writes a
// day counts the day's error keys afresh, so a second run over the same logs changes nothing, and a
// run stopped at any point (even killed) and then run again gives the database an uninterrupted run
// would. What it reads of the database is the notes of the users' logs and what the days it loads
// need, so a run that finds nothing new reads little of a large file. A file whose notes of loaded
// logs are of an earlier form is upgraded first (upgradeNotes). Fails as a whole when the database or its name lists cannot be opened,
// and when the database file is found damaged: then the job stops at once and writes nothing
// more, and the message names the file and its note of damage and says to restore it or create it
// afresh. A file in the state a note of damage names is refused without being read; one in another
// state (restored in whatever way) is checked whole once, and that check spares the load's own.
qv::Expected<LoadReport> LoadHistoryDatabase(const LoadOptions& options, LoadProgress& progress);

// Brings the notes of loaded logs of the open history database to their present form when they are
// of an earlier one (qv::AddLoadedLogsTable), with the status "Upgrading the notes of loaded logs in
// the history database." and the work's progress on the database bar. Nothing is done otherwise.
qv::Status upgradeNotes(qv::Database& db, LoadProgress& progress);

// What a job says of the history database at path found damaged: the file, the note of the damage
// beside it when there is one (qv::damageNoteOf), what became of the job's writes (`written`, "nothing
// more was written to it") and what to do: restore it from a backup, which the next Update checks
// whole once and takes back when sound, or create it afresh; a journal played back into it since the
// job began is named.
QString DamagedHistoryText(const QString& path, const QString& written);

// How a job shows the whole check of a database whose save was cut short (qv::WholeCheckProgress):
// the status "Checking <file>", the label "Checking the database:" and the database bar.
qv::WholeCheckProgress::Report wholeCheckShownAs(LoadProgress& progress);

} // namespace tessaron
