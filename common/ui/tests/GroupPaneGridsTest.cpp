/*
 * Tests the free functions that link a group pane's member grid to its buttons and keys: adding
 * and removing members, type-ahead, moving the current row, and reading a shown user from labels.
 * The fixture builds a user database of three users and an empty group file in a temporary folder.
 * Each test drives the pane through these functions, with a Messages recorder in place of the
 * prompt. The later tests check a button on a group file that is read-only, was replaced or
 * removed under the open pane, or was replaced between the check and the write. In each of those
 * cases the returned PaneFile is Unchanged, Reopened or Closed, and exactly one message names the
 * file.
 */
#include "common/ui/GroupPaneGrids.h"

#include "common/GroupPane.h"
#include "common/Language.h"
#include "common/ListModel.h"
#include "common/UserDatabase.h"
#include "tests/support/TestUsers.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::test::testUser;

namespace {

// A file of that name that is no database.
void writeNotAGroup(const QString& path)
{
    QFile file(path);
    // A failed assertion here returns only from this helper, so the calling test goes on and sees
    // the fatal failure afterwards.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a group file");
}

int typed(const QString& text)
{
    // The key code is unknown on purpose: the test below shows that typedCharacter decides from
    // the event's text alone.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    return qv::typedCharacter(&event);
}

// The messages a pane showed, answered with `answer`.
struct Messages
{
    // Yes by default, so a prompt that asks lets the action go ahead unless a test sets AnswerNo
    // first.
    int answer = qv::AnswerYes;
    QStringList shown;
    qv::PaneMessage function()
    {
        // The callable refers back to this object, so the Messages must live until the call that
        // receives it returns; a temporary Messages() in the same expression does.
        return [this](qv::PromptKind, const QString& text, qv::PromptButtons) {
            shown.append(text);
            return answer;
        };
    }
};

class GroupPaneGridsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_master = m_dir.filePath(u"MASTER.MDB"_s);
        // Three users in slots 1 to 3, all named Ann, so only the last names Smith, Adams and
        // Baker tell them apart in the grids and in type-ahead.
        auto users = qv::UserDatabase::create(m_master);
        ASSERT_TRUE(users.ok());
        for (const qv::UserRecord& r :
             {testUser(u"Smith"_s, u"Ann"_s, {}, 1), testUser(u"Adams"_s, u"Ann"_s, {}, 2),
              testUser(u"Baker"_s, u"Ann"_s, {}, 3)})
            ASSERT_TRUE(users.value().appendSlot(r).ok());
        // Every test starts from this empty group file, which the pane holds open.
        ASSERT_TRUE(m_pane.create(m_dir.filePath(u"TEAM.GRP"_s)).ok());
    }

    int memberCount()
    {
        // A fresh model over the pane's database counts what the group file holds, not what m_list
        // last showed.
        qv::ListModel model;
        model.load(*m_pane.database(), qv::GroupPane::memberGridSql());
        return model.rowCount();
    }

    QTemporaryDir m_dir;
    QString m_master;
    qv::GroupPane m_pane;
    // The list the button functions refresh after they change the group.
    qv::ListModel m_list; // the member list
};

TEST(GroupPaneGrids, TypedCharactersAndEnterReachThePaneOtherKeysStayWithTheGrid)
{
    EXPECT_EQ(typed(u"a"_s), int('a'));
    EXPECT_EQ(typed(u" "_s), 32);
    // Carriage return (Enter) passes through as 13; Tab at 86 and empty text at 87 give 0 and stay
    // with the grid.
    EXPECT_EQ(typed(QString(QChar(13))), 13);
    EXPECT_EQ(typed(QString(QChar(9))), 0);
    EXPECT_EQ(typed(QString()), 0);
}

TEST_F(GroupPaneGridsTest, AddAllThenRemoveAllOnlyWhenTheAdministratorAgrees)
{
    Messages messages;
    // Adding all three users into an empty group shows no message.
    qv::addAllMembers(m_pane, &m_list, m_master, messages.function());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(memberCount(), 3);

    // Answering No to the confirmation leaves all three members in place.
    messages.answer = qv::AnswerNo;
    qv::removeAllMembers(m_pane, &m_list, qv::Language(), messages.function());
    EXPECT_EQ(messages.shown, QStringList{u"Delete all users from this group?"_s});
    EXPECT_EQ(memberCount(), 3);

    messages.answer = qv::AnswerYes;
    qv::removeAllMembers(m_pane, &m_list, qv::Language(), messages.function());
    EXPECT_EQ(memberCount(), 0);
}

