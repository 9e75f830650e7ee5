#pragma once

#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

struct sqlite3;

namespace qv {

// What kind of failure a database step met. Callers that show their own message for a
// duplicate key (the roster, the import) test for DuplicateKey.
enum class DbErrorKind
{
    None,
    Missing,      // the file to open does not exist
    Failed,       // anything else: not a database, locked, refused statement, constraint
    DuplicateKey, // a unique index refused the row
    Damaged,      // the file is damaged or is not a database (SQLite: corrupt, not a database)
    RowChanged,   // the row to write no longer holds the values it was read with
    Refused,      // a file beside the database that the rules of common/files/DatabaseFiles.h refused
                  // (the message names it and says what to do)
};

// Outcome of a database step: ok, or the kind of failure with a message saying what failed and
// where, and details the message shows only on request (the engine's own words where the message
// gives the system's reason instead). Converts to Status for callers that do not care about the
// kind.
class DbStatus
{
public:
    DbStatus() = default;
    static DbStatus failure(DbErrorKind kind, QString message, QString details = {});

    bool ok() const { return m_kind == DbErrorKind::None; }
    explicit operator bool() const { return ok(); }
    DbErrorKind kind() const { return m_kind; }
    bool isDuplicateKey() const { return m_kind == DbErrorKind::DuplicateKey; }
    QString error() const { return m_message; }
    QString details() const { return m_details; }
    operator Status() const { return ok() ? Status() : Status::failure(m_message, m_details); }

private:
    DbErrorKind m_kind = DbErrorKind::None;
    QString m_message;
    QString m_details;
};

// The field types of the system's databases, stored in SQLite as the engine of the original
// files would have checked them.
enum class FieldType
{
    Long,    // 32-bit signed integer
    Integer, // 16-bit signed integer
    Text,    // at most `size` characters
    Date,    // date and time, ISO text yyyy-MM-dd HH:mm:ss
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // characters, for Text
    bool allowZeroLength = false; // Text only: may hold ""
    bool required = false;        // NOT NULL
};

// The column definition of one field: INTEGER with a CHECK on its range, TEXT(n) COLLATE
// NOCASE with a CHECK on its length (and on zero length unless allowed), DATETIME for dates.
QString columnSql(const FieldDef& field);

// A value entered for a field, as its column stores it: blanks alone in a number or date field
// are no value (Null); the rest is kept.
QVariant enteredValue(const FieldDef& field, const QVariant& entered);
// What the field's column accepts, when the entered value (as enteredValue gives it) does not
// pass its checks, for example "at most 30 characters (301 were entered)"; empty when it passes.
QString entryProblem(const FieldDef& field, const QVariant& value);

// The path of a database file in a folder (stored or local form, with or without a final
// separator), the name found without regard to letter case when a file of it exists.
QString databasePath(const QString& folder, const QString& fileName);

// The kinds of database file the programs write, each marked by a table that it alone holds in
// every version the programs accept: Users (the user database), AlertSystem (the history
// database), Members (a group file), Responses (the survey database).
enum class DatabaseKind
{
    User,
    History,
    Group,
    Survey,
};

// One open SQLite database file. A connection belongs to the thread that opened it and is used
// only there; several files may be open at once. Every value goes in as a bound parameter. The
// files SQLite keeps beside a database follow the rules of common/files/DatabaseFiles.h: an open
// or a statement that failed on a file those rules refused names it ("Cannot use the database
// <path>: <path>-journal is a named pipe, not a file"), the engine's words in the details.
class Database
{
public:
    enum class Access
    {
        ReadWrite,
        ReadOnly,
    };
    static constexpr int BusyTimeoutMs = 5000;

