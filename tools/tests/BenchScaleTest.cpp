// tools/bench-scale without --folder, at its smallest size: it writes a network into a temporary
// folder, measures it once in a second process and leaves no folder behind, also when stopped; and
// the free disk it finds before it writes.
#include "tools/BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList SmallestSize = {u"--users"_s, u"100"_s, u"--years"_s, u"1"_s};

// The temporary folder the bench runs in, and one for Qt's runtime files, which are not the bench's.
struct BenchRun
{
    QTemporaryDir temp;
    QTemporaryDir runtime;
    QProcess process;
    QString output;
    pid_t group = 0;

    BenchRun()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TMPDIR"_s, temp.path());
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        env.insert(u"QV_BUILD"_s, QStringLiteral(QV_BUILD_DIR));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
    }

    ~BenchRun()
    {
        // Whatever of the run might still be there.
        if (group > 0)
            ::kill(-group, SIGKILL);
    }

    // Starts the bench in a process group of its own, as a terminal starts a command.
    void start(const QString& program)
    {
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start(program, SmallestSize);
        if (process.waitForStarted())
            group = pid_t(process.processId());
    }

    // Reads the output until it ends, it holds text count times, or ms have passed.
    QString readUntil(const QString& text, int count, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (output.count(text) < count && timer.elapsed() < ms) {
            const bool running = process.state() == QProcess::Running;
            process.waitForReadyRead(200);
            output += QString::fromLocal8Bit(process.readAll());
            if (!running)
                break;
        }
        return output;
    }

    QStringList left() const { return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // Waits up to ms for the temporary folder to be empty.
    bool emptiedWithin(int ms) const
    {
        QElapsedTimer timer;
        timer.start();
        while (!left().isEmpty() && timer.elapsed() < ms)
            QThread::msleep(100);
        return left().isEmpty();
    }
};

TEST(BenchScale, WithoutAFolderItMeasuresOnceAndLeavesNoFolder)
{
    BenchRun run;
    ASSERT_TRUE(run.temp.isValid() && run.runtime.isValid());
    run.start(QStringLiteral(QV_BENCH_SCALE_COMMAND));
    // A run that writes a second network is the fault itself: stop there.
    const QString output = run.readUntil(u"writing 100 users"_s, 2, 240000);
    ASSERT_EQ(run.process.state(), QProcess::NotRunning) << output.toStdString();
    ASSERT_EQ(run.process.exitStatus(), QProcess::NormalExit)
        << run.process.exitCode() << output.toStdString();
    EXPECT_EQ(run.process.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(output.count(u"writing 100 users"_s), 1) << output.toStdString();
    EXPECT_EQ(output.count(u"measuring the reports in a new process"_s), 1);
    EXPECT_EQ(output.count(u"reusing the network in "_s + QDir(run.temp.path()).absolutePath()), 1);
    EXPECT_EQ(output.count(u"slowest report "_s), 1);
    EXPECT_TRUE(run.left().isEmpty()) << run.left().join(u' ').toStdString();
}

TEST(BenchScale, AStoppedRunLeavesNoFolder)
{
    const struct
    {
        const char* name;
        int signal;
        bool toGroup; // Ctrl+C reaches every process of the terminal's group
        QString after;
    } cases[] = {
        {"Ctrl+C while the network is written", SIGINT, true, u"writing 100 users"_s},
        {"SIGTERM while the second process measures", SIGTERM, false, u"measuring the reports"_s},
    };
    for (const auto& c : cases) {
        BenchRun run;
        ASSERT_TRUE(run.temp.isValid() && run.runtime.isValid());
        run.start(QStringLiteral(QV_BENCH_SCALE_PROGRAM));
        const QString output = run.readUntil(c.after, 1, 120000);
        ASSERT_TRUE(output.contains(c.after)) << c.name << output.toStdString();
        ::kill(c.toGroup ? -run.group : run.group, c.signal);
        ASSERT_TRUE(run.process.waitForFinished(60000)) << c.name;
        EXPECT_FALSE(run.process.exitStatus() == QProcess::NormalExit && run.process.exitCode() == 0)
            << c.name;
        EXPECT_TRUE(run.emptiedWithin(30000)) << c.name << ": " << run.left().join(u' ').toStdString();
    }
}

// The free space comes from the system's answer for the folder itself, which holds also where no
// mount is found for the folder (a root entered with chroot); where the system cannot tell, the run
// says so and goes on.
TEST(BenchScale, FreeSpaceIsAskedForTheFolderAndAnUnknownOneLetsTheRunGoOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct statvfs fs{};
    ASSERT_EQ(::statvfs(QFile::encodeName(dir.path()).constData(), &fs), 0);
    const double free = double(fs.f_bavail) * double(fs.f_frsize);
    ASSERT_GT(free, 2e6);

    const qv::bench::DiskRoom room = qv::bench::diskRoom(dir.path(), 1e6);
    EXPECT_TRUE(room.enough);
    ASSERT_TRUE(room.said.endsWith(u" GB free there"_s)) << room.said.toStdString();
    EXPECT_NEAR(room.said.section(u' ', 0, 0).toDouble(), free / 1e9, 0.5) << room.said.toStdString();
    // More than the disk holds, or than it holds with a fifth to spare.
    EXPECT_FALSE(qv::bench::diskRoom(dir.path(), free * 2).enough);
    EXPECT_FALSE(qv::bench::diskRoom(dir.path(), free).enough);

    const auto unanswered = [](const char*, struct statvfs*) {
        errno = ENOSYS;
        return -1;
    };
    const qv::bench::DiskRoom unknown = qv::bench::diskRoom(dir.path(), 1e15, unanswered);
    EXPECT_TRUE(unknown.enough);
    EXPECT_EQ(unknown.said,
              u"free space at "_s + dir.path() + u" cannot be told (Function not implemented); going on"_s)
        << unknown.said.toStdString();
}

} // namespace
