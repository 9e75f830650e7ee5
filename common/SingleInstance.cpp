#include "SingleInstance.h"

#include "SystemAccount.h"
#include "files/FileOpen.h"
#include "files/ReadBounds.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// What a unix socket's name may hold as Qt listens on it: sun_path less its closing NUL, and one
// byte less again (QLocalServer refuses a name of 107 bytes).
constexpr qsizetype SocketNameMax = qsizetype(sizeof(sockaddr_un::sun_path)) - 2;

// The short folder of this account's own that holds the sockets of runtime folders too deep for a
// socket's name.
QString shortSocketFolder()
{
    return u"/tmp/qv-%1"_s.arg(::geteuid());
}

} // namespace

QString instanceSocketPath(const QString& runtimeFolder, const QString& lockName)
{
    QString name = lockName;
    if (name.endsWith(u".lock"_s))
        name.chop(5);
    // Beside the lock: "pellaxis.lock" listens on "pellaxis.socket".
    const QString beside = QDir(runtimeFolder).filePath(name + u".socket"_s);
    if (QFile::encodeName(beside).size() <= SocketNameMax)
        return beside;
    // A runtime folder too deep for it (a desktop may give any): a name of the runtime folder's
    // own in a short folder, so that copies started with other runtime folders do not meet.
    const QByteArray folderHash =
        QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(runtimeFolder)), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return shortSocketFolder() + u'/' + name + u'-' + QString::fromLatin1(folderHash) + u".socket"_s;
}

