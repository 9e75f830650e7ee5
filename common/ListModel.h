#pragma once

#include "Database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace qv {

// The rows of one query on a site database (MASTER.MDB, TALYDATA.MDB, SURVEY.MDB, a group file)
// as a grid shows them. load() reads every row into the model and finishes the statement before
// it returns, so nothing stays open on the file while the grid is shown: a statement left open
// would keep SQLite's shared lock on the file, and no other program could write it meanwhile.
// Every grid and list over a site database is one of these.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows the rows of the query, in its order, with its columns. When the query fails the model
    // is emptied (its columns too) and the failure returned.
    DbStatus load(Database& db, const QString& sql, const QVariantList& params = {});
    // Shows nothing.
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // A value as read (display and edit roles); a NULL is a null QVariant.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A column's heading is its field name until one is set; rows are numbered from 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Headings set stay for later loads.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // The query's column names; a column by its name (letter case ignored), -1 when none.
    QString fieldName(int column) const { return m_fields.value(column); }
    int fieldIndex(const QString& name) const;
    // The value of a cell as read, and the text of a row's field by name (empty when none).
    QVariant value(int row, int column) const;
    QString text(int row, const QString& field) const;

protected:
    // Replaces the value of a cell, as a write of it stored it.
    void setValue(int row, int column, const QVariant& value);

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    QHash<int, QVariant> m_headers; // by column, display role
};

} // namespace qv
