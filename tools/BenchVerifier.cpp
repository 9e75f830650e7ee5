// Measures the verifier's all-users check on a generated network: the job the window runs (every
// user's logs listed, read to the end and checked line by line, then the report grid filled),
// against the floor of listing and reading every line of the same logs once, measured in the
// same run. The logs carry check values from a made-up key; a few lines are altered. A second,
// sparse network puts as many users min(1000, 999,999 / users) slot numbers apart, so the check
// visits every slot number up to the highest folder number while few folders exist. The temporary
// networks are removed however the run ends.
//
// With --every-line-failing the check values of the first network are read with another key (as
// with a wrong LOGCHECK.INI): every data line fails and is listed in the report, the case whose
// peak memory must not grow with the number of failing lines.
//
// usage: qv-bench-verifier [--users N] [--days N] [--lines N] [--folder DIR] [--every-line-failing]
#include "common/AlertLog.h"
#include "common/LogFiles.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"
#include "common/report/GridExport.h"
#include "common/report/ReportGrid.h"
#include "tests/support/LogCheckValues.h"
#include "tests/support/LogWriter.h"
#include "tools/BenchSupport.h"
#include "verifier/ReportDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using qv::bench::peakRssMb;
using qv::bench::say;
using qv::bench::Settings;

using qv::test::BenchKey;
// Every this many logs one line is altered.
constexpr int AlteredEvery = 997;

const QDate FirstDay(2001, 1, 1);

// The sparse network: users at most this many slot numbers apart, each with this many days; the
// highest user folder number is 999,999.
constexpr int SparseStep = 1000;
constexpr int HighestUserNumber = 999'999;
constexpr int SparseDays = 3;

int sparseStep(int users)
{
    return std::min(SparseStep, HighestUserNumber / users);
}

struct Network
{
    QList<int> userNumbers;
    qint64 lines = 0;
    int altered = 0;
};

// Writes the user database and the alert logs of every user, days logs each, the users
// numbered 1, 2, 3, ... or step, 2 x step, ...
bool generate(const Settings& s, int days, int step, const QString& netDir, const QString& iniDir,
              Network& network)
{
    QList<qv::UserRecord> slots;
    for (int i = 1; i <= s.users; ++i) {
        const int user = i * step;
        qv::UserRecord record;
        record.lastName = u"User%1"_s.arg(user);
        record.firstName = u"Bench"_s;
        record.userId = u"B%1"_s.arg(user, 6, 10, QChar(u'0'));
        record.subDir = qv::subDirForNumber(user);
        slots.append(record);
        network.userNumbers.append(user);
    }
    if (!qv::createMasterDatabase(netDir, slots).ok() ||
        !qv::test::writeLogCheckIni(iniDir + u"LOGCHECK.INI"_s, BenchKey))
        return false;
    qv::test::DayGenerator generator(42);
    generator.dataLines = s.lines;
    generator.checkValue = [](const QString& line) { return qv::test::checkValueFor(line, BenchKey); };
    int logs = 0;
    for (int user : std::as_const(network.userNumbers)) {
        const qv::test::LogWriter writer(*qv::userFolder(netDir, qv::subDirForNumber(user)));
        for (int d = 0; d < days; ++d) {
            const QDate day = FirstDay.addDays(d);
            QStringList alert = generator.alertLog(day);
            if (++logs % AlteredEvery == 0) {
                qv::test::alterDataLine(alert, s.lines / 2);
                ++network.altered;
            }
            // Every tenth user's workstation writes the old name form.
            const auto form = user % 10 == 3 ? qv::test::LogNameForm::Old : qv::test::LogNameForm::New;
            if (writer.writeAlertLog(day, alert, form).isEmpty())
                return false;
            network.lines += alert.size();
        }
    }
    return true;
}

// The floor: every user's logs listed and every line read once.
qint64 readEveryLine(const Network& network, const QString& netDir)
{
    qint64 characters = 0;
    for (int user : network.userNumbers) {
        const QString folder = *qv::userFolder(netDir, qv::subDirForNumber(user));
        for (const qv::LogFileEntry& entry : qv::ListLogFiles(folder, qv::AlertLogExtension)) {
            const auto lines = qv::readLogLines(entry.path(folder, qv::AlertLogExtension), qv::DayLogKind::Alert);
            for (const QString& line : *lines)
                characters += line.size();
        }
    }
    return characters;
}

