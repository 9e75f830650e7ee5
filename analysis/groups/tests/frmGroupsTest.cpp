/*
 * Drives the group editor window frmGroups through its button handlers and key presses over a
 * network folder of demo users. It checks button states, the member list and the files left on
 * disk. A scripted TestPrompter stands in for dialogs: paths and answers are queued before the
 * click that asks for them, and each message is recorded for the test to read. cmdWorkShop 2, 4
 * and 0 act as New, Open and Close, and cmdAddRemove 0 to 3 as Add, Remove, Add All and Remove
 * All. spread1 shows the users of Data2 and spread2 the members of Data3, while listed counts
 * groupCreated calls.
 */
#include "groups/frmGroups.h"

#include "common/HistoryDatabase.h"
#include "common/report/tests/Screenshots.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/OpenStatementCheck.h"
#include "tests/support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pellaxis::test {

namespace {

// The group editor on the demo users, in a network folder whose path holds a dotted folder.
class frmGroupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The network lives in qv.net inside the temporary folder, so a dot already stands in
        // every group path before the file name.
        ASSERT_TRUE(QDir().mkpath(root()));
        network = std::make_unique<qv::NetworkBuilder>(root());
        ASSERT_TRUE(network->writeUsers(qv::NetworkBuilder::demoUsers()).ok());
        GroupEditorContext context;
        context.netDir = network->netDir();
        context.masterPath = network->masterPath();
        context.site = qv::SiteDatabases::inNetwork(network->netDir(), qv::MasterDbFileName);
        context.prompter = &prompter;
        // Each new group reported bumps listed, which tests compare with the number of New
        // commands that succeeded.
        context.groupCreated = [this] { ++listed; };
        window = std::make_unique<frmGroups>(std::move(context));
        // Checked after the window is built, so it covers whatever the constructor read.
        qv::test::expectNoOpenStatement();
    }

    QString root() const { return m_dir.path() + u"/qv.net"_s; }

    QStringList members() const
    {
        QStringList names;
        // Column 0 holds the name the tests compare with users' last names.
        for (int row = 0; row < window->Data3->rowCount(); ++row)
            names << window->Data3->data(window->Data3->index(row, 0)).toString();
        return names;
    }

    int userRow() const { return window->spread1->currentIndex().row(); }

    // The state of the file buttons: New, Open, Close, Add.
    std::array<bool, 4> buttons() const
    {
        // The order follows the comment above, not the control indexes: New is cmdWorkShop[2],
        // Open is [4], Close is [0].
        return {window->cmdWorkShop[2]->isEnabled(), window->cmdWorkShop[4]->isEnabled(),
                window->cmdWorkShop[0]->isEnabled(), window->cmdAddRemove[0]->isEnabled()};
    }

    // Declared first, so the folder is destroyed last, after the window and network that use it.
    QTemporaryDir m_dir;
    std::unique_ptr<qv::NetworkBuilder> network;
    qv::TestPrompter prompter;
    std::unique_ptr<frmGroups> window;
    int listed = 0;
};

// With no file open, only New and Open work; with one open, only Close and Add do.
constexpr std::array<bool, 4> Closed = {true, true, false, false};
constexpr std::array<bool, 4> Open = {false, false, true, true};

TEST_F(frmGroupsTest, NewGroupInADottedFolderGetsItsExtensionAndIsListedAtOnce)
{
    EXPECT_EQ(window->windowTitle(), u"Morlaine Group Maintenance"_s);
    EXPECT_EQ(buttons(), Closed);
    EXPECT_EQ(window->lblLast2->text(), u"Anderson"_s);

    // The path has no extension; New must add .GRP even though the folder path already holds a
    // dot.
    prompter.queuePath(network->netDir() + u"Team"_s);
    window->cmdWorkShop_Click(2);
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"Team.GRP"_s));
    // The new group is reported once, straight from the New click.
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(buttons(), Open);
    EXPECT_EQ(window->pnlFile[4]->text(), QDir::toNativeSeparators(network->netDir() + u"Team.GRP"_s));
    EXPECT_TRUE(prompter.messageTexts().isEmpty());

    // Add takes the current user and moves to the next; Enter adds the next one.
    window->cmdAddRemove_Click(0);
    // Add took row 0 and moved the current user to row 1, the one Enter then adds.
    EXPECT_EQ(userRow(), 1);
    QTest::keyClick(window->spread1, Qt::Key_Return);
    EXPECT_EQ(members(), (QStringList{u"Anderson"_s, u"Baker"_s}));
    qv::test::saveScreenshot(window->grab().toImage(), u"frmGroups"_s);
    // The same user twice stays one member.
    window->spread1->setCurrentIndex(window->Data2->index(0, 0));
    window->cmdAddRemove_Click(0);
    EXPECT_EQ(members().size(), 2);

    // Remove refreshes the list at once.
    window->spread2->setCurrentIndex(window->Data3->index(0, 0));
    window->cmdAddRemove_Click(1);
    EXPECT_EQ(members(), QStringList{u"Baker"_s});

    // Close returns the buttons to the closed state and empties the file panel.
    window->cmdWorkShop_Click(0);
    EXPECT_EQ(buttons(), Closed);
    EXPECT_TRUE(window->pnlFile[4]->text().isEmpty());
    // Enter without a file only searches.
    QTest::keyClick(window->spread1, Qt::Key_Return);
    EXPECT_TRUE(members().isEmpty());
}

