#include "DatabaseFiles.h"

#include "FileOpen.h"
#include "FolderWalk.h"
#include "common/Notices.h"
#include "common/Prompter.h"
#include "common/SystemAccount.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <string_view>
#include <type_traits>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// SQLite's own calls, as they were before the rules took their place.
using OpenCall = int (*)(const char*, int, int);
using StatCall = int (*)(const char*, struct stat*);
OpenCall systemOpen = nullptr;
StatCall systemStat = nullptr;

// SQLite's reads, counted: whichever of them its file layer uses.
using ReadCall = ssize_t (*)(int, void*, size_t);
using PreadCall = ssize_t (*)(int, void*, size_t, off_t);
using Pread64Call = ssize_t (*)(int, void*, size_t, off64_t);
ReadCall systemRead = nullptr;
PreadCall systemPread = nullptr;
Pread64Call systemPread64 = nullptr;
std::atomic<qint64> databaseBytesRead{0};
thread_local DatabaseReadWatch* readWatch = nullptr;

ssize_t counted(ssize_t read)
{
    if (read > 0) {
        databaseBytesRead.fetch_add(read, std::memory_order_relaxed);
        if (readWatch)
            readWatch->read(read);
    }
    return read;
}

ssize_t readFile(int fd, void* buffer, size_t count)
{
    return counted(systemRead(fd, buffer, count));
}

ssize_t preadFile(int fd, void* buffer, size_t count, off_t offset)
{
    return counted(systemPread(fd, buffer, count, offset));
}

ssize_t pread64File(int fd, void* buffer, size_t count, off64_t offset)
{
    return counted(systemPread64(fd, buffer, count, offset));
}

// What the rules refused on this thread, for the failure that SQLite reports next.
thread_local QString lastRefusal;

// The journals of saves cut short that the rules set aside on this thread, to be said once their
// databases have been checked.
thread_local std::vector<CutShortSave> cutShortSaves;

// The start-up check: the path whose opening the rules are to see.
std::mutex watchMutex;
std::atomic<bool> watching{false};
QByteArray watchedPath;
std::atomic<bool> sawWatched{false};

// The files SQLite keeps beside a database, by the ending of their names.
enum class Side
{
    None,
    Journal,
    Wal,
    Shm,
};

constexpr std::pair<Side, std::string_view> SideEndings[] = {
    {Side::Journal, "-journal"},
    {Side::Wal, "-wal"},
    {Side::Shm, "-shm"},
};

QByteArray endingOf(Side side)
{
    for (const auto& [which, ending] : SideEndings) {
        if (which == side)
            return QByteArray(ending.data(), qsizetype(ending.size()));
    }
    return {};
}

struct SideFile
{
    Side side = Side::None;
    QByteArray database; // the database it lies beside
};

// Which side file of a database path names; None when it names none, also when its name ends so
// but no database lies beside it (a database may have such a name itself).
SideFile sideFileOf(const char* path)
{
    const std::string_view name(path);
    for (const auto& [side, ending] : SideEndings) {
        if (name.size() <= ending.size() || !name.ends_with(ending))
            continue;
        QByteArray database(name.data(), qsizetype(name.size() - ending.size()));
        struct stat there{};
        if (::stat(database.constData(), &there) == 0 && S_ISREG(there.st_mode))
            return {side, database};
        return {};
    }
    return {};
}

