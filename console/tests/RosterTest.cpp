#include "Roster.h"

#include "ConsoleFixture.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

using test::ConsoleFixture;

TEST(RosterNames, DisplayNameForms)
{
    struct Case
    {
        QString first, middle, last, caption, deletion;
    };
    const Case cases[] = {
        {u"John"_s, u"Q"_s, u"Smith"_s, u"John Q. Smith"_s, u"John Q. Smith"_s},
        {u" John "_s, u" "_s, u"Smith "_s, u"John Smith"_s, u"John Smith"_s},
        {QString(), u"Q"_s, u"Smith"_s, u"Q. Smith"_s, u" Q. Smith"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserDisplayName(c.first, c.middle, c.last, DisplayNameForm::Caption), c.caption);
        EXPECT_EQ(UserDisplayName(c.first, c.middle, c.last, DisplayNameForm::Deletion), c.deletion);
    }
}

TEST(RosterSort, OrderCycleAndColumns)
{
    EXPECT_EQ(nextSortOrder(QString()), u" DESC"_s);
    EXPECT_EQ(nextSortOrder(u" DESC"_s), u" ASC"_s);
    EXPECT_EQ(nextSortOrder(u" ASC"_s), u" DESC"_s);
    const std::pair<int, QString> columns[] = {
        {0, u"Last_Name"_s}, {1, u"Last_Name"_s}, {2, u"Middle_Init"_s}, {3, u"First_Name"_s},
        {4, u"Sub_Dir"_s},   {5, u"User_Id"_s},   {7, u"Last_Name"_s}};
    for (const auto& [column, name] : columns)
        EXPECT_EQ(sortColumnName(column), name) << column;
}

TEST(RosterFolders, UserFolderOfDirAcceptsOnlyTheFoldersOfUsers)
{
    const QString net = u"/net/"_s;
    EXPECT_EQ(userFolderOfDir(net, u"QV000012.DIR"_s).value_or(QString()), u"/net/QV000012.DIR"_s);
    EXPECT_EQ(userFolderOfDir(net, u"001000\\QV001001.DIR"_s).value_or(QString()),
              u"/net/001000/QV001001.DIR"_s);
    for (const QString& bad : {u""_s, u"..\\QV000001.DIR"_s, u"QV001001.DIR"_s, u"002000\\QV001001.DIR"_s,
                               u"QVABCDEF.DIR"_s, u"/etc"_s})
        EXPECT_FALSE(userFolderOfDir(net, bad).has_value()) << bad.toStdString();
}

class RosterDeletion : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        QList<qv::UserRecord> slots = users(3);
        slots[1].firstName.clear();
        slots[1].middleInit = u"Q"_s;
        slots[1].lastName = u"Smith"_s;
        ASSERT_TRUE(network->writeUsers(slots).ok());
        auto db = qv::UserDatabase::open(network->masterPath());
        ASSERT_TRUE(db.ok());
        m_db.emplace(std::move(db.value()));
        // User 2's folder: two files, a sub-folder with a file; user 3's folder keeps its file.
        writeFile(network->userFolder(2) + u"LAST.INI"_s, {u"[MAIN]"_s});
        writeFile(network->userFolder(2) + u"20020313.QVL"_s, {u"x"_s});
        writeFile(network->userFolder(2) + u"Keep/inner.txt"_s, {u"x"_s});
        writeFile(network->userFolder(3) + u"LAST.INI"_s, {u"[MAIN]"_s});
    }

    qv::UserRecord user(int number)
    {
        for (const qv::UserRecord& r : m_db->users(qv::UserOrder::SubDir).value())
            if (r.userNumber() == number)
                return r;
        return {};
    }

    ResetRow resetInDatabase()
    {
        return [this](const qv::UserRecord& free) -> qv::Status { return m_db->updateSlot(free); };
    }

    QStringList notes() const
    {
        const auto lines = qv::readTextLines(network->netDir() + u"QVNOTES.TXT"_s);
        return lines ? lines.value() : QStringList();
    }

    std::optional<qv::UserDatabase> m_db;
};

