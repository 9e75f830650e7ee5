/*
 * Defines the SQLite history database: the layout of its tables, its creation, its read indexes,
 * and the LoadedLogs notes that record which rowid runs each loaded log wrote. Writes go through
 * HistoryWriter, which prepares its statements once in open and binds values straight to the
 * engine through RowStatement. As rows are inserted it folds their rowids into runs per table, and
 * noteLoadedLog stores them, varint-encoded, in a note's Row_Runs. Removing a log, or the rows no
 * log owns, deletes exactly those runs, restricted to the user. A file whose notes are in an
 * earlier form must pass AddLoadedLogsTable before HistoryWriter::open accepts it; HistoryReader
 * reads a read-only copy for day totals.
 */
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

// A Long field is declared with size 4; integerField gives size 2, and textField takes the size it
// is asked for.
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

// Builds the 41 fields of AlertSystem: the three day fields, then for Key and for Mouse fifteen
// level counters, kind by kind with levels 1 to 5 inside each kind (Key_L1_Given to Key_L5_Given,
// then Key_L1_Taken and so on). Each device's minutes and count follow its counters, and four more
// counters come last.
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

// The index is plain, not unique, and named User_Num_Ix. Every such table shares that name, so
// makeTables puts the table's name in front of it.
HistoryTable userNumTable(const QString& name, QList<FieldDef> fields)
{
    return {name, std::move(fields), u"User_Num_Ix"_s, u"User_Num"_s, false};
}

// A name list: indexed, primary and unique, on its name, or plainly on its id.
HistoryTable nameListTable(NameList list, bool indexedOnName)
{
    const NameListDef& def = nameListDef(list);
    FieldDef name = textField(def.nameColumn, 255);
    // The name column is required only where the unique index, and so the key, is on the name.
    name.required = indexedOnName;
    const QString& indexed = indexedOnName ? def.nameColumn : def.idColumn;
    return {def.table, {integerField(def.idColumn), name}, indexed + u"_Ix"_s, indexed, indexedOnName};
}

// The list's order is the order CreateHistoryDatabase creates the tables in; historyTables builds
// it only once.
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
    // Example: the five User_Num tables all carry User_Num_Ix, so each index is renamed, for
    // instance to AlertSystem_User_Num_Ix. An index name that no other table uses stays as it is.
    for (const HistoryTable& t : tables)
        ++uses[t.indexName];
    for (HistoryTable& t : tables) {
        if (uses.value(t.indexName) > 1)
            t.indexName = t.name + u'_' + t.indexName;
    }
    return tables;
}

// Columns come from columnSql in field order, then the table's one index is made. A failed CREATE
// TABLE returns before the index is tried.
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

// Precondition: name is one of the historyTables names, as every call here passes a fixed one; the
// search result is not checked.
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
    // There is one "?" per field, so the values HistoryWriter::insert binds must come in the
    // table's field order.
    QStringList marks(names.size(), u"?"_s);
    return u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(tableName, names.join(u", "_s), marks.join(u", "_s));
}

// The counters are the AlertSystem fields from index 3 on, past User_Num, Data_Date and Data_Hour.
// The same list is what dayTotals selects, so the covering index answers it alone. Both indexes
// use IF NOT EXISTS, so running one again changes nothing.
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

// LoadedLogs in its present form, under the name given: one row per log kind, user, day and file,
// kept in that order, so that a user's notes of one kind lie together and a note is found by its
// key without an index of its own. File_Name is a log's name as it was spelt when it was noted, kept
// apart by its spelling (no COLLATE NOCASE): two logs whose names differ only in letter case, both in
// the folder, are two logs, each with its own note. Which note is a listed log's, a note of another
// spelling of its name included, is decided by the loading job alone (see placeLogs); the statements
// here take a note's own spelling as it is stored.
QString loadedLogsSql(const QString& name)
{
    // WITHOUT ROWID keeps the rows in primary-key order themselves. Log_Kind compares without
    // letter case, so a kind stored in lower case meets the upper-case one on the same key.
    return u"CREATE TABLE %1 (User_Num INTEGER NOT NULL, Log_Kind TEXT(3) COLLATE NOCASE NOT NULL, "
           // Spelling: a note's name as it was spelt (see above), one note per spelling of a day.
           u"Data_Date INTEGER NOT NULL, File_Name TEXT(255) NOT NULL, File_Size INTEGER NOT NULL, "
           u"File_Modified INTEGER NOT NULL, Checksum INTEGER NOT NULL, Row_Runs BLOB NOT NULL, "
           u"PRIMARY KEY (Log_Kind, User_Num, Data_Date, File_Name)) WITHOUT ROWID"_s.arg(name);
}

// The five tables a log's rows go to, in HistoryWriter::RowTable order.
const std::array<QString, HistoryWriter::RowTableCount>& rowTableNames()
{
    // Indexed by HistoryWriter::RowTable, so rowTableNames()[size_t(t)] names table t, and this
    // order must follow that enum.
    static const std::array<QString, HistoryWriter::RowTableCount> names = {
        u"AlertSystem"_s, u"ActivitySystem"_s, u"UserNotes"_s, u"ProjectNotes"_s, u"QVSystemUsage"_s};
    return names;
}

// The tables a log of the kind writes to, the table whose rows mark its day first.
QList<HistoryWriter::RowTable> rowTablesOf(HistoryDayTable table)
{
    // Alert logs write alert rows, tool usage and user notes; activity logs write activity rows
    // and project notes. Each list starts with the table markRows picks.
    if (table == HistoryDayTable::AlertSystem)
        return {HistoryWriter::AlertRows, HistoryWriter::ToolRows, HistoryWriter::UserNoteRows};
    return {HistoryWriter::ActivityRows, HistoryWriter::ProjectNoteRows};
}

HistoryWriter::RowTable markRows(HistoryDayTable table)
{
    return table == HistoryDayTable::AlertSystem ? HistoryWriter::AlertRows : HistoryWriter::ActivityRows;
}