QString shown(const QByteArray& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

// What stands at a name that is no ordinary file: "a link to <target>", "a named pipe, not a file".
QString whatStands(const QByteArray& path, const struct stat& at)
{
    if (S_ISLNK(at.st_mode))
        return linkKind(shown(path));
    return notAFileKind(at.st_mode);
}

// The account of a user id: its name and the groups it belongs to.
struct Account
{
    QString name; // "user <id>" when the system knows no account of that id
    std::vector<gid_t> groups;
};

Account accountOf(uid_t uid)
{
    Account account{u"user %1"_s.arg(uid), {}};
    const std::optional<SystemAccount> found = systemAccount(uid);
    if (!found)
        return account;
    account.name = QString::fromLocal8Bit(found->name);
    int count = 32;
    account.groups.resize(size_t(count));
    while (::getgrouplist(found->name.constData(), found->group, account.groups.data(), &count) < 0) {
        count = std::max(count, int(account.groups.size()) * 2);
        account.groups.resize(size_t(count));
    }
    account.groups.resize(size_t(count));
    return account;
}

bool belongsTo(const Account& account, gid_t group)
{
    return std::find(account.groups.begin(), account.groups.end(), group) != account.groups.end();
}

// Whether the access list of the file at path lets the account write it; nullopt when the file has
// none (its permission bits say it all). The list is read as the system stores it: a version,
// then entries of a tag, permissions and an id.
std::optional<bool> accessListLetsWrite(const QByteArray& path, uid_t uid, gid_t fileGroup, const Account& account)
{
    constexpr quint16 UserEntry = 0x02;
    constexpr quint16 FileGroupEntry = 0x04;
    constexpr quint16 GroupEntry = 0x08;
    constexpr quint16 MaskEntry = 0x10;
    constexpr quint16 WriteBit = 0x02;
    constexpr qsizetype HeaderSize = 4;
    constexpr qsizetype EntrySize = 8;
    QByteArray list(4096, '\0');
    const ssize_t size = ::getxattr(path.constData(), "system.posix_acl_access", list.data(), size_t(list.size()));
    if (size < HeaderSize || qFromLittleEndian<quint32>(list.constData()) != 2)
        return std::nullopt;
    quint16 mask = 0x07;
    std::optional<bool> user;
    bool group = false;
    for (qsizetype at = HeaderSize; at + EntrySize <= size; at += EntrySize) {
        const quint16 tag = qFromLittleEndian<quint16>(list.constData() + at);
        const bool writes = qFromLittleEndian<quint16>(list.constData() + at + 2) & WriteBit;
        const quint32 id = qFromLittleEndian<quint32>(list.constData() + at + 4);
        if (tag == UserEntry && id == uid)
            user = writes;
        else if (tag == FileGroupEntry && belongsTo(account, fileGroup))
            group = group || writes;
        else if (tag == GroupEntry && belongsTo(account, gid_t(id)))
            group = group || writes;
        else if (tag == MaskEntry)
            mask = qFromLittleEndian<quint16>(list.constData() + at + 2);
    }
    return user.value_or(group) && (mask & WriteBit);
}

// Whether the account uid could have written the database: its owner, the super-user, a member
// of its group when it is group-writable (or one its access list lets write), or anyone when it is
// world-writable.
bool mayWrite(uid_t uid, const QByteArray& database, const struct stat& file)
{
    if (uid == 0 || uid == file.st_uid || (file.st_mode & S_IWOTH))
        return true;
    const Account account = accountOf(uid);
    if (const auto listed = accessListLetsWrite(database, uid, file.st_gid, account))
        return *listed;
    return (file.st_mode & S_IWGRP) && belongsTo(account, file.st_gid);
}

// SQLite's journal magic: the first eight bytes of a journal's header, and the last of the record
// that names a journal of several databases.
constexpr unsigned char JournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// A descriptor on the file at path, opened without following a link or waiting, when it is still
// the ordinary file that was looked at (at); -1 otherwise. open receives what fstat says of it.
int openLookedAt(const QByteArray& path, const struct stat& at, struct stat& open)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &open) != 0 || !S_ISREG(open.st_mode) || open.st_ino != at.st_ino ||
        open.st_dev != at.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The last eight bytes of a journal that names a journal of several databases are SQLite's journal
// magic, which ends the record of that name.
bool namesSeveralDatabases(const QByteArray& path, const struct stat& at)
{
    if (at.st_size < qint64(sizeof JournalMagic))
        return false;
    struct stat open{};
    const int fd = openLookedAt(path, at, open);
    if (fd < 0)
        return false; // what cannot be read is not played back either
    unsigned char tail[sizeof JournalMagic] = {};
    const off_t tailAt = open.st_size - off_t(sizeof tail);
    const bool names = ::pread(fd, tail, sizeof tail, tailAt) == ssize_t(sizeof tail) &&
                       std::memcmp(tail, JournalMagic, sizeof tail) == 0;
    ::close(fd);
    return names;
}

