#include "ConsoleFixture.h"
#include "GroupSettingsSave.h"
#include "SettingsFixture.h"
#include "common/files/FileReplacement.h"
#include "common/GroupFile.h"
#include "common/files/UserFolders.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TreeSnapshot.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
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
    qv::SiteDatabases site() const { return qv::SiteDatabases::inNetwork(m_net, u"MASTER.MDB"_s); }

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
    const GroupSaveReport report = saveSettingsToGroup(members, m_net, m_settings, site(),
                                                       [&progress](int percent) { progress << percent; });

    EXPECT_EQ(report.saved, QStringList({u"Adams, Ann (QV000001.DIR)"_s, u"Baker, Ann (QV000002.DIR)"_s,
                                         u"Evans, Ann (qv001005.dir)"_s}));
    EXPECT_EQ(report.newFiles, QStringList({u"Baker, Ann (QV000002.DIR)"_s}));
    EXPECT_EQ(report.failed,
              QStringList({u"Clark, Ann (QV000003.DIR): the folder QV000003.DIR was not found"_s}));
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
        member(u"Evil"_s, u"..\\QV000001.DIR"_s), member(u"Deep"_s, u"QV000001.DIR\\x"_s),
        member(u"Short"_s, u"QV1.DIR"_s),         member(u"Blank"_s, QString()),
        member(u"Z-Upper"_s, u"QV000002.DIR"_s), // only a lower-case "z-" marks a free slot
    };
    const GroupSaveReport report = saveSettingsToGroup(members, m_net, m_settings, site());

    EXPECT_EQ(report.failed.size(), 4);
    for (const QString& failure : report.failed)
        EXPECT_TRUE(failure.endsWith(u"the user folder name is not of the form QV000000.DIR"_s))
            << failure.toStdString();
    EXPECT_EQ(report.saved, QStringList({u"Z-Upper, Ann (QV000002.DIR)"_s}));
    EXPECT_FALSE(QFileInfo::exists(m_net + u"QV000001.DIR/x/LAST.INI"_s));
    EXPECT_FALSE(QFileInfo::exists(outside + u"/LAST.INI"_s));
}

TEST_F(GroupSaveTest, AMemberWhoseFileCannotBeWrittenIsNamedWithTheFile)
{
    const QString readOnly = lastIni(u"QV000001.DIR"_s);
    const QByteArray before = readFile(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    const GroupSaveReport report =
        saveSettingsToGroup({member(u"Adams"_s, u"QV000001.DIR"_s), member(u"Baker"_s, u"QV000002.DIR"_s)},
                            m_net, m_settings, site());

    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_TRUE(report.failed.first().startsWith(u"Adams, Ann (QV000001.DIR): "_s));
    EXPECT_TRUE(report.failed.first().contains(readOnly)) << report.failed.first().toStdString();
    EXPECT_EQ(readFile(readOnly), before);
    EXPECT_EQ(report.saved, QStringList({u"Baker, Ann (QV000002.DIR)"_s}));
}

// On a disk that takes no file beyond a few hundred bytes no member's LAST.INI can be written:
// each is named with its file and the reason, and every file stays as it was.
TEST_F(GroupSaveTest, OnAFullDiskEveryMemberIsNamedAndNoFileChanges)
{
    const QStringList folders{u"QV000001.DIR"_s, u"QV000002.DIR"_s, u"001000/QV001005.DIR"_s};
    QList<QByteArray> before;
    for (const QString& folder : folders)
        before << readFile(lastIni(folder));
    const QList<qv::GroupMember> members{member(u"Adams"_s, u"QV000001.DIR"_s),
                                         member(u"Baker"_s, u"QV000002.DIR"_s),
                                         member(u"Evans"_s, u"QV001005.DIR"_s)};

    const QString said = qv::test::runWithFileSizeLimit(300, [&] {
        const GroupSaveReport report = saveSettingsToGroup(members, m_net, m_settings, site());
        return groupSaveMessage(report, u"Settings were saved."_s);
    });

    EXPECT_TRUE(said.startsWith(u"Settings were saved to 0 of 3 group members.\r\rNot saved:\r"_s))
        << said.toStdString();
    const QStringList names{u"Adams, Ann (QV000001.DIR)"_s, u"Baker, Ann (QV000002.DIR)"_s,
                            u"Evans, Ann (QV001005.DIR)"_s};
    for (int i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i].toStdString());
        EXPECT_TRUE(said.contains(names[i] + u": Cannot write "_s + lastIni(folders[i]) + u": File too large"_s))
            << said.toStdString();
        EXPECT_EQ(readFile(lastIni(folders[i])), before[i]);
        EXPECT_EQ(QDir(m_net + folders[i]).entryList(QDir::Files | QDir::Hidden).size(), before[i].isEmpty() ? 0 : 1)
            << "a temporary file was left behind";
    }
    EXPECT_FALSE(QFileInfo::exists(lastIni(u"QV000002.DIR"_s)));
    EXPECT_FALSE(said.contains(u"a new one was made"_s));
}

