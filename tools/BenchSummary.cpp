// Measures the comparison summary report on a generated history database: every user's report of
// all their days, request to finished grid, against its floor measured in the same run (one plain
// aggregate query through the sqlite3 C library on a read-only connection, the day totals' items
// summed per user and day, stepped to the end). Checks that each report's Totals of the items read
// straight from the database equal the floor's day sums added up per user.
//
// The floor and the reports take turns, round by round, so both meet the same load on a busy
// machine; each one's quickest round counts.
//
// usage: qv-bench-summary [--users N] [--days N] [--rounds N] [--folder DIR]
#include "BenchSupport.h"
#include "common/Database.h"
#include "common/Dates.h"
#include "common/HistoryDatabase.h"
#include "common/report/ReportGrid.h"
#include "logreports/DatabaseDates.h"
#include "logreports/LogReportDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using qv::bench::seconds;
using qv::bench::Settings;
using qv::bench::timed;

constexpr int Items = 15;
const QDate FirstDay(2023, 1, 2);

// The items the report shows as the database holds them (the others are derived).
constexpr std::array ReadItems{0, 3, 4, 5, 7, 10, 11, 12, 13, 14};

// The values of one AlertSystem row, varied by user, day and hour within the columns' ranges.
qv::AlertValues rowValues(int user, int day, int hour)
{
    qv::AlertValues v{};
    for (int i = 0; i < qv::AlertValueCount; ++i)
        v[size_t(i)] = (user * 31 + day * 17 + hour * 7 + i * 13) % (hour == 0 ? 40 : 9);
    v[qv::KeystrokesValue] = 2000 + (user * 97 + day * 13) % 9000;
    v[qv::MouseSecondsValue] = 1000 + (user * 53 + day * 29) % 5000;
    v[qv::KeyWorkMins] = 100 + (user + day) % 300;
    return v;
}

bool writeDatabase(const QString& path, const Settings& s)
{
    if (const qv::Status made = qv::CreateHistoryDatabase(path); !made) {
        std::fprintf(stderr, "%s\n", qPrintable(made.error()));
        return false;
    }
    auto db = qv::Database::open(path);
    if (!db)
        return false;
    auto writer = qv::HistoryWriter::open(db.value());
    if (!writer)
        return false;
    for (int user = 1; user <= s.users; ++user) {
        qv::Transaction t(db.value());
        for (int day = 0; day < s.days; ++day) {
            const int date = qv::dataDate(FirstDay.addDays(day));
            for (int hour = 0; hour <= 24; ++hour) {
                if (const qv::DbStatus added =
                        writer.value().addAlertRow(user, date, hour, rowValues(user, day, hour));
                    !added) {
                    std::fprintf(stderr, "%s\n", qPrintable(added.error()));
                    return false;
                }
            }
        }
        if (!t.commit())
            return false;
    }
    return true;
}

// The floor: per user the sums of the items over all day totals, from one aggregate query.
using UserTotals = std::vector<std::array<qint64, Items>>;

