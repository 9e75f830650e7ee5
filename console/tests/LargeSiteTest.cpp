// A console showing the lists of a large site keeps no other program from writing the user
// database or a group file.
#include "ConsoleFixture.h"
#include "RosterQueries.h"
#include "tests/support/OtherWriters.h"

#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

using LargeSiteTest = test::ConsoleFixture;

// After each step the window returns to the event loop, where the check for statements left open
// runs; meanwhile another connection writes both files without waiting.
TEST_F(LargeSiteTest, WhileTheConsoleShowsItsListsAnotherConnectionWritesTheFilesAtOnce)
{
    constexpr int Users = 1000;
    const QString group = qv::test::writeSiteOfMembers(*network, Users);
    ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
    const struct
    {
        const char* name;
        std::function<void()> step;
        int members; // shown in the member list afterwards
    } steps[] = {
        {"the users pane at start", [] {}, 0},
        {"the roster sorted again", [&] { window->cmdRefresh_Click(); }, 0},
        {"another user", [&] { window->setCurrentUserRow(Users - 1); }, 0},
        {"the groups pane with the group open",
         [&] {
             window->SSIndexTab1->setCurrentIndex(frmCenter::GroupsTab);
             prompter.queuePath(group);
             window->cmdWorkShop_Click(4);
         },
         Users},
        {"a member removed",
         [&] {
             window->spread2->setCurrentIndex(window->Data3->index(500, 0));
             window->cmdAddRemove_Click(1);
         },
         Users - 1},
        {"every user added", [&] { window->cmdAddRemove_Click(2); }, Users},
        {"every member removed",
         [&] {
             prompter.queueAnswer(qv::AnswerYes);
             window->cmdAddRemove_Click(3);
         },
         0},
        {"a user added",
         [&] {
             window->spread1->setCurrentIndex(window->Data2->index(700, 0));
             window->cmdAddRemove_Click(0);
         },
         1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        qv::test::expectOthersCanWrite(network->masterPath(), group);
        EXPECT_EQ(window->Data1->rowCount(), Users);
        EXPECT_EQ(window->Data2->rowCount(), Users);
        EXPECT_EQ(window->Data3->rowCount(), s.members);
    }
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Delete all users from this group?"_s});
}

} // namespace
} // namespace corvanta
