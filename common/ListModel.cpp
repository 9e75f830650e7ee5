/*
 * Copies a query's column names and every row's values into lists for a Qt table view, so a grid
 * reads only from memory. load() builds both lists aside through readRows and swaps them in within
 * one model reset. Headings set by setHeaderData are kept apart from the field names, so they
 * survive reloads, and setValue lets a subclass change one cell.
 */
#include "ListModel.h"
#include "QueryRows.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace qv {

DbStatus ListModel::load(Database& db, const QString& sql, const QVariantList& params)
{
    QStringList fields;
    QList<QVariantList> rows;
    DbStatus read;
    if (auto query = db.select(sql, params); !query) {
        // A failed select is classed Damaged when the database reports itself damaged, else
        // Failed, keeping the query's error and details.
        read = DbStatus::failure(db.isDamaged() ? DbErrorKind::Damaged : DbErrorKind::Failed, query.error(),
                                 query.status().details());
    } else {
        QSqlQuery& q = query.value();
        const QSqlRecord record = q.record();
        const int columns = record.count();
        for (int c = 0; c < columns; ++c)
            fields.append(record.fieldName(c));
        // Each row is copied by column position into a list of exactly columns values, so value()
        // may index any column below m_fields.size().
        read = readRows(q, [&](const QSqlQuery& r) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(r.value(c));
            rows.append(std::move(row));
        });
    }
    // A read that failed partway drops the rows read so far and the columns, so no partial result
    // is shown.
    if (!read) {
        fields.clear();
        rows.clear();
    }
    // The lists were built aside, so the model changes only inside one reset and views drop every
    // index at once instead of seeing it half filled.
    beginResetModel();
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    endResetModel();
    return read;
}

void ListModel::clear()
{
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        // A set heading wins over the field name; vertical headings and other roles fall to Qt's
        // default, which numbers rows.
        if (const auto set = m_headers.constFind(section); set != m_headers.constEnd())
            return *set;
        if (section >= 0 && section < m_fields.size())
            return m_fields.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0)
        return false;
    m_headers.insert(section, value);
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

int ListModel::fieldIndex(const QString& name) const
{
    for (int c = 0; c < m_fields.size(); ++c)
        if (m_fields.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant ListModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows.at(row).at(column);
}

QString ListModel::text(int row, const QString& field) const
{
    // An unknown name gives fieldIndex -1, which value() answers with a null QVariant, so the text
    // is empty.
    return value(row, fieldIndex(field)).toString();
}

void ListModel::setValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return;
    m_rows[row][column] = value;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

} // namespace qv
