#include "HistoryDatabase.h"
#include "QueryRows.h"

#include "ActivityLog.h"
#include "LogFiles.h"
#include "NameLists.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/files/SiteDatabases.h"
#include "UserDatabase.h"
#include "common/files/DatabaseFiles.h"

#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <limits>
#include <sqlite3.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

FieldDef longField(const QString& name)
{
    return {name, FieldType::Long, 4};
}

FieldDef integerField(const QString& name)
{
    return {name, FieldType::Integer, 2};
}

FieldDef textField(const QString& name, int size)
{
    return {name, FieldType::Text, size};
}

// User_Num, Data_Date and Data_Hour open every table that holds history rows.
QList<FieldDef> dayFields()
{
    return {longField(u"User_Num"_s), longField(u"Data_Date"_s), textField(u"Data_Hour"_s, 2)};
}

QList<FieldDef> alertSystemFields()
{
    QList<FieldDef> fields = dayFields();
    const auto levels = [&fields](const QString& device) {
        for (const QString& kind : {u"Given"_s, u"Taken"_s, u"Skipped"_s}) {
            for (int level = 1; level <= 5; ++level)
                fields << integerField(u"%1_L%2_%3"_s.arg(device).arg(level).arg(kind));
        }
    };
    levels(u"Key"_s);
    fields << integerField(u"Key_Work_Mins"_s) << longField(u"Keystrokes"_s);
    levels(u"Mouse"_s);
    fields << integerField(u"Mouse_Work_Mins"_s) << longField(u"Mouse_Seconds"_s)
           << integerField(u"StretchTimers_Given"_s) << integerField(u"Restarts"_s)
           << integerField(u"Settings_Cycled"_s) << integerField(u"Error_Keys"_s);
    return fields;
}

HistoryTable userNumTable(const QString& name, QList<FieldDef> fields)
{
    return {name, std::move(fields), u"User_Num_Ix"_s, u"User_Num"_s, false};
}

// A name list: indexed, primary and unique, on its name, or plainly on its id.
HistoryTable nameListTable(NameList list, bool indexedOnName)
{
    const NameListDef& def = nameListDef(list);
    FieldDef name = textField(def.nameColumn, 255);
    name.required = indexedOnName;
    const QString& indexed = indexedOnName ? def.nameColumn : def.idColumn;
    return {def.table, {integerField(def.idColumn), name}, indexed + u"_Ix"_s, indexed, indexedOnName};
}

QList<HistoryTable> makeTables()
{
    QList<HistoryTable> tables = {
        userNumTable(u"AlertSystem"_s, alertSystemFields()),
        userNumTable(u"ActivitySystem"_s, dayFields()
                                              << integerField(u"App_Id"_s) << integerField(u"Window_Id"_s)
                                              << integerField(u"Proj_Id"_s) << integerField(u"Task_Id"_s)
                                              << integerField(u"Key_Num"_s) << longField(u"Key_Count"_s)),
        userNumTable(u"UserNotes"_s, dayFields()
                                         << textField(u"Data_Minute"_s, 2) << integerField(u"BodyPart_Id"_s)
                                         << integerField(u"Discomfort_Id"_s) << integerField(u"Note_Id"_s)),
        userNumTable(u"ProjectNotes"_s, dayFields()
                                            << textField(u"Data_Minute"_s, 2) << integerField(u"Project_Id"_s)
                                            << integerField(u"Task_Id"_s) << integerField(u"Note_Id"_s)),
        nameListTable(NameList::Applications, true),
        nameListTable(NameList::Projects, false),
        nameListTable(NameList::BodyParts, false),
        nameListTable(NameList::Windows, true),
        nameListTable(NameList::Discomforts, false),
        nameListTable(NameList::Tasks, false),
        nameListTable(NameList::Notes, false),
        nameListTable(NameList::Tools, false),
        userNumTable(u"QVSystemUsage"_s, dayFields() << integerField(u"Tool_Id"_s)),
    };
    // Index names are unique over a whole SQLite file: a name several tables share gets its
    // table's name in front.
    QHash<QString, int> uses;
    for (const HistoryTable& t : tables)
        ++uses[t.indexName];
    for (HistoryTable& t : tables) {
        if (uses.value(t.indexName) > 1)
            t.indexName = t.name + u'_' + t.indexName;
    }
    return tables;
}

Status createTable(Database& db, const HistoryTable& table)
{
    QStringList columns;
    for (const FieldDef& f : table.fields)
        columns << columnSql(f);
    if (DbStatus made = db.exec(u"CREATE TABLE %1 (%2)"_s.arg(table.name, columns.join(u", "_s))); !made)
        return made;
    return db.exec(u"CREATE %1INDEX %2 ON %3 (%4)"_s.arg(table.indexUnique ? u"UNIQUE "_s : QString(),
                                                         table.indexName, table.name, table.indexField));
}

const HistoryTable& table(const QString& name)
{
    const auto& tables = historyTables();
    return *std::find_if(tables.begin(), tables.end(),
                         [&name](const HistoryTable& t) { return t.name == name; });
}

// INSERT of every field of a table, in table order.
QString insertSql(const QString& tableName)
{
    QStringList names;
    for (const FieldDef& f : table(tableName).fields)
        names << f.name;
    QStringList marks(names.size(), u"?"_s);
    return u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(tableName, names.join(u", "_s), marks.join(u", "_s));
}

QList<HistoryReadIndex> makeReadIndexes()
{
    QStringList counters;
    const QList<FieldDef>& fields = table(u"AlertSystem"_s).fields;
    for (qsizetype i = 3; i < fields.size(); ++i)
        counters << fields[i].name;
    return {
        // Data_Hour is in it although every row has "00": the engine reads a statement's columns
        // from the index only when the index holds every column the statement names.
        {u"AlertSystem_Day_Totals_Ix"_s,
         u"CREATE INDEX IF NOT EXISTS AlertSystem_Day_Totals_Ix ON AlertSystem (User_Num, Data_Date, "
         u"Data_Hour, %1) "
         u"WHERE Data_Hour = '00'"_s.arg(counters.join(u", "_s))},
        {u"AlertSystem_Data_Date_Ix"_s,
         u"CREATE INDEX IF NOT EXISTS AlertSystem_Data_Date_Ix ON AlertSystem (Data_Date)"_s},
    };
}