// Whether the journal at path was left by a save cut short after it had begun to write the
// database: its header is SQLite's magic and then a page count (4 bytes, big-endian) other than 0;
// 0xffffffff counts every page to the end of the file. A header that was zeroed or never written
// counts none. Only the header is read.
bool leftByACutShortSave(const QByteArray& path, const struct stat& at)
{
    constexpr size_t HeaderSize = sizeof JournalMagic + 4;
    struct stat open{};
    const int fd = openLookedAt(path, at, open);
    if (fd < 0)
        return false;
    unsigned char header[HeaderSize] = {};
    const bool cutShort = ::pread(fd, header, HeaderSize, 0) == ssize_t(HeaderSize) &&
                          std::memcmp(header, JournalMagic, sizeof JournalMagic) == 0 &&
                          qFromBigEndian<quint32>(header + sizeof JournalMagic) != 0;
    ::close(fd);
    return cutShort;
}

// What the database holds, its journal not played back: as its last save left it, or, when that
// journal was left by a save cut short, part of that save.
QString whatTheDatabaseHolds(const QString& database, bool cutShort)
{
    return cutShort ? u"A save was cut short; %1 may hold part of it."_s.arg(database)
                    : u"%1 is as its last save left it."_s.arg(database);
}

quint32 bigEndianAt(const unsigned char* bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

// SQLite's file change counter: bytes 24 to 27 of a database's first page, moved on by every save.
constexpr off_t ChangeCounterAt = 24;

// The change counter of the copy of the database's first page that the journal at path saved when
// its save began; nullopt when it holds none or cannot be read. A journal is a series of segments:
// a header (SQLite's magic, the number of records, a checksum seed, the database's size, the
// sector size and the page size), padded to the sector size, then records of a page number, the
// page and a checksum; a record count of 0xffffffff counts the records to the end of the file.
std::optional<quint32> savedChangeCounter(const QByteArray& path, const struct stat& at)
{
    constexpr size_t HeaderSize = 28;
    constexpr quint32 ToTheEnd = 0xffffffff;
    constexpr int MostSegments = 1024;
    struct stat open{};
    const int fd = openLookedAt(path, at, open);
    if (fd < 0)
        return std::nullopt;
    const auto powerOfTwo = [](quint32 n, quint32 low, quint32 high) {
        return n >= low && n <= high && (n & (n - 1)) == 0;
    };
    std::optional<quint32> counter;
    off_t header = 0;
    for (int segment = 0; segment < MostSegments && !counter; ++segment) {
        unsigned char head[HeaderSize] = {};
        if (::pread(fd, head, HeaderSize, header) != ssize_t(HeaderSize) ||
            std::memcmp(head, JournalMagic, sizeof JournalMagic) != 0)
            break;
        quint32 records = bigEndianAt(head + 8);
        const quint32 sector = bigEndianAt(head + 20);
        const quint32 pageSize = bigEndianAt(head + 24);
        if (records == 0 || !powerOfTwo(sector, 32, 0x10000) || !powerOfTwo(pageSize, 512, 0x10000))
            break;
        const off_t recordSize = off_t(pageSize) + 8;
        off_t record = header + off_t(sector);
        if (records == ToTheEnd)
            records = quint32(std::max<off_t>(0, (open.st_size - record) / recordSize));
        for (quint32 n = 0; n < records && record + recordSize <= open.st_size; ++n, record += recordSize) {
            unsigned char number[4] = {};
            if (::pread(fd, number, sizeof number, record) != ssize_t(sizeof number))
                break;
            if (bigEndianAt(number) != 1)
                continue;
            unsigned char value[4] = {};
            if (::pread(fd, value, sizeof value, record + 4 + ChangeCounterAt) == ssize_t(sizeof value))
                counter = bigEndianAt(value);
            break;
        }
        if (bigEndianAt(head + 8) == ToTheEnd)
            break;
        header = (record + off_t(sector) - 1) / off_t(sector) * off_t(sector);
    }
    ::close(fd);
    return counter;
}

// The change counter of the database at path as it is now (a link to it is followed).
std::optional<quint32> currentChangeCounter(const QByteArray& database)
{
    const int fd = ::open(database.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat open{};
    unsigned char value[4] = {};
    const bool read = ::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) &&
                      ::pread(fd, value, sizeof value, ChangeCounterAt) == ssize_t(sizeof value);
    ::close(fd);
    return read ? std::optional<quint32>(bigEndianAt(value)) : std::nullopt;
}

// Whether the journal was written before the database's last save, so that played back it would
// put pages of an older state among the later save's: its copy of the first page holds a change
// counter that is neither the database's now (the save had not yet written the database) nor one
// less (it had begun to, first page first). A journal without a copy of that page, or one that
// cannot be read, cannot be told so.
bool olderThanTheDatabase(const QByteArray& path, const SideFile& file, const struct stat& at)
{
    const std::optional<quint32> saved = savedChangeCounter(path, at);
    if (!saved)
        return false;
    const std::optional<quint32> now = currentChangeCounter(file.database);
    return now && *now != *saved && *now != quint32(*saved + 1);
}

// Why a file at a side name may not be used, if it may not.
enum class Fault
{
    None,
    NotAFile,         // a link, a pipe, a folder, a device
    WriteAheadLog,    // an ordinary -wal: never the programs'
    HardLink,         // one of several names of a file
    SeveralDatabases, // a journal naming a journal of several databases
    Stale,            // a journal older than the database's last save
    Owner,            // a journal of an account that may not write the database
};

// Whether another process holds SQLite's write lock on the database, so that a journal beside it
// belongs to a save in progress (which SQLite leaves alone), not to one cut short. It is asked
// through a descriptor this process has open on the database: opening and closing one here would
// drop the locks this process holds through SQLite's. Without one, it is taken that none does.
bool anotherProcessWrites(const QByteArray& database)
{
    constexpr off_t ReservedByte = 0x40000001; // SQLite's write lock, one past its pending byte
    struct stat file{};
    DIR* descriptors = nullptr;
    if (::stat(database.constData(), &file) != 0 || !(descriptors = ::opendir("/proc/self/fd")))
        return false;
    bool writes = false;
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat open{};
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(descriptors) || ::fstat(int(fd), &open) != 0 ||
            open.st_dev != file.st_dev || open.st_ino != file.st_ino)
            continue;
        struct flock lock{};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = ReservedByte;
        lock.l_len = 1;
        writes = ::fcntl(int(fd), F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
        break;
    }
    ::closedir(descriptors);
    return writes;
}

