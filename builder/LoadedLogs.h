#pragma once

#include "common/HistoryDatabase.h"
#include "common/LogFiles.h"
#include "common/Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tessaron {

struct LoadJob;

// A log as the loading job read it: its bytes and what identifies them.
struct ReadLog
{
    QByteArray bytes;
    qv::LogIdentity identity;
};

// Reads a log whole: the time of its last write first, then its bytes, so that a write after the
// read shows in the time noted. Fails, naming the file, when it is missing or cannot be read.
qv::Expected<ReadLog> readLog(const QString& path);

// Why the entry at path, listed among the names that are no files (see qv::ListLogFiles), is not
// read: "Cannot read <path>: it is a named pipe, not a file", or a link that leads nowhere;
// nullopt when an ordinary file stands there by now (the next run reads it).
std::optional<qv::Status> whyNotALog(const QString& path);

// How a log noted as loaded compares with what its file holds now.
enum class LogChange
{
    Unchanged, // the bytes loaded, no more and no fewer
    Grown,     // the bytes loaded, and more after them
    Changed,   // fewer bytes, or the part loaded is not the same
};
LogChange compareWithLoaded(const qv::LogIdentity& loaded, const QByteArray& now);

// A log of a loaded day that grew since: what its file holds now, and the note it was compared
// with.
struct GrownLog
{
    ReadLog now;
    qv::LogIdentity loaded;
};
// The grown logs of one user and kind, by day and file name.
using GrownLogs = QHash<int, QHash<QString, GrownLog>>;

// An old-form log noted as loaded under another day than the listing gives it now, its size or
// time changed since: its rows under the noted day go before it is loaded under its new day.
struct MovedLog
{
    QString fileName;
    qv::LoadedLog noted;
};

// Puts each listed old-form log (whose day comes from its last-write time read in the local time
// zone, so that another zone may give it another day) that the database notes as loaded under
// another day back under the noted day when its size and time are as noted: a log already loaded
// is not loaded again, whatever day the time zone now gives it. One whose size or time changed
// keeps the day it is listed under and is returned in moved. A note counts only while its
// time, read in this time zone, gives the day the log is listed under: an older log of the same
// name (TALY001 of last year) keeps its day and its rows.
QList<qv::LogFileEntry> placeNotedLogs(LoadJob& job, int user, qv::HistoryDayTable table,
                                       const QString& folder, const QList<qv::LogFileEntry>& entries,
                                       QList<MovedLog>& moved);

// Removes the rows of a moved log's noted day, in a unit of the job's transaction, while the
// database still notes the log as it was found.
void removeMovedDay(LoadJob& job, int user, qv::HistoryDayTable table, const MovedLog& log);

// Looks at each listed log of a loaded day (loadedDays) that the database notes as loaded: one
// whose size and time are as noted is not read. One that differs is read and compared with the
// part that was loaded: a log that grew, its loaded part unchanged, has its day loaded again when
// that day is over; a log that shrank or whose loaded part changed keeps its day's rows and is
// named in the report; one that only got another time has the new time noted. A day without a
// note (loaded before the notes were kept) is taken as loaded.
GrownLogs findGrownLogs(LoadJob& job, int user, qv::HistoryDayTable table, const QString& folder,
                        const QList<qv::LogFileEntry>& entries, const QSet<int>& loadedDays);

} // namespace tessaron
