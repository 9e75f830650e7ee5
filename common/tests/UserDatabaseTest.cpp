/*
 * Tests the user database's creation, upgrades and slot handling on SQLite files in a temporary
 * folder. The fixture gives each test its own folder, the path of MASTER.MDB there, and helpers
 * that open the database anew for each question, so column types, indexes and the schema version
 * can be compared before and after an upgrade. The tests expect UpdateDB, ModifyMasterDatabase and
 * upgradeUserDatabaseOnce to add columns and list tables only where missing and to leave the
 * schema version alone when run again. They also expect the once-marker to appear only after a
 * real upgrade, never written through a link or folder, and user ids, free slots and numbered
 * folders to follow the slots given.
 */
#include "common/UserDatabase.h"

#include "common/MasterUpgrade.h"
#include "common/files/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::Database;
using qv::UserDatabase;
using qv::UserRecord;

namespace {

// The fields go in the order the tests' brace initializers use: a 0 first, then last name, an
// empty middle initial, first name, the folder subDirForNumber gives for number, and the user id.
UserRecord user(const QString& last, const QString& first, const QString& id, int number)
{
    return {0, last, QString(), first, qv::subDirForNumber(number), id};
}

class UserDatabaseTest : public ::testing::Test
{
protected:
    // The network folder with a trailing slash; the create and upgrade functions take this form
    // and find the database file in it.
    QString netDir() const { return m_dir.path() + u'/'; }
    QString master() const { return m_dir.filePath(u"MASTER.MDB"_s); }

    // A user database with only the five core fields and one user.
    void createCoreDatabase()
    {
        auto db = UserDatabase::create(master());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.value().appendSlot(user(u"Smith"_s, u"Ann"_s, u"AS1"_s, 1)));
    }

    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void.
    Database open()
    {
        auto db = Database::open(master());
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        return std::move(db).value();
    }

    // One "name type" string per column in table order, with the type as declared, e.g. "Last_Name
    // TEXT(30)".
    QStringList columnTypes(const QString& table)
    {
        Database db = open();
        auto columns = db.columns(table);
        EXPECT_TRUE(columns.ok());
        QStringList result;
        for (const auto& c : columns.value())
            result << c.name + u' ' + c.type;
        return result;
    }

    // "name unique column" for every index of a table.
    QStringList indexes(const QString& table)
    {
        // One row per column of each index, ordered by index name; the unique flag prints as 1 or
        // 0.
        Database db = open();
        auto q = db.select(u"SELECT il.name, il.\"unique\", ii.name FROM pragma_index_list(?) il, "
                           u"pragma_index_info(il.name) ii ORDER BY il.name"_s,
                           {table});
        EXPECT_TRUE(q.ok());
        QStringList result;
        while (q.value().next())
            result << u"%1 %2 %3"_s.arg(q.value().value(0).toString(), q.value().value(1).toString(),
                                        q.value().value(2).toString());
        return result;
    }

    // SQLite bumps schema_version on every schema change, so an equal value before and after a
    // call shows the call altered nothing.
    int schemaVersion() { return open().value(u"PRAGMA schema_version"_s).value().toInt(); }

    QTemporaryDir m_dir;
};

// Each list table is expected to hold exactly one index, unique, on its id column.
const QStringList ListIndexes[] = {
    {u"Location_Id_Ix 1 Location_Id"_s},
    {u"Position_Id_Ix 1 Position_Id"_s},
    {u"Department_Id_Ix 1 Department_Id"_s},
};

TEST_F(UserDatabaseTest, UpdateDBGivesThirteenFieldsAndTheThreeListsOnce)
{
    createCoreDatabase();
    ASSERT_TRUE(qv::UpdateDB(master()));

    // The five core columns, then the eight UpdateDB adds, in table order.
    const QStringList expected = {
        u"Last_Name TEXT(30)"_s,    u"Middle_Init TEXT(1)"_s,   u"First_Name TEXT(30)"_s,
        u"Sub_Dir TEXT(12)"_s,      u"User_Id TEXT(20)"_s,      u"Location_Id INTEGER"_s,
        u"Department_Id INTEGER"_s, u"Position_Id INTEGER"_s,   u"LastRunDate DATETIME"_s,
        u"SystemVer TEXT(10)"_s,    u"NetLoggingOff TEXT(2)"_s, u"MachineId TEXT(15)"_s,
        u"ComputerName TEXT(50)"_s,
    };
    EXPECT_EQ(columnTypes(u"Users"_s), expected);
    EXPECT_EQ(indexes(u"LocationsList"_s), ListIndexes[0]);
    EXPECT_EQ(indexes(u"PositionsList"_s), ListIndexes[1]);
    EXPECT_EQ(indexes(u"DepartmentsList"_s), ListIndexes[2]);
    {
        Database db = open();
        // The list tables are created empty.
        EXPECT_EQ(db.value(u"SELECT count(*) FROM LocationsList"_s).value().toInt(), 0);
        // The upgrade changes no row.
        auto row = db.select(u"SELECT Last_Name, Location_Id, SystemVer FROM Users"_s);
        ASSERT_TRUE(row.value().next());
        EXPECT_EQ(row.value().value(0).toString(), u"Smith"_s);
        EXPECT_TRUE(row.value().value(1).isNull());
        EXPECT_TRUE(row.value().value(2).isNull());
    }

    // Running UpdateDB a second time must leave the schema untouched.
    const int version = schemaVersion();
    ASSERT_TRUE(qv::UpdateDB(master()));
    EXPECT_EQ(schemaVersion(), version);
    EXPECT_EQ(columnTypes(u"Users"_s), expected);
}