// A member list that cannot be read to its end (a group file whose member pages are damaged, the
// file still a group file when opened) is said, not shown as an empty group without a word.
TEST_F(frmGroupsTest, AMemberListThatCannotBeReadIsSaid)
{
    const QString path = network->netDir() + u"Design.GRP"_s;
    // A fatal assertion inside the helper ends only the helper, so the test has to check for it
    // and return itself.
    qv::test::writeDamagedMembers(path);
    if (HasFatalFailure())
        return;
    prompter.queuePath(path);
    // Open takes the queued path.
    window->cmdWorkShop_Click(4);
    ASSERT_EQ(prompter.messageTexts().size(), 1) << prompter.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(prompter.messages()[0].kind, qv::PromptKind::Exclamation);
    EXPECT_TRUE(members().isEmpty());
}

TEST_F(frmGroupsTest, AGroupReplacedElsewhereIsShownAsStored)
{
    prompter.queuePath(network->netDir() + u"Design"_s);
    window->cmdWorkShop_Click(2);
    window->cmdAddRemove_Click(0);
    ASSERT_EQ(members(), QStringList{u"Anderson"_s});

    // The console's New over the same name on another workstation, and a member added there.
    {
        // Creating over the same path stands for the other workstation's New; the block ends other
        // before the window touches the file again.
        auto other = qv::GroupFile::create(network->netDir() + u"Design.GRP"_s);
        ASSERT_TRUE(other.ok());
        qv::GroupMember member = qv::GroupMember::fromUser(qv::NetworkBuilder::demoUsers().at(2));
        ASSERT_TRUE(other.value().add(member).ok());
    }
    // This Add finds the file replaced and shows the stored member, the third demo user. The
    // file's count of 1 shows Anderson was not written back.
    window->cmdAddRemove_Click(0);
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"Design.GRP was replaced on another workstation; it is shown again as stored."_s});
    EXPECT_EQ(members(), QStringList{qv::NetworkBuilder::demoUsers().at(2).lastName});
    EXPECT_EQ(qv::GroupFile::open(network->netDir() + u"Design.GRP"_s).value().memberCount().value(), 1);
    EXPECT_EQ(buttons(), Open);

    prompter.clear();
    ASSERT_TRUE(QFile::remove(network->netDir() + u"Design.GRP"_s));
    // Once the file is gone, the next Add closes the group instead of showing it.
    window->cmdAddRemove_Click(0);
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"Design.GRP was removed on another workstation; no group file is open now."_s});
    EXPECT_EQ(buttons(), Closed);
    EXPECT_TRUE(window->pnlFile[4]->text().isEmpty());
    EXPECT_TRUE(members().isEmpty());
}

TEST_F(frmGroupsTest, NewOverAnExistingNameAsksOnceAfterTheExtensionIsAdded)
{
    // Team.GRP already holds two members and the dialog returns Team without an extension, so the
    // clash only appears once .GRP is added.
    ASSERT_TRUE(network->writeGroup(u"Team"_s, {1, 2}).ok());
    prompter.queuePath(network->netDir() + u"Team"_s);
    prompter.queueAnswer(qv::AnswerNo);
    prompter.queuePath(QString()); // No keeps the dialog open: then cancelled
    window->cmdWorkShop_Click(2);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts()[0].contains(u"Team.GRP already exists"_s))
        << prompter.messageTexts()[0].toStdString();
    EXPECT_EQ(prompter.messages()[0].title, u"Create A New Group File"_s);
    EXPECT_EQ(buttons(), Closed);
    // Answering No and then cancelling leaves the old file with both members.
    EXPECT_EQ(qv::GroupFile::open(network->netDir() + u"Team.GRP"_s).value().memberCount().value(), 2);

    prompter.queuePath(network->netDir() + u"Team"_s);
    // Yes replaces the file with an empty group.
    prompter.queueAnswer(qv::AnswerYes);
    window->cmdWorkShop_Click(2);
    EXPECT_EQ(buttons(), Open);
    EXPECT_TRUE(members().isEmpty());
}