TEST_F(RosterDeletion, EmptiesOnlyThatUsersFolderAndWritesTheNotes)
{
    const DeletionResult result = deleteUser(user(2), network->netDir(), context.now(), resetInDatabase());
    ASSERT_TRUE(result.reset.ok());
    EXPECT_EQ(result.filesDeleted, 2);
    EXPECT_TRUE(result.notes.ok());

    EXPECT_TRUE(qv::listFiles(network->userFolder(2)).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(network->userFolder(2) + u"Keep/inner.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(network->userFolder(3) + u"LAST.INI"_s));

    const qv::UserRecord freed = user(2);
    EXPECT_EQ(freed.lastName, qv::FreeSlotLastName);
    EXPECT_EQ(freed.userId, u"QV000002"_s);
    EXPECT_EQ(freed.firstName, QString());
    EXPECT_EQ(notes(),
              (QStringList{u"User Entry: 03-14-02 09:05 -- CVT user deletion:  Q. Smith (QV000002.DIR)"_s,
                           u" "_s}));
}

// The notes log's disk takes the first of the two deletion lines but not the second: the log is cut
// back to what it held, and the failure names it with the system's reason.
TEST_F(RosterDeletion, NotesThatDoNotFitLeaveTheLogAtItsOldLength)
{
    const QString log = network->netDir() + u"QVNOTES.TXT"_s;
    const QByteArray before = QByteArray("User Entry: 01-02-02 08:00 -- earlier note\r\n").repeated(4);
    qv::test::writeBytes(log, before);
    const qsizetype firstLine =
        qsizetype(QByteArray("User Entry: 03-14-02 09:05 -- CVT user deletion:  Q. Smith (QV000002.DIR)\r\n").size());

    const qv::UserRecord smith = user(2);
    const QString said = qv::test::runWithFileSizeLimit(rlim_t(before.size() + firstLine + 1), [&] {
        const DeletionResult result =
            deleteUser(smith, network->netDir(), context.now(), [](const qv::UserRecord&) { return qv::Status(); });
        return result.notes.ok() ? u"noted"_s : result.notes.error();
    });
    EXPECT_EQ(said, u"Cannot append to "_s + log + u": File too large"_s);
    EXPECT_EQ(qv::test::readBytes(log), before);
}

TEST_F(RosterDeletion, FailedResetDeletesNothing)
{
    const DeletionResult result =
        deleteUser(user(2), network->netDir(), context.now(),
                   [](const qv::UserRecord&) { return qv::Status::failure(u"locked"_s); });
    EXPECT_FALSE(result.reset.ok());
    EXPECT_EQ(qv::listFiles(network->userFolder(2)).size(), 2);
    EXPECT_TRUE(notes().isEmpty());
}

TEST_F(RosterDeletion, FreeSlotAndForeignFoldersAreLeftAlone)
{
    ASSERT_TRUE(deleteUser(user(2), network->netDir(), context.now(), resetInDatabase()).reset.ok());
    writeFile(network->userFolder(2) + u"LAST.INI"_s, {u"[MAIN]"_s});
    const DeletionResult again = deleteUser(user(2), network->netDir(), context.now(), resetInDatabase());
    EXPECT_TRUE(again.alreadyFree);
    EXPECT_TRUE(QFileInfo::exists(network->userFolder(2) + u"LAST.INI"_s));
    EXPECT_EQ(notes().size(), 2);

    // A Sub_Dir that names no user folder resets the row and deletes no file.
    writeFile(network->netDir() + u"keep.txt"_s);
    qv::UserRecord odd = user(3);
    odd.subDir = u".."_s;
    const DeletionResult result = deleteUser(odd, network->netDir(), context.now(), resetInDatabase());
    EXPECT_TRUE(result.reset.ok());
    EXPECT_EQ(result.filesDeleted, 0);
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"keep.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(network->masterPath()));
}

TEST_F(RosterDeletion, FindUserSubDirByIdIgnoringCase)
{
    QList<qv::UserRecord> slots = users(1002);
    slots[1000].userId = u"AB001001"_s;
    QFile::remove(network->masterPath());
    m_db.reset();
    ASSERT_TRUE(qv::createMasterDatabase(network->netDir(), slots).ok());
    EXPECT_EQ(FindUserSubDir(network->masterPath(), u"ab001001"_s).value_or(QString()),
              u"001000\\QV001001.DIR"_s);
    EXPECT_FALSE(FindUserSubDir(network->masterPath(), u"ab'001"_s).has_value());
    EXPECT_FALSE(FindUserSubDir(network->netDir() + u"NONE.MDB"_s, u"ID0001"_s).has_value());
}

} // namespace
} // namespace corvanta
