// The command-line loader on a network whose user database has the journal of a save cut short
// beside it: it reads that database only, and has the journal played back before it loads.
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "tests/support/CutShortSave.h"
#include "tests/support/NetworkBuilder.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(LoaderJournal, AJournalOfASaveCutShortIsPlayedBackBeforeTheLoad)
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

} // namespace
