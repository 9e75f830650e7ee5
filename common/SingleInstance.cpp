#include "SingleInstance.h"

#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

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

} // namespace

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(lockPath) {}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

std::unique_ptr<SingleInstance> SingleInstance::acquire(const QString& runtimeFolder, const QString& lockName)
{
    QDir().mkpath(runtimeFolder);
    std::unique_ptr<SingleInstance> instance(new SingleInstance(QDir(runtimeFolder).filePath(lockName)));
    // Only a running program holds the lock: one left by a program that ended without removing
    // it is taken over at once, however old or new it is.
    instance->m_lock.setStaleLockTime(0);
    if (!instance->m_lock.tryLock(0))
        return nullptr;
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
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace qv
