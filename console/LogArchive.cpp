#include "LogArchive.h"

#include "DiskPath.h"
#include "common/Dates.h"
#include "common/files/FileCopy.h"
#include "common/files/FileOpen.h"
#include "common/files/FileReplacement.h"
#include "common/ListInput.h"
#include "common/LogFiles.h"
#include "common/files/Paths.h"
#include "common/Strings.h"
#include "common/TextFile.h"
#include "common/files/UserFolders.h"
#include "common/files/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

const QString ArchiveSetFile = u"QVARCH.Set"_s;
const QString CR = QString(QChar(13));
// The logs not moved that a closing message names; the rest it counts.
constexpr qsizetype NotMovedNamed = 10;

struct LogFile
{
    QString name;
    QString date;
    // For a name that is no ordinary file: what it is (see LeftInPlace).
    std::optional<LeftInPlace::Kind> notAFile;
    QString what;
};

// The logs of the user folder open at fd with their dates, listed through its handle before any of
// them is touched. Names of logs that are links, named pipes or folders are listed too, with what
// they are, dated by the day their name stands for (as every reader dates a log that is no file:
// the time of a link or a pipe says nothing of the day it claims), else by the name's own time;
// nothing is followed or opened.
QList<LogFile> logsOf(int fd)
{
    QList<LogFile> logs;
    if (fd < 0)
        return logs;
    QList<QByteArray> entries = qv::folderEntries(fd);
    std::stable_sort(entries.begin(), entries.end(), [](const QByteArray& a, const QByteArray& b) {
        return QFile::decodeName(a).compare(QFile::decodeName(b), Qt::CaseInsensitive) < 0;
    });
    for (const QByteArray& entry : entries) {
        const QString name = QFile::decodeName(entry);
        if (!isArchivableLogName(name))
            continue;
        struct stat info{};
        if (::fstatat(fd, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QDateTime changed = QDateTime::fromSecsSinceEpoch(qint64(info.st_mtim.tv_sec));
        LogFile log{name, archiveDateText(changed.date()), std::nullopt, {}};
        if (!S_ISREG(info.st_mode))
            log.date = archiveDateText(qv::logNameDay(name, changed).value_or(changed.date()));
        if (S_ISLNK(info.st_mode)) {
            log.notAFile = LeftInPlace::Kind::Link;
            log.what = qv::linkKindAt(fd, entry);
        } else if (!S_ISREG(info.st_mode)) {
            log.notAFile = S_ISFIFO(info.st_mode)  ? LeftInPlace::Kind::Pipe
                           : S_ISDIR(info.st_mode) ? LeftInPlace::Kind::Folder
                                                   : LeftInPlace::Kind::Other;
            log.what = qv::notAFileKind(info.st_mode);
        }
        logs.append(log);
    }
    return logs;
}

// The same for the folder at path, links followed: the dates a reader finds there.
QList<LogFile> logsOf(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const qv::FolderHandle handle(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return logsOf(handle.fd());
}

// The year a backup name carries: the year of the day the log covers (an old-form log closed
// after midnight on New Year's Eve belongs to the old year), else of its last change.
int backupYear(const QString& folder, const QString& name)
{
    if (const auto log = qv::logFileEntry(folder, name))
        return log->day.year();
    return QFileInfo(folder + u'/' + name).lastModified().date().year();
}

} // namespace

QString archiveDateText(const QDate& day)
{
    return day.toString(u"yyyy/MM/dd"_s);
}

bool isArchivableLogName(const QString& fileName)
{
    return !qv::isTemporaryFileName(fileName) && (fileName.endsWith(u".QVL"_s, Qt::CaseInsensitive) ||
                                                  fileName.endsWith(u".QVT"_s, Qt::CaseInsensitive));
}

QString archiveUserRelativeFolder(int userNumber)
{
    return qv::localPath(qv::UserDirPath(qv::subDirForNumber(userNumber)));
}

QString archiveUserFolder(const QString& netDir, int userNumber)
{
    return qv::userFolder(netDir, qv::subDirForNumber(userNumber)).value_or(QString());
}

QStringList listLogDates(const QString& netDir, int userCount, const QDate& today,
                         const std::function<void(int)>& progress)
{
    const QString todayText = archiveDateText(today);
    std::set<QString> dates;
    for (int n = 1; n <= userCount; ++n) {
        for (const LogFile& log : logsOf(archiveUserFolder(netDir, n))) {
            if (!log.notAFile && log.date != todayText)
                dates.insert(log.date);
        }
        if (progress)
            progress(n);
    }
    return QStringList(dates.begin(), dates.end());
}

QString backupFolderOf(const QString& location)
{
    const QString trimmed = typedFolder(location.trimmed());
    if (trimmed.isEmpty())
        return {};
    const bool closed = trimmed.endsWith(u'/') || trimmed.endsWith(u'\\');
    return trimmed + (closed ? u""_s : u"/"_s) + u"QVBackup/"_s;
}

QString freeBackupName(const QString& folder, const QString& fileName, int year)
{
    const auto taken = [&folder](const QString& name) {
        return QFileInfo::exists(qv::resolvePath(folder + name));
    };
    if (!taken(fileName))
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    const QString withYear = stem + u'-' + QString::number(year);
    if (!taken(withYear + extension))
        return withYear + extension;
    for (int k = 2;; ++k) {
        const QString candidate = withYear + u'-' + QString::number(k) + extension;
        if (!taken(candidate))
            return candidate;
    }
}

ArchiveOutcome runArchive(const ArchiveRequest& request, const std::function<void(int)>& progress)
{
    ArchiveOutcome outcome;
    outcome.backupFolder = backupFolderOf(request.location);
    const bool backup = !outcome.backupFolder.isEmpty();
    if (backup) {
        const QString folder = qv::localPath(outcome.backupFolder);
        qv::makeFolders(folder); // a failure shows in the test file
        const QString testFile = folder + u"TEST.TMP"_s;
        if (!qv::writeTextLines(testFile, {u"Test File"_s}) || !qv::lookAtName(testFile).file()) {
            outcome.testFileFailed = true;
            return outcome;
        }
    }

    QStringList logLines;
    const auto flushLog = [&] {
        if (request.logPath.isEmpty() || logLines.isEmpty())
            return;
        if (const qv::Status written = qv::appendTextLines(request.logPath, logLines); !written)
            outcome.logError = written.error();
        logLines.clear();
    };
    logLines << u"Archiving data up to: "_s + request.lastDate + QString(60, u'-');
    logLines << (backup ? u"Backup location = "_s + outcome.backupFolder : u"Backup location = None."_s);
    logLines << u"Started: "_s + qv::formatGeneralDate(request.now());
    flushLog();

    const QString todayText = archiveDateText(request.today);
    const auto due = [&](const LogFile& log) { return log.date <= request.lastDate && log.date != todayText; };
    const QString netDir = qv::localPath(request.netDir);
    QList<RefusedFolder>& refused = outcome.refusedFolders;
    QList<QStringList> readThrough; // by refused folder: the paths of its users
    for (int n = 1; n <= request.userCount; ++n) {
        const QString relative = archiveUserRelativeFolder(n);
        // The user's folder as the copies and removals reach it: a link at it or at its thousand
        // folder keeps the run out of it, whatever it leads to.
        const qv::WriteFolder folder = qv::openFolderForWriting(netDir + relative);
        if (!folder.status && folder.error != ENOENT && folder.error != ENOTDIR) {
            if (refused.isEmpty() || refused.last().level != folder.refusedAt) {
                refused.append({folder.refusedAt, folder.status.error(), 0});
                readThrough.append(QStringList());
            }
            readThrough.last() << netDir + relative;
        }
        const QString userFolder = folder.status ? folder.path : QString();
        const int folderFd = folder.status ? folder.handle.fd() : -1;
        const QString backupUserFolder = qv::localPath(outcome.backupFolder) + relative + u'/';
        // Listed, dated and read through the handle of the folder judged above, never by a path
        // looked up again.
        for (const LogFile& log : logsOf(folderFd)) {
            if (!due(log))
                continue;
            const QString logPath = netDir + relative + u'/' + log.name;
            const QString sourcePath = userFolder + u'/' + log.name;
            if (log.notAFile) {
                outcome.leftInPlace.append({relative + u'/' + log.name, *log.notAFile, log.what});
                logLines << u"Left in place: "_s + logPath + u" is "_s + log.what;
                continue;
            }
            if (backup) {
                qv::makeFolders(backupUserFolder); // only users with something to keep get one
                const int year = backupYear(userFolder, log.name);
                const QString target = backupUserFolder + freeBackupName(backupUserFolder, log.name, year);
                // A log over its bound is not copied, and so stays: the line after the failure says why.
                if (const qv::Status copied = qv::copyFileKeepTimeAt(folderFd, QFile::encodeName(log.name), sourcePath,
                                                                     target, qv::userFileBound(log.name));
                    !copied) {
                    outcome.failure = u"Could not copy files."_s;
                    outcome.failureCause = copied.error();
                    outcome.notMoved << relative + u'/' + log.name;
                    logLines << u"Failure:  Attempt to copy from"_s + logPath + u" -> "_s + target;
                    logLines << u"Not copied: "_s + copied.error();
                    continue;
                }
                ++outcome.copied;
                logLines << u"Copied from"_s + logPath + u" -> "_s + target;
            }
            if (const qv::Status removed = request.removeFile(sourcePath); !removed) {
                outcome.failure = u"Could not delete files."_s;
                outcome.failureCause = removed.error();
                outcome.notMoved << relative + u'/' + log.name;
                logLines << u"Failure:  Attempt to delete file: "_s + logPath;
            } else {
                ++outcome.deleted;
                logLines << u"Deleted file: "_s + logPath;
            }
        }
        flushLog();
        if (progress)
            progress(n);
    }
    // The logs in the range that a reader still finds through a refused folder once the run is
    // over: what another user's own folder held there went with that user.
    for (qsizetype i = 0; i < refused.size(); ++i) {
        for (const QString& path : std::as_const(readThrough.at(i))) {
            for (const LogFile& log : logsOf(qv::resolvePath(path)))
                refused[i].logs += due(log) ? 1 : 0;
        }
        logLines << u"Left in place: "_s + refusedFolderLine(refused.at(i), request.lastDate);
    }
    logLines << u"Completed: "_s + qv::formatGeneralDate(request.now());
    flushLog();
    return outcome;
}

QString refusedFolderLine(const RefusedFolder& folder, const QString& lastDate)
{
    const QString line = folder.refusal + u"; the archive leaves it alone"_s;
    if (folder.logs == 0)
        return line + u'.';
    const QString logs = folder.logs == 1 ? u"its 1 log dated up to %1 was"_s.arg(lastDate)
                                          : u"its %1 logs dated up to %2 were"_s.arg(folder.logs).arg(lastDate);
    return line + u", so "_s + logs + u" left in place."_s;
}

QString movedLogsReport(const ArchiveOutcome& outcome)
{
    if (outcome.failure.isEmpty() || outcome.backupFolder.isEmpty())
        return {};
    QString report = (outcome.deleted == 1 ? u"1 log was"_s : u"%1 logs were"_s.arg(outcome.deleted)) +
                     u" moved to "_s + outcome.backupFolder + u'.';
    const qsizetype left = outcome.notMoved.size();
    if (left == 0)
        return report;
    report += CR + (left == 1 ? u"1 log was not moved and is still in its user folder:"_s
                              : u"%1 logs were not moved and are still in their user folders:"_s.arg(left));
    for (const QString& log : outcome.notMoved.first(std::min(left, NotMovedNamed)))
        report += CR + log;
    if (left > NotMovedNamed)
        report += CR + u"and %1 more."_s.arg(left - NotMovedNamed);
    return report;
}

qv::Status ArchiveRequest::removeLog(const QString& path)
{
    return qv::removeFile(path);
}

QString leftInPlaceReport(const ArchiveOutcome& outcome, const QString& lastDate)
{
    const qsizetype left = outcome.leftInPlace.size();
    if (left == 0)
        return {};
    struct KindName
    {
        LeftInPlace::Kind kind;
        QString one, many;
    };
    const KindName kinds[] = {
        {LeftInPlace::Kind::Link, u"link"_s, u"links"_s},
        {LeftInPlace::Kind::Pipe, u"named pipe"_s, u"named pipes"_s},
        {LeftInPlace::Kind::Folder, u"folder"_s, u"folders"_s},
        {LeftInPlace::Kind::Other, u"device or socket"_s, u"devices or sockets"_s},
    };
    QStringList counts;
    for (const KindName& k : kinds) {
        const auto n = std::count_if(outcome.leftInPlace.begin(), outcome.leftInPlace.end(),
                                     [&k](const LeftInPlace& log) { return log.kind == k.kind; });
        if (n > 0)
            counts << QString::number(n) + u' ' + (n == 1 ? k.one : k.many);
    }
    const QString lead = left == 1 ? u"%1 log dated up to %2 was left in place, as it is not a file: "_s
                                   : u"%1 logs dated up to %2 were left in place, as they are not files: "_s;
    return lead.arg(left).arg(lastDate) + counts.join(u", "_s) + u'.';
}

QString readArchiveLocation(const QString& programDir, QString* unread)
{
    auto reader = qv::ListReader::openIfThere(programDir + ArchiveSetFile, qv::SettingsBound);
    if (!reader) {
        if (unread)
            *unread = qv::thenSentence(reader.error(), u"The backup location starts empty."_s);
        return {};
    }
    if (!reader.value())
        return {};
    auto location = reader.value()->nextText();
    return location ? location.value() : QString();
}

qv::Status saveArchiveLocation(const QString& programDir, const QString& location)
{
    return qv::ListWriter().text(location).endLine().save(programDir + ArchiveSetFile);
}

} // namespace corvanta
