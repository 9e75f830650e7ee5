// Several jobs, and programs that read, on one history database at once: one job changes it at a
// time, two jobs that write at once still store every row once with one id for each name, and
// readers that hold the file delay an update without costing it a day.
#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryLoader.h"
#include "HistoryTables.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "tests/support/LogWriter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::LogWriter;

namespace {

const QDate FirstDay(2026, 3, 2);
const QDate Today(2026, 3, 20);
constexpr int Users = 4;
constexpr int Days = 8;

// A recorder that can act on a status line as the job shows it.
class WatchedProgress : public RecordingProgress
{
public:
    std::function<void(const QString&)> onStatus;
    void status(const QString& text) override
    {
        RecordingProgress::status(text);
        if (onStatus)
            onStatus(text);
    }
};

class ConcurrentJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QList<qv::UserRecord> users;
        for (int i = 1; i <= Users; ++i)
            users << person(u"User%1"_s.arg(i), u"Test"_s);
        makeNetwork(netDir(), users);
        QDir().mkpath(programDir());
        ASSERT_TRUE(qv::CreateHistoryDatabase(historyPath()).ok());
        writeDays();
        m_empty = readBytes(historyPath());
    }

    QString netDir() const { return m_root.path() + u"/net/"_s; }
    QString programDir() const { return m_root.path() + u"/prog/"_s; }
    QString historyPath() const { return netDir() + qv::HistoryDbFileName; }

    // Every user's days, each with names of its own (notes, a project and its task), so that the
    // order in which days are loaded shows in the ids of the name lists.
    void writeDays()
    {
        qv::test::DayGenerator generator(7);
        generator.dataLines = 150;
        for (int number = 1; number <= Users; ++number) {
            const LogWriter user(netDir() + u"QV%1.DIR"_s.arg(number, 6, 10, QChar(u'0')));
            for (int d = 0; d < Days; ++d) {
                const QDate day = FirstDay.addDays(d);
                user.writeAlertLog(day, generator.alertLog(day) +
                                            QStringList{u"User Entry: Stiffness -- Wrist"_s,
                                                        u"User Notes: alert note %1-%2"_s.arg(number).arg(d)});
                user.writeActivityLog(day, generator.activityLog(day) +
                                               QStringList{u"User Project: Project %1-%2 (Task %2)"_s.arg(number).arg(d),
                                                           u"User Notes: activity note %1-%2"_s.arg(number).arg(d)});
            }
        }
    }

    JobRequest updateRequest() const { return updateJobRequest(netDir(), programDir(), Today, 60000); }

    LoadOptions loadOptions() const
    {
        LoadOptions options;
        options.netDir = netDir();
        options.userSlotCount = Users;
        options.today = Today;
        return options;
    }

    // The tables one uninterrupted job gives the empty database, which is then put back.
    std::map<QString, QStringList> oneJobsTables(int* daysLoaded = nullptr)
    {
        RecordingProgress progress;
        const JobResult result = RunBuilderJob(updateRequest(), progress);
        EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.") << result.problemMessage().toStdString();
        if (daysLoaded)
            *daysLoaded = result.load.daysLoaded;
        const auto rows = tableRows(historyPath());
        restoreEmpty();
        return rows;
    }

    void restoreEmpty()
    {
        writeBytes(historyPath(), m_empty);
        QFile::remove(netDir() + UpdatedStampFileName);
        QFile::remove(programDir() + UpdatedStampFileName);
        QFile::remove(netDir() + u"TALYDATA.CHK"_s);
    }

    // A job in a process of its own (see JobChild.cpp), its claim refreshed every 50 ms, with a
    // runtime folder of its own as a job on another machine has.
    std::unique_ptr<QProcess> startChild(const QString& stopKind, const QString& stopValue)
    {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QV_CLAIM_TIMES"_s, u"50,60000"_s);
        const QString runtime = m_root.path() + u"/runtime-%1"_s.arg(++m_children);
        QDir().mkpath(runtime);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QStringLiteral(TESSARON_JOB_CHILD),
                     {netDir(), programDir(), Today.toString(Qt::ISODate), stopKind, stopValue});
        EXPECT_TRUE(child->waitForStarted(10000));
        return child;
    }

    // What the child printed up to its first line, or to its end.
    static QString firstLine(QProcess& child)
    {
        QString output;
        while (!output.contains(u'\n') && child.waitForReadyRead(60000))
            output += QString::fromLocal8Bit(child.readAllStandardOutput());
        return output;
    }

    static QString runningOnThisMachine()
    {
        return u"Another update of the history database is running on %1 since "_s.arg(QSysInfo::machineHostName());
    }

    QTemporaryDir m_root;
    QByteArray m_empty;
    int m_children = 0;
};

