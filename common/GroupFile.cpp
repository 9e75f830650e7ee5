/*
 * Keeps a group of users as a database file holding one table, Members, with a unique index on
 * User_Id. create builds the table through Database::createReplacing and then reopens the file
 * with open, which checks that the table and every field of memberFields are there, so a new file
 * passes the same check as an existing one. Members are added one at a time, or many at once in a
 * transaction by addAll, and are read back sorted by last name or in table order.
 * CreateResultGroupFile writes a whole group at once into the network folder, under a name that
 * resultGroupPath checks.
 */
#include "GroupFile.h"
#include "QueryRows.h"

#include "UserDatabase.h"
#include "common/files/UserFolders.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Empty name parts are stored as one blank: the fields refuse zero-length text.
QString blankWhenEmpty(const QString& text)
{
    return text.isEmpty() ? u" "_s : text;
}

} // namespace

GroupMember GroupMember::fromUser(const UserRecord& user)
{
    // The fields go in the order lastName, middleInit, firstName, subDir, userId, the same order
    // in which selectMembers reads the columns.
    return {user.lastName, blankWhenEmpty(user.middleInit), blankWhenEmpty(user.firstName), user.subDir,
            user.userId};
}

QString GroupFile::withExtension(const QString& path)
{
    // Only the file name counts: a dotted folder (qv.net/Team) still gets the extension.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1).contains(u'.') ? path : path + u".GRP"_s;
}

const QList<FieldDef>& GroupFile::memberFields()
{
    // This order is the column order of a newly created table.
    static const QList<FieldDef> fields = {
        {u"Last_Name"_s, FieldType::Text, 30},
        {u"Middle_Init"_s, FieldType::Text, 1},
        {u"First_Name"_s, FieldType::Text, 30},
        {u"Sub_Dir"_s, FieldType::Text, 12},
        {u"User_Id"_s, FieldType::Text, 20, false, true},
    };
    return fields;
}

QString GroupFile::memberListSql()
{
    // These columns come in a different order from selectMembers: the first name before the middle
    // initial.
    return u"SELECT Last_Name, First_Name, Middle_Init, User_Id FROM Members ORDER BY Last_Name"_s;
}

namespace {

Status createMembersTable(Database& db)
{
    QStringList columns;
    for (const FieldDef& f : GroupFile::memberFields())
        columns << columnSql(f);
    for (const QString& sql : QStringList{u"CREATE TABLE Members ("_s + columns.join(u", "_s) + u")"_s,
                                          u"CREATE INDEX Last_Name_Ix ON Members (Last_Name)"_s,
                                          u"CREATE UNIQUE INDEX User_Id_Ix ON Members (User_Id)"_s}) {
        // Stops at the first statement that fails and returns its status.
        if (DbStatus done = db.exec(sql); !done)
            return done;
    }
    return {};
}

// Every member, in the order the ORDER BY terms give.
Expected<QList<GroupMember>> selectMembers(Database& db, const QString& orderBy)
{
    QList<GroupMember> result;
    // orderBy is pasted into the statement rather than bound, so it must be SQL text; the callers
    // here pass fixed column lists.
    const DbStatus read = selectRows(db, 
        u"SELECT Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id FROM Members ORDER BY "_s + orderBy, {},
        [&](const QSqlQuery& q) {
            result.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString()});
        });
    if (!read)
        return Status(read);
    return result;
}

} // namespace

Expected<GroupFile> GroupFile::create(const QString& path)
{
    const QString file = withExtension(path);
    const Status made = Database::createReplacing(file, createMembersTable);
    if (!made)
        return made;
    return open(file);
}

Expected<GroupFile> GroupFile::open(const QString& path, Database::Access access)
{
    // Read-write opening names the group kind; every other access goes through plain open.
    auto db = access == Database::Access::ReadWrite ? Database::openForWriting(path, DatabaseKind::Group)
                                                    : Database::open(path, access);
    if (!db)
        return db.status();
    const QString shown = QDir::toNativeSeparators(db.value().path());
    auto columns = db.value().columns(u"Members"_s);
    if (!columns)
        return columns.status();
    // An empty column list means there is no table named Members.
    if (columns->isEmpty())
        return Expected<GroupFile>::failure(
            u"%1 is not a group file: it holds no table Members."_s.arg(shown));
    // Each required field must be present, matched without regard to case; extra columns are
    // allowed.
    for (const FieldDef& f : memberFields()) {
        const bool present =
            std::any_of(columns->begin(), columns->end(), [&f](const Database::ColumnInfo& c) {
                return c.name.compare(f.name, Qt::CaseInsensitive) == 0;
            });
        if (!present)
            return Expected<GroupFile>::failure(
                u"%1 is not a group file: its table Members has no field %2."_s.arg(shown, f.name));
    }
    return GroupFile(std::move(db).value());
}

