// Measures the history loading job on a generated network: a fresh load and a second run that
// finds nothing new, against two floors (reading and splitting every log line; inserting as many
// rows into SQLite, one transaction per user-day), and the check of the whole file that a load
// makes when it opens the database. The load and the floors take turns, several rounds of each,
// and the minimum of each is reported, so that a busy machine slowing one of them down does not
// skew the ratio.
//
// usage: qv-bench-loader [--users N] [--days N] [--lines N] [--rounds N] [--folder DIR]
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
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

struct Settings
{
    int users = 200;
    int days = 60;
    int lines = 500;
    int rounds = 2;
    QString folder;
};

class QuietProgress : public tessaron::LoadProgress
{
public:
    void status(const QString&) override {}
    void databaseProgress(int) override {}
    void executeProgress(int) override {}
};

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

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
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--users"_s)
            s.users = args[i + 1].toInt();
        else if (args[i] == u"--days"_s)
            s.days = args[i + 1].toInt();
        else if (args[i] == u"--lines"_s)
            s.lines = args[i + 1].toInt();
        else if (args[i] == u"--rounds"_s)
            s.rounds = args[i + 1].toInt();
        else if (args[i] == u"--folder"_s)
            s.folder = args[i + 1];
    }
    if (s.users < 1 || s.days < 1 || s.lines < 1 || s.rounds < 2) {
        std::fprintf(stderr, "usage: qv-bench-loader [--users N] [--days N] [--lines N] [--rounds N>=2] "
                             "[--folder DIR]\n");
        return 2;
    }
    QTemporaryDir temp(s.folder.isEmpty() ? QDir::tempPath() + u"/qv-bench-XXXXXX"_s
                                          : s.folder + u"/qv-bench-XXXXXX"_s);
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString netDir = temp.path() + u"/net/"_s;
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
    tessaron::LoadOptions options;
    options.netDir = netDir;
    options.userSlotCount = s.users;
    options.today = FirstDay.addDays(s.days);
    QuietProgress progress;

    Minimum fresh, noOp, check, split, insert;
    qint64 rows = 0;
    for (int round = 1; round <= s.rounds; ++round) {
        if (!qv::CreateHistoryDatabase(history)) {
            std::fprintf(stderr, "cannot create the history database\n");
            return 1;
        }
        clock.restart();
        const auto loaded = tessaron::LoadHistoryDatabase(options, progress);
        fresh.add(clock.nsecsElapsed() / 1e9);
        if (!loaded || !loaded->failedDays.isEmpty() || loaded->daysLoaded != userDays * 2) {
            std::fprintf(stderr, "the fresh load failed: %s\n",
                         qPrintable(loaded ? loaded->failedDays.value(0) : loaded.error()));
            return 1;
        }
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

        clock.restart();
        const qint64 fields = readAndSplit(s, netDir);
        split.add(clock.nsecsElapsed() / 1e9);

        const QString floorPath = temp.path() + u"/floor.mdb"_s;
        QFile::remove(floorPath);
        clock.restart();
        if (!insertRows(floorPath, rows, userDays * 2)) {
            std::fprintf(stderr, "the insert floor failed\n");
            return 1;
        }
        insert.add(clock.nsecsElapsed() / 1e9);

        say(u"round %1: fresh load %2 s, no-op run %3 s, file check %4 s, floors: reading and splitting "
            "%5 s (%6 field characters), inserting %7 rows in %8 transactions %9 s"_s.arg(round)
                .arg(fresh.last, 0, 'f', 2)
                .arg(noOp.last, 0, 'f', 2)
                .arg(check.last, 0, 'f', 2)
                .arg(split.last, 0, 'f', 2)
                .arg(fields)
                .arg(rows)
                .arg(userDays * 2)
                .arg(insert.last, 0, 'f', 2));
    }

    const double floor = split.least + insert.least;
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
    say(u"fresh load %1 x floor, no-op run %2% of fresh, file check %3% of the no-op run, peak RSS %4 MB"_s
            .arg(fresh.least / floor, 0, 'f', 2)
            .arg(noOp.least / fresh.least * 100, 0, 'f', 1)
            .arg(check.least / noOp.least * 100, 0, 'f', 1)
            .arg(peakRssMb(), 0, 'f', 0));
    return 0;
}