// Workstations write the user folders: a member whose LAST.INI or QVSETUP.DEF the console may not
// write is named with the file and why, and keeps both files as they were. Every byte but NUL is
// text in windows-1252, so such a LAST.INI is written.
TEST_F(GroupSaveTest, AMemberWhoseFilesMayNotBeWrittenIsNamedAndKeepsThem)
{
    const QString ini = lastIni(u"QV000001.DIR"_s);
    const QString setupDef = m_net + u"QV000001.DIR/QVSETUP.DEF"_s;
    QByteArray windows1252 = "[MAIN]\r\nLEVELS=5\r\nNOTE=";
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        windows1252 += char(byte);
    windows1252 += "\r\n";
    const QString elsewhere = writeFile(m_dir.filePath(u"elsewhere.txt"_s), "kept\r\n");
    const struct
    {
        const char* name;
        std::function<void()> plant;
        QString file; // what the failure names; empty when the member is saved
        QString says;
    } cases[] = {
        {"LAST.INI a folder", [&] { QDir().mkpath(ini); }, ini, u" is a folder"_s},
        {"LAST.INI holding NUL bytes",
         [&] { writeFile(ini, QByteArray("[MAIN]\r\nLEVELS=5\r\n\0\0\x01", 21)); }, ini,
         u" is not a text file; it was not changed"_s},
        {"QVSETUP.DEF a link",
         [&] {
             writeFile(ini, "[MAIN]\r\nLEVELS=5\r\nSTARTWINDOWS=NO\r\n"); // the save changes it
             QFile::link(elsewhere, setupDef);
         },
         setupDef, u" is a link to "_s + elsewhere},
        {"LAST.INI over the settings bound",
         [&] {
             writeFile(ini, "[MAIN]\r\nLEVELS=5\r\n");
             ASSERT_TRUE(QFile::resize(ini, qv::SettingsBound.bytes + 1));
         },
         ini, u" is 16777217 bytes, more than the 16 MB a settings file may hold here; it is not read."_s},
        {"LAST.INI of windows-1252 text", [&] { writeFile(ini, windows1252); }, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_net + u"QV000001.DIR"_s).removeRecursively();
        QDir().mkpath(m_net + u"QV000001.DIR"_s);
        c.plant();
        const QByteArray before = readFile(ini);
        const GroupSaveReport report =
            saveSettingsToGroup({member(u"Adams"_s, u"QV000001.DIR"_s)}, m_net, m_settings, site());
        if (c.file.isEmpty()) {
            EXPECT_TRUE(report.ok()) << report.failed.join(u' ').toStdString();
            EXPECT_TRUE(readFile(ini).startsWith(windows1252)) << "the member's own bytes are kept";
            continue;
        }
        EXPECT_EQ(report.failed, QStringList{u"Adams, Ann (QV000001.DIR): "_s + c.file + c.says});
        EXPECT_TRUE(report.saved.isEmpty());
        EXPECT_EQ(readFile(ini), before);
        EXPECT_TRUE(QFileInfo(setupDef).isSymLink() || !QFileInfo::exists(setupDef)) << "no change record";
        EXPECT_EQ(readFile(elsewhere), "kept\r\n");
    }
}

TEST_F(GroupSaveTest, AGroupOfFreeSlotsWritesNothingAndReportsSuccess)
{
    QList<int> progress;
    const GroupSaveReport report = saveSettingsToGroup(
        {member(u"z-Free Slot"_s, u"QV000004.DIR"_s), member(u"z-Free Slot"_s, u"QV000005.DIR"_s)}, m_net,
        m_settings, site(), [&progress](int percent) { progress << percent; });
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
    const GroupSaveReport report = saveSettingsToGroup(members.value(), m_net, m_settings, site());
    EXPECT_EQ(report.rows, 2);
    EXPECT_EQ(report.freeSlots, 1);
    EXPECT_EQ(report.saved.size(), 1);
    EXPECT_EQ(readFile(lastIni(u"QV000004.DIR"_s)), QByteArray("[MAIN]\r\nLEVELS=5\r\n"));
}

} // namespace
} // namespace corvanta

namespace corvanta {
namespace {

// The group save behind the pane's "Group Save", on a console started over a network: users 1
// to 4 (3 a free slot), user 1 with settings and current in the pane, user 2 without settings,
// user 4 without a folder, and user 1005 of another network part in its thousands folder.
class GroupSaveFromPane : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        ASSERT_TRUE(network->writeUsers(users(4, {3})).ok());
        writeFile(lastIni(1), test::sampleLastIni());
        writeFile(lastIni(3), {u"[MAIN]"_s, u"LEVELS=5"_s});
        QDir(network->userFolder(4)).removeRecursively();
        writeFile(network->netDir() + u"001000/QV001005.DIR/LAST.INI"_s, {u"[MAIN]"_s, u"LEVELS=5"_s});

