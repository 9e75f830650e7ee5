// Measures the history loading job on a generated network: a fresh load and a second run that
// finds nothing new, against two floors (reading and splitting every log line; inserting as many
// rows into SQLite in transactions of the load's own bound), and the check of the whole file that
// a load makes when the file is not as the last load left it. The load and the read floor take
// turns user by user: between two users of a pass the load waits while the floor reads the logs of
// the user just loaded, so both meet the same load on a busy machine; the insert floor follows the
// load, user by user, once its rows are committed. Several rounds are run and each one's minimum
// reported; the ratios take every user's pass at its quickest over the rounds, the load's and the
// floors'. With --grow, the database is then grown to that many MB and a daily update (a day for
// every user) is measured against the check of the whole file.
//
// usage: qv-bench-loader [--users N] [--days N] [--lines N] [--rounds N] [--folder DIR] [--grow N]
#include "BenchSupport.h"
#include "GeneratedNetwork.h"
#include "builder/CheckedFile.h"
#include "builder/HistoryLoader.h"
#include "common/AlertLog.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "common/LogFiles.h"
#include "common/files/DatabaseFiles.h"
#include "common/files/UserFolders.h"
#include "tests/support/LogWriter.h"
#include "common/QueryRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

using qv::bench::peakRssMb;
using qv::bench::say;
using qv::bench::Settings;

class QuietProgress : public tessaron::LoadProgress
{
public:
    void status(const QString&) override {}
    void databaseProgress(int) override {}
    void executeProgress(int) override {}
};

const QDate FirstDay = qv::bench::GeneratedFirstDay;

QString userFolderOf(const QString& netDir, int user)
{
    return *qv::userFolder(netDir, qv::subDirForNumber(user));
}

// Floor 1 for one user and log kind: every log listed and read through the user's folder as the
// load reads it, and each line cut at its blanks, nothing counted.
qint64 readAndSplit(const qv::UserFolders& folders, int user, const QString& extension)
{
    qint64 fields = 0;
    const qv::UserFolderToRead folder = folders.toRead(user);
    for (const qv::LogFileEntry& entry : qv::listUserLogs(folder, extension).logs) {
        const auto lines =
            qv::readLogLines(qv::openUserLog(folder, entry.fileName),
                             extension == qv::AlertLogExtension ? qv::DayLogKind::Alert : qv::DayLogKind::Activity);
        for (const QString& line : *lines) {
            std::array<QStringView, 12> split;
            qv::splitAlertFields(line, split);
            for (const QStringView field : split)
                fields += field.size();
        }
    }
    return fields;
}

double secondsSince(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e9;
}

// One piece of the work: a pass (1 alert logs, 2 activity logs) over one user. Pass 3 and the
// end of the job are the piece (3, 0).
using Piece = std::pair<int, int>;
using PieceTimes = std::map<Piece, double>;

double total(const PieceTimes& times)
{
    double sum = 0;
    for (const auto& [piece, seconds] : times)
        sum += seconds;
    return sum;
}

// Keeps the least time of every piece over the rounds.
void keepLeast(PieceTimes& least, const PieceTimes& round)
{
    for (const auto& [piece, seconds] : round) {
        const auto found = least.find(piece);
        if (found == least.end() || seconds < found->second)
            least[piece] = seconds;
    }
}

// What one fresh load took, piece by piece, and the floors of the same pieces.
struct RoundTimes
{
    PieceTimes load, split, insert;
    qint64 fields = 0;       // field characters the split floor saw
    qint64 rowsInserted = 0; // by the insert floor
};

// The two floors, measured a piece at a time: floor 1 as above for the pass's log kind, floor 2
// the rows the load wrote for the piece inserted into a history database of its own with a
// statement prepared once, in transactions of as many rows as the load's own bound lets one hold.
class Floors
{
public:
    Floors(const QString& netDir, qint64 transactionRows)
        : m_folders(netDir), m_transactionRows(transactionRows)
    {
    }

    bool open(const QString& floorPath)
    {
        if (!qv::CreateHistoryDatabase(floorPath))
            return false;
        auto db = qv::Database::open(floorPath);
        if (!db)
            return false;
        m_db.emplace(std::move(db).value());
        auto insert = qv::RowStatement::prepare(
            *m_db, u"INSERT INTO ActivitySystem (User_Num, Data_Date, Data_Hour, App_Id, "
                   "Window_Id, Proj_Id, Task_Id, Key_Num, Key_Count) VALUES (?, ?, ?, "
                   "?, ?, ?, ?, ?, ?)"_s);
        if (!insert)
            return false;
        m_insert = std::move(insert).value();
        return true;
    }