bool floorQuery(const QString& path, UserTotals& totals)
{
    const auto sum5 = [](const char* device, const char* kind) -> QString {
        QStringList columns;
        for (int n = 1; n <= 5; ++n)
            columns << u"%1_L%2_%3"_s.arg(QLatin1StringView(device)).arg(n).arg(QLatin1StringView(kind));
        return u"SUM("_s + columns.join(u" + "_s) + u')';
    };
    const QString sql =
        u"SELECT User_Num, Data_Date, "_s + sum5("Key", "Given") + u", "_s + sum5("Key", "Taken") + u", "_s +
        sum5("Key", "Skipped") + u", SUM(Key_Work_Mins), SUM(Keystrokes), SUM(Error_Keys), 0, "_s +
        sum5("Mouse", "Given") + u", "_s + sum5("Mouse", "Taken") + u", "_s + sum5("Mouse", "Skipped") +
        u", SUM(Mouse_Work_Mins), SUM(Mouse_Seconds), SUM(StretchTimers_Given), SUM(Restarts), "
        u"SUM(Settings_Cycled) FROM AlertSystem WHERE Data_Hour = '00' GROUP BY User_Num, Data_Date"_s;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK;
    for (auto& user : totals)
        user.fill(0);
    int step = SQLITE_ROW;
    while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW) {
        const int user = sqlite3_column_int(statement, 0);
        if (user < 0 || size_t(user) >= totals.size())
            continue;
        for (int k = 0; k < Items; ++k)
            totals[size_t(user)][size_t(k)] += sqlite3_column_int64(statement, k + 2);
    }
    ok = ok && step == SQLITE_DONE;
    if (!ok)
        std::fprintf(stderr, "floor query: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

// The grid row of item k in a comparison report of every item: label rows before items 0, 7
// and 12, an empty row before the second and third label.
int itemRow(int k)
{
    return 9 + k + (k >= 7 ? 2 : 0) + (k >= 12 ? 2 : 0);
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(
        u"qv-bench-summary"_s, u"Measures the comparison summary report against one aggregate query."_s,
        {qv::bench::UsersOption, qv::bench::DaysOption, qv::bench::RoundsOption, qv::bench::FolderOption});
    Settings s;
    s.rounds = 3;
    if (const std::optional<int> end = qv::bench::readSettings(line, argc, argv, s))
        return *end;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto temp = qv::bench::temporaryFolder(s);
    if (!temp)
        return 1;
    const QString netDir = temp->path() + u'/';
    const QString path = netDir + qv::HistoryDbFileName;

    QElapsedTimer timer;
    timer.start();
    if (!writeDatabase(path, s))
        return 1;
    std::printf("history database: %d users x %d days, %d rows each, written in %.1f s\n", s.users, s.days,
                25, seconds(timer));

    // The requests, as the editor fills them once a user is loaded: every day chosen, every item.
    std::vector<pellaxis::LogReportRequest> requests;
    for (int user = 1; user <= s.users; ++user) {
        pellaxis::LogReportRequest r;
        r.dates = pellaxis::DateTexts::english();
        r.userName = u"User %1"_s.arg(user);
        r.netDir = netDir;
        const pellaxis::DatabaseDates dates =
            pellaxis::LoadDatabaseDates(netDir, u"QV%1.DIR"_s.arg(user, 6, 10, QChar(u'0')), r.dates);
        r.userNumber = dates.userNumber;
        r.userDbDates = dates.userDbDates;
        r.userDbDateKeys = dates.userDbDateKeys;
        r.chosenDays = dates.userDays.entries;
        r.summaryItems.fill(true);
        r.showTotals = true;
        r.showAverages = true;
        requests.push_back(std::move(r));
    }

    UserTotals floorTotals(size_t(s.users) + 1);
    std::vector<qv::ReportGrid> grids(requests.size());
    const auto allReports = [&] {
        for (size_t i = 0; i < requests.size(); ++i) {
            if (const qv::Status done = pellaxis::GenerateSummaryReportQVL(requests[i], grids[i]); !done) {
                std::fprintf(stderr, "%s\n", qPrintable(done.error()));
                return false;
            }
        }
        return true;
    };
    double floor = 1e9;
    double reports = 1e9;
    for (int round = 0; round < std::max(1, s.rounds); ++round) {
        if (!timed(floor, [&] { return floorQuery(path, floorTotals); }) || !timed(reports, allReports))
            return 1;
    }

    const int totalsCol = 3 + s.days;
    int mismatches = 0;
    for (int user = 1; user <= s.users; ++user) {
        const qv::ReportGrid& grid = grids[size_t(user - 1)];
        for (int k : ReadItems) {
            const qint64 shown = grid.text(totalsCol, itemRow(k)).toLongLong();
            if (shown != floorTotals[size_t(user)][size_t(k)] && ++mismatches <= 5)
                std::fprintf(stderr, "user %d item %d: report %lld, floor %lld\n", user, k, (long long)shown,
                             (long long)floorTotals[size_t(user)][size_t(k)]);
        }
    }
    if (mismatches > 0) {
        std::fprintf(stderr, "%d Totals differ from the floor\n", mismatches);
        return 1;
    }
    std::printf("reports   %.3f s for %d users of %d days (%.2f ms each)\n", reports, s.users, s.days,
                reports * 1000 / s.users);
    std::printf("floor     %.3f s (one aggregate query, every Totals checked against it)\n", floor);
    std::printf("comparison reports %.2f x floor, peak RSS %.0f MB\n", reports / floor,
                qv::bench::peakRssMb());
    return 0;
}