const QString& logsToReloadSql()
{
    // IF NOT EXISTS lets AddLogsToReload and CreateHistoryDatabase run it on a file that already
    // has the table. The key keeps one row per user and kind.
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

// The name of the note of no file, which holds the rows of a user's day of one kind that no noted
// log is known to have written.
const QString NoFile = u""_s;

// Sets Error_Keys of every AlertSystem row of a user afresh (see HistoryWriter::recountDayErrorKeys).
QString userErrorKeysSql()
{
    // Binds user, Backspace key, Delete key, then the user again. Each hour's Key_Count sum of
    // those two keys on rows with App_Id -1 is capped at 32767, the qint16 maximum, and an alert
    // hour without such rows gets 0. IS NOT skips rows that already hold the value, NULL included.
    // Example: 40000 presses in hour "09" set that hour's Error_Keys to 32767.
    return u"UPDATE AlertSystem SET Error_Keys = counted.n "
           u"FROM (SELECT a.rowid AS id, MIN(COALESCE(t.n, 0), %1) AS n FROM AlertSystem a "
           u"LEFT JOIN (SELECT Data_Date, Data_Hour, SUM(Key_Count) AS n FROM ActivitySystem "
           u"WHERE User_Num = ? AND App_Id = -1 AND Key_Num IN (?, ?) GROUP BY Data_Date, Data_Hour) t "
           u"ON t.Data_Date = a.Data_Date AND t.Data_Hour = a.Data_Hour WHERE a.User_Num = ?) counted "
           u"WHERE AlertSystem.rowid = counted.id AND AlertSystem.Error_Keys IS NOT counted.n"_s.arg(
               std::numeric_limits<qint16>::max());
}

// Which form the notes of loaded logs of a file have.
struct NotesForm
{
    bool logs = false;    // it has LoadedLogs
    bool present = false; // in the present form (with Row_Runs)
    bool rows = false;    // it has LoadedLogRows, where an earlier form kept the runs
};

// Both tables are looked up in one sqlite_master query. Only when LoadedLogs exists are its
// columns searched for Row_Runs, so present stays false without it.
Expected<NotesForm> notesForm(Database& db)
{
    NotesForm form;
    if (const DbStatus read = selectRows(db, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name IN (?, ?)"_s,
                                         {LoadedLogsTableName, LoadedLogRowsTableName},
                                         [&](const QSqlQuery& q) {
                                             if (q.value(0).toString() == LoadedLogsTableName)
                                                 form.logs = true;
                                             else
                                                 form.rows = true;
                                         });
        !read)
        return Status(read);
    if (form.logs) {
        const auto columns = db.columns(LoadedLogsTableName);
        if (!columns)
            return columns.status();
        form.present = std::any_of(columns->cbegin(), columns->cend(),
                                   [](const Database::ColumnInfo& c) { return c.name == u"Row_Runs"_s; });
    }
    return form;
}

// Brings the notes of an earlier form into the present one: tells the work done in steps.
class NotesUpgrade
{
public:
    // The progress function is kept by reference and must outlive run(). In AddLoadedLogsTable the
    // upgrade lives only for the statement that runs it.
    NotesUpgrade(Database& db, const NotesForm& form, const std::function<void(int)>& progress)
        : m_db(db), m_form(form), m_progress(progress)
    {
    }

    // The old LoadedLogs is renamed aside first so the new table can take its name. Notes already
    // in the present form are copied as they are. Otherwise the steps are counted, old notes
    // converted, rows no note holds given notes of no file, and error keys recounted. The old
    // tables are dropped last, after everything has been read from them.
    Status run()
    {
        const QString earlier = u"LoadedLogs_Earlier"_s;
        if (m_form.logs) {
            if (DbStatus renamed = m_db.exec(u"ALTER TABLE LoadedLogs RENAME TO "_s + earlier); !renamed)
                return renamed;
        }
        if (DbStatus made = m_db.exec(loadedLogsSql(LoadedLogsTableName)); !made)
            return made;
        if (m_form.present) {
            // Only an older program's LoadedLogRows beside the present notes: it could note nothing.
            if (DbStatus copied = m_db.exec(u"INSERT INTO LoadedLogs SELECT User_Num, Log_Kind, Data_Date, "
                                            u"File_Name, File_Size, File_Modified, Checksum, Row_Runs FROM "_s +
                                            earlier);
                !copied)
                return copied;
        } else {
            if (Status counted = countSteps(earlier); !counted)
                return counted;
            if (m_form.logs) {
                if (Status converted = convertNotes(earlier); !converted)
                    return converted;
            }
            // The alert kind goes first, matching m_users[0].
            for (const HistoryDayTable kind : {HistoryDayTable::AlertSystem, HistoryDayTable::ActivitySystem}) {
                if (Status noted = noteUnownedRows(kind); !noted)
                    return noted;
            }
            if (Status counted = recountErrorKeys(); !counted)
                return counted;
        }
        if (m_form.logs) {
            if (DbStatus dropped = m_db.exec(u"DROP TABLE "_s + earlier); !dropped)
                return dropped;
        }
        if (m_form.rows) {
            if (DbStatus dropped = m_db.exec(u"DROP TABLE "_s + LoadedLogRowsTableName); !dropped)
                return dropped;
        }
        // The final report is 100 whatever the count, also when no step was counted.
        report(m_steps);
        return {};
    }

private:
    void report(qint64 done)
    {
        // The percent is done over the counted total, capped at 100, and 100 when nothing was
        // counted. done only grows, so the function is called at most 101 times. Example: with 250
        // steps, step 3 gives 1 percent.
        const int percent = m_steps > 0 ? int(std::min<qint64>(100, done * 100 / m_steps)) : 100;
        if (m_progress && percent != m_shown) {
            m_shown = percent;
            m_progress(percent);
        }
    }
    void step() { report(++m_done); }

    // The distinct users with rows in a table, in the engine's order.
    Expected<QList<int>> usersOf(const QString& table)
    {
        QList<int> users;
        if (const DbStatus read = selectRows(m_db, u"SELECT DISTINCT User_Num FROM %1"_s.arg(table), {},
                                             [&](const QSqlQuery& q) { users.append(q.value(0).toInt()); });
            !read)
            return Status(read);
        return users;
    }

    // The steps: every earlier note, and every user of each kind's tables and of AlertSystem.
    Status countSteps(const QString& earlier)
    {
        if (m_form.logs) {
            const auto notes = m_db.value(u"SELECT count(*) FROM "_s + earlier);
            if (!notes)
                return notes.status();
            m_steps += notes->toLongLong();
        }
        // Each kind's users from all of its row tables are merged and sorted, so noteUnownedRows
        // visits each user once, in ascending order. m_users gets the alert kind's list first.
        for (const HistoryDayTable kind : {HistoryDayTable::AlertSystem, HistoryDayTable::ActivitySystem}) {
            QSet<int> users;
            for (const HistoryWriter::RowTable t : rowTablesOf(kind)) {
                const auto of = usersOf(rowTableNames()[size_t(t)]);
                if (!of)
                    return of.status();
                for (const int user : *of)
                    users.insert(user);
            }
            QList<int> sorted(users.cbegin(), users.cend());
            std::sort(sorted.begin(), sorted.end());
            m_steps += sorted.size();
            m_users.append(std::move(sorted));
        }
        // AlertSystem's users alone count one step each for recountErrorKeys. Example: 10 old
        // notes, 4 alert-kind users, 3 activity-kind users and 4 alert users make 21 steps.
        const auto alertUsers = usersOf(u"AlertSystem"_s);
        if (!alertUsers)
            return alertUsers.status();
        m_alertUsers = *alertUsers;
        m_steps += m_alertUsers.size();
        // 0 is shown before the long work starts.
        report(0);
        return {};
    }

    // The earlier notes, each with the runs of the tables of its kind that it had.
    Status convertNotes(const QString& earlier)
    {
        // The kind is upper-cased below, so two old notes whose Log_Kind differs only in case take
        // one key, and OR REPLACE keeps the one read later.
        auto insert = RowStatement::prepare(m_db, insertNoteSql());
        if (!insert)
            return insert.status();
        std::optional<QSqlQuery> runsOf;
        // LoadedLogRows is queried only when it exists; without it every converted note gets no
        // runs.
        if (m_form.rows) {
            // Spelling: the runs of a note of the earlier form, by its stored spelling.
            auto prepared = m_db.prepare(u"SELECT Table_Name, First_Row, Last_Row FROM LoadedLogRows WHERE "
                                         u"User_Num = ? AND Log_Kind = ? AND Data_Date = ? AND File_Name = ?"_s);
            if (!prepared)
                return prepared.status();
            runsOf = std::move(prepared).value();
        }
        auto notes = m_db.prepare(u"SELECT User_Num, Log_Kind, Data_Date, File_Name, File_Size, File_Modified, "
                                  u"Checksum FROM "_s +
                                  earlier);
        if (!notes)
            return notes.status();
        if (DbStatus ran = Database::run(notes.value()); !ran)
            return ran;
        Status failure;
        const DbStatus read = readRows(notes.value(), [&](const QSqlQuery& q) {
            // readRows runs to the end, so after the first failure the remaining rows are skipped;
            // that first failure is what is returned.
            if (!failure)
                return;
            // Any kind other than the activity extension is taken as the alert kind.
            const QString kind = q.value(1).toString().toUpper();
            const HistoryDayTable table =
                kind == ActivityLogExtension ? HistoryDayTable::ActivitySystem : HistoryDayTable::AlertSystem;
            QList<HistoryWriter::RowRun> runs;
            if (runsOf) {
                const QVariantList key{q.value(0), q.value(1), q.value(2), q.value(3)};
                if (DbStatus ran = Database::run(*runsOf, key); !ran) {
                    failure = ran;
                    return;
                }
                const QList<HistoryWriter::RowTable> tables = rowTablesOf(table);
                // A run is kept only when its table is one that the note's kind writes; runs
                // naming other tables are dropped.
                if (DbStatus runsRead = readRows(*runsOf, [&](const QSqlQuery& r) {
                        const QString name = r.value(0).toString();
                        for (const HistoryWriter::RowTable t : tables) {
                            if (rowTableNames()[size_t(t)] == name)
                                runs.append({t, r.value(1).toLongLong(), r.value(2).toLongLong()});
                        }
                    });
                    !runsRead) {
                    failure = runsRead;
                    return;
                }
            }
            // The old note's size, modified time and checksum carry over, with its runs encoded
            // into Row_Runs.
            const Expected<int> written =
                insert.value().run({q.value(0).toInt(), RowValue(QVariant(kind)), q.value(2).toInt(), RowValue(q.value(3)),
                             q.value(4).toLongLong(), q.value(5).toLongLong(), q.value(6).toLongLong(),
                             RowValue::bytes(HistoryWriter::encodeRuns(runs))});
            if (!written)
                failure = written.status();
            // Each old note is one step.
            step();
        });
        if (!read)
            return read;
        return failure;
    }

    // The rows of a kind that no earlier note's run holds (every row, without LoadedLogRows) go to
    // the note of no file of their user and date, user by user.
    Status noteUnownedRows(HistoryDayTable kind)
    {
        auto insert = RowStatement::prepare(m_db, insertNoteSql());
        if (!insert)
            return insert.status();
        const QString kindText = logKind(kind);
        // There is one prepared query per table of the kind, each run again for every user.
        std::vector<std::pair<HistoryWriter::RowTable, QSqlQuery>> rowsOf;
        for (const HistoryWriter::RowTable t : rowTablesOf(kind)) {
            const QString& name = rowTableNames()[size_t(t)];
            // A row id is in one run at most, so the run that may hold a row is the one with the
            // highest First_Row not above it.
            const QString owned =
                m_form.rows ? u" AND NOT COALESCE((SELECT r.Last_Row >= %1.rowid AND r.Log_Kind = '%2' FROM "
                              u"LoadedLogRows r WHERE r.Table_Name = '%1' AND r.First_Row <= %1.rowid ORDER BY "
                              u"r.First_Row DESC LIMIT 1), 0)"_s.arg(name, kindText)
                            : QString();
            // Rows come in rowid order, so consecutive ids of one table and day fold into one run
            // below.
            auto query = m_db.prepare(
                u"SELECT Data_Date, rowid FROM %1 WHERE User_Num = ?%2 ORDER BY rowid"_s.arg(name, owned));
            if (!query)
                return query.status();
            rowsOf.emplace_back(t, std::move(query).value());
        }
        // Index 0 holds the alert kind's users, as countSteps filled m_users.
        const QList<int> users = m_users.at(kind == HistoryDayTable::AlertSystem ? 0 : 1);
        for (const int user : users) {
            // Per user, date maps to runs. Example: AlertSystem rows 5, 6, 7 and 9 of one date
            // give runs 5–7 and 9–9.
            std::map<int, QList<HistoryWriter::RowRun>> runsOfDay;
            for (auto& [t, query] : rowsOf) {
                if (DbStatus ran = Database::run(query, {user}); !ran)
                    return ran;
                const HistoryWriter::RowTable table = t;
                if (DbStatus read = readRows(query, [&](const QSqlQuery& q) {
                        QList<HistoryWriter::RowRun>& runs = runsOfDay[q.value(0).toInt()];
                        const qint64 id = q.value(1).toLongLong();
                        // A run grows only when the day's last run is of this table and the id
                        // follows it. The tables are read one after another, so rows of different
                        // tables never share a run.
                        if (!runs.isEmpty() && runs.last().table == table && runs.last().last + 1 == id)
                            runs.last().last = id;
                        else
                            runs.append({table, id, id});
                    });
                    !read)
                    return read;
            }
            // One note of no file per day, with 0 for size, modified time and checksum.
            for (const auto& [date, runs] : runsOfDay) {
                const Expected<int> written =
                    insert.value().run({user, RowValue(QVariant(kindText)), date, RowValue(QVariant(NoFile)), 0, 0, 0,
                                 RowValue::bytes(HistoryWriter::encodeRuns(runs))});
                if (!written)
                    return written.status();
            }
            // One step per user, as countSteps counted them.
            step();
        }
        return {};
    }

    // An earlier form counted the error keys in a pass of its own that a stopped job may not have
    // reached: they are counted afresh, user by user.
    Status recountErrorKeys()
    {
        auto recount = m_db.prepare(userErrorKeysSql());
        if (!recount)
            return recount.status();
        // finish() ends the statement after each user's run, before it is bound again.
        for (const int user : std::as_const(m_alertUsers)) {
            if (DbStatus ran = Database::run(recount.value(), {user, BackspaceKey, DeleteKey, user}); !ran)
                return ran;
            recount.value().finish();
            step();
        }
        return {};
    }

    static QString insertNoteSql()
    {
        return u"INSERT OR REPLACE INTO LoadedLogs (User_Num, Log_Kind, Data_Date, File_Name, File_Size, "
               u"File_Modified, Checksum, Row_Runs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s;
    }

    Database& m_db;
    NotesForm m_form;
    // A reference: the function passed to the constructor must outlive the upgrade.
    const std::function<void(int)>& m_progress;
    QList<QList<int>> m_users; // of each kind's tables, alert kind first
    QList<int> m_alertUsers;
    // m_steps is the total from countSteps, m_done counts step() calls, and m_shown is the last
    // percent reported; it starts at -1 so that 0 is reported.
    qint64 m_steps = 0;
    qint64 m_done = 0;
    int m_shown = -1;
};

} // namespace