namespace {

constexpr QByteArrayView ShowRequest = "show\n";
constexpr QByteArrayView ShowAnswer = "shown\n";
constexpr int AnswerWaitMs = 3000;

// The name of the account uid, or its number when the system knows no name.
QString accountName(uid_t uid = ::geteuid())
{
    const std::optional<SystemAccount> account = systemAccount(uid);
    return account ? QFile::decodeName(account->name) : QString::number(uid);
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Why path may not be written by this account: the system's reason, and the account whose it is
// when it is another's.
QString whyNotWritable(const QString& path, int error)
{
    QString why = u"%1: %2"_s.arg(shown(path), qt_error_string(error));
    struct stat at{};
    if (::stat(QFile::encodeName(path).constData(), &at) == 0 && at.st_uid != ::geteuid())
        why += u" (it is account %1's)"_s.arg(accountName(at.st_uid));
    return why;
}

// A mode as chmod takes it: "0755".
QString modeText(mode_t mode)
{
    return QString::number(mode & 07777, 8).rightJustified(4, u'0');
}

// Who may remove what the account uid owns.
QString removeAdvice(uid_t uid)
{
    if (uid == ::geteuid())
        return u"remove it"_s;
    return u"remove it, as account %1 or the super-user"_s.arg(accountName(uid));
}

// Why what stands at path (its lstat at) is not a folder of this account's that no other account
// may write, in true words: what it is, whose, and what to remove; empty when it is one.
QString whyNotOwnFolder(const QString& path, const struct stat& at)
{
    if (S_ISLNK(at.st_mode))
        return u"%1 is a symbolic link of account %2's: %3"_s.arg(shown(path), accountName(at.st_uid),
                                                                  removeAdvice(at.st_uid));
    if (!S_ISDIR(at.st_mode))
        return u"%1 is account %2's and not a folder: %3"_s.arg(shown(path), accountName(at.st_uid),
                                                              removeAdvice(at.st_uid));
    if (at.st_uid != ::geteuid())
        return u"%1 is account %2's, not %3's: %4"_s.arg(shown(path), accountName(at.st_uid), accountName(),
                                                        removeAdvice(at.st_uid));
    if ((at.st_mode & 022) != 0)
        return u"%1 is %2's, but other accounts may write in it (mode %3): %4"_s.arg(
            shown(path), accountName(), modeText(at.st_mode), removeAdvice(at.st_uid));
    return {};
}

// Whether a folder of this account's that no other account may write or enter stands at path
// (nothing is made or changed).
bool isOwnPrivateFolder(const QString& path)
{
    struct stat at{};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &at) == 0 &&
           whyNotOwnFolder(path, at).isEmpty() && (at.st_mode & 077) == 0;
}

// Makes the missing levels of candidate.folder below its base, each for this account alone (mode
// 0700, whatever the umask), then judges the folder: why it is not a folder of this account's that
// no other account may write or enter, or empty when it is one. A folder that was there keeps its
// mode: one that other accounts may enter is left as it is and not used.
QString makeOwnPrivateFolder(const RuntimeCandidate& candidate)
{
    const QString folder = QDir::cleanPath(candidate.folder);
    QString base = QDir::cleanPath(candidate.base);
    if (!folder.startsWith(base + u'/'))
        base = QFileInfo(folder).path();
    QString level = base;
    for (const QString& name : folder.mid(base.size() + 1).split(u'/', Qt::SkipEmptyParts)) {
        const QString above = level;
        level += u'/' + name;
        const QByteArray encoded = QFile::encodeName(level);
        if (::mkdir(encoded.constData(), 0700) == 0) {
            ::chmod(encoded.constData(), 0700);
            continue;
        }
        const int error = errno;
        if (error != EEXIST)
            return u"%1 is missing and cannot be made: %2"_s.arg(shown(folder), whyNotWritable(above, error));
    }
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat at{};
    if (::lstat(encoded.constData(), &at) != 0)
        return whyNotWritable(folder, errno);
    if (const QString why = whyNotOwnFolder(folder, at); !why.isEmpty())
        return why;
    if ((at.st_mode & 077) != 0)
        return u"%1 is %2's, but other accounts may %3 it (mode %4): it is left as it is and not used"_s.arg(
            shown(folder), accountName(), (at.st_mode & 011) != 0 ? u"enter"_s : u"list"_s, modeText(at.st_mode));
    return {};
}

// The nearest folder above path that is there (for a folder named outright, whose missing levels
// are made as a runtime folder's are).
QString nearestExistingAbove(const QString& path)
{
    QString above = QDir::cleanPath(path);
    do {
        above = QFileInfo(above).path();
    } while (above != u"/"_s && !QFileInfo::exists(above) && !QFileInfo(above).isSymLink());
    return above;
}

// Why no lock can be made in a folder of this account's: the system's reason the folder may not be
// written, else the lock file's.
QString whyNoLock(const QString& folder)
{
    const QString cleaned = QDir::cleanPath(folder);
    if (::faccessat(AT_FDCWD, QFile::encodeName(cleaned).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return u"the system refused it"_s;
    return whyNotWritable(cleaned, errno);
}

// Whether the socket's folder is one a copy of this account's may listen in or be asked through:
// the runtime folder, or the short folder when it is this account's alone (made here when
// listen is set and it is missing). A short folder another account made is never used.
bool socketFolderUsable(const QString& socket, bool listen)
{
    const QString folder = QFileInfo(socket).path();
    if (folder != shortSocketFolder())
        return true;
    if (listen)
        return makeOwnPrivateFolder({folder, u"/tmp"_s}).isEmpty();
    return isOwnPrivateFolder(folder);
}

} // namespace

namespace {

// What a lock file says, as QLockFile writes it: one line each for the process number, the
// program's name, the machine's host name, the machine's unique id and the id of its current boot
// (the last two empty where the system has none, and missing in a lock of an older writer).
struct LockLines
{
    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machineId;
    QByteArray bootId;
};

// The lines of a lock file; none when bytes are no lock's (empty, binary, no process number, no
// host name).
std::optional<LockLines> readLockLines(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
            return std::nullopt;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 4) // three lines, each ended
        return std::nullopt;
    LockLines lock;
    bool number = false;
    lock.pid = lines[0].toLongLong(&number);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!number || lines[0].isEmpty() || !std::all_of(lines[0].cbegin(), lines[0].cend(), digit) ||
        lock.pid <= 0 || lock.pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    lock.program = QString::fromUtf8(lines[1]);
    lock.host = QString::fromUtf8(lines[2]);
    if (lines.size() > 4)
        lock.machineId = lines[3];
    if (lines.size() > 5)
        lock.bootId = lines[4];
    if (lock.host.isEmpty() && lock.machineId.isEmpty())
        return std::nullopt;
    return lock;
}

// Whether the lock was written on this machine: by its unique id where both have one (a machine
// renamed since keeps it), else by its host name.
bool writtenHere(const LockLines& lock)
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!lock.machineId.isEmpty() && !machine.isEmpty())
        return lock.machineId == machine;
    return lock.host == QSysInfo::machineHostName();
}

// The name a running process goes by, empty when it cannot be read.
QString processName(qint64 pid)
{
    QFile comm(u"/proc/%1/comm"_s.arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readLine(256)).trimmed();
}

// Whether whatever stands at path is still the one fstat/lstat saw as seen.
bool sameEntry(const QByteArray& path, const struct stat& seen)
{
    struct stat now{};
    return ::lstat(path.constData(), &now) == 0 && now.st_dev == seen.st_dev && now.st_ino == seen.st_ino;
}