    void measureRead(const Piece& piece, RoundTimes& times)
    {
        const auto& [pass, user] = piece;
        QElapsedTimer clock;
        clock.start();
        times.fields +=
            readAndSplit(m_folders, user, pass == 1 ? qv::AlertLogExtension : qv::ActivityLogExtension);
        times.split[piece] = secondsSince(clock);
    }

    bool measureInsert(const Piece& piece, qint64 rows, RoundTimes& times)
    {
        const int user = piece.second;
        QElapsedTimer clock;
        clock.start();
        for (qint64 done = 0; done < rows; ++done) {
            if (!m_open) {
                if (!m_db->exec(u"BEGIN IMMEDIATE"_s))
                    return false;
                m_open = true;
            }
            if (!m_insert.run({user, 20010101 + int(done % 28), qv::RowValue::constant("10"), 1, 2, 3, 4, 8,
                               int(done % 7)}))
                return false;
            if (++m_uncommitted >= m_transactionRows && !commit())
                return false;
        }
        times.insert[piece] = secondsSince(clock);
        times.rowsInserted += rows;
        return true;
    }

    // Commits what the last pieces left open, as the load does at its end.
    bool finish(RoundTimes& times)
    {
        QElapsedTimer clock;
        clock.start();
        const bool done = !m_open || commit();
        times.insert[{3, 0}] = secondsSince(clock);
        return done;
    }

    int commits() const { return m_commits; }

private:
    bool commit()
    {
        m_open = false;
        m_uncommitted = 0;
        ++m_commits;
        return m_db->exec(u"COMMIT"_s).ok();
    }

    const qv::UserFolders m_folders;
    qint64 m_transactionRows;
    std::optional<qv::Database> m_db;
    qv::RowStatement m_insert;
    bool m_open = false;
    qint64 m_uncommitted = 0;
    int m_commits = 0;
};

// The load's progress, through which the load and the read floor take turns: when the loading
// label moves on to the next user (or pass), the piece just finished has been loaded; its load time
// is noted and the read floor of the same piece is measured while the load waits.
class TakingTurns : public tessaron::LoadProgress
{
public:
    TakingTurns(Floors& floors, RoundTimes& times, const QString& historyPath, int users)
        : m_floors(floors), m_times(times), m_users(users)
    {
        auto db = qv::Database::openReadOnly(historyPath);
        if (!db)
            return;
        m_history.emplace(std::move(db).value());
        // The tables each pass fills.
        const QStringList tables[] = {{u"AlertSystem"_s, u"UserNotes"_s, u"QVSystemUsage"_s},
                                      {u"ActivitySystem"_s, u"ProjectNotes"_s}};
        for (std::size_t pass = 0; pass < 2; ++pass) {
            QStringList counts;
            for (const QString& table : tables[pass])
                counts << u"(SELECT COUNT(*) FROM %1 WHERE User_Num = ?)"_s.arg(table);
            if (auto rows = m_history->prepare(u"SELECT "_s + counts.join(u" + "_s)))
                m_rowsOfPiece[pass] = std::move(rows).value();
            m_countParams[pass] = tables[pass].size();
        }
    }

    // The load starts now.
    void start() { m_clock.start(); }
    // The load has ended: the rest of the time is pass 3's and the end's.
    void finish() { m_times.load[{3, 0}] = secondsSince(m_clock); }

    void status(const QString&) override {}
    void databaseProgress(int) override {}
    void executeProgress(int) override {}
    void loadingLabel(const QString& text) override
    {
        if (!m_timingCommits)
            m_timingCommits = timeCommits();
        // "Pass p, User n:"
        const int pass = text.section(u' ', 1, 1).chopped(1).toInt();
        const int user = text.section(u' ', 3, 3).chopped(1).toInt();
        if (user > 1)
            finished({pass, user - 1});
        else if (pass > 1)
            finished({pass - 1, m_users});
    }

