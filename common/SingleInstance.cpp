#include "SingleInstance.h"

#include "SystemAccount.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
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
            shown(path), accountName(), QString::number(at.st_mode & 07777, 8).rightJustified(4, u'0'),
            removeAdvice(at.st_uid));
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
// no other account may write, or empty when it is one, and then closed to the other accounts.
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
    if ((at.st_mode & 077) != 0 && ::chmod(encoded.constData(), 0700) != 0)
        return whyNotWritable(folder, errno);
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
                                                                  const QString& lockName)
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
    // Only a running program holds the lock: one left by a program that ended without removing
    // it is taken over at once, however old or new it is.
    instance->m_lock->setStaleLockTime(0);
    if (!instance->m_lock->tryLock(0)) {
        if (instance->m_lock->error() == QLockFile::LockFailedError)
            return std::unique_ptr<SingleInstance>();
        return refused(whyNoLock(runtimeFolder));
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
        if (why.isEmpty())
            return candidate.folder;
        none.whyNone += (none.whyNone.isEmpty() ? QString() : u" "_s) + why + u'.';
    }
    return none;
}

} // namespace qv