// Two administrators start an update at the same moment on two machines: the first to claim the
// database loads it, the other says that an update runs and stops without writing anything.
TEST_F(ConcurrentJobsTest, TwoJobsStartedAtOnceOneLoadsAndTheOtherSaysAnUpdateRuns)
{
    const auto expected = oneJobsTables();

    // Both stop before their last pass until told to go on: the one that got that far holds the
    // claim while the other tries for it.
    std::array<std::unique_ptr<QProcess>, 2> children = {startChild(u"pause"_s, u"Pass 2, User 1:"_s),
                                                         startChild(u"pause"_s, u"Pass 2, User 1:"_s)};
    std::array<QString, 2> said = {firstLine(*children[0]), firstLine(*children[1])};
    const int loader = said[0].startsWith(u"paused at"_s) ? 0 : 1;
    const int other = 1 - loader;
    EXPECT_TRUE(said[loader].startsWith(u"paused at Pass 2, User 1:"_s)) << said[loader].toStdString();
    ASSERT_TRUE(children[other]->waitForFinished(60000));
    said[other] += QString::fromLocal8Bit(children[other]->readAllStandardOutput());
    EXPECT_TRUE(said[other].contains(u"status Job failed. "_s + runningOnThisMachine()))
        << said[other].toStdString();
    EXPECT_TRUE(said[other].contains(u"written 0\n"_s)) << said[other].toStdString();

    children[loader]->write("go\n");
    ASSERT_TRUE(children[loader]->waitForFinished(60000));
    const QString end = QString::fromLocal8Bit(children[loader]->readAllStandardOutput());
    EXPECT_TRUE(end.contains(u"status Database Updated.\n"_s)) << end.toStdString();
    const QString differences = tableDifferences(expected, tableRows(historyPath()));
    EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
    EXPECT_FALSE(QFileInfo::exists(netDir() + JobClaimFileName));
}

// A fresh create started on one machine while another one loads: it stops before it replaces
// the file that the load writes into, and the load's work is kept.
TEST_F(ConcurrentJobsTest, AFreshCreateWhileALoadRunsElsewhereStopsBeforeReplacingTheFile)
{
    const auto expected = oneJobsTables();
    const auto loading = startChild(u"pause"_s, u"Pass 2, User 2:"_s);
    ASSERT_TRUE(firstLine(*loading).startsWith(u"paused at"_s));

    JobRequest create = updateRequest();
    create.createFresh = true;
    WatchedProgress progress;
    const JobResult created = RunBuilderJob(create, progress);
    EXPECT_EQ(created.outcome, JobResult::Outcome::Failed);
    EXPECT_TRUE(created.finalStatus().startsWith(u"Job failed. "_s + runningOnThisMachine()))
        << created.finalStatus().toStdString();
    EXPECT_FALSE(progress.statuses().contains(u"Creating new database."_s));

    loading->write("go\n");
    ASSERT_TRUE(loading->waitForFinished(60000));
    EXPECT_TRUE(QString::fromLocal8Bit(loading->readAllStandardOutput()).contains(u"status Database Updated.\n"_s));
    const QString differences = tableDifferences(expected, tableRows(historyPath()));
    EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
}

