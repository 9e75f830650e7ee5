#include "Database.h"
#include "DamageNotes.h"

#include "Notices.h"
#include "OpenStatements.h"
#include "QueryRows.h"
#include "common/files/DatabaseFiles.h"
#include "common/files/DatabaseState.h"
#include "common/files/FileIdentity.h"
#include "common/files/FileOpen.h"
#include "common/files/FileReplacement.h"
#include "common/files/FolderWalk.h"
#include "common/files/JournalJudgement.h"
#include "common/files/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlResult>
#include <QUrl>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// SQLite result codes the duplicate-key test knows (extended codes first).
constexpr int SqliteConstraint = 19;
constexpr int SqliteConstraintPrimaryKey = 1555;
constexpr int SqliteConstraintUnique = 2067;
// A damaged file: SQLITE_CORRUPT and SQLITE_NOTADB, with their extended codes (low byte).
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;
constexpr int SqlitePrimaryCodeMask = 0xff;

// Set on the driver of a connection that has met a damaged file, or a file beside the database
// that the rules refused.
const char* const DamagedProperty = "qvDamaged";
const char* const DamageNotedProperty = "qvDamageNoted";
// Set on the driver of a connection on which (or for which) SQLite played a journal back: the
// journal's path.
const char* const PlayedBackProperty = "qvPlayedBack";
const char* const RefusedProperty = "qvRefused";
// Set on the driver of a connection: its database file as the program named it, and the system
// error of the last write the system refused.
const char* const PathProperty = "qvPath";
const char* const WriteErrorProperty = "qvWriteError";
// Set on the driver of a connection: its name, and (until its file has proved it) the kind of file
// it was opened to write.
const char* const ConnectionProperty = "qvConnection";
const char* const KindProperty = "qvKind";

QString newConnectionName()
{
    static std::atomic<quint64> next{0};
    return u"qv-db-%1"_s.arg(next.fetch_add(1));
}

// A file URI SQLite takes (percent-encoded path) with the open mode, so that opening an
// existing file can never create one.
QString fileUri(const QString& path, const QString& mode)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           u"?mode="_s + mode;
}

void bindAll(QSqlQuery& query, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
}

// Marks the connection of a statement that found its file damaged.
void noteDamage(const QSqlDriver* driver, DbErrorKind kind)
{
    if (kind == DbErrorKind::Damaged && driver)
        const_cast<QSqlDriver*>(driver)->setProperty(DamagedProperty, true);
}

// The SQLite connection under a Qt one (nullptr when there is none).
sqlite3* handleOf(const QSqlDriver* driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The system error behind a failed statement that could not write the file: ENOSPC for a full
// disk, which SQLite gives as SQLITE_FULL or as an I/O error whose system error is ENOSPC, and
// EDQUOT for a full quota or EFBIG for a file past the size the system lets it grow to, which it
// gives as I/O errors; 0 for any other failure.
int refusedWrite(const QSqlDriver* driver, int code)
{
    if ((code & SqlitePrimaryCodeMask) == SQLITE_FULL)
        return ENOSPC;
    sqlite3* handle = handleOf(driver);
    if ((code & SqlitePrimaryCodeMask) != SQLITE_IOERR || !handle)
        return 0;
    const int system = sqlite3_system_errno(handle);
    return system == ENOSPC || system == EDQUOT || system == EFBIG ? system : 0;
}

void noteDamaged(const QString& path, const QString& found);
QString afterPlayBack(const QSqlDriver* driver);

// A failed statement on the database file as the user is told it: a write the system refused
// names the file and the system's reason, as every checked write does, with the engine's words as
// the details (and is noted on the connection); any other failure keeps its message.
DbStatus statementFailure(const QSqlDriver* driver, const QString& file, int code, DbErrorKind kind,
                          const QString& message, const QString& engineWords)
{
    // A file the rules refused during the statement is what failed it: SQLite names no file when
    // it cannot open one (or cannot play back a journal it could not open).
    if (const QString refused = takeDatabaseFileRefusal(); !refused.isEmpty()) {
        if (driver)
            const_cast<QSqlDriver*>(driver)->setProperty(RefusedProperty, true);
        return DbStatus::failure(
            DbErrorKind::Refused,
            u"Cannot use the database %1: %2"_s.arg(QDir::toNativeSeparators(file), refused), engineWords);
    }
    if (kind == DbErrorKind::Damaged) {
        // A file SQLite finds malformed is noted as damaged, once a connection; one that is no
        // database at all is refused as such, and nothing need be noted of it.
        if ((code & SqlitePrimaryCodeMask) == SqliteCorrupt && driver &&
            !driver->property(DamageNotedProperty).toBool()) {
            const_cast<QSqlDriver*>(driver)->setProperty(DamageNotedProperty, true);
            noteDamaged(file, engineWords);
        }
        return DbStatus::failure(kind, message + afterPlayBack(driver));
    }
    const int error = refusedWrite(driver, code);
    if (error == 0)
        return DbStatus::failure(kind, message);
    if (driver)
        const_cast<QSqlDriver*>(driver)->setProperty(WriteErrorProperty, error);
    return DbStatus::failure(kind, writeFailure(QDir::toNativeSeparators(file), error), engineWords);
}

// SQLite's result code of an error the Qt Sql layer reported; 0 when it gives none.
int resultCode(const QSqlError& error)
{
    return error.nativeErrorCode().toInt();
}

// The connection of a driver, and the file it was opened on.
QSqlDatabase connectionOf(const QSqlDriver* driver)
{
    return QSqlDatabase::database(driver->property(ConnectionProperty).toString(), false);
}

QString pathOf(const QSqlDriver* driver)
{
    return driver ? driver->property(PathProperty).toString() : QString();
}

DbErrorKind kindOfCode(int code);

// The engine's words on a failed statement ("database disk image is malformed"), then Qt's on the
// step that met them in brackets ("(Unable to fetch row)"): QSqlError::text() runs the two together.
QString wordsOf(const QSqlError& error)
{
    const QString engine = error.databaseText().trimmed();
    const QString step = error.driverText().trimmed();
    if (engine.isEmpty() || step.isEmpty() || engine == step)
        return engine.isEmpty() ? step : engine;
    return engine + u" ("_s + step + u')';
}

thread_local const WholeCheckProgress* innermostProgress = nullptr;

// While it lives, tells the thread's WholeCheckProgress (when one lives) how far a whole check of the
// database open on db has come: the bytes read from the file since the watch began (as the file
// layer sees them) against the file's size, 0 at its start and 100 at its end. The page count only
// scales the progress shown; a count that fails leaves it at 0 % until the end.
class PagesReadWatch
{
public:
    PagesReadWatch(sqlite3* db, const QString& file)
        : m_progress(WholeCheckProgress::current()), m_file(file),
          m_reads([this](qint64 bytes) { readSome(bytes); })
    {
        if (!db || !m_progress)
            return;
        sqlite3_stmt* count = nullptr;
        int counted = sqlite3_prepare_v2(db, "SELECT page_count * page_size FROM pragma_page_count(), "
                                             "pragma_page_size()",
                                         -1, &count, nullptr);
        if (counted == SQLITE_OK)
            counted = sqlite3_step(count);
        if (counted == SQLITE_ROW)
            m_size = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        report(0);
    }
    ~PagesReadWatch()
    {
        if (m_progress)
            report(100);
    }
    PagesReadWatch(const PagesReadWatch&) = delete;
    PagesReadWatch& operator=(const PagesReadWatch&) = delete;

private:
    void readSome(qint64 bytes)
    {
        m_read += bytes;
        if (m_progress && m_shown >= 0 && m_size > 0)
            report(int(std::clamp<qint64>(m_read * 100 / m_size, 0, 99)));
    }
    void report(int percent)
    {
        if (percent != m_shown) {
            m_shown = percent;
            m_progress->report(m_file, percent);
        }
    }

    const WholeCheckProgress* m_progress;
    QString m_file;
    qint64 m_size = 0;
    qint64 m_read = 0;
    int m_shown = -1;
    DatabaseReadWatch m_reads; // last: it ends first
};

// What a whole check of a database found.
struct WholeCheck
{
    bool damaged = false;
    QString said;  // the sentence added to the journal's notice
    QString found; // what the check found wrong, when it found the file damaged
    bool ran = true; // false when the file could not be checked to its end
};

// Checks the database at path whole (PRAGMA integrity_check, which compares every index with its
// rows) on a read-only connection of its own, telling the thread's WholeCheckProgress how far it
// has come: the pages read against the pages of the file.
WholeCheck checkWhole(const QString& path)
{
    constexpr int MostProblemsNamed = 10;
    const QString file = QDir::toNativeSeparators(path);
    sqlite3* db = nullptr;
    const QByteArray uri = fileUri(path, u"ro"_s).toUtf8();
    int code = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    QStringList problems;
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(db, Database::BusyTimeoutMs);
        const PagesReadWatch watch(db, file);
        sqlite3_stmt* check = nullptr;
        const QByteArray sql = "PRAGMA integrity_check(" + QByteArray::number(MostProblemsNamed) + ")";
        code = sqlite3_prepare_v2(db, sql.constData(), -1, &check, nullptr);
        while (code == SQLITE_OK && (code = sqlite3_step(check)) == SQLITE_ROW) {
            const QString row =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
            if (row != u"ok"_s)
                problems << row;
            code = SQLITE_OK;
        }
        sqlite3_finalize(check);
    }
    const QString engineWords = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    sqlite3_close(db);
    const QString refused = takeDatabaseFileRefusal();
    const bool damaged = !problems.isEmpty() || kindOfCode(code) == DbErrorKind::Damaged;
    if (damaged) {
        const QString found = problems.isEmpty() ? engineWords : problems.join(u"; "_s);
        return {true,
                u"A full check of %1 (PRAGMA integrity_check) found it damaged: %2. Nothing is written to "
                u"it; restore it from a copy."_s.arg(file, found),
                found};
    }
    if (code != SQLITE_DONE)
        return {false,
                u"%1 could not be checked whole: %2."_s.arg(file, refused.isEmpty() ? engineWords : refused), {},
                false};
    return {false, u"A full check of %1 (PRAGMA integrity_check) found no damage."_s.arg(file), {}};
}

