/*
 * Opens, creates and upgrades the database of user slots, a table Users with one row per slot, and
 * reads and writes its rows as UserRecord. Reads go through list(), which takes UserColumns' six
 * columns by position. Writes name their row by rowid and, where another writer may have changed
 * it, also by the values it was read with, failing with RowChanged when no row matches.
 * upgradeUserDatabaseOnce runs upgradeSchema, checks the result with missingUpgradeParts and only
 * then writes a marker file that makes later calls return at once. createMasterDatabase builds a
 * new file with one row per slot, then makes each slot's folder under NETDIR.
 */
#include "UserDatabase.h"
#include "QueryRows.h"

#include "NameLists.h"
#include "common/files/FileOpen.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "common/files/UserFolders.h"
#include "common/files/FolderWalk.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlRecord>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The upgrade columns of Users (whichever upgrade added them, with its types) and the three id
// lists that the database at path lacks; all of them when it cannot be read.
QStringList missingUpgradeParts(const QString& path)
{
    // Starts from every part and strikes out those found, so a database that cannot be opened, or
    // whose Users cannot be read, reports all of them.
    QStringList missing;
    for (const FieldDef& field : consoleUpgradeFields())
        missing << field.name;
    missing << u"LocationsList"_s << u"PositionsList"_s << u"DepartmentsList"_s;
    auto db = Database::openReadOnly(path);
    if (!db)
        return missing;
    const auto columns = db.value().columns(u"Users"_s);
    if (!columns)
        return missing;
    // A part ending in List is one of the id tables and is looked for as a table; any other part
    // is a column of Users, matched without regard to case.
    missing.removeIf([&](const QString& part) {
        if (part.endsWith(u"List"_s))
            return db.value().hasTable(part);
        return std::any_of(columns->begin(), columns->end(), [&part](const Database::ColumnInfo& c) {
            return c.name.compare(part, Qt::CaseInsensitive) == 0;
        });
    });
    return missing;
}

const QString UserColumns = u"rowid, Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id"_s;
const QString InsertUserSql =
    u"INSERT INTO Users (Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id) VALUES (?, ?, ?, ?, ?)"_s;

// NETDIR in local form, ending with '/'.
QString netFolder(const QString& netDir)
{
    QString dir = localPath(netDir);
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// The values follow the order of InsertUserSql's columns and of the SET lists of updateSlot and
// fillFreeSlot, which add their WHERE parameters after these five.
QVariantList coreValues(const UserRecord& r)
{
    return {r.lastName, r.middleInit, r.firstName, r.subDir, r.userId};
}

Status createUserTables(Database& db)
{
    QStringList columns;
    for (const FieldDef& f : userCoreFields())
        columns << columnSql(f);
    // The unique index makes any insert or update that repeats another row's User_Id fail.
    const QStringList statements = {
        u"CREATE TABLE Users ("_s + columns.join(u", "_s) + u")"_s,
        u"CREATE UNIQUE INDEX User_Id_Ix ON Users (User_Id)"_s,
        u"CREATE INDEX Last_Name_Ix ON Users (Last_Name)"_s,
        u"CREATE INDEX Sub_Dir_Ix ON Users (Sub_Dir)"_s,
    };
    // Stops at the first statement that fails and returns its status; this function undoes none of
    // the statements before it.
    for (const QString& sql : statements) {
        if (const DbStatus done = db.exec(sql); !done)
            return done;
    }
    return {};
}

} // namespace

bool UserRecord::isFree() const
{
    return isFreeSlotName(lastName);
}

int UserRecord::userNumber() const
{
    return userNumberOfSubDir(subDir);
}

UserRecord UserRecord::freeSlot(int userNumber)
{
    // A free slot is told by its last name alone (see isFree); first name and middle initial stay
    // empty.
    UserRecord r;
    r.lastName = FreeSlotLastName;
    r.subDir = subDirForNumber(userNumber);
    r.userId = freeSlotUserId(userNumber);
    return r;
}

const QList<FieldDef>& userCoreFields()
{
    static const QList<FieldDef> fields = {
        {u"Last_Name"_s, FieldType::Text, 30, true},  {u"Middle_Init"_s, FieldType::Text, 1, true},
        {u"First_Name"_s, FieldType::Text, 30, true}, {u"Sub_Dir"_s, FieldType::Text, 12, true},
        {u"User_Id"_s, FieldType::Text, 20, true},
    };
    return fields;
}

