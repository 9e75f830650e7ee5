/*
 * Tests a group pane, which keeps at most one group file open and changes its members from user
 * records. In SetUp each test gets a master user database with five slots, the third of them free.
 * memberIds reopens the pane's file read-only, so the checks look at what is on disk, not at the
 * pane's own state. The tests cover create, open, add, addAll, remove, removeAll, close and
 * typeAheadRow, and what each does when the pane is closed or the file is wrong.
 */
#include "common/GroupPane.h"

#include "common/TextFile.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"
#include "tests/support/TestUsers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::GroupPane;
using qv::test::testUser;

namespace {

class GroupPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_master = path(u"MASTER.MDB"_s);
        auto users = qv::UserDatabase::create(m_master);
        ASSERT_TRUE(users.ok());
        // Slots are appended in list order, so user n gets id "IDn", as the expected ids show.
        for (const qv::UserRecord& r : m_users)
            ASSERT_TRUE(users.value().appendSlot(r).ok());
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QStringList memberIds(GroupPane& pane)
    {
        // Read-only access lets the file be read while the pane still holds it open.
        auto file = qv::GroupFile::open(pane.path(), qv::Database::Access::ReadOnly);
        EXPECT_TRUE(file.ok());
        QStringList ids;
        for (const qv::GroupMember& m : file.value().members().value())
            ids.append(m.userId);
        return ids;
    }

    QTemporaryDir m_dir;
    QString m_master;
    // Index 1 has no first or middle name and index 2 is a free slot; the tests pick users by
    // these indexes.
    const QList<qv::UserRecord> m_users = {
        testUser(u"Smith"_s, u"John"_s, u"Q"_s, 1),
        testUser(u"adams"_s, {}, {}, 2),
        qv::UserRecord::freeSlot(3),
        testUser(u"O'Brien"_s, u"Pat"_s, {}, 4),
        testUser(u"Baker"_s, u"Bea"_s, u"B"_s, 5),
    };
};

TEST_F(GroupPaneTest, CreateAddsTheExtensionAndStartsEmpty)
{
    GroupPane pane;
    ASSERT_TRUE(pane.create(path(u"Team"_s)).ok());
    EXPECT_TRUE(pane.isOpen());
    // The ".GRP" extension is added when the name has none.
    EXPECT_TRUE(pane.path().endsWith(u"Team.GRP"_s)) << pane.path().toStdString();
    ASSERT_TRUE(pane.add(m_users[0]).ok());
    EXPECT_EQ(memberIds(pane), QStringList{u"ID1"_s});

    // The same name again, while it is open: closed, then replaced by an empty group.
    ASSERT_TRUE(pane.create(path(u"Team"_s)).ok());
    EXPECT_TRUE(memberIds(pane).isEmpty());
}

TEST_F(GroupPaneTest, AFailedCreateLeavesThePaneClosed)
{
    GroupPane pane;
    ASSERT_TRUE(pane.create(path(u"First.GRP"_s)).ok());
    // Unlike a failed open, a failed create leaves no group open, not even First.GRP.
    EXPECT_FALSE(pane.create(path(u"no/such/folder/Team"_s)).ok());
    EXPECT_FALSE(pane.isOpen());
    EXPECT_TRUE(pane.path().isEmpty());
}

TEST_F(GroupPaneTest, OpeningAFileThatIsNoGroupFileSaysSoAndKeepsTheOpenOne)
{
    GroupPane pane;
    ASSERT_TRUE(pane.create(path(u"Good.GRP"_s)).ok());
    ASSERT_TRUE(qv::writeTextLines(path(u"Notes.GRP"_s), {u"not a database"_s}).ok());

    // The three files are a text file, the master user database and a file that does not exist.
    // Each error must name the file, and Good.GRP stays open through all of them.
    const QString others[] = {path(u"Notes.GRP"_s), m_master, path(u"Missing.GRP"_s)};
    for (const QString& other : others) {
        qv::Status opened = pane.open(other);
        EXPECT_FALSE(opened.ok()) << other.toStdString();
        EXPECT_TRUE(opened.error().contains(other)) << opened.error().toStdString();
        EXPECT_TRUE(pane.isOpen());
        EXPECT_TRUE(pane.path().endsWith(u"Good.GRP"_s));
    }
    GroupPane closed;
    // A closed pane stays closed when an open fails.
    EXPECT_FALSE(closed.open(m_master).ok());
    EXPECT_FALSE(closed.isOpen());
}

