// Measures the analysis program's and the verifier's reports on a large site's network: U users
// x Y years of day totals and hour rows in the history database (weekdays, every hour of the day
// with a row), written through the builder's own writer, user folders with the last 30 days of
// alert logs, and one damaged alert log of 1,000,000 lines. Each report is timed against its
// floor measured in the same run: for a database report the fastest plain SQL over the same
// file that returns the same numbers (through the sqlite3 C library, with the same indexes), for
// a log report a plain read of every line. The numbers of every report are checked equal to
// their floor's.
//
// The network is kept in --folder and reused by the next run with the same users and years;
// without --folder it goes into a temporary folder that is removed however the run ends. A network
// written in this run is measured by a second process of this program, started on it. A
// database made here is first written without the read indexes, as a file of an older version
// is, so that the run can time the group report on it and the step that adds the indexes.
//
// usage: qv-bench-scale [--users N] [--years N] [--folder DIR]
#include "BenchSupport.h"
#include "common/AlertLog.h"
#include "common/Database.h"
#include "common/Dates.h"
#include "common/HistoryDatabase.h"
#include "common/IniFile.h"
#include "common/TextFile.h"
#include "common/files/UserFolders.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "groups/GroupActivityReport.h"
#include "groups/GroupTimeSeries.h"
#include "logreports/DatabaseDates.h"
#include "logreports/LogLists.h"
#include "logreports/LogReportDriver.h"
#include "logreports/LogReportGenerators.h"
#include "shell/Pellaxis.h"
#include "shell/frmPellaxis.h"
#include "tests/support/LogCheckValues.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/TestPrompter.h"
#include "verifier/ReportDriver.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using qv::bench::say;
using qv::bench::seconds;
using qv::bench::timed;

// The peak resident memory of this process image (VmHWM): unlike the resource usage's peak, it
// starts afresh when a process starts a program, so a child measures only itself.
double peakRssMb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return qv::bench::peakRssMb();
    // Some fifty short lines.
    for (const QByteArray& line : status.read(64 * 1024).split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return qv::bench::peakRssMb();
}

constexpr int LogDays = 30;           // calendar days of alert logs before the last day
constexpr int LogDataLines = 1000;    // data lines of each of those logs
constexpr int AlteredEvery = 997;     // every this many logs one line is altered
constexpr int DamagedLines = 1000000; // lines of the damaged log
constexpr int SeriesMembers = 100;
constexpr int HourFrom = 8; // the hourly column's From and To positions: hours 9 to 17
constexpr int HourTo = 16;
constexpr int SummaryDays = 60;
constexpr int LevelDays = 5;
// Bytes a row takes in the file, with the indexes, and a log's bytes, for the disk estimate.
constexpr double RowBytes = 150;
constexpr double LogBytes = 70.0 * LogDataLines;

struct Settings
{
    int users = 200;
    int years = 1;
    QString folder;
};

bool failed(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return false;
}

