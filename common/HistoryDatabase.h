#pragma once

#include "Database.h"
#include "HistoryGroupQueries.h"
#include "Result.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

struct sqlite3_stmt;

namespace qv {

inline const QString HistoryDbFileName = QStringLiteral("TALYDATA.MDB");

// One table of the history database: its fields in order and its one index.
struct HistoryTable
{
    QString name;
    QList<FieldDef> fields;
    QString indexName; // as stored (made unique over the file by the table's name where needed)
    QString indexField;
    bool indexUnique = false; // primary and unique
};

// The thirteen tables in creation order.
const QList<HistoryTable>& historyTables();

// The indexes besides each table's own through which the analysis program's reads find their rows
// without reading every row of the table: the day totals of AlertSystem with every counter, by
// user and day (a partial, covering index: the day-total reports never reach the table), and
// AlertSystem's days, for the list of every user's days.
struct HistoryReadIndex
{
    QString name;
    QString sql; // CREATE INDEX IF NOT EXISTS ...
};
const QList<HistoryReadIndex>& historyReadIndexes();

// The read indexes the open history database lacks (a file made before they were part of it).
Expected<QStringList> missingHistoryReadIndexes(Database& db);

// Adds the read indexes db lacks, each in its own transaction, so that a stop part-way keeps
// the file whole and the next run adds the rest. progress(done, total, percent) tells how many
// of the total missing ones are done and the whole work's percent (estimated from the rows
// while an index is being built, so it moves during one); it is called at the start, while
// building and at the end.
using IndexProgress = std::function<void(int done, int total, int percent)>;
Status AddHistoryReadIndexes(Database& db, const IndexProgress& progress = {});

// The table besides the thirteen in which the loading job notes each log it loaded: one row per
// log kind (its extension, "QVL" or "QVT"), user, day and file, with what identifies the log as it
// was read and the rows its loads wrote, as runs of row ids per table (see HistoryWriter::RowRun).
// A log loaded again has exactly these rows removed first, whatever their dates. Rows that no log
// is known to have written (kept from a history made before the rows of each log were noted) are
// held by the note of no file (an empty File_Name) of their kind, user and date, so that every row
// of the five tables a log writes to belongs to one note. Row ids stay as long as rows are only
// added and removed (a VACUUM may renumber them, and no program of the system runs one on this
// file). The rows are kept in the order of their key, so a user's notes of one kind lie together.
inline const QString LoadedLogsTableName = QStringLiteral("LoadedLogs");

// The table in which an earlier form of the notes kept the runs of rows, one row per run; a file
// upgraded to the present form no longer has it.
inline const QString LoadedLogRowsTableName = QStringLiteral("LoadedLogRows");

// Whether the open history database notes its loaded logs in the present form (a file made before
// the notes, or with an earlier form of them, does not).
Expected<bool> hasLoadedLogsTable(Database& db);
// Brings the notes of loaded logs of a file to the present form, in one transaction, so that a stop
// part-way leaves the file as it was: adds LoadedLogs to a file without it, and takes the notes and
// runs of an earlier form into it. Rows no noted log is known to have written go to the notes of no
// file of their kind, user and date (the loading job takes those days as loaded from logs it does
// not know). The error keys of every AlertSystem row are counted afresh, since a file of an earlier
// form counted them in a pass of its own, which a stopped job may not have reached. progress gets
// the whole work's percent, estimated from the rows. Nothing is done to a file in the present form.
Status AddLoadedLogsTable(Database& db, const std::function<void(int percent)>& progress = {});

// Opens the history database at path for writing, as a history database (Database::openForWriting:
// before its first write the file proves to hold AlertSystem and no other kind's table). A write
// meant for the history must land in no other database of its site: the file is refused, and
// nothing opened, when it is the same file (a link, a hard link) as the user or survey database or a
// posture database of the network whose data folder holds it (see checkSeparateDatabase).
// failureKind as Database::open gives it.
Expected<Database> openHistoryForWriting(const QString& path, DbErrorKind* failureKind = nullptr);

// Creates the history database at path with its thirteen empty tables and LoadedLogs, replacing a
// file of that name. The new file is built aside and renamed over the old one: when the create fails, the
// old file is kept whole. A file at path that is another database of its site, as
// openHistoryForWriting says, is refused and left as it is. A symbolic link at path is kept and the
// file it leads to replaced, when that is a history database (see Database::createReplacing).
Status CreateHistoryDatabase(const QString& path);

// The values of an AlertSystem row after User_Num, Data_Date and Data_Hour, in column order:
// Key_L1_Given .. Key_L5_Skipped, Key_Work_Mins, Keystrokes, Mouse_L1_Given .. Mouse_L5_Skipped,
// Mouse_Work_Mins, Mouse_Seconds, StretchTimers_Given, Restarts, Settings_Cycled, Error_Keys.
inline constexpr int AlertValueCount = 38;
using AlertValues = std::array<qint64, AlertValueCount>;

// Positions in AlertValues: the first of each run of five levels, and the single counters.
enum AlertValue
{
    KeyL1Given = 0,
    KeyL1Taken = 5,
    KeyL1Skipped = 10,
    KeyWorkMins = 15,
    KeystrokesValue = 16,
    MouseL1Given = 17,
    MouseL1Taken = 22,
    MouseL1Skipped = 27,
    MouseWorkMins = 32,
    MouseSecondsValue = 33,
    StretchTimersGiven = 34,
    RestartsValue = 35,
    SettingsCycledValue = 36,
    ErrorKeysValue = 37,
};

// The day-total row of one user's day (Data_Hour "00"): its values, an empty (NULL) one read
// as 0 and marked.
struct DayTotals
{
    AlertValues values{};
    quint64 nullValues = 0; // bit i: value i was NULL

