#pragma once

#include "Database.h"
#include "Result.h"
#include "common/files/SiteDatabases.h"

#include <QList>
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// The name every program but the console's Master.Alt rule uses for the user database.
inline const QString MasterDbFileName = QStringLiteral("MASTER.MDB");
// The console's default name of the user database.
inline const QString DefaultMasterDbName = QStringLiteral("Master.Mdb");
// Marker in NETDIR: the console has upgraded the user database.
inline const QString MasterUpgradeMarker = QStringLiteral("Master.V50");
// The last name of every free slot the system makes.
inline const QString FreeSlotLastName = QStringLiteral("z-Free Slot");

// One row of Users (its five core fields and its rowid).
struct UserRecord
{
    qint64 rowId = 0;
    QString lastName;
    QString middleInit;
    QString firstName;
    QString subDir;
    QString userId;

    bool isFree() const;    // Last_Name begins with "z-"
    int userNumber() const; // from Sub_Dir
    // The free slot the system makes for user number n.
    static UserRecord freeSlot(int userNumber);
};

// The upgrade columns (fields 6 to 13) as the console's upgrade adds them, in table order.
const QList<FieldDef>& consoleUpgradeFields();
// The core fields (1 to 5) in table order.
const QList<FieldDef>& userCoreFields();

// The statements that create LocationsList, PositionsList and DepartmentsList and their unique
// id indexes, in the order both upgrades run them.
QStringList idListStatements();

// The order of a roster listing.
enum class UserOrder
{
    LastName,
    SubDir,
};

// Opens the user database file at path for writing (Database::openForWriting: before its first
// write the file proves to hold Users and no other kind's table; the upgrades add to the rest).
// A write meant for the user database must land in no other database of its site: the file is
// refused, and nothing opened, when it is the same file (a link, a hard link) as the history or
// survey database or a posture database of the network whose data folder holds it (see
// checkSeparateDatabase; the user database under another name, MASTER.MDB and the name in
// MASTER.ALT, is one database and may be one file).
// failureKind receives the kind of a failure, as Database::open gives it.
Expected<Database> openUserDatabaseForWriting(const QString& path, DbErrorKind* failureKind = nullptr);

// The user database MASTER.MDB: table Users and the three id lists.
class UserDatabase
{
public:
    // Opened for writing, the file is checked as openUserDatabaseForWriting checks it. failureKind,
    // when given, receives the kind of a failure to open the file.
    static Expected<UserDatabase> open(const QString& path,
                                       Database::Access access = Database::Access::ReadWrite,
                                       DbErrorKind* failureKind = nullptr);
    // Creates a new user database at path (which must not exist): Users with the five core
    // fields, the unique index on User_Id and indexes on Last_Name and Sub_Dir; no rows.
    static Expected<UserDatabase> create(const QString& path);

    Database& database() { return m_db; }

    // The group pane's all-users list.
    static QString allUsersSql();

    // Every row (free slots included).
    Expected<QList<UserRecord>> users(UserOrder order = UserOrder::LastName);
    // The free slots the system made (Last_Name = FreeSlotLastName exactly), in Sub_Dir order.
    Expected<QList<UserRecord>> freeSlots();
    // The first row with this User_Id (letter case ignored); nullopt when there is none.
    Expected<std::optional<UserRecord>> findByUserId(const QString& userId);
    Expected<int> rowCount();
    // Type-ahead in the all-users list (by last name, letter case ignored): the row of the first
    // last name at or after text; nullopt when every name comes before it.
    Expected<std::optional<int>> typeAheadRow(const QString& text);
    // Every row in table order with the values of the given columns as text; a column the table
    // lacks (a database never upgraded) gives empty values.
    Expected<QList<QStringList>> columnValues(const QStringList& columns);
    // The highest user number among the rows (0 when there are none): UserSlotCount.
    Expected<int> highestUserNumber();
    // The roster: the user numbers of the rows that hold a user (free slots and rows whose Sub_Dir
    // is of no valid form left out).
    Expected<QSet<int>> rosterUsers();

    // Appends a row (its rowId is ignored); a User_Id already held fails with DuplicateKey.
    DbStatus appendSlot(const UserRecord& record);
    // Writes the five core fields of the row record.rowId.
    DbStatus updateSlot(const UserRecord& record);
    // Gives the free slot record.rowId (whose Sub_Dir is record.subDir) the five core fields of
    // record, only while it is still that free slot: a slot taken, renamed or moved on another
    // workstation since it was read fails with RowChanged and nothing changes.
    DbStatus fillFreeSlot(const UserRecord& record);
    // Writes the changed fields of one Users row (the fields `changed` marks as generated),
    // finding the row by every value it was read with (`asRead`, a Null matched as Null), so a
    // row that another workstation changed, gave to a user or freed since it was read is not
    // written: that fails with RowChanged and nothing changes.
    DbStatus updateRowAsRead(const QSqlRecord& asRead, const QSqlRecord& changed);
    // Turns row rowId back into the free slot of user number n.
    DbStatus freeSlot(qint64 rowId, int userNumber);
    // Removes every row whose Sub_Dir sorts after subDir in the database's text order (rows
    // without a Sub_Dir stay): the network merge's emptying of a copied user database.
    DbStatus removeRowsAfter(const QString& subDir);
    // Sets the row's Location_Id, Position_Id and Department_Id.
    DbStatus setListIds(qint64 rowId, qint16 locationId, qint16 positionId, qint16 departmentId);

private:
    explicit UserDatabase(Database db) : m_db(std::move(db)) {}
    Expected<QList<UserRecord>> list(const QString& sql, const QVariantList& params = {});

    Database m_db;
};

// The console's one-time upgrade of the user database at NetDrive: adds the eight upgrade
// columns to Users and creates the three id lists with their unique indexes. Every step stands
// alone (one that fails, most often because its column or table exists, is skipped); all run in
// one transaction, in which the file first proves to be a user database. A database that cannot
// be opened, or a file of another kind, is left alone and no file is created. Returns whether the
// database could be opened and upgraded (see openUserDatabaseForWriting).
bool UpdateDB(const QString& NetDrive);

// The start-up's upgrade once per network: when Master.V50 is missing in netDir, runs UpdateDB
// on netDir + masterDbName and then creates the marker. The marker is written only when the
// database then holds every upgrade column and the three lists, so a network whose database
// appears later, or could not be changed this time, still gets upgraded at a later start. The
// marker is a file of the console's own in NETDIR (see OwnFiles.h): a link, a folder or a named
// pipe at its name is refused and named, and left as it is.
Status upgradeUserDatabaseOnce(const QString& netDir, const QString& masterDbName);

// Creates netDir + fileName with one Users row per slot (slot i has user number i + 1 and its
// Sub_Dir; a slot without a last name becomes the free slot of its number) and the user
// folder of every slot. Fails when the file exists.
Status createMasterDatabase(const QString& netDir, const QList<UserRecord>& slots,
                            const QString& fileName = MasterDbFileName);

} // namespace qv
