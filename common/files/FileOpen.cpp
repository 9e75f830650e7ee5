/*
 * Judges what stands at a name before any reader opens it, and opens only ordinary files for
 * reading. lookAtNameAt sorts the entry into an ordinary file, nothing, a link (refused or
 * followed to its target), or another kind, each with an error number and words. openLooked runs
 * that look, opens without waiting, and then checks the descriptor again with fstat, so that a
 * pipe or device swapped in between is refused. The public openers differ only in their link rule:
 * the path forms refuse links below a network folder, openFileForReadingAt follows or refuses by
 * its flag alone, and openForReading always follows.
 */
#include "FileOpen.h"

#include "FolderWalk.h"
#include "Paths.h"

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

namespace {

// The error number a reader gives for what is there but no file.
int notAFileError(unsigned mode)
{
    // EISDIR for a folder and EINVAL for every other kind that is no file, the codes NameLook
    // documents.
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

NameLook refusedLook(int error, QString why)
{
    NameLook look;
    look.error = error;
    look.why = std::move(why);
    return look;
}

// Why a link at the name is never read through.
QString refusedLinkWhy(int dirFd, const QByteArray& name, LinkAtName link)
{
    QString why = u"it is "_s + linkKindAt(dirFd, name);
    if (link == LinkAtName::RefuseBelowNetwork)
        why += u", and no file in the network folder is read through a link"_s;
    return why;
}

} // namespace

QString NameLook::refusal() const
{
    return u"Cannot read %1: %2"_s.arg(path, why);
}

QString NameLook::said() const
{
    // A why such as "it is a folder" loses its leading "it", so the result reads "<path> is a
    // folder"; any other why follows a colon.
    if (why.startsWith(u"it is "_s))
        return path + why.mid(2);
    return path + u": "_s + why;
}

NameLook lookAtNameAt(int dirFd, const QByteArray& name, LinkAtName link)
{
    struct stat at{};
    // AT_SYMLINK_NOFOLLOW sees a link itself rather than its target. ENOENT leaves why empty, so
    // nothing() reports nothing at the name instead of a refusal.
    if (::fstatat(dirFd, name.constData(), &at, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        return refusedLook(error, error == ENOENT ? QString() : qt_error_string(error));
    }
    if (S_ISLNK(at.st_mode)) {
        if (link != LinkAtName::Follow)
            return refusedLook(ELOOP, refusedLinkWhy(dirFd, name, link));
        struct stat target{};
        // This second look follows the link. A missing target (ENOENT or ENOTDIR) is reported as
        // ELOOP, "leads nowhere", so a dangling link is never taken for an empty name.
        if (::fstatat(dirFd, name.constData(), &target, 0) != 0) {
            const int error = errno;
            const QString kind = linkKindAt(dirFd, name);
            if (error == ENOENT || error == ENOTDIR)
                return refusedLook(ELOOP, u"it is %1, which leads nowhere"_s.arg(kind));
            return refusedLook(error, u"it is %1: %2"_s.arg(kind, qt_error_string(error)));
        }
        if (!S_ISREG(target.st_mode))
            return refusedLook(notAFileError(target.st_mode),
                               u"it is %1, which is %2"_s.arg(linkKindAt(dirFd, name), notAFileKind(target.st_mode)));
        return {};
    }
    if (!S_ISREG(at.st_mode))
        return refusedLook(notAFileError(at.st_mode), u"it is "_s + notAFileKind(at.st_mode));
    return {};
}

namespace {

LinkAtName linkRuleFor(const QString& path, bool followLink)
{
    if (!followLink)
        return LinkAtName::Refuse;
    // An empty network folder means the path lies outside every network folder, where a link may
    // be followed.
    return networkFolderOf(path).isEmpty() ? LinkAtName::Follow : LinkAtName::RefuseBelowNetwork;
}

OpenedFile openLooked(int dirFd, const QByteArray& name, const QString& path, LinkAtName link)
{
    OpenedFile opened;
    const auto refuse = [&](int error, const QString& why) {
        opened.error = error;
        opened.why = why;
        opened.status = Status::failure(u"Cannot read %1: %2"_s.arg(path, why));
        return opened;
    };
    const NameLook look = lookAtNameAt(dirFd, name, link);
    // look.why is empty for nothing at the name, so the system's own ENOENT text is used instead.
    if (look.nothing())
        return refuse(ENOENT, qt_error_string(ENOENT));
    if (!look.file())
        return refuse(look.error, look.why);
    int fd;
    do {
        // O_NONBLOCK keeps a pipe swapped in after the look from hanging the open. Without Follow,
        // O_NOFOLLOW makes a link put there fail rather than be read through. EINTR retries the
        // open.
        fd = ::openat(dirFd, name.constData(),
                      O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (link == LinkAtName::Follow ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // Something else was put at the name since it was looked at: said as it stands now.
        const NameLook now = lookAtNameAt(dirFd, name, link);
        if (!now.file() && !now.nothing())
            return refuse(now.error, now.why);
        return refuse(error, qt_error_string(error));
    }
    struct stat info{};
    // fstat on the descriptor judges the very file opened, not whatever the name shows later.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(error, qt_error_string(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(notAFileError(info.st_mode), u"it is "_s + notAFileKind(info.st_mode));
    }
    // An ordinary file never waits; its reads are blocking ones again all the same.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    opened.fd = fd;
    return opened;
}

} // namespace

NameLook lookAtName(const QString& path)
{
    const QString resolved = resolvePath(path);
    return lookAtName(resolved, linkRuleFor(resolved, true));
}

NameLook lookAtName(const QString& path, LinkAtName link)
{
    const QString resolved = resolvePath(path);
    NameLook look = lookAtNameAt(AT_FDCWD, QFile::encodeName(resolved), link);
    look.path = resolved;
    return look;
}

NameLook lookAtNameToRead(const QString& path)
{
    NameLook look = lookAtName(path);
    if (!look.file())
        return look;
    // The resolved path is opened, so a file the account cannot read is refused with the open's
    // own error and words.
    const OpenedFile opened = openFileForReading(look.path);
    if (opened.fd >= 0) {
        ::close(opened.fd);
        return look;
    }
    look.error = opened.error;
    look.why = opened.why;
    return look;
}

OpenedFile openFileForReading(const QString& path, bool followLink)
{
    return openLooked(AT_FDCWD, QFile::encodeName(path), path, linkRuleFor(path, followLink));
}

OpenedFile openFileForReadingAt(int dirFd, const QByteArray& name, const QString& path, bool followLink)
{
    // There is no network-folder rule here: the flag alone decides whether a link is followed.
    return openLooked(dirFd, name, path, followLink ? LinkAtName::Follow : LinkAtName::Refuse);
}

Status openForReading(QFile& file, const QString& path, int* error)
{
    OpenedFile opened = openLooked(AT_FDCWD, QFile::encodeName(path), path, LinkAtName::Follow);
    if (error)
        *error = opened.error;
    if (opened.fd < 0)
        return opened.status;
    // When QFile does not open on the descriptor, the descriptor is closed here so that it is not
    // left open.
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return Status::failure(u"Cannot read %1: %2"_s.arg(path, file.errorString()));
    }
    return {};
}

} // namespace qv