    // Opens an existing database file (found without regard to letter case); never creates a
    // file. Fails with Missing when there is none, with Damaged when it is not a database;
    // failureKind, when given, receives the kind of a failure.
    static Expected<Database> open(const QString& path, Access access = Access::ReadWrite,
                                   DbErrorKind* failureKind = nullptr);
    static Expected<Database> openReadOnly(const QString& path) { return open(path, Access::ReadOnly); }
    // Opens an existing database file for writing, as open() does, as a file of that kind: before
    // the connection's first write, inside that write's transaction, the file has to prove to be
    // one (checkDatabaseKind). Into a file of another kind (a group file at the history database's
    // name, through a link) nothing is written: the write fails naming it, "<path> is not a
    // history database: it holds Members". Transaction, exec() and run() see to it; a statement
    // run on sqliteHandle() directly calls proveKindBeforeWrite() first.
    static Expected<Database> openForWriting(const QString& path, DatabaseKind kind,
                                             DbErrorKind* failureKind = nullptr);
    // Creates a new, empty database file; fails when anything (a link to nothing too) has that name.
    static Expected<Database> create(const QString& path);
    // Builds a new database with `build` in a temporary file, closes it and puts it in place of
    // `path`. What stands there is judged by the one rule of saves (WriteTarget, files/FolderWalk.h)
    // before anything is made and again before the rename: what it refuses (a pipe, a device, a
    // folder, a link it does not follow) is named and stays. A site database (`siteDatabase` its
    // kind) linked to a file elsewhere has that file replaced: it must be an ordinary file holding a
    // database (or nothing), and none of another kind, else both are left as they are.
    // The old file's journal is removed and whatever else stands at its side names is set aside
    // (see clearSideFiles). When any step fails the old file stays as it was and the temporary
    // file is removed.
    static Status createReplacing(const QString& path, const std::function<Status(Database&)>& build,
                                  std::optional<DatabaseKind> siteDatabase = std::nullopt);

    // The failure kind of an error the Qt Sql layer reported (for models bound to a connection).
    static DbErrorKind classify(const QSqlError& error);
    // The failure of a statement run on sqliteHandle() directly, from SQLite's (extended) result
    // code and message; a damaged file, or a write the system refused, is noted on the connection
    // as with any other statement.
    DbStatus sqliteFailure(int code, const QString& what, const QString& message) const;
    // The SQLite connection under the Qt one, for statements run directly (nullptr when closed).
    sqlite3* sqliteHandle() const;

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool isOpen() const { return !m_connectionName.isEmpty(); }
    const QString& path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }
    // The connection, for Qt models that need one. Queries made on it must end before close().
    QSqlDatabase connection() const;
    // Closes the connection; also done by the destructor.
    void close();
    // Whether a statement on this connection has found the file damaged (whichever module ran
    // it): a job that writes should then stop at once.
    bool isDamaged() const;
    // The system error with which the file (or its journal) last refused a statement's write on
    // this connection: ENOSPC for a full disk (EDQUOT for a full quota, EFBIG for a file past the
    // size the system lets it grow to); 0 when none has.
    int writeError() const;
    // Before a write run on sqliteHandle() directly: when the connection was opened for a kind and
    // has not written yet, checks that its file is of that kind, inside the open transaction (or,
    // outside one, in an immediate transaction of its own just before the write). Fails, naming the
    // file, when it is not; then nothing may be written.
    DbStatus proveKindBeforeWrite();
    // Reads the whole file and checks its structure (PRAGMA quick_check); fails with Damaged,
    // saying what is wrong, when the file is damaged. Tells the thread's WholeCheckProgress (when
    // one lives) how far it has come, as the layer's own whole check does.
    DbStatus checkIntact();

