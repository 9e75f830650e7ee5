#include "DayBatch.h"
#include "common/QueryRows.h"

#include <algorithm>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace tessaron {

DayBatch::DayBatch(qv::Database& db, BatchBounds bounds) : m_db(db), m_bounds(bounds) {}

DayBatch::~DayBatch()
{
    rollback();
}

qv::DbStatus DayBatch::prepare()
{
    // A batch's pages stay in the cache until its commit (no spill into the file half way, which
    // would lock readers out for the rest of the transaction); the cache also keeps the pages the
    // next batches write to. Savepoints of a unit keep their copies in memory. Every page read is
    // checked for cells that run past its end, so damage met on the way is found before it is
    // written into.
    for (const QString& setting : {u"PRAGMA cache_size = -65536"_s, u"PRAGMA cache_spill = OFF"_s,
                                   u"PRAGMA temp_store = MEMORY"_s, u"PRAGMA cell_size_check = ON"_s}) {
        if (const qv::DbStatus set = m_db.exec(setting); !set)
            return set;
    }
    const std::pair<QSqlQuery*, QString> statements[] = {
        {&m_begin, u"BEGIN IMMEDIATE"_s},
        {&m_beginExclusive, u"BEGIN EXCLUSIVE"_s},
        {&m_commit, u"COMMIT"_s},
        {&m_rollback, u"ROLLBACK"_s},
        {&m_savepoint, u"SAVEPOINT unit"_s},
        {&m_release, u"RELEASE unit"_s},
        {&m_rollbackTo, u"ROLLBACK TO unit"_s},
        {&m_dataVersion, u"PRAGMA data_version"_s},
    };
    for (const auto& [query, sql] : statements) {
        auto prepared = m_db.prepare(sql);
        if (!prepared)
            return qv::DbStatus::failure(qv::DbErrorKind::Failed, prepared.error());
        *query = std::move(prepared).value();
    }
    return lookForOtherCommits();
}

qv::DbStatus DayBatch::lookForOtherCommits()
{
    if (qv::DbStatus read = qv::Database::run(m_dataVersion); !read)
        return read;
    qint64 version = -1;
    if (qv::DbStatus read =
            qv::readRows(m_dataVersion, [&](const QSqlQuery& q) { version = q.value(0).toLongLong(); });
        !read)
        return read;
    if (version != m_seenVersion) {
        m_seenVersion = version;
        ++m_generation;
    }
    return {};
}

qv::DbStatus DayBatch::run(QSqlQuery& statement)
{
    qv::DbStatus ran = qv::Database::run(statement);
    statement.finish();
    return ran;
}

qv::DbStatus DayBatch::runUnwaited(QSqlQuery& statement)
{
    sqlite3* handle = m_db.sqliteHandle();
    sqlite3_busy_timeout(handle, 0);
    qv::DbStatus ran = run(statement);
    m_busy = !ran && (sqlite3_extended_errcode(handle) & 0xff) == SQLITE_BUSY;
    sqlite3_busy_timeout(handle, qv::Database::BusyTimeoutMs);
    return ran;
}

qv::DbStatus DayBatch::begin(QSqlQuery& statement)
{
    if (m_open)
        return {};
    if (qv::DbStatus begun = runUnwaited(statement); !begun)
        return begun;
    m_open = true;
    m_units = 0;
    m_rows = 0;
    m_since.start();
    // Names and days read before may have changed under another connection's commit: the
    // lock now held keeps them as they are read from here on.
    if (qv::DbStatus looked = lookForOtherCommits(); !looked) {
        rollback();
        return looked;
    }
    return {};
}

qv::DbStatus DayBatch::beginUnit()
{
    // IMMEDIATE takes the write lock at once, so two writers never both write and then find
    // that one of them cannot commit.
    if (qv::DbStatus begun = begin(m_begin); !begun)
        return begun;
    return run(m_savepoint);
}

qv::DbStatus DayBatch::beginExclusive()
{
    return begin(m_beginExclusive);
}

void DayBatch::ended()
{
    m_open = false;
    m_longestHold = std::max(m_longestHold, m_since.elapsed());
}

qv::DbStatus DayBatch::keepUnit(qint64 rows)
{
    if (qv::DbStatus released = run(m_release); !released) {
        dropUnit();
        return released;
    }
    ++m_units;
    m_rows += rows;
    return {};
}

void DayBatch::dropUnit()
{
    // Undoes the unit's writes, then ends its savepoint; the transaction stays open. When either
    // fails, or SQLite has ended the transaction itself (as it may after a full disk or an I/O
    // error), what is left is rolled back whole and the batch is closed: the units kept since the
    // last commit are lost with it.
    ++m_generation;
    const bool undone = run(m_rollbackTo) && run(m_release);
    if (!undone || sqlite3_get_autocommit(m_db.sqliteHandle()) != 0)
        rollback();
}

bool DayBatch::due() const
{
    return m_open && (m_rows >= m_bounds.rows || m_since.hasExpired(m_bounds.milliseconds));
}

qv::DbStatus DayBatch::commit()
{
    if (!m_open)
        return {};
    // A commit that waited for readers to finish would keep new ones out while it waits.
    qv::DbStatus committed = runUnwaited(m_commit);
    if (!committed) {
        rollback();
        return committed;
    }
    ended();
    return committed;
}

void DayBatch::rollback()
{
    if (!m_open)
        return;
    run(m_rollback);
    ++m_generation;
    ended();
}

} // namespace tessaron
