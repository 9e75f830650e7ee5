/*
 * Two list models over the Users table. RosterModel reads the table in a chosen order and keeps
 * typed entries in m_edits, by row and then column, on top of the values read. data shows the
 * entries, while rowAsRead still gives what was read. submit writes each edited row through
 * updateRowAsRead, which is given the row as read. On a failure it drops the entries not yet
 * written and reports the failing row's entries. writeFreeSlot drives setData and submit to turn a
 * row into a free slot. AllUsersModel only runs the all-users query and names its headings.
 */
#include "RosterQueries.h"

#include <QSqlDriver>
#include <QSqlField>
#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// A column's heading: its field name with blanks for underscores.
QString headerOf(const QString& field)
{
    QString header = field;
    return header.replace(u'_', u' ');
}

// A value as the roster compares entries: the same value, Null the same.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // A Null and a non-Null value always count as different, whatever == says of them.
    return a.isNull() == b.isNull() && a == b;
}

} // namespace

RosterModel::RosterModel(QObject* parent, qv::UserDatabase& users) : qv::ListModel(parent), m_users(users) {}

bool RosterModel::sortBy(const QString& column, bool descending)
{
    static const QStringList columns = {u"Last_Name"_s, u"Middle_Init"_s, u"First_Name"_s, u"Sub_Dir"_s,
                                        u"User_Id"_s};
    // Only the five listed columns are accepted, letter case ignored, and anything else sorts by
    // Last_Name. The name is escaped by the driver when there is one.
    const QString name = columns.contains(column, Qt::CaseInsensitive) ? column : u"Last_Name"_s;
    const QSqlDriver* driver = m_users.database().connection().driver();
    const QString field = driver ? driver->escapeIdentifier(name, QSqlDriver::FieldName) : name;
    m_order = u" ORDER BY "_s + field + (descending ? u" DESC"_s : u" ASC"_s);
    return select();
}

bool RosterModel::select()
{
    // Every read discards all unsaved entries. A failed read returns false and leaves m_stale as
    // it was.
    m_edits.clear();
    m_readFailure = load(m_users.database(), u"SELECT * FROM Users"_s + m_order);
    if (!m_readFailure)
        return false;
    m_stale = false;
    return true;
}

QVariant RosterModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        // An unsaved entry for this cell is shown in place of the value read, for display and
        // editing alike.
        if (const auto row = m_edits.constFind(index.row()); row != m_edits.constEnd()) {
            if (const auto entry = row->constFind(index.column()); entry != row->constEnd())
                return *entry;
        }
    }
    return qv::ListModel::data(index, role);
}

QVariant RosterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return headerOf(fieldName(section));
    return qv::ListModel::headerData(section, orientation, role);
}

Qt::ItemFlags RosterModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    // Sub_Dir is not editable except while writeFreeSlot has set m_writingFreeSlot.
    if (index.column() == fieldIndex(u"Sub_Dir"_s) && !m_writingFreeSlot)
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool RosterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return false;
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString name = fieldName(index.column());
    const auto sameName = [&name](const qv::FieldDef& f) {
        return f.name.compare(name, Qt::CaseInsensitive) == 0;
    };
    const QList<qv::FieldDef>& core = qv::userCoreFields();
    const QList<qv::FieldDef>& upgrade = qv::consoleUpgradeFields();
    const qv::FieldDef* field = nullptr;
    // The field definition is looked up by name, letter case ignored, first among the core fields
    // and then among the upgrade fields. A column found in neither is stored as entered,
    // unchecked.
    if (const auto c = std::find_if(core.begin(), core.end(), sameName); c != core.end())
        field = &*c;
    else if (const auto u = std::find_if(upgrade.begin(), upgrade.end(), sameName); u != upgrade.end())
        field = &*u;
    QVariant stored = value;
    if (field) {
        stored = qv::enteredValue(*field, value);
        // A refused entry emits entryRefused with the column heading and the problem, and nothing
        // is stored.
        if (const QString problem = qv::entryProblem(*field, stored); !problem.isEmpty()) {
            Q_EMIT entryRefused(headerData(index.column(), Qt::Horizontal).toString(), problem);
            return false;
        }
    }
    // An entry equal to what the cell shows changes nothing.
    if (sameValue(stored, data(index, Qt::EditRole)))
        return true;
    // The entry stays here until submit writes it or a revert drops it.
    m_edits[index.row()].insert(index.column(), stored);
    Q_EMIT dataChanged(index, index);
    return true;
}

QSqlRecord RosterModel::rowAsRead(int row) const
{
    QSqlRecord record;
    for (int c = 0; c < columnCount(); ++c) {
        record.append(QSqlField(fieldName(c)));
        record.setValue(c, value(row, c));
    }
    return record;
}

