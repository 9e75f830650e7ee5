// A console showing the lists of a large site keeps no other program from writing the user
// database or a group file, and its own import of a thousand users stores every one.
#include "ConsoleFixture.h"
#include "RosterQueries.h"
#include "UserTransfer.h"
#include "common/report/tests/Screenshots.h"
#include "common/ui/frmMessage.h"
#include "tests/support/OtherWriters.h"

#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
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

// The import of 1,000 records into 1,333 free slots, from the window: every record is stored, the
// report names each as imported, and the wait window's progress moves while the window's events run.
TEST_F(LargeSiteTest, TheImportOfAThousandUsersStoresEveryOneAndShowsItsProgress)
{
    QList<qv::UserRecord> slots = qv::test::takenSlots(2);
    for (int n = 3; n <= 1335; ++n)
        slots << qv::UserRecord(); // free
    ASSERT_TRUE(network->writeUsers(slots).ok());
    QStringList input;
    for (int i = 1; i <= 1000; ++i)
        input << u"\"Imported%1\",\"Given%1\",\"Q\",\"IMP%1\""_s.arg(i, 4, 10, QChar(u'0'));
    const QString inputPath = tempPath() + u"/in.prn"_s;
    ASSERT_TRUE(qv::writeTextLines(inputPath, input).ok());
    ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();

    QList<int> progress; // the wait window's bar whenever the window's events ran
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&progress] {
        if (!qv::WaitMessageWindow())
            return;
        progress << qv::WaitMessageWindow()->guageExecute->value();
        if (progress.size() == 200)
            qv::test::saveScreenshot(qv::WaitMessageWindow()->grab().toImage(), u"ImportProgress"_s);
    });
    watch.start();
    prompter.queueAnswer(qv::AnswerOk);
    prompter.queuePath(inputPath);
    window->cmdImport_Click();
    watch.stop();

    EXPECT_EQ(prompter.messageTexts().value(1), u"All records were imported without error."_s);
    const QStringList report = qv::readTextLines(network->programDir() + ImportReportFileName, qv::ListFileBound).value();
    ASSERT_EQ(report.size(), 1003); // hyphens, "Import of", a line a record, the empty line
    for (int i = 1; i <= 1000; ++i)
        ASSERT_EQ(report[i + 1], u"\"   Imported\","_s + input[i - 1]) << i;
    auto users = qv::UserDatabase::open(network->masterPath(), qv::Database::Access::ReadOnly);
    ASSERT_TRUE(users.ok());
    const QList<qv::UserRecord> stored = users.value().users(qv::UserOrder::SubDir).value();
    ASSERT_EQ(stored.size(), 1335);
    for (int i = 1; i <= 1000; ++i)
        ASSERT_EQ(stored[i + 1].lastName, u"Imported%1"_s.arg(i, 4, 10, QChar(u'0'))) << i;
    EXPECT_EQ(stored[1002].lastName, qv::FreeSlotLastName);

    ASSERT_GE(progress.size(), 2);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LT(progress.first(), 50);
    EXPECT_GE(progress.last(), 90);
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->Data1->text(0, u"Last_Name"_s), u"Imported0001"_s) << "the roster read anew";
}

} // namespace
} // namespace corvanta