// --- Databases found damaged ---
//
// A database a whole check or a statement found damaged is noted beside it, "<name>.damaged", with
// the state it was found in (common/files/DatabaseState.h) and what was found: every program then
// refuses to write it while it is in that state. A file in another state (restored by cp or mv,
// created afresh) is checked whole once, at its first write, and the note goes when it is sound.
// Where the note cannot be written (the folder, or an account that may not write the database),
// this process remembers the state alone.

QString damageNotePath(const QString& database)
{
    return database + u".damaged"_s;
}

std::mutex damagedMutex;
QHash<QString, QString> damagedHere; // what was found, by the state key of the file it was found in
std::atomic<bool> anyDamagedHere{false};

// "It was found so after <journal> was played back into it." when a journal was played back on the
// connection of driver (or, for a read-only one, for it); empty otherwise.
QString afterPlayBack(const QSqlDriver* driver)
{
    const QString journal = driver ? driver->property(PlayedBackProperty).toString() : QString();
    if (journal.isEmpty())
        return {};
    return u" It was found so after %1 was played back into it."_s.arg(QDir::toNativeSeparators(journal));
}

// Notes that the database at path, in its present state, was found damaged.
void noteDamaged(const QString& path, const QString& found)
{
    const auto state = databaseFileState(path);
    if (!state)
        return;
    {
        const std::lock_guard lock(damagedMutex);
        damagedHere.insert(state->key(), found);
        anyDamagedHere = true;
    }
    writeStateNote(damageNotePath(path), path, *state, {found}); // else this process remembers it alone
}

// Checks the databases whose journals of saves cut short were set aside on this thread, and says
// each journal with the outcome; whether a check found one damaged.
bool checkCutShortSaves()
{
    bool foundDamaged = false;
    for (std::vector<CutShortSave> saves = takeCutShortSaves(); !saves.empty(); saves = takeCutShortSaves()) {
        for (const CutShortSave& save : saves) {
            const WholeCheck check = checkWhole(save.database);
            if (check.damaged) {
                noteDamaged(save.database, check.found);
                foundDamaged = true;
            }
            notice(save.notice + u' ' + check.said);
        }
    }
    return foundDamaged;
}

bool writesFile(const QSqlQuery& query); // below

