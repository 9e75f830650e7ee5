/*
 * Builds, in a fresh temporary folder, a database file whose content marks it as another kind than
 * its name calls for, then runs one writer against it and checks the exact error text and that the
 * file's bytes did not change. The bad file is either a group file placed where a history or user
 * database belongs, or a file of the right kind with another kind's table added by addTable. Each
 * case pairs a maker, a writer and the expected message, with %1 filled in with the file's path.
 * someone supplies the one user record that the user and group cases share.
 */
#include "common/Database.h"
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/MasterUpgrade.h"
#include "common/UserDatabase.h"
#include "tests/support/FileBytes.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::Database;

namespace {

// Adds a table that marks another kind of file to the database at path.
qv::Status addTable(const QString& path, const QString& table)
{
    // An open failure is returned unchanged, so a case's make step stops the test with that error
    // instead of going on to a half-built file.
    auto db = Database::open(path);
    if (!db)
        return db.status();
    // The table name is spliced into the SQL text by arg, so only the fixed names written in this
    // file are passed in.
    return db.value().exec(u"CREATE TABLE %1 (X INTEGER)"_s.arg(table));
}

// One fixed user, used both to fill a new user database and as the member or row that a writer
// tries to add.
qv::UserRecord someone()
{
    qv::UserRecord user;
    user.lastName = u"Adams"_s;
    user.userId = u"QV000007"_s;
    user.subDir = u"QV000007.DIR"_s;
    return user;
}

// Each writer of the programs, meeting a file of another kind at its database's name (a link, a
// copy, a file that holds two kinds' tables), writes nothing into it and names the file and what
// it holds, whether it writes in a transaction of its own or statement by statement.
TEST(KindBeforeWrite, NothingIsWrittenIntoADatabaseOfAnotherKind)
{
    // A valid group file with an AlertSystem table added, the table that both group cases'
    // messages name; a failed create is passed through so the ASSERT reports it.
    const auto groupHoldingHistory = [](const QString& path) {
        const qv::Status made = qv::GroupFile::create(path).status();
        return made ? addTable(path, u"AlertSystem"_s) : made;
    };
    // name labels the trace, file is the name the database gets inside the temporary folder, make
    // builds the wrongly kinded file, write attempts the change and says is the expected error.
    const struct
    {
        const char* name;
        QString file;
        std::function<qv::Status(const QString& path)> make;
        std::function<qv::Status(const QString& path)> write;
        QString says; // %1: the file
    } cases[] = {
        {"the history's upgrade, into a group file", u"TALYDATA.MDB"_s,
         [](const QString& path) { return qv::GroupFile::create(path).status(); },
         [](const QString& path) -> qv::Status {
             auto db = qv::openHistoryForWriting(path);
             return db ? qv::AddLoadedLogsTable(db.value()) : db.status();
         },
         u"The table LoadedLogs could not be brought to its present form: %1 is not a history database: it holds "
         u"Members"_s},
        {"history rows, into a history database holding a group's members", u"TALYDATA.MDB"_s,
         [](const QString& path) {
             const qv::Status made = qv::CreateHistoryDatabase(path);
             return made ? addTable(path, u"Members"_s) : made;
         },
         [](const QString& path) -> qv::Status {
             auto db = qv::openHistoryForWriting(path);
             if (!db)
                 return db.status();
             auto writer = qv::HistoryWriter::open(db.value());
             // The row's values do not matter here; only the refusal and the unchanged bytes are
             // checked.
             return writer ? qv::Status(writer.value().addAlertRow(1, 20260506, 0, {})) : writer.status();
         },
         u"%1 is not a history database: it holds Members"_s},
        {"the builder's user upgrade, into a group file", u"MASTER.MDB"_s,
         [](const QString& path) { return qv::GroupFile::create(path).status(); },
         [](const QString& path) { return qv::ModifyMasterDatabase(QFileInfo(path).absolutePath()); },
         u"%1 is not the user database: it holds Members"_s},
        {"the console's user upgrade, into a group file", u"MASTER.MDB"_s,
         [](const QString& path) { return qv::GroupFile::create(path).status(); },
         [](const QString& path) {
             // The expected message holds %1 twice; QString::arg fills every %1 with the same
             // path.
             return qv::upgradeUserDatabaseOnce(QFileInfo(path).absolutePath(), u"MASTER.MDB"_s);
         },
         u"The user database %1 could not be upgraded: %1 is not the user database: it holds Members"_s},
        {"a user row, into a user database holding a group's members", u"MASTER.MDB"_s,
         [](const QString& path) {
             const qv::Status made = qv::createMasterDatabase(QFileInfo(path).absolutePath(), {someone()});
             return made ? addTable(path, u"Members"_s) : made;
         },
         [](const QString& path) -> qv::Status {
             auto users = qv::UserDatabase::open(path);
             qv::UserRecord other = someone();
             // A different id, so that a duplicate of the stored user cannot be the reason the
             // append is refused.
             other.userId = u"QV000008"_s;
             return users ? qv::Status(users.value().appendSlot(other)) : users.status();
         },
         u"%1 is not the user database: it holds Members"_s},
        {"a member, into a group file holding the history", u"Design.GRP"_s,
         groupHoldingHistory,
         [](const QString& path) -> qv::Status {
             auto group = qv::GroupFile::open(path);
             return group ? qv::Status(group.value().add(qv::GroupMember::fromUser(someone()))) : group.status();
         },
         u"%1 is not a group file: it holds AlertSystem"_s},
        {"every user, into a group file holding the history", u"Design.GRP"_s,
         groupHoldingHistory,
         [](const QString& path) -> qv::Status {
             auto group = qv::GroupFile::open(path);
             return group ? group.value().addAll({someone()}).status() : group.status();
         },
         u"%1 is not a group file: it holds AlertSystem"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, removed at the end of its pass, so no file carries over
        // from one case to the next.
        const QTemporaryDir dir;
        const QString path = dir.filePath(c.file);
        const qv::Status made = c.make(path);
        ASSERT_TRUE(made.ok()) << made.error().toStdString();
        // The snapshot taken before the write lets the last check catch any change, even one that
        // a failed transaction left behind.
        const QByteArray before = qv::test::readBytes(path);
        const qv::Status written = c.write(path);
        // Strings are compared as std::string so a mismatch prints both texts; a write that
        // succeeds fails here, since its error cannot equal the expected message.
        EXPECT_EQ(written.error().toStdString(), c.says.arg(path).toStdString());
        EXPECT_EQ(qv::test::readBytes(path), before);
    }
}

} // namespace