        auto created = qv::GroupFile::create(network->netDir() + u"TEAM.GRP"_s);
        ASSERT_TRUE(created.ok()) << created.error().toStdString();
        qv::GroupFile group = std::move(created).value();
        for (const auto& [last, number] :
             {std::pair{u"User01"_s, 1}, {u"User02"_s, 2}, {u"User04"_s, 4}, {u"Zeta"_s, 1005}})
            ASSERT_TRUE(group
                            .add({last, u" "_s, u"Ann"_s, qv::subDirForNumber(number),
                                  u"ID"_s + QString::number(number)})
                            .ok());
        ASSERT_TRUE(group.database()
                        .exec(u"INSERT INTO Members (Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id) "
                              "VALUES ('z-Free Slot', ' ', ' ', 'QV000003.DIR', 'QV000003')"_s)
                        .ok());
        group.database().close();

        ASSERT_NE(start(), nullptr);
        ASSERT_EQ(window->lblSubDir->text(), u"QV000001.DIR"_s);
        ASSERT_TRUE(window->cmdSaveGroup->isEnabled());
        prompter.clear();
    }
};

TEST_F(GroupSaveFromPane, WritesTheMembersAndNamesTheOneWithoutAFolder)
{
    module->state.UserSlotCount = 4;
    window->checks[chkBattery]->click();
    ASSERT_TRUE(module->state.SettingsChanged);
    prompter.queuePath(network->netDir() + u"team.grp"_s);
    window->cmdSaveGroup->click();

    ASSERT_EQ(prompter.messages().size(), 1);
    const qv::RecordedPrompt shown = prompter.messages().first();
    EXPECT_EQ(shown.kind, qv::PromptKind::Exclamation);
    EXPECT_TRUE(shown.text.startsWith(u"Settings were saved to 3 of 4 group members.\r\rNot saved:\r"
                                      "User04, Ann (QV000004.DIR): the folder QV000004.DIR was not found"_s))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.endsWith(u"only these settings:\rUser02, Ann (QV000002.DIR)"_s));

    for (const QString& file :
         QStringList{lastIni(1), lastIni(2), network->netDir() + u"001000/QV001005.DIR/LAST.INI"_s}) {
        const QByteArray text = readFile(file);
        EXPECT_TRUE(text.contains("BATTERY=YES\r\n")) << file.toStdString();
        EXPECT_TRUE(text.contains("WINDOWCOLOR=DARK BLUE\r\n")) << file.toStdString();
    }
    EXPECT_FALSE(readFile(lastIni(2)).contains("LEVELS"));
    EXPECT_EQ(readFile(lastIni(3)), QByteArray("[MAIN]\r\nLEVELS=5\r\n"));
    EXPECT_FALSE(QFileInfo::exists(network->userFolder(4)));
    // The console's own count of slots stays; the pane still counts as changed.
    EXPECT_EQ(module->state.UserSlotCount, 4);
    EXPECT_TRUE(module->state.SettingsChanged);
    EXPECT_TRUE(window->isEnabled());
}

// The disk of one member's folder is full: that member is named with the file and the reason, its
// files stay as they were, the others are written, and nothing says the settings were saved.
TEST_F(GroupSaveFromPane, AMemberOnAFullDiskIsNamedAndKeepsItsFiles)
{
    const QString zetaIni = network->netDir() + u"001000/QV001005.DIR/LAST.INI"_s;
    const QString zetaSetup = network->netDir() + u"001000/QV001005.DIR/QVSETUP.DEF"_s;
    writeFile(zetaSetup, {u"\"MAIN\",\"STARTWINDOWS\",\"NO\""_s});
    const QByteArray iniBefore = readFile(zetaIni);
    const QByteArray setupBefore = readFile(zetaSetup);
    window->checks[chkWinLoad]->click();
    prompter.queuePath(network->netDir() + u"TEAM.GRP"_s);
    {
        const qv::test::WriteFault full(qv::WriteStep::Sync, ENOSPC, u"QV001005.DIR/LAST.INI"_s);
        window->cmdSaveGroup->click();
    }

    ASSERT_EQ(prompter.messages().size(), 1);
    const qv::RecordedPrompt shown = prompter.messages().first();
    EXPECT_EQ(shown.kind, qv::PromptKind::Exclamation);
    EXPECT_FALSE(shown.text.contains(u"Settings were saved."_s));
    EXPECT_TRUE(shown.text.startsWith(u"Settings were saved to 2 of 4 group members.\r\rNot saved:\r"_s))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(u"Zeta, Ann (QV001005.DIR): Cannot write "_s + zetaIni +
                                    u": No space left on device"_s))
        << shown.text.toStdString();
    EXPECT_EQ(readFile(zetaIni), iniBefore);
    EXPECT_EQ(readFile(zetaSetup), setupBefore); // its change record was cut back off
    EXPECT_TRUE(readFile(lastIni(1)).contains("STARTWINDOWS="));
    EXPECT_EQ(qv::readTextLines(network->userFolder(2) + u"QVSETUP.DEF"_s, qv::SettingsBound).value().size(), 1);
}