// What a start found at the name of its lock before it takes it.
struct LockLook
{
    enum class Kind
    {
        Free,     // nothing stands at the name (any more): the lock may be taken
        Held,     // a running copy of this machine holds it (its flock)
        Kept,     // it is not taken over: see why
        Changed,  // what stood there changed while it was looked at: look again
    };
    Kind kind = Kind::Free;
    // Free: what stood at the name and was removed, as no running copy's lock (empty: nothing
    // stood there); Kept: the file, what it says and what to remove.
    QString why;
};

// Removes what stands at the name, judged no running copy's lock (said: what it was, and why);
// a folder only while it is empty.
LockLook removeNoLock(const QString& path, const struct stat& seen, const QString& said)
{
    const QByteArray name = QFile::encodeName(path);
    if (!sameEntry(name, seen))
        return {LockLook::Kind::Changed, {}};
    if ((S_ISDIR(seen.st_mode) ? ::rmdir(name.constData()) : ::unlink(name.constData())) == 0)
        return {LockLook::Kind::Free, u"%1, no running copy's lock: it was removed and the lock made anew"_s.arg(said)};
    const int error = errno;
    if (error == ENOENT)
        return {LockLook::Kind::Changed, {}};
    if (error == ENOTEMPTY || error == EEXIST)
        return {LockLook::Kind::Kept,
                u"The lock file %1 is a folder that holds files, not a lock: remove it."_s.arg(shown(path))};
    return {LockLook::Kind::Kept, u"%1, no running copy's lock, but it cannot be removed (%2): remove it."_s.arg(
                                      said, qt_error_string(error))};
}

// Judges what stands at the lock's name, looking at the name before anything is opened (a named
// pipe there is never opened, so no start waits on it), and removes it when it is provably no
// running copy's lock. A running copy of this machine keeps its lock file's flock for as long as it
// runs; a copy on another machine that shares the folder may keep none that reaches this one.
LockLook judgeLock(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat seen{};
    if (::lstat(name.constData(), &seen) != 0) {
        if (errno == ENOENT)
            return {};
        return {LockLook::Kind::Kept, u"The lock file %1 cannot be looked at (%2)."_s.arg(shown(path), qt_error_string(errno))};
    }
    if (S_ISLNK(seen.st_mode))
        return removeNoLock(path, seen, u"The lock file %1 was a symbolic link"_s.arg(shown(path)));
    if (S_ISDIR(seen.st_mode))
        return removeNoLock(path, seen, u"The lock file %1 was an empty folder"_s.arg(shown(path)));
    if (!S_ISREG(seen.st_mode))
        return removeNoLock(path, seen, u"The lock file %1 was %2"_s.arg(shown(path), notAFileKind(seen.st_mode)));

    const OpenedFile opened = openFileForReading(path, false);
    if (opened.fd < 0) {
        if (opened.error == ENOENT || opened.error == ELOOP || opened.error == EISDIR || opened.error == EINVAL)
            return {LockLook::Kind::Changed, {}};
        return {LockLook::Kind::Kept,
                u"The lock file %1 cannot be read (%2), so whether a running copy holds it cannot be told: if "
                u"no copy of the program runs for this desktop user, remove it."_s.arg(shown(path), opened.why)};
    }
    struct stat opens{};
    if (::fstat(opened.fd, &opens) != 0 || opens.st_dev != seen.st_dev || opens.st_ino != seen.st_ino) {
        ::close(opened.fd);
        return {LockLook::Kind::Changed, {}};
    }
    // Held for as long as the descriptor is open: two starts that find the same leftover do not
    // both take it for theirs. A descriptor open for reading takes no exclusive lock on a network
    // file system; a shared one still meets a running copy's.
    int locked = ::flock(opened.fd, LOCK_EX | LOCK_NB);
    if (locked != 0 && errno == EBADF)
        locked = ::flock(opened.fd, LOCK_SH | LOCK_NB);
    const bool heldByProcess = locked != 0 && errno == EWOULDBLOCK;
    const bool lockless = locked != 0 && !heldByProcess; // a file system that keeps no flock
    int readError = 0;
    const Expected<QByteArray> bytes = readBounded(opened.fd, path, RunLockBound, &readError);
    const std::optional<LockLines> lock = bytes ? readLockLines(*bytes) : std::nullopt;
    const auto done = [&opened](LockLook look) {
        ::close(opened.fd);
        return look;
    };
    const auto remove = [&](const QString& said) { return done(removeNoLock(path, opens, said)); };

    const QString program = lock && !lock->program.isEmpty() ? u" (%1)"_s.arg(lock->program) : QString();
    if (lock && !writtenHere(*lock))
        return done({LockLook::Kind::Kept,
                     u"The lock file %1 was written by process %2%3 on the machine %4, which shares this folder: "
                     u"a copy may still run there, and it cannot be asked from here. If none runs there, remove "
                     u"the lock file."_s.arg(shown(path), QString::number(lock->pid), program,
                                             lock->host.isEmpty() ? QString::fromLatin1(lock->machineId) : lock->host)});
    if (heldByProcess)
        return done({LockLook::Kind::Held, {}});
    if (!bytes && readError != EFBIG)
        return done({LockLook::Kind::Kept,
                     u"%1 So whether a running copy holds the lock cannot be told: if no copy of the program runs "
                     u"for this desktop user, remove it."_s.arg(bytes.error())});
    // A running copy writes its lock's lines as soon as it has made the file, and keeps its flock.
    if (!bytes)
        return remove(tooLargeText(shown(path), opens.st_size, RunLockBound));
    if (bytes->isEmpty())
        return remove(u"The lock file %1 was empty"_s.arg(shown(path)));
    if (!lock)
        return remove(u"The lock file %1 held no lock's lines (a process number, a program, a machine)"_s.arg(shown(path)));
    const QString process = u"process %1"_s.arg(lock->pid);
    const QByteArray boot = QSysInfo::bootUniqueId();
    if (!lock->bootId.isEmpty() && !boot.isEmpty() && lock->bootId != boot)
        return remove(u"The lock file %1 named %2 of this machine before it last started"_s.arg(shown(path), process));
    if (lock->pid == ::getpid())
        return remove(u"The lock file %1 named %2, which is this very start"_s.arg(shown(path), process));
    if (::kill(pid_t(lock->pid), 0) != 0 && errno == ESRCH)
        return remove(u"The lock file %1 named %2 of this machine, which has ended"_s.arg(shown(path), process));
    const QString runningAs = processName(lock->pid);
    return done({LockLook::Kind::Kept,
                 u"The lock file %1 names %2%3 of this machine, which runs%4 %5 and does not answer as a running "
                 u"copy would. If that process is no copy of the program, remove the lock file."_s.arg(
                     shown(path), process, program,
                     runningAs.isEmpty() ? QString() : u" (as \"%1\")"_s.arg(runningAs),
                     lockless ? u"(whether it holds the file's lock cannot be told on this file system)"_s
                              : u"but holds no lock on the file"_s)});
}

} // namespace

