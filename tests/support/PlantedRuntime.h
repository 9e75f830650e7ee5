#pragma once

#include "common/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {

// What another account can leave at the name of this account's runtime folder in a shared temporary
// folder: a folder of its own that any account may write, holding a lock held by a running process
// and a socket that answers a later start as the running copy would.
class PlantedRuntimeFolder
{
public:
    PlantedRuntimeFolder(const QString& folder, const QString& lockName, uid_t owner, bool lock, bool socket)
    {
        EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
        EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), owner, owner), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        if (lock) {
            m_lock = std::make_unique<QLockFile>(folder + u'/' + lockName);
            EXPECT_TRUE(m_lock->tryLock(0));
            EXPECT_EQ(::chown(QFile::encodeName(folder + u'/' + lockName).constData(), owner, owner), 0);
        }
        if (socket) {
            const QString path = qv::instanceSocketPath(folder, lockName);
            QLocalServer::removeServer(path);
            m_server.setSocketOptions(QLocalServer::WorldAccessOption);
            EXPECT_TRUE(m_server.listen(path)) << m_server.errorString().toStdString();
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
            QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
                while (QLocalSocket* peer = m_server.nextPendingConnection()) {
                    QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                        ++m_asked;
                        peer->write("shown\n");
                        peer->flush();
                    });
                }
            });
        }
    }
    // How often a start asked the planted socket.
    int asked() const { return m_asked; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    int m_asked = 0;
};

} // namespace qv::test