const QList<FieldDef>& consoleUpgradeFields()
{
    static const QList<FieldDef> fields = {
        {u"Location_Id"_s, FieldType::Integer, 2},   {u"Department_Id"_s, FieldType::Integer, 2},
        {u"Position_Id"_s, FieldType::Integer, 2},   {u"LastRunDate"_s, FieldType::Date, 0},
        {u"SystemVer"_s, FieldType::Text, 10, true}, {u"NetLoggingOff"_s, FieldType::Text, 2, true},
        {u"MachineId"_s, FieldType::Text, 15, true}, {u"ComputerName"_s, FieldType::Text, 50, true},
    };
    return fields;
}

QStringList idListStatements()
{
    const NameList lists[] = {NameList::Locations, NameList::Positions, NameList::Departments};
    QStringList creates;
    QStringList indexes;
    for (NameList list : lists) {
        const NameListDef& def = nameListDef(list);
        creates << u"CREATE TABLE %1 (%2, %3)"_s.arg(def.table,
                                                     columnSql({def.idColumn, FieldType::Integer, 2}),
                                                     columnSql({def.nameColumn, FieldType::Text, 255, true}));
        indexes << u"CREATE UNIQUE INDEX %1_Ix ON %2 (%1)"_s.arg(def.idColumn, def.table);
    }
    // All three tables come before any index, so each index statement finds its table when the
    // statements run in order.
    return creates + indexes;
}

Expected<Database> openUserDatabaseForWriting(const QString& path, DbErrorKind* failureKind)
{
    // The check comes before any open: a path that fails it is never opened for writing, and a
    // caller that gave failureKind sees Failed.
    if (const Status separate =
            checkSeparateDatabase(path, SiteDatabase::User, SiteDatabases::aroundFile(path));
        !separate) {
        if (failureKind)
            *failureKind = DbErrorKind::Failed;
        return separate;
    }
    return Database::openForWriting(path, DatabaseKind::User, failureKind);
}

Expected<UserDatabase> UserDatabase::open(const QString& path, Database::Access access,
                                          DbErrorKind* failureKind)
{
    // Only a read-write open goes through checkSeparateDatabase; any other access opens the file
    // directly.
    auto db = access == Database::Access::ReadWrite ? openUserDatabaseForWriting(path, failureKind)
                                                    : Database::open(path, access, failureKind);
    if (!db)
        return db.status();
    if (!db.value().hasTable(u"Users"_s))
        return Expected<UserDatabase>::failure(u"%1 is no user database: it holds no table Users."_s.arg(
            QDir::toNativeSeparators(db.value().path())));
    return UserDatabase(std::move(db).value());
}

Expected<UserDatabase> UserDatabase::create(const QString& path)
{
    auto db = Database::create(path);
    if (!db)
        return db.status();
    if (const Status made = createUserTables(db.value()); !made)
        return made;
    return UserDatabase(std::move(db).value());
}

// Its columns come in a different order from UserColumns and without rowid, so its rows are not
// for list().
QString UserDatabase::allUsersSql()
{
    return u"Select Last_Name, First_Name, Middle_Init, User_Id, Sub_Dir from Users order by Last_Name"_s;
}

Expected<QList<UserRecord>> UserDatabase::list(const QString& sql, const QVariantList& params)
{
    QList<UserRecord> result;
    // Values are taken by position: sql must select the six columns of UserColumns in that order.
    const DbStatus read = selectRows(m_db, sql, params, [&](const QSqlQuery& q) {
        result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
    });
    if (!read)
        return Status(read);
    return result;
}

Expected<QList<UserRecord>> UserDatabase::users(UserOrder order)
{
    // rowid breaks ties, so rows with the same sub folder or last name come in a fixed order.
    const QString by = order == UserOrder::SubDir ? u"Sub_Dir, rowid"_s : u"Last_Name, rowid"_s;
    return list(u"SELECT "_s + UserColumns + u" FROM Users ORDER BY "_s + by);
}

