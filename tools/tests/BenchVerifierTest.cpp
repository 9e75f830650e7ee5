// tools/bench-verifier at a thousand users and more, as small as it runs: it ends, and leaves no
// temporary network behind, whether it ends by itself or is interrupted.
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList leftIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Whether folder holds a file named name somewhere below it.
bool holds(const QString& folder, const QString& name)
{
    QDirIterator files(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext();
}

// The benchmark at a thousand users, one day of two data lines each, in folder.
void startBench(QProcess& bench, const QString& folder)
{
    bench.start(QStringLiteral(QV_BENCH_VERIFIER),
                {u"--users"_s, u"1000"_s, u"--days"_s, u"1"_s, u"--lines"_s, u"2"_s, u"--folder"_s, folder});
}

} // namespace

TEST(BenchVerifier, AThousandUsersRunAndLeaveNoTemporaryNetwork)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess bench;
    startBench(bench, folder.path());
    ASSERT_TRUE(bench.waitForFinished(240'000));
    const QString output = QString::fromLocal8Bit(bench.readAllStandardOutput());
    EXPECT_EQ(bench.exitCode(), 0) << bench.readAllStandardError().toStdString() << output.toStdString();
    // The sparse users lie 999 slot numbers apart, up to the highest folder number.
    EXPECT_TRUE(output.contains(u"sparse slots: 999000 slot numbers, 1000 users"_s)) << output.toStdString();
    EXPECT_EQ(leftIn(folder.path()), QStringList());
}

TEST(BenchVerifier, AnInterruptedRunLeavesNoTemporaryNetwork)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess bench;
    startBench(bench, folder.path());
    ASSERT_TRUE(bench.waitForStarted());
    // Interrupted while it writes the network.
    QDeadlineTimer writing(120'000);
    while (!holds(folder.path(), u"MASTER.MDB"_s) && !writing.hasExpired())
        QThread::msleep(20);
    ASSERT_FALSE(writing.hasExpired());
    bench.terminate(); // SIGTERM
    ASSERT_TRUE(bench.waitForFinished(60'000));
    QDeadlineTimer removing(60'000);
    while (!leftIn(folder.path()).isEmpty() && !removing.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(leftIn(folder.path()), QStringList());
}