    bool isNull(int value) const { return (nullValues >> value) & 1u; }
};

// The two digits of Data_Hour in AlertSystem and ActivitySystem: "00" for the day, "01" to
// "24" for the hour indexes 1 to 24.
QString dataHour(int hourIndex);

struct ActivityRow
{
    int userNum = 0;
    int date = 0;      // yyyymmdd
    int hourIndex = 0; // 0 the day, 1 to 24 the clock hour + 1
    qint16 appId = -1;
    qint16 windowId = -1;
    qint16 projId = -1;
    qint16 taskId = -1;
    qint16 keyNum = 0;
    qint64 keyCount = 0;
};

// Rows of the side tables as a log gave them. Hours and minutes are the characters the log
// wrote; a null value (an empty text, a name without an id) is stored as NULL.
struct UserNoteRow
{
    int userNum = 0;
    int date = 0;
    QVariant hour, minute, bodyPartId, discomfortId, noteId;
};

struct ProjectNoteRow
{
    int userNum = 0;
    int date = 0;
    QVariant hour, minute, projectId, taskId, noteId;
};

struct ToolUsageRow
{
    int userNum = 0;
    int date = 0;
    QVariant hour, toolId;
};

// The two tables whose rows mark a user's day as loaded, each with the side tables a log of its
// kind fills: AlertSystem with QVSystemUsage and UserNotes, ActivitySystem with ProjectNotes.
enum class HistoryDayTable
{
    AlertSystem,
    ActivitySystem,
};

// Every user number with rows in the table, each with the days (yyyymmdd) it has rows for.
Expected<QHash<int, QSet<int>>> historyUserDays(Database& db, HistoryDayTable table);

// The table in which a history lists the users whose logs of a kind (Log_Kind "QVL" or "QVT") the
// next update reads and loads again, every one still in the user's folder, once: rows written
// before the rows of each log were noted belong to no log, and an earlier version counted some of
// them twice. A user leaves the list once every log of theirs of that kind has been loaded again.
inline const QString LogsToReloadTableName = QStringLiteral("LogsToReload");

// The users whose logs of the table's kind the next update reads and loads again: those the file
// lists, or, in a file without the list, those AddLogsToReload would list.
Expected<QSet<int>> usersToReload(Database& db, HistoryDayTable table);
// Adds the list to a file without it, in a transaction of its own, with every user who has rows of
// a kind whose tables hold rows no noted log wrote (every row of a file without LoadedLogRows).
Status AddLogsToReload(Database& db);

// What identifies a log as the loading job read it: its size, its last-write time (ms since
// 1970, UTC) and the checksum of its bytes (see logChecksum).
struct LogIdentity
{
    qint64 size = 0;
    qint64 modifiedMs = 0;
    quint64 checksum = 0;

