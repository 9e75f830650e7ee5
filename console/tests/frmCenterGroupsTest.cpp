/*
 * Tests the main window's groups tab, where a group file holds members taken from the list of all
 * users. The fixture starts the console over five user records, one of them empty, and selects the
 * tab. Helpers create a group through the New dialog with a queued path and read the members both
 * as the grid shows them and as the file stores them. The tests cover adding by button, key,
 * double click and add-all, removing with and without the question, files the console must refuse
 * to open or create, group files replaced or removed from outside, closing, and type-ahead in both
 * grids.
 */
#include "ConsoleFixture.h"
#include "RosterQueries.h"
#include "common/GroupFile.h"
#include "common/files/FolderWalk.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/SiteFiles.h"
#include "tests/support/StandingAtName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

// A user whose ID is the last name upper-cased; the first name defaults to "F" and may be given
// empty.
qv::UserRecord named(const QString& last, const QString& first = u"F"_s)
{
    qv::UserRecord r;
    r.lastName = last;
    r.firstName = first;
    r.userId = last.toUpper();
    return r;
}

class frmCenterGroupsTest : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        // By last name: Adams, Baker, O'Brien, Smith, then the free slot.
        ASSERT_TRUE(
            network
                ->writeUsers(
                    {named(u"Smith"_s), named(u"Adams"_s, {}), {}, named(u"O'Brien"_s), named(u"Baker"_s)})
                .ok());
        ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        // Every test starts on the groups tab.
        window->SSIndexTab1->setCurrentIndex(frmCenter::GroupsTab);
    }

    // Queues the path the New dialog returns and clicks New, button 2 of cmdWorkShop; a name
    // without an extension gets .GRP, as the first test checks.
    void newGroup(const QString& name)
    {
        prompter.queuePath(network->netDir() + name);
        window->cmdWorkShop_Click(2);
    }

    // Members as the grid shows them, from the first column of Data3.
    QStringList members() const
    {
        QStringList names;
        for (int row = 0; row < window->Data3->rowCount(); ++row)
            names << window->Data3->data(window->Data3->index(row, 0)).toString();
        return names;
    }
    // Members as stored, read from the open group's path; their last names are compared with the
    // grid.
    QStringList storedMembers() const
    {
        auto file = qv::GroupFile::open(window->groupPane().path(), qv::Database::Access::ReadOnly);
        EXPECT_TRUE(file.ok());
        QStringList names;
        for (const qv::GroupMember& m : file.value().members().value())
            names << m.lastName;
        return names;
    }
    int allUsersRow() const { return window->spread1->currentIndex().row(); }
    // True only when every button of cmdAddRemove is enabled; the tests expect them to be on or
    // off together.
    bool memberButtonsEnabled() const
    {
        for (QPushButton* b : window->cmdAddRemove)
            if (!b->isEnabled())
                return false;
        return true;
    }
};

// A new group opens empty, and each user added from the all-users list moves that list on one row.
TEST_F(frmCenterGroupsTest, NewGroupOpensEmptyAndAddTakesARunOfUsers)
{
    EXPECT_FALSE(memberButtonsEnabled());
    newGroup(u"Team"_s);
    EXPECT_EQ(window->pnlFile4->text(), window->groupPane().path());
    EXPECT_TRUE(window->pnlFile4->text().endsWith(u"/Team.GRP"_s));
    EXPECT_TRUE(memberButtonsEnabled());
    EXPECT_TRUE(window->cmdWorkShop[0]->isEnabled());
    EXPECT_TRUE(members().isEmpty());

    window->spread1->setCurrentIndex(window->Data2->index(0, 0));
    // Add takes Adams from row 0 and moves the list to row 1.
    window->cmdAddRemove_Click(0);
    EXPECT_EQ(allUsersRow(), 1);
    // Return and Space each add the current user and move on as Add does: Baker and O'Brien join,
    // and row 3 becomes current.
    QTest::keyClick(window->spread1, Qt::Key_Return);
    QTest::keyClick(window->spread1, Qt::Key_Space);
    EXPECT_EQ(members(), (QStringList{u"Adams"_s, u"Baker"_s, u"O'Brien"_s}));
    // Each addition is written to the file at once.
    EXPECT_EQ(storedMembers(), members());
    EXPECT_EQ(allUsersRow(), 3);

    // Adding a member again changes nothing and says nothing; the list still moves on.
    window->spread1->setCurrentIndex(window->Data2->index(1, 0));
    // Baker, already a member, is added again by double click, and the list still moves from row 1
    // to row 2.
    window->spread1_DblClick();
    EXPECT_EQ(members().size(), 3);
    EXPECT_EQ(allUsersRow(), 2);
    // The free slot is never a member.
    window->spread1->setCurrentIndex(window->Data2->index(4, 0));
    window->cmdAddRemove_Click(0);
    EXPECT_EQ(members().size(), 3);
    EXPECT_EQ(prompter.prompts().size(), 1)
        << prompter.messageTexts().join(u" | "_s).toStdString(); // the New dialog alone
}