TEST_F(GroupPaneTest, AddSkipsFreeSlotsAndMembersAndBlanksEmptyNames)
{
    GroupPane pane;
    // Adding needs an open group.
    EXPECT_FALSE(pane.add(m_users[0]).ok());
    ASSERT_TRUE(pane.create(path(u"Team"_s)).ok());

    // The free slot is accepted but adds nothing. A second add of adams also succeeds without a
    // second row, unlike GroupFile::add, which reports a duplicate key.
    EXPECT_TRUE(pane.add(m_users[2]).ok());
    EXPECT_TRUE(pane.add(m_users[1]).ok());
    EXPECT_TRUE(pane.add(m_users[1]).ok());
    EXPECT_EQ(memberIds(pane), QStringList{u"ID2"_s});

    auto file = qv::GroupFile::open(pane.path(), qv::Database::Access::ReadOnly);
    // value(0) gives the first member, adams, whose empty name parts were stored as spaces.
    const qv::GroupMember adams = file.value().members().value().value(0);
    EXPECT_EQ(adams.firstName, u" "_s);
    EXPECT_EQ(adams.middleInit, u" "_s);
}

TEST_F(GroupPaneTest, AddAllRemoveAndRemoveAllChangeMembers)
{
    GroupPane pane;
    ASSERT_TRUE(pane.create(path(u"Team"_s)).ok());
    ASSERT_TRUE(pane.add(m_users[4]).ok());

    auto added = pane.addAll(m_master);
    ASSERT_TRUE(added.ok()) << added.error().toStdString();
    // Of the five slots, Baker is already a member and slot 3 is free, so 3 are added.
    EXPECT_EQ(added.value(), 3);
    // The order is by last name without regard to case: lowercase "adams" comes before Baker.
    EXPECT_EQ(memberIds(pane), (QStringList{u"ID2"_s, u"ID5"_s, u"ID4"_s, u"ID1"_s}));

    // The id matches without regard to case, so "id4" removes O'Brien.
    ASSERT_TRUE(pane.remove(u"id4"_s).ok());
    EXPECT_EQ(memberIds(pane), (QStringList{u"ID2"_s, u"ID5"_s, u"ID1"_s}));

    ASSERT_TRUE(pane.removeAll().ok());
    EXPECT_TRUE(memberIds(pane).isEmpty());
    EXPECT_TRUE(QFile::exists(pane.path()));

    // A master file that does not exist makes addAll fail.
    EXPECT_FALSE(pane.addAll(path(u"none.mdb"_s)).ok());
    pane.close();
    EXPECT_FALSE(pane.isOpen());
    // After close, removeAll and typeAheadRow fail instead of acting on the last file.
    EXPECT_FALSE(pane.removeAll().ok());
    EXPECT_FALSE(pane.typeAheadRow(u"a"_s).ok());
}

TEST_F(GroupPaneTest, TypeAheadFindsTheFirstNameAtOrAfterTheText)
{
    GroupPane pane;
    ASSERT_TRUE(pane.create(path(u"Team"_s)).ok());
    ASSERT_TRUE(pane.addAll(m_master).ok());
    auto users = qv::UserDatabase::open(m_master, qv::Database::Access::ReadOnly);
    ASSERT_TRUE(users.ok());

    // All users by last name: adams, Baker, O'Brien, Smith, z-...; members without the free slot.
    struct Case
    {
        QString text;
        std::optional<int> allUsers;
        std::optional<int> members;
    };
    // Rows are 0-based within each sorted list, and the letter case of the text does not matter.
    // "t" finds the free slot at row 4 among all users but no member, since Smith sorts before
    // "t". Text that sorts before every name gives row 0, and that includes quotes and SQL words,
    // which are compared as plain text. "zz" finds nothing in either list.
    const Case cases[] = {
        {u"b"_s, 1, 1},
        {u"B"_s, 1, 1},
        {u"o'"_s, 2, 2},
        {u"'"_s, 0, 0},
        {u"\r"_s, 0, 0},
        {u" "_s, 0, 0},
        {u"t"_s, 4, std::nullopt},
        {u"zz"_s, std::nullopt, std::nullopt},
        {u"' OR 1=1 --"_s, 0, 0},
    };
    for (const Case& c : cases) {
        auto all = users.value().typeAheadRow(c.text);
        auto members = pane.typeAheadRow(c.text);
        // Both look-ups must succeed before their rows are compared.
        ASSERT_TRUE(all.ok() && members.ok()) << c.text.toStdString();
        EXPECT_EQ(all.value(), c.allUsers) << c.text.toStdString();
        EXPECT_EQ(members.value(), c.members) << c.text.toStdString();
    }
}

} // namespace
