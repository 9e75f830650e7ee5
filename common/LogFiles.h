#pragma once

#include "Result.h"
#include "common/files/FileIdentity.h"
#include "common/files/FolderWalk.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

class QFileInfo;

namespace qv {

struct UserFolderToRead;
struct NulRuns;
class NulMarks;

// Extensions of the two daily logs of a user.
inline const QString AlertLogExtension = QStringLiteral("QVL");
inline const QString ActivityLogExtension = QStringLiteral("QVT");

// One log in a user folder. Two name forms exist side by side: "TALY" + three-digit day of the
// year (the year from the file's last-write time) and yyyymmdd.
struct LogFileEntry
{
    // "yy-mm-dd" + key, 11 characters: the key is the day of the year as written in an old-form
    // name ("045"), or the century of a new-form name and "*" ("19*").
    QString entry;
    QString fileName; // as found in the folder
    QDate day;        // the day the log covers, with its full year
    // The file's size and last write as the listing found them (an old-form log's day comes from
    // that time); 0 for a name that is no file.
    FileStamp stamp;

    bool isNewForm() const { return entry.endsWith(u'*'); }
    // Data_Date: the day as yyyymmdd.
    int dataDate() const;
    // The caption of the log in lists: "yy-mm-dd  -  " followed by the long date.
    QString label() const;
    // The file rebuilt from the entry in the given folder ("TALY" + key, or century + yymmdd,
    // upper case, the extension given), found without regard to letter case.
    QString path(const QString& folder, const QString& extension) const;
    // The name of that file, as rebuilt (upper case): openUserLog finds it in any letter case.
    QString fileNameFor(const QString& extension) const;
};

// The name a log is known by wherever logs' names are compared or noted: its name upper-cased, as
// the workstations' file system, blind to letter case, knows it. Its spelling tells apart only two
// names of one log that are both in a folder (two logs, see ListLogFiles).
QString logNameKey(const QString& fileName);
// The order of a folder's logs (listUserLogs): by upper-cased name; names that differ only in letter
// case are two logs, ordered by the exact name.
bool logNameOrder(const QString& a, const QString& b);

// The log that a file is, by its name (any letter case, any extension: callers pick the kind),
// or nothing when the name is of neither form, a new-form name is no real date, or an old-form
// file has no last-write time (it does not exist). This is the one place that dates a log;
// every program lists and captions logs through it.
//
// An old-form name TALYddd is dated 1 January plus ddd less one days (day 0 is 31 December of
// the year before; numbers past the year's end run on into the next year), in the year of the
// file's last-write time, or the year before when ddd lies after the day of the year of that
// time: a log closed just after midnight on New Year's Eve belongs to the old year.
std::optional<LogFileEntry> logFileEntry(const QFileInfo& file);
std::optional<LogFileEntry> logFileEntry(const QString& folder, const QString& name);
// The day an old-form name (TALYddd, any extension) stands for by that rule when its last write was
// at lastWrite, read in the local time zone.
QDate oldFormLogDay(const QString& name, const QDateTime& lastWrite);
// The day a log's name stands for by the same rule (an old-form name by lastWrite), from the name
// alone: how a name that is no file (a named pipe, a link) is dated. Nothing for a name of neither
// form.
std::optional<QDate> logNameDay(const QString& name, const QDateTime& lastWrite);

// The logs with the given extension ("QVL" or "QVT") in folder, hidden ones too, sorted by
// upper-cased name (names that differ only in letter case by the exact name, each listed with its
// own fileName). Names of neither form, and new-form names that are no real date, are not
// listed. Names are matched without regard to letter case.
// notFiles, when given, gets the names of a log's form and extension that are not listed because
// they are no files (named pipes, devices, sockets, folders, links that lead nowhere), in the same
// order, each dated as a log of its name would be (an old-form name by the time of what it leads
// to, or of the link itself when it leads nowhere): a reader that says which logs it did not read
// names these with them. Only their names are looked at beyond the listing.
QList<LogFileEntry> ListLogFiles(const QString& folder, const QString& extension,
                                 QList<LogFileEntry>* notFiles = nullptr);

// ---- The logs of a user's folder
//
// A user's logs are listed and read through the handle of the user's folder opened for reading
// (UserFolderToRead, see UserFolders.h), never by a path looked up again, and only as files of
// that folder: a name that is a symbolic link is passed over (a hard link is a file of the folder
// and is read). Everything about a log comes from the file itself: its size, its time (an old-form
// log's day) and its bytes. A day log over its bound (DayLogBound) is passed over too, so that the
// programs agree on which logs there are.

// A name of a log's form and extension that is not read, and why.
struct PassedOverLog
{
    LogFileEntry entry; // dated as a log of its name would be (an old-form name by the name's own
                        // time: a link is not followed)
    // Names the path: "<path> is a link to <target>; a user's logs are read only as files of the
    // user's own folder", "Cannot read <path>: it is a named pipe, not a file", "<path> is 70 MB,
    // more than the 64 MB a day log may hold here; it is not read."
    QString reason;
};

struct UserLogs
{
    QList<LogFileEntry> logs; // ordered as ListLogFiles orders them
    QList<PassedOverLog> passedOver;
};

// The logs with the extension ("QVL" or "QVT", any letter case) of a user's folder opened for
// reading, listed through its handle; nothing for a folder not open (missing, or read for no user).
UserLogs listUserLogs(const UserFolderToRead& folder, const QString& extension);

// One log of a user's folder opened for reading: the file is open (file), and stamp is what the
// open file says of itself. Otherwise status says why, naming the path: a link at the name, what
// is no file, a file that is gone.
struct OpenedLog
{
    FolderHandle file; // the open file (a descriptor closed with the handle)
    QString path;      // the folder's path and the name as found
    FileStamp stamp;
    Status status;
    int error = 0; // the system's error number when the file is not open (ENOENT: nothing there)

    bool ok() const { return file.isOpen(); }
    int fd() const { return file.fd(); }
    // The descriptor, for a reader that takes it over (TextLineReader).
    int release() { return file.release(); }
};

// Opens the log name (found as spelt, else without regard to letter case in the folder's own
// listing) of a user's folder opened for reading, without following a link at the name.
OpenedLog openUserLog(const UserFolderToRead& folder, const QString& name);

// The text of an opened log, up to the day-log bound (see ReadBounds.h): its bytes with runs of
// NUL bytes left out (see TextBytes.h); nul, when given, gets what was left out, and marks where
// (for dayLogLines, DayLogLines.h).
Expected<QByteArray> readUserLog(const OpenedLog& log, NulRuns* nul = nullptr, NulMarks* marks = nullptr);

// The clock hour of an hour index (clock hour + 1) as the notes tables store it: the number with
// a blank before it when not negative, cut to its last two characters (" 9", "13", "-1").
QString clockHourText(int hourIndex);

// The numeric value of a field of a log line: as Val, with a fast path for plain digits.
double logValue(QStringView text);
double logValue(QLatin1StringView bytes);

} // namespace qv
