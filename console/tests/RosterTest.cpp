/*
 * Tests the roster's pure helpers (display names, sort order and column, user folder paths) and,
 * through the RosterDeletion fixture, deleteUser against a small network on disk. Each deletion
 * test passes a reset callback that either writes the freed row back to the master database or
 * only records it, then checks the returned DeletionResult: the reset status, the folder outcome
 * (count deleted, refusal, kept), the notes status and the texts built from them.
 * FailedResetDeletesNothing shows that a failed reset stops everything else, so neither files nor
 * notes are touched.
 */
#include "Roster.h"

#include "ConsoleFixture.h"
#include "common/files/FileIdentity.h"
#include "common/files/Paths.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PipeDeadline.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

using test::ConsoleFixture;

// Caption and Deletion differ only when the first name is empty: the Deletion form keeps a leading
// space (" Q. Smith"). Names are trimmed and a blank middle initial is dropped, as in the second
// case.
TEST(RosterNames, DisplayNameForms)
{
    struct Case
    {
        // Inputs, then the expected text for each of the two forms.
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
    // The order cycles: no order gives DESC, DESC gives ASC, ASC gives DESC again.
    EXPECT_EQ(nextSortOrder(QString()), u" DESC"_s);
    EXPECT_EQ(nextSortOrder(u" DESC"_s), u" ASC"_s);
    EXPECT_EQ(nextSortOrder(u" ASC"_s), u" DESC"_s);
    // Columns 0, 1 and 7 all map to Last_Name; 7 lies past the named columns.
    const std::pair<int, QString> columns[] = {
        {0, u"Last_Name"_s}, {1, u"Last_Name"_s}, {2, u"Middle_Init"_s}, {3, u"First_Name"_s},
        {4, u"Sub_Dir"_s},   {5, u"User_Id"_s},   {7, u"Last_Name"_s}};
    for (const auto& [column, name] : columns)
        EXPECT_EQ(sortColumnName(column), name) << column;
}

TEST(RosterFolders, UserFolderOfDirAcceptsOnlyTheFoldersOfUsers)
{
    // NETDIR ends in a slash, so the folder is joined to it directly.
    const QString net = u"/net/"_s;
    EXPECT_EQ(userFolderOfDir(net, u"QV000012.DIR"_s).value_or(QString()), u"/net/QV000012.DIR"_s);
    // A backslash in Sub_Dir becomes a slash. User 1001 is accepted only under its thousand folder
    // 001000, so "QV001001.DIR" at the top and "002000\QV001001.DIR" are both refused, as are
    // empty, parent-relative, non-numeric and absolute names.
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
        // Index 1 is user 2, who loses the first name; the deletion form then reads " Q. Smith",
        // which the notes line shows after "deletion: " as two spaces.
        QList<qv::UserRecord> slots = users(3);
        slots[1].firstName.clear();
        slots[1].middleInit = u"Q"_s;
        slots[1].lastName = u"Smith"_s;
        ASSERT_TRUE(network->writeUsers(slots).ok());
        auto db = qv::UserDatabase::open(network->masterPath());
        ASSERT_TRUE(db.ok());
        // The database stays open across the test so that user() can read rows back after a
        // deletion.
        m_db.emplace(std::move(db.value()));
        // User 2's folder: two files, a sub-folder with a file; user 3's folder keeps its file.
        writeFile(network->userFolder(2) + u"LAST.INI"_s, {u"[MAIN]"_s});
        // Only two of user 2's files sit at the top of the folder; FailedResetDeletesNothing
        // counts those two, and Keep/inner.txt lies below them.
        writeFile(network->userFolder(2) + u"20020313.QVL"_s, {u"x"_s});
        writeFile(network->userFolder(2) + u"Keep/inner.txt"_s, {u"x"_s});
        writeFile(network->userFolder(3) + u"LAST.INI"_s, {u"[MAIN]"_s});
    }

    // Scans every row and matches on the user number; it gives a default record when no row
    // matches. Tests call it after deleteUser to read the freed row.
    qv::UserRecord user(int number)
    {
        for (const qv::UserRecord& r : m_db->users(qv::UserOrder::SubDir).value())
            if (r.userNumber() == number)
                return r;
        return {};
    }

    qv::SiteDatabases site() const
    {
        // The site's databases are looked up inside NETDIR under the name MASTER.MDB.
        return qv::SiteDatabases::inNetwork(network->netDir(), u"MASTER.MDB"_s);
    }

    ResetRow resetInDatabase()
    {
        // Writes the freed row into the open database, so the deletion really frees the slot.
        return [this](const qv::UserRecord& free) -> qv::Status { return m_db->updateSlot(free); };
    }

    QStringList notes() const
    {
        // A log that is missing or unreadable reads as no lines, which is how
        // FailedResetDeletesNothing sees that no note was written.
        const auto lines = qv::readTextLines(network->netDir() + u"QVNOTES.TXT"_s, qv::NotesLogBound);
        return lines ? lines.value() : QStringList();
    }

    std::optional<qv::UserDatabase> m_db;
};

