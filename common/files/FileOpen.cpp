#include "FileOpen.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

QString notAFileKind(unsigned mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return u"a folder"_s;
    if (S_ISFIFO(mode))
        return u"a named pipe, not a file"_s;
    if (S_ISSOCK(mode))
        return u"a socket, not a file"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"a device, not a file"_s;
    return u"not a file"_s;
}

OpenedFile openFileForReading(const QString& path, bool followLink)
{
    return openFileForReadingAt(AT_FDCWD, QFile::encodeName(path), path, followLink);
}

OpenedFile openFileForReadingAt(int dirFd, const QByteArray& name, const QString& path, bool followLink)
{
    OpenedFile opened;
    int fd;
    do {
        fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        opened.error = errno;
        // A socket (ENXIO) or anything else that is there but no file is named for what it is.
        struct stat there{};
        if (opened.error != ENOENT && opened.error != ELOOP &&
            ::fstatat(dirFd, name.constData(), &there, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
            opened.status = Status::failure(u"Cannot read %1: it is %2"_s.arg(path, notAFileKind(there.st_mode)));
            return opened;
        }
        opened.status = Status::failure(u"Cannot read %1: %2"_s.arg(path, qt_error_string(opened.error)));
        return opened;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0) {
        opened.error = errno;
        ::close(fd);
        opened.status = Status::failure(u"Cannot read %1: %2"_s.arg(path, qt_error_string(opened.error)));
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        opened.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        opened.status = Status::failure(u"Cannot read %1: it is %2"_s.arg(path, notAFileKind(info.st_mode)));
        return opened;
    }
    // An ordinary file never waits; its reads are blocking ones again all the same.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    opened.fd = fd;
    return opened;
}

Status openForReading(QFile& file, const QString& path, int* error)
{
    OpenedFile opened = openFileForReading(path);
    if (error)
        *error = opened.error;
    if (opened.fd < 0)
        return opened.status;
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return Status::failure(u"Cannot read %1: %2"_s.arg(path, file.errorString()));
    }
    return {};
}

} // namespace qv
