#include "common/HistoryDatabase.h"
#include "tests/support/HistoryRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::StringLiterals;
using qv::Database;

namespace {

class HistoryDatabaseTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(u"TALYDATA.MDB"_s); }

    Database open()
    {
        auto db = Database::open(path());
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        return std::move(db).value();
    }

    QTemporaryDir m_dir;
};

// What the file must hold, table by table: field count, some fields by position (1-based) with
// their declared types, and the one index.
struct ExpectedTable
{
    QString name;
    int fieldCount;
    QList<std::pair<int, QString>> fields;
    QString index;
    QString indexField;
    bool unique;
};

const QList<ExpectedTable>& expectedTables()
{
    static const QList<ExpectedTable> tables = {
        {u"AlertSystem"_s,
         41,
         {{1, u"User_Num INTEGER"_s},
          {2, u"Data_Date INTEGER"_s},
          {3, u"Data_Hour TEXT(2)"_s},
          {4, u"Key_L1_Given INTEGER"_s},
          {9, u"Key_L1_Taken INTEGER"_s},
          {18, u"Key_L5_Skipped INTEGER"_s},
          {19, u"Key_Work_Mins INTEGER"_s},
          {20, u"Keystrokes INTEGER"_s},
          {21, u"Mouse_L1_Given INTEGER"_s},
          {35, u"Mouse_L5_Skipped INTEGER"_s},
          {36, u"Mouse_Work_Mins INTEGER"_s},
          {37, u"Mouse_Seconds INTEGER"_s},
          {38, u"StretchTimers_Given INTEGER"_s},
          {39, u"Restarts INTEGER"_s},
          {40, u"Settings_Cycled INTEGER"_s},
          {41, u"Error_Keys INTEGER"_s}},
         u"AlertSystem_User_Num_Ix"_s,
         u"User_Num"_s,
         false},
        {u"ActivitySystem"_s,
         9,
         {{4, u"App_Id INTEGER"_s},
          {7, u"Task_Id INTEGER"_s},
          {8, u"Key_Num INTEGER"_s},
          {9, u"Key_Count INTEGER"_s}},
         u"ActivitySystem_User_Num_Ix"_s,
         u"User_Num"_s,
         false},
        {u"UserNotes"_s,
         7,
         {{3, u"Data_Hour TEXT(2)"_s},
          {4, u"Data_Minute TEXT(2)"_s},
          {5, u"BodyPart_Id INTEGER"_s},
          {7, u"Note_Id INTEGER"_s}},
         u"UserNotes_User_Num_Ix"_s,
         u"User_Num"_s,
         false},
        {u"ProjectNotes"_s,
         7,
         {{4, u"Data_Minute TEXT(2)"_s}, {5, u"Project_Id INTEGER"_s}, {6, u"Task_Id INTEGER"_s}},
         u"ProjectNotes_User_Num_Ix"_s,
         u"User_Num"_s,
         false},
        {u"ApplicationsList"_s,
         2,
         {{1, u"App_Id INTEGER"_s}, {2, u"App_Name TEXT(255)"_s}},
         u"App_Name_Ix"_s,
         u"App_Name"_s,
         true},
        {u"ProjectsList"_s,
         2,
         {{1, u"Proj_Id INTEGER"_s}, {2, u"Proj_Name TEXT(255)"_s}},
         u"Proj_Id_Ix"_s,
         u"Proj_Id"_s,
         false},
        {u"BodyPartsList"_s,
         2,
         {{2, u"BodyPart_Name TEXT(255)"_s}},
         u"BodyPart_Id_Ix"_s,
         u"BodyPart_Id"_s,
         false},
        {u"WindowsList"_s,
         2,
         {{1, u"Window_Id INTEGER"_s}, {2, u"Window_Name TEXT(255)"_s}},
         u"Window_Name_Ix"_s,
         u"Window_Name"_s,
         true},
        {u"DiscomfortsList"_s,
         2,
         {{2, u"Discomfort_Name TEXT(255)"_s}},
         u"Discomfort_Id_Ix"_s,
         u"Discomfort_Id"_s,
         false},
        {u"ProjectTasksList"_s, 2, {{2, u"Task_Name TEXT(255)"_s}}, u"Task_Id_Ix"_s, u"Task_Id"_s, false},
        {u"NotesList"_s, 2, {{2, u"Note_Name TEXT(255)"_s}}, u"Note_Id_Ix"_s, u"Note_Id"_s, false},
        {u"QVToolsList"_s,
         2,
         {{1, u"Tool_Id INTEGER"_s}, {2, u"Tool_Name TEXT(255)"_s}},
         u"Tool_Id_Ix"_s,
         u"Tool_Id"_s,
         false},
        {u"QVSystemUsage"_s,
         4,
         {{3, u"Data_Hour TEXT(2)"_s}, {4, u"Tool_Id INTEGER"_s}},
         u"QVSystemUsage_User_Num_Ix"_s,
         u"User_Num"_s,
         false},
    };
    return tables;
}

void expectSchema(Database& db)
{
    auto tables = db.select(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"_s);
    ASSERT_TRUE(tables.ok());
    QStringList names;
    while (tables.value().next())
        names << tables.value().value(0).toString();
    QStringList expectedNames;
    for (const auto& t : expectedTables())
        expectedNames << t.name;
    // The builder's own notes of the logs it loaded come last, one per kind, user, day and file,
    // with the runs of rows each wrote, kept in the order of that key; then the users whose logs the
    // next update loads again (none in a file made afresh).
    expectedNames << qv::LoadedLogsTableName << qv::LogsToReloadTableName;
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(db.value(u"SELECT group_concat(ii.name, ',') FROM pragma_index_list('LoadedLogs') il, "
                       u"pragma_index_info(il.name) ii WHERE il.origin = 'pk'"_s)
                  .value()
                  .toString(),
              u"Log_Kind,User_Num,Data_Date,File_Name"_s);
    EXPECT_TRUE(qv::hasLoadedLogsTable(db).value());

    for (const auto& t : expectedTables()) {
        SCOPED_TRACE(t.name.toStdString());
        const auto columns = db.columns(t.name).value();
        ASSERT_EQ(columns.size(), t.fieldCount);
        for (const auto& [position, field] : t.fields) {
            const auto& c = columns.at(position - 1);
            EXPECT_EQ(c.name + u' ' + c.type, field);
        }
        // The table's own index on its one field; AlertSystem also has the read indexes.
        auto index = db.select(u"SELECT il.name, il.\"unique\", ii.name FROM pragma_index_list(?) il, "
                               u"pragma_index_info(il.name) ii WHERE ii.seqno = 0 ORDER BY il.name"_s,
                               {t.name});
        ASSERT_TRUE(index.ok());
        QStringList others;
        int own = 0;
        while (index.value().next()) {
            const QString name = index.value().value(0).toString();
            if (name != t.index) {
                others << name;
                continue;
            }
            ++own;
            EXPECT_EQ(index.value().value(1).toBool(), t.unique);
            EXPECT_EQ(index.value().value(2).toString(), t.indexField);
        }
        EXPECT_EQ(own, 1);
        QStringList readIndexes;
        if (t.name == u"AlertSystem"_s) {
            for (const qv::HistoryReadIndex& read : qv::historyReadIndexes())
                readIndexes << read.name;
            readIndexes.sort();
        }
        EXPECT_EQ(others, readIndexes);
        EXPECT_EQ(db.value(u"SELECT count(*) FROM "_s + t.name).value().toInt(), 0);
    }
}

TEST_F(HistoryDatabaseTest, CreateGivesTheThirteenEmptyTables)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    Database db = open();
    expectSchema(db);
}

