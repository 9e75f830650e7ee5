// The group editor showing the users and the members of a large site keeps no other program from
// writing the user database or the group file.
#include "groups/frmGroups.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/OtherWriters.h"
#include "tests/support/TestPrompter.h"

#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pellaxis::test {
namespace {

// Each step drives the editor as a user would, then checks that another connection can write the
// user database and the group file at once. The users list must keep all 1000 rows, and the
// members list must hold the count given for the step.
TEST(GroupEditorWriters, WhileTheEditorShowsItsListsAnotherConnectionWritesTheFilesAtOnce)
{
    constexpr int Users = 1000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qv::NetworkBuilder network(dir.path());
    // The returned group path is queued for the open dialog and checked for other writers after
    // every step.
    const QString group = qv::test::writeSiteOfMembers(network, Users);

    qv::TestPrompter prompter;
    GroupEditorContext context;
    context.netDir = network.netDir();
    context.masterPath = network.masterPath();
    context.site = network.site();
    context.prompter = &prompter;
    frmGroups window(std::move(context));

    const struct
    {
        const char* name;
        std::function<void()> step;
        int members; // shown afterwards
    } steps[] = {
        {"the users at load", [] {}, 0},
        {"the group open",
         [&] {
             prompter.queuePath(group);
             window.cmdWorkShop_Click(4);
         },
         Users},
        {"a member removed",
         [&] {
             window.spread2->setCurrentIndex(window.Data3->index(300, 0));
             // Removes the member at row 300, selected just above.
             window.cmdAddRemove_Click(1);
         },
         Users - 1},
        {"every user added", [&] { window.cmdAddRemove_Click(2); }, Users},
        {"every member removed",
         [&] {
             // Removing every member asks first; the queued Yes lets it go ahead. It is the only
             // prompt the test expects.
             prompter.queueAnswer(qv::AnswerYes);
             window.cmdAddRemove_Click(3);
         },
         0},
        {"a user added",
         [&] {
             // Selects row 900 of the users list and adds that user, leaving one member.
             window.spread1->setCurrentIndex(window.Data2->index(900, 0));
             window.cmdAddRemove_Click(0);
         },
         1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        qv::test::expectOthersCanWrite(network.masterPath(), group);
        EXPECT_EQ(window.Data2->rowCount(), Users);
        EXPECT_EQ(window.Data3->rowCount(), s.members);
    }
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Delete all users from this group?"_s});
}

} // namespace
} // namespace pellaxis::test
