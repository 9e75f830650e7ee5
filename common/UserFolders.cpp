#include "UserFolders.h"

#include "Paths.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QString sixDigits(int number)
{
    return u"%1"_s.arg(number, 6, 10, QLatin1Char('0'));
}

// A folder held open by its descriptor.
class FolderHandle
{
public:
    explicit FolderHandle(int fd = -1) : m_fd(fd) {}
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHandle(FolderHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FolderHandle& operator=(FolderHandle&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The names in the folder open at fd, "." and ".." left out, in name order.
QList<QByteArray> entriesOf(int fd)
{
    QList<QByteArray> names;
    // A descriptor of its own, so that the listing starts at the first entry.
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QByteArray& a, const QByteArray& b) {
        return QFile::decodeName(a) < QFile::decodeName(b);
    });
    return names;
}

// The entry of the folder open at fd that name reaches as resolvePath finds a component: the
// exact name when it is there (not followed), else the first entry named alike without regard to
// case.
std::optional<QByteArray> findEntry(int fd, const QString& name)
{
    const QByteArray exact = QFile::encodeName(name);
    struct stat info{};
    if (::fstatat(fd, exact.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return exact;
    for (const QByteArray& entry : entriesOf(fd)) {
        if (QFile::decodeName(entry).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

bool isLink(int fd, const QByteArray& name)
{
    struct stat info{};
    return ::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// An ordinary file, or a link to one: a name the emptying of a user folder removes.
bool isFileName(int fd, const QByteArray& name)
{
    struct stat info{};
    if (::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(info.st_mode) && ::fstatat(fd, name.constData(), &info, 0) != 0)
        return false;
    return S_ISREG(info.st_mode);
}

} // namespace

bool isFreeSlotName(const QString& lastName)
{
    return lastName.startsWith(FreeSlotPrefix);
}

bool isValidSubDir(const QString& subDir)
{
    static const QRegularExpression form(u"\\AQV[0-9]{6}\\.DIR\\z"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    return form.match(subDir).hasMatch();
}

int userNumberOfSubDir(const QString& subDir)
{
    int number = 0;
    for (const QChar c : QStringView(subDir).mid(2, 6)) {
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

QString subDirForNumber(int userNumber)
{
    return freeSlotUserId(userNumber) + u".DIR"_s;
}

QString freeSlotUserId(int userNumber)
{
    return u"QV"_s + sixDigits(userNumber);
}

QString UserDirPath(const QString& subDir)
{
    const int number = userNumberOfSubDir(subDir);
    if (number >= 1001)
        return sixDigits(number / 1000 * 1000) + u'\\' + subDir;
    return subDir;
}

std::optional<QString> userFolder(const QString& netDir, const QString& subDir)
{
    if (!isValidSubDir(subDir))
        return std::nullopt;
    const QString folder = resolvePath(localPath(netDir + UserDirPath(subDir)));
    if (!isInside(folder, localPath(netDir)))
        return std::nullopt;
    return folder;
}

UserFolderEmptying emptyUserFolder(const QString& netDir, const QString& subDir)
{
    UserFolderEmptying result;
    if (!isValidSubDir(subDir))
        return result;
    QString at = netDirFolder(resolvePath(netDirFolder(netDir)));
    result.folder = at + localPath(UserDirPath(subDir));

    // NETDIR itself may be reached through a link (a mounted share); nothing below it is.
    FolderHandle level(::open(QFile::encodeName(at).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (level.fd() < 0)
        return result;
    const QStringList parts = UserDirPath(subDir).split(u'\\');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<QByteArray> name = findEntry(level.fd(), parts.at(i));
        if (!name)
            return result;
        const QString path = at + QFile::decodeName(*name);
        if (i == parts.size() - 1)
            result.folder = path; // as it is spelt on disk
        const auto refuse = [&](const QString& why) {
            result.refusedAt = path;
            result.refusal = why;
            return result;
        };
        if (isLink(level.fd(), *name))
            return refuse(u"%1 is a link to %2"_s.arg(path, QFile::symLinkTarget(path)));
        FolderHandle next(::openat(level.fd(), name->constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (next.fd() < 0) {
            const int error = errno;
            // A link put there since the look above.
            if (isLink(level.fd(), *name))
                return refuse(u"%1 is a link to %2"_s.arg(path, QFile::symLinkTarget(path)));
            if (error == ENOENT || error == ENOTDIR)
                return result; // no folder there
            return refuse(u"Cannot open %1: %2"_s.arg(path, qt_error_string(error)));
        }
        level = std::move(next);
        at = path + u'/';
    }

    const int folder = level.fd();
    for (const QByteArray& name : entriesOf(folder)) {
        if (!isFileName(folder, name))
            continue;
        if (::unlinkat(folder, name.constData(), 0) == 0)
            ++result.deleted;
        else
            result.kept << u"%1: %2"_s.arg(QFile::decodeName(name), qt_error_string(errno));
    }
    return result;
}

} // namespace qv