SingleInstance::SingleInstance(const QString& lockPath)
{
    if (!lockPath.isEmpty())
        m_lock.emplace(lockPath);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

Expected<std::unique_ptr<SingleInstance>> SingleInstance::acquire(const QString& runtimeFolder,
                                                                  const QString& lockName, HeldLock* held)
{
    const QString lockPath = QDir(runtimeFolder).filePath(lockName);
    const auto refused = [&lockPath](const QString& why) {
        return Expected<std::unique_ptr<SingleInstance>>::failure(
            u"The lock file %1, which keeps a second copy of the program from running for this desktop user, "
            u"cannot be made: %2."_s.arg(shown(lockPath), why));
    };
    // Only in a folder of this account's alone: a lock or socket another account could put there
    // would keep the program from starting, or answer for it.
    if (const QString why = makeOwnPrivateFolder({runtimeFolder, nearestExistingAbove(runtimeFolder)});
        !why.isEmpty())
        return refused(why);
    std::unique_ptr<SingleInstance> instance(new SingleInstance(lockPath));
    // Only a running program holds the lock: what stands at its name is judged first, and what is
    // provably no running copy's is removed, however old or new it is. QLockFile then makes the
    // lock; one another start made in between is looked at again.
    instance->m_lock->setStaleLockTime(0);
    const auto kept = [held](HeldLock by) {
        if (held)
            *held = std::move(by);
        return std::unique_ptr<SingleInstance>();
    };
    constexpr int Looks = 3;
    for (int look = 1;; ++look) {
        const LockLook found = judgeLock(lockPath);
        if (found.kind == LockLook::Kind::Held)
            return kept({});
        if (found.kind == LockLook::Kind::Kept)
            return kept({false, found.why});
        if (found.kind == LockLook::Kind::Changed) {
            if (look < Looks)
                continue;
            return kept({}); // another start keeps making it
        }
        if (instance->m_lock->tryLock(0)) {
            if (!found.why.isEmpty()) {
                instance->m_replaced = found.why + u'.';
                qWarning().noquote() << instance->m_replaced;
            }
            break;
        }
        if (instance->m_lock->error() != QLockFile::LockFailedError)
            return refused(whyNoLock(runtimeFolder));
        if (look == Looks)
            return kept({});
    }
    // The lock is ours, so a socket file left there belongs to a copy that has ended.
    const QString socket = instanceSocketPath(runtimeFolder, lockName);
    if (!socketFolderUsable(socket, true)) {
        qWarning().noquote() << u"The folder %1 for the socket %2 cannot be made as this account's own: a later "
                                u"start cannot bring this copy to the front."_s.arg(QFileInfo(socket).path(), socket);
        return instance;
    }
    QLocalServer::removeServer(socket);
    instance->m_server.setSocketOptions(QLocalServer::UserAccessOption);
    SingleInstance* self = instance.get();
    QObject::connect(&instance->m_server, &QLocalServer::newConnection, &instance->m_server, [self] {
        while (QLocalSocket* peer = self->m_server.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [self, peer] {
                if (!peer->canReadLine())
                    return;
                if (peer->readLine() == ShowRequest.toByteArray()) {
                    if (self->m_onShow)
                        self->m_onShow();
                    peer->write(ShowAnswer.data(), ShowAnswer.size());
                    peer->flush();
                }
                peer->disconnectFromServer();
            });
        }
    });
    // Without a listening socket the copy still runs alone; later starts then say that it runs.
    if (!instance->m_server.listen(socket))
        qWarning().noquote() << u"The socket %1 cannot be listened on (%2): a later start cannot bring this copy "
                                u"to the front."_s.arg(socket, instance->m_server.errorString());
    return instance;
}