// True only for the present form with no LoadedLogRows left beside it, the one form
// HistoryWriter::open accepts.
Expected<bool> hasLoadedLogsTable(Database& db)
{
    const auto form = notesForm(db);
    if (!form)
        return form.status();
    return form->logs && form->present && !form->rows;
}

namespace {

// Whether sqlite_master lists a table of that name.
Expected<bool> hasTable(Database& db, const QString& name)
{
    const auto found = db.value(u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"_s, {name});
    if (!found)
        return found.status();
    return found->toInt() > 0;
}

// Whether the tables of a kind hold rows no noted log wrote: every row, in a file without notes;
// rows beyond those the runs hold, in one whose runs are kept in LoadedLogRows; in the present form,
// those of the notes of no file.
Expected<bool> holdsUnownedRows(Database& db, HistoryDayTable table)
{
    const auto form = notesForm(db);
    if (!form)
        return form.status();
    // In the present form, any note of no file of the kind means rows no log owns.
    if (form->logs && form->present && !form->rows) {
        const auto unowned = db.value(
            // Spelling: the note of no file has the empty name.
            u"SELECT EXISTS (SELECT 1 FROM %1 WHERE Log_Kind = ? AND File_Name = '')"_s.arg(LoadedLogsTableName),
            {logKind(table)});
        if (!unowned)
            return unowned.status();
        return unowned->toBool();
    }
    for (const HistoryWriter::RowTable t : rowTablesOf(table)) {
        const QString& name = rowTableNames()[size_t(t)];
        // With LoadedLogRows, a table holds unowned rows when it has more rows than its runs
        // cover. Example: 100 rows against runs 1–60 and 61–90 cover 90, so the answer is true.
        // Without any notes, any row at all counts.
        const auto unowned =
            form->rows ? db.value(u"SELECT (SELECT count(*) FROM %1) > (SELECT COALESCE(SUM(Last_Row - First_Row + "
                                  u"1), 0) FROM %2 WHERE Table_Name = ?)"_s.arg(name, LoadedLogRowsTableName),
                                  {name})
                       : db.value(u"SELECT EXISTS (SELECT 1 FROM %1)"_s.arg(name));
        if (!unowned)
            return unowned.status();
        if (unowned->toBool())
            return true;
    }
    return false;
}

// The users whose rows of a kind may belong to no log: in the present form those with a note of no
// file; in an earlier form every user with rows in the tables of the kind.
Expected<QSet<int>> usersWithUnownedRows(Database& db, HistoryDayTable table)
{
    const auto form = notesForm(db);
    if (!form)
        return form.status();
    QSet<int> users;
    const auto add = [&users](const QSqlQuery& q) { users.insert(q.value(0).toInt()); };
    // The present form reads the users straight from the notes of no file.
    if (form->logs && form->present && !form->rows) {
        if (const DbStatus read = selectRows(db,
                                             // Spelling: the note of no file has the empty name.
                                             u"SELECT DISTINCT User_Num FROM %1 WHERE Log_Kind = ? AND File_Name = ''"_s
                                                 .arg(LoadedLogsTableName),
                                             {logKind(table)}, add);
            !read)
            return Status(read);
        return users;
    }
    // UNION drops duplicate users across the kind's tables.
    QStringList each;
    for (const HistoryWriter::RowTable t : rowTablesOf(table))
        each << u"SELECT DISTINCT User_Num FROM %1"_s.arg(rowTableNames()[size_t(t)]);
    if (const DbStatus read = selectRows(db, each.join(u" UNION "_s), {}, add); !read)
        return Status(read);
    return users;
}

// Both kinds, alert first; AddLogsToReload, HistoryWriter::open and removeUnownedRows walk them in
// this order.
constexpr HistoryDayTable DayTables[] = {HistoryDayTable::AlertSystem, HistoryDayTable::ActivitySystem};

} // namespace

// Once LogsToReload exists, its rows of the kind are the answer. Without it the users come from
// rows no log owns, and a kind whose tables hold no such row gives an empty set.
Expected<QSet<int>> usersToReload(Database& db, HistoryDayTable table)
{
    const auto listed = hasTable(db, LogsToReloadTableName);
    if (!listed)
        return listed.status();
    if (!*listed) {
        const auto unowned = holdsUnownedRows(db, table);
        if (!unowned)
            return unowned.status();
        return *unowned ? usersWithUnownedRows(db, table) : Expected<QSet<int>>(QSet<int>());
    }
    QSet<int> users;
    if (const DbStatus read =
            selectRows(db, u"SELECT User_Num FROM %1 WHERE Log_Kind = ?"_s.arg(LogsToReloadTableName),
                       {logKind(table)}, [&users](const QSqlQuery& q) { users.insert(q.value(0).toInt()); });
        !read)
        return Status(read);
    return users;
}

// Users of both kinds are collected before the table is made: once it exists usersToReload reads
// it, and an empty new table would list nobody. INSERT OR IGNORE leaves a user and kind listed
// only once.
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

// Returns at once for a file already in the present form. Otherwise the whole upgrade runs inside
// one transaction, and each failure is worded with the table's name.
Status AddLoadedLogsTable(Database& db, const std::function<void(int percent)>& progress)
{
    const auto form = notesForm(db);
    if (!form)
        return form.status();
    if (form->logs && form->present && !form->rows)
        return {};
    const auto failed = [](const QString& why) {
        return Status::failure(u"The table %1 could not be brought to its present form: %2"_s.arg(LoadedLogsTableName, why));
    };
    Transaction t(db);
    if (!t.begun())
        return failed(t.begun().error());
    if (Status upgraded = NotesUpgrade(db, *form, progress).run(); !upgraded)
        return failed(upgraded.error());
    if (DbStatus committed = t.commit(); !committed)
        return failed(committed.error());
    return {};
}

quint64 logChecksum(QByteArrayView bytes)
{
    // Each step is one-to-one in the word and in the state before it, so a change in one word
    // reaches the end; the length goes in first, so a prefix differs from the whole.
    constexpr quint64 Spread = 0x9E3779B97F4A7C15ull;
    constexpr quint64 Mix = 0xC2B2AE3D27D4EB4Full;
    // The seed takes the byte count, so inputs of different length start from different states.
    quint64 sum = Mix ^ quint64(bytes.size());
    const auto step = [&sum](quint64 word) { sum = std::rotl(sum ^ (word * Spread), 31) * Mix; };
    const char* at = bytes.data();
    // Full 8-byte words are read little-endian, so the sum is the same on any byte order.
    const qsizetype words = bytes.size() / 8;
    for (qsizetype i = 0; i < words; ++i, at += 8)
        step(qFromLittleEndian<quint64>(at));
    // A tail of 1 to 7 bytes is packed with its first byte lowest, as a little-endian read would
    // give. Example: bytes a, b, c give c<<16 | b<<8 | a, fed as one last word.
    if (const qsizetype rest = bytes.size() % 8; rest > 0) {
        quint64 word = 0;
        for (qsizetype i = rest - 1; i >= 0; --i)
            word = (word << 8) | quint8(at[i]);
        step(word);
    }
    // The closing shifts and multiply carry the high bits into the low ones.
    sum ^= sum >> 33;
    sum *= Spread;
    sum ^= sum >> 29;
    return sum;
}

const QList<HistoryReadIndex>& historyReadIndexes()
{
    // Built on the first call and kept.
    static const QList<HistoryReadIndex> indexes = makeReadIndexes();
    return indexes;
}

// Indexes are matched by name only, so an index that has a listed name counts as present whatever
// its columns.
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
    // Engine steps between calls of the handler.
    static constexpr int StepsPerCall = 20000;