    // The insert floor of every piece, once the load has committed its rows.
    void measureInserts()
    {
        for (const auto& [piece, seconds] : m_times.load) {
            if (failed() || piece.first > 2)
                continue;
            QSqlQuery& count = m_rowsOfPiece[std::size_t(piece.first - 1)];
            const QVariantList params(m_countParams[std::size_t(piece.first - 1)], piece.second);
            qint64 rows = -1;
            if (m_history && qv::Database::run(count, params) &&
                !qv::readRows(count, [&](const QSqlQuery& q) { rows = q.value(0).toLongLong(); }))
                rows = -1;
            if (rows < 0)
                m_failure = u"the rows of user %1 cannot be counted"_s.arg(piece.second);
            else if (!m_floors.measureInsert(piece, rows, m_times))
                m_failure = u"the insert floor failed for user %1"_s.arg(piece.second);
        }
    }

    bool failed() const { return !m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }
    // The longest commit of the load: what a report opened on another machine may wait for.
    double longestCommit() const { return m_longestCommitNs / 1e9; }
    int commits() const { return m_commits; }

private:
    static int onProfile(unsigned, void* context, void* statement, void* nanoseconds)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && qstrncmp(sql, "COMMIT", 6) == 0) {
            auto* self = static_cast<TakingTurns*>(context);
            const auto ns = *static_cast<const sqlite3_int64*>(nanoseconds);
            self->m_longestCommitNs = std::max(self->m_longestCommitNs, qint64(ns));
            ++self->m_commits;
        }
        return 0;
    }

    // Times every statement of the load's connection to the history database, once it is open.
    bool timeCommits()
    {
        for (const QString& name : QSqlDatabase::connectionNames()) {
            const QSqlDatabase connection = QSqlDatabase::database(name, false);
            if (!connection.isOpen() || connection.isOpenError() ||
                !connection.databaseName().contains(qv::HistoryDbFileName) ||
                connection.databaseName().contains(u"mode=ro"_s))
                continue;
            const QVariant handle = connection.driver()->handle();
            if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
                continue;
            sqlite3_trace_v2(*static_cast<sqlite3* const*>(handle.data()), SQLITE_TRACE_PROFILE, onProfile,
                             this);
            return true;
        }
        return false;
    }

    bool m_timingCommits = false;
    qint64 m_longestCommitNs = 0;
    int m_commits = 0;

    void finished(const Piece& piece)
    {
        m_times.load[piece] = secondsSince(m_clock);
        if (piece.first <= 2)
            m_floors.measureRead(piece, m_times);
        m_clock.start();
    }

    Floors& m_floors;
    RoundTimes& m_times;
    int m_users;
    std::optional<qv::Database> m_history;
    std::array<QSqlQuery, 2> m_rowsOfPiece;
    std::array<qsizetype, 2> m_countParams{};
    QElapsedTimer m_clock;
    QString m_failure;
};

// The check a load makes of the whole file when it opens the database.
bool checkIntact(const QString& path)
{
    auto db = qv::Database::open(path);
    return db && db.value().checkIntact().ok();
}

// The least of several measurements of one thing, and the last one.
struct Minimum
{
    double least = std::numeric_limits<double>::max();
    double last = 0;
    void add(double seconds)
    {
        least = std::min(least, seconds);
        last = seconds;
    }
};

qint64 rowsIn(const QString& path)
{
    auto db = qv::Database::open(path);
    qint64 total = 0;
    for (const auto& table : qv::historyTables())
        total += db.value().value(u"SELECT COUNT(*) FROM "_s + table.name).value().toLongLong();
    return total;
}

