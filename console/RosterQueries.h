#pragma once

#include "common/ListModel.h"
#include "common/UserDatabase.h"

#include <QMap>
#include <QSqlRecord>

namespace corvanta {

// The roster's data source over table Users: every column in table order, every row read at once
// (so that End, Ctrl+End and the scroll bar reach the last slot, and nothing stays open on the
// user database between events), each edited row written when the current row changes. Sub_Dir
// names the user's folder and is never edited here.
//
// A row is written only while it still holds every value the roster read: a row another
// workstation changed, gave to a user or freed in the meantime is not written (the write fails
// with RowChanged), the edit is dropped and the roster stays stale until it is selected again.
class RosterModel : public qv::ListModel
{
    Q_OBJECT

public:
    RosterModel(QObject* parent, qv::UserDatabase& users);

    // Orders by the named column, ascending or descending, and selects anew.
    bool sortBy(const QString& column, bool descending);
    // Reads every row anew, dropping edits not written; false, the roster emptied, when Users
    // cannot be read (readFailure says why).
    bool select();
    const qv::DbStatus& readFailure() const { return m_readFailure; }

    // An edited cell shows its entry until the row is written or the edit dropped.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit that its column would refuse is not taken: entryRefused names the field and what it
    // accepts, and nothing is stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Writes every edited row (as a move to another row does); false when a row could not be
    // written, its edit and every other then dropped.
    bool submit() override;
    // Drops every edit not written.
    void revert() override;
    void revertAll();
    // The text of a column of a row, by field name, as shown.
    QString text(int row, const QString& field) const;
    // The first row whose Sub_Dir equals subDir (letter case ignored); -1 when there is none.
    int findSubDir(const QString& subDir) const;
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

private:
    // The row as read, and the row with its edits (the edited fields marked as generated).
    QSqlRecord rowAsRead(int row) const;
    QSqlRecord rowEdited(int row) const;
    bool writeRow(int row);

    qv::UserDatabase& m_users;
    QString m_order;                        // ORDER BY clause
    QMap<int, QMap<int, QVariant>> m_edits; // row -> column -> entry, not yet written
    bool m_writingFreeSlot = false;         // Sub_Dir takes a value only from writeFreeSlot
    bool m_stale = false;
    qv::DbStatus m_readFailure;
    qv::DbStatus m_lastWriteFailure;
    QStringList m_unsavedEntries;
};

// The all-users list of the group pane: Last_Name, First_Name, Middle_Init, User_Id, Sub_Dir by
// Last_Name, read only.
class AllUsersModel : public qv::ListModel
{
    Q_OBJECT

public:
    AllUsersModel(QObject* parent, qv::Database& db);
    // Reads the users anew; a failure (the list then empty) says why.
    qv::DbStatus requery();

private:
    qv::Database& m_db;
};

} // namespace corvanta
