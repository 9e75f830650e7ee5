#pragma once

#include "Database.h"
#include "Result.h"

#include <QList>
#include <QString>
#include <optional>

namespace qv {

struct UserRecord;

// One row of Members.
struct GroupMember
{
    QString lastName;
    QString middleInit;
    QString firstName;
    QString subDir;
    QString userId;

    // The member row of a user: empty first name and middle initial become one blank.
    static GroupMember fromUser(const UserRecord& user);
};

// A group file (*.GRP): a database with the one table Members.
class GroupFile
{
public:
    // The path with ".GRP" appended when its file name (after the last '/' or '\\') holds no '.'.
    static QString withExtension(const QString& path);
    // The fields of Members in creation order.
    static const QList<FieldDef>& memberFields();
    // The member list of the group pane, ordered by last name: the three name fields shown, and
    // User_Id, which names the member to remove.
    static QString memberListSql();

    // Creates an empty group file at withExtension(path), replacing a file of that name. The
    // new file is built aside and renamed over the old one, so a failed create keeps the old.
    static Expected<GroupFile> create(const QString& path);
    // Opens an existing group file; fails, saying what is wrong, when the file is missing, is
    // no database or holds no Members table with the five fields. Opened for writing, it is a group
    // file to Database::openForWriting: one that holds another kind's table too gets nothing
    // written.
    static Expected<GroupFile> open(const QString& path,
                                    Database::Access access = Database::Access::ReadWrite);

    const QString& path() const { return m_db.path(); }
    Database& database() { return m_db; }

    // Members ordered by last name.
    Expected<QList<GroupMember>> members();
    Expected<int> memberCount();
    // Type-ahead in the member list (by last name, letter case ignored): the row of the first
    // last name at or after text; nullopt when every name comes before it.
    Expected<std::optional<int>> typeAheadRow(const QString& text);
    // Adds a member (empty first name and middle initial stored as one blank). A user who is a
    // member already fails with DuplicateKey; a free slot ("z-") is refused.
    DbStatus add(const GroupMember& member);
    // Adds every user who is not a free slot and not a member yet; returns how many were added.
    Expected<int> addAll(const QList<UserRecord>& users);
    // Removes the member with this User_Id (letter case ignored).
    DbStatus remove(const QString& userId);
    DbStatus removeAll();

    // Members in the table's order (the order a group report walks them).
    Expected<QList<GroupMember>> membersInTableOrder();

private:
    explicit GroupFile(Database db) : m_db(std::move(db)) {}

    Database m_db;
};

// The file of a result group: NETDIR + the trimmed name + ".Grp" (an existing file found without
// regard to letter case). Fails, saying why, for an empty name and for a name that is not a plain
// file name (a path separator, ".." or a drive colon in it), which would lie outside NETDIR.
Expected<QString> resultGroupPath(const QString& netDir, const QString& name);

// CreateResultGroupFile: writes the result group `name` in netDir holding the members, each
// User_Id once (the first one kept), in their order. The file is built aside and put in place
// whole, replacing a group of that name; on failure the old file stays as it was, and the message
// names the file (on a full disk with the system's reason, the engine's words in its details).
Status CreateResultGroupFile(const QString& netDir, const QString& name, const QList<GroupMember>& members);

} // namespace qv
