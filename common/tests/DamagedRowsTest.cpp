// Every reader of a list of rows over a file whose later pages are damaged fails naming the file,
// instead of giving the rows it read before the damage as the whole list.
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/ListModel.h"
#include "common/NameLists.h"
#include "common/SurveyDatabase.h"
#include "common/UserDatabase.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/HistoryRows.h"
#include "tests/support/SurveyFixtures.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The history fixture: user 1's day totals over ManyRows days from this one on.
const QDate FirstDay(2020, 1, 1);

// Gives the day k days after FirstDay as a yyyyMMdd number: k = 0 gives 20200101, k = 31 gives
// 20200201.
int dataDay(int k)
{
    return FirstDay.addDays(k).toString(u"yyyyMMdd"_s).toInt();
}

// A file, how it is made, the reader's own statement (to show that it gives rows before the
// damage, unless it sorts or groups: then it reads every row before its first) and the read
// through the code under test.
struct Reader
{
    // Shown by SCOPED_TRACE, so a failed expectation names the reader it came from.
    const char* name;
    // The file's name inside the temporary folder; the path that make, sql and read all use is
    // built from it.
    QString file;
    // Writes the fixture into the folder it is given. Its ASSERTs end only this function, so the
    // loop checks HasFatalFailure after it.
    std::function<void(const QString& dir)> make;
    // Run through readStatement on the sound file and again on the damaged one, to show how the
    // reader's own statement meets the damage.
    QString sql;
    // Bound to sql's placeholders in order; empty when sql has none.
    QVariantList params;
    // The read under test: it must be ok on the sound file and fail, naming the file's path, once
    // later pages are damaged.
    std::function<qv::Status(const QString& path)> read;
    // The statement meets the damage before its first row: a sorted or grouped one reads every row
    // first, and a search through an index may start on a damaged page.
    bool failsAtFirstStep = false;
};

void makeGroup(const QString& dir)
{
    qv::test::writeManyMembers(dir + u"/Design.GRP"_s);
}

void makeUsers(const QString& dir)
{
    qv::test::writeManyUsers(dir + u"/MASTER.MDB"_s);
}

// One response for the subject Baker on each of ManyRows days, dated MM/dd/yy, so a read by
// subject has many rows to cross the damage.
void makeSurvey(const QString& dir)
{
    QList<qv::test::SurveyRow> rows;
    for (int k = 0; k < qv::test::ManyRows; ++k)
        rows.append({u"Baker"_s, FirstDay.addDays(k).toString(u"MM/dd/yy"_s), u"10:00"_s});
    const qv::Status written = qv::test::writeSurveyDatabase(dir + u"/SURVEY.MDB"_s, rows);
    // A failed write ends makeSurvey with the writer's message; the loop's HasFatalFailure then
    // stops the test.
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
}

void makeHistory(const QString& dir)
{
    QList<qv::HistoryRow> rows;
    for (int k = 0; k < qv::test::ManyRows; ++k)
        rows.append({1, dataDay(k), 0, {{u"Keystrokes"_s, 100 + k}}});
    const qv::Status written = qv::writeHistoryRows(dir + u"/"_s, rows);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
}

// The history fixture as an earlier version left it, upgraded: every day of user 1 held by a note of
// no file.
void makeUnownedHistory(const QString& dir)
{
    // Rows come first; only then are the earlier notes written and the loaded-logs table added, in
    // that order, over the written file.
    makeHistory(dir);
    const QString path = dir + u"/TALYDATA.MDB"_s;
    ASSERT_TRUE(qv::writeEarlierNotes(path, qv::EarlierNotes::None).ok());
    auto db = qv::openHistoryForWriting(path);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const qv::Status upgraded = qv::AddLoadedLogsTable(db.value());
    ASSERT_TRUE(upgraded.ok()) << upgraded.error().toStdString();
}