// The SQLite statement of a prepared query; nullptr when it has none.
sqlite3_stmt* statementOf(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// Whether the statement writes rows or takes the write lock for them (BEGIN IMMEDIATE and
// EXCLUSIVE); a PRAGMA only sets how the connection works.
bool takesWriteLock(const QSqlQuery& query)
{
    sqlite3_stmt* statement = statementOf(query);
    if (!statement || sqlite3_stmt_readonly(statement))
        return false;
    const char* sql = sqlite3_sql(statement);
    while (sql && std::isspace(static_cast<unsigned char>(*sql)))
        ++sql;
    return sql && qstrnicmp(sql, "PRAGMA", 6) != 0;
}

DbStatus damagedRefusal(const QSqlDriver* driver, const QString& path, const QString& found, const QString& note)
{
    noteDamage(driver, DbErrorKind::Damaged);
    const QString file = QDir::toNativeSeparators(path);
    const QString noted = note.isEmpty() ? QString() : u", as %1 notes,"_s.arg(QDir::toNativeSeparators(note));
    const QString goes = note.isEmpty() ? QString() : u", and the note goes when it is sound"_s;
    return DbStatus::failure(DbErrorKind::Damaged,
                             u"Nothing was written to %1: it was found damaged%2 and has not changed since. Restore "
                             u"it from a copy, into it or in its place: the copy is checked whole once before it is "
                             u"written%3."_s.arg(file, noted, goes),
                             found);
}

// What the damage found in the database at path says of a write into it: refused while the file is
// in a state found damaged (by this process, or, with readNote, as a note beside it says), without
// reading the file. When a note names another state (the file restored or copied back since, in
// whatever way, or changed), the file is checked whole once: the note goes when it is sound and is
// written again for the present state when it is not. A file that cannot be checked to its end is
// not written and its note stays. checkedSound (when given) is set when that check found the file
// sound.
DbStatus judgedByDamageFound(const QSqlDriver* driver, const QString& path, bool readNote, bool* checkedSound)
{
    const QString notePath = damageNotePath(path);
    struct stat there{};
    const bool noteThere = ::lstat(QFile::encodeName(notePath).constData(), &there) == 0;
    if (!anyDamagedHere && !(readNote && noteThere))
        return {};
    const auto state = databaseFileState(path);
    if (!state)
        return {};
    if (anyDamagedHere) {
        QString found;
        {
            const std::lock_guard lock(damagedMutex);
            found = damagedHere.value(state->key());
        }
        if (!found.isEmpty())
            return damagedRefusal(driver, path, found, noteThere ? notePath : QString());
    }
    if (!readNote || !noteThere)
        return {};
    const std::optional<StateNote> note = readStateNote(notePath, path);
    if (!note)
        return {}; // no note that counts
    if (note->key == state->key())
        return damagedRefusal(driver, path, note->lines.join(u' '), notePath);
    // Another file at the name, or this one changed since: checked whole once, before it is written.
    const WholeCheck check = checkWhole(path);
    if (check.damaged) {
        noteDamaged(path, check.found);
        return damagedRefusal(driver, path, check.found, notePath);
    }
    if (!check.ran)
        return DbStatus::failure(DbErrorKind::Failed,
                                 u"Nothing was written to %1: it was found damaged, as %2 notes, and has changed "
                                 u"since, but %3"_s.arg(QDir::toNativeSeparators(path),
                                                         QDir::toNativeSeparators(notePath), check.said));
    removeStateNote(notePath);
    if (checkedSound)
        *checkedSound = true;
    return {};
}

// A write into a database found damaged fails, saying so. At the start of a write (no transaction
// open on the connection), a note of damage beside the file is read: the file is refused while it
// is in the state noted, and checked whole once when it is in another.
DbStatus refusedAsDamaged(const QSqlDriver* driver)
{
    const QString path = pathOf(driver);
    sqlite3* handle = handleOf(driver);
    if (path.isEmpty() || !handle)
        return {};
    return judgedByDamageFound(driver, path, sqlite3_get_autocommit(handle), nullptr);
}

// --- Journals played back and set aside ---

// Whether the journal the rules let SQLite play back was played back: it is gone, and the
// database's change counter is the one the journal saved, or, when it saved none, the one the
// database had when the journal was judged (a save that ended meanwhile, of another connection of
// this process, moved it on).
bool playedBack(const JournalEvent& event)
{
    struct stat there{};
    if (::lstat(QFile::encodeName(event.journal).constData(), &there) == 0 || errno != ENOENT)
        return false;
    const auto state = databaseFileState(event.database);
    return state && state->changeCounter == event.mark.savedCounter.value_or(event.mark.databaseCounter);
}

// The journals of this thread to be noted in their databases once no connection of the thread
// holds a lock that a connection of its own would wait for.
thread_local std::vector<JournalEvent> journalsToNote;

// Whether the database at path is, in its present state, one found damaged (noted beside it, or
// by this process): nothing is written to it, not even a note of a journal.
bool foundDamaged(const QString& path)
{
    const auto state = databaseFileState(path);
    if (!state)
        return false;
    if (anyDamagedHere) {
        const std::lock_guard lock(damagedMutex);
        if (damagedHere.contains(state->key()))
            return true;
    }
    const std::optional<StateNote> note = readStateNote(damageNotePath(path), path);
    return note && note->key == state->key();
}

// The journals played back on this thread since forgetJournalsPlayedBack, as said.
thread_local QStringList journalsPlayedBackHere;

// Takes the journal events of the thread: each journal the rules let SQLite play back that it did
// play back is kept to be noted, and named on driver's connection (when it was played back into its
// file) and in journalsPlayedBack; each one they set aside that could be played back once put back
// is kept to be noted.
void takeJournalEventsOf(const QSqlDriver* driver)
{
    for (JournalEvent& event : takeJournalEvents()) {
        if (event.kind == JournalEvent::Kind::Accepted) {
            if (!playedBack(event))
                continue;
            const auto own = driver ? fileIdentity(pathOf(driver)) : std::nullopt;
            if (own && own->device == event.device && own->inode == event.inode)
                const_cast<QSqlDriver*>(driver)->setProperty(PlayedBackProperty, event.journal);
            const QString said = u"%1 was played back into %2"_s.arg(QDir::toNativeSeparators(event.journal),
                                                                     QDir::toNativeSeparators(event.database));
            if (!journalsPlayedBackHere.contains(said))
                journalsPlayedBackHere << said;
        }
        journalsToNote.push_back(std::move(event));
    }
}

// After a statement (on the connection of driver, when there is one): each journal the rules let
// SQLite play back that it did play back, and each journal they set aside that could be played back
// once put back, is noted in its database, so that it is never played back (again). A journal
// played back into the file of driver's connection is named if the file is found damaged later.
// The notes are written once no connection of the thread holds a lock a connection of its own
// would wait for; a database this account may not write, or one found damaged, keeps none.
void settleJournals(const QSqlDriver* driver)
{
    takeJournalEventsOf(driver);
    if (journalsToNote.empty() || holdsDatabaseLocks())
        return;
    for (const JournalEvent& event : std::exchange(journalsToNote, {})) {
        if (!foundDamaged(event.database))
            rememberJournal(event);
    }
}

// When the last step on the connection of driver failed because a read-only connection met a
// journal to play back: plays it back on a connection of its own that may write (playBackJournal),
// after the same rules, and gives ok, for the step to be made again; a journal that cannot be
// played back gives that failure, which names it and who may play it back. nullopt for any other
// failure.
std::optional<DbStatus> playBackForReadOnly(const QSqlDriver* driver)
{
    sqlite3* handle = handleOf(driver);
    // A journal the rules refused (one that cannot be set aside) is said as such.
    if (!handle || sqlite3_extended_errcode(handle) != SQLITE_READONLY_ROLLBACK || hasDatabaseFileRefusal())
        return std::nullopt;
    const Status played = playBackJournal(QString::fromUtf8(sqlite3_db_filename(handle, "main")));
    settleJournals(driver);
    if (played)
        return DbStatus();
    const_cast<QSqlDriver*>(driver)->setProperty(RefusedProperty, true);
    return DbStatus::failure(DbErrorKind::Refused, played.error(), played.details());
}

// Runs a prepared statement with its parameters; a failure says what the user is told (see
// statementFailure), never the statement. A journal of a save cut short that the statement met is
// set aside by the rules and its database checked whole before anything is written: a write
// outside a transaction reads the file first, and a transaction that takes the write lock is
// rolled back at once when the check finds the file damaged. A damaged database is not written.
DbStatus runQuery(QSqlQuery& query, const QVariantList& params)
{
    const QSqlDriver* driver = query.driver();
    const bool locks = takesWriteLock(query);
    sqlite3* handle = handleOf(driver);
    // A write is refused when it begins (outside a transaction) on a file found damaged.
    if (locks && handle && sqlite3_get_autocommit(handle)) {
        if (writesFile(query)) {
            QSqlQuery look(connectionOf(driver));
            look.setForwardOnly(true);
            look.exec(u"SELECT count(*) FROM sqlite_master"_s);
            look.finish();
            checkCutShortSaves();
        }
        if (DbStatus kept = refusedAsDamaged(driver); !kept)
            return kept;
    }
    bindAll(query, params);
    bool ran = query.exec();
    if (!ran) {
        if (const std::optional<DbStatus> replayed = playBackForReadOnly(driver)) {
            if (!*replayed)
                return *replayed;
            ran = query.exec();
        }
    }
    if (!ran) {
        const QSqlError error = query.lastError();
        noteDamage(driver, Database::classify(error));
        const QString words = wordsOf(error);
        // A journal the statement played back before it failed is named in the failure.
        takeJournalEventsOf(driver);
        const DbStatus failed =
            statementFailure(driver, pathOf(driver), resultCode(error), Database::classify(error),
                             u"The database %1 could not carry out a request: %2"_s.arg(
                                 QDir::toNativeSeparators(pathOf(driver)), words),
                             words);
        checkCutShortSaves();
        settleJournals(driver);
        return failed;
    }
    const bool damagedFound = checkCutShortSaves();
    settleJournals(driver);
    // A transaction that met a journal of a save cut short when it took the write lock ends at once
    // when the check found the file damaged.
    if (locks && damagedFound) {
        if (DbStatus kept = refusedAsDamaged(driver); !kept) {
            query.finish();
            if (handle && !sqlite3_get_autocommit(handle))
                sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
            return kept;
        }
    }
    return {};
}

// Runs one statement on the connection c.
DbStatus execOn(const QSqlDatabase& c, const QString& sql)
{
    QSqlQuery query(c);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        const QSqlError error = query.lastError();
        return statementFailure(c.driver(), pathOf(c.driver()), resultCode(error), Database::classify(error),
                                u"The database could not answer a request: %1"_s.arg(wordsOf(error)),
                                wordsOf(error));
    }
    return runQuery(query, {});
}