// LoadedLogs and LoadedLogRows with their indexes. File_Name is a log's name as it was spelt when it
// was noted, kept apart by its spelling (no COLLATE NOCASE): two logs whose names differ only in
// letter case, both in the folder, are two logs, each with its own note. Which note is a listed
// log's, a note of another spelling of its name included, is decided by the loading job alone (see
// placeLogs); the statements here take a note's own spelling as it is stored. A row id is in one run
// at most, so the run that may hold a row is the one with the highest First_Row not above it.
const QStringList& loadedLogsSql()
{
    static const QStringList sql = {
        u"CREATE TABLE IF NOT EXISTS LoadedLogs (User_Num INTEGER NOT NULL, "
        // Spelling: a note's name as it was spelt (see above).
        u"Log_Kind TEXT(3) COLLATE NOCASE NOT NULL, Data_Date INTEGER NOT NULL, File_Name TEXT(255) NOT "
        u"NULL, "
        u"File_Size INTEGER NOT NULL, File_Modified INTEGER NOT NULL, Checksum INTEGER NOT NULL)"_s,
        // Spelling: one note per spelling of a day (see above).
        u"CREATE UNIQUE INDEX IF NOT EXISTS LoadedLogs_Ix ON LoadedLogs (User_Num, Log_Kind, Data_Date, "
        u"File_Name)"_s,
        u"CREATE TABLE IF NOT EXISTS LoadedLogRows (User_Num INTEGER NOT NULL, "
        // Spelling: the note's spelling.
        u"Log_Kind TEXT(3) COLLATE NOCASE NOT NULL, Data_Date INTEGER NOT NULL, File_Name TEXT(255) NOT "
        u"NULL, Table_Name TEXT(14) NOT NULL, First_Row INTEGER NOT NULL, Last_Row INTEGER NOT NULL)"_s,
        // Spelling: the runs of one note.
        u"CREATE INDEX IF NOT EXISTS LoadedLogRows_Log_Ix ON LoadedLogRows (User_Num, Log_Kind, Data_Date, "
        u"File_Name)"_s,
        u"CREATE UNIQUE INDEX IF NOT EXISTS LoadedLogRows_Row_Ix ON LoadedLogRows (Table_Name, First_Row)"_s,
    };
    return sql;
}

// The five tables a log's rows go to, in HistoryWriter::RowTable order.
const std::array<QString, HistoryWriter::RowTableCount>& rowTableNames()
{
    static const std::array<QString, HistoryWriter::RowTableCount> names = {
        u"AlertSystem"_s, u"ActivitySystem"_s, u"UserNotes"_s, u"ProjectNotes"_s, u"QVSystemUsage"_s};
    return names;
}

// The tables a log of the kind writes to.
QList<HistoryWriter::RowTable> rowTablesOf(HistoryDayTable table)
{
    if (table == HistoryDayTable::AlertSystem)
        return {HistoryWriter::AlertRows, HistoryWriter::ToolRows, HistoryWriter::UserNoteRows};
    return {HistoryWriter::ActivityRows, HistoryWriter::ProjectNoteRows};
}

Status createLoadedLogs(Database& db)
{
    for (const QString& sql : loadedLogsSql()) {
        if (DbStatus made = db.exec(sql); !made)
            return made;
    }
    return {};
}

const QString& logsToReloadSql()
{
    static const QString sql =
        u"CREATE TABLE IF NOT EXISTS %1 (User_Num INTEGER NOT NULL, Log_Kind TEXT(3) COLLATE NOCASE NOT NULL, "
        u"PRIMARY KEY (User_Num, Log_Kind))"_s.arg(LogsToReloadTableName);
    return sql;
}

// The extension of the logs whose rows a table's days hold.
const QString& logKind(HistoryDayTable table)
{
    return table == HistoryDayTable::AlertSystem ? AlertLogExtension : ActivityLogExtension;
}

} // namespace

Expected<bool> hasLoadedLogsTable(Database& db)
{
    const auto found =
        db.value(u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?)"_s,
                 {LoadedLogsTableName, LoadedLogRowsTableName});
    if (!found)
        return found.status();
    return found->toInt() == 2;
}

