#include "SingleInstance.h"

#include "SystemAccount.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QLocalSocket>
#include <QStandardPaths>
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

// Why path may not be written by this account: the system's reason, and the account whose it is
// when it is another's.
QString whyNotWritable(const QString& path, int error)
{
    QString why = u"%1: %2"_s.arg(QDir::toNativeSeparators(path), qt_error_string(error));
    struct stat at{};
    if (::stat(QFile::encodeName(path).constData(), &at) == 0 && at.st_uid != ::geteuid())
        why += u" (it is account %1's)"_s.arg(accountName(at.st_uid));
    return why;
}

// Why no lock can be made in the folder. A folder that is missing is said with the reason of the
// nearest folder above it that is there (the one it could not be made in); one that is there with
// the system's reason it may not be written; else the lock file's.
QString whyNoLock(const QString& folder)
{
    const QString cleaned = QDir::cleanPath(folder);
    if (::faccessat(AT_FDCWD, QFile::encodeName(cleaned).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return u"the system refused it"_s;
    const int error = errno;
    if (error != ENOENT)
        return whyNotWritable(cleaned, error);
    QString above = cleaned;
    for (;;) {
        const qsizetype cut = above.lastIndexOf(u'/');
        if (cut <= 0) {
            above = u"/"_s;
            break;
        }
        above.truncate(cut);
        if (::faccessat(AT_FDCWD, QFile::encodeName(above).constData(), F_OK, AT_EACCESS) == 0 || errno != ENOENT)
            break;
    }
    const QString missing = QDir::toNativeSeparators(cleaned) + u" is missing"_s;
    if (::faccessat(AT_FDCWD, QFile::encodeName(above).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return missing + u" and cannot be made: "_s + whyNotWritable(above, errno);
    return missing + u": "_s + qt_error_string(ENOENT);
}

// Makes the folder at path when it is missing, for this account alone, and says whether it is a
// folder (not a link) of this account's that no other account may enter; one of this account's
// that others may is closed to them first. A folder another account made at the name in a shared
// temporary folder is never used.
bool isOwnPrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat at{};
    if (::lstat(name.constData(), &at) != 0 || !S_ISDIR(at.st_mode) || at.st_uid != ::geteuid())
        return false;
    return (at.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0;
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
        return isOwnPrivateFolder(folder);
    struct stat at{};
    return ::lstat(QFile::encodeName(folder).constData(), &at) == 0 && S_ISDIR(at.st_mode) &&
           at.st_uid == ::geteuid() && (at.st_mode & 077) == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(lockPath) {}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

Expected<std::unique_ptr<SingleInstance>> SingleInstance::acquire(const QString& runtimeFolder,
                                                                  const QString& lockName)
{
    QDir().mkpath(runtimeFolder);
    const QString lockPath = QDir(runtimeFolder).filePath(lockName);
    std::unique_ptr<SingleInstance> instance(new SingleInstance(lockPath));
    // Only a running program holds the lock: one left by a program that ended without removing
    // it is taken over at once, however old or new it is.
    instance->m_lock.setStaleLockTime(0);
    if (!instance->m_lock.tryLock(0)) {
        if (instance->m_lock.error() == QLockFile::LockFailedError)
            return std::unique_ptr<SingleInstance>();
        return Expected<std::unique_ptr<SingleInstance>>::failure(
            u"The lock file %1, which keeps a second copy of the program from running for this desktop user, "
            u"cannot be made: %2."_s.arg(QDir::toNativeSeparators(lockPath), whyNoLock(runtimeFolder)));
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

bool showRunningInstance(const QString& runtimeFolder, const QString& lockName)
{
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

QString runtimeFolder()
{
    // The session's own folder; the system checks that it is this account's and no other's.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!folder.isEmpty())
            return folder;
    }
    const QString name = u"/runtime-"_s + accountName();
    QStringList temporary;
    if (const QString named = qEnvironmentVariable("TMPDIR"); QDir::isAbsolutePath(named))
        temporary << QDir::cleanPath(named);
    if (!temporary.contains(u"/tmp"_s))
        temporary << u"/tmp"_s;
    for (const QString& folder : std::as_const(temporary)) {
        if (isOwnPrivateFolder(folder + name))
            return folder + name;
    }
    return temporary.first() + name;
}

} // namespace qv
