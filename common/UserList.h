#pragma once

#include "Result.h"
#include "UserDatabase.h"

#include <QAbstractTableModel>
#include <QList>
#include <optional>

namespace qv {

// The user list of the analysis program and the verifier (the data control over MASTER.MDB):
// every real user (free slots left out), by last name as the database orders it (compareNoCase),
// and one current row that the user grids and the bound labels share.
class UserList : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads the users of the user database at path, opened read-only. The list is left empty
    // and the failure returned when the file cannot be opened or read.
    Status load(const QString& masterDbPath);
    void setUsers(QList<UserRecord> users);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<UserRecord>& users() const { return m_users; }
    // The current row (-1 while the list is empty) and its user.
    int currentRow() const { return m_current; }
    std::optional<UserRecord> currentUser() const;
    // Makes row current; Reposition follows when the row changed.
    void setCurrentRow(int row);
    // Search For User: makes the first user whose last name is at or after the text current (see
    // firstUserAtOrAfter); false, the current row kept, when no user matches.
    bool selectFirstAtOrAfter(const QString& text);
    // The first row whose Sub_Dir equals subDir without regard to letter case.
    std::optional<int> rowOfSubDir(const QString& subDir) const;

    // "First M. Last" of a user, from the trimmed fields.
    static QString displayName(const UserRecord& user);

Q_SIGNALS:
    // Another row became current (the data control's Reposition).
    void Reposition(int row);

private:
    QList<UserRecord> m_users;
    int m_current = -1;
};

} // namespace qv
