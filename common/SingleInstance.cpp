#include "SingleInstance.h"

#include "SystemAccount.h"

#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The listening socket beside the lock: "pellaxis.lock" listens on "pellaxis.socket".
QString socketPath(const QString& runtimeFolder, const QString& lockName)
{
    QString name = lockName;
    if (name.endsWith(u".lock"_s))
        name.chop(5);
    return QDir(runtimeFolder).filePath(name + u".socket"_s);
}

constexpr QByteArrayView ShowRequest = "show\n";
constexpr QByteArrayView ShowAnswer = "shown\n";
constexpr int AnswerWaitMs = 3000;

// Why no lock can be made in the folder: the system's reason it may not be written, else the
// lock file's.
QString whyNoLock(const QString& folder)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return u"%1: %2"_s.arg(QDir::toNativeSeparators(folder), qt_error_string(errno));
    return u"the system refused it"_s;
}

// The name of the account this program runs as, or its number when the system knows no name.
QString accountName()
{
    const uid_t uid = ::geteuid();
    const std::optional<SystemAccount> account = systemAccount(uid);
    return account ? QFile::decodeName(account->name) : QString::number(uid);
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
    const QString socket = socketPath(runtimeFolder, lockName);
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
    instance->m_server.listen(socket);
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
    socket.connectToServer(socketPath(runtimeFolder, lockName));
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
