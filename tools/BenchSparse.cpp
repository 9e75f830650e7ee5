// Benchmark of what a log costs when it holds runs of NUL bytes: one user's folder of sparse alert
// logs of 63 MB each (under the day-log bound), each two genuine data lines around a hole, as a
// workstation can plant them (a few KB of disk in all). Tessaron's loading job into a fresh history,
// then an Update with nothing changed, and Vexlor's all-users check, each timed with the bytes the
// file layer read. Every log must be loaded or checked, and named for its NUL bytes. Its files lie in
// a temporary folder removed however the run ends.
//
//   qv-bench-sparse [--logs N] [--folder DIR]
#include "builder/HistoryLoader.h"
#include "common/HistoryDatabase.h"
#include "common/files/ReadBounds.h"
#include "common/files/UserFolders.h"
#include "tests/support/LogCheckValues.h"
#include "tests/support/LogWriter.h"
#include "tools/BenchSupport.h"
#include "verifier/AllUsersReport.h"
#include "verifier/LogCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool fail(const QString& what)
{
    std::fprintf(stderr, "qv-bench-sparse: %s\n", qPrintable(what));
    return false;
}

class QuietLoad : public tessaron::LoadProgress
{
public:
    void status(const QString&) override {}
    void databaseProgress(int) override {}
    void executeProgress(int) override {}
};

// A genuine data line of the minute, with its check value from the benchmarks' key.
QByteArray genuineLine(int minute, int keystrokes)
{
    qv::test::AlertMinute c;
    c.keystrokes = keystrokes;
    c.mouseSeconds = 12;
    const QString body = qv::test::alertDataLine(minute / 60, minute % 60, c).chopped(1);
    return (body + qv::test::checkValueFor(body, qv::test::BenchKey)).toLatin1() + "\r\n";
}

struct Timed
{
    double seconds = 0;
    qint64 bytesRead = 0;
};

Timed timed(const std::function<void()>& job)
{
    const qint64 before = qv::bytesReadFromFiles();
    QElapsedTimer clock;
    clock.start();
    job();
    return {double(clock.nsecsElapsed()) / 1e9, qv::bytesReadFromFiles() - before};
}

double mb(qint64 bytes)
{
    return double(bytes) / double(qv::MegaByte);
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(u"qv-bench-sparse"_s, u"Measures what logs holding runs of NUL bytes cost."_s,
                                {{u"--logs"_s, u"N"_s, u"sparse alert logs of the user (default 2,000)"_s},
                                 qv::bench::FolderOption});
    if (const std::optional<int> end = line.read(argc, argv))
        return *end;
    const int logCount = std::max(1, line.number(u"--logs"_s, 2000));
    const QString base = line.text(u"--folder"_s);
    qv::bench::RunFolders runFolders;
    QCoreApplication app(argc, argv);
    const QString folder = runFolders.make(base, u"qv-bench-sparse"_s);
    if (folder.isEmpty())
        return 1;

    const QString netDir = folder + u"/net/"_s;
    const QString userDir = netDir + qv::subDirForNumber(1) + u'/';
    const QString keyPath = folder + u"/ini/"_s + vexlor::LogCheckFileName;
    if (!QDir().mkpath(userDir) || !QDir().mkpath(QFileInfo(keyPath).absolutePath()) ||
        !qv::test::writeLogCheckIni(keyPath, qv::test::BenchKey))
        return fail(u"cannot write the network"_s), 1;
    const auto key = vexlor::readLogCheckKey(keyPath);
    if (!key)
        return fail(key.error()), 1;
    const QByteArray first = genuineLine(9 * 60, 40);
    const QByteArray last = genuineLine(10 * 60, 7);
    const qint64 size = 63 * qv::MegaByte;
    const QDate firstDay(2020, 1, 1);
    for (int i = 0; i < logCount; ++i) {
        const QString path =
            userDir + qv::test::LogWriter::fileName(u"QVL"_s, firstDay.addDays(i), qv::test::LogNameForm::New);
        QFile log(path);
        if (!log.open(QIODevice::WriteOnly) || log.write(first) != first.size() || !log.seek(size - last.size()) ||
            log.write(last) != last.size())
            return fail(u"cannot write "_s + path), 1;
    }
    std::printf("%d sparse alert logs of 63 MB in one user's folder (%.1f GB, two data lines each):\n", logCount,
                double(size) * logCount / double(1024 * qv::MegaByte));

    if (const qv::Status created = qv::CreateHistoryDatabase(netDir + qv::HistoryDbFileName); !created)
        return fail(created.error()), 1;
    for (const bool update : {false, true}) {
        tessaron::LoadOptions options;
        options.netDir = netDir;
        options.userSlotCount = 1;
        options.today = firstDay.addDays(logCount + 1);
        QuietLoad progress;
        qv::Expected<tessaron::LoadReport> report = qv::Status::failure(u"not run"_s);
        const Timed t = timed([&] { report = tessaron::LoadHistoryDatabase(options, progress); });
        if (!report)
            return fail(report.error()), 1;
        const int expected = update ? 0 : logCount;
        if (report->daysLoaded != expected || report->logsWithNulRuns.size() != expected ||
            !report->failedDays.isEmpty())
            return fail(u"Tessaron loaded %1 logs and named %2 for their NUL bytes, %3 expected"_s
                            .arg(report->daysLoaded)
                            .arg(report->logsWithNulRuns.size())
                            .arg(expected)),
                   1;
        std::printf("  %-36s %7.2f s, %7.1f MB read, %d logs loaded\n",
                    update ? "Tessaron Update, nothing changed" : "Tessaron load into a fresh history", t.seconds,
                    mb(t.bytesRead), report->daysLoaded);
    }

    vexlor::AllUsersJob job;
    job.netDir = netDir;
    job.userSlotCount = 1;
    job.key = *key;
    vexlor::AllUsersCheck check;
    const Timed t = timed([&] { check = vexlor::CheckAllUsers(job); });
    const QList<vexlor::CheckedDay> days = check.users.value(0).days;
    const auto checked = std::count_if(days.cbegin(), days.cend(), [](const vexlor::CheckedDay& d) {
        return d.outcome.error.isEmpty() && d.outcome.genuine && d.outcome.dataLines == 2 && d.outcome.nulRuns.any();
    });
    if (checked != logCount)
        return fail(u"Vexlor checked %1 of the %2 logs whole"_s.arg(checked).arg(logCount)), 1;
    std::printf("  %-36s %7.2f s, %7.1f MB read, %lld logs checked\n", "Vexlor all-users check", t.seconds,
                mb(t.bytesRead), static_cast<long long>(checked));
    return 0;
}