TEST_F(frmGroupsTest, NewRefusesTheSitesDatabasesBeforeAskingAndStaysOpen)
{
    const QString net = network->netDir();
    // Fills NETDIR with files New must refuse: the history database, a copy of the user database,
    // an analysis file and a .GRP link to the user database.
    ASSERT_TRUE(qv::CreateHistoryDatabase(net + u"TALYDATA.MDB"_s).ok());
    ASSERT_TRUE(QFile::copy(network->masterPath(), net + u"Copy.MDB"_s));
    const QByteArray analysis = "6\r\n2\r\n0\r\n";
    qv::test::writeBytes(net + u"Weekly.RPT"_s, analysis);
    ASSERT_TRUE(QFile::link(network->masterPath(), net + u"Linked.GRP"_s));
    const struct
    {
        const char* name;
        QString chosen;  // in NETDIR, as the dialog gives it
        QString settled; // the name with its extension
        QString stored;  // the file that must stay as it was
        // The description the refusal message must contain.
        QString what;
    } cases[] = {
        {"history database", u"TALYDATA.MDB"_s, u"TALYDATA.MDB"_s, u"TALYDATA.MDB"_s,
         u"the site's history database"_s},
        {"user database, in other letter case", u"master.mdb"_s, u"master.mdb"_s, u"MASTER.MDB"_s,
         u"the site's user database"_s},
        {"another database", u"Copy.MDB"_s, u"Copy.MDB"_s, u"Copy.MDB"_s, u"an SQLite database"_s},
        {"an analysis", u"Weekly.RPT"_s, u"Weekly.RPT"_s, u"Weekly.RPT"_s, u"an analysis"_s},
        {"the user database once .GRP is added", u"Linked"_s, u"Linked.GRP"_s, u"MASTER.MDB"_s,
         u"the site's user database"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // Next.GRP is removed so each round's second name creates a fresh file without a replace
        // question.
        QFile::remove(net + u"Next.GRP"_s);
        const QByteArray before = qv::test::readBytes(net + c.stored);
        // An empty read would make the unchanged-bytes check below prove nothing.
        ASSERT_FALSE(before.isEmpty());
        // No answer queued: a question about replacing the file would fail the test. The dialog
        // stays open and takes the next name.
        prompter.queuePath(net + c.chosen);
        prompter.queuePath(net + u"Next"_s);
        const int listedBefore = listed;
        // In each round, the chosen name is refused with one exclamation, the same dialog asks
        // again, and Next becomes the open group.
        window->cmdWorkShop_Click(2);
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{net + c.settled + u" is "_s + c.what + u"; choose another name."_s});
        EXPECT_EQ(prompter.messages().value(0).kind, qv::PromptKind::Exclamation);
        EXPECT_EQ(prompter.prompts().size(), 2) << "one dialog, kept open";
        // For master.mdb and Linked, the file checked is the real MASTER.MDB.
        EXPECT_EQ(qv::test::readBytes(net + c.stored), before);
        EXPECT_EQ(buttons(), Open);
        EXPECT_EQ(window->pnlFile[4]->text(), QDir::toNativeSeparators(net + u"Next.GRP"_s));
        EXPECT_EQ(listed, listedBefore + 1);
    }
    // A name that already has an extension gets no .GRP added.
    EXPECT_FALSE(QFileInfo::exists(net + u"TALYDATA.MDB.GRP"_s));
    // The link itself was not overwritten with a group file.
    EXPECT_TRUE(QFileInfo(net + u"Linked.GRP"_s).isSymLink());

    // Refused, then cancelled: the group stays as it was.
    prompter.clear();
    prompter.queuePath(net + u"TALYDATA.MDB"_s);
    prompter.queuePath(QString());
    // A refusal followed by a cancel leaves Next.GRP open as it was.
    window->cmdWorkShop_Click(2);
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(buttons(), Open);
    EXPECT_EQ(window->pnlFile[4]->text(), QDir::toNativeSeparators(net + u"Next.GRP"_s));

    // An earlier export is still replaced once the question is answered.
    prompter.clear();
    // old.csv is not one of the site's files, so New only asks before replacing it.
    qv::test::writeBytes(net + u"old.csv"_s, "\"Report\",12\r\n");
    prompter.queuePath(net + u"old.csv"_s);
    prompter.queueAnswer(qv::AnswerYes);
    window->cmdWorkShop_Click(2);
    // The question joins its two lines with a carriage return, QChar(13).
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{net + u"old.csv already exists."_s + QChar(13) + u"Do you want to replace it?"_s});
    EXPECT_EQ(buttons(), Open);
    // Five rounds plus this create make six reports.
    EXPECT_EQ(listed, int(std::size(cases)) + 1);
    // The earlier export is now an empty group file.
    EXPECT_EQ(qv::GroupFile::open(net + u"old.csv"_s).value().memberCount().value(), 0);
}

