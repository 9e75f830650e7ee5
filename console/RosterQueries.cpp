#include "RosterQueries.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

QString headerOf(const QString& field)
{
    QString header = field;
    return header.replace(u'_', u' ');
}

} // namespace

RosterModel::RosterModel(QObject* parent, qv::UserDatabase& users)
    : QSqlTableModel(parent, users.database().connection()), m_users(users)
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

bool RosterModel::select()
{
    if (!QSqlTableModel::select())
        return false;
    m_stale = false;
    while (canFetchMore())
        fetchMore();
    return true;
}

Qt::ItemFlags RosterModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QSqlTableModel::flags(index);
    if (index.column() == fieldIndex(u"Sub_Dir"_s) && !m_writingFreeSlot)
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool RosterModel::submit()
{
    m_lastWriteFailure = {};
    m_unsavedEntries.clear();
    m_storedRows.clear();
    if (QSqlTableModel::submit()) {
        for (const int row : std::exchange(m_storedRows, {}))
            Q_EMIT rowStored(row);
        return true;
    }
    if (m_lastWriteFailure.ok()) // a step of the model's own failed
        m_lastWriteFailure = qv::DbStatus::failure(qv::DbErrorKind::Failed, lastError().text());
    revertAll();
    if (m_lastWriteFailure.kind() == qv::DbErrorKind::RowChanged)
        m_stale = true;
    if (!m_writingFreeSlot || m_lastWriteFailure.kind() != qv::DbErrorKind::RowChanged)
        Q_EMIT writeFailed(m_lastWriteFailure, m_unsavedEntries);
    return false;
}

bool RosterModel::updateRowInTable(int row, const QSqlRecord& values)
{
    const qv::DbStatus written = m_users.updateRowAsRead(primaryValues(row), values);
    if (written) {
        m_storedRows << row;
        return true;
    }
    m_lastWriteFailure = written;
    for (int i = 0; i < values.count(); ++i)
        if (values.isGenerated(i))
            m_unsavedEntries << values.value(i).toString();
    setLastError(QSqlError(written.error(), QString(), QSqlError::StatementError));
    return false;
}

bool RosterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return QSqlTableModel::setData(index, value, role);
    const QString name = record().fieldName(index.column());
    const auto sameName = [&name](const qv::FieldDef& f) {
        return f.name.compare(name, Qt::CaseInsensitive) == 0;
    };
    const QList<qv::FieldDef>& core = qv::userCoreFields();
    const QList<qv::FieldDef>& upgrade = qv::consoleUpgradeFields();
    const qv::FieldDef* field = nullptr;
    if (const auto c = std::find_if(core.begin(), core.end(), sameName); c != core.end())
        field = &*c;
    else if (const auto u = std::find_if(upgrade.begin(), upgrade.end(), sameName); u != upgrade.end())
        field = &*u;
    if (!field)
        return QSqlTableModel::setData(index, value, role);
    const QVariant stored = qv::enteredValue(*field, value);
    if (const QString problem = qv::entryProblem(*field, stored); !problem.isEmpty()) {
        Q_EMIT entryRefused(headerData(index.column(), Qt::Horizontal).toString(), problem);
        return false;
    }
    return QSqlTableModel::setData(index, stored, role);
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

bool RosterModel::writeFreeSlot(int row, const qv::UserRecord& freeSlot)
{
    const std::array<std::pair<QString, QString>, 5> values{{{u"Last_Name"_s, freeSlot.lastName},
                                                             {u"First_Name"_s, freeSlot.firstName},
                                                             {u"Middle_Init"_s, freeSlot.middleInit},
                                                             {u"Sub_Dir"_s, freeSlot.subDir},
                                                             {u"User_Id"_s, freeSlot.userId}}};
    m_writingFreeSlot = true;
    bool set = true;
    // Empty text, not Null: the row is found again by its values once written.
    for (const auto& [field, value] : values)
        set = setData(index(row, fieldIndex(field)), value.isNull() ? u""_s : value) && set;
    if (!set) {
        m_writingFreeSlot = false;
        revertAll();
        m_lastWriteFailure =
            qv::DbStatus::failure(qv::DbErrorKind::Failed, u"The user's row could not be changed."_s);
        Q_EMIT writeFailed(m_lastWriteFailure, {});
        return false;
    }
    const bool written = submit();
    m_writingFreeSlot = false;
    return written;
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
