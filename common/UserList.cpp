/*
 * Holds the real users of a user database as a three-column table model with one current row. load
 * reads the rows and hands them to setUsers, which drops free slots, re-sorts them by
 * compareNoCase and resets the model. Reposition follows each new non-empty list and each change
 * of the current row, and the search and lookup methods use rows in that sorted order.
 */
#include "UserList.h"

#include "UserSearch.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

Status UserList::load(const QString& masterDbPath)
{
    auto db = UserDatabase::open(masterDbPath, Database::Access::ReadOnly);
    if (!db) {
        // A failed open still empties the list, so no earlier users stay shown; the current row
        // becomes -1 and Reposition is not emitted.
        setUsers({});
        return db.status();
    }
    auto users = db.value().users(UserOrder::LastName);
    if (!users) {
        setUsers({});
        return users.status();
    }
    setUsers(std::move(users).value());
    return {};
}

void UserList::setUsers(QList<UserRecord> users)
{
    users.removeIf([](const UserRecord& user) { return user.isFree(); });
    // stable_sort keeps the database's order among users whose last names compare equal this way.
    std::stable_sort(users.begin(), users.end(), [](const UserRecord& a, const UserRecord& b) {
        return compareNoCase(a.lastName, b.lastName) < 0; // the order Search For User follows
    });
    beginResetModel();
    m_users = std::move(users);
    m_current = m_users.isEmpty() ? -1 : 0;
    endResetModel();
    // Emitted after endResetModel, so views already hold the new rows; it follows every non-empty
    // reset, even when row 0 was current before.
    if (m_current >= 0)
        Q_EMIT Reposition(m_current);
}

int UserList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_users.size());
}

int UserList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant UserList::data(const QModelIndex& index, int role) const
{
    // A stale index past the end of the list gives no value instead of reading out of range.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_users.size())
        return {};
    const UserRecord& user = m_users.at(index.row());
    switch (index.column()) {
    case 0:
        return user.lastName;
    case 1:
        return user.firstName;
    case 2:
        return user.subDir;
    default:
        return {};
    }
}

QVariant UserList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList titles = {u"Last_Name"_s, u"First_Name"_s, u"Sub_Dir"_s};
    // A section past 2 gets an empty title.
    return titles.value(section);
}

std::optional<UserRecord> UserList::currentUser() const
{
    if (m_current < 0 || m_current >= m_users.size())
        return std::nullopt;
    return m_users.at(m_current);
}

void UserList::setCurrentRow(int row)
{
    // A row out of range, or the row already current, changes nothing and emits no Reposition.
    if (row < 0 || row >= m_users.size() || row == m_current)
        return;
    m_current = row;
    Q_EMIT Reposition(row);
}

bool UserList::selectFirstAtOrAfter(const QString& text)
{
    QStringList lastNames;
    for (const UserRecord& user : m_users)
        lastNames.append(user.lastName);
    // The names are taken in model order, so the index returned is the model row.
    const int row = firstUserAtOrAfter(lastNames, text);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

std::optional<int> UserList::rowOfSubDir(const QString& subDir) const
{
    for (int row = 0; row < m_users.size(); ++row)
        if (m_users.at(row).subDir.trimmed().compare(subDir.trimmed(), Qt::CaseInsensitive) == 0)
            return row;
    return std::nullopt;
}

QString UserList::displayName(const UserRecord& user)
{
    QString name = user.firstName.trimmed();
    if (!user.middleInit.trimmed().isEmpty())
        name += u' ' + user.middleInit.trimmed() + u'.';
    // "John", "Q", "Smith" gives "John Q. Smith"; with no middle initial it gives "John Smith".
    return name + u' ' + user.lastName.trimmed();
}

} // namespace qv