Fault journalFault(const QByteArray& path, const SideFile& file, const struct stat& at)
{
    if (at.st_nlink != 1)
        return Fault::HardLink;
    if (at.st_size == 0)
        return Fault::None; // SQLite takes an empty journal for none
    if (namesSeveralDatabases(path, at))
        return Fault::SeveralDatabases;
    if (olderThanTheDatabase(path, file, at))
        return Fault::Stale;
    struct stat database{};
    if (::stat(file.database.constData(), &database) != 0)
        return Fault::Owner; // gone meanwhile: there is nothing it could have been written into
    return mayWrite(at.st_uid, file.database, database) ? Fault::None : Fault::Owner;
}

Fault faultOf(const QByteArray& path, const SideFile& file, const struct stat& at)
{
    if (!S_ISREG(at.st_mode))
        return Fault::NotAFile;
    if (file.side == Side::Wal)
        return Fault::WriteAheadLog;
    if (file.side == Side::Shm)
        return at.st_nlink != 1 ? Fault::HardLink : Fault::None; // an index holds nothing to play back
    const Fault fault = journalFault(path, file, at);
    return fault != Fault::None && anotherProcessWrites(file.database) ? Fault::None : fault;
}

// What is wrong with the file, as a clause after its name and owner.
QString faultClause(Fault fault, const QByteArray& path, const SideFile& file, const struct stat& at,
                    const QString& owner)
{
    switch (fault) {
    case Fault::NotAFile:
        return u"it is %1"_s.arg(whatStands(path, at));
    case Fault::WriteAheadLog:
        return u"it is a write-ahead log, which the programs never keep"_s;
    case Fault::HardLink:
        return u"it has %1 names (it is a hard link), so it is not a file of its own"_s.arg(at.st_nlink);
    case Fault::SeveralDatabases:
        return u"it names a journal of several databases, which the programs never write"_s;
    case Fault::Stale:
        return u"it was written before the last save of %1"_s.arg(shown(file.database));
    case Fault::Owner:
        return u"%1 may not write %2"_s.arg(owner, shown(file.database));
    case Fault::None:
        break;
    }
    return {};
}