TEST_F(HistoryDatabaseTest, CreatingOverALoadedFileEmptiesEveryTable)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    {
        Database db = open();
        ASSERT_TRUE(db.exec(u"INSERT INTO AlertSystem (User_Num, Data_Date, Data_Hour, Keystrokes) "
                            u"VALUES (1, 20240105, '00', 1200)"_s));
        ASSERT_TRUE(db.exec(u"INSERT INTO ApplicationsList (App_Id, App_Name) VALUES (1, 'Notepad')"_s));
        ASSERT_TRUE(db.exec(u"INSERT INTO NotesList (Note_Id, Note_Name) VALUES (1, 'sore wrist')"_s));
    }
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    Database db = open();
    expectSchema(db);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"TALYDATA.MDB"_s});
}

TEST_F(HistoryDatabaseTest, ColumnsRefuseWhatTheirFieldsCannotHold)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    Database db = open();
    const struct
    {
        QString sql;
        QVariantList values;
        bool accepted;
    } cases[] = {
        {u"INSERT INTO AlertSystem (User_Num, Key_L1_Given) VALUES (?, ?)"_s, {1, 32767}, true},
        {u"INSERT INTO AlertSystem (User_Num, Key_L1_Given) VALUES (?, ?)"_s, {1, 32768}, false},
        {u"INSERT INTO AlertSystem (User_Num, Keystrokes) VALUES (?, ?)"_s, {1, 2000000}, true},
        {u"INSERT INTO ActivitySystem (User_Num, App_Id, Key_Count) VALUES (?, ?, ?)"_s,
         {1, -1, 70000},
         true},
        {u"INSERT INTO AlertSystem (User_Num, Data_Hour) VALUES (?, ?)"_s, {1, u"100"_s}, false},
        {u"INSERT INTO AlertSystem (User_Num, Data_Hour) VALUES (?, ?)"_s, {1, u""_s}, false},
        {u"INSERT INTO ApplicationsList (App_Id, App_Name) VALUES (?, ?)"_s, {1, u"Notepad"_s}, true},
        {u"INSERT INTO ApplicationsList (App_Id, App_Name) VALUES (?, ?)"_s, {2, u"NOTEPAD"_s}, false},
        {u"INSERT INTO ApplicationsList (App_Id, App_Name) VALUES (?, ?)"_s, {3, QVariant()}, false},
        {u"INSERT INTO WindowsList (Window_Id, Window_Name) VALUES (?, ?)"_s, {1, u"Inbox"_s}, true},
        {u"INSERT INTO WindowsList (Window_Id, Window_Name) VALUES (?, ?)"_s, {2, u"inbox"_s}, false},
        {u"INSERT INTO ProjectsList (Proj_Id, Proj_Name) VALUES (?, ?)"_s, {1, u"Alpha"_s}, true},
        {u"INSERT INTO ProjectsList (Proj_Id, Proj_Name) VALUES (?, ?)"_s, {1, u"Alpha"_s}, true},
        {u"INSERT INTO NotesList (Note_Id, Note_Name) VALUES (?, ?)"_s, {1, QString(256, u'n')}, false},
        {u"INSERT INTO NotesList (Note_Id, Note_Name) VALUES (?, ?)"_s, {1, QString(255, u'n')}, true},
    };
    for (const auto& c : cases) {
        const qv::DbStatus done = db.exec(c.sql, c.values);
        EXPECT_EQ(done.ok(), c.accepted) << c.sql.toStdString() << " " << done.error().toStdString();
    }
    // Hours compare as text.
    auto hours = db.value(u"SELECT count(*) FROM AlertSystem WHERE Data_Hour > '00' AND Data_Hour <= '09'"_s);
    EXPECT_EQ(hours.value().toInt(), 0);
}

TEST_F(HistoryDatabaseTest, AFailedCreateKeepsTheLoadedFile)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    {
        Database db = open();
        ASSERT_TRUE(db.exec(u"INSERT INTO AlertSystem (User_Num) VALUES (7)"_s));
    }
    // A folder standing where the file goes makes the create fail.
    EXPECT_FALSE(qv::CreateHistoryDatabase(m_dir.path()).ok());
    EXPECT_FALSE(qv::CreateHistoryDatabase(m_dir.filePath(u"no/such/TALYDATA.MDB"_s)).ok());
    Database db = open();
    EXPECT_EQ(db.value(u"SELECT User_Num FROM AlertSystem"_s).value().toInt(), 7);
}

} // namespace

namespace {

class HistoryWriterTest : public HistoryDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
        auto db = Database::open(path());
        ASSERT_TRUE(db.ok());
        m_db = std::make_unique<Database>(std::move(db).value());
        auto writer = qv::HistoryWriter::open(*m_db);
        ASSERT_TRUE(writer.ok()) << writer.error().toStdString();
        m_writer = std::make_unique<qv::HistoryWriter>(std::move(writer).value());
    }
    void TearDown() override
    {
        m_writer.reset();
        m_db.reset();
    }

    // Rewrites the notes in an earlier form, as that version would have left the file, and brings
    // them back to the present one, as the next job does.
    void upgradeFrom(qv::EarlierNotes form)
    {
        m_writer.reset();
        m_db.reset();
        ASSERT_TRUE(qv::writeEarlierNotes(path(), form));
        auto db = Database::open(path());
        ASSERT_TRUE(db.ok());
        m_db = std::make_unique<Database>(std::move(db).value());
        EXPECT_FALSE(qv::HistoryWriter::open(*m_db).ok()) << "an earlier form is upgraded first";
        const qv::Status upgraded = qv::AddLoadedLogsTable(*m_db);
        ASSERT_TRUE(upgraded.ok()) << upgraded.error().toStdString();
        auto writer = qv::HistoryWriter::open(*m_db);
        ASSERT_TRUE(writer.ok()) << writer.error().toStdString();
        m_writer = std::make_unique<qv::HistoryWriter>(std::move(writer).value());
    }

    std::unique_ptr<Database> m_db;
    std::unique_ptr<qv::HistoryWriter> m_writer;
};