    bool operator==(const LogIdentity&) const = default;
};

// A log noted in LoadedLogs: the day it was loaded for, its file name as listed, its identity.
struct LoadedLog
{
    int date = 0;
    QString fileName;
    LogIdentity identity;

    bool operator==(const LoadedLog&) const = default;
};

// A checksum of bytes, 64 bits: a change within one aligned run of eight bytes always changes
// it, and any other change does so but for a chance of about 2^-64. Fast enough to take over
// every log a load reads.
quint64 logChecksum(QByteArrayView bytes);

// One value of a row that RowStatement writes: a whole number, a text or NULL.
class RowValue
{
public:
    RowValue() = default; // NULL
    RowValue(int value) : m_kind(Kind::Integer), m_integer(value) {}
    RowValue(qint64 value) : m_kind(Kind::Integer), m_integer(value) {}
    // NULL when null, a text when it holds one, bytes when it holds them, else its whole number.
    RowValue(const QVariant& value);
    // A text that lives as long as the program (ASCII).
    static RowValue constant(const char* text);
    // Bytes, stored as a BLOB.
    static RowValue bytes(QByteArray value);

private:
    friend class RowStatement;
    enum class Kind
    {
        Null,
        Integer,
        Text,
        Constant,
        Blob,
    };
    Kind m_kind = Kind::Null;
    qint64 m_integer = 0;
    QByteArray m_text;
    const char* m_constant = nullptr;
};

// A statement prepared once on a database's SQLite connection and run with its values bound
// directly, for the rows a load writes by the million. Ends before its connection closes.
class RowStatement
{
public:
    static Expected<RowStatement> prepare(Database& db, const QString& sql);
    // Runs the statement with the values for its parameters, in order, once the file of a
    // connection opened for a kind has proved it (see Database::proveKindBeforeWrite); returns how
    // many rows it changed.
    Expected<int> run(const RowValue* values, qsizetype count);
    Expected<int> run(std::initializer_list<RowValue> values)
    {
        return run(values.begin(), qsizetype(values.size()));
    }
    // The row id of the row the statement's last run added.
    qint64 lastInsertRowid() const;

private:
    struct Finalize
    {
        void operator()(sqlite3_stmt* statement) const;
    };
    Database* m_db = nullptr;
    std::unique_ptr<sqlite3_stmt, Finalize> m_statement;
    bool m_kindProved = false; // the connection's file has proved its kind (see proveKindBeforeWrite)
};

// The statements the loading job runs on an open history database, prepared once per job with
// bound parameters. Belongs to its connection's thread.
class HistoryWriter
{
public:
    // Opens the writer on a history database whose notes of loaded logs are in the present form
    // (see AddLoadedLogsTable); fails, saying so, on one that is not.
    static Expected<HistoryWriter> open(Database& db);

    // The five tables a log's rows go to, in the order of the statements below. Their numbers are
    // stored in the notes' runs: they never change.
    enum RowTable
    {
        AlertRows,
        ActivityRows,
        UserNoteRows,
        ProjectNoteRows,
        ToolRows,
        RowTableCount,
    };

    // A run of row ids one log wrote into one table, first to last.
    struct RowRun
    {
        RowTable table;
        qint64 first;
        qint64 last;

        bool operator==(const RowRun&) const = default;
    };
    // The runs as LoadedLogs keeps them (Row_Runs): for each run its table's number (one byte),
    // then its first row id and the count of further rows, each as an unsigned LEB128 number.
    static QByteArray encodeRuns(const QList<RowRun>& runs);
    // nullopt when the bytes are not runs so encoded.
    static std::optional<QList<RowRun>> decodeRuns(QByteArrayView bytes);

    // Whether a user's day of the table's kind holds a row of the table: a note of the day (a
    // log's, or that of no file) holds a run of it.
    Expected<bool> hasDayRows(HistoryDayTable table, int userNum, int date);
    // Whether the notes of a user, of either kind, hold a row.
    Expected<bool> hasRows(int userNum);

