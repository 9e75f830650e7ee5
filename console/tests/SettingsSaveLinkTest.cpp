// The settings pane's saves meet a user folder or thousand folder that is a link: User Save, the
// save offered when the console leaves a user or closes, and Group Save write nothing through it
// and name it; an ordinary site reached through a linked NETDIR and spelt in other letter case
// still saves.
#include "ConsoleFixture.h"
#include "LinkedUserFolders.h"
#include "SettingsFixture.h"
#include "common/IniFile.h"
#include "common/files/OwnFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

using test::LinkCase;
using test::LinkCases;
using test::LinkedLevel;
using test::PlantedLink;

// The user whose folder a case links, and the slot it has in the roster.
struct LinkedUser
{
    int number;
    int slot;
    QString subDir() const { return qv::subDirForNumber(number); }
    QString memberName() const
    {
        return u"User%1, First%2 ("_s.arg(slot, 2, 10, QChar(u'0')).arg(slot) + subDir() + u')';
    }
};

LinkedUser linkedUser(const LinkCase& c)
{
    return c.level == LinkedLevel::UserFolder ? LinkedUser{4, 4} : LinkedUser{1001, 5};
}
constexpr int OtherUser = 1;

// Each case gets a network of its own: users 1 to 4 and, in the fifth slot, user 1001 in the
// thousand folder 001000, each with settings.
class SettingsSaveLinkTest : public test::ConsoleFixture
{
protected:
    void newNetwork()
    {
        window.reset();
        module.reset();
        m_case = tempPath() + u"/case"_s + QString::number(++m_cases);
        ASSERT_TRUE(QDir().mkpath(m_case));
        network = std::make_unique<qv::NetworkBuilder>(m_case);
        ASSERT_TRUE(network->writeIniFiles().ok());
        context.programDir = network->programDir();
        QList<qv::UserRecord> slots = users(5);
        slots[4].subDir = u"QV001001.DIR"_s;
        ASSERT_TRUE(network->writeUsers(slots).ok());
        for (int n : {1, 2, 3, 4, 1001})
            writeFile(network->userFolder(n) + u"LAST.INI"_s, test::sampleLastIni());
    }

    // A folder outside NETDIR for the case's link.
    QString outside() const { return m_case + u"/outside"_s; }
    QStringList watched() const { return {network->netDir(), outside()}; }
    PlantedLink plant(const LinkCase& c)
    {
        return test::plantLink(c, network->netDir(), linkedUser(c).number, OtherUser, outside());
    }

    void startOn(const QString& subDir)
    {
        ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"LASTUSER"_s, subDir).ok());
        ASSERT_NE(start(), nullptr);
        ASSERT_EQ(window->lblSubDir->text(), subDir);
        ASSERT_TRUE(window->cmdSave->isEnabled());
    }

    QString m_case;
    int m_cases = 0;
};

// The link is put in place once the pane shows the user's settings, as a workstation may do at any
// time; the edit turns Start with Windows around, so that a save would append a change record too.
TEST_F(SettingsSaveLinkTest, SavesOfTheCurrentUserNameTheLinkAndWriteNothing)
{
    const struct
    {
        const char* name;
        std::function<void(frmCenter&)> save;
        bool asksFirst;
    } saves[] = {
        {"User Save", [](frmCenter& w) { w.cmdSave->click(); }, false},
        {"leaving for another user", [](frmCenter& w) { w.setCurrentUserRow(0); }, true},
        {"closing", [](frmCenter& w) { w.close(); }, true},
    };
    for (const LinkCase& c : LinkCases) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(c.name) + ", " + save.name);
            newNetwork();
            startOn(linkedUser(c).subDir());
            window->checks[chkWinLoad]->click();
            const PlantedLink link = plant(c);
            const auto before = test::snapshotOf(watched());
            prompter.clear();
            if (save.asksFirst)
                prompter.queueAnswer(qv::AnswerYes);

            save.save(*window);

            const QStringList said = prompter.messageTexts();
            ASSERT_EQ(said.size(), save.asksFirst ? 2 : 1);
            EXPECT_EQ(test::utf8(said.last()), test::utf8(link.message() + u"; nothing was saved."_s));
            EXPECT_EQ(prompter.messages().last().kind, qv::PromptKind::Critical);
            EXPECT_EQ(test::changedEntries(before, test::snapshotOf(watched())), std::vector<std::string>());
            if (!save.asksFirst) {
                EXPECT_TRUE(module->state.SettingsChanged) << "the pane still holds unsaved changes";
            }
        }
    }
}