TEST_F(UserDatabaseTest, TheFirstUpgradeToReachADatabaseFixesItsTypes)
{
    createCoreDatabase();
    // The builder's upgrade adds six columns, with LastRunDate as TEXT(20) and NetLoggingOff as
    // TEXT(1) where UpdateDB would give DATETIME and TEXT(2).
    ASSERT_TRUE(qv::ModifyMasterDatabase(netDir()));
    const QStringList builderColumns = {
        u"Location_Id INTEGER"_s,  u"Department_Id INTEGER"_s, u"Position_Id INTEGER"_s,
        u"LastRunDate TEXT(20)"_s, u"SystemVer TEXT(10)"_s,    u"NetLoggingOff TEXT(1)"_s,
    };
    // mid(5) skips the five core columns.
    EXPECT_EQ(columnTypes(u"Users"_s).mid(5), builderColumns);
    EXPECT_EQ(indexes(u"LocationsList"_s), ListIndexes[0]);

    // The builder runs again in every job: nothing changes.
    int version = schemaVersion();
    ASSERT_TRUE(qv::ModifyMasterDatabase(netDir()));
    EXPECT_EQ(schemaVersion(), version);

    // The console's upgrade then only adds what is missing.
    ASSERT_TRUE(qv::UpdateDB(master()));
    const QStringList consoleAdds = {u"MachineId TEXT(15)"_s, u"ComputerName TEXT(50)"_s};
    // UpdateDB keeps the builder's types and appends only its last two columns.
    EXPECT_EQ(columnTypes(u"Users"_s).mid(5), builderColumns + consoleAdds);

    // And on a console-upgraded database the builder changes nothing.
    version = schemaVersion();
    ASSERT_TRUE(qv::ModifyMasterDatabase(netDir()));
    EXPECT_EQ(schemaVersion(), version);
}

TEST_F(UserDatabaseTest, TheBuilderUpgradeAddsListsToADatabaseThatHasTheColumns)
{
    createCoreDatabase();
    {
        Database db = open();
        for (const auto& sql : {u"ALTER TABLE Users ADD COLUMN Location_Id INTEGER"_s,
                                u"ALTER TABLE Users ADD COLUMN LastRunDate TEXT(20)"_s})
            ASSERT_TRUE(db.exec(sql));
    }
    ASSERT_TRUE(qv::ModifyMasterDatabase(netDir()));
    // Only the four missing columns are added, giving the core five plus the builder's six, and
    // the list tables are still created.
    EXPECT_EQ(columnTypes(u"Users"_s).size(), 5 + 6);
    EXPECT_EQ(indexes(u"DepartmentsList"_s), ListIndexes[2]);
}

TEST_F(UserDatabaseTest, UpgradesOfAMissingDatabaseCreateNothing)
{
    EXPECT_FALSE(qv::UpdateDB(master()));
    EXPECT_FALSE(qv::ModifyMasterDatabase(netDir()).ok());
    // Given "Master.Mdb" while the fixture's file is MASTER.MDB, so the name is matched either
    // way; here no such file exists at all.
    EXPECT_FALSE(qv::upgradeUserDatabaseOnce(netDir(), u"Master.Mdb"_s).ok());
    // No database, and no marker that would stop the upgrade once the database is there.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(UserDatabaseTest, UpgradeOnceRunsOnlyWhileTheMarkerIsMissing)
{
    createCoreDatabase();
    ASSERT_TRUE(qv::upgradeUserDatabaseOnce(netDir(), u"Master.Mdb"_s));
    // The marker sits next to the database, named after it with the extension V50.
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(u"Master.V50"_s)));
    EXPECT_EQ(columnTypes(u"Users"_s).size(), 13);

    // With the marker in place the upgrade does not run: a column dropped since stays away.
    {
        Database db = open();
        ASSERT_TRUE(db.exec(u"ALTER TABLE Users DROP COLUMN ComputerName"_s));
    }
    // With the marker present the call still succeeds, but the 12 columns below show the upgrade
    // did not run.
    ASSERT_TRUE(qv::upgradeUserDatabaseOnce(netDir(), u"Master.Mdb"_s));
    EXPECT_EQ(columnTypes(u"Users"_s).size(), 12);
}

