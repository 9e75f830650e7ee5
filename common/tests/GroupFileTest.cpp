/*
 * Tests a group file, a database of members that each hold a last name, a middle part, a first
 * name, a folder name and a user id. Each test works in a fresh temporary folder and creates its
 * groups through the fixture's create helper. The first suite checks naming, replacing an existing
 * group, keeping the old group when a create fails, member rules, adding users, removing members
 * and the open errors. The second suite checks how a result group's name is turned into a path
 * inside the network folder and how that group is written whole.
 */
#include "common/GroupFile.h"

#include "common/UserDatabase.h"
#include "tests/support/DatabaseWriteFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::GroupFile;
using qv::GroupMember;

namespace {

// The second field is left empty, so every member made here shows how the group fills an empty
// name part; the folder name is the same for all.
GroupMember member(const QString& last, const QString& first, const QString& id)
{
    return {last, QString(), first, u"QV000001.DIR"_s, id};
}

// The names come back in the order members() gives, which the tests show is by last name: Adams
// comes before Smith even when Smith was added first.
QStringList lastNames(GroupFile& group)
{
    QStringList names;
    for (const GroupMember& m : group.members().value())
        names << m.lastName;
    return names;
}

class GroupFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // EXPECT rather than ASSERT is used because a fatal assertion cannot return from a
    // value-returning helper; a failure prints the error and the test goes on.
    GroupFile create(const QString& name)
    {
        auto group = GroupFile::create(path(name));
        EXPECT_TRUE(group.ok()) << group.error().toStdString();
        // Moving out of the result hands the open file to the caller.
        return std::move(group).value();
    }

    // QTemporaryDir deletes the folder and every file in it when the fixture is destroyed, so no
    // test sees another's groups.
    QTemporaryDir m_dir;
};

// Only the last path part counts: "qv.net" and "My.Data" are folder names, so ".GRP" is still
// added. Any existing extension, ".grp" or ".txt", is kept as it is.
TEST_F(GroupFileTest, ExtensionIsAddedOnlyWhenTheFileNameHoldsNoDot)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {u"/net/Team"_s, u"/net/Team.GRP"_s},
        {u"/net/Team.grp"_s, u"/net/Team.grp"_s},
        {u"/home/qv.net/Team"_s, u"/home/qv.net/Team.GRP"_s},
        {u"C:\\My.Data\\Team"_s, u"C:\\My.Data\\Team.GRP"_s},
        {u"/net/Team.txt"_s, u"/net/Team.txt"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupFile::withExtension(c.in), c.out) << c.in.toStdString();

    // create applies the same rule, so "Team" becomes Team.GRP on disk.
    create(u"Team"_s);
    EXPECT_TRUE(QFileInfo::exists(path(u"Team.GRP"_s)));
}

TEST_F(GroupFileTest, CreatingOverAGroupGivesAnEmptyGroup)
{
    {
        // The inner scope closes the first group before a new one is created over it.
        GroupFile group = create(u"Team.GRP"_s);
        ASSERT_TRUE(group.add(member(u"Smith"_s, u"Ann"_s, u"AS1"_s)));
    }
    GroupFile group = create(u"Team.GRP"_s);
    EXPECT_EQ(group.memberCount().value(), 0);
    // The new file is a whole group file: members can be added at once.
    EXPECT_TRUE(group.add(member(u"Jones"_s, u"Bo"_s, u"BJ1"_s)));
}

TEST_F(GroupFileTest, AFailedCreateKeepsTheOldGroup)
{
    {
        GroupFile group = create(u"Team.GRP"_s);
        ASSERT_TRUE(group.add(member(u"Smith"_s, u"Ann"_s, u"AS1"_s)));
    }
    // The new file cannot be written (the disk is full), so it cannot take the old one's place:
    // the create fails and the old group stays whole.
    {
        // For the lifetime of `full`, writes to Team.GRP fail with ENOSPC; "Team" resolves to that
        // same name.
        const qv::test::DatabaseWriteFault full(qv::WriteStep::Write, ENOSPC, u"Team.GRP"_s);
        EXPECT_FALSE(GroupFile::create(path(u"Team"_s)).ok());
    }
    // A missing parent folder must also fail without touching the existing group.
    EXPECT_FALSE(GroupFile::create(m_dir.path() + u"/missing/Team"_s).ok());
    // Hidden files are listed too, so this also shows that no half-written file is left beside the
    // group.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Team.GRP"_s});
    auto old = GroupFile::open(path(u"Team.GRP"_s));
    ASSERT_TRUE(old.ok());
    EXPECT_EQ(old.value().memberCount().value(), 1);
}