    // A null handle sets no handler. SQLite keeps one progress handler per connection, so a second
    // watch on the same connection replaces this one's, and either destructor clears it.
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
    // Each call adds StepsPerCall, so the count passed grows by 20000 each time. Returning 0 lets
    // the statement go on, while SQLite interrupts it on a non-zero value.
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

// The Qt SQLite driver hands its connection as a QVariant whose type is named "sqlite3*". No
// driver or another type gives nullptr, and progress then moves only between indexes.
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
    // max(rowid) stands in for the row count. On an empty table it is NULL, read as 0, so
    // expectedSteps becomes 1.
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
        // Each missing index gets an equal share of the 100. While it builds, the percent stays
        // inside that share, at most share - 1, and reaches the next base only once the index is
        // done. Example: two missing indexes and 1000 rows expect 12000 steps; at 20000 steps the
        // first shows 20000*50/12000 = 83, capped at 49, then 50 after its commit.
        const int base = done * 100 / std::max(1, total);
        const int share = 100 / std::max(1, total);
        const StepWatch watch(sqliteHandle(db), [&](qint64 steps) {
            report(base + int(std::min<qint64>(share - 1, steps * share / expectedSteps)));
        });
        // Each index commits on its own, so indexes committed before a later failure stay in the
        // file.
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

// Two digits, zero-padded: 7 gives "07" and 24 gives "24".
QString dataHour(int hourIndex)
{
    return u"%1"_s.arg(hourIndex, 2, 10, QChar(u'0'));
}

namespace {

// Data_Hour of the hour indexes 0 to 24, as RowValue constants.
RowValue hourValue(int hourIndex)
{
    // The 25 texts live for the whole program, which RowValue::constant and its SQLITE_STATIC
    // binding need.
    static const std::array<QByteArray, 25> hours = [] {
        std::array<QByteArray, 25> texts;
        for (int h = 0; h < int(texts.size()); ++h)
            texts[std::size_t(h)] = dataHour(h).toLatin1();
        return texts;
    }();
    // An index outside 0 to 24 is bound as ordinary text instead.
    if (hourIndex < 0 || hourIndex >= int(hours.size()))
        return RowValue(QVariant(dataHour(hourIndex)));
    return RowValue::constant(hours[std::size_t(hourIndex)].constData());
}

} // namespace

// A null QVariant leaves the default kind. Strings go as UTF-8 text, byte arrays as blobs, and
// every other type through toLongLong as an integer.
RowValue::RowValue(const QVariant& value)
{
    if (value.isNull())
        return;
    if (value.typeId() == QMetaType::QString) {
        m_kind = Kind::Text;
        m_text = value.toString().toUtf8();
    } else if (value.typeId() == QMetaType::QByteArray) {
        m_kind = Kind::Blob;
        m_text = value.toByteArray();
    } else {
        m_kind = Kind::Integer;
        m_integer = value.toLongLong();
    }
}

RowValue RowValue::bytes(QByteArray value)
{
    RowValue result;
    result.m_kind = Kind::Blob;
    result.m_text = std::move(value);
    return result;
}

// The text is not copied; it must stay valid for as long as the value may be bound.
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

// The statement is prepared straight on the connection's handle. SQLITE_PREPARE_PERSISTENT tells
// SQLite it will be run many times.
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
    // The database's kind is proved once per statement, before its first write; a failed proof is
    // tried again on the next run.
    if (!m_kindProved) {
        if (const DbStatus proved = m_db->proveKindBeforeWrite(); !proved)
            return Status(proved);
        m_kindProved = true;
    }
    clearDatabaseFileRefusal();
    int code = SQLITE_OK;
    // Value i is bound to parameter i + 1, and binding stops at the first error code.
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
        case RowValue::Kind::Blob:
            code = sqlite3_bind_blob(statement, i + 1, v.m_text.constData(), int(v.m_text.size()),
                                     SQLITE_TRANSIENT);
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
        // The statement is reset on both paths, ready for the next run, which binds every value
        // again.
        sqlite3_reset(statement);
        return failed;
    }
    // sqlite3_changes gives the rows changed by the latest INSERT, UPDATE or DELETE on the
    // connection, here the step just taken.
    const int changed = sqlite3_changes(handle);
    sqlite3_reset(statement);
    return changed;
}