// Workstations write NETDIR: a dangling link or a folder at the marker's name is refused and named,
// nothing is written where the link leads, and the name keeps what was there.
TEST_F(UserDatabaseTest, TheMarkerIsNeverWrittenThroughWhatStandsAtItsName)
{
    createCoreDatabase();
    const QString marker = m_dir.filePath(u"Master.V50"_s);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"planted.txt"_s);
    const struct
    {
        const char* name;
        std::function<void()> plant;
        QString says;
    } cases[] = {
        {"a link to a file not there yet", [&] { ASSERT_TRUE(QFile::link(target, marker)); },
         u" is a link to "_s + target},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(marker)); }, u" is a folder"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        const qv::Status upgraded = qv::upgradeUserDatabaseOnce(netDir(), u"MASTER.MDB"_s);
        ASSERT_FALSE(upgraded.ok());
        // The error is the marker's path followed by what stands there.
        EXPECT_EQ(upgraded.error(), marker + c.says);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(QFileInfo(marker).isSymLink() || QFileInfo(marker).isDir());
        // QFile::remove deletes a link but fails on a folder, which is then removed with its
        // contents.
        if (!QFile::remove(marker))
            QDir(marker).removeRecursively();
    }
}

TEST_F(UserDatabaseTest, NoMarkerUntilTheUpgradeHasReallyTakenPlace)
{
    const QString marker = m_dir.filePath(u"Master.V50"_s);
    // A file that is no database, and a database whose Users is a view, which is no user database
    // and cannot take the new columns: the marker stays away, so a later start tries again.
    QFile notADatabase(master());
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    // 2048 bytes of 'x' carry no SQLite header, so the file cannot be opened as a database.
    notADatabase.write(QByteArray(2048, 'x'));
    notADatabase.close();
    EXPECT_FALSE(qv::upgradeUserDatabaseOnce(netDir(), u"MASTER.MDB"_s).ok());
    EXPECT_FALSE(QFileInfo::exists(marker));

    ASSERT_TRUE(QFile::remove(master()));
    {
        auto db = Database::create(master());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(u"CREATE TABLE People (Last_Name TEXT, User_Id TEXT)"_s));
        ASSERT_TRUE(db.value().exec(u"CREATE VIEW Users AS SELECT * FROM People"_s));
    }
    const qv::Status lacking = qv::upgradeUserDatabaseOnce(netDir(), u"MASTER.MDB"_s);
    ASSERT_FALSE(lacking.ok());
    // %1 fills both places with the database path.
    EXPECT_EQ(lacking.error(), u"The user database %1 could not be upgraded: %1 is not the user database: it "
                               u"holds no Users table"_s.arg(master()));
    EXPECT_FALSE(QFileInfo::exists(marker));
    auto db = Database::openReadOnly(master());
    ASSERT_TRUE(db.ok());
    // The failed upgrade left no list table behind.
    EXPECT_FALSE(db.value().hasTable(u"LocationsList"_s));
}

TEST_F(UserDatabaseTest, UserIdIsUniqueWithoutRegardToCase)
{
    createCoreDatabase();
    auto db = UserDatabase::open(master());
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db.value().appendSlot(user(u"Jones"_s, u"Bo"_s, u"AB000123"_s, 2)));
    // Differs from an existing id only in case, so the append is refused as a duplicate key.
    const qv::DbStatus appended = db.value().appendSlot(user(u"Other"_s, u"Cy"_s, u"ab000123"_s, 3));
    EXPECT_TRUE(appended.isDuplicateKey()) << appended.error().toStdString();

    // Found by a lower-case form of "AS1".
    auto smith = db.value().findByUserId(u"as1"_s);
    ASSERT_TRUE(smith.ok() && smith.value().has_value());
    UserRecord changed = *smith.value();
    changed.userId = u"Ab000123"_s;
    // Changing Smith's id to a case variant of Jones's id is refused, and Smith's row keeps its
    // id.
    EXPECT_TRUE(db.value().updateSlot(changed).isDuplicateKey());
    EXPECT_EQ(db.value().findByUserId(u"AS1"_s).value()->lastName, u"Smith"_s);
}