// Group Save names each member whose folder is refused, with the link and where it leads, and
// saves the others.
TEST_F(SettingsSaveLinkTest, GroupSaveNamesAMemberBehindALinkAndSavesTheOthers)
{
    for (const LinkCase& c : LinkCases) {
        SCOPED_TRACE(c.name);
        newNetwork();
        const LinkedUser member = linkedUser(c);
        ASSERT_TRUE(network->writeGroup(u"TEAM.GRP"_s, {2, member.number}).ok());
        const PlantedLink link = plant(c);
        ASSERT_NE(start(), nullptr);
        window->checks[chkWinLoad]->click();
        auto before = test::snapshotOf(watched());
        prompter.clear();
        prompter.queuePath(network->netDir() + u"TEAM.GRP"_s);

        window->cmdSaveGroup->click();

        EXPECT_EQ(test::utf8(prompter.messageTexts().join(u'\n')),
                  test::utf8(u"Settings were saved to 1 of 2 group members.\r\rNot saved:\r"_s +
                             member.memberName() + u": "_s + link.message()));
        // User 2's files are the only ones written.
        auto after = test::snapshotOf(watched());
        const QString saved = network->userFolder(2) + u"LAST.INI"_s;
        EXPECT_TRUE(after.value(saved).contains("STARTWINDOWS=NO\r\n")) << after.value(saved).toStdString();
        for (const QString& file : QStringList{saved, network->userFolder(2) + u"QVSETUP.DEF"_s}) {
            after.remove(file);
            before.remove(file);
        }
        EXPECT_EQ(test::changedEntries(before, after), std::vector<std::string>());
    }
}

// Renames a folder aside (to a place outside NETDIR) and puts a link at its name, or puts the
// folder back: one step at each call, as a workstation account that swaps them over and over.
class FolderSwap
{
public:
    FolderSwap(QString folder, QString aside, QString target)
        : m_folder(std::move(folder)), m_aside(std::move(aside)), m_target(std::move(target))
    {
    }
    void step()
    {
        if (m_linked) {
            EXPECT_TRUE(QFile::remove(m_folder));
            EXPECT_TRUE(QDir().rename(m_aside, m_folder));
        } else {
            EXPECT_TRUE(QDir().rename(m_folder, m_aside));
            EXPECT_TRUE(QFile::link(m_target, m_folder));
        }
        m_linked = !m_linked;
    }
    void putBack()
    {
        if (m_linked)
            step();
    }

private:
    QString m_folder;
    QString m_aside;
    QString m_target;
    bool m_linked = false;
};