// Before a save of the connection c commits: the seed of its own journal's checksums goes into the
// database's first page, which SQLite writes at every save anyway, so that a journal of an earlier
// save put back later is told from this save's own (JournalJudgement.h). A save that has journaled
// nothing writes nothing and is left as it is.
DbStatus markSave(const QSqlDatabase& c)
{
    const std::optional<quint32> seed = openJournalSeed(handleOf(c.driver()));
    if (!seed)
        return {};
    return execOn(c, u"PRAGMA user_version = %1"_s.arg(qint32(*seed)));
}

// Whether a prepared statement writes into the file (as SQLite tells it). BEGIN IMMEDIATE takes the
// write lock but writes nothing: a transaction begins before its kind is proved.
bool writesFile(const QSqlQuery& query)
{
    sqlite3_stmt* statement = statementOf(query);
    if (!statement)
        return true;
    if (sqlite3_stmt_readonly(statement))
        return false;
    const char* sql = sqlite3_sql(statement);
    while (sql && std::isspace(static_cast<unsigned char>(*sql)))
        ++sql;
    return !sql || qstrnicmp(sql, "BEGIN", 5) != 0;
}

// The kind the file of a driver's connection has still to prove before it is written; nullopt
// when it was opened for none or has proved it.
std::optional<DatabaseKind> kindToProve(const QSqlDriver* driver)
{
    const QVariant kind = driver ? driver->property(KindProperty) : QVariant();
    if (!kind.isValid())
        return std::nullopt;
    return DatabaseKind(kind.toInt());
}

DbStatus kindHeld(const QSqlDatabase& c, const QString& path, DatabaseKind kind);

// Proves the kind of a connection's file inside its open transaction, once.
DbStatus proveKind(const QSqlDriver* driver, DatabaseKind kind)
{
    DbStatus held = kindHeld(connectionOf(driver), pathOf(driver), kind);
    if (held)
        const_cast<QSqlDriver*>(driver)->setProperty(KindProperty, QVariant());
    return held;
}

} // namespace

DbStatus DbStatus::failure(DbErrorKind kind, QString message, QString details)
{
    DbStatus s;
    s.m_kind = kind == DbErrorKind::None ? DbErrorKind::Failed : kind;
    s.m_message = std::move(message);
    s.m_details = std::move(details);
    return s;
}

QVariant enteredValue(const FieldDef& field, const QVariant& entered)
{
    if (field.type != FieldType::Text && entered.typeId() == QMetaType::QString &&
        entered.toString().trimmed().isEmpty())
        return {};
    if (field.type != FieldType::Text && entered.typeId() == QMetaType::QString)
        return entered.toString().trimmed();
    return entered;
}

QString entryProblem(const FieldDef& field, const QVariant& value)
{
    if (value.isNull())
        return field.required ? u"a value (it cannot be left empty)"_s : QString();
    const QString text = value.toString();
    switch (field.type) {
    case FieldType::Text:
        if (text.size() > field.size) {
            const QString limit = field.size == 1 ? u"1 character"_s : u"%1 characters"_s.arg(field.size);
            return u"at most %1 (%2 were entered)"_s.arg(limit, QString::number(text.size()));
        }
        if (text.isEmpty() && !field.allowZeroLength)
            return u"at least one character"_s;
        return {};
    case FieldType::Long:
    case FieldType::Integer: {
        const bool small = field.type == FieldType::Integer;
        bool whole = false;
        const qlonglong number = text.toLongLong(&whole);
        const qlonglong low = small ? -32768 : -2147483648LL;
        const qlonglong high = small ? 32767 : 2147483647LL;
        if (!whole || number < low || number > high)
            return u"a whole number from %1 to %2 (\"%3\" was entered)"_s.arg(low).arg(high).arg(text);
        return {};
    }
    case FieldType::Date:
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return {};
        if (QDateTime::fromString(text, Qt::ISODate).isValid() ||
            QDate::fromString(text, Qt::ISODate).isValid())
            return {};
        return u"a date written year-month-day, such as 2026-05-06 or 2026-05-06 09:30:00 (\"%1\" was "
               u"entered)"_s.arg(text);
    }
    return {};
}