Expected<QList<UserRecord>> UserDatabase::freeSlots()
{
    return list(u"SELECT "_s + UserColumns + u" FROM Users WHERE Last_Name = ? ORDER BY Sub_Dir, rowid"_s,
                {FreeSlotLastName});
}

Expected<std::optional<UserRecord>> UserDatabase::findByUserId(const QString& userId)
{
    // Should several rows hold the id, the one with the lowest rowid is given.
    auto found = list(u"SELECT "_s + UserColumns + u" FROM Users WHERE User_Id = ? ORDER BY rowid LIMIT 1"_s,
                      {userId});
    if (!found)
        return found.status();
    if (found->isEmpty())
        return std::optional<UserRecord>();
    return std::optional<UserRecord>(found->first());
}

Expected<int> UserDatabase::rowCount()
{
    auto n = m_db.value(u"SELECT count(*) FROM Users"_s);
    if (!n)
        return n.status();
    return n->toInt();
}

Expected<std::optional<int>> UserDatabase::typeAheadRow(const QString& text)
{
    return firstRowAtOrAfter(m_db, u"Users"_s, u"Last_Name"_s, text);
}

Expected<QList<QStringList>> UserDatabase::columnValues(const QStringList& columns)
{
    auto query = m_db.select(u"SELECT * FROM Users"_s);
    if (!query)
        return query.status();
    QSqlQuery& q = query.value();
    QList<int> fieldIndex;
    const QSqlRecord record = q.record();
    // A column the table lacks has index -1 and gives an empty text in every row, so each row has
    // one value per asked column, in the asked order. Rows come in no stated order.
    for (const QString& column : columns)
        fieldIndex.append(record.indexOf(column));
    QList<QStringList> rows;
    const DbStatus read = readRows(q, [&](const QSqlQuery& row) {
        QStringList values;
        for (int index : std::as_const(fieldIndex))
            values.append(index < 0 ? QString() : row.value(index).toString());
        rows.append(values);
    });
    if (!read)
        return Status(read);
    return rows;
}

Expected<int> UserDatabase::highestUserNumber()
{
    // Starts at 0, which is also the answer for a table with no rows.
    int highest = 0;
    const DbStatus read = selectRows(m_db, u"SELECT Sub_Dir FROM Users"_s, {}, [&](const QSqlQuery& q) {
        highest = std::max(highest, userNumberOfSubDir(q.value(0).toString()));
    });
    if (!read)
        return Status(read);
    return highest;
}

Expected<QSet<int>> UserDatabase::rosterUsers()
{
    QSet<int> numbers;
    const DbStatus read = selectRows(m_db, u"SELECT Last_Name, Sub_Dir FROM Users"_s, {}, [&](const QSqlQuery& q) {
        const QString subDir = q.value(1).toString();
        // Rows with an invalid sub folder or a free slot's last name are left out. The result is a
        // set, so a number held by two rows counts once.
        if (isValidSubDir(subDir) && !isFreeSlotName(q.value(0).toString()))
            numbers.insert(userNumberOfSubDir(subDir));
    });
    if (!read)
        return Status(read);
    return numbers;
}

DbStatus UserDatabase::appendSlot(const UserRecord& record)
{
    // record.rowId is not written: the database gives the new row its own.
    return m_db.exec(InsertUserSql, coreValues(record));
}

DbStatus UserDatabase::updateSlot(const UserRecord& record)
{
    auto query = m_db.prepare(
        u"UPDATE Users SET Last_Name = ?, Middle_Init = ?, First_Name = ?, Sub_Dir = ?, User_Id = ? WHERE rowid = ?"_s);
    if (!query)
        return DbStatus::failure(DbErrorKind::Failed, query.error());
    QVariantList params = coreValues(record);
    params << record.rowId;
    if (DbStatus done = Database::run(query.value(), params); !done)
        return done;
    // Exactly one row must change; a rowid that is gone gives 0 and a failure. Unlike
    // fillFreeSlot, the row is overwritten whatever it held.
    if (query.value().numRowsAffected() != 1)
        return DbStatus::failure(DbErrorKind::Failed,
                                 u"The user row %1 no longer exists."_s.arg(record.rowId));
    return {};
}