// Grows the loaded database to about growMb megabytes with copies of its rows under earlier days
// (each copy a run of s.days days before the last), then measures what a daily update of a file of
// that size costs: every user's log of the next day loaded, against the check of the whole file.
bool growAndUpdate(const Settings& s, tessaron::LoadOptions options, const QString& history, int growMb)
{
    QElapsedTimer clock;
    clock.start();
    {
        auto db = qv::Database::open(history);
        if (!db || !db.value().exec(u"PRAGMA cache_size = -262144"_s)) {
            std::fprintf(stderr, "cannot open the database to grow it\n");
            return false;
        }
        // Each day table copied under days shifted back by ?1 days, its own rows only (rowid up to ?2).
        QStringList copies;
        QStringList maxima;
        for (const qv::HistoryTable& table : qv::historyTables()) {
            if (table.fields.size() < 2 || table.fields[1].name != u"Data_Date"_s)
                continue;
            QStringList names, values;
            for (const qv::FieldDef& f : table.fields) {
                names << f.name;
                values << (f.name == u"Data_Date"_s
                               ? u"CAST(strftime('%Y%m%d', printf('%04d-%02d-%02d', Data_Date / 10000, "
                                 "Data_Date / 100 % 100, Data_Date % 100), '-' || ? || ' days') AS INTEGER)"_s
                               : f.name);
            }
            copies << u"INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE rowid <= ?"_s.arg(
                table.name, names.join(u", "_s), values.join(u", "_s));
            maxima << u"SELECT COALESCE(MAX(rowid), 0) FROM %1"_s.arg(table.name);
        }
        QList<qint64> ownRows;
        for (const QString& sql : maxima)
            ownRows << db.value().value(sql).value().toLongLong();
        for (int copy = 1; QFileInfo(history).size() < qint64(growMb) * 1000000; ++copy) {
            qv::Transaction transaction(db.value());
            for (qsizetype t = 0; t < copies.size(); ++t) {
                if (const qv::DbStatus copied = db.value().exec(copies[t], {copy * s.days, ownRows[t]});
                    !copied) {
                    std::fprintf(stderr, "cannot grow the database: %s\n", qPrintable(copied.error()));
                    return false;
                }
            }
            if (!transaction.commit()) {
                std::fprintf(stderr, "cannot grow the database\n");
                return false;
            }
        }
    }
    const double sizeMb = QFileInfo(history).size() / 1e6;
    say(u"grown to %1 MB (%2 rows) in %3 s"_s.arg(sizeMb, 0, 'f', 0)
            .arg(rowsIn(history))
            .arg(clock.elapsed() / 1000.0, 0, 'f', 1));

    // The next day's logs of every user.
    const QDate next = FirstDay.addDays(s.days);
    qv::test::DayGenerator generator(43);
    generator.dataLines = s.lines;
    for (int user = 1; user <= s.users; ++user) {
        const qv::test::LogWriter writer(userFolderOf(options.netDir, user));
        writer.writeAlertLog(next, generator.alertLog(next));
        writer.writeActivityLog(next, generator.activityLog(next));
    }
    options.today = next.addDays(1);

    // The whole-file check, as a load makes it when the file is not as the last load left it.
    clock.restart();
    if (!checkIntact(history)) {
        std::fprintf(stderr, "the check of the grown database failed\n");
        return false;
    }
    const double wholeCheck = clock.nsecsElapsed() / 1e9;

    // The update as a daily run meets the file: as the last load left it (noted here, since the
    // rows were copied in by this benchmark rather than by a load).
    if (const qv::Status noted = tessaron::NoteCheckedState(history); !noted) {
        std::fprintf(stderr, "%s\n", qPrintable(noted.error()));
        return false;
    }
    QuietProgress progress;
    clock.restart();
    const auto updated = tessaron::LoadHistoryDatabase(options, progress);
    const double update = clock.nsecsElapsed() / 1e9;
    if (!updated || updated->daysLoaded != s.users * 2 || !updated->failedDays.isEmpty()) {
        std::fprintf(stderr, "the update of the grown database failed\n");
        return false;
    }
    clock.restart();
    const bool unchanged = tessaron::UnchangedSinceChecked(history);
    const double sparedCheck = clock.nsecsElapsed() / 1e9;
    if (!unchanged) {
        std::fprintf(stderr, "the update left no note of the file it checked\n");
        return false;
    }
    say(u"%1 MB database: update adding a day for each of %2 users %3 s; file check of the whole file %4 s "
        "(%5% of the update), spared %6 ms (%7%)"_s.arg(sizeMb, 0, 'f', 0)
            .arg(s.users)
            .arg(update, 0, 'f', 2)
            .arg(wholeCheck, 0, 'f', 2)
            .arg(wholeCheck / update * 100, 0, 'f', 1)
            .arg(sparedCheck * 1000, 0, 'f', 2)
            .arg(sparedCheck / update * 100, 0, 'f', 3));
    return true;
}