// The history fixture with every day of user 1 noted as loaded from a log, and the names of the
// applications list.
void makeNotedHistory(const QString& dir)
{
    // An empty history, so the file is filled only by the notes and names written below.
    ASSERT_TRUE(qv::writeHistoryRows(dir + u"/"_s, {}).ok());
    auto db = qv::openHistoryForWriting(dir + u"/TALYDATA.MDB"_s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto writer = qv::HistoryWriter::open(db.value());
    ASSERT_TRUE(writer.ok()) << writer.error().toStdString();
    auto names = qv::NameLookup::open(db.value(), qv::NameList::Applications);
    ASSERT_TRUE(names.ok()) << names.error().toStdString();
    // All ManyRows notes and name lookups are made in this one transaction, committed after the
    // loop.
    qv::Transaction t(db.value());
    for (int k = 0; k < qv::test::ManyRows; ++k) {
        // The log's name is the day's number: k = 0 gives 20200101.QVL.
        const QString log = u"%1.QVL"_s.arg(dataDay(k));
        ASSERT_TRUE(writer.value()
                        .noteLoadedLog(qv::HistoryDayTable::AlertSystem, 1,
                                       {dataDay(k), log, {4000 + k, 1700000000000 + k, quint64(k)}})
                        .ok());
        // Each k looks up a name not seen before, so the applications list gains ManyRows names
        // and fills pages that the damage can reach.
        ASSERT_TRUE(names.value().lookup(u"Application number %1 of the site"_s.arg(k)).ok());
    }
    ASSERT_TRUE(t.commit().ok());
}

// Opens the reader on the file's folder, not the file itself. A failed open is returned as the
// read's status, so damage met at the open also counts as a failure.
qv::Status history(const QString& path, const std::function<qv::Status(qv::HistoryReader&)>& read)
{
    auto reader = qv::HistoryReader::open(QFileInfo(path).absolutePath());
    if (!reader)
        return reader.status();
    return read(reader.value());
}

qv::Status historyWriter(const QString& path, const std::function<qv::Status(qv::HistoryWriter&)>& read)
{
    // A writable connection, as the writer's reads in the cases below need one.
    auto db = qv::openHistoryForWriting(path);
    if (!db)
        return db.status();
    auto writer = qv::HistoryWriter::open(db.value());
    if (!writer)
        return writer.status();
    return read(writer.value());
}

qv::Status users(const QString& path, const std::function<qv::Status(qv::UserDatabase&)>& read)
{
    auto db = qv::UserDatabase::open(path, qv::Database::Access::ReadOnly);
    if (!db)
        return db.status();
    return read(db.value());
}

qv::Status group(const QString& path, const std::function<qv::Status(qv::GroupFile&)>& read)
{
    auto file = qv::GroupFile::open(path, qv::Database::Access::ReadOnly);
    if (!file)
        return file.status();
    return read(file.value());
}

// Keeps the status of a read and drops its value, so every reader yields a Status that the loop
// can compare.
template<class T>
qv::Status statusOf(const qv::Expected<T>& read)
{
    return read.status();
}

// The fixture's ManyRows days as yyyyMMdd numbers; dayTotals is asked for all of them.
QList<int> allDays()
{
    QList<int> days;
    for (int k = 0; k < qv::test::ManyRows; ++k)
        days << dataDay(k);
    return days;
}

TEST(DamagedRows, AListReadPartWayFailsNamingTheFile)
{
    // The ORDER BY is left open; each reader appends its own key.
    const QString memberSql = u"SELECT Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id FROM Members ORDER BY "_s;
    const QString userSql = u"SELECT rowid, Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id FROM Users ORDER BY "_s;
    const QList<Reader> readers = {
        {"a group's members by name", u"Design.GRP"_s, makeGroup, memberSql + u"Last_Name"_s, {},
         [](const QString& path) { return group(path, [](qv::GroupFile& g) { return statusOf(g.members()); }); }},
        {"a group's members in table order", u"Design.GRP"_s, makeGroup, memberSql + u"rowid"_s, {},
         [](const QString& path) {
             return group(path, [](qv::GroupFile& g) { return statusOf(g.membersInTableOrder()); });
         }},
        {"the users by name", u"MASTER.MDB"_s, makeUsers, userSql + u"Last_Name, rowid"_s, {},
         [](const QString& path) {
             return users(path, [](qv::UserDatabase& u) { return statusOf(u.users(qv::UserOrder::LastName)); });
         }},
        {"the users by folder", u"MASTER.MDB"_s, makeUsers, userSql + u"Sub_Dir, rowid"_s, {},
         [](const QString& path) {
             return users(path, [](qv::UserDatabase& u) { return statusOf(u.users(qv::UserOrder::SubDir)); });
         }},
        {"the highest user number", u"MASTER.MDB"_s, makeUsers, u"SELECT Sub_Dir FROM Users"_s, {},
         [](const QString& path) {
             return users(path, [](qv::UserDatabase& u) { return statusOf(u.highestUserNumber()); });
         }},
        {"the users as a list model", u"MASTER.MDB"_s, makeUsers, qv::UserDatabase::allUsersSql(), {},
         [](const QString& path) -> qv::Status {
             // The list model loads through a plain read-only connection, with the same statement
             // that allUsersSql gives the readStatement check.
             auto db = qv::Database::openReadOnly(path);
             if (!db)
                 return db.status();
             qv::ListModel model;
             return model.load(db.value(), qv::UserDatabase::allUsersSql());
         }},
        {"a subject's survey responses", u"SURVEY.MDB"_s, makeSurvey,
         u"SELECT UserName, Date, Time, Total FROM Responses WHERE UserName = ? COLLATE NOCASE ORDER BY rowid"_s,
         {u"Baker"_s},
         [](const QString& path) -> qv::Status {
             auto survey = qv::SurveyDatabase::open(path);
             if (!survey)
                 return survey.status();
             return statusOf(survey.value().responses(u"Baker"_s));
         }},
        {"a user's days", u"TALYDATA.MDB"_s, makeHistory,
         u"SELECT DISTINCT Data_Date FROM AlertSystem WHERE User_Num = ? ORDER BY Data_Date"_s, {1},
         [](const QString& path) {
             // The statement uses DISTINCT and ORDER BY, so it reads every row before its first
             // and meets the damage at its first step.
             return history(path, [](qv::HistoryReader& r) { return statusOf(r.userDays(1)); });
         },
         true},
        {"a user's day totals", u"TALYDATA.MDB"_s, makeHistory,
         u"SELECT Data_Date, Keystrokes FROM AlertSystem WHERE User_Num = ? AND Data_Hour = '00'"_s, {1},
         [](const QString& path) {
             // Totals are asked for all the days, so the read cannot end before the damaged pages.
             return history(path, [](qv::HistoryReader& r) { return statusOf(r.dayTotals(1, allDays())); });
         }},
        {"the days the history holds", u"TALYDATA.MDB"_s, makeHistory,
         u"SELECT DISTINCT Data_Date FROM AlertSystem WHERE Data_Date IS NOT NULL ORDER BY Data_Date"_s, {},
         [](const QString& path) {
             return history(path, [](qv::HistoryReader& r) { return statusOf(r.allDays()); });
         }},
        {"the days a job finds loaded by no log", u"TALYDATA.MDB"_s, makeUnownedHistory,
         u"SELECT Data_Date, Row_Runs FROM LoadedLogs WHERE Log_Kind = ? AND User_Num = ? AND File_Name = ''"_s,
         {u"QVL"_s, 1},
         [](const QString& path) {
             return historyWriter(path, [](qv::HistoryWriter& w) {
                 // Reads the days noted with an empty file name, the state makeUnownedHistory left
                 // for user 1.
                 return statusOf(w.unownedDays(qv::HistoryDayTable::AlertSystem, 1));
             });
         },
         // The notes' tree is small: its first page read may be a damaged one.
         true},
        {"every user's days", u"TALYDATA.MDB"_s, makeHistory,
         u"SELECT DISTINCT User_Num, Data_Date FROM AlertSystem"_s, {},
         [](const QString& path) -> qv::Status {
             auto db = qv::Database::openReadOnly(path);
             if (!db)
                 return db.status();
             return statusOf(qv::historyUserDays(db.value(), qv::HistoryDayTable::AlertSystem));
         },
         true},
        {"the logs noted as loaded", u"TALYDATA.MDB"_s, makeNotedHistory,
         u"SELECT Data_Date FROM LoadedLogs WHERE Log_Kind = ? AND User_Num = ?"_s, {u"QVL"_s, 1},
         [](const QString& path) {
             return historyWriter(path, [](qv::HistoryWriter& w) {
                 return statusOf(w.loadedLogs(qv::HistoryDayTable::AlertSystem, 1));
             });
         }},
        {"a list of names", u"TALYDATA.MDB"_s, makeNotedHistory, u"SELECT App_Name FROM ApplicationsList ORDER BY rowid"_s,
         {},
         [](const QString& path) -> qv::Status {
             auto db = qv::openHistoryForWriting(path);
             if (!db)
                 return db.status();
             return statusOf(qv::NameLookup::open(db.value(), qv::NameList::Applications));
         }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        // A fresh folder for each reader, so one reader's damage never reaches the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(reader.file);
        reader.make(dir.path());
        // A fatal failure inside make does not stop the test by itself; this return does.
        if (HasFatalFailure())
            return;
        // Sound, the file gives its list whole.
        const qv::test::StatementRead whole = qv::test::readStatement(path, reader.sql, reader.params);
        ASSERT_FALSE(whole.failed);
        // The reader must succeed on the sound file, so that its later failure can only come from
        // the damage.
        const qv::Status sound = reader.read(path);
        ASSERT_TRUE(sound.ok()) << sound.error().toStdString();

        // Overwrites the file's later pages; its own ASSERTs are caught by the check that follows.
        qv::test::overwriteLaterPages(path);
        if (HasFatalFailure())
            return;
        // The reader's own statement meets the damage part-way: rows before it, then a failed step
        // or an end too early.
        const qv::test::StatementRead part = qv::test::readStatement(path, reader.sql, reader.params);
        // Readers marked failsAtFirstStep give no rows before the damage, so for them only a
        // failed step is expected.
        if (reader.failsAtFirstStep) {
            EXPECT_TRUE(part.failed);
        } else {
            EXPECT_GT(part.rows, 0);
            // Either a failed step or too few rows shows the damage: with 100 rows whole, a read
            // that stops quietly at 40 passes through 40 < 100.
            EXPECT_TRUE(part.failed || part.rows < whole.rows) << part.rows << " of " << whole.rows;
        }
        const qv::Status damaged = reader.read(path);
        // A reader that returned its rows read before the damage as the whole list would be ok
        // here.
        ASSERT_FALSE(damaged.ok());
        // The message must hold the path with native separators, the form the readers' errors name
        // files in.
        EXPECT_TRUE(damaged.error().contains(QDir::toNativeSeparators(path))) << damaged.error().toStdString();
    }
}

} // namespace