DbStatus UserDatabase::fillFreeSlot(const UserRecord& record)
{
    auto query = m_db.prepare(u"UPDATE Users SET Last_Name = ?, Middle_Init = ?, First_Name = ?, Sub_Dir = ?, "
                              "User_Id = ? WHERE rowid = ? AND Last_Name = ? AND Sub_Dir = ?"_s);
    if (!query)
        return DbStatus::failure(DbErrorKind::Failed, query.error());
    QVariantList params = coreValues(record);
    // The row is written only while it still holds a free slot of that sub folder. Sub_Dir is set
    // to the same value it is matched with, so a fill never moves a slot. A slot taken or changed
    // since it was read changes no row and gives RowChanged.
    params << record.rowId << FreeSlotLastName << record.subDir;
    if (DbStatus done = Database::run(query.value(), params); !done)
        return done;
    if (query.value().numRowsAffected() < 1)
        return DbStatus::failure(DbErrorKind::RowChanged,
                                 u"The user slot %1 is no longer free."_s.arg(record.subDir));
    return {};
}

DbStatus UserDatabase::updateRowAsRead(const QSqlRecord& asRead, const QSqlRecord& changed)
{
    const QSqlDriver* driver = m_db.connection().driver();
    // Field names are quoted by the driver, as they come from the records and not from this code.
    const auto column = [driver](const QString& field) {
        return driver->escapeIdentifier(field, QSqlDriver::FieldName);
    };
    QStringList assignments;
    QStringList conditions;
    QVariantList params;
    // Only fields marked generated in changed are written. Their values go first in params to
    // match the SET placeholders, which come before the WHERE ones.
    for (int i = 0; i < changed.count(); ++i) {
        if (changed.isGenerated(i)) {
            assignments << column(changed.fieldName(i)) + u" = ?"_s;
            params << changed.value(i);
        }
    }
    // When there is nothing to write, this succeeds without touching the database.
    if (assignments.isEmpty())
        return {};
    // Every field of asRead must still hold its value; a null is matched with IS NULL, since =
    // never matches null. For example, changed with First_Name 'Ann' generated and asRead with
    // Last_Name 'Lee' and First_Name null give SET First_Name = ? WHERE Last_Name = ? AND
    // First_Name IS NULL, with params Ann, Lee.
    for (int i = 0; i < asRead.count(); ++i) {
        if (asRead.isNull(i)) {
            conditions << column(asRead.fieldName(i)) + u" IS NULL"_s;
        } else {
            conditions << column(asRead.fieldName(i)) + u" = ?"_s;
            params << asRead.value(i);
        }
    }
    if (conditions.isEmpty())
        return DbStatus::failure(DbErrorKind::Failed, u"The user row to write was not named."_s);
    auto query = m_db.prepare(u"UPDATE Users SET "_s + assignments.join(u", "_s) + u" WHERE "_s +
                              conditions.join(u" AND "_s));
    if (!query)
        return DbStatus::failure(DbErrorKind::Failed, query.error());
    if (DbStatus done = Database::run(query.value(), params); !done)
        return done;
    // When no row matches every read value, the row was changed or removed since it was read:
    // RowChanged, with nothing written.
    if (query.value().numRowsAffected() < 1)
        return DbStatus::failure(DbErrorKind::RowChanged,
                                 u"The user row no longer holds the values it was read with."_s);
    return {};
}

DbStatus UserDatabase::freeSlot(qint64 rowId, int userNumber)
{
    // Goes through updateSlot, so the row is overwritten by rowid and a missing row fails.
    UserRecord free = UserRecord::freeSlot(userNumber);
    free.rowId = rowId;
    return updateSlot(free);
}

DbStatus UserDatabase::removeRowsAfter(const QString& subDir)
{
    // Sub_Dir values are compared as text, not as user numbers.
    return m_db.exec(u"DELETE FROM Users WHERE Sub_Dir > ?"_s, {subDir});
}

DbStatus UserDatabase::setListIds(qint64 rowId, qint16 locationId, qint16 positionId, qint16 departmentId)
{
    return m_db.exec(
        u"UPDATE Users SET Location_Id = ?, Position_Id = ?, Department_Id = ? WHERE rowid = ?"_s,
        {int(locationId), int(positionId), int(departmentId), rowId});
}

