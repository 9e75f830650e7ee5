#include "OwnFiles.h"

#include "FileOpen.h"
#include "FileReplacement.h"
#include "Paths.h"
#include "common/TextFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QString localOf(const QString& path)
{
    return resolvePath(localPath(path));
}

// The refusal of a file standing at local as lstat() describes it.
Status refusal(const QString& local, const struct stat& info, const SiteDatabases& site)
{
    if (S_ISLNK(info.st_mode))
        return Status::failure(linkMessage(local));
    if (!S_ISREG(info.st_mode))
        return Status::failure(u"%1 is %2"_s.arg(local, notAFileKind(info.st_mode)));
    if (const QString database = siteDatabaseKind(quint64(info.st_dev), quint64(info.st_ino), site);
        !database.isEmpty())
        return Status::failure(u"%1 is %2"_s.arg(local, database));
    return {};
}

} // namespace

QString notTextMessage(const QString& path)
{
    return u"%1 is not a text file; it was not changed"_s.arg(path);
}

// What stands at the name of path, looked at without following a link there (a link at a folder
// level on the way is followed, as a read follows it), as checkOwnFile refuses it.
Status checkOwnName(const QString& local, const SiteDatabases& site)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(local).constData(), &info) != 0)
        return {};
    return refusal(local, info, site);
}

Status checkOwnFile(const QString& path, const SiteDatabases& site)
{
    const WritePlace place = placeForWriting(path);
    if (!place.ok()) // a link or no folder at a level is refused; a missing folder is for the write to meet
        return place.folder.refusedAt.isEmpty() ? Status() : place.status();
    struct stat info{};
    if (::fstatat(place.dirFd(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {}; // nothing there; a write meets what the system says of the folder
    return refusal(place.path, info, site);
}

Status replaceOwnFile(const QString& path, QByteArrayView bytes, const SiteDatabases& site)
{
    return writeOwnFileWith(path, site, [bytes](QIODevice& device) {
        if (device.write(bytes.data(), bytes.size()) != bytes.size())
            return Status::failure(device.errorString());
        return Status();
    });
}

Status writeOwnFileWith(const QString& path, const SiteDatabases& site,
                        const std::function<Status(QIODevice&)>& write)
{
    if (const Status refused = checkOwnFile(path, site); !refused)
        return refused;
    FileReplacement file(localOf(path), FileReplacement::LinkAtName::Replace);
    return writeReplacement(file, write);
}

Status writeOwnTextLines(const QString& path, const QStringList& lines, const SiteDatabases& site)
{
    return replaceOwnFile(path, textLinesBytes(lines), site);
}

Status appendOwnFile(const QString& path, QByteArrayView bytes, const SiteDatabases& site)
{
    if (const Status refused = checkOwnFile(path, site); !refused)
        return refused;
    const QString local = localOf(path);
    const Status appended = appendToFile(local, bytes, O_NOFOLLOW, [&](const struct stat& open) {
        // The file as opened, whatever stands at the name now: a hard link to a database put
        // there since the look above is still that database.
        if (const QString database = siteDatabaseKind(quint64(open.st_dev), quint64(open.st_ino), site);
            !database.isEmpty())
            return Status::failure(u"%1 is %2"_s.arg(local, database));
        return Status();
    });
    return appended;
}

Status appendOwnTextLines(const QString& path, const QStringList& lines, const SiteDatabases& site)
{
    return appendOwnFile(path, textLinesBytes(lines), site);
}

OwnAppendPoint ownAppendPoint(const QString& path)
{
    const WritePlace place = placeForWriting(path);
    OwnAppendPoint point{place.ok() ? place.path : localOf(path), std::nullopt, 0, 0};
    if (struct stat info{};
        place.ok() && ::fstatat(place.dirFd(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        point.length = info.st_size;
        point.device = quint64(info.st_dev);
        point.inode = quint64(info.st_ino);
    }
    return point;
}

Status cutBackOwnFile(const OwnAppendPoint& point)
{
    const auto cannot = [&point](const QString& why) {
        return Status::failure(u"Cannot cut %1 back to its old length: %2"_s.arg(point.path, why));
    };
    const WritePlace place = placeForWriting(point.path);
    if (!place.ok())
        return place.folder.error == ENOENT ? Status() : cannot(place.status().error());
    const int folder = place.dirFd();
    const QByteArray& name = place.name;
    struct stat there{};
    if (::fstatat(folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Status() : cannot(qt_error_string(errno));
    if (S_ISLNK(there.st_mode))
        return cannot(u"it is a link to %1"_s.arg(QFile::symLinkTarget(point.path)));
    if (!S_ISREG(there.st_mode))
        return cannot(u"it is %1"_s.arg(notAFileKind(there.st_mode)));
    if (!point.length) {
        // The file the append made; nothing else was there to keep.
        if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
            return cannot(qt_error_string(errno));
        return {};
    }
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return cannot(errno == ELOOP ? u"it is a link to %1"_s.arg(QFile::symLinkTarget(point.path))
                                     : qt_error_string(errno));
    struct stat opened{};
    if (::fstat(fd, &opened) != 0 || quint64(opened.st_dev) != point.device ||
        quint64(opened.st_ino) != point.inode) {
        ::close(fd);
        return cannot(u"it is no longer the file that was appended to"_s);
    }
    const int cut = ::ftruncate(fd, *point.length) == 0 ? 0 : errno;
    ::close(fd);
    return cut ? cannot(qt_error_string(cut)) : Status();
}

Expected<std::optional<QByteArray>> readOwnTextFile(const QString& path, const SiteDatabases& site,
                                                    const ReadBound& bound)
{
    // Read as any file is read, through a linked folder too: only the name itself must be a file the
    // program could write back (the write then meets its folder's rule).
    const QString local = localOf(path);
    if (const Status refused = checkOwnName(local, site); !refused)
        return refused;
    const OpenedFile opened = openFileForReading(local, false);
    if (opened.fd < 0) {
        if (opened.error == ENOENT)
            return std::optional<QByteArray>();
        if (opened.error == ELOOP)
            return Status::failure(linkMessage(local));
        return opened.status;
    }
    Expected<QByteArray> read = readBounded(opened.fd, local, bound);
    ::close(opened.fd);
    if (!read)
        return read.status();
    QByteArray bytes = std::move(read).value();
    if (bytes.contains('\0'))
        return Status::failure(notTextMessage(local));
    return std::optional<QByteArray>(std::move(bytes));
}

} // namespace qv
