#pragma once

#include "common/UserDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlTableModel>

namespace corvanta {

// The roster's data source over table Users: every column in table order, every row fetched at
// once (so that End, Ctrl+End and the scroll bar reach the last slot), each edited row written
// when the current row changes. Sub_Dir names the user's
// folder and is never edited here.
class RosterModel : public QSqlTableModel
{
    Q_OBJECT

public:
    RosterModel(QObject* parent, const QSqlDatabase& db);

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
    // Turns a row back into the free slot given (Sub_Dir included) and writes it; false, with
    // writeFailed raised, when the row could not be written.
    bool writeFreeSlot(int row, const qv::UserRecord& freeSlot);

Q_SIGNALS:
    // A row could not be written; the row's edit has been undone.
    void writeFailed(const QSqlError& error);
    // An entry was refused: the field as the grid heads it, and what it accepts.
    void entryRefused(const QString& field, const QString& accepts);

private:
    bool m_writingFreeSlot = false; // Sub_Dir takes a value only from writeFreeSlot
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