// A job killed part way leaves its claim behind; the next job waits the stated time while it
// watches the claim stay unchanged, takes it over and completes the load.
TEST_F(ConcurrentJobsTest, AKilledJobsClaimHoldsTheNextJobOnlyTheStatedTime)
{
    const auto expected = oneJobsTables();
    const auto killed = startChild(u"label"_s, u"Pass 2, User 2:"_s);
    ASSERT_TRUE(firstLine(*killed).startsWith(u"stopped at"_s));
    killed->kill();
    killed->waitForFinished(10000);
    ASSERT_TRUE(QFileInfo::exists(netDir() + JobClaimFileName));

    JobRequest next = updateRequest();
    next.claimTimes.staleAfterMs = 1000;
    WatchedProgress progress;
    const JobResult result = RunBuilderJob(next, progress);
    EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.") << result.problemMessage().toStdString();
    // After the whole check of the user database, the first word is of the claim it found.
    const QStringList said = progress.statuses().filter(QRegularExpression(u"^(?!Checking )"_s));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.first().startsWith(u"Is the update on %1 since "_s.arg(QSysInfo::machineHostName())))
        << said.first().toStdString();
    EXPECT_TRUE(said.first().endsWith(u" still running? (0 of 1 s)"_s));
    const QString differences = tableDifferences(expected, tableRows(historyPath()));
    EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
    EXPECT_FALSE(QFileInfo::exists(netDir() + JobClaimFileName));
}

// Lets two jobs walk their days together: each waits for the other at its first user, then pauses
// after every day, outside its transactions (a job that began its next day at once would leave the
// other one hardly a moment to take the lock).
class PausingProgress : public RecordingProgress
{
public:
    explicit PausingProgress(std::latch& start) : m_start(start) {}
    void loadingLabel(const QString& text) override
    {
        if (!m_started) {
            m_started = true;
            m_start.arrive_and_wait();
        }
        RecordingProgress::loadingLabel(text);
    }
    void executeProgress(int percent) override
    {
        RecordingProgress::executeProgress(percent);
        QThread::msleep(3);
    }

private:
    std::latch& m_start;
    bool m_started = false;
};

// A job whose claim another job takes over while it loads (as one that judged it stale would)
// stops at its next commit with an error that says so, and writes nothing more: the database
// stays as it was when the claim was taken, and the other job's claim stays.
TEST_F(ConcurrentJobsTest, AJobWhoseClaimIsTakenOverStopsAndWritesNothingMore)
{
    class TakingOver : public RecordingProgress
    {
    public:
        TakingOver(QString claimPath, QString historyPath)
            : m_claimPath(std::move(claimPath)), m_historyPath(std::move(historyPath))
        {
        }
        void loadingLabel(const QString& text) override
        {
            if (text != u"Pass 2, User 2:"_s || !m_atTakeOver.empty())
                return;
            replaceBytes(m_claimPath, "Machine: desk-9\nProcess: 77\nStarted: 2026-03-20 12:05:00\nClaim: other\n");
            m_atTakeOver = tableRows(m_historyPath);
        }
        std::map<QString, QStringList> m_atTakeOver;

    private:
        QString m_claimPath, m_historyPath;
    };

    TakingOver progress(netDir() + JobClaimFileName, historyPath());
    const JobResult result = RunBuilderJob(updateRequest(), progress);
    ASSERT_FALSE(progress.m_atTakeOver.empty());
    EXPECT_EQ(result.outcome, JobResult::Outcome::Failed);
    EXPECT_TRUE(result.error.contains(u"was taken over by desk-9 (process 77, since 2026-03-20 12:05:00)"_s))
        << result.error.toStdString();
    EXPECT_TRUE(result.error.endsWith(u"This update stopped and wrote nothing more."_s));
    const QString differences = tableDifferences(progress.m_atTakeOver, tableRows(historyPath()));
    EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
    EXPECT_FALSE(QFileInfo::exists(netDir() + UpdatedStampFileName));
    EXPECT_EQ(ReadClaimHolder(readBytes(netDir() + JobClaimFileName)).id, u"other"_s);
}

