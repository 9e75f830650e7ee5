#include "DatabaseFiles.h"

#include "FileOpen.h"
#include "FolderWalk.h"
#include "JournalJudgement.h"
#include "ReadBounds.h"
#include "common/Notices.h"
#include "common/Prompter.h"
#include "common/SystemAccount.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>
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
    const bool names = readAt(fd, reinterpret_cast<char*>(tail), sizeof tail, tailAt) == qint64(sizeof tail) &&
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
    const bool cutShort = readAt(fd, reinterpret_cast<char*>(header), HeaderSize, 0) == qint64(HeaderSize) &&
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

// The descriptor this process has open on the file (device and inode) of file, or -1. Locks on a
// file belong to the process, and closing any descriptor of it drops them all: a look at a
// database while SQLite may hold locks on it goes through SQLite's own descriptor.
int descriptorOn(const struct stat& file)
{
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return -1;
    int found = -1;
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat open{};
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(descriptors) || ::fstat(int(fd), &open) != 0 ||
            open.st_dev != file.st_dev || open.st_ino != file.st_ino)
            continue;
        found = int(fd);
        break;
    }
    ::closedir(descriptors);
    return found;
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
    Misfit,           // a journal that does not fit the database (JournalJudgement.h)
    Owner,            // a journal of an account that may not write the database
    Remembered,       // a journal the database notes as played back or set aside once already
};