namespace {

Expected<bool> hasTable(Database& db, const QString& name)
{
    const auto found = db.value(u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"_s, {name});
    if (!found)
        return found.status();
    return found->toInt() > 0;
}

// Whether the tables of a kind hold rows no noted log wrote: every row, in a file without
// LoadedLogRows; otherwise rows beyond those the runs hold.
Expected<bool> holdsUnownedRows(Database& db, HistoryDayTable table)
{
    const auto runs = hasTable(db, LoadedLogRowsTableName);
    if (!runs)
        return runs.status();
    for (const HistoryWriter::RowTable t : rowTablesOf(table)) {
        const QString& name = rowTableNames()[size_t(t)];
        const auto unowned =
            *runs ? db.value(u"SELECT (SELECT count(*) FROM %1) > (SELECT COALESCE(SUM(Last_Row - First_Row + 1), 0) "
                             u"FROM %2 WHERE Table_Name = ?)"_s.arg(name, LoadedLogRowsTableName),
                             {name})
                  : db.value(u"SELECT EXISTS (SELECT 1 FROM %1)"_s.arg(name));
        if (!unowned)
            return unowned.status();
        if (unowned->toBool())
            return true;
    }
    return false;
}

// The users with rows in the tables of a kind.
Expected<QSet<int>> usersWithRows(Database& db, HistoryDayTable table)
{
    QStringList each;
    for (const HistoryWriter::RowTable t : rowTablesOf(table))
        each << u"SELECT DISTINCT User_Num FROM %1"_s.arg(rowTableNames()[size_t(t)]);
    QSet<int> users;
    if (const DbStatus read = selectRows(db, each.join(u" UNION "_s), {},
                                         [&users](const QSqlQuery& q) { users.insert(q.value(0).toInt()); });
        !read)
        return Status(read);
    return users;
}

constexpr HistoryDayTable DayTables[] = {HistoryDayTable::AlertSystem, HistoryDayTable::ActivitySystem};

} // namespace

Expected<QSet<int>> usersToReload(Database& db, HistoryDayTable table)
{
    const auto listed = hasTable(db, LogsToReloadTableName);
    if (!listed)
        return listed.status();
    if (!*listed) {
        const auto unowned = holdsUnownedRows(db, table);
        if (!unowned)
            return unowned.status();
        return *unowned ? usersWithRows(db, table) : Expected<QSet<int>>(QSet<int>());
    }
    QSet<int> users;
    if (const DbStatus read =
            selectRows(db, u"SELECT User_Num FROM %1 WHERE Log_Kind = ?"_s.arg(LogsToReloadTableName),
                       {logKind(table)}, [&users](const QSqlQuery& q) { users.insert(q.value(0).toInt()); });
        !read)
        return Status(read);
    return users;
}

Status AddLogsToReload(Database& db)
{
    const auto failed = [](const QString& why) {
        return Status::failure(u"The table %1 could not be added: %2"_s.arg(LogsToReloadTableName, why));
    };
    Transaction t(db);
    QList<std::pair<HistoryDayTable, QSet<int>>> listed;
    for (const HistoryDayTable table : DayTables) {
        auto users = usersToReload(db, table);
        if (!users)
            return failed(users.error());
        listed.append({table, std::move(users).value()});
    }
    if (DbStatus made = db.exec(logsToReloadSql()); !made)
        return failed(made.error());
    for (const auto& [table, users] : std::as_const(listed)) {
        for (const int user : users) {
            if (DbStatus added = db.exec(u"INSERT OR IGNORE INTO %1 (User_Num, Log_Kind) VALUES (?, ?)"_s.arg(
                                             LogsToReloadTableName),
                                         {user, logKind(table)});
                !added)
                return failed(added.error());
        }
    }
    if (DbStatus committed = t.commit(); !committed)
        return failed(committed.error());
    return {};
}

Status AddLoadedLogsTable(Database& db)
{
    Transaction t(db);
    if (Status made = createLoadedLogs(db); !made)
        return Status::failure(
            u"The table %1 could not be added: %2"_s.arg(LoadedLogsTableName, made.error()));
    if (DbStatus committed = t.commit(); !committed)
        return Status::failure(
            u"The table %1 could not be added: %2"_s.arg(LoadedLogsTableName, committed.error()));
    return {};
}

quint64 logChecksum(QByteArrayView bytes)
{
    // Each step is one-to-one in the word and in the state before it, so a change in one word
    // reaches the end; the length goes in first, so a prefix differs from the whole.
    constexpr quint64 Spread = 0x9E3779B97F4A7C15ull;
    constexpr quint64 Mix = 0xC2B2AE3D27D4EB4Full;
    quint64 sum = Mix ^ quint64(bytes.size());
    const auto step = [&sum](quint64 word) { sum = std::rotl(sum ^ (word * Spread), 31) * Mix; };
    const char* at = bytes.data();
    const qsizetype words = bytes.size() / 8;
    for (qsizetype i = 0; i < words; ++i, at += 8)
        step(qFromLittleEndian<quint64>(at));
    if (const qsizetype rest = bytes.size() % 8; rest > 0) {
        quint64 word = 0;
        for (qsizetype i = rest - 1; i >= 0; --i)
            word = (word << 8) | quint8(at[i]);
        step(word);
    }
    sum ^= sum >> 33;
    sum *= Spread;
    sum ^= sum >> 29;
    return sum;
}

const QList<HistoryReadIndex>& historyReadIndexes()
{
    static const QList<HistoryReadIndex> indexes = makeReadIndexes();
    return indexes;
}

Expected<QStringList> missingHistoryReadIndexes(Database& db)
{
    QSet<QString> present;
    if (const DbStatus read = selectRows(db, u"SELECT name FROM sqlite_master WHERE type = 'index'"_s, {},
                                            [&](const QSqlQuery& q) { present.insert(q.value(0).toString()); });
        !read)
        return Status(read);
    QStringList missing;
    for (const HistoryReadIndex& index : historyReadIndexes()) {
        if (!present.contains(index.name))
            missing << index.name;
    }
    return missing;
}

namespace {

// Calls its function every so many engine steps of the statements run on a connection while it
// lives. The steps a statement takes over a table grow with the table's rows, so steps over an
// estimate from the rows make a percent that moves while one long statement runs.
class StepWatch
{
public:
    static constexpr int StepsPerCall = 20000;

