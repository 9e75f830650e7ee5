#pragma once

#include "common/HistoryDatabase.h"
#include "common/LogFiles.h"
#include "common/files/TextBytes.h"
#include "common/Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace qv {
struct UserFolderToRead;
}

namespace tessaron {

struct LoadJob;

// A log as the loading job read it: its bytes, what identifies them and the path it was read at.
struct ReadLog
{
    QByteArray bytes; // the log's text: its bytes, runs of NUL bytes left out (see TextBytes.h)
    qv::LogIdentity identity; // of that text
    QString path;
    qv::NulRuns nulRuns; // what was left out
    qv::NulMarks nulMarks; // and where: the lines they cut are not loaded (see DayLogLines.h)
};

// How a log noted as loaded compares with what its file holds now.
enum class LogChange
{
    Unchanged, // the bytes loaded, no more and no fewer
    Grown,     // the bytes loaded, and more after them
    Changed,   // fewer bytes, or the part loaded is not the same
};
LogChange compareWithLoaded(const qv::LogIdentity& loaded, const QByteArray& now);

// A listed log as the notes of what was loaded place it (see placeLogs).
enum class LogFate
{
    New,       // no note is of it: loaded with its day
    Unchanged, // a note's bytes (or its size and time): not read again
    Grown,     // a note's bytes and more after them: its day is loaded again
    Changed,   // its day was loaded from a note of its name, and it no longer starts with those bytes
};

// What the walk does with one user's day of one log kind: the one place that decides it.
//
//   the day's listed logs | notes of the day | the day                   | why
//   ----------------------+------------------+---------------------------+-------------------------------
//   one of them Changed   | some             | Kept: nothing loaded      | a log changed after it was
//                         |                  |                           | loaded is named, not loaded
//   all Unchanged         | some             | Kept: nothing read        | loaded as the logs stand
//   New or Grown ones     | none, but the    | Kept: nothing loaded      | loaded before logs were noted,
//                         | table has rows   |                           | from logs the job does not know
//   New or Grown ones     | any              | NotYet, before it is over | the workstation may still write
//   New or Grown ones     | any              | Load, once it is over     | its listed logs' earlier rows
//                         |                  |                           | replaced, in the list's order
//   none Changed, with    | any              | NotYet, or Load once over | every log of the user is read
//   every log reloaded    |                  |                           | and loaded again once (a history
//                         |                  |                           | of rows no log owns, see
//                         |                  |                           | qv::LogsToReloadTableName)
//
// A day is noted as soon as one of its logs is: a log that writes no row of the table (user
// actions only), one left out because an earlier log of its day wrote rows of the table, and one
// passed over as more than the history can hold are noted too, so that none is read again while
// it stays as noted.
enum class DayFate
{
    Kept,
    NotYet,
    Load,
};
DayFate dayFate(const QList<LogFate>& logs, bool noted, bool rowsWithoutNotes, bool over, bool reloadAll = false);

// A listed log of one user and kind as the walk over its days takes it.
struct WalkLog
{
    qv::LogFileEntry listed; // as the listing found it (an old-form log dated by the time it saw)
    qv::LogFileEntry entry;  // dated by the day it is loaded under
    // Placed under a noted day because its size and time are as noted there: it was not read.
    bool asNoted = false;
    // What it held when it was read to compare it with what was loaded: the walk reads it again
    // when its day comes (one day's logs in memory at a time, not a user's whole backlog) and
    // passes it over when it no longer holds those bytes.
    std::optional<qv::LogIdentity> readAs;
    LogFate fate = LogFate::New;
    // Notes of other spellings of its name that are its own too (see placeLogs): the day it is
    // loaded under loses them, with their rows, when it is loaded.
    QList<qv::LoadedLog> alsoNoted = {};
    // The spelling its note of the day it is loaded under was stored under before it was renamed in
    // letter case (empty: its own): a rename may change the order of the day's logs.
    QString renamedFrom = {};
};

// The logs of one user and kind, each under the day it is loaded under, and the notes of what was
// loaded for the user, by day.
struct PlacedLogs
{
    QList<WalkLog> logs;
    QHash<int, QList<qv::LoadedLog>> notes;
};

// Places the listed logs of a user (folder, opened for reading) by the notes of what was loaded.
// A log is known by its upper-cased name: its notes are those of its spelling and, as it was renamed
// in letter case, those of its former spelling, no longer listed, which move to its spelling; two
// spellings both listed are two logs, each with its own notes. The renamed spelling of a name is one
// with no note of its own (of several, the one whose size and time a note of a spelling gone gives,
// else the first listed); a spelling with notes of its own was not renamed and takes no other's,
// and a note of a spelling still listed is never taken. Where no spelling of a name was renamed, a
// note of a spelling gone of a day a listed spelling is noted for too (an earlier version noted the
// renamed log again) has that day loaded again from the log, and one of another day with the bytes
// of the note the log is placed by (one log noted under two days) is removed with every row it wrote
// and the rows of its day that no listed log wrote, the day's error keys counted again, so that the
// log counts once; any other stays as it is. A day whose logs a rename put in another order (the
// first of them writes the day's rows) is loaded again. Then:
//   - a log whose size and time are as a note of its name gives them is that note's log, under
//     the noted day, Unchanged, and is not read;
//   - a log no note of its name (a new-form log: of its day) knows is New, and so is a new-form
//     log of a day not over yet; neither is read here;
//   - any other log (a new-form log: compared with the note of its day; an old-form log: with
//     every note of its name, whatever day the time zone or a new stamp gives it now) is read. One
//     that starts with a note's bytes is that note's log and stays under the noted day: the same
//     bytes are Unchanged and have their new time noted (a network copied without its times is
//     read once), more bytes are Grown. An old-form log that starts with no note's bytes is a new
//     day's log under a reused name: New under the day its time gives it; the rows of the earlier
//     day stay. A log that starts with no note's bytes while its own day was loaded from a note of
//     its name is Changed, and named.
// An empty log, and a note of an empty log, match nothing by their bytes. A log that cannot be
// read is passed over and named, and is not placed.
PlacedLogs placeLogs(LoadJob& job, int user, qv::HistoryDayTable table, const qv::UserFolderToRead& folder,
                     const QList<qv::LogFileEntry>& entries);

// Reads a placed log from the user's folder (opened for reading), taking its time from the open
// file before its bytes, so that a write after the read shows in the time noted. A log that is no
// file of the folder by now, cannot be read or is over the day-log bound, and one that changed
// while it was read (it is gone, or the open file dates an old-form log to another day than the
// listing did, or one placed by its noted size and time is no longer so), is passed over and
// named; nullopt then.
std::optional<ReadLog> readWalkLog(LoadJob& job, int user, const qv::UserFolderToRead& folder, const WalkLog& log);

// Names a log not read for the user as the job's other lists name a log ("user n, yyyymmdd
// (file)"), followed by why, which names the path.
void passOver(LoadJob& job, int user, const qv::LogFileEntry& log, const QString& why);

// Names once in the report a log read to be loaded for the user that held runs of NUL bytes (left
// out of what was read, see TextBytes.h); a log only compared with what was loaded is not named.
void nameNulRuns(LoadJob& job, int user, const ReadLog& log);

} // namespace tessaron