    // The logs of the table's kind noted as loaded for a user, of every day or of one.
    Expected<QList<LoadedLog>> loadedLogs(HistoryDayTable table, int userNum);
    Expected<QList<LoadedLog>> loadedLogsOfDay(HistoryDayTable table, int userNum, int date);
    // The days of the table's kind for which a user has rows no noted log wrote (kept from before
    // the rows of each log were noted), each with whether the table itself holds such rows of the
    // day (else only its side tables do: a tool use dated the day by the day before's log).
    Expected<QHash<int, bool>> unownedDays(HistoryDayTable table, int userNum);
    // The same for one day: nullopt when the day has no such rows.
    Expected<std::optional<bool>> unownedDay(HistoryDayTable table, int userNum, int date);
    // The rows added from here on are the rows of the log noted next.
    void startLog();
    // Notes a log of the table's kind as loaded for a user, replacing the note of the same day and
    // file, with the rows added since startLog() as rows it wrote (besides those noted already).
    DbStatus noteLoadedLog(HistoryDayTable table, int userNum, const LoadedLog& log);
    // Removes a noted log: every row its loads wrote (whatever their dates; only rows of that user
    // and of the tables of its kind) and its note. Nothing another log wrote.
    DbStatus removeLoadedLog(HistoryDayTable table, int userNum, const LoadedLog& log);
    // Removes the rows of the table's kind (the table and its side tables; only `only` when given)
    // of a user's day that no noted log wrote, with what notes them.
    DbStatus removeUnownedRows(HistoryDayTable table, int userNum, int date,
                               std::optional<RowTable> only = std::nullopt);
    // Notes a noted log under another spelling of its name (a log renamed in letter case).
    DbStatus renameLoadedLog(HistoryDayTable table, int userNum, const LoadedLog& log, const QString& spelling);

    // Whether every log of the user of the table's kind is to be read and loaded again (the user is
    // in LogsToReload), and taking the user off that list.
    bool reloadsAll(HistoryDayTable table, int userNum) const;
    DbStatus reloadedAll(HistoryDayTable table, int userNum);

    DbStatus addAlertRow(int userNum, int date, int hourIndex, const AlertValues& values);
    DbStatus addActivityRow(const ActivityRow& row);
    DbStatus addUserNote(const UserNoteRow& row);
    DbStatus addProjectNote(const ProjectNoteRow& row);
    DbStatus addToolUsage(const ToolUsageRow& row);

    // Sets Error_Keys of the AlertSystem rows of a user's day to the Backspace and Delete presses
    // over all applications (ActivitySystem rows with App_Id -1) of its hour: 0 when there are
    // none, at most what the 16-bit column holds. Reads only the day's rows, found through the
    // runs of its notes; changes only the rows whose value differs, so it can be run again at any
    // time. Returns how many rows it changed. A unit that writes a day's rows of either kind runs it,
    // so the day's error keys are right when the unit is kept.
    Expected<int> recountDayErrorKeys(int userNum, int date);

    // The rows added, removed or changed through this writer so far.
    qint64 rowsWritten() const { return m_rowsWritten; }

    // A table and a date (yyyymmdd) that rows added carry.
    struct TableDate
    {
        RowTable table;
        int date;
        bool operator==(const TableDate&) const = default;
    };
    // The tables and dates of the rows added since startLog() (or since the last call), each once.
    QList<TableDate> takeLogDates();
    // Removes the rows of one table and a user's date that no noted log wrote (see removeUnownedRows).
    DbStatus removeUnownedRows(TableDate at, int userNum);

private:
    HistoryWriter() = default;
    DbStatus write(RowStatement& statement, std::initializer_list<RowValue> values);
    DbStatus write(RowStatement& statement, const RowValue* values, qsizetype count);
    // Adds a row to one of the five tables and keeps its row id for the log's runs.
    DbStatus insert(RowTable table, int date, const RowValue* values, qsizetype count);
    DbStatus insert(RowTable table, int date, std::initializer_list<RowValue> values)
    {
        return insert(table, date, values.begin(), qsizetype(values.size()));
    }
    // The runs of the note of a user's day and file (empty: the note of no file); nullopt when
    // there is no such note.
    Expected<std::optional<QList<RowRun>>> runsOf(HistoryDayTable table, int userNum, int date,
                                                  const QString& fileName);
    // The runs of every note of a user's day of the kind, of the table given only.
    Expected<QList<RowRun>> dayRuns(HistoryDayTable table, int userNum, int date, RowTable of);
    // Removes the rows of the runs (only rows of the user) from their tables.
    DbStatus removeRuns(const QList<RowRun>& runs, int userNum);