struct Run
{
    double seconds = 0;
    int failedLogs = 0;
    int reportRows = 0;
};

// The all-users job as the window runs it: prepared, checked, the grid filled in one batch.
Run allUsersCheck(const vexlor::ReportRequest& request)
{
    QElapsedTimer clock;
    clock.start();
    const auto job = vexlor::prepareAllUsersJob(request);
    if (!job) {
        std::fprintf(stderr, "%s\n", qPrintable(job.error()));
        std::exit(1);
    }
    const vexlor::AllUsersCheck check = vexlor::CheckAllUsers(*job);
    qv::ReportGrid grid;
    vexlor::finishAllUsersReport(grid, request, check);
    Run run;
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.reportRows = grid.maxRows();
    for (const vexlor::CheckedUser& user : check.users)
        run.failedLogs +=
            int(std::count_if(user.days.begin(), user.days.end(),
                              [](const vexlor::CheckedDay& day) { return day.outcome.failed(); }));
    return run;
}

// The report of a run exported as the window's export writes it: every row read from the grid
// (a day's detail lines from its log) and written out piece by piece.
void exportReport(const vexlor::ReportRequest& request, const QString& path)
{
    const auto job = vexlor::prepareAllUsersJob(request);
    if (!job) {
        std::fprintf(stderr, "%s\n", qPrintable(job.error()));
        std::exit(1);
    }
    qv::ReportGrid grid;
    vexlor::finishAllUsersReport(grid, request, vexlor::CheckAllUsers(*job));
    QElapsedTimer clock;
    clock.start();
    if (const qv::Status status = qv::exportGrid(grid, path, u','); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.error()));
        std::exit(1);
    }
    say(u"report exported: %1 rows, %2 MB in %3 s, peak RSS %4 MB"_s.arg(grid.maxRows())
            .arg(QFileInfo(path).size() / 1e6, 0, 'f', 0)
            .arg(clock.nsecsElapsed() / 1e9, 0, 'f', 2)
            .arg(peakRssMb(), 0, 'f', 0));
}

struct Measured
{
    double floorSeconds = 1e9;
    Run best{1e9, 0};
    qint64 characters = 0;
};

vexlor::ReportRequest allUsersRequest(const QString& netDir, const QString& iniDir)
{
    vexlor::ReportRequest request;
    request.tab = 1;
    request.style = vexlor::ReportStyle::AllUsers;
    request.iniDir = iniDir;
    request.netDir = netDir;
    request.networkMode = true;
    request.today = QDate::currentDate();
    return request;
}

// The floor and the all-users check, each measured twice, alternately, the better time kept: both
// read from the page cache. Exits when the check misses an altered log.
Measured measure(const Network& network, const QString& netDir, const QString& iniDir)
{
    const vexlor::ReportRequest request = allUsersRequest(netDir, iniDir);
    Measured m;
    QElapsedTimer clock;
    for (int round = 0; round < 2; ++round) {
        clock.restart();
        m.characters = readEveryLine(network, netDir);
        m.floorSeconds = std::min(m.floorSeconds, clock.nsecsElapsed() / 1e9);
        const Run run = allUsersCheck(request);
        if (run.failedLogs != network.altered) {
            std::fprintf(stderr, "the check found %d failing logs, %d were altered\n", run.failedLogs,
                         network.altered);
            std::exit(1);
        }
        if (run.seconds < m.best.seconds)
            m.best = run;
    }
    return m;
}

