// Benchmark of the group activity report: a group of --users users over --days days of day-total
// rows, five report columns (Sum, Avg, Max, StDev and a Sum with a date window and a qualifier),
// against the floor: the same figures from one hand-written GROUP BY query run through the
// SQLite library in the same run. The figures must be equal.
#include "common/Dates.h"
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/files/UserFolders.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "groups/GroupActivityReport.h"
#include "tests/support/CommandLine.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// The shared length of the report's figures and the floor's totals; both arrays keep the column
// order Sum of work minutes, Avg of keystrokes, Max of work minutes, StDev of keystrokes, windowed
// Sum.
constexpr int Columns = 5;

double peakRssMb()
{
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is counted in kilobytes on Linux, so dividing by 1024 gives megabytes.
    return double(usage.ru_maxrss) / 1024.0;
}

// Day totals of every user and day; the values follow from user and day.
qv::Status writeHistory(const QString& netDir, int users, int days, const QDate& first)
{
    // The path is built by plain concatenation, so netDir must end in a slash, which main ensures
    // before calling.
    const QString path = netDir + qv::HistoryDbFileName;
    if (qv::Status made = qv::CreateHistoryDatabase(path); !made)
        return made;
    auto db = qv::Database::open(path);
    if (!db)
        return db.status();
    auto writer = qv::HistoryWriter::open(db.value());
    if (!writer)
        return writer.status();
    qv::Transaction t(db.value());
    for (int d = 0; d < days; ++d) {
        const int date = qv::dataDate(first.addDays(d));
        for (int u = 1; u <= users; ++u) {
            qv::AlertValues v{};
            // The values follow from user and day alone, so every run writes the same rows. For
            // u=1, d=0 they are 1, 67 and 1031. Key_L1_Given is 0 whenever u+d is a multiple of 4,
            // and those rows drop out of the qualified Sum.
            v[0] = (u + d) % 4;                    // Key_L1_Given
            v[15] = 60 + (u * 7 + d * 13) % 360;   // Key_Work_Mins
            v[16] = 1000 + (u * 31 + d * 17) % 20000; // Keystrokes
            // Each row is written with hour 0; the floor reads only rows whose Data_Hour is '00'.
            if (qv::DbStatus added = writer.value().addAlertRow(u, date, 0, v); !added)
                return added;
        }
    }
    return t.commit();
}

