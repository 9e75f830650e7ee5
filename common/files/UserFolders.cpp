#include "UserFolders.h"

#include "FileIdentity.h"
#include "Paths.h"
#include "FolderWalk.h"
#include "common/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tuple>
#include <utility>
#include <vector>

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

QMutex judgedMutex;
std::function<void(const QString&)> judgedStep;

// Runs the tests' step once a folder is judged its user's own and open.
void folderJudged(const QString& folder)
{
    std::function<void(const QString&)> step;
    {
        const QMutexLocker lock(&judgedMutex);
        step = judgedStep;
    }
    if (step)
        step(folder);
}

// The thousand folder of a user number from 1001 on: "001000" to "999000".
bool isThousandName(const QString& name)
{
    static const QRegularExpression form(u"\\A[0-9]{3}000\\z"_s);
    return form.match(name).hasMatch() && name != u"000000"_s;
}

std::optional<FileIdentity> identityOf(int fd, const QByteArray& name = QByteArray(), bool followLink = true)
{
    struct stat info{};
    const int done = name.isEmpty() ? ::fstat(fd, &info)
                                    : ::fstatat(fd, name.constData(), &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW);
    if (done != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

bool isLinkAt(int fd, const QByteArray& name)
{
    struct stat info{};
    return ::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// A place a user's path may not reach through a link: NETDIR, a thousand folder or a user's
// folder, with what the messages call it.
struct Place
{
    FileIdentity id;
    QString path;             // no trailing separator
    QString whose;            // "the network folder", "a thousand folder", "the folder of user 5"
    bool throughLink = false; // reached through a link itself
};

// A folder below another, opened for reading.
struct Level
{
    FolderHandle handle;
    QString path;        // as spelt on disk when found, without a final '/'
    bool linked = false; // a link stands at its name (and handle is where it leads)
    // Not open although something stood at its name that may be a folder: what stands there now is
    // not what was looked at (changed), or the system's reason (error); neither for a missing one.
    bool changed = false;
    int error = 0;

    bool refused() const { return changed || error != 0; }
    // The refusal of the user's folder (folder) when this level of its path is refused.
    QString refusal(const QString& folder) const
    {
        const QString what = path == folder ? u"it"_s : folder;
        if (changed)
            return u"%1 changed while it was opened: %2 is read for no user."_s.arg(path, what);
        return u"Cannot open %1: %2; %3 is read for no user."_s.arg(path, qt_error_string(error), what);
    }
};

// The names of a folder found without regard to case: each case-folded name with the first entry,
// in name order, that has it.
using FoldedNames = QHash<QString, QByteArray>;

FoldedNames foldedNames(int fd)
{
    FoldedNames names;
    for (const QByteArray& entry : folderEntries(fd)) {
        const QString folded = QFile::decodeName(entry).toCaseFolded();
        if (!names.contains(folded))
            names.insert(folded, entry);
    }
    return names;
}

bool sameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

// Opens the level name of the folder open at parentFd: the exact name when it is there, else the
// entry of names (the folder's, taken when first asked for) named alike without regard to case.
// What stood at the name when it was looked at and then cannot be opened as it was (it changed
// meanwhile, or the system refuses it) is refused, with why. Only nothing at the name, what is no
// folder and no link (the same entry at the look and after the open), and a link that leads to no
// folder (the same link at the look, when followed and after) are missing: a name where something
// always stands (a folder and a link exchanged there in one step) is never taken for a missing one.
Level openLevelToRead(int parentFd, const QString& parentPath, const QString& name,
                      const std::function<const FoldedNames&()>& names, const LevelStepHook& step)
{
    Level level;
    QByteArray entry = QFile::encodeName(name);
    struct stat looked{};
    if (::fstatat(parentFd, entry.constData(), &looked, AT_SYMLINK_NOFOLLOW) != 0) {
        // Nothing under that name or one like it (a free slot's folder): nothing to open.
        const FoldedNames& found = names();
        const auto alike = found.constFind(name.toCaseFolded());
        if (alike == found.constEnd()) {
            level.path = parentPath + u'/' + name;
            return level;
        }
        entry = *alike;
        if (::fstatat(parentFd, entry.constData(), &looked, AT_SYMLINK_NOFOLLOW) != 0) {
            level.path = parentPath + u'/' + QFile::decodeName(entry);
            return level; // gone since the listing: as missing as before it
        }
    }
    level.path = parentPath + u'/' + QFile::decodeName(entry);
    if (step)
        step(LevelStep::Looked, level.path);
    int fd = openFolderAt(parentFd, entry);
    int error = fd < 0 ? errno : 0;
    // A link met where no link was looked at: what stood there was swapped meanwhile.
    const bool metLink = (error == ELOOP || error == ENOTDIR) && S_ISDIR(looked.st_mode);
    // The link found at the name once the open failed, when one was, and followed.
    struct stat linkFound{};
    bool followed = false;
    if (fd < 0) {
        if (step)
            step(LevelStep::NotOpened, level.path);
        if (::fstatat(parentFd, entry.constData(), &linkFound, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(linkFound.st_mode)) {
            level.linked = true;
            followed = true;
            fd = openFolderAt(parentFd, entry, true);
            error = fd < 0 ? errno : 0;
        }
        if (fd < 0 && step)
            step(LevelStep::NotFollowed, level.path);
    }
    level.handle = FolderHandle(fd);
    if (fd >= 0)
        return level;
    struct stat now{};
    const bool same =
        ::fstatat(parentFd, entry.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(looked, now);
    if (metLink || !same) {
        level.changed = true;
    } else if (S_ISDIR(now.st_mode)) {
        level.error = error; // a folder that the system does not let us open
    } else if (S_ISLNK(now.st_mode)) {
        // The link looked at: unless it was the link followed, something else stood at the name
        // in between. Followed, it leads to no folder (missing) or to one the system refuses.
        if (!followed || !sameEntry(linkFound, now))
            level.changed = true;
        else if (error != ENOENT && error != ENOTDIR)
            level.error = error;
    }
    level.linked = level.linked && !level.refused();
    return level;
}

// What NETDIR and its thousand folders list that can be places (thousand folders and QV<n>.DIR),
// each entry by its name, inode number and kind, summed up in one number: a name added, removed,
// renamed or replaced (by a link too) changes it; files that come and go beside the databases do
// not. One listing of each folder, nothing kept per entry.
struct NetworkEntries
{
    quint64 digest = 0;
    quint64 count = 0;
    bool operator==(const NetworkEntries&) const = default;
};

quint64 mixed(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Adds the entries of the folder open at fd (NETDIR when folder is 0, else the thousand folder of
// that number) to entries, and gives the names of the thousand folders it lists.
QList<QByteArray> addListedEntries(int fd, quint64 folder, NetworkEntries& entries)
{
    QList<QByteArray> thousands;
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return thousands;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return thousands;
    }
    // Looked at byte by byte: a listing of thousands of names is made at every link met.
    const auto digits = [](const char* at, int n) {
        return std::all_of(at, at + n, [](char c) { return c >= '0' && c <= '9'; });
    };
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        const size_t length = std::strlen(name);
        const bool thousand = folder == 0 && length == 6 && digits(name, 6);
        const bool user = length == 12 && (name[0] | 0x20) == 'q' && (name[1] | 0x20) == 'v' && digits(name + 2, 6) &&
                          name[8] == '.' && (name[9] | 0x20) == 'd' && (name[10] | 0x20) == 'i' &&
                          (name[11] | 0x20) == 'r';
        if (!thousand && !user)
            continue;
        quint64 key = mixed(folder);
        for (size_t i = 0; i < length; ++i)
            key = mixed(key ^ quint64(uchar(name[i])));
        entries.digest += mixed(key ^ mixed(quint64(entry->d_ino) ^ (quint64(entry->d_type) << 56)));
        ++entries.count;
        if (thousand)
            thousands << QByteArray(name, qsizetype(length));
    }
    ::closedir(dir);
    return thousands;
}

NetworkEntries networkEntries(int netFd)
{
    NetworkEntries entries;
    for (const QByteArray& name : addListedEntries(netFd, 0, entries)) {
        if (!isThousandName(QFile::decodeName(name)))
            continue;
        if (const FolderHandle folder(openFolderAt(netFd, name, true)); folder.isOpen()) {
            // Where a thousand folder leads counts too: a link to it put elsewhere changes it.
            struct stat info{};
            const quint64 number = name.toULongLong();
            if (::fstat(folder.fd(), &info) == 0)
                entries.digest += mixed(mixed(number) ^ quint64(info.st_ino));
            addListedEntries(folder.fd(), number, entries);
        }
    }
    return entries;
}

// A look at every place of the network: NETDIR, each thousand folder, and each QV<n>.DIR at its own
// place (in NETDIR up to 1000, in its thousand folder from 1001 on), links followed; and the
// entries they were found as, listed before they were looked at.
struct NetworkLook
{
    QList<Place> places;
    NetworkEntries entries;
};

NetworkLook lookAtNetwork(int netFd, const QString& netPath)
{
    NetworkLook look;
    look.entries = networkEntries(netFd);
    QList<Place>& places = look.places;
    if (const auto id = identityOf(netFd))
        places.append({*id, netPath, u"the network folder"_s, false});
    const auto addUsers = [](QList<Place>& to, int fd, const QString& folder, const QString& thousand,
                             bool throughLink) {
        for (const QByteArray& entry : folderEntries(fd)) {
            const QString name = QFile::decodeName(entry);
            const QStringList parts = UserDirPath(name).split(u'\\');
            if (!isValidSubDir(name) || (parts.size() == 2 ? parts.first() != thousand : !thousand.isEmpty()))
                continue;
            if (const auto id = identityOf(fd, entry))
                to.append({*id, folder + u'/' + name, u"the folder of user %1"_s.arg(userNumberOfSubDir(name)),
                           throughLink || isLinkAt(fd, entry)});
        }
    };
    // NETDIR first, then the thousand folders, then the user folders: a link that reaches several
    // of them names the first. Each thousand folder is opened once and closed before the next (a
    // site may have hundreds): its place and its users' go to lists of their own, joined in that
    // order at the end.
    QList<Place> thousandPlaces;
    QList<Place> thousandUsers;
    for (const QByteArray& entry : folderEntries(netFd)) {
        const QString name = QFile::decodeName(entry);
        if (!isThousandName(name))
            continue;
        const FolderHandle thousand(openFolderAt(netFd, entry, true));
        const auto id = thousand.isOpen() ? identityOf(thousand.fd()) : std::nullopt;
        if (!id)
            continue;
        const bool linked = isLinkAt(netFd, entry);
        thousandPlaces.append({*id, netPath + u'/' + name, u"a thousand folder"_s, linked});
        addUsers(thousandUsers, thousand.fd(), netPath + u'/' + name, name, linked);
    }
    places += thousandPlaces;
    addUsers(places, netFd, netPath, QString(), false);
    places += thousandUsers;
    return look;
}

// The first place other than the path itself that is the folder open at fd.
std::optional<Place> otherPlaceReached(const QList<Place>& places, int fd, const QString& path)
{
    const auto id = identityOf(fd);
    if (!id)
        return std::nullopt;
    for (const Place& place : places) {
        if (place.id == *id && place.path != path)
            return place;
    }
    return std::nullopt;
}

// The one wording of a folder read for no user: link is the path that leads through a link (the
// user's folder, or its thousand folder) to place, folder the user's folder.
QString readForNoUser(const QString& link, const QString& folder, const Place& place)
{
    const QString where = place.throughLink
                              ? u"%1, where %2, %3, leads too"_s.arg(realPath(link), place.path, place.whose)
                              : u"%1, %2"_s.arg(place.path, place.whose);
    return u"%1 leads to %2: %3 is read for no user."_s.arg(link, where, link == folder ? u"it"_s : folder);
}

} // namespace

// NETDIR held open, its links followed (a mounted share), and how messages name it.
struct UserFolders::Network
{
    QString path; // resolved, without a final '/'; empty: no network
    FolderHandle handle;
    LevelStepHook step;
    // The names of NETDIR and of its thousand folders (by path), listed once, the first time a
    // name is not found as it is spelt: a network of thousands of slots is not listed per slot.
    mutable std::map<QString, FoldedNames> names;
    // The last look at every place of the network, taken when a link was met. It answers for the
    // next link met while NETDIR and the thousand folders list the same entries (each name with
    // the same inode number and kind), so that a site whose user folders are all links to another
    // disk is looked at once, not once per user; any place come, gone or replaced since (a folder
    // swapped for a link included) makes a new look. Where an unchanged link leads is taken from
    // the look: a folder renamed away behind a link, outside NETDIR, is seen at the next look.
    mutable std::optional<NetworkLook> look;
    // The thousand folder the last user number above 1000 was opened through, kept open while
    // the next user numbers are of the same thousand: a check of every slot number opens each
    // thousand folder once, not once per slot. A folder put at its name meanwhile is met by the
    // next thousand's opening; the folder kept is the one that was opened and judged. A user number
    // not above the last asked for lets it go, so that a job's next pass over the users opens it
    // again.
    mutable QString thousandName;
    mutable Level thousand;
    mutable int lastNumber = 0;

    const QList<Place>& placesNow() const
    {
        if (!look || networkEntries(handle.fd()) != look->entries)
            look = lookAtNetwork(handle.fd(), path);
        return look->places;
    }

    std::function<const FoldedNames&()> namesOf(int fd, const QString& folder) const
    {
        return [this, fd, folder]() -> const FoldedNames& {
            auto it = names.find(folder);
            if (it == names.end())
                it = names.emplace(folder, foldedNames(fd)).first;
            return it->second;
        };
    }

    Network(const QString& netDir, LevelStepHook stepHook) : step(std::move(stepHook))
    {
        if (netDir.isEmpty())
            return;
        path = resolvePath(netDirFolder(netDir));
        if (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        handle = FolderHandle(
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    }
};

UserFolders::UserFolders(const QString& netDir, LevelStepHook step)
    : m_network(std::make_unique<Network>(netDir, std::move(step)))
{
}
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
    if (network.path.isEmpty())
        return read; // no network: nothing to read
    const QStringList parts = UserDirPath(subDir).split(u'\\');
    if (!network.handle.isOpen()) {
        read.folder = network.path + u'/' + parts.join(u'/');
        return read;
    }
    static const Level noThousand;
    const Level* thousandLevel = &noThousand;
    int parentFd = network.handle.fd();
    QString parentPath = network.path;
    const auto refused = [&read](const QString& refusal, const QString& thousandRefusal = {}) {
        read.use = UserFolderUse::ReadForNoUser;
        read.refusal = refusal;
        read.thousandRefusal = thousandRefusal;
        read.folder.clear();
        return std::move(read);
    };
    // A user number that does not follow the last (a job's next pass over the users) opens its
    // thousand folder again: the one kept is let go.
    const int number = userNumberOfSubDir(subDir);
    if (number <= network.lastNumber) {
        network.thousand = Level();
        network.thousandName.clear();
    }
    network.lastNumber = number;
    if (parts.size() == 2) {
        if (network.thousandName != parts.first() || !network.thousand.handle.isOpen()) {
            network.thousand = openLevelToRead(parentFd, parentPath, parts.first(), network.namesOf(parentFd, parentPath),
                                               network.step);
            network.thousandName = parts.first();
        }
        thousandLevel = &network.thousand;
        const QString folder = thousandLevel->path + u'/' + parts.at(1);
        if (thousandLevel->refused()) {
            read.thousandSeen = ThousandSeen::Refused;
            return refused(thousandLevel->refusal(folder), thousandLevel->refusal(thousandLevel->path));
        }
        if (!thousandLevel->handle.isOpen()) {
            read.thousandSeen = ThousandSeen::Missing;
            read.folder = folder;
            return read;
        }
        read.thousandSeen = ThousandSeen::Folder;
        read.thousandIdentity = identityOf(thousandLevel->handle.fd()).value_or(FileIdentity{});
        parentFd = thousandLevel->handle.fd();
        parentPath = thousandLevel->path;
    }
    const Level& thousand = *thousandLevel;
    Level user =
        openLevelToRead(parentFd, parentPath, parts.last(), network.namesOf(parentFd, parentPath), network.step);
    read.folder = user.path;
    if (user.refused())
        return refused(user.refusal(read.folder));

    // Only a link makes the network worth a look, and it is looked at now, whatever it was before.
    // A thousand folder that leads to another place is judged so even where the user's folder is
    // missing in it: its users are not read as users without a folder.
    if (thousand.linked || (user.linked && user.handle.isOpen())) {
        const QList<Place>& places = network.placesNow();
        if (thousand.linked) {
            if (const std::optional<Place> place = otherPlaceReached(places, thousand.handle.fd(), thousand.path)) {
                read.thousandSeen = ThousandSeen::Refused;
                read.thousandIdentity = {};
                return refused(readForNoUser(thousand.path, read.folder, *place),
                               readForNoUser(thousand.path, thousand.path, *place));
            }
        }
        if (user.handle.isOpen()) {
            if (const std::optional<Place> place = otherPlaceReached(places, user.handle.fd(), user.path))
                return refused(readForNoUser(user.path, read.folder, *place));
        }
    }
    if (!user.handle.isOpen())
        return read;
    read.identity = identityOf(user.handle.fd()).value_or(FileIdentity{});
    read.exists = true;
    read.handle = std::move(user.handle);
    folderJudged(read.folder);
    return read;
}

std::map<int, std::pair<ThousandSeen, FileIdentity>> UserFolders::thousandFoldersNow() const
{
    std::map<int, std::pair<ThousandSeen, FileIdentity>> thousands;
    const Network& network = *m_network;
    if (!network.handle.isOpen())
        return thousands;
    const int netFd = network.handle.fd();
    for (const QByteArray& entry : folderEntries(netFd)) {
        const QString name = QFile::decodeName(entry);
        if (!isThousandName(name))
            continue;
        const FolderHandle folder(openFolderAt(netFd, entry, true));
        const auto id = folder.isOpen() ? identityOf(folder.fd()) : std::nullopt;
        if (!id)
            continue;
        // A link that leads to another place of the network is read for no user, as toRead finds it.
        const bool refused = isLinkAt(netFd, entry) &&
                             otherPlaceReached(network.placesNow(), folder.fd(), network.path + u'/' + name);
        thousands.emplace(name.toInt(), refused ? std::pair{ThousandSeen::Refused, FileIdentity{}}
                                                : std::pair{ThousandSeen::Folder, *id});
    }
    return thousands;
}

QString UserFolders::thousandPath(int thousand) const
{
    return m_network->path + u'/' + sixDigits(thousand);
}

UserFolderToRead userFolderToRead(const QString& netDir, const QString& subDir)
{
    return UserFolders(isValidSubDir(subDir) ? netDir : QString()).toRead(subDir);
}

FolderJudgement judgementOf(const UserFolderToRead& read)
{
    return {read.use, read.folder, read.exists, read.identity, read.refusal};
}

UserFolderAgain againAsJudged(UserFolderToRead now, const FolderJudgement& judged)
{
    UserFolderAgain again;
    again.folder = now.folder.isEmpty() ? judged.folder : now.folder;
    const auto changed = [&again](FolderChange change, const QString& how) {
        again.change = change;
        again.how = how;
        again.read = UserFolderToRead{};
        again.read.use = UserFolderUse::ReadForNoUser;
        return std::move(again);
    };
    if (judged.use != UserFolderUse::Own) {
        // Read for no user (or no folder name) then: so for the whole job.
        again.read.use = judged.use;
        again.read.refusal = judged.refusal;
        return again;
    }
    if (now.use == UserFolderUse::ReadForNoUser)
        return changed(judged.exists ? FolderChange::NowRefused : FolderChange::Come, now.refusal);
    if (judged.exists && !now.exists)
        return changed(FolderChange::Gone, u"it is no longer there"_s);
    if (!judged.exists && now.exists)
        return changed(FolderChange::Come, u"it was not there when it was first opened"_s);
    if (judged.exists && now.identity != judged.identity)
        return changed(FolderChange::Another, u"it is now another folder"_s);
    again.read = std::move(now);
    return again;
}

void ThousandLooks::seen(ThousandSeen how, const FileIdentity& identity)
{
    const std::pair<ThousandSeen, FileIdentity> now{how, how == ThousandSeen::Folder ? identity : FileIdentity{}};
    if (m_last && *m_last != now) {
        if (++m_changes == 1)
            m_came = m_last->first == ThousandSeen::Missing && how == ThousandSeen::Folder;
    }
    m_last = now;
}

QString folderChangedWords(const QString& folder, const QString& reader, const QString& how, const QString& notRead)
{
    return u"%1 changed while %2 read it (%3): %4."_s.arg(folder, reader, how, notRead);
}

QString folderAppearedWords(const QString& folder, const QString& reader, const QString& notRead)
{
    return u"%1 appeared while %2 ran: %3."_s.arg(folder, reader, notRead);
}

QString thousandFolderWords(const QString& refusal, const QString& thousand, const QString& reader, bool changed,
                            const std::optional<QList<int>>& users, RosterOrder order)
{
    QString said = refusal;
    if (changed)
        said = thenSentence(said, u"%1 changed while %2 read it."_s.arg(thousand, reader));
    const QString notRead = changed ? u" and were not read"_s : QString();
    if (!users)
        return thenSentence(said, u"The user database could not be read to name the users whose folders lie in it%1."_s.arg(notRead));
    if (users->isEmpty())
        return thenSentence(said, changed ? u"Every user of the roster whose folder lies in it was read."_s
                                          : u"No user of the roster has a folder in it."_s);
    constexpr qsizetype Named = 5;
    QStringList numbers;
    for (qsizetype i = 0; i < users->size() && i < Named; ++i)
        numbers << QString::number(users->at(i));
    QString list = numbers.join(u", "_s);
    if (users->size() > Named)
        list += u" and %1 more"_s.arg(users->size() - Named);
    const QString ordered = order == RosterOrder::HistoryFirst ? u" (those with days in the history first)"_s : QString();
    return thenSentence(said, u"The roster's users whose folders lie in it%1%2: %3."_s.arg(notRead, ordered, list));
}

WritePlace userFilePlace(const UserFolderToRead& folder, const QString& name)
{
    WriteFolder opened;
    opened.path = folder.folder;
    if (folder.use == UserFolderUse::ReadForNoUser) {
        opened.error = ELOOP;
        opened.status = Status::failure(folder.refusal);
    } else if (!folder.readable()) {
        opened.error = EINVAL;
        opened.status = Status::failure(u"There is no user folder of that name."_s);
    } else if (!folder.exists || !folder.handle.isOpen()) {
        opened.error = ENOENT;
        opened.status = Status::failure(u"%1 does not exist"_s.arg(folder.folder));
    } else {
        opened.handle = FolderHandle(folder.fd());
        WritePlace place = placeIn(opened, name); // its own duplicate of the folder's descriptor
        opened.handle.release();
        return place;
    }
    return placeIn(opened, name);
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
        } else {
            result.missing = true;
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

namespace test {

AfterUserFolderJudged::AfterUserFolderJudged(std::function<void(const QString& folder)> step)
{
    const QMutexLocker lock(&judgedMutex);
    judgedStep = std::move(step);
}

AfterUserFolderJudged::~AfterUserFolderJudged()
{
    const QMutexLocker lock(&judgedMutex);
    judgedStep = nullptr;
}

} // namespace test

} // namespace qv