TEST_F(HistoryWriterTest, AlertRowsKeepTwoDigitHoursAndTheirDays)
{
    qv::AlertValues values{};
    values[0] = 2;     // Key_L1_Given
    values[16] = 1500; // Keystrokes
    ASSERT_TRUE(m_writer->addAlertRow(7, 20240105, 0, values));
    ASSERT_TRUE(m_writer->addAlertRow(7, 20240105, 1, values));
    ASSERT_TRUE(m_writer->addAlertRow(7, 20240106, 24, values));
    ASSERT_TRUE(m_writer->addAlertRow(8, 20240107, 24, values));

    auto rows = m_db->select(u"SELECT Data_Hour, Key_L1_Given, Keystrokes, Error_Keys FROM AlertSystem "
                             u"WHERE User_Num = 7 ORDER BY Data_Hour"_s);
    QStringList seen;
    while (rows.value().next())
        seen << u"%1 %2 %3 %4"_s.arg(rows.value().value(0).toString(), rows.value().value(1).toString(),
                                     rows.value().value(2).toString(), rows.value().value(3).toString());
    EXPECT_EQ(seen, (QStringList{u"00 2 1500 0"_s, u"01 2 1500 0"_s, u"24 2 1500 0"_s}));

    values[0] = 32768;
    EXPECT_FALSE(m_writer->addAlertRow(7, 20240108, 0, values).ok());
}

// The side rows of a user-day, as "table user date hour tool-or-note", in a fixed order.
QStringList sideRows(Database& db)
{
    QStringList seen;
    for (const auto& [table, id] :
         {std::pair{u"QVSystemUsage"_s, u"Tool_Id"_s}, std::pair{u"UserNotes"_s, u"Note_Id"_s},
          std::pair{u"ProjectNotes"_s, u"Note_Id"_s}}) {
        auto rows =
            db.select(u"SELECT User_Num, Data_Date, coalesce(Data_Hour, 'null'), coalesce(%1, 'null') "
                      u"FROM %2 ORDER BY rowid"_s.arg(id, table));
        while (rows.value().next())
            seen << u"%1 %2 %3 %4 %5"_s.arg(
                table, rows.value().value(0).toString(), rows.value().value(1).toString(),
                rows.value().value(2).toString(), rows.value().value(3).toString());
    }
    return seen;
}

// Rows no log is noted to have written (a history from before the rows were noted) are removed by
// user, day and kind, with the note of no file that holds them.
TEST_F(HistoryWriterTest, SideRowsKeepNullsAndUnownedOnesAreRemovedPerUserDayAndKind)
{
    for (int user : {7, 8}) {
        for (int date : {20240105, 20240106}) {
            ASSERT_TRUE(m_writer->addToolUsage({user, date, u"11"_s, 5}));
            ASSERT_TRUE(m_writer->addUserNote({user, date, u" 9"_s, u"05"_s, 1, 2, 3}));
            ASSERT_TRUE(m_writer->addProjectNote({user, date, u"10"_s, u"00"_s, 1, 1, 4}));
        }
    }
    // A note of a name without an id and before the first hour: NULLs, not 0 or "".
    ASSERT_TRUE(m_writer->addUserNote({9, 20240105, {}, {}, {}, {}, {}}));
    EXPECT_EQ(m_db->value(u"SELECT count(*) FROM UserNotes WHERE User_Num = 9 AND Data_Hour IS NULL AND "
                          u"Data_Minute IS NULL AND BodyPart_Id IS NULL AND Note_Id IS NULL"_s)
                  .value()
                  .toInt(),
              1);

    // Written before any log was noted: the upgrade gives them to the notes of no file.
    upgradeFrom(qv::EarlierNotes::None);
    ASSERT_TRUE(m_writer);
    EXPECT_EQ(m_writer->unownedDays(qv::HistoryDayTable::AlertSystem, 7).value(),
              (QHash<int, bool>{{20240105, false}, {20240106, false}}))
        << "side rows only: the days hold no AlertSystem row";
    ASSERT_TRUE(m_writer->removeUnownedRows(qv::HistoryDayTable::AlertSystem, 7, 20240105));
    ASSERT_TRUE(m_writer->removeUnownedRows(qv::HistoryDayTable::ActivitySystem, 8, 20240106));
    EXPECT_EQ(m_writer->unownedDays(qv::HistoryDayTable::AlertSystem, 7).value(), (QHash<int, bool>{{20240106, false}}));
    EXPECT_FALSE(m_writer->unownedDay(qv::HistoryDayTable::ActivitySystem, 8, 20240106).value().has_value());
    EXPECT_EQ(sideRows(*m_db), (QStringList{
                                   u"QVSystemUsage 7 20240106 11 5"_s,
                                   u"QVSystemUsage 8 20240105 11 5"_s,
                                   u"QVSystemUsage 8 20240106 11 5"_s,
                                   u"UserNotes 7 20240106  9 3"_s,
                                   u"UserNotes 8 20240105  9 3"_s,
                                   u"UserNotes 8 20240106  9 3"_s,
                                   u"UserNotes 9 20240105 null null"_s,
                                   u"ProjectNotes 7 20240105 10 4"_s,
                                   u"ProjectNotes 7 20240106 10 4"_s,
                                   u"ProjectNotes 8 20240105 10 4"_s,
                               }));
}

