// Measures the history loading job on a generated network: a fresh load and a second run that
// finds nothing new, against two floors measured in the same run (reading and splitting every
// log line; inserting as many rows into SQLite, one transaction per user-day).
//
// usage: qv-bench-loader [--users N] [--days N] [--lines N] [--folder DIR]
#include "builder/HistoryLoader.h"
#include "common/AlertLog.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "common/LogFiles.h"
#include "common/UserFolders.h"
#include "tests/support/LogWriter.h"
#include "tools/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <array>
#include <cstdio>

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

const QDate FirstDay(2001, 1, 1);

QString userFolderOf(const QString& netDir, int user)
{
    return *qv::userFolder(netDir, qv::subDirForNumber(user));
}

// Writes every user's logs; returns the number of data and event lines written.
qint64 generate(const Settings& s, const QString& netDir)
{
    qint64 lines = 0;
    qv::test::DayGenerator generator(42);
    generator.dataLines = s.lines;
    for (int user = 1; user <= s.users; ++user) {
        const QString subDir = qv::subDirForNumber(user);
        const QString level = user > 1000 ? u"%1/"_s.arg(user / 1000 * 1000, 6, 10, QChar(u'0')) : QString();
        const qv::test::LogWriter writer(netDir + level + subDir);
        for (int d = 0; d < s.days; ++d) {
            const QDate day = FirstDay.addDays(d);
            const QStringList alert = generator.alertLog(day);
            const QStringList activity = generator.activityLog(day);
            writer.writeAlertLog(day, alert);
            writer.writeActivityLog(day, activity);
            lines += alert.size() + activity.size();
        }
    }
    return lines;
}

// Floor 1: every log read and each line cut at its blanks, nothing counted.
qint64 readAndSplit(const Settings& s, const QString& netDir)
{
    qint64 fields = 0;
    for (int user = 1; user <= s.users; ++user) {
        const QString folder = userFolderOf(netDir, user);
        for (const QString& extension : {qv::AlertLogExtension, qv::ActivityLogExtension}) {
            for (const qv::LogFileEntry& entry : qv::ListLogFiles(folder, extension)) {
                const auto lines = qv::readLogLines(entry.path(folder, extension));
                for (const QString& line : *lines) {
                    std::array<QStringView, 12> split;
                    qv::splitAlertFields(line, split);
                    for (const QStringView field : split)
                        fields += field.size();
                }
            }
        }
    }
    return fields;
}

// Floor 2: the same number of rows inserted into a history database with a prepared statement,
// one transaction per user-day and log kind.
bool insertRows(const QString& path, qint64 rows, qint64 transactions)
{
    if (!qv::CreateHistoryDatabase(path))
        return false;
    auto db = qv::Database::open(path);
    if (!db)
        return false;
    auto insert =
        db.value().prepare(u"INSERT INTO ActivitySystem (User_Num, Data_Date, Data_Hour, App_Id, Window_Id, "
                           "Proj_Id, Task_Id, Key_Num, Key_Count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    if (!insert)
        return false;
    qint64 done = 0;
    for (qint64 t = 0; t < transactions; ++t) {
        qv::Transaction transaction(db.value());
        const qint64 until = rows * (t + 1) / transactions;
        for (; done < until; ++done) {
            if (!qv::Database::run(insert.value(),
                                   {int(t % 1000), 20010101, u"10"_s, 1, 2, 3, 4, 8, int(done % 7)}))
                return false;
        }
        if (!transaction.commit())
            return false;
    }
    return true;
}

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
    if (!qv::bench::readSettings(app.arguments(), "qv-bench-loader", s))
        return 2;
    const auto temp = qv::bench::temporaryFolder(s);
    if (!temp)
        return 1;
    const QString netDir = temp->path() + u"/net/"_s;
    QDir().mkpath(netDir);

    QElapsedTimer clock;
    clock.start();
    const qint64 lines = generate(s, netDir);
    const qint64 userDays = qint64(s.users) * s.days;
    say(u"network: %1 users x %2 days, %3 data lines a log: %4 logs, %5 lines, written in %6 s"_s.arg(s.users)
            .arg(s.days)
            .arg(s.lines)
            .arg(userDays * 2)
            .arg(lines)
            .arg(clock.elapsed() / 1000.0, 0, 'f', 1));

    const QString history = netDir + qv::HistoryDbFileName;
    if (!qv::CreateHistoryDatabase(history)) {
        std::fprintf(stderr, "cannot create the history database\n");
        return 1;
    }
    tessaron::LoadOptions options;
    options.netDir = netDir;
    options.userSlotCount = s.users;
    options.today = FirstDay.addDays(s.days);
    QuietProgress progress;

    clock.restart();
    const auto fresh = tessaron::LoadHistoryDatabase(options, progress);
    const double freshSeconds = clock.nsecsElapsed() / 1e9;
    if (!fresh || !fresh->failedDays.isEmpty() || fresh->daysLoaded != userDays * 2) {
        std::fprintf(stderr, "the fresh load failed: %s\n",
                     qPrintable(fresh ? fresh->failedDays.value(0) : fresh.error()));
        return 1;
    }
    const qint64 rows = rowsIn(history);
    say(u"fresh load: %1 s, %2 user-days/s, %3 log lines/s, %4 rows"_s.arg(freshSeconds, 0, 'f', 2)
            .arg(userDays / freshSeconds, 0, 'f', 0)
            .arg(lines / freshSeconds, 0, 'f', 0)
            .arg(rows));

    clock.restart();
    const auto again = tessaron::LoadHistoryDatabase(options, progress);
    const double noOpSeconds = clock.nsecsElapsed() / 1e9;
    if (!again || again->daysLoaded != 0 || rowsIn(history) != rows) {
        std::fprintf(stderr, "the second run changed the database\n");
        return 1;
    }
    say(u"no-op run: %1 s"_s.arg(noOpSeconds, 0, 'f', 2));
    const double peak = peakRssMb();

    clock.restart();
    const qint64 fields = readAndSplit(s, netDir);
    const double splitSeconds = clock.nsecsElapsed() / 1e9;
    say(u"floor, reading and splitting every line: %1 s (%2 lines/s, %3 field characters)"_s
            .arg(splitSeconds, 0, 'f', 2)
            .arg(lines / splitSeconds, 0, 'f', 0)
            .arg(fields));

    clock.restart();
    if (!insertRows(temp->path() + u"/floor.mdb"_s, rows, userDays * 2)) {
        std::fprintf(stderr, "the insert floor failed\n");
        return 1;
    }
    const double insertSeconds = clock.nsecsElapsed() / 1e9;
    say(u"floor, inserting %1 rows in %2 transactions: %3 s"_s.arg(rows)
            .arg(userDays * 2)
            .arg(insertSeconds, 0, 'f', 2));

    say(u"fresh load %1 x floor, no-op run %2% of fresh, peak RSS %3 MB"_s
            .arg(freshSeconds / (splitSeconds + insertSeconds), 0, 'f', 2)
            .arg(noOpSeconds / freshSeconds * 100, 0, 'f', 1)
            .arg(peak, 0, 'f', 0));
    return 0;
}