// What the program says of a file it set aside while opening or writing the database; stands is
// what stood at the name (whatStands), looked at before it was renamed. It says what the database
// holds without the file, and never that the file be put back: once the program has written the
// database, a journal played back would mix an older state into the later saves.
QString setAsideNotice(Fault fault, const QByteArray& path, const SideFile& file, const struct stat& at,
                       const QString& stands, const QByteArray& newName, bool cutShort)
{
    const QString name = shown(path);
    const QString moved = shown(newName);
    const QString database = shown(file.database);
    const QString holds = whatTheDatabaseHolds(database, cutShort);
    switch (fault) {
    case Fault::Owner:
        return u"%1, owned by %2, was set aside as %3: %2 may not write %4, so it is not played back. %5"_s.arg(
            name, accountOf(at.st_uid).name, moved, database, holds);
    case Fault::NotAFile:
        return u"%1 is %2; it was set aside as %3, and %4 is as its last save left it."_s.arg(name, stands, moved,
                                                                                          database);
    case Fault::WriteAheadLog:
        return u"%1 is a write-ahead log, which the programs never keep, and was set aside as %2; %3 is as its "
               u"last save left it. If another program wrote it, its last changes are in %2."_s.arg(name, moved,
                                                                                                    database);
    case Fault::HardLink:
        return u"%1 has %2 names (it is a hard link) and was set aside as %3: a journal that is also another file "
               u"is not played back into %4. %5"_s.arg(name)
            .arg(at.st_nlink)
            .arg(moved, database, holds);
    case Fault::SeveralDatabases:
        return u"%1 names a journal of several databases and was set aside as %2: the programs never save across "
               u"databases, so it is not theirs. %3"_s.arg(name, moved, holds);
    case Fault::Stale:
        return u"%1 was set aside as %2: it was written before the last save of %3, and played back it would mix "
               u"an older state into that save. %4"_s.arg(name, moved, database,
                                                          whatTheDatabaseHolds(database, false));
    case Fault::None:
        break;
    }
    return {};
}

// Why a file that had to be set aside could not be: who may remove it from a folder with the
// sticky bit, else the system's reason.
QString notMovedReason(const QByteArray& path, int error)
{
    const QByteArray folder = QFileInfo(QFile::decodeName(path)).absolutePath().toLocal8Bit();
    struct stat there{};
    if ((error == EPERM || error == EACCES) && ::stat(folder.constData(), &there) == 0 && (there.st_mode & S_ISVTX))
        return u"only its owner, the owner of the folder or the super-user can remove it"_s;
    return qt_error_string(error);
}

// The refusal of a file that could not be set aside: the database is not opened while it is there.
QString notMovedRefusal(Fault fault, const QByteArray& path, const SideFile& file, const struct stat& at,
                        int error, bool cutShort)
{
    const QString owner = accountOf(at.st_uid).name;
    const QString database = shown(file.database);
    const QString unopened = cutShort ? u"%1 is not opened while it is there. %2"_s.arg(
                                            database, whatTheDatabaseHolds(database, true))
                                      : u"%1 is not opened while it is there; it is as its last save left "
                                        u"it."_s.arg(database);
    return u"%1, owned by %2, is not used: %3. It cannot be set aside: %4. %5"_s.arg(
        shown(path), owner, faultClause(fault, path, file, at, owner), notMovedReason(path, error), unopened);
}