// Loading a log again first removes what its earlier load wrote: exactly the rows added between its
// start and its note, whatever their dates, its runs and its note; never a row of another log, even
// one with the same values, of another user or kind.
TEST_F(HistoryWriterTest, ALogRemovedTakesExactlyTheRowsItWrote)
{
    using qv::HistoryDayTable;
    const qv::LogIdentity identity{10, 20, 30};
    // Alert logs of days 5 and 6 for users 7 and 8, each with a tool use dated day 6 (two alike in
    // day 5's log), and an activity log of day 5; user 8's rows come between user 7's.
    for (int user : {7, 8}) {
        for (int date : {20240105, 20240106}) {
            m_writer->startLog();
            ASSERT_TRUE(m_writer->addAlertRow(user, date, 0, {}));
            ASSERT_TRUE(m_writer->addToolUsage({user, 20240106, u"00"_s, 5}));
            if (date == 20240105) {
                ASSERT_TRUE(m_writer->addToolUsage({user, 20240106, u"00"_s, 5}));
            }
            ASSERT_TRUE(m_writer->addUserNote({user, date, u" 9"_s, u"05"_s, 1, 2, 3}));
            ASSERT_TRUE(m_writer->noteLoadedLog(HistoryDayTable::AlertSystem, user,
                                                {date, u"%1.QVL"_s.arg(date), identity}));
        }
        m_writer->startLog();
        ASSERT_TRUE(m_writer->addActivityRow({user, 20240105, 0, -1, -1, -1, -1, 8, 3}));
        ASSERT_TRUE(m_writer->addProjectNote({user, 20240105, u"10"_s, u"00"_s, 1, 1, 4}));
        ASSERT_TRUE(m_writer->noteLoadedLog(HistoryDayTable::ActivitySystem, user,
                                            {20240105, u"20240105.QVT"_s, identity}));
    }
    // A row no log wrote, of the day of the log removed, in a history whose notes kept their runs in
    // LoadedLogRows: the upgrade keeps every log's runs and gives that row to the note of no file.
    ASSERT_TRUE(m_writer->addToolUsage({7, 20240105, u"00"_s, 9}));
    upgradeFrom(qv::EarlierNotes::LogsAndRuns);
    ASSERT_TRUE(m_writer);

    ASSERT_TRUE(m_writer->removeLoadedLog(HistoryDayTable::AlertSystem, 7, {20240105, u"20240105.QVL"_s, identity}));

    const auto rows = [this](const QString& table, int user) {
        QStringList found;
        auto query = m_db->select(u"SELECT Data_Date FROM %1 WHERE User_Num = ? ORDER BY Data_Date"_s.arg(table), {user});
        while (query.value().next())
            found << query.value().value(0).toString();
        return found.join(u' ');
    };
    EXPECT_EQ(rows(u"AlertSystem"_s, 7), u"20240106"_s);
    EXPECT_EQ(rows(u"UserNotes"_s, 7), u"20240106"_s);
    EXPECT_EQ(rows(u"QVSystemUsage"_s, 7), u"20240105 20240106"_s) << "day 6's own use and the row no log wrote";
    EXPECT_EQ(rows(u"ActivitySystem"_s, 7), u"20240105"_s);
    EXPECT_EQ(rows(u"ProjectNotes"_s, 7), u"20240105"_s);
    EXPECT_EQ(rows(u"AlertSystem"_s, 8), u"20240105 20240106"_s);
    EXPECT_EQ(rows(u"QVSystemUsage"_s, 8), u"20240106 20240106 20240106"_s);
    const auto noted = [this](HistoryDayTable kind, int user) {
        QStringList found;
        for (const qv::LoadedLog& log : m_writer->loadedLogs(kind, user).value())
            found << QString::number(log.date);
        found.sort();
        return found.join(u' ');
    };
    EXPECT_EQ(noted(HistoryDayTable::AlertSystem, 7), u"20240106"_s);
    EXPECT_EQ(noted(HistoryDayTable::ActivitySystem, 7), u"20240105"_s);
    EXPECT_EQ(noted(HistoryDayTable::AlertSystem, 8), u"20240105 20240106"_s);
    EXPECT_TRUE(m_writer->loadedLogsOfDay(HistoryDayTable::AlertSystem, 7, 20240105).value().isEmpty());

    // The day's rows no log wrote go by date; the rows of day 6's log stay.
    ASSERT_TRUE(m_writer->removeUnownedRows(HistoryDayTable::AlertSystem, 7, 20240105));
    ASSERT_TRUE(m_writer->removeUnownedRows(HistoryDayTable::AlertSystem, 7, 20240106));
    EXPECT_EQ(rows(u"QVSystemUsage"_s, 7), u"20240106"_s);
    EXPECT_EQ(rows(u"AlertSystem"_s, 7), u"20240106"_s);

    // A run that names another user's rows (a file changed by hand) removes none of them.
    ASSERT_TRUE(m_db->exec(u"INSERT INTO LoadedLogs SELECT 7, Log_Kind, 20240107, File_Name, File_Size, "
                           u"File_Modified, Checksum, Row_Runs FROM LoadedLogs WHERE User_Num = 8 AND Log_Kind = "
                           u"'QVL' AND Data_Date = 20240105"_s));
    ASSERT_TRUE(m_writer->removeLoadedLog(HistoryDayTable::AlertSystem, 7, {20240107, u"20240105.QVL"_s, identity}));
    EXPECT_EQ(rows(u"AlertSystem"_s, 8), u"20240105 20240106"_s);
    // Runs that are no runs this program writes are refused, naming the note.
    ASSERT_TRUE(m_db->exec(u"UPDATE LoadedLogs SET Row_Runs = X'09' WHERE User_Num = 8 AND Data_Date = 20240106"_s));
    const qv::DbStatus refused =
        m_writer->removeLoadedLog(HistoryDayTable::AlertSystem, 8, {20240106, u"20240106.QVL"_s, identity});
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(u"user 8, 20240106 (20240106.QVL)"_s)) << refused.error().toStdString();
    EXPECT_EQ(rows(u"AlertSystem"_s, 8), u"20240105 20240106"_s);

    // A note read back is the note written; writing it again replaces it and keeps its rows.
    ASSERT_TRUE(m_writer->noteLoadedLog(HistoryDayTable::AlertSystem, 8,
                                        {20240105, u"20240105.QVL"_s, {11, 21, 0xF000000000000001ull}}));
    EXPECT_TRUE(m_writer->loadedLogs(HistoryDayTable::AlertSystem, 8)
                    .value()
                    .contains(qv::LoadedLog{20240105, u"20240105.QVL"_s, {11, 21, 0xF000000000000001ull}}));
    EXPECT_EQ(noted(HistoryDayTable::AlertSystem, 8), u"20240105 20240106"_s);
    EXPECT_EQ(m_writer->loadedLogsOfDay(HistoryDayTable::AlertSystem, 8, 20240106).value().size(), 1);
    EXPECT_TRUE(m_writer->hasDayRows(HistoryDayTable::AlertSystem, 8, 20240105).value());
    EXPECT_FALSE(m_writer->hasDayRows(HistoryDayTable::ActivitySystem, 8, 20240106).value());
}