qint64 RowStatement::lastInsertRowid() const
{
    // The value is connection-wide, so insert reads it straight after its own write.
    return m_statement ? sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement.get())) : 0;
}

// Each run becomes one table byte, then two unsigned base-128 numbers, low seven bits first, with
// the top bit set on every byte but a number's last: the first rowid, and the count of rows past
// it. Example: table 0 with rows 300–302 gives 00, AC 02, 02.
QByteArray HistoryWriter::encodeRuns(const QList<RowRun>& runs)
{
    QByteArray bytes;
    const auto number = [&bytes](quint64 value) {
        do {
            const quint8 low = value & 0x7f;
            value >>= 7;
            bytes.append(char(value ? low | 0x80 : low));
        } while (value);
    };
    for (const RowRun& run : runs) {
        bytes.append(char(run.table));
        number(quint64(run.first));
        // Storing last - first keeps lengths short: a run of a single row stores a length of one
        // byte.
        number(quint64(run.last - run.first));
    }
    return bytes;
}

// Gives nullopt for a number cut off by the end, a number longer than ten bytes, a table byte of
// RowTableCount or more, or a first or last beyond qint64. Empty bytes give an empty list.
std::optional<QList<HistoryWriter::RowRun>> HistoryWriter::decodeRuns(QByteArrayView bytes)
{
    QList<RowRun> runs;
    qsizetype at = 0;
    const auto number = [&]() -> std::optional<quint64> {
        quint64 value = 0;
        for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
            const quint8 byte = quint8(bytes[at++]);
            value |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        return std::nullopt;
    };
    while (at < bytes.size()) {
        const int table = quint8(bytes[at++]);
        const std::optional<quint64> first = number();
        const std::optional<quint64> more = first ? number() : std::nullopt;
        if (table >= RowTableCount || !more || *first > quint64(std::numeric_limits<qint64>::max()) ||
            *more > quint64(std::numeric_limits<qint64>::max()) - *first)
            return std::nullopt;
        runs.append({RowTable(table), qint64(*first), qint64(*first + *more)});
    }
    return runs;
}