TEST_F(GroupFileTest, MembersAreUniqueAndBlanksFillEmptyNameParts)
{
    GroupFile group = create(u"Team"_s);
    ASSERT_TRUE(group.add(member(u"Smith"_s, QString(), u"AS1"_s)));
    // User ids compare without regard to case, so "as1" clashes with "AS1" and is reported as a
    // duplicate key, not as a plain failure.
    const qv::DbStatus again = group.add(member(u"Smith"_s, u"Ann"_s, u"as1"_s));
    EXPECT_TRUE(again.isDuplicateKey()) << again.error().toStdString();
    EXPECT_FALSE(group.add(member(u"z-Free Slot"_s, QString(), u"QV000002"_s)));
    // An empty last name is refused, unlike an empty first or middle part.
    EXPECT_FALSE(group.add(member(u""_s, u"Nameless"_s, u"X1"_s)));

    const auto members = group.members().value();
    ASSERT_EQ(members.size(), 1);
    // Both empty name parts are stored as a single space.
    EXPECT_EQ(members.first().firstName, u" "_s);
    EXPECT_EQ(members.first().middleInit, u" "_s);
}

TEST_F(GroupFileTest, AddAllSkipsFreeSlotsAndMembers)
{
    GroupFile group = create(u"Team"_s);
    ASSERT_TRUE(group.add(member(u"Smith"_s, u"Ann"_s, u"AS1"_s)));
    const QList<qv::UserRecord> users = {
        {1, u"Smith"_s, u"Q"_s, u"Ann"_s, u"QV000001.DIR"_s, u"AS1"_s},
        {2, qv::FreeSlotLastName, {}, {}, u"QV000002.DIR"_s, u"QV000002"_s},
        {3, u"Adams"_s, {}, u"Al"_s, u"QV000003.DIR"_s, u"AA3"_s},
    };
    // Of the three users, AS1 is already a member and slot 2 is a free slot, so only Adams is
    // added and the count is 1.
    auto added = group.addAll(users);
    ASSERT_TRUE(added.ok()) << added.error().toStdString();
    EXPECT_EQ(added.value(), 1);
    EXPECT_EQ(lastNames(group), (QStringList{u"Adams"_s, u"Smith"_s}));
}

TEST_F(GroupFileTest, RemoveAndRemoveAll)
{
    GroupFile group = create(u"Team"_s);
    for (const auto& m : {member(u"Smith"_s, u"Ann"_s, u"AS1"_s), member(u"Jones"_s, u"Bo"_s, u"BJ1"_s),
                          member(u"Adams"_s, u"Al"_s, u"AA1"_s)})
        ASSERT_TRUE(group.add(m));
    // Removal matches the id without regard to case; the second remove fails because BJ1 is
    // already gone.
    ASSERT_TRUE(group.remove(u"bj1"_s));
    EXPECT_EQ(lastNames(group), (QStringList{u"Adams"_s, u"Smith"_s}));
    EXPECT_FALSE(group.remove(u"BJ1"_s));
    ASSERT_TRUE(group.removeAll());
    EXPECT_EQ(group.memberCount().value(), 0);
    // removeAll empties the table but keeps the file.
    EXPECT_TRUE(QFileInfo::exists(group.path()));
}