    StepWatch(sqlite3* db, std::function<void(qint64 steps)> onSteps)
        : m_db(db), m_onSteps(std::move(onSteps))
    {
        if (m_db)
            sqlite3_progress_handler(m_db, StepsPerCall, &StepWatch::called, this);
    }
    ~StepWatch()
    {
        if (m_db)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    StepWatch(const StepWatch&) = delete;
    StepWatch& operator=(const StepWatch&) = delete;

private:
    static int called(void* self)
    {
        auto* watch = static_cast<StepWatch*>(self);
        watch->m_steps += StepsPerCall;
        watch->m_onSteps(watch->m_steps);
        return 0; // go on
    }

    sqlite3* m_db;
    std::function<void(qint64)> m_onSteps;
    qint64 m_steps = 0;
};

sqlite3* sqliteHandle(const Database& db)
{
    const QVariant handle = db.connection().driver() ? db.connection().driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// About how many engine steps building an index takes per row of its table.
constexpr qint64 IndexStepsPerRow = 12;

} // namespace

Status AddHistoryReadIndexes(Database& db, const IndexProgress& progress)
{
    const auto missing = missingHistoryReadIndexes(db);
    if (!missing)
        return missing.status();
    const int total = int(missing->size());
    const auto rows = db.value(u"SELECT max(rowid) FROM AlertSystem"_s);
    if (!rows)
        return rows.status();
    const qint64 expectedSteps = std::max<qint64>(1, rows->toLongLong() * IndexStepsPerRow);
    int done = 0;
    int shown = -1;
    const auto report = [&](int percent) {
        if (progress && percent != shown) {
            shown = percent;
            progress(done, total, percent);
        }
    };
    report(0);
    for (const HistoryReadIndex& index : historyReadIndexes()) {
        if (!missing->contains(index.name))
            continue;
        const int base = done * 100 / std::max(1, total);
        const int share = 100 / std::max(1, total);
        const StepWatch watch(sqliteHandle(db), [&](qint64 steps) {
            report(base + int(std::min<qint64>(share - 1, steps * share / expectedSteps)));
        });
        Transaction t(db);
        if (DbStatus made = db.exec(index.sql); !made)
            return Status::failure(u"The index %1 could not be added: %2"_s.arg(index.name, made.error()));
        if (DbStatus committed = t.commit(); !committed)
            return Status::failure(
                u"The index %1 could not be added: %2"_s.arg(index.name, committed.error()));
        ++done;
        report(done * 100 / total);
    }
    return {};
}

QString dataHour(int hourIndex)
{
    return u"%1"_s.arg(hourIndex, 2, 10, QChar(u'0'));
}

namespace {

// Data_Hour of the hour indexes 0 to 24, as RowValue constants.
RowValue hourValue(int hourIndex)
{
    static const std::array<QByteArray, 25> hours = [] {
        std::array<QByteArray, 25> texts;
        for (int h = 0; h < int(texts.size()); ++h)
            texts[std::size_t(h)] = dataHour(h).toLatin1();
        return texts;
    }();
    if (hourIndex < 0 || hourIndex >= int(hours.size()))
        return RowValue(QVariant(dataHour(hourIndex)));
    return RowValue::constant(hours[std::size_t(hourIndex)].constData());
}

} // namespace

RowValue::RowValue(const QVariant& value)
{
    if (value.isNull())
        return;
    if (value.typeId() == QMetaType::QString) {
        m_kind = Kind::Text;
        m_text = value.toString().toUtf8();
    } else {
        m_kind = Kind::Integer;
        m_integer = value.toLongLong();
    }
}

RowValue RowValue::constant(const char* text)
{
    RowValue value;
    value.m_kind = Kind::Constant;
    value.m_constant = text;
    return value;
}

void RowStatement::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

Expected<RowStatement> RowStatement::prepare(Database& db, const QString& sql)
{
    sqlite3* handle = db.sqliteHandle();
    if (!handle)
        return Expected<RowStatement>::failure(
            u"The database %1 is not open"_s.arg(QDir::toNativeSeparators(db.path())));
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (const int code = sqlite3_prepare_v3(handle, text.constData(), int(text.size()),
                                            SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        code != SQLITE_OK) {
        sqlite3_finalize(statement);
        return Status(db.sqliteFailure(sqlite3_extended_errcode(handle),
                                       u"The database could not answer a request"_s,
                                       QString::fromUtf8(sqlite3_errmsg(handle))));
    }
    RowStatement prepared;
    prepared.m_db = &db;
    prepared.m_statement.reset(statement);
    return prepared;
}

Expected<int> RowStatement::run(const RowValue* values, qsizetype count)
{
    sqlite3_stmt* statement = m_statement.get();
    if (!statement)
        return Expected<int>::failure(u"The statement is not prepared."_s);
    if (!m_kindProved) {
        if (const DbStatus proved = m_db->proveKindBeforeWrite(); !proved)
            return Status(proved);
        m_kindProved = true;
    }
    clearDatabaseFileRefusal();
    int code = SQLITE_OK;
    for (int i = 0; i < count && code == SQLITE_OK; ++i) {
        const RowValue& v = values[i];
        switch (v.m_kind) {
        case RowValue::Kind::Null:
            code = sqlite3_bind_null(statement, i + 1);
            break;
        case RowValue::Kind::Integer:
            code = sqlite3_bind_int64(statement, i + 1, v.m_integer);
            break;
        case RowValue::Kind::Text:
            code = sqlite3_bind_text(statement, i + 1, v.m_text.constData(), int(v.m_text.size()),
                                     SQLITE_TRANSIENT);
            break;
        case RowValue::Kind::Constant:
            code = sqlite3_bind_text(statement, i + 1, v.m_constant, -1, SQLITE_STATIC);
            break;
        }
    }
    if (code == SQLITE_OK)
        code = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    sqlite3* handle = sqlite3_db_handle(statement);
    if (code != SQLITE_OK) {
        const Status failed(m_db->sqliteFailure(sqlite3_extended_errcode(handle),
                                                u"The database could not carry out a request"_s,
                                                QString::fromUtf8(sqlite3_errmsg(handle))));
        sqlite3_reset(statement);
        return failed;
    }
    const int changed = sqlite3_changes(handle);
    sqlite3_reset(statement);
    return changed;
}

qint64 RowStatement::lastInsertRowid() const
{
    return m_statement ? sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement.get())) : 0;
}

Expected<HistoryWriter> HistoryWriter::open(Database& db)
{
    HistoryWriter writer;
    const auto& tables = rowTableNames();
    const std::pair<QSqlQuery*, QString> queries[] = {
        {&writer.m_alertDays, u"SELECT DISTINCT Data_Date FROM AlertSystem WHERE User_Num = ?"_s},
        {&writer.m_activityDays, u"SELECT DISTINCT Data_Date FROM ActivitySystem WHERE User_Num = ?"_s},
        {&writer.m_alertSideDays,
         u"SELECT DISTINCT Data_Date FROM (SELECT User_Num, Data_Date FROM QVSystemUsage "
         u"UNION ALL SELECT User_Num, Data_Date FROM UserNotes) WHERE User_Num = ?"_s},
        {&writer.m_activitySideDays, u"SELECT DISTINCT Data_Date FROM ProjectNotes WHERE User_Num = ?"_s},
        {&writer.m_alertDayRow, u"SELECT 1 FROM AlertSystem WHERE User_Num = ? AND Data_Date = ? LIMIT 1"_s},
        {&writer.m_activityDayRow,
         u"SELECT 1 FROM ActivitySystem WHERE User_Num = ? AND Data_Date = ? LIMIT 1"_s},
        {&writer.m_recountErrorKeys,
         u"UPDATE AlertSystem SET Error_Keys = counted.n "
         u"FROM (SELECT a.rowid AS id, MIN(COALESCE(t.n, 0), %1) AS n FROM AlertSystem a "
         u"LEFT JOIN (SELECT Data_Date, Data_Hour, SUM(Key_Count) AS n FROM ActivitySystem "
         u"WHERE User_Num = ? AND App_Id = -1 AND Key_Num IN (?, ?) GROUP BY Data_Date, Data_Hour) t "
         u"ON t.Data_Date = a.Data_Date AND t.Data_Hour = a.Data_Hour WHERE a.User_Num = ?) counted "
         u"WHERE AlertSystem.rowid = counted.id AND AlertSystem.Error_Keys IS NOT counted.n"_s.arg(
             std::numeric_limits<qint16>::max())},
    };
    for (const auto& [query, sql] : queries) {
        auto prepared = db.prepare(sql);
        if (!prepared)
            return prepared.status();
        *query = std::move(prepared).value();
    }
    const auto noted = hasLoadedLogsTable(db);
    if (!noted)
        return noted.status();
    writer.m_notesLoadedLogs = *noted;

    std::vector<std::pair<RowStatement*, QString>> statements;
    for (int t = 0; t < RowTableCount; ++t) {
        const QString& name = tables[size_t(t)];
        statements.emplace_back(&writer.m_insert[size_t(t)], insertSql(name));
        statements.emplace_back(&writer.m_removeDayRows[size_t(t)],
                                u"DELETE FROM %1 WHERE User_Num = ? AND Data_Date = ?"_s.arg(name));
        if (!writer.m_notesLoadedLogs)
            continue;
        // Only the user's rows: a run that names another user's rows removes none of them.
        statements.emplace_back(&writer.m_removeRun[size_t(t)],
                                u"DELETE FROM %1 WHERE rowid BETWEEN ? AND ? AND User_Num = ?"_s.arg(name));
        const QString unowned = u"NOT COALESCE((SELECT r.Last_Row >= %1.rowid FROM LoadedLogRows r WHERE "
                                u"r.Table_Name = '%1' AND r.First_Row <= %1.rowid ORDER BY r.First_Row DESC "
                                u"LIMIT 1), 0)"_s.arg(name);
        statements.emplace_back(&writer.m_removeUnowned[size_t(t)],
                                u"DELETE FROM %1 WHERE User_Num = ? AND Data_Date = ? AND "_s.arg(name) + unowned);
        statements.emplace_back(&writer.m_removeUnownedRow[size_t(t)],
                                u"DELETE FROM %1 WHERE rowid = ? AND User_Num = ? AND Data_Date = ? AND "_s.arg(name) +
                                    unowned);
        auto ofUser = db.prepare(u"SELECT rowid, Data_Date FROM %1 WHERE User_Num = ? AND "_s.arg(name) + unowned);
        if (!ofUser)
            return ofUser.status();
        writer.m_unownedOfUser[size_t(t)] = std::move(ofUser).value();
    }
    if (writer.m_notesLoadedLogs) {
        // Spelling: one note, and its runs, by the spelling it is stored under.
        const QString ofLog = u"WHERE User_Num = ? AND Log_Kind = ? AND Data_Date = ? AND File_Name = ?"_s;
        statements.insert(
            statements.end(),
            {{&writer.m_noteLoadedLog,
              u"INSERT OR REPLACE INTO LoadedLogs (User_Num, Log_Kind, Data_Date, File_Name, File_Size, "
              u"File_Modified, Checksum) VALUES (?, ?, ?, ?, ?, ?, ?)"_s},
             {&writer.m_noteRun,
              u"INSERT INTO LoadedLogRows (User_Num, Log_Kind, Data_Date, File_Name, Table_Name, First_Row, "
              u"Last_Row) VALUES (?, ?, ?, ?, ?, ?, ?)"_s},
             {&writer.m_removeRunsOf, u"DELETE FROM LoadedLogRows "_s + ofLog},
             {&writer.m_removeNoteOf, u"DELETE FROM LoadedLogs "_s + ofLog},
             // Spelling: a note renamed in letter case takes the new spelling.
             {&writer.m_renameNote, u"UPDATE LoadedLogs SET File_Name = ? "_s + ofLog},
             {&writer.m_renameRuns, u"UPDATE LoadedLogRows SET File_Name = ? "_s + ofLog}});
        const std::pair<QSqlQuery*, QString> noteQueries[] = {
            {&writer.m_loadedLogs,
             u"SELECT Data_Date, File_Name, File_Size, File_Modified, Checksum FROM LoadedLogs "
             u"WHERE User_Num = ? AND Log_Kind = ?"_s},
            {&writer.m_loadedLogsOfDay,
             u"SELECT Data_Date, File_Name, File_Size, File_Modified, Checksum FROM LoadedLogs "
             u"WHERE User_Num = ? AND Log_Kind = ? AND Data_Date = ?"_s},
            {&writer.m_logRunsOf, u"SELECT Table_Name, First_Row, Last_Row FROM LoadedLogRows "_s + ofLog},
        };
        for (const auto& [query, sql] : noteQueries) {
            auto prepared = db.prepare(sql);
            if (!prepared)
                return prepared.status();
            *query = std::move(prepared).value();
        }
    }
    const auto listed = hasTable(db, LogsToReloadTableName);
    if (!listed)
        return listed.status();
    if (*listed) {
        statements.emplace_back(&writer.m_reloaded, u"DELETE FROM %1 WHERE User_Num = ? AND Log_Kind = ?"_s.arg(
                                                        LogsToReloadTableName));
        for (const HistoryDayTable table : DayTables) {
            auto users = usersToReload(db, table);
            if (!users)
                return users.status();
            writer.m_reloadsAll[size_t(table)] = std::move(users).value();
        }
    }
    for (const auto& [statement, sql] : statements) {
        auto prepared = RowStatement::prepare(db, sql);
        if (!prepared)
            return prepared.status();
        *statement = std::move(prepared).value();
    }
    if (writer.m_notesLoadedLogs) {
        for (int t = 0; t < RowTableCount; ++t) {
            const auto unowned = db.value(
                u"SELECT (SELECT count(*) FROM %1) > (SELECT COALESCE(SUM(Last_Row - First_Row + 1), 0) FROM "
                u"LoadedLogRows WHERE Table_Name = ?)"_s.arg(tables[size_t(t)]),
                {tables[size_t(t)]});
            if (!unowned)
                return unowned.status();
            writer.m_mayHoldUnowned[size_t(t)] = unowned->toBool();
        }
    }
    return writer;
}

namespace {

// The whole numbers of a query's first column.
Expected<QSet<int>> daysOf(QSqlQuery& query, int userNum)
{
    if (DbStatus ran = Database::run(query, {userNum}); !ran)
        return Status(ran);
    QSet<int> result;
    if (const DbStatus read =
            readRows(query, [&](const QSqlQuery& q) { result.insert(q.value(0).toInt()); });
        !read)
        return Status(read);
    return result;
}

} // namespace

Expected<QSet<int>> HistoryWriter::loadedDays(HistoryDayTable table, int userNum)
{
    return daysOf(table == HistoryDayTable::AlertSystem ? m_alertDays : m_activityDays, userNum);
}

Expected<QSet<int>> HistoryWriter::sideDays(HistoryDayTable table, int userNum)
{
    return daysOf(table == HistoryDayTable::AlertSystem ? m_alertSideDays : m_activitySideDays, userNum);
}

DbStatus HistoryWriter::write(RowStatement& statement, const RowValue* values, qsizetype count)
{
    const Expected<int> changed = statement.run(values, count);
    if (!changed)
        return DbStatus::failure(DbErrorKind::Failed, changed.error(), changed.details());
    m_rowsWritten += *changed;
    return {};
}

DbStatus HistoryWriter::write(RowStatement& statement, std::initializer_list<RowValue> values)
{
    return write(statement, values.begin(), qsizetype(values.size()));
}

DbStatus HistoryWriter::insert(RowTable table, int date, const RowValue* values, qsizetype count)
{
    RowStatement& statement = m_insert[size_t(table)];
    if (DbStatus written = write(statement, values, count); !written)
        return written;
    if (const TableDate at{table, date}; !m_logDates.contains(at))
        m_logDates.append(at);
    const qint64 id = statement.lastInsertRowid();
    const auto run = std::find_if(m_logRuns.rbegin(), m_logRuns.rend(),
                                  [table](const RowRun& r) { return r.table == table; });
    if (run != m_logRuns.rend() && run->last + 1 == id)
        run->last = id;
    else
        m_logRuns.append({table, id, id});
    return {};
}

Expected<bool> HistoryWriter::hasDayRows(HistoryDayTable table, int userNum, int date)
{
    QSqlQuery& query = table == HistoryDayTable::AlertSystem ? m_alertDayRow : m_activityDayRow;
    if (DbStatus ran = Database::run(query, {userNum, date}); !ran)
        return Status(ran);
    bool found = false;
    if (const DbStatus read = readRows(query, [&found](const QSqlQuery&) { found = true; }); !read)
        return Status(read);
    return found;
}

namespace {

// The notes a query of LoadedLogs gives, read to their end.
Expected<QList<LoadedLog>> notesOf(QSqlQuery& query, const QVariantList& params)
{
    if (DbStatus ran = Database::run(query, params); !ran)
        return Status(ran);
    QList<LoadedLog> logs;
    const DbStatus read = readRows(query, [&](const QSqlQuery& q) {
        logs.append({q.value(0).toInt(),
                     q.value(1).toString(),
                     {q.value(2).toLongLong(), q.value(3).toLongLong(), quint64(q.value(4).toLongLong())}});
    });
    if (!read)
        return Status(read);
    return logs;
}

} // namespace

Expected<QList<LoadedLog>> HistoryWriter::loadedLogs(HistoryDayTable table, int userNum)
{
    if (!m_notesLoadedLogs)
        return QList<LoadedLog>();
    return notesOf(m_loadedLogs, {userNum, logKind(table)});
}

Expected<QList<LoadedLog>> HistoryWriter::loadedLogsOfDay(HistoryDayTable table, int userNum, int date)
{
    if (!m_notesLoadedLogs)
        return QList<LoadedLog>();
    return notesOf(m_loadedLogsOfDay, {userNum, logKind(table), date});
}

DbStatus HistoryWriter::noteLoadedLog(HistoryDayTable table, int userNum, const LoadedLog& log)
{
    const QList<RowRun> runs = std::exchange(m_logRuns, {});
    if (!m_notesLoadedLogs)
        return {};
    const RowValue kind(QVariant(logKind(table)));
    const RowValue fileName(QVariant(log.fileName));
    if (DbStatus noted = write(m_noteLoadedLog, {userNum, kind, log.date, fileName, log.identity.size,
                                                 log.identity.modifiedMs, qint64(log.identity.checksum)});
        !noted)
        return noted;
    for (const RowRun& run : runs) {
        if (DbStatus noted = write(m_noteRun, {userNum, kind, log.date, fileName,
                                               RowValue(QVariant(rowTableNames()[size_t(run.table)])), run.first,
                                               run.last});
            !noted)
            return noted;
    }
    return {};
}

DbStatus HistoryWriter::removeLoadedLog(HistoryDayTable table, int userNum, const LoadedLog& log)
{
    if (!m_notesLoadedLogs)
        return {};
    const QVariantList ofLog{userNum, logKind(table), log.date, log.fileName};
    if (DbStatus ran = Database::run(m_logRunsOf, ofLog); !ran)
        return ran;
    QList<RowRun> runs;
    const QList<RowTable> tables = rowTablesOf(table);
    QString foreign;
    const DbStatus read = readRows(m_logRunsOf, [&](const QSqlQuery& q) {
        const QString name = q.value(0).toString();
        const auto found = std::find_if(tables.cbegin(), tables.cend(),
                                        [&name](RowTable t) { return rowTableNames()[size_t(t)] == name; });
        if (found == tables.cend())
            foreign = name;
        else
            runs.append({*found, q.value(1).toLongLong(), q.value(2).toLongLong()});
    });
    if (!read)
        return read;
    // A run of a table a log of this kind does not write is no run this program noted.
    if (!foreign.isEmpty())
        return DbStatus::failure(DbErrorKind::Failed,
                                 u"%1 notes rows of %2 in %3, a table no log of its kind writes"_s.arg(
                                     LoadedLogRowsTableName, log.fileName, foreign));
    for (const RowRun& run : std::as_const(runs)) {
        if (DbStatus removed = write(m_removeRun[size_t(run.table)], {run.first, run.last, userNum}); !removed)
            return removed;
    }
    const RowValue kind(QVariant(logKind(table)));
    const RowValue fileName(QVariant(log.fileName));
    if (DbStatus removed = write(m_removeRunsOf, {userNum, kind, log.date, fileName}); !removed)
        return removed;
    return write(m_removeNoteOf, {userNum, kind, log.date, fileName});
}

void HistoryWriter::startLog()
{
    for (const RowRun& run : std::as_const(m_logRuns))
        m_mayHoldUnowned[size_t(run.table)] = true;
    m_logRuns.clear();
    m_logDates.clear();
}

QList<HistoryWriter::TableDate> HistoryWriter::takeLogDates()
{
    return std::exchange(m_logDates, {});
}

DbStatus HistoryWriter::renameLoadedLog(HistoryDayTable table, int userNum, const LoadedLog& log,
                                        const QString& spelling)
{
    if (!m_notesLoadedLogs)
        return {};
    const RowValue kind{QVariant(logKind(table))};
    const RowValue to{QVariant(spelling)};
    const RowValue from{QVariant(log.fileName)};
    if (DbStatus renamed = write(m_renameNote, {to, userNum, kind, log.date, from}); !renamed)
        return renamed;
    return write(m_renameRuns, {to, userNum, kind, log.date, from});
}

bool HistoryWriter::reloadsAll(HistoryDayTable table, int userNum) const
{
    return m_reloadsAll[size_t(table)].contains(userNum);
}

DbStatus HistoryWriter::reloadedAll(HistoryDayTable table, int userNum)
{
    // The list as read stays so for the job: a unit rolled back and run again takes the user off again.
    if (!reloadsAll(table, userNum))
        return {};
    return write(m_reloaded, {userNum, RowValue(QVariant(logKind(table)))});
}

DbStatus HistoryWriter::removeUnownedRows(HistoryDayTable table, int userNum, int date)
{
    for (const RowTable t : rowTablesOf(table)) {
        if (DbStatus removed = removeUnownedRows({t, date}, userNum); !removed)
            return removed;
    }
    return {};
}

DbStatus HistoryWriter::removeUnownedRows(TableDate at, int userNum)
{
    for (const RowRun& run : std::as_const(m_logRuns))
        m_mayHoldUnowned[size_t(run.table)] = true;
    if (!m_mayHoldUnowned[size_t(at.table)])
        return {};
    if (!m_notesLoadedLogs)
        return write(m_removeDayRows[size_t(at.table)], {userNum, at.date});
    if (userNum != m_unownedUser || !m_unownedTables.contains(at.table))
        return write(m_removeUnowned[size_t(at.table)], {userNum, at.date});
    for (const qint64 id : m_unownedRows.value({int(at.table), at.date})) {
        if (DbStatus removed = write(m_removeUnownedRow[size_t(at.table)], {id, userNum, at.date}); !removed)
            return removed;
    }
    return {};
}

DbStatus HistoryWriter::readUnownedRows(HistoryDayTable table, int userNum)
{
    forgetUnownedRows();
    if (!m_notesLoadedLogs)
        return {};
    QHash<std::pair<int, int>, QList<qint64>> rows;
    for (const RowTable t : rowTablesOf(table)) {
        if (!m_mayHoldUnowned[size_t(t)])
            continue;
        QSqlQuery& query = m_unownedOfUser[size_t(t)];
        if (DbStatus ran = Database::run(query, {userNum}); !ran)
            return ran;
        if (const DbStatus read = readRows(query, [&rows, t](const QSqlQuery& q) {
                rows[{int(t), q.value(1).toInt()}].append(q.value(0).toLongLong());
            });
            !read)
            return read;
    }
    m_unownedRows = std::move(rows);
    m_unownedTables = rowTablesOf(table);
    m_unownedUser = userNum;
    return {};
}

void HistoryWriter::forgetUnownedRows()
{
    m_unownedUser = -1;
    m_unownedTables.clear();
    m_unownedRows.clear();
}

DbStatus HistoryWriter::addAlertRow(int userNum, int date, int hourIndex, const AlertValues& values)
{
    std::array<RowValue, 3 + AlertValueCount> row;
    row[0] = userNum;
    row[1] = date;
    row[2] = hourValue(hourIndex);
    for (std::size_t i = 0; i < values.size(); ++i)
        row[3 + i] = values[i];
    return insert(AlertRows, date, row.data(), qsizetype(row.size()));
}

DbStatus HistoryWriter::addActivityRow(const ActivityRow& row)
{
    return insert(ActivityRows, row.date,
                  {row.userNum, row.date, hourValue(row.hourIndex), int(row.appId), int(row.windowId),
                   int(row.projId), int(row.taskId), int(row.keyNum), row.keyCount});
}

DbStatus HistoryWriter::addUserNote(const UserNoteRow& row)
{
    return insert(UserNoteRows, row.date,
                  {row.userNum, row.date, row.hour, row.minute, row.bodyPartId, row.discomfortId, row.noteId});
}

DbStatus HistoryWriter::addProjectNote(const ProjectNoteRow& row)
{
    return insert(ProjectNoteRows, row.date,
                  {row.userNum, row.date, row.hour, row.minute, row.projectId, row.taskId, row.noteId});
}

DbStatus HistoryWriter::addToolUsage(const ToolUsageRow& row)
{
    return insert(ToolRows, row.date, {row.userNum, row.date, row.hour, row.toolId});
}

Expected<int> HistoryWriter::recountErrorKeys(int userNum)
{
    if (DbStatus ran = Database::run(m_recountErrorKeys, {userNum, BackspaceKey, DeleteKey, userNum}); !ran)
        return Status(ran);
    const int changed = m_recountErrorKeys.numRowsAffected();
    m_rowsWritten += std::max(changed, 0);
    m_recountErrorKeys.finish();
    return changed;
}

Expected<HistoryReader> HistoryReader::open(const QString& netDir)
{
    auto db = Database::openReadOnly(databasePath(netDir, HistoryDbFileName));
    if (!db)
        return db.status();
    return HistoryReader(std::move(db).value());
}

Status HistoryReader::prepared(std::optional<QSqlQuery>& statement, const QString& sql)
{
    if (statement)
        return {};
    auto query = m_db.prepare(sql);
    if (!query)
        return query.status();
    statement = std::move(query).value();
    return {};
}

bool HistoryReader::exists(const QString& netDir)
{
    return lookAtName(databasePath(netDir, HistoryDbFileName), LinkAtName::Follow).file();
}

Expected<QList<int>> HistoryReader::userDays(int userNum)
{
    if (Status ready =
            prepared(m_userDays,
                     u"SELECT DISTINCT Data_Date FROM AlertSystem WHERE User_Num = ? ORDER BY Data_Date"_s);
        !ready)
        return ready;
    QSqlQuery& query = *m_userDays;
    if (DbStatus ran = Database::run(query, {userNum}); !ran)
        return Status(ran);
    QList<int> days;
    if (const DbStatus read =
            readRows(query, [&](const QSqlQuery& q) { days.append(q.value(0).toInt()); });
        !read)
        return Status(read);
    return days;
}

Expected<QHash<int, DayTotals>> HistoryReader::dayTotals(int userNum, const QList<int>& days)
{
    QHash<int, DayTotals> rows;
    if (days.isEmpty())
        return rows;
    // The days go in as one bound JSON array of numbers; the rows are found through the user's
    // index and mapped back by their date.
    static const QString sql = [] {
        QStringList values;
        const QList<FieldDef>& fields = table(u"AlertSystem"_s).fields;
        for (qsizetype i = 3; i < fields.size(); ++i)
            values << fields[i].name;
        return u"SELECT Data_Date, %1 FROM AlertSystem WHERE User_Num = ? AND Data_Hour = '00' "
               u"AND Data_Date IN (SELECT value FROM json_each(?))"_s.arg(values.join(u", "_s));
    }();
    if (Status ready = prepared(m_dayTotals, sql); !ready)
        return ready;
    QSqlQuery& query = *m_dayTotals;
    QStringList numbers;
    for (int day : days)
        numbers << QString::number(day);
    const QString list = u'[' + numbers.join(u',') + u']';
    if (DbStatus ran = Database::run(query, {userNum, list}); !ran)
        return Status::failure(u"%1: %2"_s.arg(QDir::toNativeSeparators(m_db.path()), ran.error()));
    rows.reserve(days.size());
    const DbStatus read = readRows(query, [&](const QSqlQuery& q) {
        const int day = q.value(0).toInt();
        if (rows.contains(day))
            return;
        DayTotals& row = rows[day];
        for (int i = 0; i < AlertValueCount; ++i) {
            const QVariant v = q.value(i + 1);
            if (v.isNull())
                row.nullValues |= quint64(1) << i;
            else
                row.values[size_t(i)] = v.toLongLong();
        }
    });
    if (!read)
        return Status(read);
    return rows;
}

const QList<HistoryTable>& historyTables()
{
    static const QList<HistoryTable> tables = makeTables();
    return tables;
}

namespace {

Status separateHistoryFile(const QString& path)
{
    return checkSeparateDatabase(path, SiteDatabase::History, SiteDatabases::aroundFile(path, MasterDbFileName));
}

} // namespace

Expected<Database> openHistoryForWriting(const QString& path, DbErrorKind* failureKind)
{
    if (const Status separate = separateHistoryFile(path); !separate) {
        if (failureKind)
            *failureKind = DbErrorKind::Failed;
        return separate;
    }
    return Database::openForWriting(path, DatabaseKind::History, failureKind);
}

Status CreateHistoryDatabase(const QString& path)
{
    if (const Status separate = separateHistoryFile(path); !separate)
        return separate;
    return Database::createReplacing(path, [](Database& db) -> Status {
        Transaction t(db);
        for (const HistoryTable& table : historyTables()) {
            if (Status made = createTable(db, table); !made)
                return made;
        }
        for (const HistoryReadIndex& index : historyReadIndexes()) {
            if (DbStatus made = db.exec(index.sql); !made)
                return made;
        }
        if (Status made = createLoadedLogs(db); !made)
            return made;
        if (DbStatus made = db.exec(logsToReloadSql()); !made)
            return made;
        return t.commit();
    }, DatabaseKind::History);
}

Expected<QHash<int, QSet<int>>> historyUserDays(Database& db, HistoryDayTable table)
{
    QHash<int, QSet<int>> days;
    const DbStatus read = selectRows(db, table == HistoryDayTable::AlertSystem
                                            ? u"SELECT DISTINCT User_Num, Data_Date FROM AlertSystem"_s
                                            : u"SELECT DISTINCT User_Num, Data_Date FROM ActivitySystem"_s,
                                        {}, [&](const QSqlQuery& q) {
                                            days[q.value(0).toInt()].insert(q.value(1).toInt());
                                        });
    if (!read)
        return Status(read);
    return days;
}

} // namespace qv
