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

namespace {

struct BatchFile
{
    BatchFile()
    {
        auto created = qv::Database::create(dir.filePath(u"TALYDATA.MDB"_s));
        EXPECT_TRUE(created && created.value().exec(u"CREATE TABLE t (x INTEGER)"_s));
    }
    qv::Database open() const
    {
        auto opened = qv::Database::open(dir.filePath(u"TALYDATA.MDB"_s));
        EXPECT_TRUE(opened) << opened.error().toStdString();
        return std::move(opened).value();
    }
    QTemporaryDir dir;
};

} // namespace

// A commit that meets another program's read transaction gives up at once and rolls back: were it
// to wait, the lock it takes on the way would keep every new reader out as long as it waits.
// With the reader gone, a transaction begun exclusively commits.
TEST(DayBatch, ACommitThatMeetsAReaderFailsAtOnceAndHoldsNothing)
{
    BatchFile file;
    qv::Database db = file.open();
    qv::Database reader = file.open();
    qv::Database lateReader = file.open();
    tessaron::DayBatch batch(db, {});
    ASSERT_TRUE(batch.prepare());

    ASSERT_TRUE(reader.exec(u"BEGIN"_s));
    ASSERT_EQ(rowsIn(reader), 0);
    ASSERT_TRUE(batch.beginUnit());
    ASSERT_TRUE(db.exec(u"INSERT INTO t VALUES (1)"_s));
    ASSERT_TRUE(batch.keepUnit(1));
    const int generation = batch.generation();

    const qv::DbStatus committed = batch.commit();
    EXPECT_FALSE(committed);
    EXPECT_TRUE(batch.metBusyLock());
    EXPECT_FALSE(batch.isOpen());
    EXPECT_GT(batch.generation(), generation) << "what the batch wrote was undone";
    EXPECT_EQ(rowsIn(lateReader), 0) << "a new reader is served while the first one reads on";

    // Exclusive, the begin meets the reader too and holds nothing after.
    EXPECT_FALSE(batch.beginExclusive());
    EXPECT_TRUE(batch.metBusyLock());
    EXPECT_EQ(rowsIn(lateReader), 0);

    ASSERT_TRUE(reader.exec(u"COMMIT"_s));
    ASSERT_TRUE(batch.beginExclusive());
    ASSERT_TRUE(batch.beginUnit());
    ASSERT_TRUE(db.exec(u"INSERT INTO t VALUES (1)"_s));
    ASSERT_TRUE(batch.keepUnit(1));
    EXPECT_TRUE(batch.commit());
    EXPECT_FALSE(batch.metBusyLock());
    EXPECT_EQ(rowsIn(lateReader), 1);
}

// The generation tells the loader when names and days it read may be out of date: after another
// connection's commit (seen when the next transaction begins) and after the batch undid writes,
// never after its own commits.
TEST(DayBatch, TheGenerationRisesWhenAnotherConnectionCommitsOrTheBatchUndoes)
{
    BatchFile file;
    qv::Database db = file.open();
    qv::Database other = file.open();
    tessaron::DayBatch batch(db, {});
    ASSERT_TRUE(batch.prepare());
    const int first = batch.generation();

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(batch.beginUnit());
        ASSERT_TRUE(db.exec(u"INSERT INTO t VALUES (1)"_s));
        ASSERT_TRUE(batch.keepUnit(1));
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(batch.generation(), first) << "its own commits";

    ASSERT_TRUE(other.exec(u"INSERT INTO t VALUES (2)"_s));
    EXPECT_EQ(batch.generation(), first) << "seen only under the next lock";
    ASSERT_TRUE(batch.beginUnit());
    const int afterOther = batch.generation();
    EXPECT_GT(afterOther, first) << "another connection's commit";

    batch.dropUnit();
    EXPECT_GT(batch.generation(), afterOther) << "a unit undone";
    const int afterDrop = batch.generation();
    batch.rollback();
    EXPECT_GT(batch.generation(), afterDrop) << "a transaction rolled back";
}