// Two jobs that get past the claim (started with the loading alone) and write at once, each
// committing after every day: every day is loaded by one of them, and the tables, the ids of the
// name lists included, are those of one job.
TEST_F(ConcurrentJobsTest, TwoJobsWritingAtOnceGiveTheTablesOfOneJob)
{
    int oneJobsDays = 0;
    const auto expected = oneJobsTables(&oneJobsDays);
    ASSERT_GT(oneJobsDays, 0);

    LoadOptions options = loadOptions();
    options.transaction.rows = 1;
    options.lockPauseMs = 1;
    std::array<qv::Expected<LoadReport>, 2> reports = {qv::Status::failure(u"not run"_s),
                                                       qv::Status::failure(u"not run"_s)};
    {
        std::latch start(2);
        std::array<std::thread, 2> jobs;
        for (std::size_t i = 0; i < jobs.size(); ++i)
            jobs[i] = std::thread([&, i] {
                PausingProgress progress(start);
                reports[i] = LoadHistoryDatabase(options, progress);
            });
        for (std::thread& job : jobs)
            job.join();
    }
    int daysLoaded = 0;
    for (const auto& report : reports) {
        ASSERT_TRUE(report) << report.error().toStdString();
        EXPECT_TRUE(report->failedDays.isEmpty()) << report->failedDays.join(u'\n').toStdString();
        EXPECT_GT(report->daysLoaded, 0) << "both jobs loaded days";
        daysLoaded += report->daysLoaded;
        std::printf("a job of two: longest wait for the lock %lld ms, longest hold of the write lock %lld ms\n",
                    static_cast<long long>(report->longestLockWaitMs),
                    static_cast<long long>(report->longestLockHoldMs));
    }
    EXPECT_EQ(daysLoaded, oneJobsDays);
    const QString differences = tableDifferences(expected, tableRows(historyPath()));
    EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
}

// Holds a read transaction on the history database for a while, as a report on another
// workstation does.
class HeldRead
{
public:
    HeldRead(const QString& path, int holdMs)
    {
        std::promise<void> holding;
        auto held = holding.get_future();
        m_thread = std::thread([path, holdMs, &holding] {
            auto db = qv::Database::openReadOnly(path);
            if (db && db.value().exec(u"BEGIN"_s) && db.value().value(u"SELECT COUNT(*) FROM AlertSystem"_s)) {
                holding.set_value();
                QThread::msleep(holdMs);
                db.value().exec(u"COMMIT"_s);
            } else {
                holding.set_value();
            }
        });
        held.wait();
    }
    ~HeldRead() { m_thread.join(); }

private:
    std::thread m_thread;
};

// Reads the history database once, in a thread of its own: the reader that starts while an update
// waits for the first one.
class LateRead
{
public:
    void start(const QString& path)
    {
        if (m_thread.joinable())
            return;
        m_thread = std::thread([this, path] {
            auto db = qv::Database::openReadOnly(path);
            const auto read = db ? db.value().value(u"SELECT COUNT(*) FROM AlertSystem"_s)
                                 : qv::Expected<QVariant>(db.status());
            m_result = read ? QString() : read.error();
            m_done = true;
        });
    }
    // Empty when the read was served, else its failure.
    QString result()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_done ? m_result : u"never started"_s;
    }
    ~LateRead() { result(); }

private:
    std::thread m_thread;
    std::atomic<bool> m_done = false;
    QString m_result;
};

const QString WaitingForReader = u"Waiting for another program reading the history database ("_s;