Expected<QList<GroupMember>> GroupFile::members()
{
    // rowid breaks ties between equal last names, keeping them in the order they were inserted.
    return selectMembers(m_db, u"Last_Name, rowid"_s);
}

Expected<QList<GroupMember>> GroupFile::membersInTableOrder()
{
    return selectMembers(m_db, u"rowid"_s);
}

Expected<int> GroupFile::memberCount()
{
    auto n = m_db.value(u"SELECT count(*) FROM Members"_s);
    if (!n)
        return n.status();
    return n->toInt();
}

Expected<std::optional<int>> GroupFile::typeAheadRow(const QString& text)
{
    return firstRowAtOrAfter(m_db, u"Members"_s, u"Last_Name"_s, text);
}

DbStatus GroupFile::add(const GroupMember& member)
{
    // Free user slots are refused before any insert; a second member with the same User_Id fails
    // on the unique index.
    if (isFreeSlotName(member.lastName))
        return DbStatus::failure(
            DbErrorKind::Failed,
            u"%1 is a free user slot, not a user: it cannot join a group."_s.arg(member.subDir));
    return m_db.exec(
        u"INSERT INTO Members (Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id) VALUES (?, ?, ?, ?, ?)"_s,
        {member.lastName, blankWhenEmpty(member.middleInit), blankWhenEmpty(member.firstName), member.subDir,
         member.userId});
}

Expected<int> GroupFile::addAll(const QList<UserRecord>& users)
{
    Transaction t(m_db);
    if (!t.begun())
        return Status(t.begun());
    int added = 0;
    for (const UserRecord& user : users) {
        // Free slots are passed over, and so is a user already in the group, which fails on
        // User_Id and is not counted: of three users, one free and one already a member, 1 is
        // returned.
        if (user.isFree())
            continue;
        const DbStatus done = add(GroupMember::fromUser(user));
        if (done)
            ++added;
        else if (!done.isDuplicateKey())
            return Status(done);
    }
    if (DbStatus committed = t.commit(); !committed)
        return Status(committed);
    return added;
}

DbStatus GroupFile::remove(const QString& userId)
{
    auto query = m_db.prepare(u"DELETE FROM Members WHERE User_Id = ?"_s);
    if (!query)
        return DbStatus::failure(DbErrorKind::Failed, query.error());
    if (DbStatus done = Database::run(query.value(), {userId}); !done)
        return done;
    // A delete that ran but matched no row is reported as a failure that names the user.
    if (query.value().numRowsAffected() < 1)
        return DbStatus::failure(DbErrorKind::Failed, u"%1 is not a member of the group."_s.arg(userId));
    return {};
}

DbStatus GroupFile::removeAll()
{
    return m_db.exec(u"DELETE FROM Members"_s);
}

Expected<QString> resultGroupPath(const QString& netDir, const QString& name)
{
    const QString plain = name.trimmed();
    if (plain.isEmpty())
        return Expected<QString>::failure(u"The result group has no name."_s);
    // A name holding a separator, a drive colon or ".." is refused, so the file can only be placed
    // directly in netDir.
    if (plain.contains(u'/') || plain.contains(u'\\') || plain.contains(u':') || plain.contains(u".."_s))
        return Expected<QString>::failure(
            u"The result group \"%1\" is not a plain file name: a group is kept in the network folder only."_s
                .arg(plain));
    // The extension here is ".Grp", not the ".GRP" that withExtension adds.
    return databasePath(netDir, plain + u".Grp"_s);
}

Status CreateResultGroupFile(const QString& netDir, const QString& name, const QList<GroupMember>& members)
{
    const auto path = resultGroupPath(netDir, name);
    if (!path)
        return path.status();
    const Status made = Database::createReplacing(*path, [&members](Database& db) -> Status {
        if (Status table = createMembersTable(db); !table)
            return table;
        Transaction t(db);
        for (const GroupMember& m : members) {
            const DbStatus added = db.exec(
                u"INSERT INTO Members (Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id) VALUES (?, ?, ?, ?, ?)"_s,
                {m.lastName, blankWhenEmpty(m.middleInit), blankWhenEmpty(m.firstName), m.subDir, m.userId});
            // A repeated User_Id in members is skipped, so its first entry is kept; any other
            // failure ends the creation.
            if (!added && !added.isDuplicateKey())
                return added;
        }
        return t.commit();
    });
    // Every failure of the creation names the file.
    if (!made)
        return Status::failure(u"The result group could not be written: "_s + made.error(), made.details());
    return {};
}

} // namespace qv
