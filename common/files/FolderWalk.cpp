#include "FolderWalk.h"

#include "FileOpen.h"
#include "Paths.h"
#include "common/Strings.h"
#include "common/SystemAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

struct NetworkFolder
{
    QString clean; // as the program names it, clean and absolute
    QString real;  // the same place with every link followed
};

QMutex networkMutex;
QList<NetworkFolder>& networkFolders()
{
    static QList<NetworkFolder> folders;
    return folders;
}

// An absolute path without '//', '/./', a final '/' or '/.', and '\' taken as '/'.
QString cleanAbsolute(const QString& path)
{
    const QString local = localPath(path);
    if (local.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(local).absoluteFilePath());
}

bool isAtOrBelow(const QString& path, const QString& folder, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    if (folder == u"/"_s)
        return path.startsWith(u'/');
    return path.compare(folder, cs) == 0 ||
           (path.size() > folder.size() && path.at(folder.size()) == u'/' && path.startsWith(folder, cs));
}

// The network folder that the clean path lies at or below: the folder to open first, and how
// many characters of path name it.
struct RootMatch
{
    QString open;
    qsizetype length = 0;
};

std::optional<RootMatch> matchRoot(const QString& clean)
{
    const QMutexLocker lock(&networkMutex);
    for (const NetworkFolder& root : std::as_const(networkFolders())) {
        if (isAtOrBelow(clean, root.clean))
            return RootMatch{root.clean, root.clean.size()};
        if (!root.real.isEmpty() && isAtOrBelow(clean, root.real))
            return RootMatch{root.real, root.real.size()};
    }
    // The network folder spelt in other letter case, as the case-blind lookup finds it.
    for (const NetworkFolder& root : std::as_const(networkFolders())) {
        if (isAtOrBelow(clean, root.clean, Qt::CaseInsensitive) &&
            resolvePath(clean.left(root.clean.size())) == root.clean)
            return RootMatch{root.clean, root.clean.size()};
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> findFolderEntry(int fd, const QString& name)
{
    const QByteArray exact = QFile::encodeName(name);
    struct stat info{};
    if (::fstatat(fd, exact.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return exact;
    for (const QByteArray& entry : folderEntries(fd)) {
        if (QFile::decodeName(entry).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

int openFolderAt(int fd, const QByteArray& name, bool followLink)
{
    int next;
    do {
        next = ::openat(fd, name.constData(),
                        O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    } while (next < 0 && errno == EINTR);
    return next;
}

namespace {

WriteFolder refused(WriteFolder out, const QString& at, const QString& message, int error)
{
    out.handle = FolderHandle();
    out.refusedAt = at;
    out.status = Status::failure(message);
    out.error = error;
    return out;
}

// Removes the entry name of the folder open at fd, and all it holds when it is a folder (never
// followed when it is a link); path names it in left, where whatever could not be removed goes.
void removeEntry(int fd, const QByteArray& name, const QString& path, QStringList& left)
{
    struct stat info{};
    if (::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        if (const FolderHandle inner(openFolderAt(fd, name)); inner.isOpen()) {
            for (const QByteArray& entry : folderEntries(inner.fd()))
                removeEntry(inner.fd(), entry, path + u'/' + QFile::decodeName(entry), left);
        }
        if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0)
            left << path;
    } else if (::unlinkat(fd, name.constData(), 0) != 0) {
        left << path;
    }
}

// Makes the folder at path and the missing ones above it; 0, or the system error that stopped it.
int makePath(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return ENOENT;
    if (const int error = makePath(path.left(slash)); error != 0)
        return error;
    return ::mkdir(path.constData(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

WriteFolder openOutside(const QString& clean, bool create)
{
    WriteFolder out;
    out.path = resolvePath(clean);
    if (create) {
        if (const int error = makePath(QFile::encodeName(out.path)); error != 0) {
            out.error = error;
            out.status =
                Status::failure(u"Cannot make the folder %1: %2"_s.arg(out.path, qt_error_string(error)));
            return out;
        }
    }
    const int fd = ::open(QFile::encodeName(out.path).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        out.status = Status::failure(u"Cannot open the folder %1: %2"_s.arg(out.path, qt_error_string(out.error)));
        return out;
    }
    out.handle = FolderHandle(fd);
    return out;
}

} // namespace

void addNetworkFolder(const QString& netDir)
{
    const QString clean = cleanAbsolute(netDir);
    if (clean.isEmpty())
        return;
    const QFileInfo info(clean);
    const QString real = info.exists() ? info.canonicalFilePath() : QString();
    const QMutexLocker lock(&networkMutex);
    QList<NetworkFolder>& folders = networkFolders();
    for (NetworkFolder& known : folders) {
        if (known.clean == clean) {
            known.real = real; // a share mounted since
            return;
        }
    }
    folders.append({clean, real == clean ? QString() : real});
}

QString netDirSetting(const QString& iniValue)
{
    const QString netDir = StripNullAndColon(iniValue);
    addNetworkFolder(netDir);
    return netDir;
}

QString networkFolderOf(const QString& path)
{
    const std::optional<RootMatch> root = matchRoot(cleanAbsolute(path));
    return root ? root->open : QString();
}

namespace {

// A link as messages name it once where it leads has been read: empty when it could not be, the
// link being gone again (or no link any more) a moment after it was seen.
QString linkKindOf(const QString& target)
{
    if (target.isEmpty())
        return u"a link that was gone again a moment later, when where it led was read (something is "
               u"changing it)"_s;
    return u"a link to %1"_s.arg(target);
}

} // namespace

QString linkKind(const QString& path)
{
    return linkKindOf(QFile::symLinkTarget(path));
}

QString linkKindAt(int fd, const QByteArray& name)
{
    QByteArray read(4096, '\0');
    const ssize_t n = ::readlinkat(fd, name.constData(), read.data(), size_t(read.size()));
    // As the link holds it: a relative target is named as it stands.
    return linkKindOf(n <= 0 ? QString() : QFile::decodeName(read.left(n)));
}

QString linkMessage(const QString& path)
{
    return path + u" is "_s + linkKind(path);
}

QString linkMessageAt(int fd, const QByteArray& name, const QString& path)
{
    return path + u" is "_s + linkKindAt(fd, name);
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    std::swap(m_fd, other.m_fd);
    return *this;
}

QList<QByteArray> folderEntries(int fd)
{
    QList<QByteArray> names;
    // A descriptor of its own, so that the listing starts at the first entry whatever was read
    // through fd before.
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    bool ascii = true;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        names << name.toByteArray();
        ascii = ascii && std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
    }
    ::closedir(dir);
    // In name order: names of ASCII alone sort as their bytes do; any other folder has each name
    // decoded once, not at every comparison (a user's folder holds thousands of logs).
    if (ascii) {
        std::sort(names.begin(), names.end());
        return names;
    }
    QList<std::pair<QString, qsizetype>> decoded;
    decoded.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        decoded.append({QFile::decodeName(names[i]), i});
    std::sort(decoded.begin(), decoded.end());
    QList<QByteArray> ordered;
    ordered.reserve(names.size());
    for (const auto& [name, at] : std::as_const(decoded))
        ordered.append(std::move(names[at]));
    return ordered;
}

WriteFolder openFolderBelow(const QString& networkFolder, const QString& relative, bool create)
{
    WriteFolder out;
    out.belowNetwork = true;
    out.path = cleanAbsolute(networkFolder);
    // The network folder itself may be a link or lie beyond one.
    const int rootFd = ::open(QFile::encodeName(out.path).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (rootFd < 0) {
        out.error = errno;
        out.status = Status::failure(u"Cannot open the folder %1: %2"_s.arg(out.path, qt_error_string(out.error)));
        return out;
    }
    out.handle = FolderHandle(rootFd);

    for (const QString& level : localPath(relative).split(u'/', Qt::SkipEmptyParts)) {
        if (level == u"."_s)
            continue;
        const int fd = out.handle.fd();
        const QByteArray name = findFolderEntry(fd, level).value_or(QFile::encodeName(level));
        const QString levelPath = out.path + u'/' + QFile::decodeName(name);
        if (level == u".."_s)
            return refused(std::move(out), levelPath, u"%1 leads out of %2"_s.arg(levelPath, out.path), EINVAL);
        int next = openFolderAt(fd, name);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(fd, name.constData(), 0777) != 0 && errno != EEXIST) {
                const int error = errno;
                const QString why = u"Cannot make the folder %1: %2"_s.arg(levelPath, qt_error_string(error));
                return refused(std::move(out), levelPath, why, error);
            }
            next = openFolderAt(fd, name);
        }
        if (next < 0) {
            const int error = errno;
            struct stat info{};
            if (::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode)) {
                if (S_ISLNK(info.st_mode))
                    return refused(std::move(out), levelPath, linkMessage(levelPath), ELOOP);
                const QString what = S_ISREG(info.st_mode) ? u"a file, not a folder"_s : notAFileKind(info.st_mode);
                return refused(std::move(out), levelPath, u"%1 is %2"_s.arg(levelPath, what), ENOTDIR);
            }
            return refused(std::move(out), error == ENOENT ? QString() : levelPath,
                           u"Cannot open the folder %1: %2"_s.arg(levelPath, qt_error_string(error)), error);
        }
        out.handle = FolderHandle(next);
        out.path = levelPath;
    }
    return out;
}

WriteFolder openFolderForWriting(const QString& path, bool create)
{
    const QString clean = cleanAbsolute(path);
    const std::optional<RootMatch> root = matchRoot(clean);
    if (!root)
        return openOutside(clean, create);
    return openFolderBelow(root->open, clean.mid(root->length), create);
}

WritePlace placeForWriting(const QString& path, bool createFolders)
{
    const QString clean = cleanAbsolute(path);
    const qsizetype slash = clean.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? u"/"_s : clean.left(slash);
    const QString leaf = clean.mid(slash + 1);
    WritePlace place{openFolderForWriting(folder, createFolders), QFile::encodeName(leaf), QString()};
    if (place.ok())
        place.name = findFolderEntry(place.dirFd(), leaf).value_or(place.name);
    place.path = (place.folder.path == u"/"_s ? QString() : place.folder.path) + u'/' + QFile::decodeName(place.name);
    if (!place.ok() && place.folder.refusedAt.isEmpty()) {
        // Nothing refused a level: the system did (a missing folder, no access), as a write says it.
        place.folder.status = Status::failure(
            u"Cannot write %1: %2"_s.arg(resolvePath(clean), qt_error_string(place.folder.error)));
    }
    return place;
}

WriteFolder duplicateFolder(const WriteFolder& folder)
{
    WriteFolder copy;
    copy.path = folder.path;
    copy.belowNetwork = folder.belowNetwork;
    copy.status = folder.status;
    copy.refusedAt = folder.refusedAt;
    copy.error = folder.error;
    if (folder.handle.isOpen()) {
        const int fd = ::fcntl(folder.handle.fd(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            copy.error = errno;
            copy.status =
                Status::failure(u"Cannot open the folder %1: %2"_s.arg(folder.path, qt_error_string(copy.error)));
        } else {
            copy.handle = FolderHandle(fd);
        }
    }
    return copy;
}

WritePlace placeIn(const WriteFolder& folder, const QString& name)
{
    WritePlace place{duplicateFolder(folder), QFile::encodeName(name), QString()};
    if (place.ok())
        place.name = findFolderEntry(place.dirFd(), name).value_or(place.name);
    place.path = (folder.path == u"/"_s ? QString() : folder.path) + u'/' + QFile::decodeName(place.name);
    return place;
}

namespace {

// The account of a user id as messages name it.
QString accountName(uid_t uid)
{
    if (const std::optional<SystemAccount> account = systemAccount(uid))
        return QString::fromLocal8Bit(account->name);
    return u"the account %1"_s.arg(uid);
}

QString cannotText(WriteAct act, const QString& path)
{
    switch (act) {
    case WriteAct::Append:
        return u"Cannot append to %1"_s.arg(path);
    case WriteAct::CutBack:
        return u"Cannot cut %1 back to its old length"_s.arg(path);
    case WriteAct::Replace:
        break;
    }
    return u"Cannot write %1"_s.arg(path);
}

// The target of the link at name in the folder open at fd (folderPath names that folder), as a path
// the system takes from here: a relative target is taken from the link's folder. Empty when the link
// cannot be read (gone again).
QString linkTargetAt(int fd, const QByteArray& name, const QString& folderPath)
{
    QByteArray read(4096, '\0');
    const ssize_t n = ::readlinkat(fd, name.constData(), read.data(), size_t(read.size()));
    if (n <= 0)
        return {};
    const QString target = QFile::decodeName(read.left(n));
    if (target.startsWith(u'/'))
        return target;
    return (folderPath == u"/"_s ? QString() : folderPath) + u'/' + target;
}

// Why a link the rule looked at is not followed; empty when it may be. On the way, *final gets the
// ordinary file it leads to and *info what stat() said of it.
QString whyNotFollowed(int fd, const QByteArray& name, const QString& folderPath, QString* final,
                       struct stat* info)
{
    const uid_t self = ::geteuid();
    // The link at the name was looked at already; each one it leads through is looked at in turn.
    struct stat link{};
    if (::fstatat(fd, name.constData(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
        return u"it changed while it was looked at (something is changing it)"_s;
    if (link.st_uid != self)
        return u"the link belongs to %1, not to %2, which runs this program"_s.arg(accountName(link.st_uid),
                                                                                    accountName(self));
    QString next = linkTargetAt(fd, name, folderPath);
    for (int hop = 0; hop < 40; ++hop) {
        if (next.isEmpty())
            return u"it changed while it was looked at (something is changing it)"_s;
        if (::lstat(QFile::encodeName(next).constData(), info) != 0)
            return errno == ENOENT || errno == ENOTDIR
                       ? u"it leads to no file"_s
                       : u"where it leads cannot be looked at: %1"_s.arg(qt_error_string(errno));
        if (!S_ISLNK(info->st_mode)) {
            if (!S_ISREG(info->st_mode))
                return u"it leads to "_s + notAFileKind(info->st_mode);
            if (info->st_uid != self)
                return u"%1 belongs to %2, not to %3, which runs this program"_s.arg(
                    next, accountName(info->st_uid), accountName(self));
            *final = next;
            return {};
        }
        if (info->st_uid != self)
            return u"%1 on its way is a link that belongs to %2, not to %3, which runs this program"_s.arg(
                next, accountName(info->st_uid), accountName(self));
        const qsizetype slash = next.lastIndexOf(u'/');
        const QString folder = slash <= 0 ? u"/"_s : next.left(slash);
        next = linkTargetAt(AT_FDCWD, QFile::encodeName(next), folder);
    }
    return u"it leads through too many links"_s;
}

} // namespace

WriteTarget judgeWriteTarget(WritePlace place, WriteAct act)
{
    WriteTarget target;
    target.status = place.status();
    if (!place.ok()) {
        target.place = std::move(place);
        return target;
    }
    const int fd = place.dirFd();
    const QByteArray name = place.name;
    const QString path = place.path;
    struct stat there{};
    if (::fstatat(fd, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        // Nothing there (or what the system will say again when the file is written).
        target.place = std::move(place);
        return target;
    }
    if (S_ISREG(there.st_mode)) {
        target.file = FileIdentity{quint64(there.st_dev), quint64(there.st_ino)};
        target.place = std::move(place);
        return target;
    }
    if (!S_ISLNK(there.st_mode)) {
        target.status = Status::failure(u"%1: it is %2"_s.arg(cannotText(act, path), notAFileKind(there.st_mode)));
        target.place = std::move(place);
        return target;
    }
    target.link = linkMessage(path);
    if (place.folder.belowNetwork || act == WriteAct::CutBack) {
        // A cut-back cuts the very file an append went to, never one a link found since leads to.
        target.status = Status::failure(act == WriteAct::CutBack
                                            ? u"%1: it is %2"_s.arg(cannotText(act, path), linkKindAt(fd, name))
                                            : target.link);
        target.place = std::move(place);
        return target;
    }
    QString final;
    struct stat info{};
    target.why = whyNotFollowed(fd, name, place.folder.path, &final, &info);
    if (target.why.isEmpty()) {
        // The file is written where it stands, reached as any file of that folder is reached.
        char* real = ::realpath(QFile::encodeName(final).constData(), nullptr);
        WritePlace destination = placeForWriting(real ? QFile::decodeName(real) : final);
        std::free(real);
        struct stat now{};
        if (!destination.ok()) {
            target.why = u"the folder of %1 cannot be opened: %2"_s.arg(final, destination.status().error());
        } else if (::fstatat(destination.dirFd(), destination.name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
                   !S_ISREG(now.st_mode) || now.st_dev != info.st_dev || now.st_ino != info.st_ino) {
            target.why = u"it changed while it was looked at (something is changing it)"_s;
        } else {
            target.followed = path;
            target.file = FileIdentity{quint64(now.st_dev), quint64(now.st_ino)};
            target.place = std::move(destination);
            return target;
        }
    }
    target.status = Status::failure(u"%1; nothing was written, as %2."_s.arg(target.link, target.why));
    target.place = std::move(place);
    return target;
}

WriteTarget writeTarget(const QString& path, WriteAct act, bool createFolders)
{
    return judgeWriteTarget(placeForWriting(resolvePath(path), createFolders), act);
}

int openOrdinaryFileForWriting(int dirFd, const QByteArray& name, int flags,
                               const std::optional<FileIdentity>& expected)
{
    const int pathFd = ::openat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (pathFd < 0)
        return -1;
    const FolderHandle held(pathFd);
    struct stat info{};
    if (::fstat(pathFd, &info) != 0)
        return -1;
    if (S_ISLNK(info.st_mode)) {
        errno = ELOOP;
        return -1;
    }
    if (!S_ISREG(info.st_mode) ||
        (expected && (quint64(info.st_dev) != expected->device || quint64(info.st_ino) != expected->inode))) {
        errno = ESTALE;
        return -1;
    }
    const int writeFlags = (flags & ~(O_CREAT | O_EXCL | O_TRUNC | O_NOFOLLOW | O_DIRECTORY)) | O_CLOEXEC;
    int fd;
    do {
        fd = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(pathFd)).constData(), writeFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    // Without /proc: the name opened again, and the file so opened compared with the one looked at.
    do {
        fd = ::openat(dirFd, name.constData(), writeFlags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat opened{};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    if (const int now = ::fcntl(fd, F_GETFL); now >= 0 && !(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

Status removeFile(const QString& path, bool missingOk)
{
    const WritePlace place = placeForWriting(path);
    if (!place.ok())
        return missingOk && place.folder.error == ENOENT ? Status() : place.status();
    struct stat info{};
    if (::fstatat(place.dirFd(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
        return Status::failure(u"Cannot remove %1: it is a folder"_s.arg(place.path));
    if (::unlinkat(place.dirFd(), place.name.constData(), 0) != 0) {
        if (errno == ENOENT && missingOk)
            return {};
        return Status::failure(u"Cannot remove %1: %2"_s.arg(place.path, qt_error_string(errno)));
    }
    return {};
}

Status moveFile(const QString& from, const QString& to)
{
    const WritePlace source = placeForWriting(from);
    if (!source.ok())
        return source.status();
    // What stands at the target is judged by the rule of saves: the move replaces a file only.
    const WriteTarget judged = judgeWriteTarget(placeForWriting(to), WriteAct::Replace);
    if (!judged.ok())
        return judged.status;
    const WritePlace& target = judged.place;
    if (::renameat(source.dirFd(), source.name.constData(), target.dirFd(), target.name.constData()) != 0)
        return Status::failure(u"Cannot move %1 to %2: %3"_s.arg(source.path, target.path, qt_error_string(errno)));
    return {};
}

Status removeTree(const QString& path)
{
    const WritePlace place = placeForWriting(path);
    if (!place.ok())
        return place.status();
    struct stat info{};
    if (::fstatat(place.dirFd(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Status::failure(u"Cannot remove %1: %2"_s.arg(place.path, qt_error_string(errno)));
    QStringList left;
    removeEntry(place.dirFd(), place.name, place.path, left);
    if (!left.isEmpty())
        return Status::failure(u"Cannot remove %1"_s.arg(left.join(u", "_s)));
    return {};
}

Status makeFolders(const QString& path)
{
    const WriteFolder folder = openFolderForWriting(path, true);
    return folder.status;
}

} // namespace qv
