#include "OwnFiles.h"

#include "FileOpen.h"
#include "FileReplacement.h"
#include "Paths.h"
#include "common/TextFile.h"

#include <QFile>
#include <QMutex>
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

Status checkOwnFile(const WritePlace& place, const SiteDatabases& site)
{
    if (!place.ok()) // a link or no folder at a level is refused; a missing folder is for the write to meet
        return place.folder.refusedAt.isEmpty() ? Status() : place.status();
    struct stat info{};
    if (::fstatat(place.dirFd(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {}; // nothing there; a write meets what the system says of the folder
    return refusal(place.path, info, site);
}

Status checkOwnFile(const QString& path, const SiteDatabases& site)
{
    return checkOwnFile(placeForWriting(path), site);
}

Status replaceOwnFile(const QString& path, QByteArrayView bytes, const SiteDatabases& site)
{
    return replaceOwnFile(placeForWriting(localOf(path)), bytes, site);
}

Status replaceOwnFile(const WritePlace& place, QByteArrayView bytes, const SiteDatabases& site)
{
    return writeOwnFileWith(place, site, [bytes](QIODevice& device) {
        if (device.write(bytes.data(), bytes.size()) != bytes.size())
            return Status::failure(device.errorString());
        return Status();
    });
}

Status writeOwnFileWith(const QString& path, const SiteDatabases& site,
                        const std::function<Status(QIODevice&)>& write)
{
    return writeOwnFileWith(placeForWriting(localOf(path)), site, write);
}

Status writeOwnFileWith(const WritePlace& place, const SiteDatabases& site,
                        const std::function<Status(QIODevice&)>& write)
{
    if (const Status refused = checkOwnFile(place, site); !refused)
        return refused;
    FileReplacement file(placeIn(place.folder, QFile::decodeName(place.name)));
    return writeReplacement(file, write);
}

Status writeOwnTextLines(const QString& path, const QStringList& lines, const SiteDatabases& site)
{
    return replaceOwnFile(path, textLinesBytes(lines), site);
}

Status writeOwnTextLines(const WritePlace& place, const QStringList& lines, const SiteDatabases& site)
{
    return replaceOwnFile(place, textLinesBytes(lines), site);
}

Status appendOwnFile(const QString& path, QByteArrayView bytes, const SiteDatabases& site, const ReadBound& bound)
{
    return appendOwnFile(placeForWriting(localOf(path)), bytes, site, bound);
}

Status appendOwnFile(const WritePlace& place, QByteArrayView bytes, const SiteDatabases& site,
                     const ReadBound& bound)
{
    if (const Status refused = checkOwnFile(place, site); !refused)
        return refused;
    return appendToFile(place, bytes, [&](const struct stat& open) {
        // The file as opened, whatever stands at the name now: a hard link to a database put
        // there since the look above is still that database.
        if (const QString database = siteDatabaseKind(quint64(open.st_dev), quint64(open.st_ino), site);
            !database.isEmpty())
            return Status::failure(u"%1 is %2"_s.arg(place.path, database));
        // Its size as opened: a file its readers refuse is not grown further.
        const qint64 size = qint64(open.st_size);
        if (size > bound.bytes)
            return Status::failure(tooLargeText(place.path, size, bound) + u"; nothing was added to it."_s);
        if (size + bytes.size() > bound.bytes)
            return Status::failure(u"%1 is %2; what is added would take it past the %3 %4 may hold here, so "
                                   u"nothing was added to it."_s.arg(place.path, fileSizeText(size, bound.bytes),
                                                                      fileSizeText(bound.bytes), bound.what));
        return Status();
    });
}

Status appendOwnTextLines(const QString& path, const QStringList& lines, const SiteDatabases& site,
                          const ReadBound& bound)
{
    return appendOwnFile(path, textLinesBytes(lines), site, bound);
}

Status appendOwnTextLines(const WritePlace& place, const QStringList& lines, const SiteDatabases& site,
                          const ReadBound& bound)
{
    return appendOwnFile(place, textLinesBytes(lines), site, bound);
}

namespace {

// The point of place; named path when its folder did not open.
OwnAppendPoint appendPointAt(const WritePlace& place, const QString& path)
{
    OwnAppendPoint point{place.ok() ? place.path : path, std::nullopt, 0, 0};
    if (struct stat info{};
        place.ok() && ::fstatat(place.dirFd(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        point.length = info.st_size;
        point.device = quint64(info.st_dev);
        point.inode = quint64(info.st_ino);
    }
    return point;
}

} // namespace

OwnAppendPoint ownAppendPoint(const QString& path)
{
    return appendPointAt(placeForWriting(path), localOf(path));
}

OwnAppendPoint ownAppendPoint(const WritePlace& place)
{
    return appendPointAt(place, place.path);
}

Status cutBackOwnFile(const OwnAppendPoint& point)
{
    return cutBackOwnFile(point, placeForWriting(point.path));
}

Status cutBackOwnFile(const OwnAppendPoint& point, const WritePlace& place)
{
    const auto cannot = [&point](const QString& why) {
        return Status::failure(u"Cannot cut %1 back to its old length: %2"_s.arg(point.path, why));
    };
    if (!place.ok())
        return place.folder.error == ENOENT ? Status() : cannot(place.status().error());
    const int folder = place.dirFd();
    const QByteArray& name = place.name;
    struct stat there{};
    if (::fstatat(folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Status() : cannot(qt_error_string(errno));
    if (S_ISLNK(there.st_mode))
        return cannot(u"it is "_s + linkKindAt(folder, name));
    if (!S_ISREG(there.st_mode))
        return cannot(u"it is %1"_s.arg(notAFileKind(there.st_mode)));
    if (!point.length) {
        // The file the append made; nothing else was there to keep.
        if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
            return cannot(qt_error_string(errno));
        return {};
    }
    const int fd = openOrdinaryFileForWriting(folder, name, O_WRONLY, FileIdentity{point.device, point.inode});
    if (fd < 0 && errno == ELOOP)
        return cannot(u"it is "_s + linkKindAt(folder, name));
    if (fd < 0 && (errno == ESTALE || errno == ENOENT))
        return cannot(u"it is no longer the file that was appended to"_s);
    if (fd < 0)
        return cannot(qt_error_string(errno));
    const int cut = ::ftruncate(fd, *point.length) == 0 ? 0 : errno;
    ::close(fd);
    return cut ? cannot(qt_error_string(cut)) : Status();
}

namespace {

QMutex afterReadMutex;
std::function<void(const QString&)> afterRead;

// The text of the file opened for path, read up to the bound and closed; the test step runs once it
// is read.
Expected<std::optional<QByteArray>> readOpenedText(const OpenedFile& opened, const QString& path,
                                                   const ReadBound& bound, int* error = nullptr)
{
    if (opened.fd < 0) {
        if (opened.error == ENOENT)
            return std::optional<QByteArray>();
        if (opened.error == ELOOP)
            return Status::failure(linkMessage(path));
        return opened.status;
    }
    Expected<QByteArray> read = readBounded(opened.fd, path, bound, error);
    ::close(opened.fd);
    if (error && *error != EFBIG)
        *error = 0;
    std::function<void(const QString&)> step;
    {
        const QMutexLocker lock(&afterReadMutex);
        step = afterRead;
    }
    if (step)
        step(path);
    if (!read)
        return read.status();
    QByteArray bytes = std::move(read).value();
    if (bytes.contains('\0'))
        return Status::failure(notTextMessage(path));
    return std::optional<QByteArray>(std::move(bytes));
}

} // namespace

Expected<std::optional<QByteArray>> readOwnTextFile(const QString& path, const SiteDatabases& site,
                                                    const ReadBound& bound, int* error)
{
    if (error)
        *error = 0;
    // Read as any file is read, through a linked folder too: only the name itself must be a file the
    // program could write back (the write then meets its folder's rule).
    const QString local = localOf(path);
    if (const Status refused = checkOwnName(local, site); !refused)
        return refused;
    return readOpenedText(openFileForReading(local, false), local, bound, error);
}

Expected<std::optional<QByteArray>> readOwnTextFile(const WritePlace& place, const SiteDatabases& site,
                                                    const ReadBound& bound, int* error)
{
    if (error)
        *error = 0;
    if (!place.ok()) {
        if (place.folder.error == ENOENT)
            return std::optional<QByteArray>();
        return place.status();
    }
    if (const Status refused = checkOwnFile(place, site); !refused)
        return refused;
    return readOpenedText(openFileForReadingAt(place.dirFd(), place.name, place.path, false), place.path, bound,
                          error);
}

namespace test {

AfterOwnFileRead::AfterOwnFileRead(std::function<void(const QString& path)> step)
{
    const QMutexLocker lock(&afterReadMutex);
    afterRead = std::move(step);
}

AfterOwnFileRead::~AfterOwnFileRead()
{
    const QMutexLocker lock(&afterReadMutex);
    afterRead = nullptr;
}

} // namespace test

} // namespace qv
