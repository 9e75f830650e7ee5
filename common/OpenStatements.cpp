/*
 * Keeps a registry of open SQLite connections, keyed by connection name, with the thread that
 * opened each. It is shared by all threads under one mutex. The checks copy the calling thread's
 * entries under the lock and then walk each handle's statements without it, looking for open
 * transactions or busy statements. checkStatementsAtEachWait hooks the thread's event dispatcher
 * so the check runs each time the loop is about to block.
 */
#include "OpenStatements.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QtGlobal>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

struct OpenConnection
{
    sqlite3* handle = nullptr;
    QThread* thread = nullptr;
    QString path;
};

// Connections of every thread; a thread looks only at its own, since a connection's statements
// change only on the thread that uses it.
struct Connections
{
    QMutex mutex;
    QHash<QString, OpenConnection> open;
};

Connections& connections()
{
    // This function-local static is built on first use, whichever thread calls first.
    static Connections all;
    return all;
}

} // namespace

void noteConnectionOpened(const QString& connectionName, sqlite3* handle, const QString& path)
{
    // A null handle is never recorded, so the checks never pass one to SQLite.
    if (!handle)
        return;
    Connections& all = connections();
    const QMutexLocker lock(&all.mutex);
    // insert replaces any entry of the same name, so a reused connection name keeps only its
    // latest handle.
    all.open.insert(connectionName, {handle, QThread::currentThread(), path});
}

void noteConnectionClosed(const QString& connectionName)
{
    Connections& all = connections();
    const QMutexLocker lock(&all.mutex);
    all.open.remove(connectionName);
}

namespace {

// The connections this thread opened.
QList<OpenConnection> ownConnections()
{
    QList<OpenConnection> own;
    Connections& all = connections();
    const QMutexLocker lock(&all.mutex);
    for (const OpenConnection& c : std::as_const(all.open))
        if (c.thread == QThread::currentThread())
            own.append(c);
    return own;
}

} // namespace

bool holdsDatabaseLocks()
{
    for (const OpenConnection& c : ownConnections()) {
        // Autocommit off means a transaction is open, which holds a lock even when no statement is
        // busy.
        if (!sqlite3_get_autocommit(c.handle))
            return true;
        for (sqlite3_stmt* s = sqlite3_next_stmt(c.handle, nullptr); s; s = sqlite3_next_stmt(c.handle, s)) {
            if (sqlite3_stmt_busy(s))
                return true;
        }
    }
    return false;
}

QStringList busyStatements()
{
    const QList<OpenConnection> own = ownConnections();
    QStringList busy;
    for (const OpenConnection& c : std::as_const(own)) {
        for (sqlite3_stmt* s = sqlite3_next_stmt(c.handle, nullptr); s; s = sqlite3_next_stmt(c.handle, s)) {
            if (sqlite3_stmt_busy(s))
                busy.append(QDir::toNativeSeparators(c.path) + u": "_s + QString::fromUtf8(sqlite3_sql(s)));
        }
    }
    // The list is sorted so that the same set of statements compares equal to the last report,
    // whatever order the walk met them in.
    busy.sort();
    return busy;
}

QMetaObject::Connection checkStatementsAtEachWait(const std::function<void(const QStringList&)>& report)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return {};
    // This list is shared by every run of the lambda and holds what was last seen. A wait with
    // nothing busy empties it, so the same statements are reported again afterwards.
    auto reported = std::make_shared<QStringList>();
    return QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                            [report, reported] {
                                QStringList busy = busyStatements();
                                if (busy == *reported)
                                    return;
                                *reported = std::move(busy);
                                if (!reported->isEmpty())
                                    report(*reported);
                            });
}

void checkStatementsInDebugBuild()
{
#ifndef NDEBUG
    checkStatementsAtEachWait([](const QStringList& busy) {
        qFatal("A statement was left open while the program waits for events: %s",
               qPrintable(busy.join(u"; "_s)));
    });
#endif
}

} // namespace qv