// Button 0 adds one user, 2 adds all, 1 removes the current member and 3 removes all after asking.
TEST_F(frmCenterGroupsTest, AddAllRemoveAndRemoveAll)
{
    newGroup(u"Team"_s);
    window->spread1->setCurrentIndex(window->Data2->index(3, 0));
    window->cmdAddRemove_Click(0);
    // Add all after Smith gives each user once, sorted, and leaves out the free slot.
    window->cmdAddRemove_Click(2);
    EXPECT_EQ(members(), (QStringList{u"Adams"_s, u"Baker"_s, u"O'Brien"_s, u"Smith"_s}));

    window->spread2->setCurrentIndex(window->Data3->index(1, 0));
    // Row 1 of the members grid is Baker.
    window->cmdAddRemove_Click(1);
    EXPECT_EQ(storedMembers(), (QStringList{u"Adams"_s, u"O'Brien"_s, u"Smith"_s}));
    EXPECT_EQ(members(), storedMembers());

    prompter.queueAnswer(qv::AnswerNo);
    // No to the question keeps every member.
    window->cmdAddRemove_Click(3);
    EXPECT_EQ(members().size(), 3);
    prompter.queueAnswer(qv::AnswerYes);
    window->cmdAddRemove_Click(3);
    EXPECT_TRUE(members().isEmpty());
    EXPECT_TRUE(storedMembers().isEmpty());
    EXPECT_EQ(prompter.messages().last().text, u"Delete all users from this group?"_s);
}

// When the open group's file changes on disk, the next change reloads it, names the file and drops
// that change; when the file is gone, the group closes and the file is not made again.
TEST_F(frmCenterGroupsTest, AGroupReplacedOrRemovedElsewhereIsShownAsStored)
{
    newGroup(u"Design"_s);
    window->spread1->setCurrentIndex(window->Data2->index(0, 0));
    window->cmdAddRemove_Click(0);
    ASSERT_EQ(members(), QStringList{u"Adams"_s});
    const QString path = window->groupPane().path();

    // A Pellaxis result group of that name puts a new file in its place.
    ASSERT_TRUE(qv::CreateResultGroupFile(network->netDir(), u"Design"_s,
                                          {qv::GroupMember::fromUser(named(u"Smith"_s)),
                                           qv::GroupMember::fromUser(named(u"Baker"_s))})
                    .ok());
    // Row 2 is O'Brien; this add is dropped, and the replaced file is shown instead.
    window->spread1->setCurrentIndex(window->Data2->index(2, 0));
    window->cmdAddRemove_Click(0);
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"Design.GRP was replaced on another workstation; it is shown again as stored."_s});
    EXPECT_EQ(members(), (QStringList{u"Baker"_s, u"Smith"_s}));
    EXPECT_EQ(storedMembers(), members()); // O'Brien was not added
    EXPECT_EQ(window->pnlFile4->text(), path);
    EXPECT_TRUE(memberButtonsEnabled());
    // The file open again is written as any other.
    window->cmdAddRemove_Click(0);
    EXPECT_EQ(members(), (QStringList{u"Baker"_s, u"O'Brien"_s, u"Smith"_s}));

    prompter.clear();
    ASSERT_TRUE(QFile::remove(path));
    // Add all after the file was deleted closes the group instead.
    window->cmdAddRemove_Click(2);
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"Design.GRP was removed on another workstation; no group file is open now."_s});
    EXPECT_FALSE(window->groupPane().isOpen());
    EXPECT_TRUE(window->pnlFile4->text().isEmpty());
    EXPECT_EQ(window->Data3->rowCount(), 0);
    EXPECT_FALSE(window->cmdAddRemove[0]->isEnabled());
    EXPECT_FALSE(window->cmdWorkShop[0]->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A file that is no group file is refused by name and changes nothing, whether or not a group was
// open.
TEST_F(frmCenterGroupsTest, OpenRefusesAFileThatIsNoGroupFile)
{
    ASSERT_TRUE(network->writeGroup(u"Sales"_s, {1, 5}).ok());
    prompter.queuePath(network->masterPath());
    window->cmdWorkShop_Click(4);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.contains(network->masterPath()))
        << prompter.messages()[0].text.toStdString();
    EXPECT_FALSE(window->groupPane().isOpen());
    EXPECT_FALSE(memberButtonsEnabled());
    EXPECT_TRUE(window->pnlFile4->text().isEmpty());

    // The name without an extension opens Sales.GRP, with its members sorted by last name.
    prompter.queuePath(network->netDir() + u"Sales"_s);
    window->cmdWorkShop_Click(4);
    EXPECT_EQ(members(), (QStringList{u"Baker"_s, u"Smith"_s}));

    // A refused file leaves the open group as it was.
    prompter.queuePath(network->masterPath());
    window->cmdWorkShop_Click(4);
    EXPECT_TRUE(window->pnlFile4->text().endsWith(u"Sales.GRP"_s));
    EXPECT_EQ(members(), (QStringList{u"Baker"_s, u"Smith"_s}));
    EXPECT_TRUE(memberButtonsEnabled());
}