bool same(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// --- the network ------------------------------------------------------------------------------

struct Network
{
    Settings s;
    QString root;
    qv::NetworkBuilder builder{QString()};
    QDate lastDay;   // the last day of history and logs; "today" is the day after
    QList<int> days; // the history's days (yyyymmdd), oldest first
    int alteredLogs = 0;
    QString damagedLog; // path, in the folder of user 1 of a network of its own (damagedNetDir)
    qint64 damagedKeystrokes = 0;

    QString netDir() const { return builder.netDir(); }
    QString historyPath() const { return netDir() + qv::HistoryDbFileName; }
    QString markerPath() const { return root + u"/bench-scale.txt"_s; }
    QString damagedNetDir() const { return root + u"/damaged/"_s; }
    QString damagedLogPath() const
    {
        return damagedNetDir() + qv::subDirForNumber(1) + u'/' + lastDay.toString(u"yyyyMMdd"_s) + u".QVL"_s;
    }
};

// Working days: Monday to Friday.
QList<int> workingDays(const QDate& last, int years)
{
    QList<int> days;
    for (QDate d = last.addYears(-years).addDays(1); d <= last; d = d.addDays(1)) {
        if (d.dayOfWeek() <= 5)
            days << qv::dataDate(d);
    }
    return days;
}

// The values of one AlertSystem row, varied by user, day and hour within the columns' ranges.
qv::AlertValues rowValues(int user, int day, int hour)
{
    qv::AlertValues v{};
    for (int i = 0; i < qv::AlertValueCount; ++i)
        v[size_t(i)] = (user * 31 + day * 17 + hour * 7 + i * 13) % (hour == 0 ? 40 : 9);
    v[qv::KeystrokesValue] = (hour == 0 ? 20 : 1) * (200 + (user * 97 + day * 13 + hour * 5) % 900);
    v[qv::MouseSecondsValue] = 1000 + (user * 53 + day * 29) % 5000;
    v[qv::KeyWorkMins] = hour == 0 ? 100 + (user + day) % 300 : (user + day + hour) % 60;
    return v;
}

bool writeHistory(Network& n)
{
    const QString path = n.historyPath();
    if (const qv::Status made = qv::CreateHistoryDatabase(path); !made)
        return failed(made.error());
    auto db = qv::Database::open(path);
    if (!db)
        return failed(db.error());
    // Written as a file of an older version: without the read indexes.
    for (const qv::HistoryReadIndex& index : qv::historyReadIndexes()) {
        if (const qv::DbStatus dropped = db.value().exec(u"DROP INDEX "_s + index.name); !dropped)
            return failed(dropped.error());
    }
    // A file of the benchmark's own: nothing is lost when the machine stops while writing it.
    db.value().exec(u"PRAGMA synchronous = OFF"_s);
    db.value().exec(u"PRAGMA cache_size = -200000"_s);
    auto writer = qv::HistoryWriter::open(db.value());
    if (!writer)
        return failed(writer.error());
    QElapsedTimer timer;
    timer.start();
    for (int user = 1; user <= n.s.users; ++user) {
        qv::Transaction t(db.value());
        for (int d = 0; d < n.days.size(); ++d) {
            for (int hour = 0; hour <= 24; ++hour) {
                if (const qv::DbStatus added =
                        writer.value().addAlertRow(user, n.days[d], hour, rowValues(user, d, hour));
                    !added)
                    return failed(added.error());
            }
        }
        if (const qv::DbStatus committed = t.commit(); !committed)
            return failed(committed.error());
        if (user % 100 == 0)
            say(u"  %1 users written, %2 s"_s.arg(user).arg(seconds(timer), 0, 'f', 0));
    }
    return true;
}

bool writeLogs(Network& n)
{
    qv::test::DayGenerator generator(42);
    generator.dataLines = LogDataLines;
    generator.checkValue = [](const QString& line) {
        return qv::test::checkValueFor(line, qv::NetworkBuilder::demoCheckKey());
    };
    int logs = 0;
    for (int user = 1; user <= n.s.users; ++user) {
        const qv::test::LogWriter writer(n.builder.userFolder(user));
        for (QDate day = n.lastDay.addDays(1 - LogDays); day <= n.lastDay; day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            QStringList alert = generator.alertLog(day);
            if (++logs % AlteredEvery == 0) {
                qv::test::alterDataLine(alert, LogDataLines / 2);
                ++n.alteredLogs;
            }
            if (writer.writeAlertLog(day, alert).isEmpty())
                return failed(u"cannot write a log of user %1"_s.arg(user));
        }
    }
    return true;
}

// The damaged log of the last user's last day: the day's minutes, and after each one lines a
// fault wrote: runs of characters that are no log line, and copies of the minute marked RECOV.
bool writeDamagedLog(Network& n)
{
    QDir().mkpath(QFileInfo(n.damagedLogPath()).absolutePath());
    QFile file(n.damagedLogPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(u"cannot write the damaged log"_s);
    n.damagedLog = file.fileName();
    const int minutes = 1440;
    const int perMinute = (DamagedLines - minutes) / minutes;
    qint64 written = 0;
    QByteArray text;
    for (int m = 0; m < minutes && written < DamagedLines; ++m) {
        const int keys = 100 + (m * 37) % 400;
        const QByteArray time = QByteArray::number(m / 60 * 10000 + m % 60 * 100).rightJustified(6, '0');
        const QByteArray counters = QByteArray::number(keys) + " " + QByteArray::number(m % 6) + " 1 0 " +
                                    QByteArray::number(30 + m % 20) + " " + QByteArray::number(m % 3) +
                                    " 1 0 1 0 ";
        text += "001 " + time + ' ' + counters + "12345\r\n";
        n.damagedKeystrokes += keys;
        ++written;
        const int extra = m == minutes - 1 ? int(DamagedLines - written) : perMinute;
        for (int k = 0; k < extra; ++k) {
            if (k % 2 == 0)
                text += "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f"
                        "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\r\n";
            else
                text += "001 " + time + ' ' + counters + "RECOV\r\n";
            ++written;
        }
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
    return file.error() == QFile::NoError;
}

QString marker(const Settings& s)
{
    return u"users %1 years %2"_s.arg(s.users).arg(s.years);
}

qint64 folderBytes(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// --- floors: plain SQL through the C library -------------------------------------------------

class Sql
{
public:
    explicit Sql(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
        if (m_db)
            qv::registerSampleAggregates(m_db);
    }
    ~Sql() { sqlite3_close(m_db); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    // Runs the statement with its parameters (numbers or texts) and hands every row to row;
    // false on an error.
    bool each(const QString& sql, const QVariantList& params, const std::function<void(sqlite3_stmt*)>& row)
    {
        sqlite3_stmt* statement = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return failed(
                u"floor: %1"_s.arg(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : u"no database"_s));
        for (int i = 0; i < params.size(); ++i) {
            if (params[i].typeId() == QMetaType::QString)
                sqlite3_bind_text(statement, i + 1, params[i].toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(statement, i + 1, params[i].toLongLong());
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
        return step == SQLITE_DONE || failed(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

private:
    sqlite3* m_db = nullptr;
};

QString memberList(int first, int last)
{
    QStringList numbers;
    for (int u = first; u <= last; ++u)
        numbers << QString::number(u);
    return numbers.join(u',');
}

// --- the reports ------------------------------------------------------------------------------

struct Figure
{
    QString name;
    double report = 1e9;
    double floor = 1e9;
    double peakMb = 0;
    bool checked = false;
};

constexpr int GroupColumns = 6;

// The group activity report of every member, six columns; the totals row's values.
struct GroupRun
{
    pellaxis::GroupReportRequest request;
    int windowFrom = 0;
    int windowTo = 0;
};

GroupRun groupRequest(const Network& n)
{
    GroupRun g;
    pellaxis::GroupReportRequest& r = g.request;
    r.netDir = n.netDir();
    r.groups = {u"All"_s};
    r.showMembers = true;
    r.dictionary = {{u"Key_Work_Mins"_s, QString()},
                    {u"Keystrokes"_s, QString()},
                    {u"Key_Work_Mins"_s, u"Key_L1_Given"_s}};
    const struct
    {
        int item;
        const char16_t* function;
        bool hourly;
    } columns[GroupColumns] = {{1, u"Sum", false},   {2, u"Avg", false}, {1, u"Max", false},
                               {2, u"StDev", false}, {3, u"Sum", false}, {2, u"Sum", true}};
    for (int c = 0; c < GroupColumns; ++c) {
        pellaxis::DefinitionColumnCells& cells = r.columns[size_t(c)];
        cells.itemPosition = columns[c].item;
        cells.cells[1] = u"Item %1"_s.arg(columns[c].item);
        cells.cells[3] = QString::fromUtf16(columns[c].function);
        cells.cells[23] = u"Yes"_s;
        if (columns[c].hourly) {
            cells.cells[2] = u"Hourly"_s;
            cells.fromHourPosition = HourFrom;
            cells.toHourPosition = HourTo;
        }
    }
    // The window of column 5: the middle third of the days.
    const QList<int>& days = n.days;
    g.windowFrom = days[days.size() / 3];
    g.windowTo = days[2 * days.size() / 3];
    const auto text = [](int day) { return qv::fromDataDate(day).toString(u"yy-MM-dd"_s); };
    r.columns[4].cells[8] = text(g.windowFrom);
    r.columns[4].cells[9] = text(g.windowTo);
    return g;
}

using Totals = std::array<double, GroupColumns>;

bool runGroupReport(const Network& n, const GroupRun& g, Totals& totals)
{
    qv::ReportGrid grid;
    qv::ReportGraph graph;
    qv::ResetReportViewer(grid, 1500, 23);
    const pellaxis::GroupReportOutcome outcome = pellaxis::BuildSQLReport(g.request, grid, graph);
    if (!outcome.status)
        return failed(outcome.status.error());
    const int totalsRow = 4 + 2 + n.s.users + 1;
    for (int k = 0; k < GroupColumns; ++k)
        totals[size_t(k)] = grid.number(4 + k, totalsRow).value_or(std::nan(""));
    return true;
}

bool groupFloor(const Network& n, const GroupRun& g, Totals& totals)
{
    totals.fill(0);
    Sql sql(n.historyPath());
    const QString members = memberList(1, n.s.users);
    return sql.each(u"SELECT User_Num, SUM(Key_Work_Mins), AVG(Keystrokes), MAX(Key_Work_Mins), "
                    u"STDEV(Keystrokes), SUM(CASE WHEN Data_Date >= ?1 AND Data_Date <= ?2 AND "
                    u"Key_L1_Given > 0 THEN Key_Work_Mins END) FROM AlertSystem WHERE Data_Hour = '00' "
                    u"AND User_Num IN (%1) GROUP BY User_Num"_s.arg(members),
                    {g.windowFrom, g.windowTo},
                    [&](sqlite3_stmt* s) {
                        for (int k = 0; k < 5; ++k)
                            totals[size_t(k)] += sqlite3_column_double(s, k + 1);
                    }) &&
           sql.each(u"SELECT User_Num, SUM(Keystrokes) FROM AlertSystem WHERE Data_Hour > ?1 AND "
                    u"Data_Hour <= ?2 AND User_Num IN (%1) GROUP BY User_Num"_s.arg(members),
                    {qv::dataHour(HourFrom), qv::dataHour(HourTo + 1)},
                    [&](sqlite3_stmt* s) { totals[5] += sqlite3_column_double(s, 1); });
}

// The group time series: one column, Keystrokes a day, over the last year for the first 100
// users; the column's sums by day.
pellaxis::GroupReportRequest seriesRequest(const Network& n, int& firstDay)
{
    pellaxis::GroupReportRequest r;
    r.netDir = n.netDir();
    r.dictionary = {{u"Keystrokes"_s, QString()}};
    r.allDbDates = n.days;
    const int last = int(n.days.size()) - 1;
    const int from = std::max(0, int(std::lower_bound(n.days.begin(), n.days.end(),
                                                      qv::dataDate(n.lastDay.addYears(-1).addDays(1))) -
                                     n.days.begin()));
    firstDay = n.days[from];
    pellaxis::DefinitionColumnCells& c = r.columns[0];
    c.itemPosition = 1;
    c.cells[1] = u"Item 1"_s;
    c.cells[4] = u"Hundred"_s;
    c.dateFromPosition = from;
    c.dateToPosition = last;
    const auto text = [](int day) { return qv::fromDataDate(day).toString(u"yy-MM-dd"_s); };
    c.cells[8] = text(n.days[from]);
    c.cells[9] = text(n.days[last]);
    return r;
}

bool runSeries(const pellaxis::GroupReportRequest& r, int periods, QList<double>& sums)
{
    qv::ReportGrid grid;
    qv::ReportGraph graph;
    qv::ResetReportViewer(grid, 1500, 23);
    const pellaxis::GroupReportOutcome outcome = pellaxis::BuildSQLTReport(r, grid, graph);
    if (!outcome.status)
        return failed(outcome.status.error());
    sums.clear();
    for (int p = 0; p < periods; ++p)
        sums << grid.number(4, 6 + p).value_or(std::nan(""));
    return true;
}

bool seriesFloor(const Network& n, int firstDay, QList<double>& sums)
{
    sums.clear();
    Sql sql(n.historyPath());
    return sql.each(u"SELECT Data_Date, SUM(Keystrokes) FROM AlertSystem WHERE Data_Hour = '00' AND "
                    u"User_Num IN (%1) AND Data_Date >= ?1 AND Data_Date <= ?2 GROUP BY Data_Date "
                    u"ORDER BY Data_Date"_s.arg(memberList(1, std::min(SeriesMembers, n.s.users))),
                    {firstDay, n.days.last()}, [&](sqlite3_stmt* s) { sums << sqlite3_column_double(s, 1); });
}

// One user's log-file summary of the last days of the history: the comparison report or the
// alert-level report; the counts the report was built from.
pellaxis::LogReportRequest summaryRequest(const Network& n, int user, int days, bool levels)
{
    pellaxis::LogReportRequest r;
    r.dates = pellaxis::DateTexts::english();
    r.userName = u"User %1"_s.arg(user);
    r.netDir = n.netDir();
    r.subDir = qv::subDirForNumber(user);
    const pellaxis::DatabaseDates dates =
        pellaxis::LoadDatabaseDates(n.netDir(), qv::subDirForNumber(user), r.dates);
    r.userNumber = dates.userNumber;
    r.userDbDates = dates.userDbDates;
    r.userDbDateKeys = dates.userDbDateKeys;
    r.chosenDays = dates.userDays.entries.mid(std::max<qsizetype>(0, dates.userDays.entries.size() - days));
    r.summaryItems.fill(true);
    r.showTotals = true;
    r.showAverages = true;
    r.alertLevelStyle = levels;
    return r;
}

// Keystrokes, key work minutes and key alerts given at levels 1 to 5, summed over the days.
using DayCounts = std::array<qint64, 7>;

bool runSummary(const pellaxis::LogReportRequest& r, DayCounts& counts)
{
    qv::ReportGrid grid;
    pellaxis::SummaryRun run;
    if (const qv::Status done = pellaxis::GenerateSummaryReportQVL(r, grid, {}, &run); !done)
        return failed(done.error());
    using A = qv::AlertCounters;
    if (r.alertLevelStyle) {
        counts[0] = run.summaryCounts.at(0, A::Keystrokes);
        counts[1] = run.summaryCounts.at(0, A::KeyWorkMinutes);
        for (int level = 1; level <= 5; ++level)
            counts[size_t(1 + level)] = run.summaryCounts.at(level, A::KeyGiven);
    } else {
        // The Totals column of the grid, every item shown: key work minutes (item 3) and
        // keystrokes (item 4) on the rows after the nine of the head.
        const int totalsCol = 3 + int(r.chosenDays.size());
        counts.fill(0);
        counts[0] = grid.text(totalsCol, 9 + 4).toLongLong();
        counts[1] = grid.text(totalsCol, 9 + 3).toLongLong();
    }
    return true;
}

bool summaryFloor(const Network& n, int user, int days, bool levels, DayCounts& counts)
{
    counts.fill(0);
    Sql sql(n.historyPath());
    const int first = n.days[std::max<qsizetype>(0, n.days.size() - days)];
    return sql.each(u"SELECT SUM(Keystrokes), SUM(Key_Work_Mins), SUM(Key_L1_Given), SUM(Key_L2_Given), "
                    u"SUM(Key_L3_Given), SUM(Key_L4_Given), SUM(Key_L5_Given) FROM AlertSystem WHERE "
                    u"User_Num = ?1 AND Data_Hour = '00' AND Data_Date >= ?2"_s,
                    {user, first}, [&](sqlite3_stmt* s) {
                        for (int k = 0; k < (levels ? 7 : 2); ++k)
                            counts[size_t(k)] = sqlite3_column_int64(s, k);
                    });
}

// The days of one user and of every user, as the start-up and the group pages read them.
struct DayLists
{
    QList<int> user;
    QList<int> all;
    bool operator==(const DayLists&) const = default;
};

bool readDayLists(const Network& n, DayLists& lists)
{
    auto reader = qv::HistoryReader::open(n.netDir());
    if (!reader)
        return failed(reader.error());
    auto user = reader.value().userDays(n.s.users);
    auto all = reader.value().allDays();
    if (!user || !all)
        return failed(user ? all.error() : user.error());
    lists = {*user, *all};
    return true;
}

bool dayListsFloor(const Network& n, DayLists& lists)
{
    lists = {};
    Sql sql(n.historyPath());
    return sql.each(u"SELECT DISTINCT Data_Date FROM AlertSystem WHERE User_Num = ?1 ORDER BY Data_Date"_s,
                    {n.s.users}, [&](sqlite3_stmt* s) { lists.user << sqlite3_column_int(s, 0); }) &&
           sql.each(u"WITH RECURSIVE Day(d) AS (SELECT min(Data_Date) FROM AlertSystem UNION ALL "
                    u"SELECT (SELECT min(Data_Date) FROM AlertSystem WHERE Data_Date > d) FROM Day "
                    u"WHERE d IS NOT NULL) SELECT d FROM Day WHERE d IS NOT NULL"_s,
                    {}, [&](sqlite3_stmt* s) { lists.all << sqlite3_column_int(s, 0); });
}

// The analysis program's start-up to its first window, the last user loaded.
bool startUp(const qv::NetworkBuilder& network, int lastUser, double& secondsTaken)
{
    qv::TestPrompter prompter;
    qv::AppContext context;
    context.programDir = network.programDir();
    context.prompter = &prompter;
    pellaxis::ProgramState state;
    pellaxis::AnalysisServices services;
    pellaxis::addLogReportServices(services);
    qv::IniFile(network.iniDir() + u"QVNET.INI"_s)
        .write(u"MAIN"_s, u"LASTUSER"_s, qv::subDirForNumber(lastUser));
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<pellaxis::frmPellaxis> editor =
        pellaxis::Main(context, state, services, QString(network.iniDir() + u"../run"_s));
    QCoreApplication::processEvents();
    secondsTaken = seconds(timer);
    if (!editor)
        return failed(u"start-up ended: "_s + prompter.messageTexts().join(u" | "_s));
    return true;
}

// Vexlor's all-users check of every user's logs; the failing logs it found.
bool allUsersCheck(const Network& n, int& failedLogs)
{
    vexlor::ReportRequest request;
    request.tab = 1;
    request.style = vexlor::ReportStyle::AllUsers;
    request.iniDir = n.builder.iniDir();
    request.netDir = n.netDir();
    request.networkMode = true;
    request.today = n.lastDay.addDays(1);
    const auto job = vexlor::prepareAllUsersJob(request);
    if (!job)
        return failed(job.error());
    const vexlor::AllUsersCheck check = vexlor::CheckAllUsers(*job);
    qv::ReportGrid grid;
    vexlor::finishAllUsersReport(grid, request, check);
    failedLogs = 0;
    for (const vexlor::CheckedUser& user : check.users)
        failedLogs += int(std::count_if(user.days.begin(), user.days.end(),
                                        [](const vexlor::CheckedDay& day) { return day.outcome.failed(); }));
    return true;
}

bool readEveryLog(const Network& n, qint64& characters)
{
    characters = 0;
    for (int user = 1; user <= n.s.users; ++user) {
        const QString folder = n.builder.userFolder(user);
        for (const qv::LogFileEntry& entry : qv::ListLogFiles(folder, qv::AlertLogExtension)) {
            const auto lines = qv::readLogLines(entry.path(folder, qv::AlertLogExtension), qv::DayLogKind::Alert);
            if (!lines)
                return failed(lines.error());
            for (const QString& line : *lines)
                characters += line.size();
        }
    }
    return true;
}

// The minute report of the damaged log, every item, the whole day; its total of keystrokes.
bool minuteReport(const Network& n, qint64& keystrokes)
{
    pellaxis::LogReportRequest r;
    r.dates = pellaxis::DateTexts::english();
    r.netDir = n.damagedNetDir();
    r.subDir = qv::subDirForNumber(1);
    const pellaxis::LogList list =
        pellaxis::LoadFileList(qv::userFolderToRead(r.netDir, r.subDir), u"QVL"_s, r.dates);
    if (list.entries.isEmpty())
        return failed(u"the damaged log is not listed"_s);
    r.entry = list.entries.last();
    r.items.fill(true);
    qv::ReportGrid grid;
    if (const qv::Status done = pellaxis::GenerateReportQVL(r, grid); !done)
        return failed(done.error());
    keystrokes = -1;
    for (int row = grid.maxRows(); row >= 1; --row) {
        if (grid.text(1, row) == u"Totals"_s) {
            keystrokes = grid.text(2, row).toLongLong();
            break;
        }
    }
    return true;
}

// The floor of the minute report: every line read once, the kept minutes' keystrokes added up.
bool minuteFloor(const Network& n, qint64& keystrokes)
{
    keystrokes = 0;
    QFile file(n.damagedLog);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    QByteArray line;
    while (!file.atEnd()) {
        line = file.readLine();
        // A data line: its first three characters read as a number above 0.
        if (line.left(3).trimmed().split(' ').value(0).toInt() <= 0 || line.contains("RECOV"))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 2)
            keystrokes += fields[2].toLongLong();
    }
    return true;
}

Figure figure(const QString& name)
{
    Figure f;
    f.name = name;
    return f;
}

QString describe(const Figure& f)
{
    return u"%1: %2 s, floor %3 s, %4 x floor, numbers %5, peak RSS so far %6 MB"_s.arg(f.name)
        .arg(f.report, 0, 'g', 3)
        .arg(f.floor, 0, 'g', 3)
        .arg(f.report / f.floor, 0, 'f', 2)
        .arg(f.checked ? u"equal"_s : u"DIFFERENT"_s)
        .arg(f.peakMb, 0, 'f', 0);
}

void show(const Figure& f)
{
    say(describe(f));
}

// Reads the command line into s: nullopt when the run goes on, else its exit status (usage printed).
std::optional<int> readSettings(int argc, char** argv, Settings& s)
{
    qv::bench::CommandLine line(
        u"qv-bench-scale"_s, u"Measures the reports of Pellaxis and Vexlor on a large site's network."_s,
        {{u"--users"_s, u"N"_s, u"users of the network (at least %1)"_s.arg(SeriesMembers)},
         {u"--years"_s, u"N"_s, u"years of day totals and hour rows"_s},
         {u"--folder"_s, u"DIR"_s, u"where the network is written and kept (default: a temporary folder)"_s}});
    if (const std::optional<int> end = line.read(argc, argv))
        return end;
    s.users = line.number(u"--users"_s, s.users);
    s.years = line.number(u"--years"_s, s.years);
    s.folder = line.text(u"--folder"_s, s.folder);
    if (s.users >= SeriesMembers && s.years >= 1)
        return std::nullopt;
    std::fprintf(stderr, "qv-bench-scale: --users needs at least %d and --years 1 or more\n%s", SeriesMembers,
                 qPrintable(line.usage()));
    return 2;
}

// Set for the process that measures a network its parent has just written.
constexpr char MeasuringVariable[] = "QV_BENCH_SCALE_MEASURING";

// Runs this program again with args to measure, its output ours; it ends when this process ends
// (Ctrl+C, SIGTERM). Its exit code, or 1 when it did not run to its end.
int measureInChild(const QString& program, const QStringList& args)
{
    QProcess child;
    child.setProgram(program);
    child.setArguments(args);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(MeasuringVariable), u"1"_s);
    child.setProcessEnvironment(env);
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    child.start();
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the measuring process did not end normally: %s\n",
                     qPrintable(child.errorString()));
        return 1;
    }
    return child.exitCode();
}

// Writes the network into n.root, or keeps the one there when it was made for the same users
// and years. Times the group report and the adding of the read indexes on a new database. With
// mayWrite false only a network already there is used.
bool prepare(Network& n, QList<Figure>& figures, bool mayWrite)
{
    const auto stored = qv::readTextLines(n.markerPath(), qv::SettingsBound);
    if (stored && stored->size() >= 2 && stored->at(0) == marker(n.s)) {
        n.lastDay = QDate::fromString(stored->at(1), Qt::ISODate);
        n.days = workingDays(n.lastDay, n.s.years);
        n.damagedLog = n.damagedLogPath();
        int altered = 0;
        qint64 keys = 0;
        if (stored->size() >= 4) {
            altered = stored->at(2).toInt();
            keys = stored->at(3).toLongLong();
        }
        n.alteredLogs = altered;
        n.damagedKeystrokes = keys;
        // A network made before the damaged log lay in a user folder of its own gets it there.
        if (mayWrite && !QFileInfo::exists(n.damagedLog)) {
            n.damagedKeystrokes = 0;
            if (!writeDamagedLog(n))
                return false;
        }
        say(u"reusing the network in %1 (%2)"_s.arg(n.root, marker(n.s)));
        for (qsizetype i = 4; i < stored->size(); ++i)
            say(u"  as made: "_s + stored->at(i));
        return true;
    }
    if (!mayWrite)
        return failed(u"no network of %1 to measure in %2"_s.arg(marker(n.s), n.root));
    // What an earlier network of another size left goes first.
    QFile::remove(n.markerPath());
    for (const QString& folder : {u"program"_s, u"ini"_s, u"net"_s, u"run"_s, u"damaged"_s, u"empty"_s})
        QDir(n.root + u'/' + folder).removeRecursively();
    n.lastDay = QDate::currentDate().addDays(-1);
    n.days = workingDays(n.lastDay, n.s.years);
    const double rows = double(n.s.users) * double(n.days.size()) * 25;
    const double logs = double(n.s.users) * 22;
    const double needGb = (rows * RowBytes + logs * LogBytes + 70.0 * DamagedLines) / 1e9;
    const qv::bench::DiskRoom room = qv::bench::diskRoom(n.root, needGb * 1e9);
    say(u"this run needs about %1 GB in %2: %3 M AlertSystem rows (%4 user-days), %5 alert logs, "
        u"one damaged log; %6"_s.arg(needGb, 0, 'f', 1)
            .arg(n.root)
            .arg(rows / 1e6, 0, 'f', 1)
            .arg(qint64(n.s.users) * n.days.size())
            .arg(qint64(logs))
            .arg(room.said));
    if (!room.enough)
        return failed(u"not enough free disk"_s);

    QElapsedTimer timer;
    timer.start();
    QList<qv::UserRecord> slots;
    for (int user = 1; user <= n.s.users; ++user) {
        qv::UserRecord record;
        record.lastName = u"User%1"_s.arg(user, 5, 10, QChar(u'0'));
        record.firstName = u"Bench"_s;
        record.userId = u"B%1"_s.arg(user, 6, 10, QChar(u'0'));
        slots << record;
    }
    QList<int> everyone;
    for (int user = 1; user <= n.s.users; ++user)
        everyone << user;
    if (const qv::Status made = n.builder.writeIniFiles(); !made)
        return failed(made.error());
    if (const qv::Status made = n.builder.writeUsers(slots); !made)
        return failed(made.error());
    if (const qv::Status made = n.builder.writeGroup(u"All.GRP"_s, everyone); !made)
        return failed(made.error());
    if (const qv::Status made = n.builder.writeGroup(u"Hundred.GRP"_s, everyone.mid(0, SeriesMembers)); !made)
        return failed(made.error());
    if (!qv::test::writeLogCheckIni(n.builder.iniDir() + u"LOGCHECK.INI"_s,
                                    qv::NetworkBuilder::demoCheckKey()))
        return failed(u"cannot write LOGCHECK.INI"_s);
    say(u"writing %1 users x %2 days x 25 rows..."_s.arg(n.s.users).arg(n.days.size()));
    if (!writeHistory(n))
        return false;
    const double historySeconds = seconds(timer);
    timer.restart();
    if (!writeLogs(n) || !writeDamagedLog(n))
        return false;
    const double logSeconds = seconds(timer);
    const QString made =
        u"history database %1 GB (without the read indexes) written in %2 s; logs %3 GB "
        u"written in %4 s"_s.arg(double(QFileInfo(n.historyPath()).size()) / 1e9, 0, 'f', 2)
            .arg(historySeconds, 0, 'f', 0)
            .arg(double(folderBytes(n.netDir()) - QFileInfo(n.historyPath()).size()) / 1e9, 0, 'f', 2)
            .arg(logSeconds, 0, 'f', 0);
    say(made);

    // The older file: the group report on it, then the indexes added as the builder's job adds
    // them, then the same report gives the same numbers.
    const GroupRun g = groupRequest(n);
    Figure older = figure(u"group activity report on the file without the read indexes"_s);
    Totals before{}, floorTotals{};
    if (!timed(older.report, [&] { return runGroupReport(n, g, before); }) ||
        !timed(older.floor, [&] { return groupFloor(n, g, floorTotals); }))
        return false;
    older.checked = std::equal(before.begin(), before.end(), floorTotals.begin(), same);
    older.peakMb = peakRssMb();
    show(older);
    figures << older;

    auto db = qv::Database::open(n.historyPath());
    if (!db)
        return failed(db.error());
    timer.restart();
    int lastPercent = -1;
    QStringList steps;
    if (const qv::Status added =
            qv::AddHistoryReadIndexes(db.value(),
                                      [&](int done, int total, int percent) {
                                          if (percent / 10 != lastPercent / 10)
                                              steps << u"%1/%2 %3%"_s.arg(done).arg(total).arg(percent);
                                          lastPercent = percent;
                                      });
        !added)
        return failed(added.error());
    db.value().close();
    const QString indexed = u"read indexes added to the older file in %1 s (progress seen: %2); the file is "
                            u"now %3 GB"_s.arg(seconds(timer), 0, 'f', 1)
                                .arg(steps.join(u", "_s))
                                .arg(double(QFileInfo(n.historyPath()).size()) / 1e9, 0, 'f', 2);
    say(indexed);
    Totals after{};
    if (!runGroupReport(n, g, after))
        return false;
    const bool sameNumbers = std::equal(before.begin(), before.end(), after.begin(), same);
    say(u"the group report gives the same numbers after the indexes were added: %1"_s.arg(
        sameNumbers ? u"yes"_s : u"NO"_s));
    if (!sameNumbers)
        return false;
    return qv::writeTextLines(n.markerPath(),
                              {marker(n.s), n.lastDay.toString(Qt::ISODate), QString::number(n.alteredLogs),
                               QString::number(n.damagedKeystrokes), made, describe(older), indexed})
               .ok() ||
           failed(u"cannot write the marker"_s);
}

} // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (const std::optional<int> end = readSettings(argc, argv, s))
        return *end;
    qv::bench::RunFolders runFolders; // before anything starts a thread
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool measuring = !qEnvironmentVariableIsEmpty(MeasuringVariable);
    QString root = s.folder;
    if (root.isEmpty()) {
        root = runFolders.make(QString(), u"qv-bench-scale"_s);
        if (root.isEmpty())
            return 1;
    }
    QDir().mkpath(root);
    Network n;
    n.s = s;
    n.root = QDir(root).absolutePath();
    n.builder = qv::NetworkBuilder(n.root);

    QList<Figure> figures;
    if (!prepare(n, figures, !measuring))
        return 1;
    if (!figures.isEmpty()) {
        // A network written now: the reports are measured in a process of their own, so that
        // each peak is the reports', on the network just written.
        say(u"measuring the reports in a new process..."_s);
        QStringList args = app.arguments().mid(1);
        if (s.folder.isEmpty())
            args << u"--folder"_s << n.root;
        return measureInChild(app.applicationFilePath(), args);
    }
    // Each report is measured a few times, alternately with its floor, its quickest run kept;
    // the quick ones more often, as their times are small beside the machine's other work.
    const int rounds = 2;
    const int quickRounds = 10;

    // The minute report first, while the process is small, so that its peak is its own.
    {
        Figure f = figure(u"minute report of a damaged log of %1 lines"_s.arg(DamagedLines));
        const double before = peakRssMb();
        qint64 reported = 0, floor = 0;
        if (!timed(f.report, [&] { return minuteReport(n, reported); }) ||
            !timed(f.floor, [&] { return minuteFloor(n, floor); }))
            return 1;
        f.peakMb = peakRssMb();
        f.checked = reported == floor && floor == n.damagedKeystrokes;
        show(f);
        say(u"  keystrokes: report %1, floor %2; peak RSS before the report %3 MB"_s.arg(reported)
                .arg(floor)
                .arg(before, 0, 'f', 0));
        figures << f;
    }
    {
        Figure f = figure(u"group activity report, %1 members x 6 columns (one hourly)"_s.arg(s.users));
        const GroupRun g = groupRequest(n);
        Totals reported{}, floor{};
        for (int round = 0; round < rounds; ++round) {
            if (!timed(f.floor, [&] { return groupFloor(n, g, floor); }) ||
                !timed(f.report, [&] { return runGroupReport(n, g, reported); }))
                return 1;
        }
        f.checked = std::equal(reported.begin(), reported.end(), floor.begin(), same);
        f.peakMb = peakRssMb();
        show(f);
        figures << f;
    }
    {
        Figure f =
            figure(u"time series, %1 members, Keystrokes a day over the last year"_s.arg(SeriesMembers));
        int firstDay = 0;
        const pellaxis::GroupReportRequest r = seriesRequest(n, firstDay);
        QList<double> reported, floor;
        for (int round = 0; round < quickRounds; ++round) {
            if (!timed(f.floor, [&] { return seriesFloor(n, firstDay, floor); }) ||
                !timed(f.report, [&] { return runSeries(r, int(floor.size()), reported); }))
                return 1;
        }
        f.checked = !floor.isEmpty() &&
                    std::equal(reported.begin(), reported.end(), floor.begin(), floor.end(), same);
        f.peakMb = peakRssMb();
        show(f);
        figures << f;
    }
    for (const bool levels : {false, true}) {
        const int days = levels ? LevelDays : SummaryDays;
        Figure f = figure(levels ? u"alert-level report of %1 days"_s.arg(days)
                                 : u"comparison summary of %1 days"_s.arg(days));
        const pellaxis::LogReportRequest r = summaryRequest(n, s.users, days, levels);
        DayCounts reported{}, floor{};
        for (int round = 0; round < quickRounds; ++round) {
            if (!timed(f.floor, [&] { return summaryFloor(n, s.users, days, levels, floor); }) ||
                !timed(f.report, [&] { return runSummary(r, reported); }))
                return 1;
        }
        f.checked = reported == floor && floor[0] > 0;
        f.peakMb = peakRssMb();
        show(f);
        figures << f;
    }
    {
        Figure f = figure(u"date lists (the last user's days, every user's days)"_s);
        DayLists reported, floor;
        for (int round = 0; round < quickRounds; ++round) {
            if (!timed(f.floor, [&] { return dayListsFloor(n, floor); }) ||
                !timed(f.report, [&] { return readDayLists(n, reported); }))
                return 1;
        }
        f.checked = reported == floor && floor.all == n.days;
        f.peakMb = peakRssMb();
        show(f);
        figures << f;
    }
    {
        // Its floor: the same start-up on the same users with an empty history database, and
        // the date lists' plain SQL.
        Figure f = figure(u"analysis program start-up to the first window, last user loaded"_s);
        qv::NetworkBuilder empty(n.root + u"/empty"_s);
        QDir().mkpath(n.root + u"/empty"_s);
        QList<qv::UserRecord> slots;
        for (int user = 1; user <= s.users; ++user) {
            qv::UserRecord record;
            record.lastName = u"User%1"_s.arg(user, 5, 10, QChar(u'0'));
            record.firstName = u"Bench"_s;
            record.userId = u"B%1"_s.arg(user, 6, 10, QChar(u'0'));
            slots << record;
        }
        if (!QFileInfo::exists(empty.netDir() + qv::HistoryDbFileName) &&
            (!empty.writeIniFiles() || !empty.writeUsers(slots) ||
             !qv::CreateHistoryDatabase(empty.netDir() + qv::HistoryDbFileName)))
            return failed(u"cannot write the empty network"_s), 1;
        double emptyStart = 1e9, sql = 1e9;
        DayLists floor;
        for (int round = 0; round < rounds; ++round) {
            double t = 0;
            if (!startUp(empty, s.users, t))
                return 1;
            emptyStart = std::min(emptyStart, t);
            if (!timed(sql, [&] { return dayListsFloor(n, floor); }) || !startUp(n.builder, s.users, t))
                return 1;
            f.report = std::min(f.report, t);
        }
        f.floor = emptyStart + sql;
        f.checked = floor.all == n.days;
        f.peakMb = peakRssMb();
        show(f);
        say(u"  start-up on an empty history %1 s, the date lists in plain SQL %2 s"_s
                .arg(emptyStart, 0, 'f', 3)
                .arg(sql, 0, 'f', 3));
        figures << f;
    }
    {
        Figure f = figure(u"verifier all-users check, last %1 days of %2 users"_s.arg(LogDays).arg(s.users));
        int found = 0;
        qint64 characters = 0;
        for (int round = 0; round < rounds; ++round) {
            if (!timed(f.floor, [&] { return readEveryLog(n, characters); }) ||
                !timed(f.report, [&] { return allUsersCheck(n, found); }))
                return 1;
        }
        f.checked = found == n.alteredLogs;
        f.peakMb = peakRssMb();
        show(f);
        say(u"  failing logs found %1, altered %2"_s.arg(found).arg(n.alteredLogs));
        figures << f;
    }

    const Figure* slowest = nullptr;
    const Figure* worst = nullptr;
    bool allChecked = true;
    for (const Figure& f : figures) {
        allChecked = allChecked && f.checked;
        if (f.name.contains(u"without the read indexes"_s))
            continue;
        if (!slowest || f.report > slowest->report)
            slowest = &f;
        if (!worst || f.report / f.floor > worst->report / worst->floor)
            worst = &f;
    }
    if (!allChecked)
        std::fprintf(stderr, "some report's numbers differ from its floor's\n");
    say(u"worst ratio: %1"_s.arg(worst->name));
    say(u"slowest report %1 s (%2), worst ratio %3 x floor, peak RSS %4 MB"_s.arg(slowest->report, 0, 'f', 2)
            .arg(slowest->name)
            .arg(worst->report / worst->floor, 0, 'f', 2)
            .arg(peakRssMb(), 0, 'f', 0));
    return allChecked ? 0 : 3;
}