// A day's error keys are its alert rows' Backspace and Delete presses over all applications, found
// through the runs of the day's notes; counting them again changes nothing, and no other day or user
// is touched.
TEST_F(HistoryWriterTest, ADaysErrorKeysAreSetAfreshFromItsAllApplicationsRows)
{
    using qv::HistoryDayTable;
    const int day = 20240105;
    const qv::LogIdentity identity{10, 20, 30};
    for (const int user : {7, 8}) {
        m_writer->startLog();
        for (int hour : {10, 11, 12, 13}) {
            if (user == 7 || hour == 10) {
                ASSERT_TRUE(m_writer->addAlertRow(user, day, hour, {}));
            }
        }
        ASSERT_TRUE(m_writer->noteLoadedLog(HistoryDayTable::AlertSystem, user, {day, u"20240105.QVL"_s, identity}));
    }
    ASSERT_TRUE(m_db->exec(u"UPDATE AlertSystem SET Error_Keys = 50 WHERE Data_Hour = '11'"_s));
    ASSERT_TRUE(m_db->exec(u"UPDATE AlertSystem SET Error_Keys = NULL WHERE Data_Hour = '12'"_s));
    const qv::ActivityRow activity[] = {
        {7, day, 10, -1, -1, -1, -1, 8, 12},
        {7, day, 10, 3, -1, -1, -1, 8, 99}, // one application: not counted again
        {7, day, 10, -1, -1, -1, -1, 46, 5},
        {7, day, 10, -1, -1, -1, -1, 65, 7},    // not an error key
        {7, day, 13, -1, -1, -1, -1, 8, 40000}, // more than the column holds
        {7, day, 14, -1, -1, -1, -1, 8, 4},     // no alert row for this hour
        {8, day, 10, -1, -1, -1, -1, 8, 1},
    };
    for (const int user : {7, 8}) {
        m_writer->startLog();
        for (const auto& a : activity) {
            if (a.userNum == user) {
                ASSERT_TRUE(m_writer->addActivityRow(a));
            }
        }
        ASSERT_TRUE(m_writer->noteLoadedLog(HistoryDayTable::ActivitySystem, user, {day, u"20240105.QVT"_s, identity}));
    }

    // Run twice: the second run finds every value right and changes nothing, it does not add.
    for (const int changes : {4, 0}) {
        const auto recounted = m_writer->recountDayErrorKeys(7, day);
        ASSERT_TRUE(recounted.ok()) << recounted.error().toStdString();
        EXPECT_EQ(recounted.value(), changes);
        auto rows = m_db->select(u"SELECT User_Num, Data_Hour, Error_Keys FROM AlertSystem ORDER BY rowid"_s);
        QStringList seen;
        while (rows.value().next())
            seen << u"%1 %2 %3"_s.arg(rows.value().value(0).toString(), rows.value().value(1).toString(),
                                      rows.value().value(2).toString());
        EXPECT_EQ(seen, (QStringList{u"7 10 17"_s, u"7 11 0"_s, u"7 12 0"_s, u"7 13 32767"_s, u"8 10 0"_s}))
            << "changes " << changes;
    }
    EXPECT_EQ(m_writer->recountDayErrorKeys(7, day + 1).value(), 0) << "a day without notes has no rows";
}

// A day's error keys are counted the same whatever its logs: with no activity log, every alert
// row's are 0; with two logs of each kind (two runs of rows each), each hour's presses over both.
TEST_F(HistoryWriterTest, ADaysErrorKeysAreCountedOverEveryLogOfTheDayOrNone)
{
    using qv::HistoryDayTable;
    const int day = 20240108;
    const auto errorKeys = [this] {
        auto rows = m_db->select(u"SELECT Data_Hour, Error_Keys FROM AlertSystem ORDER BY rowid"_s);
        QStringList seen;
        while (rows.value().next())
            seen << u"%1 %2"_s.arg(rows.value().value(0).toString(), rows.value().value(1).toString());
        return seen;
    };
    for (const QString& file : {u"20240108.QVL"_s, u"20240108.qvl"_s}) {
        m_writer->startLog();
        for (const int hour : {10, 11})
            ASSERT_TRUE(m_writer->addAlertRow(7, day, hour, {}));
        ASSERT_TRUE(m_writer->noteLoadedLog(HistoryDayTable::AlertSystem, 7, {day, file, {10, 20, 30}}));
    }
    ASSERT_TRUE(m_db->exec(u"UPDATE AlertSystem SET Error_Keys = 50 WHERE rowid = 1"_s));
    ASSERT_TRUE(m_db->exec(u"UPDATE AlertSystem SET Error_Keys = NULL WHERE rowid = 4"_s));
    for (const int changes : {2, 0}) {
        EXPECT_EQ(m_writer->recountDayErrorKeys(7, day).value(), changes);
        EXPECT_EQ(errorKeys(), (QStringList{u"10 0"_s, u"11 0"_s, u"10 0"_s, u"11 0"_s}));
    }

    // Two activity logs of the day, a row of the next day after each: two runs of rows.
    const struct
    {
        QString file;
        QList<qv::ActivityRow> rows;
    } logs[] = {
        {u"20240108.QVT"_s, {{7, day, 10, -1, -1, -1, -1, 8, 3}, {7, day, 11, -1, -1, -1, -1, 46, 4}}},
        {u"20240108.qvt"_s, {{7, day, 10, -1, -1, -1, -1, 46, 5}, {7, day, 10, -1, -1, -1, -1, 65, 9}}},
    };
    for (const auto& log : logs) {
        m_writer->startLog();
        for (const qv::ActivityRow& row : log.rows)
            ASSERT_TRUE(m_writer->addActivityRow(row));
        ASSERT_TRUE(m_writer->noteLoadedLog(HistoryDayTable::ActivitySystem, 7, {day, log.file, {10, 20, 30}}));
        ASSERT_TRUE(m_writer->addActivityRow({7, day + 1, 10, -1, -1, -1, -1, 8, 100}));
    }
    for (const int changes : {4, 0}) {
        EXPECT_EQ(m_writer->recountDayErrorKeys(7, day).value(), changes);
        EXPECT_EQ(errorKeys(), (QStringList{u"10 8"_s, u"11 4"_s, u"10 8"_s, u"11 4"_s}));
    }
}

