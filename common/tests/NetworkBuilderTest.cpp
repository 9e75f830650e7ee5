/*
 * Tests the builder that lays out a test network in a temporary folder. It writes the INI files
 * and the file pointing to them, and a master database of users with a folder for each slot. It
 * also writes group files, and a demo network of upgraded users with weeks of logs and their
 * settings. Each test builds into its own folder. It reads the result back through the common
 * readers for INI, group, text, log and user files.
 */
#include "tests/support/NetworkBuilder.h"
#include "tests/support/ReadValue.h"

#include "common/GroupFile.h"
#include "common/IniFile.h"
#include "common/LogFiles.h"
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
    // 1001 slots with only the first and last filled: users 1 and 1001, leaving 999 free slots.
    QList<qv::UserRecord> slots(1001);
    slots[0] = {0, u"Smith"_s, u"J"_s, u"Ann"_s, {}, u"AS1"_s};
    slots[1000] = {0, u"Jones"_s, {}, u"Bo"_s, {}, u"BJ1001"_s};
    ASSERT_TRUE(network.writeUsers(slots, false));
    ASSERT_TRUE(network.writeGroup(u"Team"_s, {1, 1001}));

    // INIPATH.TXT in the program folder names the INI folder, and QVNET.INI there names the
    // network folder.
    EXPECT_EQ(qv::readFirstLine(network.programDir() + u"INIPATH.TXT"_s, qv::SettingsBound).value(), network.iniDir());
    EXPECT_EQ(qv::test::valueOf(qv::IniFile(network.iniDir() + u"QVNET.INI"_s).read(u"MAIN"_s, u"NETDIR"_s)), network.netDir());

    // User 1001's folder lies under "001000".
    EXPECT_EQ(network.userFolder(1001), network.netDir() + u"001000/QV001001.DIR/"_s);
    EXPECT_TRUE(QFileInfo(network.userFolder(1001)).isDir());
    // Slot 500 is empty, yet its folder is made too.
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
    // An empty middle initial is written to the group file as one blank.
    EXPECT_EQ(members.at(0).middleInit, u" "_s);

    // User 7's slot is empty, so a group naming it is refused.
    EXPECT_FALSE(network.writeGroup(u"Ghosts"_s, {7}).ok());
}

TEST(NetworkBuilder, DemoNetworkIsUpgradedAndRefusesToOverwrite)
{
    QTemporaryDir dir;
    qv::NetworkBuilder network(dir.path());
    // Three weeks up to a Friday early in January: the logs run across the turn of the year.
    const QDate lastDay(2026, 1, 9);
    ASSERT_TRUE(network.writeDemoNetwork(QString(), lastDay));
    // The upgrade leaves the marker file and eight columns more, 13 in all.
    EXPECT_TRUE(QFileInfo::exists(network.netDir() + u"Master.V50"_s));
    auto users = qv::UserDatabase::open(network.masterPath());
    ASSERT_TRUE(users.ok());
    EXPECT_EQ(users.value().database().columns(u"Users"_s).value().size(), 13);
    EXPECT_EQ(users.value().highestUserNumber().value(), qv::NetworkBuilder::demoUsers().size());

    // A second demo over it is refused before anything is written, the INI files included.
    const QString qvnet = network.iniDir() + u"QVNET.INI"_s;
    ASSERT_TRUE(qv::IniFile(qvnet).write(u"MAIN"_s, u"NETDIR"_s, u"/srv/real/"_s));
    // Renamed to lower case, the master database is still found and named in the error. The NETDIR
    // value set just before must survive, since nothing is written.
    ASSERT_TRUE(QFile::rename(network.masterPath(), network.netDir() + u"master.mdb"_s));
    const qv::Status again = network.writeDemoNetwork(QString(), lastDay);
    EXPECT_FALSE(again.ok());
    EXPECT_TRUE(again.error().contains(u"master.mdb"_s)) << again.error().toStdString();
    EXPECT_EQ(qv::test::valueOf(qv::IniFile(qvnet).read(u"MAIN"_s, u"NETDIR"_s)), u"/srv/real/"_s);
}

TEST(NetworkBuilder, DemoUsersHaveWeeksOfLogsInBothNameFormsAndTheirSettings)
{
    QTemporaryDir dir;
    qv::NetworkBuilder network(dir.path());
    const QDate lastDay(2026, 1, 9);
    ASSERT_TRUE(network.writeDemoNetwork(QString(), lastDay));

    bool oldForm = false;
    bool newForm = false;
    const QList<qv::UserRecord> slots = qv::NetworkBuilder::demoUsers();
    for (int i = 0; i < slots.size(); ++i) {
        // Slot i holds user i + 1, and the folder comes from that number.
        const QString folder = network.userFolder(i + 1);
        const auto alerts = qv::ListLogFiles(folder, qv::AlertLogExtension);
        const auto activities = qv::ListLogFiles(folder, qv::ActivityLogExtension);
        SCOPED_TRACE(folder.toStdString());
        // An empty slot gets no logs and no LAST.INI.
        if (slots.at(i).lastName.isEmpty()) {
            EXPECT_TRUE(alerts.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(folder + u"LAST.INI"_s));
            continue;
        }
        // Working days only, none after the last day, none before the three weeks; the old
        // form's year comes from the last-write time, so December stays in 2025.
        ASSERT_GE(alerts.size(), 12);
        EXPECT_EQ(alerts.size(), activities.size());
        for (const qv::LogFileEntry& log : alerts) {
            EXPECT_LE(log.day, lastDay) << log.fileName.toStdString();
            EXPECT_GT(log.day, lastDay.addDays(-qv::NetworkBuilder::DemoLogDays)) << log.fileName.toStdString();
            EXPECT_LE(log.day.dayOfWeek(), 5) << log.fileName.toStdString();
            (log.isNewForm() ? newForm : oldForm) = true;
        }
        // The last listed alert log must read as text lines, more than 400 of them.
        const auto lines = qv::readTextLines(folder + alerts.last().fileName, qv::DayLogBound);
        ASSERT_TRUE(lines.ok());
        EXPECT_GT(lines->size(), 400);

        const qv::IniFile settings(folder + u"LAST.INI"_s);
        EXPECT_EQ(qv::test::valueOf(settings.read(u"MAIN"_s, u"LEVELS"_s)), u"5"_s);
        EXPECT_EQ(qv::test::valueOf(settings.read(u"MOUSE"_s, u"WARN5"_s)), u"110"_s);
    }
    // Across all demo users, each name form must occur at least once.
    EXPECT_TRUE(oldForm);
    EXPECT_TRUE(newForm);
}

} // namespace