QString columnSql(const FieldDef& field)
{
    const QString& n = field.name;
    QString sql;
    switch (field.type) {
    case FieldType::Long:
        sql = u"%1 INTEGER CHECK (%1 BETWEEN -2147483648 AND 2147483647)"_s.arg(n);
        break;
    case FieldType::Integer:
        sql = u"%1 INTEGER CHECK (%1 BETWEEN -32768 AND 32767)"_s.arg(n);
        break;
    case FieldType::Text:
        sql =
            field.allowZeroLength
                ? u"%1 TEXT(%2) COLLATE NOCASE CHECK (length(%1) <= %2)"_s.arg(n).arg(field.size)
                : u"%1 TEXT(%2) COLLATE NOCASE CHECK (length(%1) BETWEEN 1 AND %2)"_s.arg(n).arg(field.size);
        break;
    case FieldType::Date:
        sql = u"%1 DATETIME"_s.arg(n);
        break;
    }
    if (field.required)
        sql += u" NOT NULL"_s;
    return sql;
}

QString databasePath(const QString& folder, const QString& fileName)
{
    QString dir = localPath(folder);
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return resolvePath(dir + fileName);
}

namespace {

// The kind of an SQLite result code that tells it alone (a plain constraint code needs its text).
DbErrorKind kindOfCode(int code)
{
    if (code == SqliteConstraintUnique || code == SqliteConstraintPrimaryKey)
        return DbErrorKind::DuplicateKey;
    if ((code & SqlitePrimaryCodeMask) == SqliteCorrupt ||
        (code & SqlitePrimaryCodeMask) == SqliteNotADatabase)
        return DbErrorKind::Damaged;
    return DbErrorKind::Failed;
}

} // namespace

DbErrorKind Database::classify(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return DbErrorKind::None;
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (numeric && kindOfCode(code) != DbErrorKind::Failed)
        return kindOfCode(code);
    // Without extended codes the text tells a unique index from the other constraints.
    const QString text = error.databaseText();
    if ((!numeric || code == SqliteConstraint) &&
        (text.contains(u"UNIQUE constraint failed"_s) || text.contains(u"PRIMARY KEY must be unique"_s)))
        return DbErrorKind::DuplicateKey;
    return DbErrorKind::Failed;
}

Expected<Database> Database::connect(const QString& path, Access access, bool mayCreate,
                                     DbErrorKind* failureKind)
{
    const auto failed = [failureKind](const DbStatus& status) {
        if (failureKind)
            *failureKind = status.kind();
        return Expected<Database>(Status(status));
    };
    // The rules on the files beside a database are in SQLite before it opens any.
    if (const Status rules = installDatabaseFileRules(); !rules)
        return failed(DbStatus::failure(DbErrorKind::Failed, rules.error()));
    clearDatabaseFileRefusal();
    Database db;
    db.m_path = path;
    db.m_readOnly = access == Access::ReadOnly;
    db.m_connectionName = newConnectionName();
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(u"QSQLITE"_s, db.m_connectionName);
        const QString mode = db.m_readOnly ? u"ro"_s : (mayCreate ? u"rwc"_s : u"rw"_s);
        c.setDatabaseName(fileUri(path, mode));
        QString options = u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1"_s.arg(BusyTimeoutMs);
        if (db.m_readOnly)
            options += u";QSQLITE_OPEN_READONLY"_s;
        c.setConnectOptions(options);
        if (!c.open())
            return failed(db.failure(c.lastError(), u"Cannot open the database"_s));
        c.driver()->setProperty(PathProperty, path);
        c.driver()->setProperty(ConnectionProperty, db.m_connectionName);
        noteConnectionOpened(db.m_connectionName, handleOf(c.driver()), path);
    }
    // A damaged page of an index can otherwise end a search early without an error, so that a
    // list read from a damaged file comes back shorter as if whole: every page is checked as it
    // is read.
    if (DbStatus checked = db.exec(u"PRAGMA cell_size_check=ON"_s); !checked)
        return failed(checked);
    // SQLite reads the file only on the first statement: this one tells a database from any
    // other file.
    const auto kindOf = [&db] {
        if (db.isDamaged())
            return DbErrorKind::Damaged;
        const QSqlDriver* driver = db.connection().driver();
        const bool refused = driver && driver->property(RefusedProperty).toBool();
        return refused ? DbErrorKind::Refused : DbErrorKind::Failed;
    };
    if (auto probe = db.value(u"SELECT count(*) FROM sqlite_master"_s); !probe)
        return failed(DbStatus::failure(kindOf(), probe.error()));
    if (!db.m_readOnly) {
        // The files lie on shared folders: a rollback journal, never WAL.
        if (auto mode = db.value(u"PRAGMA journal_mode=DELETE"_s); !mode)
            return failed(DbStatus::failure(kindOf(), mode.error()));
    }
    return db;
}

Expected<Database> Database::open(const QString& path, Access access, DbErrorKind* failureKind)
{
    const QString resolved = resolvePath(localPath(path));
    // The engine opens the file itself and would wait on a named pipe put in its place.
    if (struct stat there{};
        ::stat(QFile::encodeName(resolved).constData(), &there) == 0 && !S_ISREG(there.st_mode)) {
        if (failureKind)
            *failureKind = DbErrorKind::Failed;
        return Expected<Database>(Status(DbStatus::failure(
            DbErrorKind::Failed, u"Cannot open the database %1: it is %2."_s.arg(
                                     QDir::toNativeSeparators(resolved), notAFileKind(there.st_mode)))));
    }
    if (!QFileInfo(resolved).isFile()) {
        if (failureKind)
            *failureKind = DbErrorKind::Missing;
        return Expected<Database>(Status(
            DbStatus::failure(DbErrorKind::Missing,
                              u"The database %1 does not exist."_s.arg(QDir::toNativeSeparators(resolved)))));
    }
    return connect(resolved, access, false, failureKind);
}

Expected<Database> Database::openForWriting(const QString& path, DatabaseKind kind, DbErrorKind* failureKind)
{
    auto db = open(path, Access::ReadWrite, failureKind);
    if (db)
        db.value().connection().driver()->setProperty(KindProperty, int(kind));
    return db;
}

namespace {

// A file the programs make gets an identity of its own before anything is written into it: its
// journals are told from those of any other file by it (JournalJudgement.h).
DbStatus giveIdentity(Database& db)
{
    return db.exec(u"PRAGMA application_id = %1"_s.arg(qint32(newDatabaseIdentity())));
}

} // namespace

Expected<Database> Database::create(const QString& path)
{
    const QString resolved = resolvePath(localPath(path));
    if (QFileInfo::exists(resolved))
        return Expected<Database>::failure(
            u"Cannot create the database %1: a file of that name exists."_s.arg(resolved));
    // A link that leads nowhere: the create would make the file it names.
    if (QFileInfo(resolved).isSymLink())
        return Expected<Database>::failure(
            u"Cannot create the database %1: it is %2."_s.arg(resolved, linkKind(resolved)));
    if (!QFileInfo(resolved).absoluteDir().exists())
        return Expected<Database>::failure(
            u"Cannot create the database %1: its folder does not exist."_s.arg(resolved));
    auto db = connect(resolved, Access::ReadWrite, true);
    if (db) {
        if (const DbStatus identity = giveIdentity(db.value()); !identity)
            return Expected<Database>(Status(identity));
    }
    return db;
}