TEST_F(frmGroupsTest, ACreateThatFailsNamesTheFileAndReturnsToTheClosedState)
{
    // The folder missing does not exist, so creating Team.GRP there fails.
    prompter.queuePath(network->netDir() + u"missing/Team"_s);
    window->cmdWorkShop_Click(2);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts()[0].contains(u"Team.GRP"_s))
        << prompter.messageTexts()[0].toStdString();
    EXPECT_EQ(buttons(), Closed);
    // A failed create is not reported as a new group.
    EXPECT_EQ(listed, 0);
}

TEST_F(frmGroupsTest, AddAllTakesNetdirsUsersAndRemoveAllAsksFirst)
{
    // A user database in the working folder is never read.
    QTemporaryDir decoy;
    // A second network in a decoy folder, whose single user would appear if Add All read
    // MASTER.MDB from the working folder.
    qv::NetworkBuilder other(decoy.path());
    ASSERT_TRUE(other.writeUsers({qv::NetworkBuilder::demoUsers().first()}).ok());
    ASSERT_TRUE(QFile::copy(other.masterPath(), decoy.filePath(u"MASTER.MDB"_s)));
    const QString before = QDir::currentPath();
    // The working folder is changed only around the New and Add All clicks.
    QDir::setCurrent(decoy.path());

    prompter.queuePath(network->netDir() + u"All"_s);
    window->cmdWorkShop_Click(2);
    window->cmdAddRemove_Click(2);
    QDir::setCurrent(before);
    // Only demo users with a last name count, and Add All must add exactly those.
    int real = 0;
    for (const qv::UserRecord& u : qv::NetworkBuilder::demoUsers())
        real += u.lastName.isEmpty() ? 0 : 1;
    EXPECT_EQ(members().size(), real);
    // No z- row may become a member.
    for (const QString& name : members())
        EXPECT_FALSE(name.startsWith(u"z-"_s));

    // Remove All asks first: No keeps every member and Yes empties the group.
    prompter.queueAnswer(qv::AnswerNo);
    window->cmdAddRemove_Click(3);
    EXPECT_EQ(members().size(), real);
    EXPECT_EQ(prompter.messageTexts().last(), u"Delete all users from this group?"_s);
    prompter.queueAnswer(qv::AnswerYes);
    window->cmdAddRemove_Click(3);
    EXPECT_TRUE(members().isEmpty());
}

TEST_F(frmGroupsTest, TypeAheadAndFreeSlots)
{
    // A key in the user list moves to a last name starting with it, shown in lblLast2.
    QTest::keyClick(window->spread1, Qt::Key_C);
    EXPECT_TRUE(window->lblLast2->text().startsWith(u"C"_s)) << window->lblLast2->text().toStdString();
    // An apostrophe is a character like any other: the first name at or after it.
    QTest::keyClicks(window->spread1, u"'"_s);
    EXPECT_EQ(userRow(), 0);

    prompter.queuePath(network->netDir() + u"Free"_s);
    window->cmdWorkShop_Click(2);
    // The row before the last is a z- row; adding it must add nothing yet still move on to the
    // last row.
    const int last = window->Data2->rowCount() - 1;
    window->spread1->setCurrentIndex(window->Data2->index(last - 1, 0));
    ASSERT_TRUE(window->lblLast2->text().startsWith(u"z-"_s)) << window->lblLast2->text().toStdString();
    window->cmdAddRemove_Click(0);
    EXPECT_TRUE(members().isEmpty());
    EXPECT_EQ(userRow(), last);

    // In the member list a key moves by last name and is consumed.
    window->spread1->setCurrentIndex(window->Data2->index(0, 0));
    window->cmdAddRemove_Click(0);
    window->cmdAddRemove_Click(0);
    // B selects row 1, the second member added, whose name starts with B.
    QTest::keyClick(window->spread2, Qt::Key_B);
    EXPECT_EQ(window->spread2->currentIndex().row(), 1);
}

} // namespace

} // namespace pellaxis::test
