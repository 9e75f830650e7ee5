#pragma once

#include "common/Database.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>

namespace tessaron {

// When the transaction of a batch is committed: once it holds this many rows, or has been open
// this long. The rows bound what a commit writes (and so how long a report on another machine
// waits for it) and the memory the uncommitted pages take; the time bounds what a stop loses.
struct BatchBounds
{
    qint64 rows = 40000;
    int milliseconds = 1000;
};

// One write transaction holding several units of work (user-days, or the users of the last pass),
// each in a savepoint of its own: a unit that fails is rolled back alone while the units before
// it stay in the transaction. The transaction is begun with the first unit and committed when
// due, at a pass's end or on demand; it stays on the rollback journal with synchronous writes, and
// holds no lock that keeps readers out until its commit, since its pages stay in the cache until
// then. Its statements are prepared once. Rolls back what is open when destroyed.
//
// The batch never waits on a lock another connection holds: a begin or a commit that meets one
// fails at once, and metBusyLock() says so (a commit that met a reader is rolled back, since the
// lock it took on the way keeps every new reader out while it is held). The caller pauses and
// tries again without holding anything.
//
// generation() tells the caller when what it read from the database may no longer hold: it rises
// when a transaction begins after another connection has committed since this one last looked,
// and when this batch undoes writes (a unit dropped, a transaction rolled back).
class DayBatch
{
public:
    DayBatch(qv::Database& db, BatchBounds bounds);
    ~DayBatch();
    DayBatch(const DayBatch&) = delete;
    DayBatch& operator=(const DayBatch&) = delete;

    // Prepares the statements and gives the connection a page cache that holds a whole batch.
    qv::DbStatus prepare();

    // Starts a unit: begins the transaction when none is open, then the unit's savepoint.
    qv::DbStatus beginUnit();
    // Begins the transaction with the exclusive lock, which keeps readers out until the commit,
    // and so a commit that cannot meet one. For work redone after a commit met a reader.
    qv::DbStatus beginExclusive();
    // The unit worked: its rows (as many as `rows`) stay in the transaction.
    qv::DbStatus keepUnit(qint64 rows);
    // The unit failed: what it wrote since beginUnit() is undone. When the transaction itself is
    // gone, the batch is closed (isOpen() turns false) and the units kept in it are lost.
    void dropUnit();

    // Whether the open transaction has reached a bound.
    bool due() const;
    bool isOpen() const { return m_open; }
    // The units kept in the open transaction.
    int units() const { return m_units; }
    // Commits the open transaction (nothing when none is open). When the commit fails, the
    // transaction is rolled back whole and the failure returned: every unit kept since the last
    // commit is lost.
    qv::DbStatus commit();
    // Rolls the open transaction back whole.
    void rollback();

    // Whether the last begin or commit failed on a lock another connection holds.
    bool metBusyLock() const { return m_busy; }
    int generation() const { return m_generation; }
    // The longest time a transaction of this batch held the write lock, from its begin to its end.
    qint64 longestHoldMs() const { return m_longestHold; }

private:
    qv::DbStatus run(QSqlQuery& statement);
    // Runs BEGIN or COMMIT without waiting on another connection's lock.
    qv::DbStatus runUnwaited(QSqlQuery& statement);
    qv::DbStatus begin(QSqlQuery& statement);
    void ended();
    // Reads PRAGMA data_version; a change from the last value read means another connection has
    // committed.
    qv::DbStatus lookForOtherCommits();

    qv::Database& m_db;
    BatchBounds m_bounds;
    QSqlQuery m_begin, m_beginExclusive, m_commit, m_rollback, m_savepoint, m_release, m_rollbackTo,
        m_dataVersion;
    bool m_open = false;
    bool m_busy = false;
    int m_generation = 0;
    qint64 m_seenVersion = -1;
    qint64 m_longestHold = 0;
    int m_units = 0;
    qint64 m_rows = 0;
    QElapsedTimer m_since;
};

} // namespace tessaron
