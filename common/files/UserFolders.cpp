#include "UserFolders.h"

#include "FileIdentity.h"
#include "Paths.h"
#include "FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>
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

namespace {

// NETDIR as a resolved folder ending with '/'; empty when none is given.
QString netDirToRead(const QString& netDir)
{
    if (netDir.isEmpty())
        return {};
    QString folder = resolvePath(netDirFolder(netDir));
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString withoutSlash(const QString& folder)
{
    return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

// The thousand folder of a user number from 1001 on: "001000" to "999000".
constexpr int FirstThousand = 1;
constexpr int LastThousand = 999;

} // namespace

// What the network holds, from one listing of NETDIR and one of each thousand folder; and when a
// user folder or thousand folder there may be a link, what each of its places reaches.
struct UserFolders::Network
{
    // A place a user's path may not reach through a link: NETDIR, a thousand folder or a user's
    // folder, with what the messages call it.
    struct Place
    {
        QString path;             // no trailing separator
        QString whose;            // "the network folder", "a thousand folder", "the folder of user 5"
        bool throughLink = false; // reached through a link itself
    };
    using Key = std::pair<quint64, quint64>; // device, inode

    QString netDir; // resolved, ending with '/'; empty: no network
    std::optional<FolderListing> top;
    std::map<QString, FolderListing> thousands; // by name as found in NETDIR
    std::multimap<Key, Place> places;           // filled only when a listing holds a link

    explicit Network(const QString& netDir);
    void addPlace(const QString& path, const QString& whose, bool throughLink);
    void addUserPlaces(const QString& folder, const QString& thousand, bool throughLink);
    // The first place other than the path itself that reaches what path reaches.
    const Place* otherPlaceReached(const QString& path) const;
    // The one wording of a folder read for no user: link is the path that leads through a link
    // (the user's folder, or its thousand folder) to place, folder the user's folder.
    static QString readForNoUser(const QString& link, const QString& folder, const Place& place);
};

UserFolders::Network::Network(const QString& given) : netDir(netDirToRead(given))
{
    if (netDir.isEmpty())
        return;
    top.emplace(netDir);
    bool linked = top->holdsLinks();
    for (int k = FirstThousand; k <= LastThousand; ++k) {
        const QFileInfo* entry = top->find(sixDigits(k * 1000));
        if (entry && entry->isDir()) {
            const FolderListing& listing =
                thousands.emplace(entry->fileName(), FolderListing(netDir + entry->fileName())).first->second;
            linked = linked || listing.holdsLinks();
        }
    }
    // An ordinary site: no link anywhere, so no path can reach another's place.
    if (!linked)
        return;
    addPlace(withoutSlash(netDir), u"the network folder"_s, false);
    for (const auto& [name, listing] : thousands)
        addPlace(netDir + name, u"a thousand folder"_s, QFileInfo(netDir + name).isSymLink());
    addUserPlaces(netDir, QString(), false);
    for (const auto& [name, listing] : thousands)
        addUserPlaces(netDir + name + u'/', name, QFileInfo(netDir + name).isSymLink());
}

void UserFolders::Network::addPlace(const QString& path, const QString& whose, bool throughLink)
{
    if (const std::optional<FileIdentity> id = fileIdentity(path); id && QFileInfo(path).isDir())
        places.emplace(Key{id->device, id->inode}, Place{path, whose, throughLink});
}

void UserFolders::Network::addUserPlaces(const QString& folder, const QString& thousand, bool throughLink)
{
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        // Only a user folder at its own place: QV<n>.DIR in NETDIR up to 1000, in its thousand
        // folder from 1001 on.
        const QStringList parts = UserDirPath(name).split(u'\\');
        if (!isValidSubDir(name) || (parts.size() == 2 ? parts.first() != thousand : !thousand.isEmpty()))
            continue;
        const QString path = folder + name;
        addPlace(path, u"the folder of user %1"_s.arg(userNumberOfSubDir(name)),
                 throughLink || QFileInfo(path).isSymLink());
    }
}

const UserFolders::Network::Place* UserFolders::Network::otherPlaceReached(const QString& path) const
{
    const std::optional<FileIdentity> id = fileIdentity(path);
    if (!id)
        return nullptr;
    const auto [first, end] = places.equal_range(Key{id->device, id->inode});
    for (auto it = first; it != end; ++it) {
        if (it->second.path != path)
            return &it->second;
    }
    return nullptr;
}

QString UserFolders::Network::readForNoUser(const QString& link, const QString& folder, const Place& place)
{
    const QString where = place.throughLink
                              ? u"%1, where %2, %3, leads too"_s.arg(realPath(link), place.path, place.whose)
                              : u"%1, %2"_s.arg(place.path, place.whose);
    return u"%1 leads to %2: %3 is read for no user."_s.arg(link, where, link == folder ? u"it"_s : folder);
}

UserFolders::UserFolders(const QString& netDir) : m_network(std::make_unique<Network>(netDir)) {}
UserFolders::~UserFolders() = default;
UserFolders::UserFolders(UserFolders&&) noexcept = default;
UserFolders& UserFolders::operator=(UserFolders&&) noexcept = default;

UserFolderToRead UserFolders::toRead(const QString& subDir) const
{
    UserFolderToRead read;
    if (!isValidSubDir(subDir))
        return read;
    read.use = UserFolderUse::Own;
    const Network& network = *m_network;
    if (network.netDir.isEmpty())
        return read; // no network: nothing to read
    const QStringList parts = UserDirPath(subDir).split(u'\\');
    const QFileInfo* entry = network.top->find(parts.first());
    read.folder = network.netDir + (entry ? entry->fileName() : parts.first());
    QString thousand;
    bool linked = entry && entry->isSymLink();
    if (parts.size() == 2) {
        thousand = read.folder;
        const auto listing = entry ? network.thousands.find(entry->fileName()) : network.thousands.end();
        entry = listing != network.thousands.end() ? listing->second.find(parts.at(1)) : nullptr;
        read.folder += u'/' + (entry ? entry->fileName() : parts.at(1));
        linked = linked || (entry && entry->isSymLink());
    }
    read.exists = entry && entry->isDir();
    if (!linked || !read.exists || network.places.empty())
        return read;

    const bool thousandLinked = !thousand.isEmpty() && QFileInfo(thousand).isSymLink();
    const Network::Place* place = thousandLinked ? network.otherPlaceReached(thousand) : nullptr;
    QString link = thousand;
    if (!place) {
        place = network.otherPlaceReached(read.folder);
        link = read.folder;
    }
    if (!place)
        return read;
    read.use = UserFolderUse::ReadForNoUser;
    read.refusal = Network::readForNoUser(link, read.folder, *place);
    read.folder.clear();
    read.exists = false;
    return read;
}

UserFolderToRead userFolderToRead(const QString& netDir, const QString& subDir)
{
    if (!isValidSubDir(subDir) || netDir.isEmpty())
        return UserFolders(QString()).toRead(subDir);
    // The ordinary path: no link at either level, so the folder is its own user's.
    const QString folder = resolvePath(localPath(netDirFolder(netDir) + UserDirPath(subDir)));
    const QFileInfo info(folder);
    const bool thousandLinked =
        userNumberOfSubDir(subDir) >= 1001 && QFileInfo(folder.left(folder.lastIndexOf(u'/'))).isSymLink();
    if (!info.isSymLink() && !thousandLinked)
        return {UserFolderUse::Own, folder, info.isDir(), {}};
    return UserFolders(netDir).toRead(subDir);
}

UserFolderEmptying emptyUserFolder(const QString& netDir, const QString& subDir)
{
    UserFolderEmptying result;
    if (!isValidSubDir(subDir))
        return result;
    const QString net = netDirFolder(resolvePath(netDirFolder(netDir)));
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
        if (::unlinkat(fd, name.constData(), 0) == 0)
            ++result.deleted;
        else
            result.kept << u"%1: %2"_s.arg(QFile::decodeName(name), qt_error_string(errno));
    }
    return result;
}

} // namespace qv