TEST_F(UserDatabaseTest, NewNetworkDatabaseWithSlotsFoldersAndQueries)
{
    // 1002 slots; only indexes 0, 2 and 1001 hold users, the rest are default records that become
    // free slots.
    QList<UserRecord> slots(1002);
    slots[0] = user(u"Zeller"_s, u"Zoe"_s, u"ZZ1"_s, 1);
    slots[2] = user(u"Adams"_s, QString(), u"O'Neil"_s, 3);
    slots[1001] = user(u"Brown"_s, u"Bea"_s, u"BB1002"_s, 1002);
    ASSERT_TRUE(qv::createMasterDatabase(netDir(), slots));
    // A second create over an existing database fails.
    EXPECT_FALSE(qv::createMasterDatabase(netDir(), slots).ok());

    // The first thousand numbered folders sit directly in the network folder, later ones in the
    // "001000" subfolder.
    for (const auto& folder :
         {u"QV000001.DIR"_s, u"QV001000.DIR"_s, u"001000/QV001001.DIR"_s, u"001000/QV001002.DIR"_s})
        EXPECT_TRUE(QFileInfo(m_dir.filePath(folder)).isDir()) << folder.toStdString();

    auto db = UserDatabase::open(master(), Database::Access::ReadOnly);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // Every slot, free or not, becomes a row: 1002 rows, highest number 1002.
    EXPECT_EQ(db.value().rowCount().value(), 1002);
    EXPECT_EQ(db.value().highestUserNumber().value(), 1002);

    QStringList real;
    for (const UserRecord& r : db.value().users().value()) {
        if (!r.isFree())
            real << r.lastName;
    }
    // users() gives the rows in last-name order here: Adams, Brown, Zeller.
    EXPECT_EQ(real, (QStringList{u"Adams"_s, u"Brown"_s, u"Zeller"_s}));

    auto free = db.value().freeSlots().value();
    // 1002 slots less the three users gives 999 free ones.
    ASSERT_EQ(free.size(), 999);
    // Number 1 is Zeller's, so the first free slot is number 2; its folder and id are derived from
    // that number and its last name marks it as free.
    EXPECT_EQ(free.first().subDir, u"QV000002.DIR"_s);
    EXPECT_EQ(free.first().userId, u"QV000002"_s);
    EXPECT_EQ(free.first().lastName, qv::FreeSlotLastName);
    // The last free slot is 1001, since 1002 is Brown's.
    EXPECT_EQ(free.last().subDir, u"QV001001.DIR"_s);

    // A user id with a quote is an ordinary value.
    auto adams = db.value().findByUserId(u"o'neil"_s);
    ASSERT_TRUE(adams.ok() && adams.value().has_value());
    EXPECT_EQ(adams.value()->lastName, u"Adams"_s);
    EXPECT_FALSE(db.value().findByUserId(u"nobody"_s).value().has_value());
}

TEST_F(UserDatabaseTest, FreeingASlotMakesTheSystemsPlaceholder)
{
    ASSERT_TRUE(qv::createMasterDatabase(netDir(), {user(u"Smith"_s, u"Ann"_s, u"AS1"_s, 1)}));
    auto db = UserDatabase::open(master());
    ASSERT_TRUE(db.ok());
    const UserRecord smith = *db.value().findByUserId(u"AS1"_s).value();
    // The row becomes the placeholder for number 1: id QV000001, first name cleared, still a row.
    ASSERT_TRUE(db.value().freeSlot(smith.rowId, 1));
    const auto rows = db.value().users().value();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().isFree());
    EXPECT_EQ(rows.first().userId, u"QV000001"_s);
    EXPECT_EQ(rows.first().firstName, QString());
    EXPECT_EQ(db.value().freeSlots().value().size(), 1);
    // A row id that holds no row fails.
    EXPECT_FALSE(db.value().freeSlot(smith.rowId + 100, 1).ok());
}

TEST_F(UserDatabaseTest, RemovingRowsAfterASubDirKeepsTheOnesBeforeAndThoseWithout)
{
    // Smith in slot 1 and a default record as free slot 2.
    ASSERT_TRUE(qv::createMasterDatabase(netDir(), {user(u"Smith"_s, u"Ann"_s, u"AS1"_s, 1), {}}));
    auto db = UserDatabase::open(master());
    ASSERT_TRUE(db.ok());
    int n = 0;
    // Folders equal to the limit, equal to it but for case, sorting before it, and empty.
    for (const auto& subDir : {u"QV000000.DIR"_s, u"qv000000.dir"_s, u"AAA"_s, QString()})
        ASSERT_TRUE(db.value().appendSlot({0, u"Keep"_s, {}, {}, subDir, u"K%1"_s.arg(++n)}));
    // Smith's and the free slot's rows are removed; "qv000000.dir" is kept although it sorts after
    // "QV000000.DIR" in byte order.
    ASSERT_TRUE(db.value().removeRowsAfter(u"QV000000.DIR"_s));
    const auto rows = db.value().users(qv::UserOrder::SubDir).value();
    ASSERT_EQ(rows.size(), 4);
    for (const auto& r : rows)
        EXPECT_EQ(r.lastName, u"Keep"_s) << r.subDir.toStdString();
}

} // namespace