namespace {

// UpdateDB, failing with what kept the database from being opened or upgraded.
Status upgradeSchema(const QString& NetDrive)
{
    auto opened = openUserDatabaseForWriting(NetDrive);
    if (!opened)
        return opened.status();
    Database& db = opened.value();
    // One transaction, in which the file first proves to be a user database. Each step stands
    // alone: most fail only because their column, table or index exists.
    Transaction t(db);
    if (!t.begun())
        return t.begun();
    // The results of these steps are not looked at, and the commit's status alone is returned.
    // upgradeUserDatabaseOnce judges afterwards, with missingUpgradeParts, whether the upgrade
    // took.
    for (const FieldDef& field : consoleUpgradeFields())
        db.exec(u"ALTER TABLE Users ADD COLUMN "_s + columnSql(field));
    for (const QString& sql : idListStatements())
        db.exec(sql);
    return t.commit();
}

} // namespace

bool UpdateDB(const QString& NetDrive)
{
    return upgradeSchema(NetDrive).ok();
}

Status upgradeUserDatabaseOnce(const QString& netDir, const QString& masterDbName)
{
    const QString marker = databasePath(netDir, MasterUpgradeMarker);
    // The marker is written only after an upgrade that was checked complete, so its presence skips
    // everything. Any failure below leaves it unwritten, and the next call tries again.
    if (lookAtName(marker).file())
        return {};
    const QString database = databasePath(netDir, masterDbName);
    const QString shown = QDir::toNativeSeparators(database);
    if (const Status upgraded = upgradeSchema(database); !upgraded)
        return Status::failure(
            u"The user database %1 could not be upgraded: %2"_s.arg(shown, upgraded.error()));
    // upgradeSchema ignores the failures of its steps, so this check is what catches a column or
    // table still missing.
    if (const QStringList missing = missingUpgradeParts(database); !missing.isEmpty())
        return Status::failure(
            u"The user database %1 still lacks %2 after its upgrade."_s.arg(shown, missing.join(u", "_s)));
    // Workstations write NETDIR too: the marker is never written through a link put at its name.
    return writeOwnTextLines(marker, {QString()}, SiteDatabases::inNetwork(netDir, masterDbName));
}

Status createMasterDatabase(const QString& netDir, const QList<UserRecord>& slots, const QString& fileName)
{
    const QString path = databasePath(netDir, fileName);
    if (QFileInfo::exists(path))
        return Status::failure(
            u"Cannot create %1: a file of that name exists."_s.arg(QDir::toNativeSeparators(path)));

    QList<UserRecord> rows;
    // Slot i gets user number i + 1. A slot with no last name becomes freeSlot(number), and one
    // with no sub folder gets subDirForNumber(number). For example, with three slots whose second
    // has an empty last name, row 2 is the free slot of user 2.
    for (qsizetype i = 0; i < slots.size(); ++i) {
        const int number = int(i + 1);
        UserRecord r = slots.at(i).lastName.isEmpty() ? UserRecord::freeSlot(number) : slots.at(i);
        if (r.subDir.isEmpty())
            r.subDir = subDirForNumber(number);
        rows.append(r);
    }
    // Builds the tables, then inserts every row inside one transaction; an insert that fails
    // returns its status before the commit.
    const Status built = Database::createReplacing(path, [&rows](Database& db) -> Status {
        if (Status made = createUserTables(db); !made)
            return made;
        Transaction t(db);
        for (const UserRecord& r : rows) {
            if (DbStatus added = db.exec(InsertUserSql, coreValues(r)); !added)
                return added;
        }
        return t.commit();
    }, DatabaseKind::User);
    if (!built)
        return built;
    // Folders are made only after the database is built. Each sub folder is checked here, and the
    // first invalid one ends the loop, with the folders before it already made.
    for (const UserRecord& r : rows) {
        if (!isValidSubDir(r.subDir))
            return Status::failure(u"%1 is not a user folder name."_s.arg(r.subDir));
        // Made as NETDIR's own folder of the user, never through a link put on the way.
        const QString folder = netDirFolder(netFolder(netDir)) + localPath(UserDirPath(r.subDir));
        if (const Status made = makeFolders(folder); !made)
            return Status::failure(u"Cannot create the user folder %1: %2"_s.arg(QDir::toNativeSeparators(folder),
                                                                                 made.error()));
    }
    return {};
}

} // namespace qv
