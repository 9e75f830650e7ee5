/*
 * Maps a user's Sub_Dir to a user number and to a folder under NETDIR, and empties that folder.
 * isValidSubDir gates every path built here. UserDirPath puts users above 1000 in a thousand
 * folder, and userFolder resolves that to a local path kept inside NETDIR. emptyUserFolder opens
 * the folder level by level and removes files relative to the opened descriptor.
 */
#include "UserFolders.h"

#include "Paths.h"
#include "common/files/FolderWalk.h"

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
    // Pads with zeros to at least six digits, so 42 gives "000042"; a wider number is not cut.
    return u"%1"_s.arg(number, 6, 10, QLatin1Char('0'));
}

// An ordinary file, or a link to one: a name the emptying of a user folder removes.
bool isFileName(int fd, const QByteArray& name)
{
    struct stat info{};
    // AT_SYMLINK_NOFOLLOW looks at the name itself; a link is then looked at again through to its
    // target, so a dangling link or a link to a folder stays.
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
    // \A and \z anchor the whole text, so "QV000001.DIR " or "xQV000001.DIR" fails.
    static const QRegularExpression form(u"\\AQV[0-9]{6}\\.DIR\\z"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    return form.match(subDir).hasMatch();
}

int userNumberOfSubDir(const QString& subDir)
{
    int number = 0;
    // mid clamps to the text, so a short Sub_Dir reads only the digits it has; "QV00012X.DIR"
    // gives 12.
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
    // 1234 / 1000 * 1000 gives 1000, so "QV001234.DIR" becomes "001000\QV001234.DIR"; user 1000
    // itself stays at the top level.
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
    const QString net = netDirFolder(resolvePath(netDirFolder(netDir)));
    // Set before the folder is opened, so a refusal or a missing folder still names the path that
    // was tried.
    result.folder = net + localPath(UserDirPath(subDir));

    // NETDIR itself may be reached through a link (a mounted share); nothing below it is.
    const WriteFolder folder = openFolderBelow(net, UserDirPath(subDir));
    if (!folder.status) {
        if (folder.error != ENOENT && folder.error != ENOTDIR) {
            result.refusedAt = folder.refusedAt;
            result.refusal = folder.status.error();
        }
        return result; // a missing folder, or no folder at its name, holds nothing to delete
    }
    result.folder = folder.path; // as it is spelt on disk

    const int fd = folder.handle.fd();
    for (const QByteArray& name : folderEntries(fd)) {
        if (!isFileName(fd, name))
            continue;
        // unlinkat removes the name within the folder opened above, not by path; errno is read at
        // once for the kept entry.
        if (::unlinkat(fd, name.constData(), 0) == 0)
            ++result.deleted;
        else
            result.kept << u"%1: %2"_s.arg(QFile::decodeName(name), qt_error_string(errno));
    }
    return result;
}

} // namespace qv