// The New dialog refuses the site's own files and keeps the open group until another name is
// chosen, and the user database survives a restart.
TEST_F(frmCenterGroupsTest, NewRefusesTheSitesFilesAndKeepsTheOpenGroup)
{
    newGroup(u"Team"_s);
    window->spread1->setCurrentIndex(window->Data2->index(0, 0));
    window->cmdAddRemove_Click(0);
    ASSERT_EQ(members(), QStringList{u"Adams"_s});
    const QString team = window->groupPane().path();
    const auto expectTeamOpen = [&] {
        EXPECT_EQ(window->groupPane().path(), team);
        EXPECT_EQ(window->pnlFile4->text(), team);
        EXPECT_EQ(members(), QStringList{u"Adams"_s});
        EXPECT_EQ(storedMembers(), QStringList{u"Adams"_s});
        EXPECT_TRUE(memberButtonsEnabled());
        EXPECT_TRUE(window->cmdWorkShop[0]->isEnabled());
    };

    // Refused, then cancelled: the open group stays open and shown.
    prompter.queuePath(network->masterPath());
    // After the refusal the dialog takes this empty path, which cancels it.
    prompter.queuePath(QString());
    window->cmdWorkShop_Click(2);
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{network->masterPath() + u" is the site's user database; choose another name."_s});
    expectTeamOpen();

    // Refused, then another name: the new group is made and opened.
    const QString next = network->netDir() + u"Next.GRP"_s;
    // Each case queues a refused name and then Next.GRP, which must open as an empty group.
    const auto createGroup = [&](const QString& chosen, const QString& nextName) {
        prompter.queuePath(chosen);
        prompter.queuePath(nextName);
        window->cmdWorkShop_Click(2);
        EXPECT_EQ(window->groupPane().path(), next);
        EXPECT_TRUE(members().isEmpty());
        EXPECT_TRUE(memberButtonsEnabled());
    };
    qv::test::expectSiteFilesRefused(*network, prompter,
                                     {.kind = qv::SaveKind::GroupFile, .next = next, .extension = u".GRP"_s},
                                     createGroup);
    // Team's file still holds its one member.
    EXPECT_EQ(qv::GroupFile::open(team).value().memberCount().value(), 1);

    // The next start finds its user database as it was.
    window.reset();
    module.reset();
    prompter.clear();
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(window->Data2->rowCount(), 5);
}

// Unlike the site's files, an earlier text file of the chosen name is replaced once the dialog has
// asked, and it becomes an empty group.
TEST_F(frmCenterGroupsTest, NewStillReplacesAnEarlierTextFile)
{
    const QString old = network->netDir() + u"old.csv"_s;
    qv::test::writeBytes(old, "\"Report\",12\r\n");
    prompter.queueAnswer(qv::AnswerYes);
    // old.csv keeps its own extension, and no .GRP is added.
    newGroup(u"old.csv"_s);
    EXPECT_EQ(prompter.messageTexts(), QStringList{old + u" already exists.\rDo you want to replace it?"_s});
    EXPECT_EQ(prompter.prompts().at(0).overwrite, qv::OverwriteQuestion::Ask) << "the dialog asks first";
    EXPECT_EQ(window->groupPane().path(), old);
    EXPECT_TRUE(memberButtonsEnabled());
    EXPECT_EQ(qv::GroupFile::open(old).value().memberCount().value(), 0);
}

