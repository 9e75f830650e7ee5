#include "DayBatch.h"

#include "common/Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

int rowsIn(qv::Database& db)
{
    auto counted = db.select(u"SELECT COUNT(*) FROM t"_s);
    if (!counted || !counted.value().next())
        return -1;
    return counted.value().value(0).toInt();
}

} // namespace

// A unit that fails is undone alone and the units kept before it are committed; when the
// transaction itself is gone (SQLite ends it after a full disk or an I/O error), the batch is
// closed, so that the loader counts the units kept in it as lost rather than as stored.
TEST(DayBatch, AFailedUnitIsUndoneAloneUnlessItsTransactionIsGone)
{
    const struct
    {
        const char* name;
        bool transactionEnds;
        bool openAfterDrop;
        int rowsAfterCommit;
    } cases[] = {
        {"the unit alone is undone", false, true, 1},
        {"the transaction went with the unit", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto db = qv::Database::create(dir.filePath(u"TALYDATA.MDB"_s));
        ASSERT_TRUE(db);
        ASSERT_TRUE(db.value().exec(u"CREATE TABLE t (x INTEGER)"_s));
        {
            tessaron::DayBatch batch(db.value(), {});
            ASSERT_TRUE(batch.prepare());
            ASSERT_TRUE(batch.beginUnit());
            ASSERT_TRUE(db.value().exec(u"INSERT INTO t VALUES (1)"_s));
            ASSERT_TRUE(batch.keepUnit(1));
            ASSERT_TRUE(batch.beginUnit());
            ASSERT_TRUE(db.value().exec(u"INSERT INTO t VALUES (2)"_s));
            if (c.transactionEnds) {
                ASSERT_TRUE(db.value().exec(u"ROLLBACK"_s));
            }
            batch.dropUnit();
            EXPECT_EQ(batch.isOpen(), c.openAfterDrop);
            EXPECT_TRUE(batch.commit());
        }
        EXPECT_EQ(rowsIn(db.value()), c.rowsAfterCommit);
    }
}