// Whether another process holds SQLite's write lock on the database, so that a journal beside it
// belongs to a save in progress (which SQLite leaves alone), not to one cut short. It is asked
// through a descriptor this process has open on the database: opening and closing one here would
// drop the locks this process holds through SQLite's. Without one, it is taken that none does.
bool anotherProcessWrites(const QByteArray& database)
{
    constexpr off_t ReservedByte = 0x40000001; // SQLite's write lock, one past its pending byte
    struct stat file{};
    if (::stat(database.constData(), &file) != 0)
        return false;
    const int fd = descriptorOn(file);
    if (fd < 0)
        return false;
    struct flock lock{};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = ReservedByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// What the last judgement of a journal on this thread knew of it: its mark, why it does not fit
// its database (when it does not), and what its database remembers of it.
thread_local std::optional<JournalMark> judgedMark;
thread_local QString judgedMisfit;
thread_local std::optional<RememberedJournal> judgedMemory;

std::optional<RememberedJournal> rememberedIn(const QByteArray& database, const JournalMark& mark);

// The journal as JournalJudgement.h judges it, read through a descriptor of the file that was
// looked at; nullopt when its header is not SQLite's.
std::optional<JournalJudgement> judged(const QByteArray& path, const struct stat& at, const DatabaseLook& database)
{
    struct stat open{};
    const int fd = openLookedAt(path, at, open);
    if (fd < 0)
        return std::nullopt;
    std::optional<JournalJudgement> judgement = judgeJournal(fd, qint64(open.st_size), database);
    ::close(fd);
    return judgement;
}

// The journal's fault, cheapest test first: nothing past its header is read for a journal of an
// account that may not write the database, and what is read of the rest is what SQLite would play
// back of it, bounded by the database's page count.
Fault journalFault(const QByteArray& path, const SideFile& file, const struct stat& at)
{
    if (at.st_nlink != 1)
        return Fault::HardLink;
    if (at.st_size == 0)
        return Fault::None; // SQLite takes an empty journal for none
    struct stat database{};
    // Gone meanwhile, there is nothing it could have been written into.
    if (::stat(file.database.constData(), &database) != 0 || !mayWrite(at.st_uid, file.database, database))
        return Fault::Owner;
    if (namesSeveralDatabases(path, at))
        return Fault::SeveralDatabases;
    const std::optional<DatabaseLook> now = lookAtDatabase(file.database);
    if (!now)
        return Fault::None;
    const std::optional<JournalJudgement> judgement = judged(path, at, *now);
    if (!judgement)
        return Fault::None;
    judgedMark = judgement->mark;
    switch (judgement->verdict) {
    case JournalVerdict::Misfit:
        judgedMisfit = judgement->why;
        return Fault::Misfit;
    case JournalVerdict::Older:
        return Fault::Stale;
    case JournalVerdict::Fits:
        break;
    }
    judgedMemory = rememberedIn(file.database, *judgedMark);
    return judgedMemory ? Fault::Remembered : Fault::None;
}

Fault faultOf(const QByteArray& path, const SideFile& file, const struct stat& at)
{
    judgedMark.reset();
    judgedMisfit.clear();
    judgedMemory.reset();
    if (!S_ISREG(at.st_mode))
        return Fault::NotAFile;
    if (file.side == Side::Wal)
        return Fault::WriteAheadLog;
    if (file.side == Side::Shm)
        return at.st_nlink != 1 ? Fault::HardLink : Fault::None; // an index holds nothing to play back
    // A journal beside a database another process is writing belongs to that save in progress.
    if (anotherProcessWrites(file.database))
        return Fault::None;
    return journalFault(path, file, at);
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
    case Fault::Misfit:
        return u"it does not fit %1: %2"_s.arg(shown(file.database), judgedMisfit);
    case Fault::Owner:
        return u"%1 may not write %2"_s.arg(owner, shown(file.database));
    case Fault::Remembered:
        return u"%1 notes it as %2 once already"_s.arg(shown(file.database),
                                                       judgedMemory ? judgedMemory->outcome : u"seen"_s);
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
    case Fault::Misfit:
        return u"%1 was set aside as %2: it does not fit %3 (%4), so it is not played back. %5"_s.arg(
            name, moved, database, judgedMisfit, whatTheDatabaseHolds(database, false));
    case Fault::Remembered:
        return u"%1 was set aside as %2: %3 notes that this journal was %4 on %5 already, and played back again "
               u"it would mix an older state into the saves since. %6"_s.arg(
                   name, moved, database, judgedMemory ? judgedMemory->outcome : u"seen"_s,
                   judgedMemory ? judgedMemory->noted : u"an earlier day"_s, whatTheDatabaseHolds(database, false));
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

// The journals the rules let SQLite play back, and those they set aside that their databases are to
// remember, on this thread since the database layer last took them.
thread_local std::vector<JournalEvent> journalEvents;

void noteJournal(JournalEvent::Kind kind, const SideFile& side, const QByteArray& path, const JournalMark& mark)
{
    const QString database = QFile::decodeName(side.database);
    for (const JournalEvent& known : journalEvents) {
        if (known.kind == kind && known.database == database && known.mark.nonce == mark.nonce &&
            known.mark.pages == mark.pages)
            return;
    }
    struct stat file{};
    if (::stat(side.database.constData(), &file) != 0)
        return;
    journalEvents.push_back({kind, database, quint64(file.st_dev), quint64(file.st_ino), QFile::decodeName(path), mark});
}

// Whether the account may write the database at path as it is now.
bool mayWriteNow(uid_t uid, const QByteArray& database)
{
    struct stat file{};
    return ::stat(database.constData(), &file) == 0 && mayWrite(uid, database, file);
}

// Applies the rules to what stands at a side file's name (at: looked at without following a link).
Outcome examine(const QByteArray& path, const SideFile& file, const struct stat& at)
{
    const Fault fault = faultOf(path, file, at);
    if (fault == Fault::None) {
        if (judgedMark)
            noteJournal(JournalEvent::Kind::Accepted, file, path, *judgedMark);
        return Outcome::Accepted;
    }
    if (file.side == Side::Shm) {
        lastRefusal = u"%1 is %2"_s.arg(shown(path), S_ISREG(at.st_mode) ? u"a hard link, not a file of its own"_s
                                                                        : whatStands(path, at));
        return Outcome::Refused;
    }
    const QString stands = fault == Fault::NotAFile ? whatStands(path, at) : QString();
    // Only a journal of an account that may write the database can be a save of this site's; one
    // older than the database's last save, or played back once already, is no save in progress.
    const bool ofThisSite = fault == Fault::HardLink || fault == Fault::SeveralDatabases;
    const bool cutShort = file.side == Side::Journal && ofThisSite && mayWriteNow(at.st_uid, file.database) &&
                          leftByACutShortSave(path, at);
    // A journal with a second name is the one fault that may be gone when it is put back: its
    // database remembers it, so that it is never played back then.
    std::optional<JournalMark> mark;
    if (cutShort && fault == Fault::HardLink) {
        if (const std::optional<DatabaseLook> now = lookAtDatabase(file.database)) {
            if (const std::optional<JournalJudgement> judgement = judged(path, at, *now))
                mark = judgement->mark;
        }
    }
    const auto moved = setAside(path);
    const int error = errno;
    if (moved) {
        if (mark)
            noteJournal(JournalEvent::Kind::SetAside, file, path, *mark);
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

// Whether the side file open at fd is the one the rules judged (judged: looked at, same device, inode
// and owner), or, where nothing was judged (nothing stood at the name, or it was set aside), an
// empty file, which SQLite takes for no journal and fills with its own.
bool openedAsJudged(int fd, const struct stat* judged)
{
    struct stat open{};
    if (::fstat(fd, &open) != 0)
        return false;
    if (!judged)
        return open.st_size == 0;
    return open.st_dev == judged->st_dev && open.st_ino == judged->st_ino && open.st_uid == judged->st_uid;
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
        const Outcome outcome = there ? examine(path, file, at) : Outcome::SetAside;
        if (outcome == Outcome::Refused) {
            errno = EPERM;
            return -1;
        }
        const int fd = openChecked(path, flags | O_NOFOLLOW, mode, file.side);
        if (fd >= 0 && !openedAsJudged(fd, outcome == Outcome::Accepted ? &at : nullptr)) {
            ::close(fd);
            lastRefusal = u"%1 changed between the look at it and its opening, so it is not used"_s.arg(shown(path));
            errno = EPERM;
            return -1;
        }
        return fd;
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

// A connection of the rules' own on the database at path, opened by URI with the given parameters;
// nullptr when it does not open.
sqlite3* openOwnConnection(const QByteArray& database, const char* parameters, int flags)
{
    constexpr int BusyTimeoutMs = 5000; // as the database layer's connections wait for a lock
    const QByteArray uri =
        QUrl::fromLocalFile(QFile::decodeName(database)).toString(QUrl::FullyEncoded).toUtf8() + '?' + parameters;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, flags | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return db;
}

QString columnText(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

std::optional<RememberedJournal> rememberedIn(const QByteArray& database, const JournalMark& mark)
{
    // The file is read as it holds it, whatever lies beside it: an immutable connection looks for
    // no journal and takes no lock, so it neither plays back the journal being judged nor calls
    // these rules again.
    thread_local bool reading = false;
    if (reading)
        return std::nullopt;
    reading = true;
    std::optional<RememberedJournal> found;
    if (sqlite3* db = openOwnConnection(database, "mode=ro&immutable=1", SQLITE_OPEN_READONLY)) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray sql =
            "SELECT Outcome, Noted FROM " + QByteArray(PastJournalsTable) + " WHERE Nonce = ? AND Pages = ?";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, mark.nonce);
            sqlite3_bind_int64(statement, 2, mark.pages);
            // One row or none: a step that failed (a damaged page) finds none.
            const int step = sqlite3_step(statement);
            if (step == SQLITE_ROW)
                found = RememberedJournal{columnText(statement, 0), columnText(statement, 1)};
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    reading = false;
    return found;
}

// Who may complete a save cut short of the database looked at as file: "its owner root, a member of
// its group staff or the super-user".
QString whoMayWrite(const struct stat& file)
{
    QStringList who{u"its owner %1"_s.arg(accountOf(file.st_uid).name)};
    if (file.st_mode & S_IWGRP) {
        struct group entry{};
        struct group* found = nullptr;
        std::vector<char> buffer(16384);
        const bool named = ::getgrgid_r(file.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found;
        who << u"a member of its group %1"_s.arg(named ? QString::fromLocal8Bit(entry.gr_name)
                                                       : QString::number(file.st_gid));
    }
    const QString last = u"the super-user"_s;
    return who.join(u", "_s) + u" or "_s + last;
}

Status install()
{
    // SQLite counts every allocation it makes, under a lock, unless told otherwise before it starts;
    // nothing here reads those counts, and a load of many small logs spent 3 % of its time on the
    // lock.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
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

bool hasDatabaseFileRefusal()
{
    return !lastRefusal.isEmpty();
}

std::vector<CutShortSave> takeCutShortSaves()
{
    return std::exchange(cutShortSaves, {});
}

bool readDatabaseBytes(const QString& path, qint64 offset, char* into, qint64 size, struct stat* info)
{
    const QByteArray database = QFile::encodeName(path);
    struct stat file{};
    if (::stat(database.constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return false;
    int fd = descriptorOn(file);
    const bool own = fd < 0;
    if (own) {
        fd = ::open(database.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat open{};
        if (fd >= 0 && (::fstat(fd, &open) != 0 || open.st_ino != file.st_ino || open.st_dev != file.st_dev)) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0)
            return false;
    }
    const bool read = readAt(fd, into, size, offset) == size && (!info || ::fstat(fd, info) == 0);
    if (own)
        ::close(fd);
    return read;
}

std::vector<JournalEvent> takeJournalEvents()
{
    return std::exchange(journalEvents, {});
}

bool accountMayWrite(uid_t account, const QString& database)
{
    return mayWriteNow(account, QFile::encodeName(database));
}

Status rememberJournal(const JournalEvent& event)
{
    const QByteArray database = QFile::encodeName(event.database);
    const QString shownDatabase = shown(database);
    struct stat file{};
    if (::stat(database.constData(), &file) != 0 || quint64(file.st_dev) != event.device ||
        quint64(file.st_ino) != event.inode)
        return Status::failure(u"%1 is no longer the file %2 lay beside."_s.arg(shownDatabase, event.journal));
    if (!mayWriteNow(::geteuid(), database))
        return Status::failure(u"%1 cannot note %2: %3 may not write it."_s.arg(
            shownDatabase, QDir::toNativeSeparators(event.journal), accountOf(::geteuid()).name));
    sqlite3* db = openOwnConnection(database, "mode=rw", SQLITE_OPEN_READWRITE);
    if (!db)
        return Status::failure(u"%1 cannot be opened to note %2."_s.arg(shownDatabase, event.journal));
    const QByteArray table(PastJournalsTable);
    const QByteArray create = "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS " + table +
                              " (Nonce INTEGER, Pages INTEGER, Journal_Size INTEGER, Outcome TEXT, Noted TEXT)";
    const QByteArray insert = "INSERT INTO " + table +
                              " (Nonce, Pages, Journal_Size, Outcome, Noted) SELECT ?1, ?2, ?3, ?4, ?5 WHERE NOT "
                              "EXISTS (SELECT 1 FROM " +
                              table + " WHERE Nonce = ?1 AND Pages = ?2)";
    const QByteArray outcome = event.kind == JournalEvent::Kind::Accepted ? "played back" : "set aside";
    const QByteArray noted = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toLatin1();
    int code = sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (code == SQLITE_OK)
        code = sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, event.mark.nonce);
        sqlite3_bind_int64(statement, 2, event.mark.pages);
        sqlite3_bind_int64(statement, 3, event.mark.size);
        sqlite3_bind_text(statement, 4, outcome.constData(), int(outcome.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 5, noted.constData(), int(noted.size()), SQLITE_TRANSIENT);
        code = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    sqlite3_finalize(statement);
    if (code == SQLITE_OK)
        code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const QString words = QString::fromUtf8(sqlite3_errmsg(db));
    if (code != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (code != SQLITE_OK)
        return Status::failure(
            u"%1 could not note %2: %3"_s.arg(shownDatabase, QDir::toNativeSeparators(event.journal), words));
    return {};
}

Status playBackJournal(const QString& path)
{
    const QByteArray database = QFile::encodeName(path);
    const QString journal = shown(database + endingOf(Side::Journal));
    const QString shownDatabase = shown(database);
    struct stat file{};
    if (::stat(database.constData(), &file) != 0)
        return Status::failure(u"%1 cannot be looked at: %2"_s.arg(shownDatabase, qt_error_string(errno)));
    const auto cannot = [&](const QString& why) {
        return Status::failure(u"%1 cannot be read while %2 lies beside it: a save cut short left that journal, "
                               u"which has to be played back into %1 first, and %3. A program started by an "
                               u"account that may write %1 (%4) plays it back."_s.arg(shownDatabase, journal, why,
                                                                                      whoMayWrite(file)));
    };
    const QString account = accountOf(::geteuid()).name;
    if (!mayWrite(::geteuid(), database, file))
        return cannot(u"%1 may not write it"_s.arg(account));
    clearDatabaseFileRefusal();
    sqlite3* db = openOwnConnection(database, "mode=rw", SQLITE_OPEN_READWRITE);
    if (!db) {
        const QString refused = takeDatabaseFileRefusal();
        return Status::failure(refused.isEmpty() ? u"%1 cannot be opened to play back %2."_s.arg(shownDatabase, journal)
                                                 : refused);
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        return cannot(u"the system lets %1 only read it"_s.arg(account));
    }
    // The first read takes SQLite's locks and plays the journal back under them, as any connection
    // that may write does; the rules judge the journal first.
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_step(statement);
    sqlite3_finalize(statement);
    const QString words = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    if (code == SQLITE_ROW)
        return {};
    if (const QString refused = takeDatabaseFileRefusal(); !refused.isEmpty())
        return Status::failure(refused, words);
    // Played back (or set aside), the journal is gone: the step that met it reads the database
    // again and says what it finds there, naming the journal played back into it.
    struct stat there{};
    if (::lstat(QByteArray(database + endingOf(Side::Journal)).constData(), &there) != 0 && errno == ENOENT)
        return {};
    return Status::failure(u"%1 could not be played back into %2: %3"_s.arg(journal, shownDatabase, words), words);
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