std::unique_ptr<SingleInstance> SingleInstance::unguarded()
{
    return std::unique_ptr<SingleInstance>(new SingleInstance(QString()));
}

bool showRunningInstance(const QString& runtimeFolder, const QString& lockName)
{
    // Only a copy of this account's is asked, through a folder no other account may write.
    if (!isOwnPrivateFolder(runtimeFolder))
        return false;
    QLocalSocket socket;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    // The wait lets events run, so that a copy in this very process (a test) can answer too.
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&socket, &loop] {
        if (socket.canReadLine())
            loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::connected, &socket,
                     [&socket] { socket.write(ShowRequest.data(), ShowRequest.size()); });
    const QString path = instanceSocketPath(runtimeFolder, lockName);
    if (!socketFolderUsable(path, false))
        return false;
    socket.connectToServer(path);
    if (socket.state() == QLocalSocket::UnconnectedState)
        return false;
    timeout.start(AnswerWaitMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return socket.canReadLine() && socket.readLine() == ShowAnswer.toByteArray();
}

QString alreadyRunningMessage(const QString& programTitle)
{
    return programTitle + u" is already running for this desktop user. Switch to its window; "
                          u"a second copy is not started."_s;
}

QList<RuntimeCandidate> runtimeFolderCandidates()
{
    QList<RuntimeCandidate> candidates;
    if (const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR"); QDir::isAbsolutePath(session)) {
        const QString folder = QDir::cleanPath(session);
        candidates.append({folder, QFileInfo(folder).path()});
    }
    const QString name = u"/runtime-"_s + accountName();
    QStringList temporary;
    if (const QString named = qEnvironmentVariable("TMPDIR"); QDir::isAbsolutePath(named))
        temporary << QDir::cleanPath(named);
    if (!temporary.contains(u"/tmp"_s))
        temporary << u"/tmp"_s;
    for (const QString& folder : std::as_const(temporary))
        candidates.append({folder + name, folder});
    // The account's own cache folder, where no other account may put anything; one folder per
    // machine, for a home shared between machines.
    const QString home = QDir::cleanPath(QDir::homePath());
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    cache = QDir::isAbsolutePath(cache) ? QDir::cleanPath(cache) : home + u"/.cache"_s;
    const QString host = QSysInfo::machineHostName().replace(u'/', u'_');
    candidates.append({cache + u"/Quorvane/runtime-"_s + host, cache.startsWith(home + u'/') ? home : cache});
    return candidates;
}

RuntimeFolder runtimeFolder(const QList<RuntimeCandidate>& candidates)
{
    RuntimeFolder none;
    QStringList tried;
    for (const RuntimeCandidate& candidate : candidates) {
        if (tried.contains(candidate.folder))
            continue;
        tried << candidate.folder;
        const QString why = makeOwnPrivateFolder(candidate);
        if (why.isEmpty()) {
            if (!none.whyNone.isEmpty())
                qWarning().noquote() << u"The lock that keeps a second copy from running lies in %1; passed over: %2"_s.arg(
                    shown(candidate.folder), none.whyNone);
            return candidate.folder;
        }
        none.whyNone += (none.whyNone.isEmpty() ? QString() : u" "_s) + why + u'.';
    }
    return none;
}

} // namespace qv