// Renames the file at path to its refused name, never over another file; the new name, or nullopt
// with errno set.
std::optional<QByteArray> setAside(const QByteArray& path)
{
    const QByteArray base =
        path + ".refused-" + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s).toLatin1();
    constexpr int Tries = 100;
    for (int n = 1; n <= Tries; ++n) {
        const QByteArray name = n == 1 ? base : base + '-' + QByteArray::number(n);
        if (::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return std::nullopt;
        // A file system that cannot refuse to replace: the name is looked at first.
        struct stat there{};
        if (::lstat(name.constData(), &there) == 0)
            continue;
        if (::rename(path.constData(), name.constData()) == 0)
            return name;
        return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

enum class Outcome
{
    Accepted, // the file may be used
    SetAside, // it was renamed out of the way: the name is free
    Refused,  // it stays and may not be used (lastRefusal says why)
};

// Applies the rules to what stands at a side file's name (at: looked at without following a link).
Outcome examine(const QByteArray& path, const SideFile& file, const struct stat& at)
{
    const Fault fault = faultOf(path, file, at);
    if (fault == Fault::None)
        return Outcome::Accepted;
    if (file.side == Side::Shm) {
        lastRefusal = u"%1 is %2"_s.arg(shown(path), S_ISREG(at.st_mode) ? u"a hard link, not a file of its own"_s
                                                                        : whatStands(path, at));
        return Outcome::Refused;
    }
    const QString stands = fault == Fault::NotAFile ? whatStands(path, at) : QString();
    const bool cutShort = file.side == Side::Journal && fault != Fault::NotAFile && fault != Fault::Stale &&
                          leftByACutShortSave(path, at);
    const auto moved = setAside(path);
    const int error = errno;
    if (moved) {
        const QString said = setAsideNotice(fault, path, file, at, stands, *moved, cutShort);
        // What a save cut short left in the database is said once the database has been checked.
        if (cutShort)
            cutShortSaves.push_back({QFile::decodeName(file.database), said});
        else
            notice(said);
        return Outcome::SetAside;
    }
    lastRefusal = notMovedRefusal(fault, path, file, at, error, cutShort);
    return Outcome::Refused;
}

// The refusal of a journal this account may not open: played back only by an account that can,
// it keeps the database unopened.
QString unopenedJournal(const char* path, const struct stat& at, int error)
{
    const QString journal = shown(path);
    const QString database = shown(QByteArray(path).chopped(qsizetype(endingOf(Side::Journal).size())));
    return u"%1, owned by %2, cannot be opened by %3 to be played back: %4. It may hold a save cut short, so %5 "
           u"is not opened while it is there."_s.arg(journal, accountOf(at.st_uid).name, accountOf(::geteuid()).name,
                                       qt_error_string(error), database);
}

void noteWatched(const char* path)
{
    if (!watching.load())
        return;
    const std::lock_guard lock(watchMutex);
    if (watchedPath == path)
        sawWatched = true;
}

// Opens a file SQLite asked for without waiting and keeps it only when it is an ordinary file (with
// one name, at a side name), or a folder opened read-only to sync it.
int openChecked(const char* path, int flags, int mode, Side side)
{
    const int fd = systemOpen(path, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) {
        const int error = errno;
        struct stat at{};
        if (error == ELOOP && side != Side::None && ::lstat(path, &at) == 0 && S_ISLNK(at.st_mode))
            lastRefusal = u"%1 is %2"_s.arg(shown(path), whatStands(path, at));
        // A journal that is there but that this account may not open: SQLite would say only that
        // it cannot open the database.
        if ((error == EACCES || error == EPERM) && side == Side::Journal && ::lstat(path, &at) == 0 &&
            S_ISREG(at.st_mode))
            lastRefusal = unopenedJournal(path, at, error);
        errno = error;
        return fd;
    }
    struct stat open{};
    if (::fstat(fd, &open) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    const bool file = S_ISREG(open.st_mode) && (side == Side::None || open.st_nlink == 1);
    const bool folderToSync = S_ISDIR(open.st_mode) && side == Side::None && (flags & O_ACCMODE) == O_RDONLY;
    if (file || folderToSync) {
        // An ordinary file never waits; it reads and writes as a blocking one all the same.
        if (const int status = ::fcntl(fd, F_GETFL); status >= 0)
            ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    lastRefusal = u"%1 is %2"_s.arg(shown(path), S_ISREG(open.st_mode) ? u"a hard link, not a file of its own"_s
                                                                      : notAFileKind(open.st_mode));
    errno = S_ISDIR(open.st_mode) ? EISDIR : EPERM;
    return -1;
}

// SQLite's "open".
int openFile(const char* path, int flags, int mode)
{
    noteWatched(path);
    // SQLite keeps the lowest descriptors from its files by opening this device on them.
    if (std::strcmp(path, "/dev/null") == 0)
        return systemOpen(path, flags, mode);
    const SideFile file = sideFileOf(path);
    struct stat at{};
    if (file.side != Side::None) {
        const bool there = ::fstatat(AT_FDCWD, path, &at, AT_SYMLINK_NOFOLLOW) == 0;
        // The folder of a database, which SQLite opens read-only (links followed) to sync it, may
        // have a name that ends so.
        if (there && S_ISDIR(at.st_mode) && (flags & (O_ACCMODE | O_CREAT | O_NOFOLLOW)) == O_RDONLY)
            return openChecked(path, flags | O_NOFOLLOW | O_DIRECTORY, mode, Side::None);
        if (there && examine(path, file, at) == Outcome::Refused) {
            errno = EPERM;
            return -1;
        }
        return openChecked(path, flags | O_NOFOLLOW, mode, file.side);
    }
    // A database is opened through a link; only an ordinary file or a folder is opened at all.
    if (::fstatat(AT_FDCWD, path, &at, 0) == 0 && !S_ISREG(at.st_mode) && !S_ISDIR(at.st_mode)) {
        lastRefusal = u"%1 is %2"_s.arg(shown(path), notAFileKind(at.st_mode));
        errno = EPERM;
        return -1;
    }
    return openChecked(path, flags, mode, Side::None);
}

// SQLite's "stat", through which it asks whether a journal or a log is there: a file the rules
// set aside is not there any more; one they refuse is there and its open fails.
int statFile(const char* path, struct stat* result)
{
    const SideFile file = sideFileOf(path);
    struct stat at{};
    if ((file.side == Side::Journal || file.side == Side::Wal) &&
        ::fstatat(AT_FDCWD, path, &at, AT_SYMLINK_NOFOLLOW) == 0) {
        switch (examine(path, file, at)) {
        case Outcome::SetAside:
            errno = ENOENT;
            return -1;
        case Outcome::Refused:
            *result = at;
            return 0;
        case Outcome::Accepted:
            break;
        }
    }
    return systemStat(path, result);
}

Status install()
{
    sqlite3_vfs* layer = sqlite3_vfs_find("unix");
    if (!layer)
        layer = sqlite3_vfs_find(nullptr);
    const QString name = layer ? QString::fromLatin1(layer->zName) : u"none"_s;
    const auto refused = [&name] {
        return Status::failure(
            u"SQLite's file layer (%1) does not let the programs check the files beside a database."_s.arg(name));
    };
    if (!layer || layer->iVersion < 3 || !layer->xGetSystemCall || !layer->xSetSystemCall)
        return refused();
    systemOpen = reinterpret_cast<OpenCall>(layer->xGetSystemCall(layer, "open"));
    systemStat = reinterpret_cast<StatCall>(layer->xGetSystemCall(layer, "stat"));
    if (!systemOpen || !systemStat ||
        layer->xSetSystemCall(layer, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openFile)) != SQLITE_OK)
        return refused();
    if (layer->xSetSystemCall(layer, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&statFile)) != SQLITE_OK) {
        layer->xSetSystemCall(layer, "open", reinterpret_cast<sqlite3_syscall_ptr>(systemOpen));
        return refused();
    }
    // The reads are only counted: a layer without one of them reads through the others.
    const auto count = [layer](const char* call, auto& system, auto counting) {
        system = reinterpret_cast<std::remove_reference_t<decltype(system)>>(layer->xGetSystemCall(layer, call));
        if (system && layer->xSetSystemCall(layer, call, reinterpret_cast<sqlite3_syscall_ptr>(counting)) != SQLITE_OK)
            system = nullptr;
    };
    count("read", systemRead, &readFile);
    count("pread", systemPread, &preadFile);
    count("pread64", systemPread64, &pread64File);
    return {};
}

} // namespace

Status installDatabaseFileRules()
{
    static std::once_flag once;
    static Status installed;
    std::call_once(once, [] { installed = install(); });
    return installed;
}

qint64 bytesReadFromDatabases()
{
    return databaseBytesRead.load(std::memory_order_relaxed);
}

DatabaseReadWatch::DatabaseReadWatch(std::function<void(qint64 bytes)> onRead)
    : m_onRead(std::move(onRead)), m_outer(readWatch)
{
    readWatch = this;
}

DatabaseReadWatch::~DatabaseReadWatch()
{
    readWatch = m_outer;
}

void DatabaseReadWatch::read(qint64 bytes)
{
    // A report that reads a database itself is not told of its own reads.
    readWatch = m_outer;
    if (m_onRead)
        m_onRead(bytes);
    readWatch = this;
}

void clearDatabaseFileRefusal()
{
    if (!lastRefusal.isEmpty())
        lastRefusal.clear();
}

QString takeDatabaseFileRefusal()
{
    return std::exchange(lastRefusal, QString());
}

std::vector<CutShortSave> takeCutShortSaves()
{
    return std::exchange(cutShortSaves, {});
}

Status checkDatabaseFileRules()
{
    if (const Status installed = installDatabaseFileRules(); !installed)
        return installed;
    if (!QSqlDatabase::isDriverAvailable(u"QSQLITE"_s))
        return Status::failure(u"The Qt database driver for SQLite (QSQLITE) is not installed. Install the "
                               u"system's Qt SQLite driver (Debian: libqt6sql6-sqlite) and start the program "
                               u"again."_s);
    // A database that is not there, opened read-only: SQLite calls its "open" for it, which fails,
    // and nothing is made anywhere, so the check needs no folder it may write (whatever TMPDIR
    // says). The root folder is its own canonical path, as SQLite spells a database's name, and no
    // ordinary account can put a file there under the name meanwhile.
    static std::atomic<int> checks{0};
    QByteArray path;
    for (struct stat there{};;) {
        path = "/.qv-database-library-check-" + QByteArray::number(::getpid()) + '-' +
               QByteArray::number(checks.fetch_add(1));
        if (::lstat(path.constData(), &there) != 0)
            break;
    }
    {
        const std::lock_guard lock(watchMutex);
        watchedPath = path;
        sawWatched = false;
        watching = true;
    }
    const QString connection = u"qv-database-file-check"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        db.setDatabaseName(QFile::decodeName(path));
        db.open(); // fails: there is no such file
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    watching = false;
    if (!sawWatched)
        return Status::failure(
            u"The Qt database driver opened a database without the checks this program puts on the files "
            u"beside a database: it does not use the system's SQLite library, as this program does. The program "
            u"cannot keep a named pipe or another account's journal beside a database from being used, so it does "
            u"not start. Install the system's Qt SQLite driver (Debian: libqt6sql6-sqlite) and start it again."_s);
    return {};
}

bool startWithDatabaseFileRules(Prompter& prompter, const QString& title)
{
    showNoticesThrough(prompter, title);
    const Status checked = checkDatabaseFileRules();
    if (!checked)
        prompter.message(PromptKind::Critical, title, checked.error());
    return checked.ok();
}

Status clearSideFiles(const QString& path)
{
    const QByteArray database = QFile::encodeName(path);
    for (const Side side : {Side::Journal, Side::Wal}) {
        const QByteArray name = database + endingOf(side);
        struct stat at{};
        if (::lstat(name.constData(), &at) != 0) {
            if (errno == ENOENT)
                continue;
            return Status::failure(u"Cannot replace %1: %2 cannot be looked at: %3"_s.arg(
                shown(database), shown(name), qt_error_string(errno)));
        }
        // The old file's own journal goes with it.
        if (side == Side::Journal && S_ISREG(at.st_mode)) {
            if (::unlink(name.constData()) != 0)
                return Status::failure(u"Cannot replace %1: its old journal %2 cannot be removed: %3"_s.arg(
                    shown(database), shown(name), qt_error_string(errno)));
            continue;
        }
        const SideFile file{side, database};
        const QString what = faultClause(faultOf(name, file, at), name, file, at, QString());
        const auto moved = setAside(name);
        const int error = errno;
        if (moved) {
            notice(u"%1 was set aside as %2 before %3 was replaced: %4."_s.arg(shown(name), shown(*moved),
                                                                                shown(database), what));
            continue;
        }
        return Status::failure(u"Cannot replace %1: %2 (%3) cannot be set aside: %4."_s.arg(
            shown(database), shown(name), what, notMovedReason(name, error)));
    }
    return {};
}

void removeBuiltFile(const QString& path)
{
    for (const QByteArray& name : {QFile::encodeName(path), QFile::encodeName(path + u"-journal"_s)}) {
        struct stat at{};
        if (::lstat(name.constData(), &at) == 0 && S_ISREG(at.st_mode))
            ::unlink(name.constData());
    }
}

} // namespace qv
