// Measures the history loading job on a generated network: a fresh load and a second run that
// finds nothing new, against two floors (reading and splitting every log line; inserting as many
// rows into SQLite, one transaction per user-day), and the check of the whole file that a load
// makes when it opens the database. The load and the floors take turns user by user: between two
// users of a pass the load waits while the floors are measured for the user just loaded, so both
// meet the same load on a busy machine. Several rounds are run and each one's minimum reported;
// the ratio takes every user's pass at its quickest over the rounds, the load's and the floors'.
//
// usage: qv-bench-loader [--users N] [--days N] [--lines N] [--rounds N] [--folder DIR]
#include "BenchSupport.h"
#include "GeneratedNetwork.h"
#include "builder/HistoryLoader.h"
#include "common/AlertLog.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "common/LogFiles.h"
#include "common/UserFolders.h"
#include "tests/support/LogWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>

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

// Floor 1 for one user and log kind: every log read and each line cut at its blanks, nothing
// counted.
qint64 readAndSplit(const QString& netDir, int user, const QString& extension)
{
    qint64 fields = 0;
    const QString folder = userFolderOf(netDir, user);
    for (const qv::LogFileEntry& entry : qv::ListLogFiles(folder, extension)) {
        const auto lines = qv::readLogLines(entry.path(folder, extension));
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
// prepared statement, one transaction per user-day.
class Floors
{
public:
    Floors(const Settings& settings, const QString& netDir) : m_settings(settings), m_netDir(netDir) {}

    bool open(const QString& floorPath)
    {
        if (!qv::CreateHistoryDatabase(floorPath))
            return false;
        auto db = qv::Database::open(floorPath);
        if (!db)
            return false;
        m_db.emplace(std::move(db).value());
        auto insert =
            m_db->prepare(u"INSERT INTO ActivitySystem (User_Num, Data_Date, Data_Hour, App_Id, Window_Id, "
                          "Proj_Id, Task_Id, Key_Num, Key_Count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        if (!insert)
            return false;
        m_insert = std::move(insert).value();
        return true;
    }

    bool measure(const Piece& piece, qint64 rows, RoundTimes& times)
    {
        const auto& [pass, user] = piece;
        QElapsedTimer clock;
        clock.start();
        times.fields +=
            readAndSplit(m_netDir, user, pass == 1 ? qv::AlertLogExtension : qv::ActivityLogExtension);
        times.split[piece] = secondsSince(clock);
        clock.restart();
        qint64 done = 0;
        for (int t = 0; t < m_settings.days; ++t) {
            qv::Transaction transaction(*m_db);
            for (const qint64 until = rows * (t + 1) / m_settings.days; done < until; ++done) {
                if (!qv::Database::run(m_insert, {user, 20010101 + t, u"10"_s, 1, 2, 3, 4, 8, int(done % 7)}))
                    return false;
            }
            if (!transaction.commit())
                return false;
        }
        times.insert[piece] = secondsSince(clock);
        times.rowsInserted += rows;
        return true;
    }

private:
    const Settings& m_settings;
    const QString& m_netDir;
    std::optional<qv::Database> m_db;
    QSqlQuery m_insert;
};

// The load's progress, through which the load and the floors take turns: when the loading label
// moves on to the next user (or pass), the piece just finished has all its rows; its load time is
// noted and the floors of the same piece are measured while the load waits.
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
        // "Pass p, User n:"
        const int pass = text.section(u' ', 1, 1).chopped(1).toInt();
        const int user = text.section(u' ', 3, 3).chopped(1).toInt();
        if (user > 1)
            finished({pass, user - 1});
        else if (pass > 1)
            finished({pass - 1, m_users});
    }

    bool failed() const { return !m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }

private:
    void finished(const Piece& piece)
    {
        m_times.load[piece] = secondsSince(m_clock);
        if (!failed() && piece.first <= 2) {
            QSqlQuery& count = m_rowsOfPiece[std::size_t(piece.first - 1)];
            const QVariantList params(m_countParams[std::size_t(piece.first - 1)], piece.second);
            qint64 rows = -1;
            if (m_history && qv::Database::run(count, params) && count.next())
                rows = count.value(0).toLongLong();
            count.finish();
            if (rows < 0)
                m_failure = u"the rows of user %1 cannot be counted"_s.arg(piece.second);
            else if (!m_floors.measure(piece, rows, m_times))
                m_failure = u"the insert floor failed for user %1"_s.arg(piece.second);
        }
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Settings s;
    if (!qv::bench::readSettings(app.arguments(), "qv-bench-loader", s) || s.rounds < 2) {
        std::fprintf(stderr, "qv-bench-loader needs --rounds 2 or more\n");
        return 2;
    }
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

    Minimum fresh, noOp, check, split, insert;
    RoundTimes least;
    QStringList roundRatios;
    qint64 rows = 0;
    for (int round = 1; round <= s.rounds; ++round) {
        if (!qv::CreateHistoryDatabase(history)) {
            std::fprintf(stderr, "cannot create the history database\n");
            return 1;
        }
        Floors floors(s, netDir);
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
        if (turns.failed()) {
            std::fprintf(stderr, "the floors failed: %s\n", qPrintable(turns.failure()));
            return 1;
        }
        fresh.add(total(times.load));
        split.add(total(times.split));
        insert.add(total(times.insert));
        keepLeast(least.load, times.load);
        keepLeast(least.split, times.split);
        keepLeast(least.insert, times.insert);
        rows = rowsIn(history);

        clock.restart();
        const auto again = tessaron::LoadHistoryDatabase(options, progress);
        noOp.add(clock.nsecsElapsed() / 1e9);
        if (!again || again->daysLoaded != 0 || rowsIn(history) != rows) {
            std::fprintf(stderr, "the second run changed the database\n");
            return 1;
        }

        clock.restart();
        if (!checkIntact(history)) {
            std::fprintf(stderr, "the check of the loaded database failed\n");
            return 1;
        }
        check.add(clock.nsecsElapsed() / 1e9);

        roundRatios << QString::number(fresh.last / (split.last + insert.last), 'f', 2);
        say(u"round %1: fresh load %2 s, no-op run %3 s, file check %4 s, floors: reading and splitting "
            "%5 s (%6 field characters), inserting %7 rows in %8 transactions %9 s (%10 x floor)"_s.arg(round)
                .arg(fresh.last, 0, 'f', 2)
                .arg(noOp.last, 0, 'f', 2)
                .arg(check.last, 0, 'f', 2)
                .arg(split.last, 0, 'f', 2)
                .arg(times.fields)
                .arg(times.rowsInserted)
                .arg(userDays * 2)
                .arg(insert.last, 0, 'f', 2)
                .arg(roundRatios.last()));
    }

    say(u"minimum of %1 rounds: fresh load %2 s (%3 user-days/s, %4 log lines/s, %5 rows), no-op run %6 s, "
        "file check %7 s (%8 MB), floors %9 s + %10 s"_s.arg(s.rounds)
            .arg(fresh.least, 0, 'f', 2)
            .arg(userDays / fresh.least, 0, 'f', 0)
            .arg(lines / fresh.least, 0, 'f', 0)
            .arg(rows)
            .arg(noOp.least, 0, 'f', 2)
            .arg(check.least, 0, 'f', 2)
            .arg(QFileInfo(history).size() / 1e6, 0, 'f', 1)
            .arg(split.least, 0, 'f', 2)
            .arg(insert.least, 0, 'f', 2));
    // The ratio takes each user's pass at its quickest over the rounds, the load's and the floors'
    // alike: a moment of heavy load on the machine then counts in neither.
    const double leastLoad = total(least.load);
    const double leastFloor = total(least.split) + total(least.insert);
    say(u"fresh load %1 x floor (each user and pass at its least over the rounds: %2 s against %3 s; "
        "the rounds' least totals give %4, each round %5), no-op run %6% of fresh, file check %7% of the "
        "no-op run, peak RSS %8 MB"_s.arg(leastLoad / leastFloor, 0, 'f', 2)
            .arg(leastLoad, 0, 'f', 2)
            .arg(leastFloor, 0, 'f', 2)
            .arg(fresh.least / (split.least + insert.least), 0, 'f', 2)
            .arg(roundRatios.join(u", "_s))
            .arg(noOp.least / fresh.least * 100, 0, 'f', 1)
            .arg(check.least / noOp.least * 100, 0, 'f', 1)
            .arg(peakRssMb(), 0, 'f', 0));
    return 0;
}
