#pragma once

#include "common/UserDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlTableModel>

namespace corvanta {

// The roster's data source over table Users: every column in table order, every row fetched at
// once (so that End, Ctrl+End and the scroll bar reach the last slot), each edited row written
// when the current row changes. Sub_Dir names the user's folder and is never edited here.
//
// A row is written only while it still holds every value the roster read: a row another
// workstation changed, gave to a user or freed in the meantime is not written (the write fails
// with RowChanged), the edit is dropped and the roster stays stale until it is selected again.
class RosterModel : public QSqlTableModel
{
    Q_OBJECT

public:
    RosterModel(QObject* parent, qv::UserDatabase& users);

    // Orders by the named column, ascending or descending, and selects anew.
    bool sortBy(const QString& column, bool descending);
    // Selects anew and fetches every row.
    bool select() override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit that its column would refuse is not taken: entryRefused names the field and what it
    // accepts, and nothing is stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool submit() override;
    // The text of a column of a row, by field name.
    QString text(int row, const QString& field) const;
    // The first row whose Sub_Dir equals subDir (letter case ignored), fetching as far as needed;
    // -1 when there is none.
    int findSubDir(const QString& subDir);
    // Turns a row back into the free slot given (Sub_Dir included) and writes it; false when the
    // row could not be written. writeFailed reports every failure but RowChanged, which the
    // deletion reports in its own words.
    bool writeFreeSlot(int row, const qv::UserRecord& freeSlot);
    // Why the last write failed.
    const qv::DbStatus& lastWriteFailure() const { return m_lastWriteFailure; }
    // A write found its row changed elsewhere since the roster was last selected.
    bool isStale() const { return m_stale; }

Q_SIGNALS:
    // A row could not be written and its edit has been undone; unsavedEntries are the values the
    // edit would have written, as entered.
    void writeFailed(const qv::DbStatus& failure, const QStringList& unsavedEntries);
    // An entry was refused: the field as the grid heads it, and what it accepts.
    void entryRefused(const QString& field, const QString& accepts);
    // A submit wrote the edited row to Users.
    void rowStored(int row);

protected:
    bool updateRowInTable(int row, const QSqlRecord& values) override;

private:
    qv::UserDatabase& m_users;
    bool m_writingFreeSlot = false; // Sub_Dir takes a value only from writeFreeSlot
    bool m_stale = false;
    qv::DbStatus m_lastWriteFailure;
    QStringList m_unsavedEntries;
    QList<int> m_storedRows; // the rows the submit in progress wrote
};

// The all-users list of the group pane: Last_Name, First_Name, Middle_Init, User_Id, Sub_Dir by
// Last_Name, read only, fetched as the grid scrolls.
class AllUsersModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    AllUsersModel(QObject* parent, const QSqlDatabase& db);
    void requery();

private:
    QSqlDatabase m_db;
};

} // namespace corvanta
