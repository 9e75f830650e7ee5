/*
 * Lets a test check that a window's user list does not block other writers: it builds a site whose
 * every slot is taken and grouped, then after each window step returns to the event loop, checks
 * that no statement is open, and writes the master database and group file from a fresh connection
 * that will not wait for a lock. A write that cannot run at once fails the test, since a reader
 * left open keeps SQLite's shared lock on the file.
 */
#include "OtherWriters.h"

#include "common/Database.h"
#include "common/UserList.h"
#include "tests/support/OpenStatementCheck.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv::test {

QList<UserRecord> takenSlots(int count)
{
    QList<UserRecord> users;
    for (int n = 1; n <= count; ++n) {
        UserRecord r;
        r.lastName = u"Member%1"_s.arg(n, 4, 10, QChar(u'0'));
        r.firstName = u"Given%1"_s.arg(n);
        r.userId = u"U%1"_s.arg(n, 4, 10, QChar(u'0'));
        users << r;
    }
    return users;
}

// EXPECT lets the test go on; the empty path returned when either write failed tells the caller
// the site is not usable.
QString writeSiteOfMembers(NetworkBuilder& network, int count)
{
    const Status users = network.writeUsers(takenSlots(count));
    EXPECT_TRUE(users.ok()) << users.error().toStdString();
    QList<int> everyone;
    for (int n = 1; n <= count; ++n)
        everyone << n;
    const Status group = network.writeGroup(u"Everyone"_s, everyone);
    EXPECT_TRUE(group.ok()) << group.error().toStdString();
    return users && group ? network.netDir() + u"Everyone.GRP"_s : QString();
}

namespace {

// Runs the statements on a connection of its own that fails at once on a locked file.
Status writeAtOnce(const QString& path, const QStringList& statements)
{
    auto db = Database::open(path);
    if (!db)
        return db.status();
    // busy_timeout 0 makes SQLite return busy at once instead of retrying, so a held lock shows up
    // as an error rather than a wait.
    if (const DbStatus noWait = db.value().exec(u"PRAGMA busy_timeout = 0"_s); !noWait)
        return noWait;
    for (const QString& sql : statements) {
        if (const DbStatus done = db.value().exec(sql); !done)
            return Status::failure(u"%1 could not be written at once: %2"_s.arg(path, done.error()));
    }
    return {};
}

} // namespace

Status writeFromSecondConnection(const QString& masterPath, const QString& groupPath)
{
    // Touches the row with the lowest rowid; each call appends one more 'x' to that first name.
    if (const Status users =
            writeAtOnce(masterPath, {u"UPDATE Users SET First_Name = First_Name || 'x' WHERE rowid = "
                                     u"(SELECT MIN(rowid) FROM Users)"_s});
        !users)
        return users;
    if (groupPath.isEmpty())
        return {};
    // The member is added and removed again, so the group ends as it began but both statements
    // needed a write lock.
    return writeAtOnce(groupPath,
                       {u"INSERT INTO Members (Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id) "
                        u"VALUES ('Visitor', ' ', ' ', 'QV999999.DIR', 'VISITOR-2')"_s,
                        u"DELETE FROM Members WHERE User_Id = 'VISITOR-2'"_s});
}

void expectOthersCanWrite(const QString& masterPath, const QString& groupPath)
{
    returnToEventLoop();
    expectNoOpenStatement();
    const Status written = writeFromSecondConnection(masterPath, groupPath);
    EXPECT_TRUE(written.ok()) << written.error().toStdString();
}

// The steps run in order on one list, each on the state the previous left; e.g. count 1000
// searches Member0500 and expects row 499, relying on the list showing slots in number order.
void expectUserListLetsOthersWrite(UserList& users, int count, const QString& masterPath,
                                   const QString& groupPath)
{
    const struct
    {
        const char* name;
        std::function<void()> step;
        int current; // the current user's row afterwards
    } steps[] = {
        {"the user list as shown", [] {}, 0},
        {"the last user", [&] { users.setCurrentRow(count - 1); }, count - 1},
        {"a user searched for", [&] { users.selectFirstAtOrAfter(takenSlots(count / 2).last().lastName); },
         count / 2 - 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        expectOthersCanWrite(masterPath, groupPath);
        EXPECT_EQ(users.rowCount(), count);
        EXPECT_EQ(users.currentRow(), s.current);
    }
}

} // namespace qv::test