// A file whose notes are of an earlier form is brought to the present one in one step: every log's
// note kept, with the runs it had where the form kept them; every row no note holds given to the
// note of no file of its kind, user and date; every error key counted afresh (an earlier form
// counted them in a last pass that a stopped job may not have reached).
TEST_F(HistoryWriterTest, AnEarlierFormOfTheNotesIsUpgradedWithoutLosingARowsOwner)
{
    using qv::HistoryDayTable;
    const qv::LogIdentity identity{10, 20, 30};
    // Two alert logs of one user (one with a tool use dated the next day) and an activity log.
    for (const int date : {20240105, 20240106}) {
        m_writer->startLog();
        ASSERT_TRUE(m_writer->addAlertRow(7, date, 0, {}));
        ASSERT_TRUE(m_writer->addAlertRow(7, date, 10, {}));
        ASSERT_TRUE(m_writer->addToolUsage({7, date + 1, u"00"_s, 5}));
        ASSERT_TRUE(m_writer->noteLoadedLog(HistoryDayTable::AlertSystem, 7, {date, u"%1.QVL"_s.arg(date), identity}));
    }
    m_writer->startLog();
    ASSERT_TRUE(m_writer->addActivityRow({7, 20240105, 10, -1, -1, -1, -1, 8, 6}));
    ASSERT_TRUE(m_writer->noteLoadedLog(HistoryDayTable::ActivitySystem, 7, {20240105, u"20240105.QVT"_s, identity}));
    // A row no log wrote, and error keys left uncounted, as a stopped job of an earlier version left them.
    ASSERT_TRUE(m_writer->addAlertRow(7, 20240108, 0, {}));
    const auto errorKeys = [this] {
        return m_db->value(u"SELECT group_concat((Data_Date % 100) || ' ' || Data_Hour || '=' || Error_Keys, ', ') "
                           u"FROM AlertSystem"_s)
            .value()
            .toString();
    };
    ASSERT_EQ(errorKeys(), u"5 00=0, 5 10=0, 6 00=0, 6 10=0, 8 00=0"_s);

    const struct
    {
        qv::EarlierNotes form;
        bool logsKept;   // the notes of the logs are there after the upgrade
        bool runsKept;   // and hold their rows
    } cases[] = {
        {qv::EarlierNotes::LogsAndRuns, true, true},
        {qv::EarlierNotes::LogsOnly, true, false},
        {qv::EarlierNotes::None, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.form));
        // Each case from the same history: the file as it was before the first upgrade.
        m_writer.reset();
        m_db.reset();
        const QString copy = path() + u".copy"_s;
        if (c.form == qv::EarlierNotes::LogsAndRuns)
            ASSERT_TRUE(QFile::copy(path(), copy));
        else {
            QFile::remove(path());
            ASSERT_TRUE(QFile::copy(copy, path()));
        }
        upgradeFrom(c.form);
        ASSERT_TRUE(m_writer);
        EXPECT_EQ(m_writer->loadedLogs(HistoryDayTable::AlertSystem, 7).value().size(), c.logsKept ? 2 : 0);
        EXPECT_EQ(m_writer->loadedLogs(HistoryDayTable::ActivitySystem, 7).value().size(), c.logsKept ? 1 : 0);
        // Without the runs every row is a row of no log, by its date and kind; the tool use dated
        // the next day is of that day.
        const QHash<int, bool> unowned = m_writer->unownedDays(HistoryDayTable::AlertSystem, 7).value();
        if (c.runsKept)
            EXPECT_EQ(unowned, (QHash<int, bool>{{20240108, true}}));
        else
            EXPECT_EQ(unowned, (QHash<int, bool>{{20240105, true}, {20240106, true}, {20240107, false}, {20240108, true}}));
        EXPECT_EQ(m_writer->unownedDay(HistoryDayTable::ActivitySystem, 7, 20240105).value(),
                  c.runsKept ? std::optional<bool>() : std::optional<bool>(true));
        EXPECT_EQ(errorKeys(), u"5 00=0, 5 10=6, 6 00=0, 6 10=0, 8 00=0"_s);
        // The rows of a log with runs go with its note; the rows of no log by their day.
        if (c.runsKept) {
            ASSERT_TRUE(m_writer->removeLoadedLog(HistoryDayTable::AlertSystem, 7,
                                                  {20240105, u"20240105.QVL"_s, identity}));
            EXPECT_EQ(m_db->value(u"SELECT group_concat(Data_Date) FROM QVSystemUsage"_s).value().toString(),
                      u"20240107"_s);
        } else {
            ASSERT_TRUE(m_writer->removeUnownedRows(HistoryDayTable::AlertSystem, 7, 20240106));
            EXPECT_EQ(m_db->value(u"SELECT group_concat(Data_Date) FROM AlertSystem"_s).value().toString(),
                      u"20240105,20240105,20240108"_s);
        }
        // Upgraded once: a second upgrade changes nothing.
        EXPECT_TRUE(qv::hasLoadedLogsTable(*m_db).value());
        EXPECT_TRUE(qv::AddLoadedLogsTable(*m_db).ok());
    }
}

} // namespace

namespace {

// Every field of every table in its order, as "name kind": L a 32-bit number, I a 16-bit number,
// Tn a text of at most n characters.
QStringList historyFields(const QString& table)
{
    const QStringList day{u"User_Num L"_s, u"Data_Date L"_s, u"Data_Hour T2"_s};
    if (table == u"AlertSystem"_s) {
        QStringList fields = day;
        for (const QString& device : {u"Key"_s, u"Mouse"_s}) {
            for (const QString& kind : {u"Given"_s, u"Taken"_s, u"Skipped"_s}) {
                for (int level = 1; level <= 5; ++level)
                    fields << u"%1_L%2_%3 I"_s.arg(device).arg(level).arg(kind);
            }
            fields << device + u"_Work_Mins I"_s
                   << (device == u"Key"_s ? u"Keystrokes L"_s : u"Mouse_Seconds L"_s);
        }
        return fields << u"StretchTimers_Given I"_s << u"Restarts I"_s << u"Settings_Cycled I"_s
                      << u"Error_Keys I"_s;
    }
    if (table == u"ActivitySystem"_s)
        return day + QStringList{u"App_Id I"_s,  u"Window_Id I"_s, u"Proj_Id I"_s,
                                 u"Task_Id I"_s, u"Key_Num I"_s,   u"Key_Count L"_s};
    if (table == u"UserNotes"_s)
        return day +
               QStringList{u"Data_Minute T2"_s, u"BodyPart_Id I"_s, u"Discomfort_Id I"_s, u"Note_Id I"_s};
    if (table == u"ProjectNotes"_s)
        return day + QStringList{u"Data_Minute T2"_s, u"Project_Id I"_s, u"Task_Id I"_s, u"Note_Id I"_s};
    if (table == u"QVSystemUsage"_s)
        return day + QStringList{u"Tool_Id I"_s};
    // The eight name lists: the id, then the name.
    QString stem = table.chopped(4); // "ApplicationsList" -> "Applications"
    const QHash<QString, QString> idStems{{u"Applications"_s, u"App"_s},
                                          {u"Projects"_s, u"Proj"_s},
                                          {u"BodyParts"_s, u"BodyPart"_s},
                                          {u"Windows"_s, u"Window"_s},
                                          {u"Discomforts"_s, u"Discomfort"_s},
                                          {u"ProjectTasks"_s, u"Task"_s},
                                          {u"Notes"_s, u"Note"_s},
                                          {u"QVTools"_s, u"Tool"_s}};
    stem = idStems.value(stem);
    return {stem + u"_Id I"_s, stem + u"_Name T255"_s};
}

struct Probe
{
    QVariant value;
    bool accepted;
};

// The values that show a field's kind: the ends of its range or its length, one step beyond
// each, and for texts the zero-length text that every text field refuses.
QList<Probe> probesFor(const QString& kind)
{
    if (kind == u"L"_s)
        return {{qint64(2147483647), true},
                {qint64(-2147483648LL), true},
                {qint64(2147483648LL), false},
                {qint64(-2147483649LL), false}};
    if (kind == u"I"_s)
        return {{32767, true}, {-32768, true}, {32768, false}, {-32769, false}};
    const int size = kind.mid(1).toInt();
    return {{QString(size, u'x'), true}, {QString(size + 1, u'x'), false}, {u""_s, false}};
}

} // namespace