// Writes a network in root (its net/ and ini/ folders); exits when it cannot.
Network writeNetwork(const Settings& s, int days, int step, const QString& root)
{
    QDir().mkpath(root + u"/net"_s);
    QDir().mkpath(root + u"/ini"_s);
    Network network;
    if (!generate(s, days, step, root + u"/net/"_s, root + u"/ini/"_s, network)) {
        std::fprintf(stderr, "cannot write the network\n");
        std::exit(1);
    }
    return network;
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(
        u"qv-bench-verifier"_s, u"Measures the verifier's all-users check on a generated network."_s,
        {qv::bench::UsersOption, qv::bench::DaysOption, qv::bench::LinesOption, qv::bench::FolderOption,
         {u"--every-line-failing"_s, QString(), u"check with another key, so that every line fails and is listed"_s}});
    Settings s;
    if (const std::optional<int> end = qv::bench::readSettings(line, argc, argv, s, 2))
        return *end;
    const bool everyLineFailing = line.isSet(u"--every-line-failing"_s);
    qv::bench::RunFolders runFolders; // before anything starts a thread
    // The report grid measures its font: a GUI application, with no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (s.users > HighestUserNumber) {
        std::fprintf(stderr, "at most %d users: the highest user folder number\n", HighestUserNumber);
        return 2;
    }
    const QString root = runFolders.make(s.folder, u"qv-bench"_s);
    if (root.isEmpty())
        return 1;
    const QString dense = root + u"/dense"_s;
    QElapsedTimer clock;
    clock.start();
    Network network = writeNetwork(s, s.days, 1, dense);
    const qint64 userDays = qint64(s.users) * s.days;
    say(u"network: %1 users x %2 days, %3 data lines a log: %4 logs, %5 lines, %6 altered, written in %7 s"_s
            .arg(s.users)
            .arg(s.days)
            .arg(s.lines)
            .arg(userDays)
            .arg(network.lines)
            .arg(network.altered)
            .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    if (everyLineFailing) {
        qv::test::CheckKeyValues wrong = BenchKey;
        wrong.offset += 1;
        if (!qv::test::writeLogCheckIni(dense + u"/ini/LOGCHECK.INI"_s, wrong)) {
            std::fprintf(stderr, "cannot write LOGCHECK.INI\n");
            return 1;
        }
        network.altered = int(userDays);
        say(u"every data line fails: the check values are read with another key"_s);
    }
    const Measured m = measure(network, dense + u"/net/"_s, dense + u"/ini/"_s);
    const double peak = peakRssMb();
    say(u"floor, listing and reading every line once: %1 s (%2 lines/s, %3 characters)"_s
            .arg(m.floorSeconds, 0, 'f', 2)
            .arg(network.lines / m.floorSeconds, 0, 'f', 0)
            .arg(m.characters));
    say(u"all-users check: %1 s, %2 user-days/s, %3 lines/s, %4 failing logs found, %5 report rows"_s
            .arg(m.best.seconds, 0, 'f', 2)
            .arg(userDays / m.best.seconds, 0, 'f', 0)
            .arg(network.lines / m.best.seconds, 0, 'f', 0)
            .arg(m.best.failedLogs)
            .arg(m.best.reportRows));
    say(u"all-users check %1 x floor, peak RSS %2 MB"_s.arg(m.best.seconds / m.floorSeconds, 0, 'f', 2)
            .arg(peak, 0, 'f', 0));
    if (everyLineFailing) {
        exportReport(allUsersRequest(dense + u"/net/"_s, dense + u"/ini/"_s), dense + u"/report.csv"_s);
        QFile::remove(dense + u"/report.csv"_s);
    }

    // Sparse slot numbers: the same users sparseStep apart, every slot number up to the highest
    // visited and given its row.
    const QString sparseRoot = root + u"/sparse"_s;
    const int step = sparseStep(s.users);
    const Network sparse = writeNetwork(s, SparseDays, step, sparseRoot);
    const Measured sm = measure(sparse, sparseRoot + u"/net/"_s, sparseRoot + u"/ini/"_s);
    say(u"sparse slots: %1 slot numbers, %2 users x %3 days: all-users check %4 s (floor %5 s), peak RSS %6 MB"_s
            .arg(qint64(s.users) * step)
            .arg(s.users)
            .arg(SparseDays)
            .arg(sm.best.seconds, 0, 'f', 2)
            .arg(sm.floorSeconds, 0, 'f', 2)
            .arg(peakRssMb(), 0, 'f', 0));

    return 0;
}