QSqlRecord RosterModel::rowEdited(int row) const
{
    QSqlRecord record = rowAsRead(row);
    const QMap<int, QVariant> edits = m_edits.value(row);
    for (int c = 0; c < record.count(); ++c) {
        const auto entry = edits.constFind(c);
        // Only edited columns are marked generated, so the update covers just those columns.
        record.setGenerated(c, entry != edits.constEnd());
        if (entry != edits.constEnd())
            record.setValue(c, *entry);
    }
    return record;
}

bool RosterModel::writeRow(int row)
{
    const QSqlRecord edited = rowEdited(row);
    // A failure whose kind is RowChanged means the row no longer matched what was read. submit
    // checks for that kind.
    const qv::DbStatus written = m_users.updateRowAsRead(rowAsRead(row), edited);
    if (!written) {
        m_lastWriteFailure = written;
        for (int i = 0; i < edited.count(); ++i)
            if (edited.isGenerated(i))
                m_unsavedEntries << edited.value(i).toString();
        return false;
    }
    // The row now holds what was written.
    const QMap<int, QVariant> edits = m_edits.take(row);
    for (auto entry = edits.constBegin(); entry != edits.constEnd(); ++entry)
        setValue(row, entry.key(), entry.value());
    return true;
}

bool RosterModel::submit()
{
    m_lastWriteFailure = {};
    m_unsavedEntries.clear();
    QList<int> stored;
    bool written = true;
    // The first failure stops the loop. Rows written before it stay written, but rowStored is
    // emitted only when every row succeeds.
    for (const int row : m_edits.keys()) {
        written = writeRow(row);
        if (!written)
            break;
        stored << row;
    }
    if (written) {
        for (const int row : std::as_const(stored))
            Q_EMIT rowStored(row);
        return true;
    }
    revertAll();
    // RowChanged marks the model stale, since the rows shown no longer match what is stored.
    if (m_lastWriteFailure.kind() == qv::DbErrorKind::RowChanged)
        m_stale = true;
    // While writeFreeSlot drives this submit, a RowChanged failure is not reported through
    // writeFailed. Every other failure is.
    if (!m_writingFreeSlot || m_lastWriteFailure.kind() != qv::DbErrorKind::RowChanged)
        Q_EMIT writeFailed(m_lastWriteFailure, m_unsavedEntries);
    return false;
}

void RosterModel::revert()
{
    revertAll();
}

void RosterModel::revertAll()
{
    // The edited rows are taken before clearing so that each can be repainted from the values
    // read.
    const QList<int> rows = m_edits.keys();
    m_edits.clear();
    for (const int row : rows)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QString RosterModel::text(int row, const QString& field) const
{
    return data(index(row, fieldIndex(field))).toString();
}

int RosterModel::findSubDir(const QString& subDir) const
{
    const int column = fieldIndex(u"Sub_Dir"_s);
    // The shown Sub_Dir is trimmed and compared letter case ignored, while subDir itself is used
    // as given. The result is -1 when no row matches.
    for (int row = 0; row < rowCount(); ++row)
        if (data(index(row, column)).toString().trimmed().compare(subDir, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

bool RosterModel::writeFreeSlot(int row, const qv::UserRecord& freeSlot)
{
    const std::array<std::pair<QString, QString>, 5> values{{{u"Last_Name"_s, freeSlot.lastName},
                                                             {u"First_Name"_s, freeSlot.firstName},
                                                             {u"Middle_Init"_s, freeSlot.middleInit},
                                                             {u"Sub_Dir"_s, freeSlot.subDir},
                                                             {u"User_Id"_s, freeSlot.userId}}};
    // The flag opens the Sub_Dir column to setData and quiets RowChanged reports in submit. It is
    // cleared again on both return paths.
    m_writingFreeSlot = true;
    bool set = true;
    // Empty text, not Null: the row is found again by its values once written.
    for (const auto& [field, value] : values)
        set = setData(index(row, fieldIndex(field)), value.isNull() ? u""_s : value) && set;
    if (!set) {
        m_writingFreeSlot = false;
        revertAll();
        // Any refused field drops all entries, including the accepted ones, and reports a general
        // failure with no unsaved entries.
        m_lastWriteFailure =
            qv::DbStatus::failure(qv::DbErrorKind::Failed, u"The user's row could not be changed."_s);
        Q_EMIT writeFailed(m_lastWriteFailure, {});
        return false;
    }
    const bool written = submit();
    m_writingFreeSlot = false;
    return written;
}

AllUsersModel::AllUsersModel(QObject* parent, qv::Database& db) : qv::ListModel(parent), m_db(db)
{
    // The status of this first read is not kept. Callers see failures only through a later
    // requery.
    requery();
}

qv::DbStatus AllUsersModel::requery()
{
    qv::DbStatus read = load(m_db, qv::UserDatabase::allUsersSql());
    // Headings are set for whatever columns the model holds after the read, even when the read
    // failed.
    for (int c = 0; c < columnCount(); ++c)
        setHeaderData(c, Qt::Horizontal, headerOf(fieldName(c)));
    return read;
}

} // namespace corvanta