TEST_F(HistoryDatabaseTest, EveryFieldHoldsWhatItsTypeAndSizeAllowAndNoMore)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    Database db = open();
    for (const ExpectedTable& table : expectedTables()) {
        SCOPED_TRACE(table.name.toStdString());
        const QStringList fields = historyFields(table.name);
        const auto columns = db.columns(table.name).value();
        QStringList names;
        QStringList required;
        for (const auto& c : columns) {
            names << c.name;
            if (c.notNull)
                required << c.name;
        }
        QStringList expectedNames;
        for (const QString& f : fields)
            expectedNames << f.section(u' ', 0, 0);
        ASSERT_EQ(names, expectedNames);
        // Only the name of a list indexed on its name is required.
        EXPECT_EQ(required, table.unique ? QStringList{table.indexField} : QStringList());

        qv::Transaction probing(db);
        ASSERT_TRUE(probing.begun().ok());
        int filler = 0;
        for (const QString& f : fields) {
            const QString name = f.section(u' ', 0, 0);
            for (const Probe& p : probesFor(f.section(u' ', 1, 1))) {
                QStringList insertColumns{name};
                QVariantList values{p.value};
                for (const QString& r : required) {
                    if (r != name) {
                        insertColumns << r;
                        values << u"filler %1"_s.arg(++filler);
                    }
                }
                const QString sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                    table.name, insertColumns.join(u", "_s),
                    QStringList(values.size(), u"?"_s).join(u", "_s));
                const qv::DbStatus done = db.exec(sql, values);
                EXPECT_EQ(done.ok(), p.accepted)
                    << name.toStdString() << " = " << p.value.toString().left(12).toStdString() << ": "
                    << done.error().toStdString();
            }
        }
        probing.rollback();
    }
}

TEST_F(HistoryDatabaseTest, TheReaderListsAUsersDaysOldestFirstFromAReadOnlyFile)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    {
        Database db = open();
        auto writer = qv::HistoryWriter::open(db);
        ASSERT_TRUE(writer.ok());
        const qv::AlertValues values{};
        // Written out of order, and with hour rows beside the day rows.
        for (const auto& [user, date, hour] :
             {std::tuple{12, 20000105, 0}, std::tuple{12, 19991231, 0}, std::tuple{12, 19991231, 10},
              std::tuple{13, 20020315, 0}, std::tuple{12, 20020315, 0}})
            ASSERT_TRUE(writer.value().addAlertRow(user, date, hour, values));
    }
    // A reader must not need write access: the file and its folder are read-only.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    ASSERT_TRUE(qv::HistoryReader::exists(m_dir.path()));
    auto reader = qv::HistoryReader::open(m_dir.path());
    ASSERT_TRUE(reader.ok()) << reader.error().toStdString();
    EXPECT_EQ(reader.value().userDays(12).value(), (QList<int>{19991231, 20000105, 20020315}));
    EXPECT_EQ(reader.value().userDays(13).value(), (QList<int>{20020315}));
    EXPECT_TRUE(reader.value().userDays(14).value().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path() + u"-journal"_s));
    QFile::setPermissions(m_dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(HistoryDatabaseTest, TheReaderNeverCreatesADatabase)
{
    EXPECT_FALSE(qv::HistoryReader::exists(m_dir.path()));
    EXPECT_FALSE(qv::HistoryReader::open(m_dir.path()).ok());
    EXPECT_FALSE(QFileInfo::exists(path()));
}

namespace {

// Writes day totals and hour rows of three users over four days, some with nulls.
void writeSampleRows(Database& db)
{
    auto writer = qv::HistoryWriter::open(db);
    ASSERT_TRUE(writer.ok());
    for (int user = 1; user <= 3; ++user) {
        for (int day = 1; day <= 4; ++day) {
            for (int hour : {0, 9, 10, 17}) {
                qv::AlertValues v{};
                v[qv::KeyWorkMins] = user * 10 + day + hour;
                v[qv::KeystrokesValue] = user * 1000 + day * 10 + hour;
                v[qv::KeyL1Given] = (user + day) % 2;
                ASSERT_TRUE(writer.value().addAlertRow(user, 20240300 + day, hour, v));
            }
        }
    }
    ASSERT_TRUE(
        db.exec(u"UPDATE AlertSystem SET Keystrokes = NULL WHERE User_Num = 2 AND Data_Date = 20240302"_s));
}

// What the reports read: the date lists, the day totals of a user, every kind of group column
// and a series, as one text to compare.
QString readEverything(const QString& folder)
{
    auto reader = qv::HistoryReader::open(folder);
    EXPECT_TRUE(reader.ok());
    if (!reader)
        return {};
    qv::HistoryReader& r = reader.value();
    QStringList out;
    const auto numbers = [](const QList<int>& list) {
        QStringList texts;
        for (int n : list)
            texts << QString::number(n);
        return texts.join(u',');
    };
    out << numbers(r.allDays().value()) << numbers(r.userDays(2).value());
    const auto totals = r.dayTotals(2, {20240301, 20240302, 20240309}).value();
    for (int day : {20240301, 20240302})
        out << u"%1 %2 %3"_s.arg(totals.value(day).values[qv::KeystrokesValue])
                   .arg(totals.value(day).isNull(qv::KeystrokesValue))
                   .arg(totals.value(day).values[qv::KeyWorkMins]);
    QList<qv::GroupColumnQuery> columns(4);
    columns[0].expression = u"Key_Work_Mins"_s;
    columns[1].expression = u"Keystrokes"_s;
    columns[1].function = qv::GroupFunction::StDev;
    columns[1].qualifier = u"Key_L1_Given"_s;
    columns[1].dateFrom = 20240302;
    columns[2].expression = u"Keystrokes"_s;
    columns[2].hourly = true;
    columns[2].hourAbove = 9;
    columns[2].hourUpTo = 18;
    columns[3].expression = u"Key_Work_Mins / 2"_s;
    columns[3].function = qv::GroupFunction::Avg;
    columns[3].hourly = true;
    const auto values = r.groupColumnValues({1, 2, 3, 4}, columns).value();
    EXPECT_FALSE(values.contains(4));
    for (int user = 1; user <= 3; ++user) {
        for (const qv::GroupColumnValue& v : values.value(user))
            out << u"%1:%2"_s.arg(v.hasRows).arg(v.value.toString());
    }
    qv::SeriesQuery series;
    series.expression = u"Keystrokes"_s;
    series.dateFrom = 20240302;
    const auto sums = r.seriesDaySums({1, 2, 2}, series).value();
    for (int day = 1; day <= 4; ++day)
        out << QString::number(sums.value(20240300 + day, -1));
    return out.join(u'\n');
}

// The plan of a statement, as the engine reports it.
QString planOf(Database& db, const QString& sql)
{
    auto plan = db.select(u"EXPLAIN QUERY PLAN "_s + sql);
    EXPECT_TRUE(plan.ok());
    QStringList steps;
    while (plan && plan.value().next())
        steps << plan.value().value(3).toString();
    return steps.join(u"; "_s);
}

} // namespace

TEST_F(HistoryDatabaseTest, AnOlderFileGainsTheReadIndexesAndReadsTheSameNumbers)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    {
        Database db = open();
        writeSampleRows(db);
    }
    const QString fresh = readEverything(m_dir.path());
    {
        // The file as an older version made it: without the read indexes.
        Database db = open();
        for (const qv::HistoryReadIndex& index : qv::historyReadIndexes())
            ASSERT_TRUE(db.exec(u"DROP INDEX "_s + index.name));
        EXPECT_EQ(qv::missingHistoryReadIndexes(db).value().size(), qv::historyReadIndexes().size());
    }
    EXPECT_EQ(readEverything(m_dir.path()), fresh);
    {
        Database db = open();
        QList<std::tuple<int, int, int>> seen;
        ASSERT_TRUE(qv::AddHistoryReadIndexes(db, [&seen](int done, int total, int percent) {
            seen.append({done, total, percent});
        }));
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.first(), std::make_tuple(0, 2, 0));
        EXPECT_EQ(seen.last(), std::make_tuple(2, 2, 100));
        for (qsizetype i = 1; i < seen.size(); ++i)
            EXPECT_LE(std::get<2>(seen[i - 1]), std::get<2>(seen[i]));
        EXPECT_TRUE(qv::missingHistoryReadIndexes(db).value().isEmpty());
        // A second run finds nothing to add.
        seen.clear();
        ASSERT_TRUE(qv::AddHistoryReadIndexes(db, [&seen](int done, int total, int percent) {
            seen.append({done, total, percent});
        }));
        EXPECT_EQ(seen, (QList<std::tuple<int, int, int>>{{0, 0, 0}}));
    }
    EXPECT_EQ(readEverything(m_dir.path()), fresh);
}