namespace {

Expected<QStringList> tablesOf(const QSqlDatabase& c);
QString otherKindTable(const QStringList& tables, DatabaseKind kind);

// Whether the file at path starts as every SQLite database does (an empty file is one too).
bool looksLikeDatabase(const QString& path)
{
    static constexpr char Header[] = "SQLite format 3";
    QFile file;
    if (!openForReading(file, path))
        return false;
    const QByteArray start = file.read(sizeof Header);
    return start.isEmpty() || start == QByteArray(Header, sizeof Header);
}

// The file a create replaces for the name: the name itself, or for a site database (of that kind)
// the file that a symbolic link there leads to, when it is an ordinary file that holds a database,
// and none of another kind.
Expected<QString> replacedFile(const QString& name, std::optional<DatabaseKind> siteDatabase)
{
    const QByteArray encoded = QFile::encodeName(name);
    struct stat at
    {
    };
    if (!siteDatabase || ::lstat(encoded.constData(), &at) != 0 || !S_ISLNK(at.st_mode))
        return name;
    const QString shownName = QDir::toNativeSeparators(name);
    const QString link = linkKind(name);
    char* real = ::realpath(encoded.constData(), nullptr);
    struct stat file
    {
    };
    if (!real || ::stat(real, &file) != 0) {
        const int error = errno;
        std::free(real);
        return Expected<QString>::failure(u"Cannot create %1: it is %2, which cannot be reached: %3"_s.arg(
            shownName, link, qt_error_string(error)));
    }
    const QString target = QFile::decodeName(real);
    std::free(real);
    const auto keptAsItIs = [&](const QString& what) {
        return Expected<QString>::failure(
            u"Cannot create %1: it is a link to %2, which %3; both were left as they are."_s.arg(
                shownName, QDir::toNativeSeparators(target), what));
    };
    if (!S_ISREG(file.st_mode))
        return keptAsItIs(u"is "_s + notAFileKind(file.st_mode));
    if (!looksLikeDatabase(target))
        return keptAsItIs(u"is not a database"_s);
    // A damaged file cannot say what it holds: a fresh create is what mends it.
    if (auto old = Database::openReadOnly(target)) {
        if (const auto tables = tablesOf(old.value().connection())) {
            if (const QString other = otherKindTable(*tables, *siteDatabase); !other.isEmpty())
                return keptAsItIs(u"holds %1, so it is not %2"_s.arg(other, databaseKindName(*siteDatabase)));
        }
    }
    return target;
}

} // namespace

Status Database::createReplacing(const QString& path, const std::function<Status(Database&)>& build,
                                 std::optional<DatabaseKind> siteDatabase)
{
    const QString named = resolvePath(localPath(path));
    const auto target = replacedFile(named, siteDatabase);
    if (!target)
        return target.status();
    const QString folder = QFileInfo(*target).absolutePath();
    if (!QDir(folder).exists())
        return Status::failure(u"Cannot create %1: the folder %2 does not exist."_s.arg(named, folder));
    // What stands at the name is judged by the rule of every save before anything is made: a pipe,
    // a device or a link the rule does not follow is refused and named, and stays as it is; a link
    // it follows has the file it leads to replaced, in the folder where that file stands. A folder
    // at the name is named a folder.
    const WriteTarget judged = writeTarget(*target, WriteAct::Replace);
    if (!judged.ok())
        return judged.status;
    const QString replaced = judged.place.path;

    // Named as the checked writes name theirs, so no listing takes it for data, and made anew, so
    // that nothing put at its name meanwhile is written through.
    QString temp;
    int made = -1;
    do {
        temp = temporaryPathFor(replaced);
        made = ::open(QFile::encodeName(temp).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (made < 0 && errno == EEXIST);
    if (made < 0)
        return Status::failure(u"Cannot create %1: %2"_s.arg(named, qt_error_string(errno)));
    ::close(made);

    {
        auto db = connect(temp, Access::ReadWrite, false);
        if (!db) {
            removeBuiltFile(temp);
            return Status::failure(u"Cannot create %1: %2"_s.arg(named, db.error()));
        }
        Status built = giveIdentity(db.value());
        if (built)
            built = build(db.value());
        const int refused = db.value().writeError();
        db.value().close();
        if (!built) {
            removeBuiltFile(temp);
            // The file built aside is, to the user, the file it replaces.
            if (refused != 0)
                return Status::failure(writeFailure(QDir::toNativeSeparators(named), refused),
                                       built.details());
            return Status::failure(u"Cannot create %1: %2"_s.arg(named, built.error()));
        }
    }
    // Whatever was put at the name while the file was built is judged again, so that the rename
    // replaces only what the rule lets a save replace.
    if (const WriteTarget again = writeTarget(replaced, WriteAct::Replace);
        !again.ok() || again.place.path != replaced) {
        removeBuiltFile(temp);
        return again.ok() ? Status::failure(u"Cannot write %1: %2 was put there while it was written; nothing "
                                            u"was replaced."_s.arg(replaced, again.link))
                          : again.status;
    }
    // Nothing beside the old file may be played back into the new one.
    if (const Status cleared = clearSideFiles(replaced); !cleared) {
        removeBuiltFile(temp);
        return cleared;
    }
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(replaced).constData()) != 0) {
        const int error = errno;
        removeBuiltFile(temp);
        return Status::failure(u"Cannot replace %1: %2"_s.arg(named, qt_error_string(error)));
    }
    // A note that the old file was found damaged is no note of the new one.
    removeStateNote(damageNotePath(named));
    return {};
}

Database::Database(Database&& other) noexcept
    : m_connectionName(std::exchange(other.m_connectionName, QString())), m_path(std::move(other.m_path)),
      m_readOnly(other.m_readOnly)
{
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        m_connectionName = std::exchange(other.m_connectionName, QString());
        m_path = std::move(other.m_path);
        m_readOnly = other.m_readOnly;
    }
    return *this;
}

