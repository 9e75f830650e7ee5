#include "GroupSettingsSave.h"
#include "SettingsFixture.h"

#include "common/GroupFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

using test::fullLastIni;
using test::fullSettings;
using test::readFile;
using test::writeFile;

qv::GroupMember member(const QString& last, const QString& subDir)
{
    return {last, QString(), u"Ann"_s, subDir, subDir.left(8)};
}

// A network folder with the users of a group: one with settings, one whose folder holds no
// LAST.INI yet, user 1005 in its thousands folder, one whose folder is missing, and a free slot
// whose folder must stay untouched.
class GroupSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_net = m_dir.path() + u'/';
        writeFile(m_net + u"QV000001.DIR/LAST.INI"_s, fullLastIni());
        QDir().mkpath(m_net + u"QV000002.DIR"_s);
        writeFile(m_net + u"001000/QV001005.DIR/LAST.INI"_s, "[MAIN]\r\nLEVELS=5\r\n");
        writeFile(m_net + u"QV000004.DIR/LAST.INI"_s, "[MAIN]\r\nLEVELS=5\r\n");
        m_settings = fullSettings();
        m_settings.colours[TimerColour] = u"GREEN"_s;
        m_settings.sliders[0] = u"99"_s;
    }

    QString lastIni(const QString& folder) const { return m_net + folder + u"/LAST.INI"_s; }

    QTemporaryDir m_dir;
    QString m_net;
    UserSettings m_settings;
};

TEST_F(GroupSaveTest, WritesEveryMemberButFreeSlotsAndReportsTheMissingFolder)
{
    const QList<qv::GroupMember> members{
        member(u"Adams"_s, u"QV000001.DIR"_s), member(u"Baker"_s, u"QV000002.DIR"_s),
        member(u"Clark"_s, u"QV000003.DIR"_s), member(u"z-Free Slot"_s, u"QV000004.DIR"_s),
        member(u"Evans"_s, u"qv001005.dir"_s),
    };
    QList<int> progress;
    const GroupSaveReport report =
        saveSettingsToGroup(members, m_net, m_settings, [&progress](int percent) { progress << percent; });

    EXPECT_EQ(report.saved, QStringList({u"Adams, Ann (QV000001.DIR)"_s, u"Baker, Ann (QV000002.DIR)"_s,
                                         u"Evans, Ann (qv001005.dir)"_s}));
    EXPECT_EQ(report.newFiles, QStringList({u"Baker, Ann (QV000002.DIR)"_s}));
    EXPECT_EQ(report.failed, QStringList({u"Clark, Ann (QV000003.DIR): the folder QV000003.DIR was not found"_s}));
    EXPECT_EQ(report.freeSlots, 1);
    EXPECT_EQ(progress, QList<int>({20, 40, 60, 80, 100}));

    // The member's own keys survive; the pane's values replace the console's keys.
    const QByteArray adams = readFile(lastIni(u"QV000001.DIR"_s));
    EXPECT_TRUE(adams.contains("LEVELS=5\r\nLASTRUN=20260101\r\n")) << adams.toStdString();
    EXPECT_TRUE(adams.contains("TIMECOLOR=GREEN\r\n"));
    EXPECT_TRUE(adams.contains("[KEYBOARD]\r\nWORK=99\r\n"));
    // A member without settings gets a file with the pane's keys and no LEVELS.
    const QByteArray baker = readFile(lastIni(u"QV000002.DIR"_s));
    EXPECT_TRUE(baker.contains("TIMECOLOR=GREEN\r\n"));
    EXPECT_FALSE(baker.contains("LEVELS"));
    EXPECT_TRUE(readFile(lastIni(u"001000/QV001005.DIR"_s)).contains("TIMECOLOR=GREEN\r\n"));
    EXPECT_EQ(readFile(lastIni(u"QV000004.DIR"_s)), QByteArray("[MAIN]\r\nLEVELS=5\r\n"));
    EXPECT_FALSE(QFileInfo::exists(m_net + u"QV000003.DIR"_s));

    EXPECT_EQ(groupSaveMessage(report, u"Settings were saved."_s),
              u"Settings were saved to 3 of 4 group members.\r\rNot saved:\r"
              "Clark, Ann (QV000003.DIR): the folder QV000003.DIR was not found\r\r"
              "These members had no settings file; a new one was made that holds only these settings:\r"
              "Baker, Ann (QV000002.DIR)"_s);
}