// The floor: one GROUP BY over the members, then the per-column totals.
std::array<double, Columns> floorTotals(const QString& path, int users, int windowFrom, int windowTo)
{
    std::array<double, Columns> totals{};
    sqlite3* db = nullptr;
    // If the file cannot be opened, all-zero totals come back.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return totals;
    // STDEV is not built into SQLite, so the query below needs this registration.
    qv::registerSampleAggregates(db);
    QString members;
    for (int u = 1; u <= users; ++u)
        members += (u > 1 ? u","_s : QString()) + QString::number(u);
    const QByteArray sql =
        u"SELECT User_Num, SUM(Key_Work_Mins), AVG(Keystrokes), MAX(Key_Work_Mins), STDEV(Keystrokes), "
        u"SUM(CASE WHEN Data_Date >= ?1 AND Data_Date <= ?2 AND Key_L1_Given > 0 THEN Key_Work_Mins END) "
        u"FROM AlertSystem WHERE Data_Hour = '00' AND User_Num IN (%1) GROUP BY User_Num"_s.arg(members)
            .toUtf8();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, windowFrom);
    sqlite3_bind_int(statement, 2, windowTo);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        // Each member's figure is added per column, skipping User_Num at index 0. Avg's total is
        // therefore the sum of the members' averages.
        for (int k = 0; k < Columns; ++k)
            totals[size_t(k)] += sqlite3_column_double(statement, k + 1);
    }
    // A floor read part-way is no floor: its totals then match no report.
    if (step != SQLITE_DONE)
        totals.fill(std::nan(""));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return totals;
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(u"qv-bench-groups"_s,
                                u"Measures the group activity report against one hand-written GROUP BY query."_s,
                                {{u"--users"_s, u"N"_s, u"members of the group (default 400)"_s},
                                 {u"--days"_s, u"N"_s, u"days of day totals (default 365)"_s},
                                 {u"--folder"_s, u"DIR"_s, u"where the network goes (default: a temporary folder)"_s}});
    // A value means the command line asked to stop here; that value is the exit code.
    if (const std::optional<int> end = line.read(argc, argv))
        return *end;
    const int users = line.number(u"--users"_s, 400);
    const int days = line.number(u"--days"_s, 365);
    QApplication app(argc, argv);
    // Used only when --folder is absent; the folder is removed when main returns.
    QTemporaryDir temp;
    QString netDir = line.text(u"--folder"_s, temp.path());
    QDir().mkpath(netDir);
    // The trailing slash lets later paths be joined by concatenation.
    netDir = QDir(netDir).absolutePath() + u'/';

    const QDate first(2023, 1, 1);
    std::printf("writing %d users x %d days of day totals...\n", users, days);
    if (qv::Status written = writeHistory(netDir, users, days, first); !written) {
        std::fprintf(stderr, "%s\n", qPrintable(written.error()));
        return 1;
    }
    QList<qv::GroupMember> members;
    for (int u = 1; u <= users; ++u)
        members.append({u"User %1"_s.arg(u), u" "_s, u"Bench"_s, qv::subDirForNumber(u), u"ID%1"_s.arg(u)});
    if (qv::Status group = qv::CreateResultGroupFile(netDir, u"Bench"_s, members); !group) {
        std::fprintf(stderr, "%s\n", qPrintable(group.error()));
        return 1;
    }

    // The window: the middle third of the days.
    const QDate windowFrom = first.addDays(days / 3);
    // With 365 days, 365/3=121 and 730/3=243, so the window runs from 2023-05-02 to 2023-09-01,
    // both days included.
    const QDate windowTo = first.addDays(2 * days / 3);
    pellaxis::GroupReportRequest request;
    request.netDir = netDir;
    request.groups = {u"Bench"_s};
    request.showMembers = true;
    // The third entry pairs work minutes with the Key_L1_Given qualifier, which the floor mirrors
    // with Key_L1_Given > 0.
    request.dictionary = {{u"Key_Work_Mins"_s, QString()},
                          {u"Keystrokes"_s, QString()},
                          {u"Key_Work_Mins"_s, u"Key_L1_Given"_s}};
    const struct
    {
        int item;
        const char16_t* function;
    } columns[Columns] = {{1, u"Sum"}, {2, u"Avg"}, {1, u"Max"}, {2, u"StDev"}, {3, u"Sum"}};
    for (int c = 0; c < Columns; ++c) {
        pellaxis::DefinitionColumnCells& cells = request.columns[size_t(c)];
        cells.itemPosition = columns[c].item;
        cells.cells[1] = u"Item %1"_s.arg(columns[c].item);
        cells.cells[3] = QString::fromUtf16(columns[c].function);
        cells.cells[23] = u"Yes"_s;
    }
    // Only the fifth column carries the date window, written as two-digit year, month and day.
    request.columns[4].cells[8] = windowFrom.toString(u"yy-MM-dd"_s);
    request.columns[4].cells[9] = windowTo.toString(u"yy-MM-dd"_s);

    // Starts high so the first run's time always replaces it; the best of three runs is kept.
    double report = 1e9;
    std::array<double, Columns> reported{};
    for (int run = 0; run < 3; ++run) {
        qv::ReportGrid grid;
        qv::ReportGraph graph;
        // A fresh grid each run keeps cells from an earlier run from being read.
        qv::ResetReportViewer(grid, 1500, 23);
        QElapsedTimer timer;
        timer.start();
        const pellaxis::GroupReportOutcome outcome = pellaxis::BuildSQLReport(request, grid, graph);
        report = std::min(report, double(timer.nsecsElapsed()) / 1e9);
        if (!outcome.status) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.status.error()));
            return 1;
        }
        // The totals row follows the heading and the member rows.
        const int totalsRow = 4 + 2 + users + 1;
        for (int k = 0; k < Columns; ++k)
            reported[size_t(k)] = grid.number(4 + k, totalsRow).value_or(std::nan(""));
    }

    double floor = 1e9;
    std::array<double, Columns> expected{};
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The floor is also timed as the best of three runs.
        expected = floorTotals(netDir + qv::HistoryDbFileName, users, qv::dataDate(windowFrom),
                               qv::dataDate(windowTo));
        floor = std::min(floor, double(timer.nsecsElapsed()) / 1e9);
    }

    bool equal = true;
    for (int k = 0; k < Columns; ++k) {
        // The tolerance is relative with a floor of 1. An expected 1e6 allows a difference of
        // 1e-3, while a total below 1 allows 1e-9.
        const double scale = std::max(1.0, std::abs(expected[size_t(k)]));
        const bool same = std::abs(reported[size_t(k)] - expected[size_t(k)]) <= 1e-9 * scale;
        equal = equal && same;
        std::printf("column %d: report %.6f, floor %.6f%s\n", k + 1, reported[size_t(k)], expected[size_t(k)],
                    same ? "" : "  DIFFERENT");
    }
    std::printf("report %.3f s, floor %.3f s, %d users x %d days\n", report, floor, users, days);
    // A ratio above 1 means the report took longer than the floor.
    std::printf("group activity report %.2f x floor, peak RSS %.0f MB\n", report / floor, peakRssMb());
    // A mismatch exits with 2, while failures earlier exit with 1.
    return equal ? 0 : 2;
}