Database::~Database()
{
    close();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::close()
{
    if (m_connectionName.isEmpty())
        return;
    noteConnectionClosed(m_connectionName);
    {
        QSqlDatabase c = QSqlDatabase::database(m_connectionName, false);
        if (c.isOpen())
            c.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    settleJournals(nullptr);
}

bool Database::isDamaged() const
{
    const QSqlDriver* driver = connection().driver();
    return driver && driver->property(DamagedProperty).toBool();
}

int Database::writeError() const
{
    const QSqlDriver* driver = isOpen() ? connection().driver() : nullptr;
    return driver ? driver->property(WriteErrorProperty).toInt() : 0;
}

DbStatus Database::checkIntact()
{
    const PagesReadWatch watch(sqliteHandle(), QDir::toNativeSeparators(m_path));
    auto query = select(u"PRAGMA quick_check"_s);
    if (!query)
        return DbStatus::failure(isDamaged() ? DbErrorKind::Damaged : DbErrorKind::Failed, query.error());
    // One row "ok" when the file is sound, else one row per problem found.
    QString verdict;
    const DbStatus read = readRows(query.value(), [&](const QSqlQuery& q) {
        if (verdict.isEmpty())
            verdict = q.value(0).toString();
    });
    if (!read)
        return read;
    if (verdict == u"ok"_s)
        return {};
    noteDamage(connection().driver(), DbErrorKind::Damaged);
    noteDamaged(m_path, verdict);
    QString said = u"%1 is damaged: %2"_s.arg(QDir::toNativeSeparators(m_path), verdict) +
                   afterPlayBack(connection().driver());
    if (const QString note = damageNoteOf(m_path); !note.isEmpty())
        said += u" It is noted in %1: restore it from a copy, into it or in its place; the copy is checked whole "
                u"once before it is written."_s.arg(QDir::toNativeSeparators(note));
    return DbStatus::failure(DbErrorKind::Damaged, said);
}

DbStatus judgeDamageNote(const QString& path, bool* checkedSound)
{
    if (checkedSound)
        *checkedSound = false;
    return judgedByDamageFound(nullptr, resolvePath(localPath(path)), true, checkedSound);
}

QString damageNoteOf(const QString& path)
{
    const QString database = resolvePath(localPath(path));
    const QString note = damageNotePath(database);
    return readStateNote(note, database) ? note : QString();
}

DbStatus Database::sqliteFailure(int code, const QString& what, const QString& message) const
{
    const DbErrorKind kind = kindOfCode(code);
    const QSqlDriver* driver = connection().driver();
    noteDamage(driver, kind);
    return statementFailure(driver, m_path, code, kind, u"%1: %2"_s.arg(what, message), message);
}

sqlite3* Database::sqliteHandle() const
{
    return handleOf(isOpen() ? connection().driver() : nullptr);
}

DbStatus Database::failure(const QSqlError& error, const QString& what) const
{
    const QSqlDriver* driver = connection().driver();
    noteDamage(driver, classify(error));
    const QString words = wordsOf(error);
    // A journal the statement played back before it failed is named in the failure.
    takeJournalEventsOf(driver);
    return statementFailure(driver, m_path, resultCode(error), classify(error),
                            u"%1 (%2): %3"_s.arg(what, QDir::toNativeSeparators(m_path), words), words);
}

DbStatus Database::exec(const QString& sql, const QVariantList& params)
{
    auto query = prepare(sql);
    if (!query)
        return DbStatus::failure(DbErrorKind::Failed, query.error());
    return run(query.value(), params);
}

Expected<QSqlQuery> Database::prepare(const QString& sql)
{
    if (!isOpen())
        return Expected<QSqlQuery>::failure(
            u"The database %1 is not open"_s.arg(QDir::toNativeSeparators(m_path)));
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (query.prepare(sql))
        return query;
    // The first statement of a read-only connection reads the file, and may meet a journal to play
    // back there.
    if (const std::optional<DbStatus> replayed = playBackForReadOnly(connection().driver())) {
        if (!*replayed)
            return Status(*replayed);
        if (query.prepare(sql))
            return query;
    }
    return Status(failure(query.lastError(), u"The database could not answer a request"_s));
}

DbStatus Database::run(QSqlQuery& query, const QVariantList& params)
{
    clearDatabaseFileRefusal();
    const QSqlDriver* driver = query.driver();
    const auto kind = kindToProve(driver);
    const bool writes = writesFile(query);
    sqlite3* handle = handleOf(driver);
    const bool outside = handle && sqlite3_get_autocommit(handle);
    // A write outside a transaction is a save of its own, in a transaction of its own that carries
    // the mark of its journal as every save does (markSave); the connection's first write proves
    // its file's kind inside it.
    const bool own = writes && outside && (kind || takesWriteLock(query));
    if (!own && !(kind && writes))
        return runQuery(query, params);
    const QSqlDatabase c = connectionOf(driver);
    if (own) {
        if (DbStatus begun = execOn(c, u"BEGIN IMMEDIATE"_s); !begun)
            return begun;
    }
    DbStatus done = kind ? proveKind(driver, *kind) : DbStatus();
    if (done)
        done = runQuery(query, params);
    if (own) {
        if (done)
            done = markSave(c);
        if (done)
            done = execOn(c, u"COMMIT"_s);
        if (!done)
            execOn(c, u"ROLLBACK"_s);
    }
    return done;
}

DbStatus Database::proveKindBeforeWrite()
{
    const QSqlDriver* driver = isOpen() ? connection().driver() : nullptr;
    checkCutShortSaves();
    if (DbStatus kept = refusedAsDamaged(driver); !kept)
        return kept;
    const auto kind = kindToProve(driver);
    if (!kind)
        return {};
    if (sqlite3* handle = handleOf(driver); handle && sqlite3_get_autocommit(handle)) {
        Transaction own(*this); // proves it
        if (!own.begun())
            return own.begun();
        return own.commit();
    }
    return proveKind(driver, *kind);
}

Expected<QSqlQuery> Database::select(const QString& sql, const QVariantList& params)
{
    auto query = prepare(sql);
    if (!query)
        return query;
    if (const DbStatus ran = run(query.value(), params); !ran)
        return Status(ran);
    return query;
}

DbStatus readRows(QSqlQuery& query, const RowFunction& row)
{
    while (query.next())
        row(query);
    // next() is false at the end of the rows and at a step that failed: only the error tells them
    // apart.
    const QSqlError error = query.lastError();
    query.finish();
    // The statement's lock is gone: what it met can be noted now.
    settleJournals(query.driver());
    if (!error.isValid())
        return {};
    const QSqlDriver* driver = query.driver();
    noteDamage(driver, Database::classify(error));
    const QString words = wordsOf(error);
    return statementFailure(
        driver, pathOf(driver), resultCode(error), Database::classify(error),
        u"The rows of %1 could not be read: %2"_s.arg(QDir::toNativeSeparators(pathOf(driver)), words),
        words);
}

DbStatus selectRows(Database& db, const QString& sql, const QVariantList& params, const RowFunction& row)
{
    auto query = db.select(sql, params);
    if (!query)
        return DbStatus::failure(db.isDamaged() ? DbErrorKind::Damaged : DbErrorKind::Failed, query.error(),
                                 query.status().details());
    return readRows(query.value(), row);
}

Expected<QVariant> Database::value(const QString& sql, const QVariantList& params)
{
    QVariant result;
    bool first = true;
    const DbStatus read = selectRows(*this, sql, params, [&](const QSqlQuery& q) {
        if (std::exchange(first, false))
            result = q.value(0);
    });
    if (!read)
        return Status(read);
    return result;
}

qint64 Database::lastInsertId() const
{
    // The driver keeps it per connection.
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    qint64 id = 0;
    if (query.exec(u"SELECT last_insert_rowid()"_s) &&
        readRows(query, [&](const QSqlQuery& q) { id = q.value(0).toLongLong(); }))
        return id;
    return 0;
}

bool Database::hasTable(const QString& table)
{
    auto found =
        value(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"_s, {table});
    return found && !found.value().isNull();
}

Expected<QList<Database::ColumnInfo>> Database::columns(const QString& table)
{
    auto query = select(u"SELECT name, type, \"notnull\" FROM pragma_table_info(?)"_s, {table});
    if (!query)
        return query.status();
    QList<ColumnInfo> result;
    const DbStatus read = readRows(query.value(), [&](const QSqlQuery& q) {
        result.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toBool()});
    });
    if (!read)
        return Status(read);
    return result;
}

namespace {

// Each kind of database file, the table that marks it and how messages name it.
struct KindMark
{
    DatabaseKind kind;
    const char16_t* table;
    const char16_t* name;
};

constexpr KindMark KindMarks[] = {
    {DatabaseKind::User, u"Users", u"the user database"},
    {DatabaseKind::History, u"AlertSystem", u"a history database"},
    {DatabaseKind::Group, u"Members", u"a group file"},
    {DatabaseKind::Survey, u"Responses", u"a survey database"},
};

const KindMark& markOf(DatabaseKind kind)
{
    for (const KindMark& mark : KindMarks) {
        if (mark.kind == kind)
            return mark;
    }
    return KindMarks[0];
}

QString kindTable(DatabaseKind kind)
{
    return QString::fromUtf16(markOf(kind).table);
}

} // namespace

WholeCheckProgress::WholeCheckProgress(Report report)
    : m_report(std::move(report)), m_outer(innermostProgress)
{
    innermostProgress = this;
}

WholeCheckProgress::~WholeCheckProgress()
{
    innermostProgress = m_outer;
}

const WholeCheckProgress* WholeCheckProgress::current()
{
    return innermostProgress;
}

void WholeCheckProgress::report(const QString& file, int percent) const
{
    if (m_report)
        m_report(file, percent);
}

QString databaseKindName(DatabaseKind kind)
{
    return QString::fromUtf16(markOf(kind).name);
}

namespace {

// The tables of the database open on c.
Expected<QStringList> tablesOf(const QSqlDatabase& c)
{
    QSqlQuery query(c);
    query.setForwardOnly(true);
    if (!query.prepare(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s))
        return Expected<QStringList>::failure(wordsOf(query.lastError()));
    if (const DbStatus ran = runQuery(query, {}); !ran)
        return Status(ran);
    QStringList tables;
    if (const DbStatus read = readRows(query, [&](const QSqlQuery& q) { tables << q.value(0).toString(); });
        !read)
        return Status(read);
    return tables;
}

// The table marking another kind than `kind` that the tables hold; empty when they hold none.
QString otherKindTable(const QStringList& tables, DatabaseKind kind)
{
    for (const KindMark& other : KindMarks) {
        if (other.kind != kind && tables.contains(QString::fromUtf16(other.table), Qt::CaseInsensitive))
            return QString::fromUtf16(other.table);
    }
    return {};
}

DbStatus kindHeld(const QSqlDatabase& c, const QString& path, DatabaseKind kind)
{
    const auto tables = tablesOf(c);
    if (!tables) {
        const bool damaged = c.driver() && c.driver()->property(DamagedProperty).toBool();
        return DbStatus::failure(damaged ? DbErrorKind::Damaged : DbErrorKind::Failed, tables.error());
    }
    const QString file = QDir::toNativeSeparators(path);
    if (const QString other = otherKindTable(*tables, kind); !other.isEmpty())
        return DbStatus::failure(DbErrorKind::Failed,
                                 u"%1 is not %2: it holds %3"_s.arg(file, databaseKindName(kind), other));
    if (!tables->contains(kindTable(kind), Qt::CaseInsensitive))
        return DbStatus::failure(DbErrorKind::Failed, u"%1 is not %2: it holds no %3 table"_s.arg(
                                                          file, databaseKindName(kind), kindTable(kind)));
    return {};
}

} // namespace

DbStatus checkDatabaseKind(Database& db, DatabaseKind kind)
{
    if (!db.isOpen())
        return DbStatus::failure(DbErrorKind::Failed,
                                 u"The database %1 is not open"_s.arg(QDir::toNativeSeparators(db.path())));
    return kindHeld(db.connection(), db.path(), kind);
}

Transaction::Transaction(Database& db) : m_db(db)
{
    // IMMEDIATE takes the write lock at once, so two writers wait (busy timeout) instead of
    // failing half way.
    m_begun = m_db.exec(u"BEGIN IMMEDIATE"_s);
    m_active = m_begun.ok();
    if (m_active) {
        if (DbStatus proved = m_db.proveKindBeforeWrite(); !proved) {
            rollback();
            m_begun = proved;
        }
    }
}

Transaction::~Transaction()
{
    rollback();
}

DbStatus Transaction::commit()
{
    if (!m_active)
        return m_begun.ok() ? DbStatus::failure(DbErrorKind::Failed, u"The transaction has ended."_s)
                            : m_begun;
    if (m_db.isOpen()) {
        if (DbStatus marked = markSave(m_db.connection()); !marked)
            return marked;
    }
    DbStatus done = m_db.exec(u"COMMIT"_s);
    if (done)
        m_active = false;
    return done;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_db.exec(u"ROLLBACK"_s);
    m_active = false;
}

QStringList journalsPlayedBack()
{
    return journalsPlayedBackHere;
}

void forgetJournalsPlayedBack()
{
    journalsPlayedBackHere.clear();
}

void test::forgetWhatThisProcessFound()
{
    const std::lock_guard lock(damagedMutex);
    damagedHere.clear();
    anyDamagedHere = false;
}

Expected<std::optional<int>> firstRowAtOrAfter(Database& db, const QString& table, const QString& column,
                                               const QString& text)
{
    // The rows before it are those whose value sorts below the text.
    auto query =
        db.select(u"SELECT COUNT(*), SUM(%1 < ? OR %1 IS NULL) FROM %2"_s.arg(column, table), {text});
    if (!query)
        return query.status();
    std::optional<std::pair<int, int>> counts;
    if (const DbStatus read = readRows(query.value(),
                                       [&](const QSqlQuery& q) {
                                           counts = {q.value(0).toInt(), q.value(1).toInt()};
                                       });
        !read)
        return Status(read);
    if (!counts)
        return Status::failure(u"%1 gave no count of its rows."_s.arg(QDir::toNativeSeparators(db.path())));
    const auto [total, before] = *counts;
    if (before >= total)
        return std::optional<int>();
    return std::optional<int>(before);
}

} // namespace qv