TEST_F(HistoryDatabaseTest, TheDayTotalReadsFindTheirRowsThroughTheCoveringIndex)
{
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    Database db = open();
    writeSampleRows(db);
    // The statements the reader runs on day totals never read the table itself.
    const QString dayTotals = u"AlertSystem_Day_Totals_Ix"_s;
    for (const QString& sql :
         {u"SELECT User_Num, COUNT(*), SUM(Keystrokes) FROM AlertSystem WHERE User_Num IN "
          u"(SELECT value FROM json_each('[1,2]')) AND Data_Hour = '00' GROUP BY User_Num"_s,
          u"SELECT Data_Date, SUM(Keystrokes) FROM json_each('[1,2]') AS Member JOIN AlertSystem ON "
          u"AlertSystem.User_Num = Member.value WHERE Data_Hour = '00' AND Data_Date >= 20240302 "
          u"GROUP BY Data_Date"_s,
          u"SELECT Data_Date, Error_Keys FROM AlertSystem WHERE User_Num = 2 AND Data_Hour = '00' AND "
          u"Data_Date IN (SELECT value FROM json_each('[20240301]'))"_s}) {
        const QString plan = planOf(db, sql);
        EXPECT_TRUE(plan.contains(u"USING COVERING INDEX "_s + dayTotals)) << plan.toStdString();
    }
    const QString days =
        planOf(db, u"SELECT (SELECT min(Data_Date) FROM AlertSystem WHERE Data_Date > 20240301)"_s);
    EXPECT_TRUE(days.contains(u"AlertSystem_Data_Date_Ix"_s)) << days.toStdString();
}

TEST_F(HistoryDatabaseTest, ColumnsWithDifferentWindowsEachKeepTheirOwnRows)
{
    // Hours 9, 10 and 17 and the day total on four days; Key_Work_Mins = 10 * user + day + hour.
    ASSERT_TRUE(qv::CreateHistoryDatabase(path()));
    {
        Database db = open();
        writeSampleRows(db);
    }
    auto reader = qv::HistoryReader::open(m_dir.path());
    ASSERT_TRUE(reader.ok());
    QList<qv::GroupColumnQuery> columns(4);
    for (qv::GroupColumnQuery& c : columns)
        c.expression = u"Key_Work_Mins"_s;
    columns[0].hourly = true; // hour 10
    columns[0].hourAbove = 9;
    columns[0].hourUpTo = 10;
    columns[1].hourly = true; // hours 9, 10 and 17
    columns[1].hourAbove = 8;
    columns[1].hourUpTo = 17;
    columns[2].dateFrom = 20240303; // days 3 and 4
    columns[3].dateFrom = 20240302; // day 2
    columns[3].dateTo = 20240302;
    const auto values = reader.value().groupColumnValues({1}, columns);
    ASSERT_TRUE(values.ok()) << values.error().toStdString();
    QList<double> sums;
    for (const qv::GroupColumnValue& v : values->value(1))
        sums << v.value.toDouble();
    EXPECT_EQ(sums, (QList<double>{4 * 20 + 10, 3 * 10 + 4 * 66, 13 + 14, 12}));
}