// A new group's name where something stands that the rule of saves refuses (a workstation's pipe,
// a link of any kind in the network folder, a device): the console names it, opens no group, and
// it stays as it was, with everything it leads to.
TEST_F(frmCenterGroupsTest, NewRefusesWhatStandsAtTheNameAndReplacesNothing)
{
    qv::addNetworkFolder(network->netDir());
    const QString path = network->netDir() + u"Victim.GRP"_s;
    const QString elsewhere = m_root.path() + u"/elsewhere"_s;
    for (const qv::test::StandingCase& c : qv::test::standingCases()) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // Each case puts something other than a plain file at Victim.GRP, and standing reports any
        // change there or where it leads.
        const qv::test::StandingAtName standing(c.at, path, elsewhere);
        {
            // The deadline is scoped to the New call.
            const qv::test::PipeDeadline deadline(standing.pipes());
            // The dialog asks before it replaces a file it sees there (through a link); yes.
            if (QFileInfo(path).isFile())
                prompter.queueAnswer(qv::AnswerYes);
            newGroup(u"Victim"_s);
        }
        const QStringList texts = prompter.messageTexts();
        ASSERT_FALSE(texts.isEmpty());
        // The last message names the path and what stands there, in one of two forms.
        EXPECT_TRUE(texts.last().startsWith(u"The group file %1 could not be created: "_s.arg(path)))
            << texts.last().toStdString();
        EXPECT_TRUE(texts.last().contains(path + u" is "_s + standing.kind()) ||
                    texts.last().contains(path + u": it is "_s + standing.kind()))
            << texts.last().toStdString();
        // Nothing at the name or behind it was changed.
        EXPECT_TRUE(standing.changes().isEmpty()) << standing.changes().join(u'\n').toStdString();
        EXPECT_FALSE(window->groupPane().isOpen());
        EXPECT_FALSE(memberButtonsEnabled());
        // Nothing of the build is left beside the name.
        EXPECT_TRUE(QDir(network->netDir())
                        .entryList({u".*qvpart*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System)
                        .isEmpty());
    }
}

// A cancelled New leaves button 0 enabled with no group open, and clicking it disables it.
TEST_F(frmCenterGroupsTest, CancelAndClose)
{
    prompter.queuePath(QString());
    window->cmdWorkShop_Click(2);
    EXPECT_TRUE(window->cmdWorkShop[0]->isEnabled());
    EXPECT_FALSE(memberButtonsEnabled());
    window->cmdWorkShop_Click(0);
    EXPECT_FALSE(window->cmdWorkShop[0]->isEnabled());

    newGroup(u"Team"_s);
    window->cmdAddRemove_Click(2);
    // Button 0 closes the open group, which clears the grid and the path and disables the member
    // buttons.
    window->cmdWorkShop_Click(0);
    EXPECT_FALSE(window->groupPane().isOpen());
    EXPECT_EQ(window->Data3->rowCount(), 0);
    EXPECT_TRUE(window->pnlFile4->text().isEmpty());
    EXPECT_FALSE(memberButtonsEnabled());

    // With no group open a double click adds nothing and moves on.
    window->spread1->setCurrentIndex(window->Data2->index(0, 0));
    // With no group open, the double click only moves the list on.
    window->spread1_DblClick();
    EXPECT_EQ(allUsersRow(), 1);
}

// Typing in a grid jumps to a row by the typed character, and any character is allowed; each case
// starts from row 2, O'Brien, and names the row expected.
TEST_F(frmCenterGroupsTest, TypeAheadInBothGridsTakesAnyCharacter)
{
    struct Case
    {
        QString typed;
        int allUsersRow;
    };
    const Case cases[] = {{u"s"_s, 3}, {u"O"_s, 2}, {u"'"_s, 0}, {u"b"_s, 1}, {u"z"_s, 4}, {u" "_s, 0}};
    for (const Case& c : cases) {
        window->spread1->setCurrentIndex(window->Data2->index(2, 0));
        QTest::keyClicks(window->spread1, c.typed);
        EXPECT_EQ(allUsersRow(), c.allUsersRow) << c.typed.toStdString();
    }
    // Beyond every name the list stays where it was.
    window->spread1->setCurrentIndex(window->Data2->index(1, 0));
    QTest::keyClicks(window->spread1, u"~"_s);
    EXPECT_EQ(allUsersRow(), 1);

    newGroup(u"Team"_s);
    window->cmdAddRemove_Click(2);
    window->spread2->setCurrentIndex(window->Data3->index(0, 0));
    // In the members grid, with all four users added, s reaches Smith at row 3 and ' returns to
    // row 0.
    QTest::keyClicks(window->spread2, u"s"_s);
    EXPECT_EQ(window->spread2->currentIndex().row(), 3);
    QTest::keyClicks(window->spread2, u"'"_s);
    EXPECT_EQ(window->spread2->currentIndex().row(), 0);
    // Type-ahead never shows a message.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

} // namespace
} // namespace corvanta