// While a save runs, user 4's folder is renamed aside and replaced by a link (to NETDIR, or to
// user 1's folder, whose LAST.INI reads otherwise) after the reads of its settings files the case
// names, and put back at the next. Whenever that happens, User Save, the save on leaving the user
// and Group Save write user 4's LAST.INI from what user 4's folder held (its LEVELS and its own
// lines kept), say nothing of a new file, write nothing through the link, and change no other file.
TEST_F(SettingsSaveLinkTest, AFolderSwappedForALinkAndBackLendsNoOtherFolderToTheSave)
{
    using test::LinkLeadsTo;
    const struct
    {
        const char* name;
        LinkLeadsTo to; // NETDIR or user 1's folder
        QList<int> swapAfterRead; // the reads (1, 2, ...) after which the folder is swapped
        bool changeRecord;        // Start with Windows turned around: QVSETUP.DEF gets a record
    } cases[] = {
        {"a link to NETDIR after the first read", LinkLeadsTo::NetDir, {1}, true},
        {"a link to another user's folder after the first read, back after the second", LinkLeadsTo::OtherUser,
         {1, 2}, false},
        {"a link to another user's folder after the second read", LinkLeadsTo::OtherUser, {2}, true},
        {"swapped after every read", LinkLeadsTo::NetDir, {1, 2, 3, 4, 5, 6, 7, 8}, false},
    };
    const struct
    {
        const char* name;
        std::function<void()> save;
        QStringList says;
    } saves[] = {
        {"User Save", [this] { window->cmdSave->click(); }, {u"Settings were saved."_s}},
        {"leaving the user",
         [this] {
             prompter.queueAnswer(qv::AnswerYes);
             window->setCurrentUserRow(0);
         },
         {u"You have unsaved changes in the 'User's Settings' folder for First4 User04. \r\rDo you wish to "
          u"save them?"_s}},
        {"Group Save",
         [this] {
             prompter.queuePath(network->netDir() + u"TEAM.GRP"_s);
             window->cmdSaveGroup->click();
         },
         {u"Settings were saved."_s}},
    };
    for (const auto& c : cases) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(c.name) + ", " + save.name);
            newNetwork();
            for (int n : {OtherUser, 4})
                writeFile(network->userFolder(n) + u"LAST.INI"_s,
                          test::sampleLastIni() << u"OWNER=user %1"_s.arg(n));
            ASSERT_TRUE(network->writeGroup(u"TEAM.GRP"_s, {4}).ok());
            startOn(u"QV000004.DIR"_s);
            window->checks[chkLogFile]->click();
            if (c.changeRecord)
                window->checks[chkWinLoad]->click();
            const QString folder = network->userFolder(4).chopped(1);
            FolderSwap swap(folder, m_case + u"/aside"_s,
                            c.to == LinkLeadsTo::NetDir ? network->netDir().chopped(1)
                                                        : network->userFolder(OtherUser).chopped(1));
            auto before = test::snapshotOf(watched());
            prompter.clear();
            {
                int reads = 0;
                const qv::test::AfterOwnFileRead swapping([&](const QString&) {
                    if (c.swapAfterRead.contains(++reads))
                        swap.step();
                });
                save.save();
            }
            swap.putBack();

            EXPECT_EQ(test::utf8(prompter.messageTexts().join(u'\n')), test::utf8(save.says.join(u'\n')));
            const QString lastIni = folder + u"/LAST.INI"_s;
            const QString setupDef = folder + u"/QVSETUP.DEF"_s;
            auto after = test::snapshotOf(watched());
            const QByteArray written = after.value(lastIni);
            EXPECT_TRUE(written.contains("OWNER=user 4\r\n")) << written.toStdString();
            EXPECT_TRUE(written.contains("LEVELS=5\r\n")) << written.toStdString();
            EXPECT_TRUE(written.contains("LOG=YES\r\n")) << written.toStdString();
            EXPECT_EQ(after.value(setupDef),
                      c.changeRecord ? QByteArray("file:\"MAIN\",\"STARTWINDOWS\",\"NO\"\r\n") : QByteArray());
            for (const QString& file : {lastIni, setupDef}) {
                after.remove(file);
                before.remove(file);
            }
            EXPECT_EQ(test::changedEntries(before, after), std::vector<std::string>());
        }
    }
}

// A site whose NETDIR is a link (a mounted share) and whose folder and file names are spelt in other
// letter case than the console's: both saves write the files that are there.
TEST_F(SettingsSaveLinkTest, ALinkedNetDirAndNamesInOtherCaseStillSave)
{
    newNetwork();
    const QString real = network->netDir();
    const QString linked = m_case + u"/share/"_s;
    ASSERT_TRUE(QFile::link(QDir::cleanPath(real), QDir::cleanPath(linked)));
    ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"NETDIR"_s, linked).ok());
    ASSERT_TRUE(QDir().rename(real + u"QV000002.DIR"_s, real + u"qv000002.dir"_s));
    ASSERT_TRUE(QFile::rename(real + u"qv000002.dir/LAST.INI"_s, real + u"qv000002.dir/last.ini"_s));
    ASSERT_TRUE(QDir().rename(real + u"001000/QV001001.DIR"_s, real + u"001000/Qv001001.Dir"_s));
    ASSERT_TRUE(network->writeGroup(u"TEAM.GRP"_s, {2, 1001}).ok());

    startOn(u"QV000002.DIR"_s);
    window->checks[chkLogFile]->setChecked(true);
    prompter.clear();
    window->cmdSave->click();
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Settings were saved."_s});
    EXPECT_TRUE(test::readFile(real + u"qv000002.dir/last.ini"_s).contains("LOG=YES\r\n"));

    prompter.clear();
    prompter.queuePath(linked + u"TEAM.GRP"_s);
    window->cmdSaveGroup->click();
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Settings were saved."_s});
    EXPECT_TRUE(test::readFile(real + u"001000/Qv001001.Dir/LAST.INI"_s).contains("LOG=YES\r\n"));
    EXPECT_EQ(QDir(real + u"qv000002.dir"_s).entryList(QDir::Files | QDir::Hidden), QStringList{u"last.ini"_s});
    EXPECT_EQ(QDir(real + u"001000"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"Qv001001.Dir"_s});
}

} // namespace
} // namespace corvanta
