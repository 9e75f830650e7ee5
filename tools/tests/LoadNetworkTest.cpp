// The command-line loader says what the job's closing box says of a log it leaves out: a log dated
// a year ahead (a workstation whose clock is wrong) is named with its date, and nothing of it is
// loaded.
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "common/UserDatabase.h"
#include "tests/support/LogWriter.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::test::alertDataLine;
using qv::test::LogNameForm;
using qv::test::LogWriter;

TEST(LoadNetwork, ALogDatedAYearAheadIsNamedWithItsDateAndNotLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString net = dir.path() + u"/net/"_s;
    qv::UserRecord one;
    one.lastName = u"Adams"_s;
    one.userId = u"QV000001"_s;
    qv::UserRecord two = one;
    two.lastName = u"Baker"_s;
    two.userId = u"QV000002"_s;
    ASSERT_TRUE(QDir().mkpath(net));
    const qv::Status made = qv::createMasterDatabase(net, {one, two});
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    qv::test::AlertMinute minute;
    minute.keystrokes = 12;
    LogWriter(net + u"QV000001.DIR"_s).write(u"QVL"_s, QDate(2026, 4, 6), {alertDataLine(9, 0, minute)});
    const QString ahead = LogWriter(net + u"QV000002.DIR"_s)
                              .write(u"QVL"_s, QDate(2027, 3, 1), {alertDataLine(9, 0, minute)}, LogNameForm::Old);

    QProcess loader;
    loader.start(QStringLiteral(QV_LOAD_NETWORK), {net, u"--today"_s, u"2026-04-20"_s});
    ASSERT_TRUE(loader.waitForFinished(120000));
    const QStringList output = QString::fromLocal8Bit(loader.readAllStandardOutput()).split(u'\n');
    EXPECT_EQ(loader.exitCode(), 0) << loader.readAllStandardError().toStdString();
    EXPECT_EQ(output.filter(ahead).size(), 1) << output.join(u'\n').toStdString();
    EXPECT_TRUE(output.filter(ahead).value(0).contains(u"2027-03-01"_s)) << output.join(u'\n').toStdString();

    auto history = qv::Database::openReadOnly(net + qv::HistoryDbFileName);
    ASSERT_TRUE(history.ok()) << history.error().toStdString();
    EXPECT_EQ(history.value().value(u"SELECT COUNT(*) FROM AlertSystem WHERE User_Num = 2"_s)->toInt(), 0);
    EXPECT_GT(history.value().value(u"SELECT COUNT(*) FROM AlertSystem WHERE User_Num = 1"_s)->toInt(), 0);
}