TEST_F(GroupFileTest, OpeningSaysWhatIsWrong)
{
    QFile text(path(u"notes.grp"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // 2048 bytes of text, so the file exists but cannot be read as a database.
    text.write(QByteArray(2048, 'x'));
    text.close();
    // A user database has no Members table, so it is not a group file.
    ASSERT_TRUE(qv::UserDatabase::create(path(u"users.grp"_s)).ok());
    {
        auto other = qv::Database::create(path(u"half.grp"_s));
        // This table has a Members table but lacks Middle_Init, so opening it must fail on the
        // missing field.
        ASSERT_TRUE(other.value().exec(u"CREATE TABLE Members (Last_Name TEXT, User_Id TEXT)"_s));
    }

    const struct
    {
        QString file, says;
    } cases[] = {
        {u"missing.grp"_s, u"does not exist"_s},
        {u"notes.grp"_s, u"not a database"_s},
        {u"users.grp"_s, u"no table Members"_s},
        {u"half.grp"_s, u"no field Middle_Init"_s},
    };
    for (const auto& c : cases) {
        auto group = GroupFile::open(path(c.file));
        ASSERT_FALSE(group.ok()) << c.file.toStdString();
        EXPECT_TRUE(group.error().contains(c.says)) << group.error().toStdString();
    }
    // A failed open does not create the file it could not find.
    EXPECT_FALSE(QFileInfo::exists(path(u"missing.grp"_s)));
}

} // namespace

namespace {

class ResultGroupTest : public GroupFileTest
{
protected:
    // The trailing slash matches the folder form that resultGroupPath is given.
    QString netDir() const { return m_dir.path() + u'/'; }
};

TEST_F(ResultGroupTest, NamesThatLeaveTheNetworkFolderAreRefused)
{
    // The refused names are empty, blank-only, parent references, either kind of separator and a
    // drive-relative name; any of them could point outside the folder.
    for (const QString& bad :
         {u""_s, u"   "_s, u"../Team"_s, u"sub/Team"_s, u"sub\\Team"_s, u".."_s, u"C:Team"_s})
        EXPECT_FALSE(qv::resultGroupPath(netDir(), bad).ok()) << bad.toStdString();
    // Used as typed, trimmed, blanks inside kept, ".Grp" added even after an extension.
    EXPECT_EQ(qv::resultGroupPath(netDir(), u"  My Team.grp "_s).value(), netDir() + u"My Team.grp.Grp"_s);
    // CreateResultGroupFile applies the same check and writes nothing outside the folder.
    EXPECT_FALSE(qv::CreateResultGroupFile(netDir(), u"../Escaped"_s, {member(u"A"_s, u"B"_s, u"1"_s)}).ok());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"../Escaped.Grp"_s)));
}

TEST_F(ResultGroupTest, WrittenWholeWithEachUserOnceReplacingAGroupOfThatName)
{
    {
        GroupFile old = create(u"Team.GRP"_s);
        ASSERT_TRUE(old.add(member(u"Old"_s, u"Member"_s, u"OLD"_s)));
    }
    // The same user is listed twice, and Jones has an empty first name.
    ASSERT_TRUE(qv::CreateResultGroupFile(netDir(), u"team"_s,
                                          {member(u"Smith"_s, u"Ann"_s, u"AS1"_s),
                                           member(u"Jones"_s, u""_s, u"BJ1"_s),
                                           member(u"Smith"_s, u"Ann"_s, u"AS1"_s)})
                    .ok());
    // The existing Team.GRP was found without regard to case and replaced.
    auto group = GroupFile::open(path(u"Team.GRP"_s));
    ASSERT_TRUE(group.ok());
    // Table order is the order of writing, so Smith comes first and the second AS1 is left out,
    // giving 2 rows; Jones' first name was filled with a space.
    const auto members = group.value().membersInTableOrder().value();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].lastName, u"Smith"_s);
    EXPECT_EQ(members[1].firstName, u" "_s);
}

TEST_F(ResultGroupTest, AFailedWriteKeepsTheOldGroup)
{
    {
        GroupFile old = create(u"Team.Grp"_s);
        ASSERT_TRUE(old.add(member(u"Old"_s, u"Member"_s, u"OLD"_s)));
    }
    // A 31-character last name makes the write fail after Smith has gone in.
    const QString tooLong(31, u'x');
    const qv::Status made = qv::CreateResultGroupFile(
        netDir(), u"Team"_s, {member(u"Smith"_s, u"Ann"_s, u"AS1"_s), member(tooLong, u"B"_s, u"X"_s)});
    ASSERT_FALSE(made.ok());
    // The error names the existing file as it is spelled on disk, found from "Team".
    EXPECT_TRUE(made.error().contains(u"Team.Grp"_s)) << made.error().toStdString();
    auto group = GroupFile::open(path(u"Team.Grp"_s));
    // The old group is unchanged, so the failed write left no partial result.
    EXPECT_EQ(lastNames(group.value()), QStringList{u"Old"_s});
}

} // namespace
