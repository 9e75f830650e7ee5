#include "RosterQueries.h"

#include "common/UserDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

QString headerOf(const QString& field)
{
    QString header = field;
    return header.replace(u'_', u' ');
}

} // namespace

RosterModel::RosterModel(QObject* parent, const QSqlDatabase& db) : QSqlTableModel(parent, db)
{
    setEditStrategy(QSqlTableModel::OnRowChange);
    setTable(u"Users"_s);
    for (int c = 0; c < columnCount(); ++c)
        setHeaderData(c, Qt::Horizontal, headerOf(record().fieldName(c)));
}

bool RosterModel::sortBy(const QString& column, bool descending)
{
    const int index = fieldIndex(column);
    setSort(index >= 0 ? index : fieldIndex(u"Last_Name"_s),
            descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    return select();
}

Qt::ItemFlags RosterModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QSqlTableModel::flags(index);
    if (index.column() == fieldIndex(u"Sub_Dir"_s))
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool RosterModel::submit()
{
    if (QSqlTableModel::submit())
        return true;
    const QSqlError error = lastError();
    revertAll();
    Q_EMIT writeFailed(error);
    return false;
}

QString RosterModel::text(int row, const QString& field) const
{
    return data(index(row, fieldIndex(field))).toString();
}

int RosterModel::findSubDir(const QString& subDir)
{
    const int column = fieldIndex(u"Sub_Dir"_s);
    for (int row = 0;; ++row) {
        while (row >= rowCount() && canFetchMore())
            fetchMore();
        if (row >= rowCount())
            return -1;
        if (data(index(row, column)).toString().trimmed().compare(subDir, Qt::CaseInsensitive) == 0)
            return row;
    }
}

AllUsersModel::AllUsersModel(QObject* parent, const QSqlDatabase& db) : QSqlQueryModel(parent), m_db(db)
{
    requery();
}

void AllUsersModel::requery()
{
    setQuery(qv::UserDatabase::allUsersSql(), m_db);
    for (int c = 0; c < columnCount(); ++c)
        setHeaderData(c, Qt::Horizontal, headerOf(record().fieldName(c)));
}

} // namespace corvanta