// A member's LAST.INI that is a link to the INI folder's LOGCHECK.INI: the member is named, no
// copy of LOGCHECK.INI's content lands in the user's folder, and LOGCHECK.INI stays as it was.
TEST_F(GroupSaveFromPane, ALinkToLogCheckIniIsRefusedAndItsContentCopiedNowhere)
{
    const QString logCheck = network->iniDir() + u"LOGCHECK.INI"_s;
    writeFile(logCheck, {u"[KEY]"_s, u"SECRET=8241-5530-1177"_s});
    const QByteArray logCheckBefore = readFile(logCheck);
    ASSERT_TRUE(QFile::remove(lastIni(2)) || !QFileInfo::exists(lastIni(2)));
    ASSERT_TRUE(QFile::link(logCheck, lastIni(2)));
    window->checks[chkWinLoad]->click(); // a change record would be due as well
    prompter.queuePath(network->netDir() + u"TEAM.GRP"_s);
    window->cmdSaveGroup->click();

    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().text.contains(
        u"Not saved:\r"_s + u"User02, Ann (QV000002.DIR): "_s + lastIni(2) + u" is a link to "_s + logCheck))
        << prompter.messages().first().text.toStdString();
    EXPECT_EQ(readFile(logCheck), logCheckBefore);
    EXPECT_TRUE(QFileInfo(lastIni(2)).isSymLink());
    const QDir folder(network->userFolder(2));
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.isSymLink())
            continue;
        EXPECT_FALSE(readFile(entry.filePath()).contains("8241-5530-1177")) << entry.filePath().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(network->userFolder(2) + u"QVSETUP.DEF"_s));
}

// A LAST.INI holding NUL bytes is no settings file the console rewrites: the member is named and
// its file keeps every byte.
TEST_F(GroupSaveFromPane, ALastIniHoldingNulBytesIsNamedAndLeftAlone)
{
    const QByteArray binary("[MAIN]\r\nLEVELS=5\r\n\0\0\0\x7f", 22);
    test::writeFile(lastIni(2), binary);
    prompter.queuePath(network->netDir() + u"TEAM.GRP"_s);
    window->cmdSaveGroup->click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().text.contains(u"User02, Ann (QV000002.DIR): "_s + lastIni(2) +
                                                          u" is not a text file; it was not changed"_s))
        << prompter.messages().first().text.toStdString();
    EXPECT_EQ(readFile(lastIni(2)), binary);
}

// A group that cannot be read whole writes no member's settings: a file that is no database, and
// a group of 2,000 members whose later pages are damaged (the members before the damage, users
// 1 to 4 among them, are read before the read fails).
TEST_F(GroupSaveFromPane, ACancelledDialogOrAnUnreadableGroupWritesNothing)
{
    const QString broken = network->netDir() + u"BROKEN.GRP"_s;
    writeFile(broken, {u"not a database"_s});
    const QString damaged = network->netDir() + u"DAMAGED.GRP"_s;
    qv::test::writeDamagedMembers(damaged);
    if (HasFatalFailure())
        return;
    const struct
    {
        const char* name;
        QString chosen;
        QString reason; // in the message; empty: nothing is said
    } cases[] = {
        {"the dialog cancelled", QString(), QString()},
        {"no database", broken, u"file is not a database"_s},
        {"members past the first pages damaged", damaged, u"The rows of "_s + damaged + u" could not be read"_s},
    };
    window->checks[chkBattery]->click();
    const auto before = qv::test::snapshotTree(network->netDir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        prompter.queuePath(c.chosen);
        window->cmdSaveGroup_Click();
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(prompter.messages().isEmpty());
        } else {
            ASSERT_EQ(prompter.messages().size(), 1);
            const QString said = prompter.messages().first().text;
            EXPECT_TRUE(said.startsWith(u"No settings were saved: the group file "_s + c.chosen +
                                        u" could not be read."_s))
                << said.toStdString();
            EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
        }
        // A group found damaged gains its note of damage alone.
        auto after = qv::test::snapshotTree(network->netDir());
        EXPECT_EQ(after.remove(u"DAMAGED.GRP.damaged"_s), c.chosen == damaged ? 1 : 0);
        EXPECT_EQ(after, before);
    }
}

} // namespace
} // namespace corvanta