TEST_F(GroupSaveTest, ASubDirNotOfTheUserFolderFormIsRefused)
{
    QDir().mkpath(m_net + u"QV000001.DIR/x"_s);
    const QString outside = m_dir.path() + u"/../QV000001.DIR"_s;
    const QList<qv::GroupMember> members{
        member(u"Evil"_s, u"..\\QV000001.DIR"_s),
        member(u"Deep"_s, u"QV000001.DIR\\x"_s),
        member(u"Short"_s, u"QV1.DIR"_s),
        member(u"Blank"_s, QString()),
        member(u"Z-Upper"_s, u"QV000002.DIR"_s), // only a lower-case "z-" marks a free slot
    };
    const GroupSaveReport report = saveSettingsToGroup(members, m_net, m_settings);

    EXPECT_EQ(report.failed.size(), 4);
    for (const QString& failure : report.failed)
        EXPECT_TRUE(failure.endsWith(u"the user folder name is not of the form QV000000.DIR"_s))
            << failure.toStdString();
    EXPECT_EQ(report.saved, QStringList({u"Z-Upper, Ann (QV000002.DIR)"_s}));
    EXPECT_FALSE(QFileInfo::exists(m_net + u"QV000001.DIR/x/LAST.INI"_s));
    EXPECT_FALSE(QFileInfo::exists(outside + u"/LAST.INI"_s));
}

TEST_F(GroupSaveTest, AGroupOfFreeSlotsWritesNothingAndReportsSuccess)
{
    QList<int> progress;
    const GroupSaveReport report =
        saveSettingsToGroup({member(u"z-Free Slot"_s, u"QV000004.DIR"_s), member(u"z-Free Slot"_s, u"QV000005.DIR"_s)},
                            m_net, m_settings, [&progress](int percent) { progress << percent; });
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(report.saved.isEmpty());
    EXPECT_EQ(progress, QList<int>({50, 100}));
    EXPECT_EQ(groupSaveMessage(report, u"Settings were saved."_s), u"Settings were saved."_s);
    EXPECT_EQ(readFile(lastIni(u"QV000004.DIR"_s)), QByteArray("[MAIN]\r\nLEVELS=5\r\n"));
}

TEST_F(GroupSaveTest, MembersComeFromAGroupFile)
{
    auto created = qv::GroupFile::create(m_net + u"TEAM.GRP"_s);
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    qv::GroupFile group = std::move(created).value();
    ASSERT_TRUE(group.add(member(u"Adams"_s, u"QV000001.DIR"_s)).ok());
    // Free slots are no members the console adds, but older group files may hold them.
    ASSERT_TRUE(group.database()
                    .exec(u"INSERT INTO Members (Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id) "
                          "VALUES (?, ' ', ' ', ?, ?)"_s,
                          {u"z-Free Slot"_s, u"QV000004.DIR"_s, u"QV000004"_s})
                    .ok());
    group.database().close();

    auto opened = qv::GroupFile::open(m_net + u"team.grp"_s, qv::Database::Access::ReadOnly);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    const auto members = opened.value().members();
    ASSERT_TRUE(members.ok());
    const GroupSaveReport report = saveSettingsToGroup(members.value(), m_net, m_settings);
    EXPECT_EQ(report.rows, 2);
    EXPECT_EQ(report.freeSlots, 1);
    EXPECT_EQ(report.saved.size(), 1);
    EXPECT_EQ(readFile(lastIni(u"QV000004.DIR"_s)), QByteArray("[MAIN]\r\nLEVELS=5\r\n"));
}

} // namespace
} // namespace corvanta
