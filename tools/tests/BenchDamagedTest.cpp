// tools/bench-damaged at its tiny size: it ends with its summary line and leaves no temporary
// folder behind.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(BenchDamaged, ASmallRunEndsWithItsSummaryAndLeavesNoTemporaryFolder)
{
    // The bench is given this folder's path with --folder; QTemporaryDir removes it only at scope
    // end, after the emptiness check below.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess bench;
    bench.start(QStringLiteral(QV_BENCH_DAMAGED), {u"--small"_s, u"--rounds"_s, u"1"_s, u"--folder"_s, folder.path()});
    // 240'000 ms is four minutes; a run that times out or never starts stops the test here.
    ASSERT_TRUE(bench.waitForFinished(240'000));
    const QString output = QString::fromLocal8Bit(bench.readAllStandardOutput());
    EXPECT_EQ(bench.exitCode(), 0) << bench.readAllStandardError().toStdString() << output.toStdString();
    // trimmed() drops the final newline, so last() is the summary line and not an empty string.
    const QStringList lines = output.trimmed().split(u'\n');
    EXPECT_TRUE(lines.last().startsWith(u"damaged files: worst growth "_s)) << output.toStdString();
    EXPECT_TRUE(lines.last().contains(u" x a plain read at 100 KB ("_s)) << output.toStdString();
    EXPECT_TRUE(lines.last().contains(u"), peak RSS "_s)) << output.toStdString();
    // Hidden is included so a dot-named entry left behind also fails the test.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}
