// Statements left open between events, and the list model that leaves none.
#include "common/OpenStatements.h"

#include "common/ListModel.h"
#include "common/UserDatabase.h"
#include "tests/support/OpenStatementCheck.h"
#include "tests/support/OtherWriters.h"
#include "tests/support/TestUsers.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <semaphore>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh temporary folder holding a MASTER.MDB with 300 users. Every Middle_Init
// is cleared to NULL so that the list model test can check for a null cell.
class OpenStatementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_master = m_dir.filePath(u"MASTER.MDB"_s);
        // More rows than Qt's own list model fetches at once (256).
        ASSERT_TRUE(qv::createMasterDatabase(m_dir.path(), qv::test::takenSlots(300)).ok());
        auto db = qv::Database::open(m_master);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(u"UPDATE Users SET Middle_Init = NULL"_s).ok());
    }

    // Opens a separate read-only connection on each call; a failed open is reported with its error
    // text.
    qv::Database open() const
    {
        auto db = qv::Database::open(m_master, qv::Database::Access::ReadOnly);
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        return std::move(db).value();
    }

    QTemporaryDir m_dir;
    QString m_master;
};

// What a window leaves on its connection once its handler is over; the statement is named when it
// stays open, and only then does it keep another connection from writing the file.
TEST_F(OpenStatementsTest, AStatementLeftOpenIsNamedAndKeepsOtherWritersOut)
{
    const QString sql = qv::UserDatabase::allUsersSql();
    // leave builds something on the connection and returns it behind a shared_ptr<void> so that it
    // stays alive while the checks run; open says whether a statement is expected to be left open.
    struct Case
    {
        const char* name;
        std::function<std::shared_ptr<void>(qv::Database&)> leave;
        bool open;
    };
    const Case cases[] = {
        {"Qt's list model over more rows than it fetches at once",
         [&](qv::Database& db) {
             auto model = std::make_shared<QSqlQueryModel>();
             model->setQuery(sql, db.connection());
             return std::shared_ptr<void>(model);
         },
         true},
        {"a query stepped to its first row",
         [&](qv::Database& db) {
             auto query = std::make_shared<QSqlQuery>(db.select(sql).value());
             EXPECT_TRUE(query->next());
             return std::shared_ptr<void>(query);
         },
         true},
        {"a query read to its end",
         [&](qv::Database& db) {
             auto query = std::make_shared<QSqlQuery>(db.select(sql).value());
             while (query->next()) {
             }
             return std::shared_ptr<void>(query);
         },
         false},
        {"a query stepped once and finished",
         [&](qv::Database& db) {
             auto query = std::make_shared<QSqlQuery>(db.select(sql).value());
             EXPECT_TRUE(query->next());
             query->finish();
             return std::shared_ptr<void>(query);
         },
         false},
        {"the programs' list model",
         [&](qv::Database& db) {
             auto model = std::make_shared<qv::ListModel>();
             EXPECT_TRUE(model->load(db, sql).ok());
             EXPECT_EQ(model->rowCount(), 300);
             return std::shared_ptr<void>(model);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::Database db = open();
        // left is declared after db, so it is destroyed before the connection at the end of each
        // pass.
        const std::shared_ptr<void> left = c.leave(db);
        const QStringList busy = qv::busyStatements();
        // An open statement is listed as the database path, ": " and the SQL text.
        EXPECT_EQ(busy, c.open ? QStringList{m_master + u": "_s + sql} : QStringList());
        // The write from a second connection succeeds exactly when no statement was left open.
        const qv::Status written = qv::test::writeFromSecondConnection(m_master);
        EXPECT_EQ(written.ok(), !c.open) << written.error().toStdString();
    }
}

// The check the tests (and a debug build of each program) run each time the event loop waits:
// a statement left open fails the running test, naming it, once however long it stays open.
TEST_F(OpenStatementsTest, TheCheckAtEachWaitNamesAStatementLeftOpen)
{
    qv::Database db = open();
    {
        QSqlQueryModel model;
        model.setQuery(qv::UserDatabase::allUsersSql(), db.connection());
        // EXPECT_NONFATAL_FAILURE expects this call to fail the test with a message containing the
        // text, and takes that failure in so the test itself still passes.
        EXPECT_NONFATAL_FAILURE(qv::test::returnToEventLoop(), "MASTER.MDB: Select Last_Name, First_Name");
        EXPECT_NONFATAL_FAILURE(qv::test::expectNoOpenStatement(),
                                "MASTER.MDB: Select Last_Name, First_Name");
        // The statement is still open here, but it was already named once, so this wait reports
        // nothing; a report would fail the test.
        qv::test::returnToEventLoop(); // told once
    }
    // With the model gone its statement is closed, so neither check reports anything.
    qv::test::returnToEventLoop();
    qv::test::expectNoOpenStatement();
}

// A thread sees only its own connections: another thread's statement changes under its feet.
TEST_F(OpenStatementsTest, AnotherThreadsStatementsAreLeftToThatThread)
{
    // opened lets the main thread check only after the other thread has a statement open; checked
    // keeps that thread, and so its statement, alive until the main thread has looked.
    std::binary_semaphore opened(0), checked(0);
    QStringList seenThere;
    std::thread other([&] {
        qv::Database db = open();
        auto query = db.select(qv::UserDatabase::allUsersSql());
        EXPECT_TRUE(query.ok() && query.value().next());
        seenThere = qv::busyStatements();
        opened.release();
        checked.acquire();
    });
    opened.acquire();
    // The other thread saw its own open statement, while the main thread's list stays empty.
    EXPECT_EQ(seenThere.size(), 1);
    EXPECT_EQ(qv::busyStatements(), QStringList());
    checked.release();
    other.join();
}

// Besides the rows and cells, the test covers a case-insensitive fieldIndex, reading a cell by
// column name, and a heading set before a reload.
TEST_F(OpenStatementsTest, TheListModelShowsTheRowsAsReadAndIsEmptyWhenTheyCannotBeRead)
{
    qv::Database db = open();
    qv::ListModel model;
    ASSERT_TRUE(
        model.load(db, u"SELECT Last_Name, Middle_Init FROM Users WHERE rowid <= 2 ORDER BY rowid"_s).ok());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), u"Member0002"_s);
    EXPECT_TRUE(model.data(model.index(1, 1)).isNull());
    EXPECT_EQ(model.fieldIndex(u"middle_init"_s), 1);
    EXPECT_EQ(model.text(0, u"Last_Name"_s), u"Member0001"_s);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Middle_Init"_s);
    model.setHeaderData(1, Qt::Horizontal, u"Middle Initial"_s);
    ASSERT_TRUE(model.load(db, u"SELECT Last_Name, Middle_Init FROM Users"_s).ok());
    EXPECT_EQ(model.rowCount(), 300);
    // A heading set before a reload keeps its text after the reload.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Middle Initial"_s) << "a heading set stays";

    // A failed load leaves the model with 0 rows and 0 columns, the error names the unknown
    // column, and no statement is left open.
    const qv::DbStatus failed = model.load(db, u"SELECT Nickname FROM Users"_s);
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(u"Nickname"_s)) << failed.error().toStdString();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    qv::test::expectNoOpenStatement();
}

} // namespace