    // Runs one statement with bound parameters (positional '?'). A statement whose write the
    // system refused (a full disk: SQLite's SQLITE_FULL, or an I/O error the system gave as
    // ENOSPC; a full quota or a file past its size limit) fails naming the database file and the
    // system's reason, "Cannot write <file>: No space left on device", with the engine's words in
    // the details; so does every statement below.
    DbStatus exec(const QString& sql, const QVariantList& params = {});
    // A statement prepared once and run many times with run().
    Expected<QSqlQuery> prepare(const QString& sql);
    static DbStatus run(QSqlQuery& query, const QVariantList& params = {});
    // Runs a SELECT; the query stands before its first row (step with next()).
    Expected<QSqlQuery> select(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or a null QVariant when there is no row.
    Expected<QVariant> value(const QString& sql, const QVariantList& params = {});
    // The rowid of the last row inserted on this connection.
    qint64 lastInsertId() const;

    struct ColumnInfo
    {
        QString name;
        QString type; // the declared type, e.g. "TEXT(20)"
        bool notNull = false;
    };
    bool hasTable(const QString& table);
    Expected<QList<ColumnInfo>> columns(const QString& table);

private:
    Database() = default;
    static Expected<Database> connect(const QString& path, Access access, bool mayCreate,
                                      DbErrorKind* failureKind = nullptr);
    DbStatus failure(const QSqlError& error, const QString& what) const;

    QString m_connectionName;
    QString m_path;
    bool m_readOnly = false;
};

// While one lives on a thread, every check of a whole database on that thread (checkIntact, and
// the whole check that the database layer runs on its own) tells it which file it checks and how
// far it has come, in whole percentages (0 at the start, 100 at the end), so that a long job or a
// window that waits shows it as its progress. The layer runs that check when the rules of
// common/files/DatabaseFiles.h set aside the journal of a save cut short: before anything more is
// written on the thread, the database is checked with PRAGMA integrity_check, which compares every
// index with its rows, and the notice of the journal says the outcome. A database found damaged
// (by that check, by checkIntact or by a statement that met a malformed page) is noted beside it
// ("<name>.damaged", with the file's state): every write to it, by any program and any later start,
// fails (Damaged) while the file is in that state, naming the note and saying to restore it from a
// copy. A file in another state is checked whole once, at its first write, and the note goes when
// it is sound. A read-only connection that meets a journal to play back has it played back on a
// connection of its own that may write (common/files/DatabaseFiles.h, playBackJournal), and goes
// on.
class WholeCheckProgress
{
public:
    using Report = std::function<void(const QString& file, int percent)>;
    explicit WholeCheckProgress(Report report);
    ~WholeCheckProgress();
    WholeCheckProgress(const WholeCheckProgress&) = delete;
    WholeCheckProgress& operator=(const WholeCheckProgress&) = delete;

    // The innermost one of the calling thread; nullptr when none lives.
    static const WholeCheckProgress* current();
    void report(const QString& file, int percent) const;

private:
    Report m_report;
    const WholeCheckProgress* m_outer = nullptr;
};

// "the user database", "a history database", "a group file", "a survey database".
QString databaseKindName(DatabaseKind kind);

// Whether the open database is a file of that kind: it holds its kind's table and none that marks
// another kind. A program checks this on the connection it writes with, inside its write
// transaction, before the first write, so that no file of another kind put at a database's name
// gets a table or a row of this one. The failure names the file: "<path> is not a history
// database: it holds Members", "<path> is not a group file: it holds no Members table".
DbStatus checkDatabaseKind(Database& db, DatabaseKind kind);

// Begins a transaction; rolls it back when it goes out of scope without commit(). On a connection
// opened for a kind (Database::openForWriting) that has not written yet, the file proves its kind
// once the transaction holds the write lock; when it is another kind's, the transaction is rolled
// back and begun() names the file.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the transaction began.
    const DbStatus& begun() const { return m_begun; }
    DbStatus commit();
    void rollback();

private:
    Database& m_db;
    DbStatus m_begun;
    bool m_active = false;
};

// The journals of saves cut short played back on this thread since forgetJournalsPlayedBack, each
// as "<journal> was played back into <database>": a step that failed after one says so, and never
// that nothing was changed.
QStringList journalsPlayedBack();
void forgetJournalsPlayedBack();

namespace test {
// Forgets the databases this process found damaged and the journals it played back, as the next
// start of a program knows only what was noted beside the files.
void forgetWhatThisProcessFound();
} // namespace test

// In a list of a table's rows ordered by a text column, the row (from 0) of the first value at
// or after text in the column's own collation, a NULL sorting first; nullopt when every value
// comes before it. table and column are the caller's fixed names; text is bound, so any
// character is a search like any other.
Expected<std::optional<int>> firstRowAtOrAfter(Database& db, const QString& table, const QString& column,
                                               const QString& text);

} // namespace qv
