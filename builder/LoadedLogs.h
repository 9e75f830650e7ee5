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

// A log as the loading job read it: its bytes and what identifies them.
struct ReadLog
{
    QByteArray bytes; // the log's text: its bytes, runs of NUL bytes left out (see TextBytes.h)
    qv::LogIdentity identity; // of that text
    QString path;
    qv::NulRuns nulRuns; // what was left out
};

// How a log noted as loaded compares with what its file holds now.
enum class LogChange
{
    Unchanged, // the bytes loaded, no more and no fewer
    Grown,     // the bytes loaded, and more after them
    Changed,   // fewer bytes, or the part loaded is not the same
};
LogChange compareWithLoaded(const qv::LogIdentity& loaded, const QByteArray& now);

// A listed log of one user and kind as the walk over its days takes it.
struct WalkLog
{
    qv::LogFileEntry listed; // as the listing found it (an old-form log dated by the time it saw)
    qv::LogFileEntry entry;  // dated by the day it is loaded under
    // Placed under a noted day because its size and time are as noted there: it was not read.
    bool asNoted = false;
    // What it held when it was read to compare it with what was loaded and is to be loaded: the
    // walk reads it again when its day comes (one day's logs in memory at a time, not a user's
    // whole backlog) and passes it over when it no longer holds those bytes.
    std::optional<qv::LogIdentity> readAs;
};

// The logs of one user and kind, each under the day it is loaded under, and, by day, the logs
// of loaded days that grew since, each with the note it grew from.
struct PlacedLogs
{
    QList<WalkLog> logs;
    QHash<int, QHash<QString, qv::LogIdentity>> grown;
};

// Places the listed logs of a user (folder, opened for reading) by the notes of what was loaded:
//   - a log whose size and time are as a note of its name gives them is that note's log, under
//     the noted day, and is not read;
//   - otherwise a log of a loaded day that the database notes (a new-form log: the note of its
//     day; an old-form log: every note of its name, whatever day the time zone or a new stamp
//     gives it now) is read and compared with the notes. One that starts with a note's bytes is
//     that note's log and stays under the noted day: the same bytes have their new time noted (a
//     network copied without its times is read once), more bytes have that day loaded again when
//     it is over. An old-form log that starts with no note's bytes is a new day's log under a
//     reused name and loads under the day its time gives it; the rows of the earlier day stay.
//     A log that starts with no note's bytes while its own day was loaded from a note of its name
//     changed after it was loaded: it is named, and the day keeps its rows.
// An empty log, and a note of an empty log, match nothing by their bytes. A log that cannot be
// read is passed over and named. A day without a note (loaded before the notes were kept) is taken
// as loaded.
PlacedLogs placeLogs(LoadJob& job, int user, qv::HistoryDayTable table, const qv::UserFolderToRead& folder,
                     const QList<qv::LogFileEntry>& entries, const QSet<int>& loadedDays);

// Reads a placed log from the user's folder (opened for reading), taking its time from the open
// file before its bytes, so that a write after the read shows in the time noted. A log that is no
// file of the folder by now, cannot be read or is over the day-log bound, and one that changed
// while it was read (it is gone, or the open file dates an old-form log to another day than the
// listing did, or one placed by its noted size and time is no longer so), is passed over and
// named; nullopt then.
std::optional<ReadLog> readWalkLog(LoadJob& job, int user, const qv::UserFolderToRead& folder, const WalkLog& log);

// Names once in the report a log read to be loaded for the user that held runs of NUL bytes (left
// out of what was read, see TextBytes.h); a log only compared with what was loaded is not named.
void nameNulRuns(LoadJob& job, int user, const ReadLog& log);

// Names a log not read for the user; why names the path.
void passOver(LoadJob& job, int user, const QString& why);

} // namespace tessaron