// Inside the user's own folder a link to a file goes as a name and its target keeps its bytes; a
// link to a folder, a named pipe and a sub-folder stay, and nothing is followed.
TEST_F(RosterDeletion, EmptiesOnlyThatUsersFolderAndWritesTheNotes)
{
    const QString folder = network->userFolder(2);
    const QString master = network->masterPath();
    const auto masterIdentity = qv::fileIdentity(master);
    // This symbolic link, the hard link below, the link to user 3's folder and the pipe all sit
    // inside user 2's folder. The deleted count of 4 is LAST.INI, 20020313.QVL, master.lnk and the
    // hard link MASTER.MDB.
    ASSERT_TRUE(QFile::link(master, folder + u"master.lnk"_s));
    ASSERT_EQ(::link(QFile::encodeName(master).constData(),
                     QFile::encodeName(folder + u"MASTER.MDB"_s).constData()),
              0);
    ASSERT_TRUE(QFile::link(network->userFolder(3), folder + u"user3"_s));
    qv::test::makePipe(folder + u"pipe.QVL"_s);

    DeletionResult result;
    {
        // The deadline covers only the deleteUser call, so it is gone before the checks run.
        const qv::test::PipeDeadline deadline({folder + u"pipe.QVL"_s});
        result = deleteUser(user(2), network->netDir(), site(), context.now(), resetInDatabase());
    }
    ASSERT_TRUE(result.reset.ok());
    EXPECT_EQ(result.folder.deleted, 4);
    EXPECT_TRUE(result.folder.refusal.isEmpty());
    EXPECT_TRUE(result.folder.kept.isEmpty());
    EXPECT_TRUE(result.notes.ok());
    EXPECT_TRUE(deletionProblemsText(result, u"Q. Smith"_s).isEmpty());

    EXPECT_TRUE(qv::listFiles(folder).isEmpty());
    const QStringList left =
        QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    // Sorted names: the sub-folder, the pipe and the link to a folder are what stays.
    EXPECT_EQ(left, (QStringList{u"Keep"_s, u"pipe.QVL"_s, u"user3"_s}));
    EXPECT_TRUE(QFileInfo::exists(folder + u"Keep/inner.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(network->userFolder(3) + u"LAST.INI"_s));
    // The user database is the one file it was, holding the freed row (below).
    EXPECT_EQ(qv::fileIdentity(master), masterIdentity);

    const qv::UserRecord freed = user(2);
    EXPECT_EQ(freed.lastName, qv::FreeSlotLastName);
    EXPECT_EQ(freed.userId, u"QV000002"_s);
    EXPECT_EQ(freed.firstName, QString());
    // The timestamp comes from context.now(). Each deletion appends two lines: the entry and a
    // line holding one space.
    EXPECT_EQ(notes(),
              (QStringList{u"User Entry: 03-14-02 09:05 -- CVT user deletion:  Q. Smith (QV000002.DIR)"_s,
                           u" "_s}));
}

// A user folder reached through a link (the folder itself, or the thousand folder above it) is not
// emptied, wherever the link leads: the row is freed, the notes are written, and the message names
// the link and its target.
TEST_F(RosterDeletion, AFolderReachedThroughALinkIsNotEmptied)
{
    const QString net = network->netDir();
    // Link paths are made without a trailing slash, so NETDIR and the folders drop theirs.
    const QString netNoSlash = net.chopped(1);
    const QString outside = tempPath() + u"/outside"_s;
    writeFile(outside + u"/20020101.QVL"_s);
    writeFile(net + u"TALYDATA.MDB"_s);
    writeFile(net + u"Team.GRP"_s);
    writeFile(net + u"QV001001.DIR/20020101.QVL"_s);
    const QString folder2 = network->userFolder(2).chopped(1);
    struct Case
    {
        const char* name;
        int number;
        QString link;   // made in place of a folder
        QString target; // where it leads
        QStringList kept;
    };
    const Case cases[] = {
        {"user folder to NETDIR",
         2,
         folder2,
         netNoSlash,
         {net + u"MASTER.MDB"_s, net + u"TALYDATA.MDB"_s, net + u"Team.GRP"_s}},
        {"user folder to another user's",
         2,
         folder2,
         network->userFolder(3).chopped(1),
         {network->userFolder(3) + u"LAST.INI"_s}},
        {"user folder outside NETDIR", 2, folder2, outside, {outside + u"/20020101.QVL"_s}},
        {"thousand folder to NETDIR",
         1001,
         net + u"001000"_s,
         netNoSlash,
         {net + u"QV001001.DIR/20020101.QVL"_s, net + u"MASTER.MDB"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The link is made where a real folder stood, so that folder is first removed along with
        // its contents.
        ASSERT_FALSE(QFileInfo(c.link).isSymLink());
        QDir(c.link).removeRecursively();
        ASSERT_TRUE(QFile::link(c.target, c.link));
        // Each kept file's bytes are captured so the test can prove the refused deletion read or
        // wrote nothing through the link.
        QList<QByteArray> before;
        for (const QString& kept : c.kept)
            before << qv::test::readBytes(kept);

        qv::UserRecord row;
        row.lastName = u"Smith"_s;
        row.firstName = u"Ann"_s;
        row.subDir = qv::subDirForNumber(c.number);
        row.userId = u"A1"_s;
        qv::UserRecord freed;
        const DeletionResult result =
            deleteUser(row, net, site(), context.now(), [&](const qv::UserRecord& free) {
                freed = free;
                return qv::Status();
            });
        ASSERT_TRUE(result.reset.ok());
        EXPECT_EQ(freed.lastName, qv::FreeSlotLastName);
        EXPECT_EQ(freed.subDir, qv::subDirForNumber(c.number));
        EXPECT_TRUE(result.notes.ok());
        EXPECT_EQ(result.folder.deleted, 0);
        EXPECT_EQ(result.folder.refusedAt, c.link);
        EXPECT_EQ(result.folder.refusal, c.link + u" is a link to "_s + c.target);
        for (qsizetype i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(qv::test::readBytes(c.kept[i]), before[i]) << c.kept[i].toStdString();
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());

        const QString folder = net + qv::localPath(qv::UserDirPath(row.subDir));
        // When the user folder itself is the link the text says "its files"; when the thousand
        // folder is the link it names the user folder's full path.
        const QString files = c.number == 2 ? u"its files"_s : u"the files of "_s + folder;
        EXPECT_EQ(deletionProblemsText(result, u"Ann Smith"_s),
                  c.link + u" is a link to "_s + c.target + u"; "_s + files +
                      u" were not deleted. They stay there for whoever is given this user slot next, unless "
                      "they are removed."_s);
        QFile::remove(c.link);
    }
    // Four cases, each writing two note lines.
    EXPECT_EQ(notes().size(), 8);
}

// A user whose folder is not there (never used, renamed away, a thousand folder on a disk that is
// not mounted, a file at its name) is deleted all the same: the row is freed and the notes are
// written, and the deletion says, as information, that the folder was not there and no logs were
// deleted. A folder that is there says nothing of the kind, emptied or not.
TEST_F(RosterDeletion, AFolderThatIsNotThereIsSaidAndTheRowIsFreed)
{
    const QString net = network->netDir();
    const struct
    {
        const char* name;
        int number;
        std::function<void()> make;
    } cases[] = {
        {"renamed away", 2, [&] { ASSERT_TRUE(QDir().rename(network->userFolder(2), net + u"QV000002.OLD"_s)); }},
        {"never made", 3, [&] { ASSERT_TRUE(QDir(network->userFolder(3)).removeRecursively()); }},
        {"a file at its name", 2, [&] { writeFile(net + u"QV000002.DIR"_s); }},
        {"its thousand folder not there", 1001, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        qv::UserRecord row;
        row.lastName = u"Smith"_s;
        row.firstName = u"Ann"_s;
        row.subDir = qv::subDirForNumber(c.number);
        row.userId = u"A1"_s;
        bool freed = false;
        const DeletionResult result = deleteUser(row, net, site(), context.now(), [&](const qv::UserRecord&) {
            freed = true;
            return qv::Status();
        });
        EXPECT_TRUE(freed);
        EXPECT_TRUE(result.notes.ok());
        EXPECT_TRUE(deletionProblemsText(result, u"Ann Smith"_s).isEmpty());
        EXPECT_EQ(deletionNoFolderText(result),
                  net + qv::localPath(qv::UserDirPath(row.subDir)) + u" was not there; no logs were deleted."_s);
    }
    // Four deletions at two lines each.
    EXPECT_EQ(notes().size(), 8);
    // The renamed folder still holds LAST.INI and 20020313.QVL; the Keep sub-folder is not
    // counted.
    EXPECT_EQ(qv::listFiles(net + u"QV000002.OLD"_s).size(), 2) << "the folder renamed away keeps its files";

    writeFile(network->userFolder(1) + u"LAST.INI"_s);
    // A folder that exists gives no "not there" text, even though only one file is deleted.
    const DeletionResult there = deleteUser(user(1), net, site(), context.now(), resetInDatabase());
    EXPECT_EQ(there.folder.deleted, 1);
    EXPECT_TRUE(deletionNoFolderText(there).isEmpty());
}

// QVNOTES.TXT that is no ordinary file of its own is refused and named, and nothing is written
// through it; the deletion itself is done.
TEST_F(RosterDeletion, TheNoteIsNeverWrittenThroughALinkOrIntoAPipe)
{
    const QString master = network->masterPath();
    const QString notesLog = network->netDir() + u"QVNOTES.TXT"_s;
    // Each case turns the notes log into something other than an ordinary file of its own: a
    // directory, a named pipe, or a symbolic or hard link to the master database.
    for (const test::NotOwnFileCase& c : test::notOwnFileCases(master, notesLog)) {
        SCOPED_TRACE(c.name);
        c.make();
        // The file is rewritten for each case, so the empty folder checked below shows that the
        // deletion went ahead every time.
        writeFile(network->userFolder(2) + u"20020313.QVL"_s, {u"x"_s});
        const QByteArray masterBytes = qv::test::readBytes(master);
        const auto masterIdentity = qv::fileIdentity(master);
        DeletionResult result;
        {
            const qv::test::PipeDeadline deadline({notesLog});
            result = deleteUser(user(2), network->netDir(), site(), context.now(),
                                [](const qv::UserRecord&) { return qv::Status(); });
        }
        EXPECT_TRUE(result.reset.ok());
        EXPECT_TRUE(qv::listFiles(network->userFolder(2)).isEmpty());
        EXPECT_EQ(result.notes.error(), notesLog + c.why);
        // The problem text names only the log and its reason, not the user.
        EXPECT_EQ(deletionProblemsText(result, u" Q. Smith"_s),
                  u"The deletion was not written to the notes log: "_s + notesLog + c.why);
        // Unchanged bytes and identity of the master show that nothing was appended through a link
        // to it.
        EXPECT_EQ(qv::test::readBytes(master), masterBytes);
        EXPECT_EQ(qv::fileIdentity(master), masterIdentity);
        const QFileInfo after(notesLog);
        if (after.isDir()) {
            EXPECT_TRUE(QDir(notesLog).removeRecursively());
        } else {
            EXPECT_EQ(after.isSymLink(), std::string(c.name) == "symbolic link");
            // Only the pipe case leaves a file that is not the master itself.
            EXPECT_EQ(qv::fileIdentity(notesLog) == masterIdentity, std::string(c.name) != "named pipe");
            EXPECT_TRUE(QFile::remove(notesLog));
        }
    }
}

// The notes log's disk takes the first of the two deletion lines but not the second: the log is cut
// back to what it held, and the failure names it with the system's reason.
TEST_F(RosterDeletion, NotesThatDoNotFitLeaveTheLogAtItsOldLength)
{
    const QString log = network->netDir() + u"QVNOTES.TXT"_s;
    const QByteArray before = QByteArray("User Entry: 01-02-02 08:00 -- earlier note\r\n").repeated(4);
    qv::test::writeBytes(log, before);
    // Byte length of the first deletion line, CRLF included.
    const qsizetype firstLine =
        qsizetype(QByteArray("User Entry: 03-14-02 09:05 -- CVT user deletion:  Q. Smith (QV000002.DIR)\r\n").size());

    const qv::UserRecord smith = user(2);
    // The limit lets the first line fit, plus one byte, but not the second line (a space and its
    // line ending).
    const QString said = qv::test::runWithFileSizeLimit(rlim_t(before.size() + firstLine + 1), [&] {
        const DeletionResult result = deleteUser(smith, network->netDir(), site(), context.now(),
                                                 [](const qv::UserRecord&) { return qv::Status(); });
        return result.notes.ok() ? u"noted"_s : result.notes.error();
    });
    EXPECT_EQ(said, u"Cannot append to "_s + log + u": File too large"_s);
    // The first line was written and then cut away, so the log ends at its old length.
    EXPECT_EQ(qv::test::readBytes(log), before);
}

TEST_F(RosterDeletion, FailedResetDeletesNothing)
{
    const DeletionResult result =
        deleteUser(user(2), network->netDir(), site(), context.now(),
                   [](const qv::UserRecord&) { return qv::Status::failure(u"locked"_s); });
    EXPECT_FALSE(result.reset.ok());
    // Both top-level files remain and no note exists, so nothing followed the failed reset.
    EXPECT_EQ(qv::listFiles(network->userFolder(2)).size(), 2);
    EXPECT_TRUE(notes().isEmpty());
}

TEST_F(RosterDeletion, FreeSlotAndForeignFoldersAreLeftAlone)
{
    // The first call frees the row; the second then gets a row that is already free.
    ASSERT_TRUE(deleteUser(user(2), network->netDir(), site(), context.now(), resetInDatabase()).reset.ok());
    writeFile(network->userFolder(2) + u"LAST.INI"_s, {u"[MAIN]"_s});
    const DeletionResult again =
        deleteUser(user(2), network->netDir(), site(), context.now(), resetInDatabase());
    EXPECT_TRUE(again.alreadyFree);
    EXPECT_TRUE(QFileInfo::exists(network->userFolder(2) + u"LAST.INI"_s));
    // The notes are still the two lines from the first call only.
    EXPECT_EQ(notes().size(), 2);

    // A Sub_Dir that names no user folder resets the row and deletes no file.
    writeFile(network->netDir() + u"keep.txt"_s);
    qv::UserRecord odd = user(3);
    // ".." names no user folder, so only the row is reset.
    odd.subDir = u".."_s;
    const DeletionResult result =
        deleteUser(odd, network->netDir(), site(), context.now(), resetInDatabase());
    EXPECT_TRUE(result.reset.ok());
    EXPECT_EQ(result.folder.deleted, 0);
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"keep.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(network->masterPath()));
}

TEST_F(RosterDeletion, FindUserSubDirByIdIgnoringCase)
{
    // Index 1000 is user 1001, whose Sub_Dir lies in the thousand folder 001000.
    QList<qv::UserRecord> slots = users(1002);
    slots[1000].userId = u"AB001001"_s;
    QFile::remove(network->masterPath());
    // The fixture's open database is dropped because its file is replaced by a fresh master
    // holding 1002 rows.
    m_db.reset();
    ASSERT_TRUE(qv::createMasterDatabase(network->netDir(), slots).ok());
    // The lookup matches the user ID whatever its letter case.
    EXPECT_EQ(FindUserSubDir(network->masterPath(), u"ab001001"_s).value_or(QString()),
              u"001000\\QV001001.DIR"_s);
    // An ID holding a quote finds nothing, and a database file that does not exist finds nothing
    // either.
    EXPECT_FALSE(FindUserSubDir(network->masterPath(), u"ab'001"_s).has_value());
    EXPECT_FALSE(FindUserSubDir(network->netDir() + u"NONE.MDB"_s, u"ID0001"_s).has_value());
}

} // namespace
} // namespace corvanta