Expected<HistoryWriter> HistoryWriter::open(Database& db)
{
    const auto present = hasLoadedLogsTable(db);
    if (!present)
        return present.status();
    // A file in an earlier form is refused here, so the statements below can rely on Row_Runs.
    if (!*present)
        return Expected<HistoryWriter>::failure(
            u"The history database %1 notes its loaded logs in an earlier form; it is upgraded before it is "
            u"loaded."_s.arg(QDir::toNativeSeparators(db.path())));
    HistoryWriter writer;
    const auto& tables = rowTableNames();
    // The read statements below all select by kind and user. The notes of no file, with an empty
    // File_Name, are kept apart from the notes of real logs.
    const QString ofKindAndUser = u"FROM LoadedLogs WHERE Log_Kind = ? AND User_Num = ?"_s;
    const QString note = u"SELECT Data_Date, File_Name, File_Size, File_Modified, Checksum "_s + ofKindAndUser;
    const std::pair<QSqlQuery*, QString> queries[] = {
        {&writer.m_loadedLogs, note + u" AND File_Name <> ''"_s},
        {&writer.m_loadedLogsOfDay, note + u" AND Data_Date = ? AND File_Name <> ''"_s},
        // Spelling: the notes of no file; a note by its stored spelling.
        {&writer.m_unownedDays, u"SELECT Data_Date, Row_Runs "_s + ofKindAndUser + u" AND File_Name = ''"_s},
        {&writer.m_runsOf, u"SELECT Row_Runs "_s + ofKindAndUser + u" AND Data_Date = ? AND File_Name = ?"_s},
        {&writer.m_dayRuns, u"SELECT Row_Runs "_s + ofKindAndUser + u" AND Data_Date = ?"_s},
        {&writer.m_hasRows, u"SELECT EXISTS (SELECT 1 FROM LoadedLogs WHERE Log_Kind IN ('QVL', 'QVT') AND "
                            u"User_Num = ? AND length(Row_Runs) > 0)"_s},
        {&writer.m_errorKeySums,
         u"SELECT Data_Hour, SUM(Key_Count) FROM ActivitySystem WHERE rowid BETWEEN ? AND ? AND User_Num = ? "
         u"AND Data_Date = ? AND App_Id = -1 AND Key_Num IN (?, ?) GROUP BY Data_Hour"_s},
        {&writer.m_dayAlertRows, u"SELECT rowid, Data_Hour, Error_Keys FROM AlertSystem WHERE rowid BETWEEN ? AND "
                                 u"? AND User_Num = ? AND Data_Date = ?"_s},
    };
    for (const auto& [query, sql] : queries) {
        auto prepared = db.prepare(sql);
        if (!prepared)
            return prepared.status();
        *query = std::move(prepared).value();
    }
    std::vector<std::pair<RowStatement*, QString>> statements = {
        {&writer.m_noteLoadedLog,
         u"INSERT OR REPLACE INTO LoadedLogs (User_Num, Log_Kind, Data_Date, File_Name, File_Size, "
         u"File_Modified, Checksum, Row_Runs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s},
        // Spelling: one note by the spelling it is stored under.
        {&writer.m_removeNoteOf,
         u"DELETE FROM LoadedLogs WHERE Log_Kind = ? AND User_Num = ? AND Data_Date = ? AND File_Name = ?"_s},
        // Spelling: a note renamed in letter case takes the new spelling.
        {&writer.m_renameNote, u"UPDATE LoadedLogs SET File_Name = ? WHERE Log_Kind = ? AND User_Num = ? AND "
                               u"Data_Date = ? AND File_Name = ?"_s},
        {&writer.m_setErrorKeys, u"UPDATE AlertSystem SET Error_Keys = ? WHERE rowid = ?"_s},
        // The error keys of a day without activity rows: none.
        {&writer.m_noErrorKeys, u"UPDATE AlertSystem SET Error_Keys = 0 WHERE rowid BETWEEN ? AND ? AND User_Num = ? "
                                u"AND Data_Date = ? AND Error_Keys IS NOT 0"_s},
        // The error keys of a day whose alert rows are one run and whose activity rows one (a day of
        // one log of each kind), in one statement: as recountDayErrorKeys counts them.
        {&writer.m_dayErrorKeys,
         u"UPDATE AlertSystem SET Error_Keys = counted.n FROM (SELECT a.rowid AS id, MIN(COALESCE(t.n, 0), %1) AS n "
         u"FROM AlertSystem a LEFT JOIN (SELECT Data_Hour, SUM(Key_Count) AS n FROM ActivitySystem WHERE rowid "
         u"BETWEEN ? AND ? AND User_Num = ? AND Data_Date = ? AND App_Id = -1 AND Key_Num IN (?, ?) GROUP BY "
         u"Data_Hour) t ON t.Data_Hour = a.Data_Hour WHERE a.rowid BETWEEN ? AND ? AND a.User_Num = ? AND "
         u"a.Data_Date = ?) counted WHERE AlertSystem.rowid = counted.id AND AlertSystem.Error_Keys IS NOT "
         u"counted.n"_s.arg(std::numeric_limits<qint16>::max())},
    };
    for (int t = 0; t < RowTableCount; ++t) {
        const QString& name = tables[size_t(t)];
        statements.emplace_back(&writer.m_insert[size_t(t)], insertSql(name));
        // Only the user's rows: a run that names another user's rows removes none of them.
        statements.emplace_back(&writer.m_removeRun[size_t(t)],
                                u"DELETE FROM %1 WHERE rowid BETWEEN ? AND ? AND User_Num = ?"_s.arg(name));
    }
    // m_reloaded and the reload lists are set only when LogsToReload exists. Without it reloadsAll
    // is false for every user, so reloadedAll never reaches the unprepared statement.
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
    return writer;
}

// Adds the rows changed to m_rowsWritten; a failure keeps the engine's message and details.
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

// Once the row is written, its table and date join the log's dates, each pair only once, and its
// rowid extends the latest run of its table when it follows it. Example: alert rows 10 and 11,
// tool row 5, then alert row 12 leave runs alert 10–12 and tool 5–5.
DbStatus HistoryWriter::insert(RowTable table, int date, const RowValue* values, qsizetype count)
{
    RowStatement& statement = m_insert[size_t(table)];
    if (DbStatus written = write(statement, values, count); !written)
        return written;
    if (const TableDate at{table, date}; !m_logDates.contains(at))
        m_logDates.append(at);
    const qint64 id = statement.lastInsertRowid();
    // The search runs from the back, so it finds this table's latest run even when another table's
    // run came after it.
    const auto run = std::find_if(m_logRuns.rbegin(), m_logRuns.rend(),
                                  [table](const RowRun& r) { return r.table == table; });
    if (run != m_logRuns.rend() && run->last + 1 == id)
        run->last = id;
    else
        m_logRuns.append({table, id, id});
    return {};
}

namespace {

// The notes a query of LoadedLogs gives, read to their end.
Expected<QList<LoadedLog>> notesOf(QSqlQuery& query, const QVariantList& params)
{
    // Each note comes out as its date, its name as stored, and its size, modified time and
    // checksum.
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

// The runs a note keeps; a failure naming the note when they are not runs this program wrote.
Expected<QList<HistoryWriter::RowRun>> runsIn(const QByteArray& bytes, int userNum, int date, const QString& fileName)
{
    // The message names the note's user, its date, and its file, or "rows of no log" for an empty
    // name.
    std::optional<QList<HistoryWriter::RowRun>> runs = HistoryWriter::decodeRuns(bytes);
    if (!runs)
        return Expected<QList<HistoryWriter::RowRun>>::failure(
            u"%1 notes rows of user %2, %3 (%4) in a form this program does not write"_s.arg(LoadedLogsTableName)
                .arg(userNum)
                .arg(date)
                .arg(fileName.isEmpty() ? u"rows of no log"_s : fileName));
    return *runs;
}

} // namespace

Expected<QList<LoadedLog>> HistoryWriter::loadedLogs(HistoryDayTable table, int userNum)
{
    return notesOf(m_loadedLogs, {logKind(table), userNum});
}

Expected<QList<LoadedLog>> HistoryWriter::loadedLogsOfDay(HistoryDayTable table, int userNum, int date)
{
    return notesOf(m_loadedLogsOfDay, {logKind(table), userNum, date});
}

// Maps each day that has a note of no file to whether its runs hold rows of the kind's marking
// table. A note that does not decode fails the whole call.
Expected<QHash<int, bool>> HistoryWriter::unownedDays(HistoryDayTable table, int userNum)
{
    if (DbStatus ran = Database::run(m_unownedDays, {logKind(table), userNum}); !ran)
        return Status(ran);
    QHash<int, bool> days;
    Status failure;
    const DbStatus read = readRows(m_unownedDays, [&](const QSqlQuery& q) {
        const int date = q.value(0).toInt();
        const auto runs = runsIn(q.value(1).toByteArray(), userNum, date, NoFile);
        if (!runs) {
            failure = runs.status();
            return;
        }
        const RowTable marks = markRows(table);
        days.insert(date, std::any_of(runs->cbegin(), runs->cend(), [marks](const RowRun& r) { return r.table == marks; }));
    });
    if (!read)
        return Status(read);
    if (!failure)
        return failure;
    return days;
}

// nullopt when the day has no note of no file; otherwise whether that note holds rows of the
// marking table.
Expected<std::optional<bool>> HistoryWriter::unownedDay(HistoryDayTable table, int userNum, int date)
{
    const auto runs = runsOf(table, userNum, date, NoFile);
    if (!runs)
        return runs.status();
    if (!runs->has_value())
        return std::optional<bool>();
    const RowTable marks = markRows(table);
    return std::optional<bool>(
        std::any_of((*runs)->cbegin(), (*runs)->cend(), [marks](const RowRun& r) { return r.table == marks; }));
}

// nullopt when no note has this key, which the primary key makes at most one. A note whose runs do
// not decode, or name a table outside the kind, is a failure.
Expected<std::optional<QList<HistoryWriter::RowRun>>> HistoryWriter::runsOf(HistoryDayTable table, int userNum,
                                                                            int date, const QString& fileName)
{
    if (DbStatus ran = Database::run(m_runsOf, {logKind(table), userNum, date, fileName}); !ran)
        return Status(ran);
    std::optional<QByteArray> bytes;
    if (const DbStatus read = readRows(m_runsOf, [&](const QSqlQuery& q) { bytes = q.value(0).toByteArray(); });
        !read)
        return Status(read);
    if (!bytes)
        return std::optional<QList<RowRun>>();
    const auto runs = runsIn(*bytes, userNum, date, fileName);
    if (!runs)
        return runs.status();
    // A run of a table a log of this kind does not write is no run this program noted.
    const QList<RowTable> tables = rowTablesOf(table);
    for (const RowRun& run : *runs) {
        if (!tables.contains(run.table))
            return Expected<std::optional<QList<RowRun>>>::failure(
                u"%1 notes rows of %2 in %3, a table no log of its kind writes"_s.arg(
                    LoadedLogsTableName, fileName.isEmpty() ? u"no log"_s : fileName,
                    rowTableNames()[size_t(run.table)]));
    }
    return std::optional<QList<RowRun>>(*runs);
}

// Collects the runs of table `of` from every note of the day, the note of no file included.
Expected<QList<HistoryWriter::RowRun>> HistoryWriter::dayRuns(HistoryDayTable table, int userNum, int date,
                                                              RowTable of)
{
    if (DbStatus ran = Database::run(m_dayRuns, {logKind(table), userNum, date}); !ran)
        return Status(ran);
    QList<RowRun> found;
    Status failure;
    const DbStatus read = readRows(m_dayRuns, [&](const QSqlQuery& q) {
        const auto runs = runsIn(q.value(0).toByteArray(), userNum, date, QString());
        if (!runs) {
            failure = runs.status();
            return;
        }
        for (const RowRun& run : *runs) {
            if (run.table == of)
                found.append(run);
        }
    });
    if (!read)
        return Status(read);
    if (!failure)
        return failure;
    return found;
}

// True when any note of the user, of either Log_Kind the statement names, holds at least one run
// byte.
Expected<bool> HistoryWriter::hasRows(int userNum)
{
    if (DbStatus ran = Database::run(m_hasRows, {userNum}); !ran)
        return Status(ran);
    bool found = false;
    if (const DbStatus read = readRows(m_hasRows, [&found](const QSqlQuery& q) { found = q.value(0).toBool(); });
        !read)
        return Status(read);
    return found;
}

Expected<bool> HistoryWriter::hasDayRows(HistoryDayTable table, int userNum, int date)
{
    const auto runs = dayRuns(table, userNum, date, markRows(table));
    if (!runs)
        return runs.status();
    return !runs->isEmpty();
}

// Each run deletes only this user's rows between its first and last rowid, and the first failure
// stops the rest.
DbStatus HistoryWriter::removeRuns(const QList<RowRun>& runs, int userNum)
{
    for (const RowRun& run : runs) {
        if (DbStatus removed = write(m_removeRun[size_t(run.table)], {run.first, run.last, userNum}); !removed)
            return removed;
    }
    return {};
}

DbStatus HistoryWriter::noteLoadedLog(HistoryDayTable table, int userNum, const LoadedLog& log)
{
    // The runs collected since startLog are taken and cleared here. Any runs the note already had
    // come before them, and OR REPLACE writes the whole note again.
    QList<RowRun> runs = std::exchange(m_logRuns, {});
    // A note written again keeps the rows it held.
    const auto noted = runsOf(table, userNum, log.date, log.fileName);
    if (!noted)
        return DbStatus::failure(DbErrorKind::Failed, noted.error());
    if (noted->has_value())
        runs = **noted + runs;
    return write(m_noteLoadedLog, {userNum, RowValue(QVariant(logKind(table))), log.date,
                                   RowValue(QVariant(log.fileName)), log.identity.size, log.identity.modifiedMs,
                                   qint64(log.identity.checksum), RowValue::bytes(encodeRuns(runs))});
}

DbStatus HistoryWriter::removeLoadedLog(HistoryDayTable table, int userNum, const LoadedLog& log)
{
    // A log with no note removes nothing. Otherwise its rows go first, then its note.
    const auto runs = runsOf(table, userNum, log.date, log.fileName);
    if (!runs)
        return DbStatus::failure(DbErrorKind::Failed, runs.error());
    if (!runs->has_value())
        return {};
    if (DbStatus removed = removeRuns(**runs, userNum); !removed)
        return removed;
    return write(m_removeNoteOf,
                 {RowValue(QVariant(logKind(table))), userNum, log.date, RowValue(QVariant(log.fileName))});
}

// Called at the start of each log, so its runs and dates begin empty.
void HistoryWriter::startLog()
{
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
    // Spelling: the note, runs and all, moves to the new spelling.
    return write(m_renameNote, {RowValue(QVariant(spelling)), RowValue(QVariant(logKind(table))), userNum, log.date,
                                RowValue(QVariant(log.fileName))});
}

bool HistoryWriter::reloadsAll(HistoryDayTable table, int userNum) const
{
    return m_reloadsAll[size_t(table)].contains(userNum);
}

// Writes only for a user on the list read at open; the table row for the user and kind is deleted.
DbStatus HistoryWriter::reloadedAll(HistoryDayTable table, int userNum)
{
    // The list as read stays so for the job: a unit rolled back and run again takes the user off again.
    if (!reloadsAll(table, userNum))
        return {};
    return write(m_reloaded, {userNum, RowValue(QVariant(logKind(table)))});
}

// With only set, just that table's runs are deleted and the note keeps the rest; without it every
// run goes. The note is removed once no run is left, else rewritten with the kept runs and zero
// identity. Example: runs alert 5–7 and tool 3–3 with only ToolRows delete row 3 and leave alert
// 5–7 noted.
DbStatus HistoryWriter::removeUnownedRows(HistoryDayTable table, int userNum, int date, std::optional<RowTable> only)
{
    const auto runs = runsOf(table, userNum, date, NoFile);
    if (!runs)
        return DbStatus::failure(DbErrorKind::Failed, runs.error());
    if (!runs->has_value())
        return {};
    QList<RowRun> removed = **runs;
    QList<RowRun> kept;
    if (only) {
        kept = removed;
        kept.removeIf([&only](const RowRun& r) { return r.table == *only; });
        removed.removeIf([&only](const RowRun& r) { return r.table != *only; });
    }
    if (DbStatus done = removeRuns(removed, userNum); !done)
        return done;
    const RowValue kind(QVariant(logKind(table)));
    if (kept.isEmpty())
        return write(m_removeNoteOf, {kind, userNum, date, RowValue(QVariant(NoFile))});
    return write(m_noteLoadedLog,
                 {userNum, kind, date, RowValue(QVariant(NoFile)), 0, 0, 0, RowValue::bytes(encodeRuns(kept))});
}

// Finds the kind whose logs write the table (tool rows belong to the alert kind) and removes only
// that table's unowned rows of the date.
DbStatus HistoryWriter::removeUnownedRows(TableDate at, int userNum)
{
    for (const HistoryDayTable kind : DayTables) {
        if (rowTablesOf(kind).contains(at.table))
            return removeUnownedRows(kind, userNum, at.date, at.table);
    }
    return {};
}

// The values follow User_Num, Data_Date and Data_Hour, in AlertSystem's field order.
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

// A day takes one of three ways, chosen by its runs: no activity runs set every alert row to 0;
// exactly one run of each is counted in one statement; any other mix reads the sums per hour and
// writes the rows that change one by one. Each way returns the number of rows changed, and a day
// without alert runs returns 0.
Expected<int> HistoryWriter::recountDayErrorKeys(int userNum, int date)
{
    const auto activity = dayRuns(HistoryDayTable::ActivitySystem, userNum, date, ActivityRows);
    if (!activity)
        return activity.status();
    const auto alert = dayRuns(HistoryDayTable::AlertSystem, userNum, date, AlertRows);
    if (!alert)
        return alert.status();
    if (alert->isEmpty())
        return 0; // no row to set
    // The common days: counted and set by the engine, no row read out of it.
    if (activity->isEmpty()) {
        int set = 0;
        for (const RowRun& run : *alert) {
            const Expected<int> changed = m_noErrorKeys.run({run.first, run.last, userNum, date});
            if (!changed)
                return changed.status();
            set += *changed;
        }
        m_rowsWritten += set;
        return set;
    }
    if (alert->size() == 1 && activity->size() == 1) {
        const RowRun& keys = activity->constFirst();
        const RowRun& rows = alert->constFirst();
        const Expected<int> set = m_dayErrorKeys.run(
            {keys.first, keys.last, userNum, date, BackspaceKey, DeleteKey, rows.first, rows.last, userNum, date});
        if (!set)
            return set.status();
        m_rowsWritten += *set;
        return *set;
    }
    // Sums are keyed by the Data_Hour text and added over every activity run of the day.
    QHash<QString, qint64> presses; // by hour
    for (const RowRun& run : *activity) {
        if (DbStatus ran = Database::run(m_errorKeySums, {run.first, run.last, userNum, date, BackspaceKey, DeleteKey});
            !ran)
            return Status(ran);
        if (DbStatus read = readRows(m_errorKeySums, [&](const QSqlQuery& q) {
                presses[q.value(0).toString()] += q.value(1).toLongLong();
            });
            !read)
            return Status(read);
    }
    struct Row
    {
        qint64 id;
        qint64 errorKeys;
    };
    QList<Row> changed;
    for (const RowRun& run : *alert) {
        if (DbStatus ran = Database::run(m_dayAlertRows, {run.first, run.last, userNum, date}); !ran)
            return Status(ran);
        if (DbStatus read = readRows(m_dayAlertRows, [&](const QSqlQuery& q) {
                // Capped at 32767 as in the SQL ways; an hour with no presses gets 0.
                const qint64 counted = std::min<qint64>(presses.value(q.value(1).toString()),
                                                        std::numeric_limits<qint16>::max());
                const QVariant now = q.value(2);
                // Only a NULL or different value is collected, so rows already right are not
                // written.
                if (now.isNull() || now.toLongLong() != counted)
                    changed.append({q.value(0).toLongLong(), counted});
            });
            !read)
            return Status(read);
    }
    for (const Row& row : std::as_const(changed)) {
        if (DbStatus set = write(m_setErrorKeys, {row.errorKeys, row.id}); !set)
            return Status(set);
    }
    return int(changed.size());
}

Expected<HistoryReader> HistoryReader::open(const QString& netDir)
{
    auto db = Database::openReadOnly(databasePath(netDir, HistoryDbFileName));
    if (!db)
        return db.status();
    return HistoryReader(std::move(db).value());
}

// Prepares the statement on first use and keeps it for later calls.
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

// Follows a link at the name and asks whether a file stands there.
bool HistoryReader::exists(const QString& netDir)
{
    return lookAtName(databasePath(netDir, HistoryDbFileName), LinkAtName::Follow).file();
}

// The user's dates in AlertSystem, each once, in ascending order.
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

// An empty list returns without touching the database. Example: days 20, 21 bind the text
// "[20,21]", and the result holds only the days that have a row of hour "00".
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
        // A day's first row is kept, and a later row of the same date is skipped.
        if (rows.contains(day))
            return;
        DayTotals& row = rows[day];
        for (int i = 0; i < AlertValueCount; ++i) {
            const QVariant v = q.value(i + 1);
            // Bit i of nullValues marks counter i as NULL; example: a NULL third counter sets bit
            // 2, value 4.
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

// The check is made against the site's databases found around the path by the master database's
// file name; its rules belong to checkSeparateDatabase.
Status separateHistoryFile(const QString& path)
{
    return checkSeparateDatabase(path, SiteDatabase::History, SiteDatabases::aroundFile(path, MasterDbFileName));
}

} // namespace

Expected<Database> openHistoryForWriting(const QString& path, DbErrorKind* failureKind)
{
    // A refused path sets failureKind to Failed, when one is asked for, before any open is tried.
    if (const Status separate = separateHistoryFile(path); !separate) {
        if (failureKind)
            *failureKind = DbErrorKind::Failed;
        return separate;
    }
    return Database::openForWriting(path, DatabaseKind::History, failureKind);
}

// All tables, read indexes, LoadedLogs and LogsToReload are made in one transaction, in the file
// createReplacing builds for the History kind.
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
        if (DbStatus made = db.exec(loadedLogsSql(LoadedLogsTableName)); !made)
            return made;
        if (DbStatus made = db.exec(logsToReloadSql()); !made)
            return made;
        return t.commit();
    }, DatabaseKind::History);
}

// Maps each user to the set of dates with rows in the chosen table.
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