// A group file without any write bit is read-only, also for the super-user: each button names the
// file and what it would have done, Remove All before it asks, and the file keeps its bytes.
TEST_F(GroupPaneGridsTest, ButtonsOnAReadOnlyGroupFileNameTheFileAndTheAction)
{
    const QString path = m_dir.filePath(u"TEAM.GRP"_s);
    ASSERT_TRUE(m_pane.add(testUser(u"Smith"_s, u"Ann"_s, {}, 1)).ok());
    // The pane is closed before the mode change, so that it reopens a file with no write bit for
    // owner, group or others.
    m_pane.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    ASSERT_TRUE(m_pane.open(path).ok());
    m_list.load(*m_pane.database(), qv::GroupPane::memberGridSql());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes taken now let each case prove that its button wrote nothing.
    const QByteArray before = file.readAll();
    file.close();

    QTableView grid;
    grid.setModel(&m_list);
    struct Case
    {
        const char* name;
        std::function<qv::PaneFile(Messages&)> press;
        QString action;
    };
    const Case cases[] = {
        {"Add all", [&](Messages& m) { return qv::addAllMembers(m_pane, &m_list, m_master, m.function()); },
         u"add all users to"_s},
        {"Remove all",
         [&](Messages& m) { return qv::removeAllMembers(m_pane, &m_list, qv::Language(), m.function()); },
         u"remove all members from"_s},
        {"Add",
         [&](Messages& m) {
             return qv::addMember(m_pane, &m_list, testUser(u"Adams"_s, u"Ann"_s, {}, 2), m.function());
         },
         u"add the user to"_s},
        {"Remove",
         [&](Messages& m) {
             // The grid's model was set at 124, so row 0 becomes current and Remove has a member
             // to act on.
             EXPECT_TRUE(qv::moveTo(&grid, &m_list, 0));
             return qv::removeCurrentMember(m_pane, &grid, &m_list, m.function(), [] {});
         },
         u"remove the member from"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages messages;
        // For every button, the refusal comes back as Unchanged, with exactly one message built
        // from the action and the pane's path, and the one member stays.
        EXPECT_EQ(c.press(messages), qv::PaneFile::Unchanged);
        EXPECT_EQ(messages.shown, QStringList{u"Cannot "_s + c.action + u' ' + m_pane.path() +
                                              u": the file is read-only."_s});
        EXPECT_EQ(memberCount(), 1);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
    // The list and the pane let go of the file before the owner gets its write bit back.
    m_list.clear();
    m_pane.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(GroupPaneGridsTest, AddAllFromAMissingUserDatabaseSaysSo)
{
    Messages messages;
    // A user database that does not exist gives one message and adds no one.
    qv::addAllMembers(m_pane, &m_list, m_dir.filePath(u"NONE.MDB"_s), messages.function());
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(memberCount(), 0);
}

TEST_F(GroupPaneGridsTest, MoveToReachesAnyRowOfTheListAndTypeAheadFindsAMember)
{
    qv::addAllMembers(m_pane, &m_list, m_master, Messages().function());
    qv::ListModel model;
    QTableView grid;
    grid.setModel(&model);
    // showMembers loads the model from the pane and hides column 3.
    qv::showMembers(m_pane, &model, &grid);
    EXPECT_TRUE(grid.isColumnHidden(3)) << "the user id that names a member";
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), u"Middle Initial"_s);
    // With three members, rows 0 to 2 can be reached; 3 and -1 are refused and the current row
    // stays at 2.
    EXPECT_TRUE(qv::moveTo(&grid, &model, 2));
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_FALSE(qv::moveTo(&grid, &model, 3));
    EXPECT_FALSE(qv::moveTo(&grid, &model, -1));
    EXPECT_EQ(grid.currentIndex().row(), 2);

    // 'b' lands on Baker, the only last name starting with that letter.
    EXPECT_TRUE(qv::memberTypeAhead(m_pane, &grid, &model, int('b')));
    EXPECT_EQ(model.data(model.index(grid.currentIndex().row(), 0)).toString(), u"Baker"_s);
    m_pane.close();
    // Once the pane is closed, type-ahead finds nothing.
    EXPECT_FALSE(qv::memberTypeAhead(m_pane, &grid, &model, int('s')));
}

TEST(GroupPaneGrids, TheShownUserComesFromItsLabels)
{
    QLabel last(u"Adams"_s), first(u"Ann"_s), middle(u"Q"_s), subDir(u"QV000002.DIR"_s), id(u"ID2"_s);
    // The labels are read in the order last name, first name, middle initial, folder, id.
    const qv::UserRecord user = qv::shownUser(&last, &first, &middle, &subDir, &id);
    EXPECT_EQ(user.lastName, u"Adams"_s);
    EXPECT_EQ(user.firstName, u"Ann"_s);
    EXPECT_EQ(user.middleInit, u"Q"_s);
    EXPECT_EQ(user.subDir, u"QV000002.DIR"_s);
    EXPECT_EQ(user.userId, u"ID2"_s);
}

TEST_F(GroupPaneGridsTest, UserTypeAheadFindsAUserOnlyWithAUserDatabase)
{
    qv::ListModel model;
    QTableView grid;
    // Without a user database, type-ahead returns false before it looks at the grid.
    EXPECT_FALSE(qv::userTypeAhead(nullptr, &grid, &model, int('b')));

    auto users = qv::UserDatabase::open(m_master, qv::Database::Access::ReadOnly);
    ASSERT_TRUE(users.ok());
    ASSERT_TRUE(model.load(users.value().database(), qv::UserDatabase::allUsersSql()).ok());
    grid.setModel(&model);
    EXPECT_TRUE(qv::userTypeAhead(&users.value(), &grid, &model, int('b')));
    EXPECT_EQ(model.data(model.index(grid.currentIndex().row(), 0)).toString(), u"Baker"_s);
}

TEST_F(GroupPaneGridsTest, AddTakesAUserWithALastNameRemoveTakesTheCurrentMember)
{
    Messages messages;
    // A user with an empty last name is not added, and 227 shows that no message is shown for it.
    qv::addMember(m_pane, &m_list, testUser(QString(), u"Ann"_s, {}, 7), messages.function());
    EXPECT_EQ(memberCount(), 0);
    qv::addMember(m_pane, &m_list, testUser(u"Adams"_s, u"Ann"_s, {}, 2), messages.function());
    qv::addMember(m_pane, &m_list, testUser(u"Baker"_s, u"Ann"_s, {}, 3), messages.function());
    qv::addMember(m_pane, &m_list, testUser(u"Smith"_s, u"Ann"_s, {}, 1), messages.function());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(memberCount(), 3);

    qv::ListModel model;
    const auto refresh = [&] { model.load(*m_pane.database(), qv::GroupPane::memberGridSql()); };
    refresh();
    QTableView grid;
    grid.setModel(&model);
    // Without a current member nothing leaves.
    qv::removeCurrentMember(m_pane, &grid, &model, messages.function(), refresh);
    EXPECT_EQ(memberCount(), 3);

    ASSERT_TRUE(qv::moveTo(&grid, &model, 2));
    // The refresh callback reloads the model; after this removal and the one at 244, Baker is the
    // current member, so the current row stays on a remaining member.
    qv::removeCurrentMember(m_pane, &grid, &model, messages.function(), refresh);
    EXPECT_EQ(memberCount(), 2);
    EXPECT_EQ(model.data(model.index(grid.currentIndex().row(), 0)).toString(), u"Baker"_s);
    ASSERT_TRUE(qv::moveTo(&grid, &model, 0));
    qv::removeCurrentMember(m_pane, &grid, &model, messages.function(), refresh);
    EXPECT_EQ(model.data(model.index(grid.currentIndex().row(), 0)).toString(), u"Baker"_s);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Another workstation's New over the open group's name: a new file, put in place by a rename,
// holding the members given.
void replaceFromAnotherWorkstation(const QString& path, const QList<qv::UserRecord>& members)
{
    auto other = qv::GroupFile::create(path);
    // A failed assertion returns only from this helper; the test's own later checks then fail.
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    for (const qv::UserRecord& user : members)
        ASSERT_TRUE(other.value().add(qv::GroupMember::fromUser(user)).ok());
}

TEST_F(GroupPaneGridsTest, ButtonsOnAGroupReplacedElsewhereShowItAsStoredAndDoNothingElse)
{
    const QString path = m_dir.filePath(u"TEAM.GRP"_s);
    struct Case
    {
        const char* name;
        std::function<qv::PaneFile(Messages&)> press;
    };
    QTableView grid;
    const Case cases[] = {
        {"Add", [&](Messages& m) { return qv::addMember(m_pane, &m_list, testUser(u"Adams"_s, u"Ann"_s, {}, 2), m.function()); }},
        {"Add all", [&](Messages& m) { return qv::addAllMembers(m_pane, &m_list, m_master, m.function()); }},
        {"Remove all", [&](Messages& m) { return qv::removeAllMembers(m_pane, &m_list, qv::Language(), m.function()); }},
        {"Remove", [&](Messages& m) {
             grid.setModel(&m_list);
             EXPECT_TRUE(qv::moveTo(&grid, &m_list, 0));
             return qv::removeCurrentMember(m_pane, &grid, &m_list, m.function(), [] {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens the file, fills it with the three users, shows them, and then swaps in
        // a file that holds only Young.
        ASSERT_TRUE(m_pane.open(path).ok());
        qv::addAllMembers(m_pane, &m_list, m_master, Messages().function());
        m_list.load(*m_pane.database(), qv::GroupPane::memberGridSql());
        replaceFromAnotherWorkstation(path, {testUser(u"Young"_s, u"Yves"_s, {}, 9)});

        Messages messages;
        // The button does not carry out its action: the pane reopens the file that is now at the
        // path, and the stored members stay exactly one, Young.
        EXPECT_EQ(c.press(messages), qv::PaneFile::Reopened);
        EXPECT_EQ(messages.shown,
                  QStringList{u"TEAM.GRP was replaced on another workstation; it is shown again as stored."_s});
        ASSERT_TRUE(m_pane.isOpen());
        // After the reopen, the pane sees the new file as its own and no longer reports a change.
        EXPECT_EQ(m_pane.fileChange(), qv::GroupFileChange::None);
        auto stored = qv::GroupFile::open(path, qv::Database::Access::ReadOnly);
        ASSERT_TRUE(stored.ok());
        const auto members = stored.value().members();
        ASSERT_EQ(members->size(), 1);
        EXPECT_EQ(members->first().lastName, u"Young"_s);
        EXPECT_EQ(memberCount(), 1);
        m_list.clear();
        m_pane.close();
    }
}

TEST_F(GroupPaneGridsTest, AGroupRemovedElsewhereClosesThePane)
{
    m_list.load(*m_pane.database(), qv::GroupPane::memberGridSql());
    // The file is deleted while the pane still holds it open.
    ASSERT_TRUE(QFile::remove(m_dir.filePath(u"TEAM.GRP"_s)));
    Messages messages;
    EXPECT_EQ(qv::addMember(m_pane, &m_list, testUser(u"Adams"_s, u"Ann"_s, {}, 2), messages.function()),
              qv::PaneFile::Closed);
    EXPECT_EQ(messages.shown,
              QStringList{u"TEAM.GRP was removed on another workstation; no group file is open now."_s});
    EXPECT_FALSE(m_pane.isOpen());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"TEAM.GRP"_s)));
}

TEST_F(GroupPaneGridsTest, AGroupReplacedWhileAButtonWritesIsToldByItsIdentityNotTheEnginesWords)
{
    // Replaced after the check before the action: the engine refuses the write to the old file,
    // and the pane still says what happened in the user's words.
    const QString path = m_dir.filePath(u"TEAM.GRP"_s);
    Messages messages;
    // The file is replaced inside the action, after runOnOpenFile's check, so the add goes to the
    // old file and fails; the message still comes from comparing the file's identity.
    const qv::PaneFile file = qv::runOnOpenFile(m_pane, &m_list, messages.function(), [&] {
        replaceFromAnotherWorkstation(path, {});
        return m_pane.add(testUser(u"Adams"_s, u"Ann"_s, {}, 2));
    });
    EXPECT_EQ(file, qv::PaneFile::Reopened);
    EXPECT_EQ(messages.shown,
              QStringList{u"TEAM.GRP was replaced on another workstation; it is shown again as stored."_s});
    EXPECT_EQ(memberCount(), 0);

    // Replaced by something that is no group file: said so, and the pane closed.
    QFile::remove(path);
    // A file at the group's name that is no database, so the reopen itself fails.
    writeNotAGroup(path);
    messages.shown.clear();
    EXPECT_EQ(qv::addMember(m_pane, &m_list, testUser(u"Adams"_s, u"Ann"_s, {}, 2), messages.function()),
              qv::PaneFile::Closed);
    ASSERT_EQ(messages.shown.size(), 1);
    // Only the start of the message is fixed; the open error's own text follows it.
    EXPECT_TRUE(messages.shown[0].startsWith(u"TEAM.GRP was replaced on another workstation and cannot be opened: "_s))
        << messages.shown[0].toStdString();
    EXPECT_FALSE(m_pane.isOpen());
}

} // namespace