    QSqlQuery m_loadedLogs, m_loadedLogsOfDay, m_hasRows, m_unownedDays, m_runsOf, m_dayRuns, m_errorKeySums, m_dayAlertRows;
    std::array<RowStatement, RowTableCount> m_insert, m_removeRun;
    RowStatement m_noteLoadedLog, m_removeNoteOf, m_setErrorKeys, m_dayErrorKeys, m_noErrorKeys;
    QList<RowRun> m_logRuns; // the rows added since startLog()
    QList<TableDate> m_logDates; // the tables and dates of those rows
    std::array<QSet<int>, 2> m_reloadsAll; // the users in LogsToReload, by HistoryDayTable
    RowStatement m_renameNote, m_reloaded;
    qint64 m_rowsWritten = 0;
};

// The history database opened for reading only (never created, never written), with the
// statements of the analysis program's reports prepared once, on first use, and run with bound
// values.
class HistoryReader
{
public:
    // Opens TALYDATA.MDB in netDir read-only; fails when there is none or it is no database.
    static Expected<HistoryReader> open(const QString& netDir);
    // Whether netDir holds a history database file.
    static bool exists(const QString& netDir);

    // The days (yyyymmdd) the user has AlertSystem rows for, oldest first.
    Expected<QList<int>> userDays(int userNum);
    // The day-total rows of the user's days (yyyymmdd), read with one statement, by day; a day
    // without one is not in the result, and of several rows of a day the first read is taken.
    Expected<QHash<int, DayTotals>> dayTotals(int userNum, const QList<int>& days);

    const QString& path() const { return m_db.path(); }

    // Group analyses (HistoryGroupQueries.cpp). Every value is bound; the column and series
    // texts come from checked expressions and fixed lists only.

    // The days (yyyymmdd) any user has AlertSystem rows for, oldest first.
    Expected<QList<int>> allDays();
    // The values of the columns for each of the users, one aggregate query for the day-total
    // columns and one for the hourly ones; a user without
    // any row has no entry (every column then reads "no row").
    Expected<GroupColumnValues> groupColumnValues(const QList<int>& userNums,
                                                  const QList<GroupColumnQuery>& columns);
    // The series' sum per day (yyyymmdd) over the day-total rows of the members; a user listed
    // twice counts twice. Days whose rows hold only nulls have no entry.
    Expected<QHash<int, double>> seriesDaySums(const QList<int>& userNums, const SeriesQuery& series);

private:
    explicit HistoryReader(Database db) : m_db(std::move(db)) {}
    // Prepares a statement on its first use.
    Status prepared(std::optional<QSqlQuery>& statement, const QString& sql);
    // Registers STDEV and VAR on the connection on their first use.
    Status sampleAggregates();

    Database m_db; // declared first: the statements end before the connection closes
    std::optional<QSqlQuery> m_userDays;
    std::optional<QSqlQuery> m_dayTotals;
    std::optional<QSqlQuery> m_allDays;
    // Reads the group columns at positions, all of one kind (hourly or day totals), into values.
    Status readGroupColumns(const QList<int>& userNums, const QList<GroupColumnQuery>& columns,
                            const QList<int>& positions, bool hourly, GroupColumnValues& values);

    bool m_sampleAggregates = false; // STDEV and VAR registered on the connection
    // The last group column statement of each kind (day totals, hourly), prepared once for all
    // groups of a report.
    struct GroupStatement
    {
        QString sql;
        QSqlQuery query;
    };
    std::array<GroupStatement, 2> m_groupStatements;
};

} // namespace qv
