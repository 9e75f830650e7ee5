#pragma once

#include "common/Language.h"
#include "common/Result.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvanta {

// A day as the archive lists and compares it: "YYYY/MM/DD", so that text order is date order.
QString archiveDateText(const QDate& day);

// Log files are the alert logs (*.QVL) and activity logs (*.QVT) of a user folder, named in any
// letter case; their date is the day of their last change. The temporary files of saves in
// progress or killed (see qv::isTemporaryFileName) are never logs.
bool isArchivableLogName(const QString& fileName);

// The folder of user n below netDir, and its path relative to NETDIR ("QV000007.DIR",
// "001000/QV001001.DIR").
QString archiveUserFolder(const QString& netDir, int userNumber);
QString archiveUserRelativeFolder(int userNumber);

// The dates of the logs of users 1 to userCount, once each, in date order; today's logs are
// being written and are left out, and so are names of logs that are not ordinary files (see
// runArchive). progress(n) is called after user n.
QStringList listLogDates(const QString& netDir, int userCount, const QDate& today,
                         const std::function<void(int)>& progress = {});

// The backup folder below a location: location, a separator when it has none, "QVBackup/".
// Blanks around the location are ignored; "~" or a location beginning "~/" lies in the home
// folder (see typedFolder); an empty location gives an empty text.
QString backupFolderOf(const QString& location);

// A name for the backup of fileName in a backup folder that never replaces an older backup:
// the name itself when free, else the name with the log's year before its extension
// (TALY123-2025.QVL), else with a number added (TALY123-2025-2.QVL).
QString freeBackupName(const QString& folder, const QString& fileName, int year);

struct ArchiveRequest
{
    QString netDir;
    int userCount = 0;
    QString lastDate; // archiveDateText of the last day to archive
    QString location; // backup location; empty for none
    QDate today;      // logs of this day are never archived
    QString logPath;  // Archive.log to append to; empty for none
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Deletes a log; the failure names it and gives the system's reason (a workstation holds it,
    // the folder is read-only). removeLog deletes it through its folder, never through a link.
    std::function<qv::Status(const QString&)> removeFile = removeLog;

    static qv::Status removeLog(const QString& path);
};

// A name of a log in the date range that is not an ordinary file, which the run leaves in place.
struct LeftInPlace
{
    enum class Kind
    {
        Link,
        Pipe,
        Folder,
        Other, // a device or a socket
    };
    QString log; // relative to NETDIR ("QV000002.DIR/20260101.QVL")
    Kind kind;
    QString what; // "a link to <target>", "a named pipe, not a file", "a folder"
};

// A user folder or thousand folder the archive may not write: a level below NETDIR that is a link
// (wherever it leads), or that cannot be opened. Nothing below it is copied or deleted.
struct RefusedFolder
{
    QString level;   // the level that keeps it from being written
    QString refusal; // names the level and why ("<path> is a link to <target>")
    int logs = 0;    // the logs in the date range a reader still finds through it once the run is
                     // over, all left in place (another user's own logs there went with that user)
};

struct ArchiveOutcome
{
    bool testFileFailed = false; // the backup location cannot be written; nothing was touched
    QString backupFolder;
    int copied = 0;
    int deleted = 0;
    // The logs due to be archived that are still in their user folders (their backup or their
    // delete failed), relative to NETDIR ("QV000002.DIR/20260101.QVL"), in the order met.
    QStringList notMoved;
    // The names of logs in the date range that are links, named pipes or folders: never copied or
    // deleted, nothing is followed.
    QList<LeftInPlace> leftInPlace;
    // The folders the run may not write, once each in the order met (a thousand folder once for
    // all its users).
    QList<RefusedFolder> refusedFolders;
    QString failure;      // the last failure met ("Could not copy files." / "Could not delete files.")
    QString failureCause; // what the system said of the last failed copy or delete, naming the file
    QString logError;     // why Archive.log could not be written, naming it; empty when it was
};

// Backs up (when a location is given) and deletes every log of users 1 to userCount whose date
// is not after lastDate and not today. A log whose backup failed stays in place. A name of a log
// in that range that is a link, a named pipe or a folder (dated by the name itself) is neither
// copied nor deleted nor followed: it is listed in leftInPlace and Archive.log gets
// "Left in place: <path> is <what>". A user folder is NETDIR's own, reached as every write below
// NETDIR reaches its folder: one whose folder or thousand folder is a link is not written at all
// (see refusedFolders), and Archive.log gets "Left in place: " and its refusedFolderLine. Only
// ordinary files are copied, and logs are removed through their folder (qv::removeFile).
// Archive.log gets the run's lines. progress(n) is called after user n.
ArchiveOutcome runArchive(const ArchiveRequest& request, const std::function<void(int)>& progress = {});

// What a failed run with a backup location did: how many logs were moved into the backup folder,
// and which logs were not (the first few by name, then how many more), for the closing message;
// empty for a run that did not fail or had no location.
QString movedLogsReport(const ArchiveOutcome& outcome);

// The closing message's line on the logs left in place, by kind ("2 logs dated up to 2026/01/01
// were left in place, as they are not files: 1 link, 1 folder."); empty when there were none.
QString leftInPlaceReport(const ArchiveOutcome& outcome, const QString& lastDate);

// What the closing message and Archive.log say of a folder the run may not write: its refusal,
// and how many logs dated up to lastDate were left in place there.
QString refusedFolderLine(const RefusedFolder& folder, const QString& lastDate);

// QVARCH.Set in the program folder: the backup location the window offers; empty when the file
// is missing, and when it is there but cannot be read (one over its bound too), which *unread
// then says.
QString readArchiveLocation(const QString& programDir, QString* unread = nullptr);
qv::Status saveArchiveLocation(const QString& programDir, const QString& location);

} // namespace corvanta
