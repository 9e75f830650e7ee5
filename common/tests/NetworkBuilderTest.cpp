#include "tests/support/NetworkBuilder.h"

#include "common/GroupFile.h"
#include "common/IniFile.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(NetworkBuilder, WritesIniFilesUsersFoldersAndGroups)
{
    QTemporaryDir dir;
    qv::NetworkBuilder network(dir.path());
    ASSERT_TRUE(network.writeIniFiles());
    QList<qv::UserRecord> slots(1001);
    slots[0] = {0, u"Smith"_s, u"J"_s, u"Ann"_s, {}, u"AS1"_s};
    slots[1000] = {0, u"Jones"_s, {}, u"Bo"_s, {}, u"BJ1001"_s};
    ASSERT_TRUE(network.writeUsers(slots, false));
    ASSERT_TRUE(network.writeGroup(u"Team"_s, {1, 1001}));

    EXPECT_EQ(qv::readFirstLine(network.programDir() + u"INIPATH.TXT"_s).value(), network.iniDir());
    EXPECT_EQ(qv::IniFile(network.iniDir() + u"QVNET.INI"_s).read(u"MAIN"_s, u"NETDIR"_s), network.netDir());

    EXPECT_EQ(network.userFolder(1001), network.netDir() + u"001000/QV001001.DIR/"_s);
    EXPECT_TRUE(QFileInfo(network.userFolder(1001)).isDir());
    EXPECT_TRUE(QFileInfo(network.userFolder(500)).isDir());
    // Not upgraded: the five core fields and no marker.
    EXPECT_FALSE(QFileInfo::exists(network.netDir() + u"Master.V50"_s));
    auto users = qv::UserDatabase::open(network.masterPath());
    ASSERT_TRUE(users.ok());
    EXPECT_EQ(users.value().database().columns(u"Users"_s).value().size(), 5);
    EXPECT_EQ(users.value().freeSlots().value().size(), 999);

    auto team = qv::GroupFile::open(network.netDir() + u"Team.GRP"_s);
    ASSERT_TRUE(team.ok());
    const auto members = team.value().members().value();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members.at(0).subDir, u"QV001001.DIR"_s);
    EXPECT_EQ(members.at(0).middleInit, u" "_s);

    EXPECT_FALSE(network.writeGroup(u"Ghosts"_s, {7}).ok());
}

TEST(NetworkBuilder, DemoNetworkIsUpgradedAndRefusesToOverwrite)
{
    QTemporaryDir dir;
    qv::NetworkBuilder network(dir.path());
    ASSERT_TRUE(network.writeDemoNetwork());
    EXPECT_TRUE(QFileInfo::exists(network.netDir() + u"Master.V50"_s));
    auto users = qv::UserDatabase::open(network.masterPath());
    ASSERT_TRUE(users.ok());
    EXPECT_EQ(users.value().database().columns(u"Users"_s).value().size(), 13);
    EXPECT_EQ(users.value().highestUserNumber().value(), qv::NetworkBuilder::demoUsers().size());

    // A second demo over it is refused before anything is written, the INI files included.
    const QString qvnet = network.iniDir() + u"QVNET.INI"_s;
    ASSERT_TRUE(qv::IniFile(qvnet).write(u"MAIN"_s, u"NETDIR"_s, u"/srv/real/"_s));
    ASSERT_TRUE(QFile::rename(network.masterPath(), network.netDir() + u"master.mdb"_s));
    const qv::Status again = network.writeDemoNetwork();
    EXPECT_FALSE(again.ok());
    EXPECT_TRUE(again.error().contains(u"master.mdb"_s)) << again.error().toStdString();
    EXPECT_EQ(qv::IniFile(qvnet).read(u"MAIN"_s, u"NETDIR"_s), u"/srv/real/"_s);
}

} // namespace