// The bytes the process has read through read calls (rchar of /proc/self/io); 0 where it cannot be read.
qint64 processBytesRead()
{
    QFile io(u"/proc/self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

// The bytes of the pages that hold LoadedLogs, the notes of loaded logs.
qint64 notesBytes(const QString& history)
{
    auto db = qv::Database::openReadOnly(history);
    if (!db)
        return 0;
    const auto size = db.value().value(u"SELECT COALESCE(SUM(pgsize), 0) FROM dbstat WHERE name = ?"_s,
                                       {qv::LoadedLogsTableName});
    return size ? size->toLongLong() : 0;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace qv::bench;
    CommandLine line(u"qv-bench-loader"_s, u"Measures the history loading job on a generated network."_s,
                     {UsersOption, DaysOption, LinesOption, RoundsOption, FolderOption,
                      {u"--grow"_s, u"N"_s, u"then the daily update of a database grown to N MB"_s}});
    Settings s;
    if (const std::optional<int> end = readSettings(line, argc, argv, s))
        return *end;
    if (const std::optional<int> end = line.refuseBelow(RoundsOption.name, 2))
        return *end;
    QCoreApplication app(argc, argv);
    // --grow MB: afterwards, the daily update of a database grown to that size.
    const int growMb = line.number(u"--grow"_s, 0);
    const auto temp = qv::bench::temporaryFolder(s);
    if (!temp)
        return 1;
    const QString netDir = temp->path() + u"/net/"_s;
    QDir().mkpath(netDir);

    QElapsedTimer clock;
    clock.start();
    const qint64 lines = qv::bench::generateNetwork(s, netDir);
    const qint64 userDays = qint64(s.users) * s.days;
    say(u"network: %1 users x %2 days, %3 data lines a log: %4 logs, %5 lines, written in %6 s"_s.arg(s.users)
            .arg(s.days)
            .arg(s.lines)
            .arg(userDays * 2)
            .arg(lines)
            .arg(clock.elapsed() / 1000.0, 0, 'f', 1));

    const QString history = netDir + qv::HistoryDbFileName;
    tessaron::LoadOptions options;
    options.netDir = netDir;
    options.userSlotCount = s.users;
    options.today = FirstDay.addDays(s.days);
    QuietProgress progress;

    Minimum fresh, noOp, check, spared, split, insert;
    qint64 noOpRead = 0;  // bytes SQLite read from the databases in the last no-op run
    qint64 noOpRchar = 0; // bytes the process read in it (/proc/self/io rchar)
    double longestCommit = 0;
    int loadCommits = 0;
    RoundTimes least;
    QStringList roundRatios;
    qint64 rows = 0;
    for (int round = 1; round <= s.rounds; ++round) {
        if (!qv::CreateHistoryDatabase(history)) {
            std::fprintf(stderr, "cannot create the history database\n");
            return 1;
        }
        Floors floors(netDir, options.transaction.rows);
        if (!floors.open(temp->path() + u"/floor-%1.mdb"_s.arg(round))) {
            std::fprintf(stderr, "cannot make the database of the insert floor\n");
            return 1;
        }
        RoundTimes times;
        TakingTurns turns(floors, times, history, s.users);
        turns.start();
        const auto loaded = tessaron::LoadHistoryDatabase(options, turns);
        turns.finish();
        if (!loaded || !loaded->failedDays.isEmpty() || loaded->daysLoaded != userDays * 2) {
            std::fprintf(stderr, "the fresh load failed: %s\n",
                         qPrintable(loaded ? loaded->failedDays.value(0) : loaded.error()));
            return 1;
        }
        turns.measureInserts();
        if (turns.failed() || !floors.finish(times)) {
            std::fprintf(stderr, "the floors failed: %s\n", qPrintable(turns.failure()));
            return 1;
        }
        longestCommit = std::max(longestCommit, turns.longestCommit());
        loadCommits = turns.commits();
        fresh.add(total(times.load));
        split.add(total(times.split));
        insert.add(total(times.insert));
        keepLeast(least.load, times.load);
        keepLeast(least.split, times.split);
        keepLeast(least.insert, times.insert);
        rows = rowsIn(history);

        // The run that finds nothing new finds the file as the fresh load left it: its check of
        // the whole file is spared.
        clock.restart();
        const qint64 readBefore = qv::bytesReadFromDatabases();
        const qint64 rcharBefore = processBytesRead();
        const auto again = tessaron::LoadHistoryDatabase(options, progress);
        noOp.add(clock.nsecsElapsed() / 1e9);
        noOpRead = qv::bytesReadFromDatabases() - readBefore;
        noOpRchar = processBytesRead() - rcharBefore;
        if (!again || again->daysLoaded != 0 || rowsIn(history) != rows) {
            std::fprintf(stderr, "the second run changed the database\n");
            return 1;
        }
        clock.restart();
        if (!tessaron::UnchangedSinceChecked(history)) {
            std::fprintf(stderr, "the load left no note of the file it checked\n");
            return 1;
        }
        spared.add(clock.nsecsElapsed() / 1e9);

        // What a load checks when the file is not as the last load left it.
        clock.restart();
        if (!checkIntact(history)) {
            std::fprintf(stderr, "the check of the loaded database failed\n");
            return 1;
        }
        check.add(clock.nsecsElapsed() / 1e9);

        roundRatios << QString::number(fresh.last / split.last, 'f', 2);
        say(u"round %1: fresh load %2 s, no-op run %3 s, file check %4 s (spared: %5 ms), floors: reading "
            u"and "
            "splitting %6 s (%7 field characters), inserting %8 rows in %9 transactions %10 s "
            "(%11 x read floor, %12 x both)"_s.arg(round)
                .arg(fresh.last, 0, 'f', 2)
                .arg(noOp.last, 0, 'f', 2)
                .arg(check.last, 0, 'f', 2)
                .arg(spared.last * 1000, 0, 'f', 2)
                .arg(split.last, 0, 'f', 2)
                .arg(times.fields)
                .arg(times.rowsInserted)
                .arg(floors.commits())
                .arg(insert.last, 0, 'f', 2)
                .arg(roundRatios.last())
                .arg(fresh.last / (split.last + insert.last), 0, 'f', 2));
    }

    say(u"minimum of %1 rounds: fresh load %2 s (%3 user-days/s, %4 log lines/s, %5 rows), no-op run %6 s, "
        "file check %7 s (%8 MB; spared %9 ms), floors %10 s + %11 s; the load commits %12 times, the "
        "longest commit (what a report on another machine may wait for) %13 ms"_s.arg(s.rounds)
            .arg(fresh.least, 0, 'f', 2)
            .arg(userDays / fresh.least, 0, 'f', 0)
            .arg(lines / fresh.least, 0, 'f', 0)
            .arg(rows)
            .arg(noOp.least, 0, 'f', 2)
            .arg(check.least, 0, 'f', 2)
            .arg(QFileInfo(history).size() / 1e6, 0, 'f', 1)
            .arg(spared.least * 1000, 0, 'f', 2)
            .arg(split.least, 0, 'f', 2)
            .arg(insert.least, 0, 'f', 2)
            .arg(loadCommits)
            .arg(longestCommit * 1000, 0, 'f', 1));

    // What the run that finds nothing new read, against the file's size, and the notes' share of it.
    const qint64 fileSize = QFileInfo(history).size();
    say(u"no-op run read %1 MB of the history database (%2% of its %3 MB; the process read %4 MB in all, "
        u"the logs' folders included); the notes of loaded logs take %5 MB (%6% of the file)"_s
            .arg(noOpRead / 1e6, 0, 'f', 2)
            .arg(double(noOpRead) / double(fileSize) * 100, 0, 'f', 1)
            .arg(fileSize / 1e6, 0, 'f', 1)
            .arg(noOpRchar / 1e6, 0, 'f', 2)
            .arg(notesBytes(history) / 1e6, 0, 'f', 2)
            .arg(double(notesBytes(history)) / double(fileSize) * 100, 0, 'f', 1));

    const double peakMb = peakRssMb();
    if (growMb > 0 && !growAndUpdate(s, options, history, growMb))
        return 1;

    // The ratios take each user's pass at its quickest over the rounds, the load's and the floors'
    // alike: a moment of heavy load on the machine then counts in neither.
    const double leastLoad = total(least.load);
    const double leastRead = total(least.split);
    const double leastFloor = leastRead + total(least.insert);
    say(u"fresh load %1 x read floor, %2 lines/s, %3 x reading and inserting (each user and pass at its "
        u"least "
        "over the rounds: %4 s against %5 s and %6 s; the rounds' least totals give %7 x read floor, each "
        "round "
        "%8), no-op run %9% of fresh, file check %10% of the no-op run when it reads the whole file (spared "
        "%11 ms when the file is as the last load left it), peak RSS %12 MB"_s
            .arg(leastLoad / leastRead, 0, 'f', 2)
            .arg(lines / fresh.least, 0, 'f', 0)
            .arg(leastLoad / leastFloor, 0, 'f', 2)
            .arg(leastLoad, 0, 'f', 2)
            .arg(leastRead, 0, 'f', 2)
            .arg(leastFloor, 0, 'f', 2)
            .arg(fresh.least / split.least, 0, 'f', 2)
            .arg(roundRatios.join(u", "_s))
            .arg(noOp.least / fresh.least * 100, 0, 'f', 1)
            .arg(check.least / noOp.least * 100, 0, 'f', 1)
            .arg(spared.least * 1000, 0, 'f', 2)
            .arg(peakMb, 0, 'f', 0));
    return 0;
}
