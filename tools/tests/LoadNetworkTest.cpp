// The command-line loader as a site runs it. It says what the job's closing box says of a log it
// leaves out: a log dated a year ahead (a workstation whose clock is wrong) is named with its date,
// and nothing of it is loaded.
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "common/UserDatabase.h"
#include "tests/support/CutShortSave.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetDirSpellings.h"
#include "tests/support/NetworkBuilder.h"

#include <QDir>
#include <QFileInfo>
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

// On a network whose user database has the journal of a save cut short beside it, the loader, which
// only reads that database, has the journal played back before it loads.
TEST(LoadNetwork, AJournalOfASaveCutShortBesideTheUserDatabaseIsPlayedBackFirst)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qv::NetworkBuilder network(root.path());
    ASSERT_TRUE(network.writeIniFiles().ok());
    ASSERT_TRUE(network.writeUsers(qv::NetworkBuilder::demoUsers()).ok());
    ASSERT_TRUE(qv::CreateHistoryDatabase(network.netDir() + qv::HistoryDbFileName).ok());
    qv::test::cutShortSave(network.masterPath(), "UPDATE Users SET Last_Name = 'Cut' WHERE Last_Name = 'Anderson';");
    const QString journal = network.masterPath() + u"-journal"_s;
    ASSERT_TRUE(QFileInfo::exists(journal));

    QProcess loader;
    loader.setProcessChannelMode(QProcess::MergedChannels);
    loader.start(QStringLiteral(QV_LOAD_NETWORK), {network.netDir(), u"--update"_s});
    ASSERT_TRUE(loader.waitForFinished(120000)) << loader.errorString().toStdString();
    const QString said = QString::fromLocal8Bit(loader.readAll());
    EXPECT_EQ(loader.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(u"loaded "_s)) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(journal));
    auto users = qv::Database::openReadOnly(network.masterPath());
    ASSERT_TRUE(users.ok()) << users.error().toStdString();
    const auto cut = users.value().value(u"SELECT count(*) FROM Users WHERE Last_Name = 'Cut'"_s);
    EXPECT_EQ(cut ? cut->toInt() : -1, 0);
}

// NETDIR given in another letter case, or with empty steps, is the folder QVNET.INI would name: the
// loader finds it as the programs find NETDIR, loads there and makes no folder of the name given.
TEST(LoadNetwork, NetDirInAnotherLetterCaseIsTheFolderThatStandsThere)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString net = root.path() + u"/net/"_s;
    qv::UserRecord one;
    one.lastName = u"Adams"_s;
    one.userId = u"QV000001"_s;
    ASSERT_TRUE(QDir().mkpath(net));
    const qv::Status made = qv::createMasterDatabase(net, {one});
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    qv::test::AlertMinute minute;
    minute.keystrokes = 12;
    LogWriter(net + u"QV000001.DIR"_s).write(u"QVL"_s, QDate(2026, 4, 6), {alertDataLine(9, 0, minute)});

    QStringList spellings{root.path() + u"/NET"_s, root.path() + u"/Net/"_s};
    for (const QString& spelling : qv::test::netDirSpellings(root.path() + u"/NET/"_s))
        spellings << spelling;
    for (const QString& spelling : std::as_const(spellings)) {
        SCOPED_TRACE(spelling.toStdString());
        QFile::remove(net + qv::HistoryDbFileName);
        QProcess loader;
        loader.setProcessChannelMode(QProcess::MergedChannels);
        loader.start(QStringLiteral(QV_LOAD_NETWORK), {spelling, u"--today"_s, u"2026-04-20"_s});
        ASSERT_TRUE(loader.waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(loader.readAll());
        EXPECT_EQ(loader.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(u"loaded 1 days"_s)) << said.toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{u"net"_s});
        auto history = qv::Database::openReadOnly(net + qv::HistoryDbFileName);
        ASSERT_TRUE(history.ok()) << history.error().toStdString();
        EXPECT_GT(history.value().value(u"SELECT COUNT(*) FROM AlertSystem WHERE User_Num = 1"_s)->toInt(),
                  0);
    }
}