// An update while a report holds a read transaction longer than the busy timeout: the update
// waits without holding a lock (a report that starts meanwhile is served), then loads every day
// and ends as an update without problems.
TEST_F(ConcurrentJobsTest, AnUpdateWaitsForAReaderWithoutLosingADay)
{
    const auto expected = oneJobsTables();
    for (const int holdMs : {7000, 30000}) {
        SCOPED_TRACE(holdMs);
        restoreEmpty();
        WatchedProgress progress;
        LateRead late;
        progress.onStatus = [this, &late](const QString& text) {
            if (text.startsWith(WaitingForReader))
                late.start(historyPath());
        };
        JobResult result;
        {
            const HeldRead reader(historyPath(), holdMs);
            result = RunBuilderJob(updateRequest(), progress);
        }
        EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.") << result.problemMessage().toStdString();
        EXPECT_TRUE(late.result().isEmpty()) << late.result().toStdString();
        // The wait is on the status line, and after it the line says again what the job does.
        const QStringList statuses = progress.statuses();
        const auto lastWait = std::find_if(statuses.rbegin(), statuses.rend(),
                                           [](const QString& text) { return text.startsWith(WaitingForReader); });
        ASSERT_NE(lastWait, statuses.rend());
        ASSERT_NE(lastWait, statuses.rbegin());
        EXPECT_TRUE(std::prev(lastWait)->startsWith(u"Updating history database from "_s))
            << std::prev(lastWait)->toStdString();
        const QString differences = tableDifferences(expected, tableRows(historyPath()));
        EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
        std::printf("read held %d ms: longest wait for the lock %lld ms, longest hold of the write lock %lld ms\n",
                    holdMs, static_cast<long long>(result.load.longestLockWaitMs),
                    static_cast<long long>(result.load.longestLockHoldMs));
    }
}

// A reader that holds the file past the bound of a unit's wait: the days whose commit met it
// fail, named, and the next run loads them.
TEST_F(ConcurrentJobsTest, AReaderPastTheWaitBoundFailsItsDaysAndTheNextRunLoadsThem)
{
    const auto expected = oneJobsTables();
    JobRequest request = updateRequest();
    request.load = [](LoadOptions options, LoadProgress& progress) {
        options.lockWaitMs = 1500;
        return LoadHistoryDatabase(options, progress);
    };
    JobResult held;
    {
        const HeldRead reader(historyPath(), 4000);
        RecordingProgress progress;
        held = RunBuilderJob(request, progress);
    }
    ASSERT_EQ(held.outcome, JobResult::Outcome::Updated) << held.error.toStdString();
    ASSERT_FALSE(held.load.failedDays.isEmpty());
    EXPECT_EQ(held.finalStatus(), u"Database Updated with problems: %1 day(s) not loaded."_s.arg(
                                      held.load.failedDays.size()));
    for (const QString& failure : held.load.failedDays)
        EXPECT_TRUE(failure.endsWith(
            u": another program kept the history database locked for more than 1.5 s; the next run loads the day"_s))
            << failure.toStdString();
    EXPECT_FALSE(QFileInfo::exists(netDir() + UpdatedStampFileName));

    RecordingProgress progress;
    const JobResult next = RunBuilderJob(request, progress);
    EXPECT_EQ(next.finalStatus().toStdString(), "Database Updated.") << next.problemMessage().toStdString();
    EXPECT_EQ(next.load.daysLoaded, held.load.failedDays.size());
    const QString differences = tableDifferences(expected, tableRows(historyPath()));
    EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
}

// On a network folder mounted read-only the job says once, before it loads, that it cannot write
// the folder and why, rather than failing every day.
TEST_F(ConcurrentJobsTest, AReadOnlyNetworkFolderIsNamedBeforeLoading)
{
    // A read-only bind mount of the folder, in a mount namespace of the child's own.
    QProcess probe;
    probe.start(u"unshare"_s, {u"-m"_s, u"true"_s});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no mount namespace here (unshare -m)";
    const QByteArray before = readBytes(historyPath());

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(u"unshare"_s, {u"-m"_s, u"sh"_s, u"-c"_s,
                               u"mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && "
                               "exec \"$2\" \"$1\" \"$3\" \"$4\" none -"_s,
                               u"sh"_s, netDir(), QStringLiteral(TESSARON_JOB_CHILD), programDir(),
                               Today.toString(Qt::ISODate)});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (said.isEmpty())
        GTEST_SKIP() << "the folder could not be mounted read-only here";
    EXPECT_TRUE(said.contains(u"status Job failed. Tessaron cannot write the folder %1 (Read-only file system), "
                              "so it cannot update the history database there. Nothing was changed.\n"_s.arg(
                                  QDir::toNativeSeparators(netDir()))))
        << said.toStdString();
    EXPECT_FALSE(said.contains(u"not loaded"_s));
    EXPECT_EQ(readBytes(historyPath()), before);
}

} // namespace
