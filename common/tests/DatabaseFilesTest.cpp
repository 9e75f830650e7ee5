#include "common/files/DatabaseFiles.h"

#include "common/Database.h"
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/QueryRows.h"
#include "common/UserDatabase.h"
#include "tests/support/Accounts.h"
#include "tests/support/CutShortSave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/NoticeRecorder.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/PlantedNames.h"
#include "tests/support/SurveyFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qv::Database;
using qv::DatabaseKind;
using qv::test::kindAt;
using qv::test::readBytes;
using qv::test::writeBytes;

namespace {

// The refused names in the folder of path that a side file (its ending given) was set aside as.
QStringList setAsideNames(const QString& path, const QString& ending)
{
    const QFileInfo info(path);
    QStringList names = QDir(info.absolutePath())
                            .entryList({info.fileName() + ending + u".refused-*"_s},
                                       QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (QString& name : names)
        name = info.absolutePath() + u'/' + name;
    return names;
}

bool nothingAt(const QString& path)
{
    struct stat at{};
    return ::lstat(QFile::encodeName(path).constData(), &at) != 0 && errno == ENOENT;
}

// Runs SQL on a connection of SQLite's own, for the files a test makes the way other programs do.
void runSql(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << sql;
    sqlite3_free(message);
}

// The one row of table T of the database at path, read as the programs' writers read it (a
// connection that may play a journal back).
QString rowOf(const QString& path)
{
    auto db = Database::open(path);
    if (!db)
        return u"(not opened: %1)"_s.arg(db.error());
    const auto value = db.value().value(u"SELECT V FROM T"_s);
    return value ? value->toString() : u"(not read: %1)"_s.arg(value.error());
}

constexpr int AllPages = 3;
constexpr qsizetype PageSize = 4096;

// A database whose last save changed the one row of T (and its index T_V) from 'before' to
// 'after', and beside it that save's journal as a kill during the save would have left it, its
// copy of the first page included: played back, the row reads 'before' again. pagesWritten is how
// many of the save's pages (the first page, the table's, the index's, in that order) had reached
// the database when it was cut short; with two, the table and its index disagree; with none, only
// the first page (the change counter) was written.
void makeCutShortSave(const QString& path, int pagesWritten = AllPages)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    runSql(db, "PRAGMA page_size=4096; CREATE TABLE T (V TEXT); CREATE INDEX T_V ON T (V); "
               "INSERT INTO T VALUES ('before');");
    sqlite3_close(db);
    QStringList unwritten;
    if (pagesWritten < AllPages)
        unwritten << u"T_V"_s;
    if (pagesWritten < AllPages - 1)
        unwritten << u"T"_s;
    qv::test::cutShortSave(path, "UPDATE T SET V = 'after';", unwritten);
}

// What PRAGMA integrity_check says of the database at path, read by SQLite alone.
QString integrityOf(const QString& path)
{
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
            while (sqlite3_step(check) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return rows.join(u"; "_s);
}

// Appends to the journal at path the record SQLite ends a journal with when it names a journal of
// several databases: the page of the lock byte, the name, its length, its checksum and the journal
// magic.
void nameJournalOfSeveralDatabases(const QString& path)
{
    const QByteArray name = "MASTER.MDB-mj1A2B3C4D";
    QByteArray record(4, '\0');
    qToBigEndian<quint32>(0x40000000 / 4096 + 1, record.data());
    record += name;
    quint32 sum = 0;
    for (const char ch : name)
        sum += quint8(ch);
    QByteArray number(4, '\0');
    qToBigEndian<quint32>(quint32(name.size()), number.data());
    record += number;
    qToBigEndian<quint32>(sum, number.data());
    record += number;
    record += QByteArray::fromHex("d9d505f920a163d7");
    QFile journal(path);
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write(record);
}

// What a workstation can put at a side name of a database.
enum class Planted
{
    Pipe,
    Link,
    Folder,
};

struct PlantedCase
{
    const char* name;
    Planted what;
    mode_t kind;
    QString says; // %1: where a link leads
};

const PlantedCase PlantedCases[] = {
    {"a named pipe", Planted::Pipe, S_IFIFO, u"a named pipe, not a file"_s},
    {"a symbolic link", Planted::Link, S_IFLNK, u"a link to %1"_s},
    {"a folder", Planted::Folder, S_IFDIR, u"a folder"_s},
};

void plant(Planted what, const QString& path, const QString& elsewhere)
{
    switch (what) {
    case Planted::Pipe:
        qv::test::makePipe(path);
        break;
    case Planted::Link:
        ASSERT_TRUE(QFile::link(elsewhere, path));
        break;
    case Planted::Folder:
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    }
}

// The databases of a site, each made as its program makes it, and opened as the programs open it:
// for writing as its kind, or (the survey) only read.
struct SiteFile
{
    const char* name;
    QString file;
    std::optional<DatabaseKind> kind;
    std::function<qv::Status(const QString& path)> make;
};

QList<SiteFile> siteFiles()
{
    return {
        {"the user database", u"MASTER.MDB"_s, DatabaseKind::User,
         [](const QString& path) {
             qv::UserRecord user;
             user.lastName = u"Adams"_s;
             user.userId = u"QV000001"_s;
             return qv::createMasterDatabase(QFileInfo(path).absolutePath(), {user}, QFileInfo(path).fileName());
         }},
        {"the history database", u"TALYDATA.MDB"_s, DatabaseKind::History,
         [](const QString& path) { return qv::CreateHistoryDatabase(path); }},
        {"the survey database", u"SURVEY.MDB"_s, std::nullopt,
         [](const QString& path) { return qv::test::writeSurveyDatabase(path, {}); }},
        {"a group file", u"Design.GRP"_s, DatabaseKind::Group,
         [](const QString& path) { return qv::GroupFile::create(path).status(); }},
    };
}

qv::Expected<Database> openAsThePrograms(const SiteFile& site, const QString& path)
{
    return site.kind ? Database::openForWriting(path, *site.kind) : Database::openReadOnly(path);
}

// One step of a program on the open database: a write transaction, or a read of a file the
// programs only read.
qv::Status step(Database& db, bool writes, int number)
{
    if (!writes)
        return db.value(u"SELECT count(*) FROM sqlite_master"_s).status();
    qv::Transaction t(db);
    if (!t.begun())
        return t.begun();
    if (const qv::DbStatus made = db.exec(u"CREATE TABLE Step%1 (X INTEGER)"_s.arg(number)); !made)
        return made;
    return t.commit();
}

class DatabaseFilesTest : public ::testing::Test
{
protected:
    qv::test::NoticeRecorder m_notices;
};

// A named pipe, a link or a folder at a journal's or a log's name is never waited on: it is set
// aside before SQLite looks for it, at the open or before a later transaction, and said; the step
// goes on with the database as its last save left it. SQLite never opens the index of a log of a
// database that keeps none, so what stands there stays, unopened and unsaid.
TEST_F(DatabaseFilesTest, WhatStandsAtASideNameIsSetAsideUnopenedAndSaid)
{
    for (const SiteFile& site : siteFiles()) {
        for (const QString& ending : {u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
            for (const PlantedCase& planted : PlantedCases) {
                for (const bool betweenTransactions : {false, true}) {
                    SCOPED_TRACE(testing::Message() << site.name << ", " << ending.toStdString() << ", "
                                                    << planted.name
                                                    << (betweenTransactions ? ", between two steps" : ", at open"));
                    const QTemporaryDir dir;
                    const QString path = dir.filePath(site.file);
                    const qv::Status made = site.make(path);
                    ASSERT_TRUE(made.ok()) << made.error().toStdString();
                    const QString elsewhere = writeBytes(dir.filePath(u"elsewhere.txt"_s), "not a journal");
                    const QString side = path + ending;
                    std::optional<Database> db;
                    if (betweenTransactions) {
                        auto opened = openAsThePrograms(site, path);
                        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
                        db.emplace(std::move(opened).value());
                        ASSERT_TRUE(step(*db, site.kind.has_value(), 1).ok());
                    }
                    m_notices.take();
                    plant(planted.what, side, elsewhere);
                    {
                        const qv::test::PipeDeadline deadline(planted.what == Planted::Pipe ? QStringList{side}
                                                                                           : QStringList{});
                        if (!db) {
                            auto opened = openAsThePrograms(site, path);
                            ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
                            db.emplace(std::move(opened).value());
                        }
                        const qv::Status stepped = step(*db, site.kind.has_value(), 2);
                        EXPECT_TRUE(stepped.ok()) << stepped.error().toStdString();
                        db.reset();
                    }
                    const QStringList setAside = setAsideNames(path, ending);
                    const QStringList notices = m_notices.take();
                    if (ending == u"-shm"_s) {
                        EXPECT_EQ(kindAt(side), planted.kind);
                        EXPECT_TRUE(setAside.isEmpty());
                        EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
                    } else {
                        ASSERT_EQ(setAside.size(), 1);
                        EXPECT_EQ(kindAt(setAside[0]), planted.kind);
                        EXPECT_TRUE(nothingAt(side));
                        const QString says =
                            planted.what == Planted::Link ? planted.says.arg(elsewhere) : planted.says;
                        EXPECT_EQ(notices.join(u'\n').toStdString(),
                                  u"%1 is %2; it was set aside as %3, and %4 is as its last save left it."_s
                                      .arg(side, says, setAside[0], path)
                                      .toStdString());
                    }
                    EXPECT_EQ(readBytes(elsewhere), "not a journal");
                }
            }
        }
    }
}

// A database that keeps a write-ahead log (made by another program) opens the log's index: what
// is no file of its own there is not opened, and the open fails naming it.
TEST_F(DatabaseFilesTest, AnIndexThatIsNoFileOfItsOwnStopsTheOpenAndIsNamed)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& index, const QString& elsewhere)> plant;
        QString says; // <index> and <elsewhere> stand for the files
    } cases[] = {
        {"a named pipe", [](const QString& index, const QString&) { qv::test::makePipe(index); },
         u"<index> is a named pipe, not a file"_s},
        {"a folder", [](const QString& index, const QString&) { ASSERT_TRUE(QDir().mkpath(index)); },
         u"<index> is a folder"_s},
        {"a symbolic link",
         [](const QString& index, const QString& elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, index)); },
         u"<index> is a link to <elsewhere>"_s},
        {"a hard link",
         [](const QString& index, const QString& elsewhere) {
             ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(index).constData()), 0);
         },
         u"<index> is a hard link, not a file of its own"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"MASTER.MDB"_s);
        sqlite3* made = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &made), SQLITE_OK);
        runSql(made, "PRAGMA journal_mode=WAL; CREATE TABLE T (V TEXT); INSERT INTO T VALUES ('kept');");
        sqlite3_close(made);
        const QByteArray before = readBytes(path);
        const QString elsewhere = writeBytes(dir.filePath(u"elsewhere"_s), QByteArray(64, 'x'));
        const QString index = path + u"-shm"_s;
        c.plant(index, elsewhere);
        {
            const qv::test::PipeDeadline deadline({index});
            auto db = Database::open(path);
            ASSERT_FALSE(db.ok());
            const QString says = QString(c.says).replace(u"<index>"_s, index).replace(u"<elsewhere>"_s, elsewhere);
            EXPECT_EQ(db.error().toStdString(), u"Cannot use the database %1: %2"_s.arg(path, says).toStdString());
        }
        EXPECT_EQ(readBytes(path), before);
        EXPECT_EQ(readBytes(elsewhere), QByteArray(64, 'x'));
    }
}

// A database's folder whose name ends as a log's does, beside a file of the name before the ending:
// SQLite opens the folder to sync it, and it stays where it is.
TEST_F(DatabaseFilesTest, AFolderNamedAsALogHoldsADatabaseAsAnyOther)
{
    const QTemporaryDir dir;
    writeBytes(dir.filePath(u"site"_s), {});
    const QString folder = dir.filePath(u"site-wal"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u"/MASTER.MDB"_s;
    ASSERT_TRUE(qv::test::writeSurveyDatabase(path, {}).ok());
    auto db = Database::open(path);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const qv::Status written = step(db.value(), true, 1);
    EXPECT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(kindAt(folder), S_IFDIR);
    EXPECT_TRUE(m_notices.take().isEmpty());
}

TEST(DatabaseFileRules, TheQtDriverOpensItsDatabasesThroughTheRules)
{
    const qv::Status checked = qv::checkDatabaseFileRules();
    EXPECT_TRUE(checked.ok()) << checked.error().toStdString();
}

// Journals left by saves cut short, and logs, beside a database the programs write.
class JournalTest : public DatabaseFilesTest
{
protected:
    QString path() const { return m_dir.filePath(u"MASTER.MDB"_s); }
    QString journal() const { return path() + u"-journal"_s; }

    static void own(const QString& file, uid_t user, gid_t group)
    {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), user, group), 0) << file.toStdString();
    }
    static void mode(const QString& file, mode_t bits)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), bits), 0) << file.toStdString();
    }

    // Opens the database as the programs' writers do; whether the journal was played back, the
    // notices being the set-aside one (owner's words checked by the caller) or none.
    void expectPlayedBack(const QString& why)
    {
        SCOPED_TRACE(why.toStdString());
        EXPECT_EQ(rowOf(path()), u"before"_s);
        EXPECT_TRUE(nothingAt(journal()));
        EXPECT_TRUE(setAsideNames(path(), u"-journal"_s).isEmpty());
        EXPECT_TRUE(m_notices.take().isEmpty());
    }

    // The journal is not played back: the database reads as its last save left it, byte for byte,
    // and the journal lies under its refused name, which the notice gives. A journal that could
    // otherwise be played back once put back (noted) is noted in the database, which gains that
    // alone.
    QString expectSetAside(const QString& why, const QString& ending = u"-journal"_s, bool noted = false)
    {
        SCOPED_TRACE(why.toStdString());
        const QByteArray before = readBytes(path());
        EXPECT_EQ(rowOf(path()), u"after"_s);
        if (noted) {
            auto db = Database::openReadOnly(path());
            EXPECT_TRUE(db.ok()) << db.error().toStdString();
            if (!db)
                return {};
            const auto notes = db.value().value(u"SELECT count(*) FROM "_s + QLatin1String(qv::PastJournalsTable));
            EXPECT_EQ(notes ? notes->toInt() : -1, 1);
            const auto rows = db.value().value(u"SELECT group_concat(V) FROM T"_s);
            EXPECT_EQ(rows ? rows->toString() : rows.error(), u"after"_s);
        } else {
            EXPECT_EQ(readBytes(path()), before);
        }
        EXPECT_TRUE(nothingAt(path() + ending));
        const QStringList setAside = setAsideNames(path(), ending);
        EXPECT_EQ(setAside.size(), 1);
        return setAside.value(0);
    }

    QTemporaryDir m_dir;
};

using qv::test::asSuperUser;
using qv::test::EffectiveAccount;
using qv::test::NoGroup;
using qv::test::Nobody;
constexpr uid_t NoAccount = 54321; // an id the system knows no account of

// A journal is played back only when the account that owns it could have written the database:
// its owner, the super-user, a member of its group when it is group-writable, or anyone when it is
// world-writable. Any other journal is set aside and named with its owner.
TEST_F(JournalTest, AJournalIsPlayedBackOnlyWhenItsOwnerMayWriteTheDatabase)
{
    if (!asSuperUser())
        GTEST_SKIP() << "files of other accounts are made by the super-user";
    const struct
    {
        const char* name;
        uid_t journalOwner;
        uid_t databaseOwner;
        gid_t databaseGroup;
        mode_t databaseMode;
        bool playedBack;
        QString owner; // as the notice names it
    } cases[] = {
        {"an account that may not write it", Nobody, 0, 0, 0644, false, u"nobody"_s},
        {"a member of its group, group-writable", Nobody, 0, NoGroup, 0664, true, {}},
        {"a member of its group, not group-writable", Nobody, 0, NoGroup, 0644, false, u"nobody"_s},
        {"anyone, world-writable", Nobody, 0, 0, 0666, true, {}},
        {"its owner", Nobody, Nobody, 0, 0644, true, {}},
        {"the super-user", 0, Nobody, NoGroup, 0644, true, {}},
        {"an id of no account, whose group it names", NoAccount, 0, NoGroup, 0664, false, u"user 54321"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        makeCutShortSave(path());
        own(path(), c.databaseOwner, c.databaseGroup);
        mode(path(), c.databaseMode);
        own(journal(), c.journalOwner, c.journalOwner == NoAccount ? NoGroup : gid_t(c.journalOwner));
        if (c.playedBack) {
            expectPlayedBack(QString::fromLatin1(c.name));
            continue;
        }
        // Another account's journal is no save of this site: not said to be one, nor checked for.
        int wholeChecks = 0;
        const qv::WholeCheckProgress counted([&wholeChecks](const QString&, int percent) {
            wholeChecks += percent == 0 ? 1 : 0;
        });
        const QString setAside = expectSetAside(QString::fromLatin1(c.name));
        EXPECT_EQ(m_notices.take().join(u'\n').toStdString(),
                  u"%1, owned by %2, was set aside as %3: %2 may not write %4, so it is not played back. %4 is as "
                  u"its last save left it."_s.arg(journal(), c.owner, setAside, path())
                      .toStdString());
        EXPECT_EQ(wholeChecks, 0);
        QFile::remove(setAside);
    }
}

// Where the account's write access comes from the database's access list, the list decides.
TEST_F(JournalTest, AnAccessListThatLetsTheAccountWriteTheDatabaseCounts)
{
    if (!asSuperUser())
        GTEST_SKIP() << "files of other accounts are made by the super-user";
    constexpr quint16 UserObject = 0x01, User = 0x02, GroupObject = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20;
    constexpr quint32 Unnamed = 0xffffffff;
    struct Entry
    {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    const struct
    {
        const char* name;
        QList<Entry> named; // the entries besides owner, group, mask and other
        quint16 mask;
        bool playedBack;
    } cases[] = {
        {"the account named with write access", {{User, 6, Nobody}}, 6, true},
        {"the account named with read access only", {{User, 4, Nobody}}, 6, false},
        {"a group of the account named with write access", {{Group, 6, NoGroup}}, 6, true},
        {"a mask that takes write access away", {{User, 6, Nobody}}, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        makeCutShortSave(path());
        own(path(), 0, 0);
        mode(path(), 0640);
        own(journal(), Nobody, NoGroup);
        QList<Entry> entries = {{UserObject, 6, Unnamed}};
        for (const Entry& e : c.named) {
            if (e.tag == User)
                entries << e;
        }
        entries << Entry{GroupObject, 4, Unnamed};
        for (const Entry& e : c.named) {
            if (e.tag == Group)
                entries << e;
        }
        entries << Entry{Mask, c.mask, Unnamed} << Entry{Other, 0, Unnamed};
        QByteArray list(4, '\0');
        qToLittleEndian<quint32>(2, list.data());
        for (const Entry& e : entries) {
            QByteArray entry(8, '\0');
            qToLittleEndian<quint16>(e.tag, entry.data());
            qToLittleEndian<quint16>(e.permissions, entry.data() + 2);
            qToLittleEndian<quint32>(e.id, entry.data() + 4);
            list += entry;
        }
        if (::setxattr(QFile::encodeName(path()).constData(), "system.posix_acl_access", list.constData(),
                       size_t(list.size()), 0) != 0)
            GTEST_SKIP() << "the temporary folder's file system keeps no access lists: " << std::strerror(errno);
        if (c.playedBack) {
            expectPlayedBack(QString::fromLatin1(c.name));
            continue;
        }
        QFile::remove(expectSetAside(QString::fromLatin1(c.name)));
        EXPECT_EQ(m_notices.take().size(), 1);
    }
}

// A journal that has other names, one that names a journal of several databases (which the
// programs never write), and a write-ahead log (which they never keep) are not played back,
// whoever owns them, and the notice says what each is.
TEST_F(JournalTest, AJournalWithOtherNamesOrOfSeveralDatabasesAndEveryLogAreSetAside)
{
    const QString copy = m_dir.filePath(u"kept elsewhere"_s);
    const struct
    {
        const char* name;
        QString ending;
        std::function<void(const QString& path)> make; // beside the cut-short save
        QString says;                                  // %1 the file, %2 its refused name, %3 the database
    } cases[] = {
        {"a journal with a second name", u"-journal"_s,
         [&copy](const QString& path) {
             ASSERT_EQ(::link(QFile::encodeName(path + u"-journal"_s).constData(), QFile::encodeName(copy).constData()),
                       0);
         },
         u"%1 has 2 names (it is a hard link) and was set aside as %2: a journal that is also another file is not "
         u"played back into %3. A save was cut short; %3 may hold part of it. A full check of %3 (PRAGMA "
         u"integrity_check) found no damage."_s},
        {"a journal naming a journal of several databases", u"-journal"_s,
         [](const QString& path) { nameJournalOfSeveralDatabases(path + u"-journal"_s); },
         u"%1 names a journal of several databases and was set aside as %2: the programs never save across "
         u"databases, so it is not theirs. A save was cut short; %3 may hold part of it. A full check of %3 "
         u"(PRAGMA integrity_check) found no damage."_s},
        {"a write-ahead log of the database", u"-wal"_s,
         [](const QString& path) {
             // The same database in another program's hands, keeping a log its last change is in.
             QFile::remove(path + u"-journal"_s);
             const QString other = path + u".other"_s;
             ASSERT_TRUE(QFile::copy(path, other));
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &db), SQLITE_OK);
             runSql(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; UPDATE T SET V = 'in the log';");
             ASSERT_TRUE(QFile::copy(other + u"-wal"_s, path + u"-wal"_s));
             sqlite3_close(db);
         },
         u"%1 is a write-ahead log, which the programs never keep, and was set aside as %2; %3 is as its last save "
         u"left it. If another program wrote it, its last changes are in %2."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        QFile::remove(copy);
        makeCutShortSave(path());
        c.make(path());
        // A journal with a second name may have one again when it is put back.
        const bool noted = QFileInfo::exists(copy);
        const QString setAside = expectSetAside(QString::fromLatin1(c.name), c.ending, noted);
        EXPECT_EQ(m_notices.take().join(u'\n').toStdString(),
                  c.says.arg(path() + c.ending, setAside, path()).toStdString());
        // A second name keeps the journal's bytes.
        if (QFileInfo::exists(copy)) {
            EXPECT_EQ(readBytes(copy), readBytes(setAside));
        }
        QFile::remove(setAside);
    }
}

// A journal set aside says what the database holds without it: part of a save cut short when its
// header, SQLite's magic and then a page count, counts pages (0xffffffff counts every page to the
// end of the file), else what its last save left.
TEST_F(JournalTest, AJournalSetAsideSaysWhetherASaveWasCutShort)
{
    const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    const struct
    {
        const char* name;
        QByteArray header;
        QString says; // %1 the database
    } cases[] = {
        {"every page to the end of the file", magic + QByteArray::fromHex("ffffffff"),
         u"A save was cut short; %1 may hold part of it. A full check of %1 (PRAGMA integrity_check) found no "
         u"damage."_s},
        {"one page", magic + QByteArray::fromHex("00000001"),
         u"A save was cut short; %1 may hold part of it. A full check of %1 (PRAGMA integrity_check) found no "
         u"damage."_s},
        {"no page", magic + QByteArray::fromHex("00000000"), u"%1 is as its last save left it."_s},
        {"a header never written", QByteArray(12, '\0'), u"%1 is as its last save left it."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        makeCutShortSave(path());
        {
            QFile file(journal());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(c.header), c.header.size());
        }
        nameJournalOfSeveralDatabases(journal());
        const QString setAside = expectSetAside(QString::fromLatin1(c.name));
        const QString says = u"%1 names a journal of several databases and was set aside as %2: the "
                             u"programs never save across databases, so it is not theirs. "_s.arg(journal(),
                                                                                                  setAside) +
                             c.says.arg(path());
        EXPECT_EQ(m_notices.take().join(u'\n').toStdString(), says.toStdString());
        QFile::remove(setAside);
    }
}

// A journal of a save cut short that is set aside leaves in the database whatever of the save had
// reached it: before anything is written, the database is checked whole (PRAGMA integrity_check,
// which compares the index with the table) and the notice says what the check found. A database
// found damaged is not written, in a transaction or outside one, and the notice and the refusal
// say to restore it from a copy. The journal may be met at the open or before a later write.
TEST_F(JournalTest, AJournalOfASaveCutShortSetAsideIsCheckedWholeBeforeAnythingIsWritten)
{
    const QString secondName = m_dir.filePath(u"second name"_s);
    const QString setAsideSays = u"%1 has 2 names (it is a hard link) and was set aside as %2: a journal that is also "
                                 u"another file is not played back into %3. A save was cut short; %3 may hold part "
                                 u"of it. "_s;
    const QString sound = u"A full check of %1 (PRAGMA integrity_check) found no damage."_s;
    const QString refused = u"Nothing was written to %1: it was found damaged, as %1.damaged notes, and has not "
                            u"changed since. Restore it from a copy, into it or in its place: the copy is checked "
                            u"whole once before it is written, and the note goes when it is sound."_s;
    const struct
    {
        const char* name;
        int pagesWritten;
        bool metBeforeALaterWrite; // else at the open
        bool inATransaction;
        bool damaged;
    } cases[] = {
        {"every page written, met at the open", AllPages, false, false, false},
        {"no page written, met at the open", 0, false, false, false},
        {"the table written but not its index, met at the open", 2, false, false, true},
        {"the table written but not its index, met before a transaction", 2, true, true, true},
        {"the table written but not its index, met before a write of its own", 2, true, false, true},
        {"every page written, met before a write of its own", AllPages, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        QFile::remove(path() + u".damaged"_s);
        QFile::remove(secondName);
        makeCutShortSave(path(), c.pagesWritten);
        ASSERT_EQ(::link(QFile::encodeName(journal()).constData(), QFile::encodeName(secondName).constData()), 0);
        const QString held = journal() + u".held"_s;
        if (c.metBeforeALaterWrite) {
            ASSERT_TRUE(QFile::rename(journal(), held));
        }

        auto db = Database::open(path());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        if (c.metBeforeALaterWrite) {
            EXPECT_TRUE(m_notices.take().isEmpty());
            ASSERT_TRUE(QFile::rename(held, journal()));
        }
        const QByteArray before = readBytes(path());
        qv::DbStatus wrote;
        if (c.inATransaction) {
            qv::Transaction t(db.value());
            wrote = t.begun();
            if (wrote)
                wrote = db.value().exec(u"INSERT INTO T VALUES ('later')"_s);
            if (wrote)
                wrote = t.commit();
        } else {
            wrote = db.value().exec(u"INSERT INTO T VALUES ('later')"_s);
        }
        db.value().close();

        const QStringList setAside = setAsideNames(path(), u"-journal"_s);
        ASSERT_EQ(setAside.size(), 1);
        const QStringList notices = m_notices.take();
        ASSERT_EQ(notices.size(), 1);
        const QString lead = setAsideSays.arg(journal(), setAside.first(), path());
        if (c.damaged) {
            EXPECT_TRUE(notices.first().startsWith(
                lead + u"A full check of %1 (PRAGMA integrity_check) found it damaged: "_s.arg(path())))
                << notices.first().toStdString();
            EXPECT_TRUE(notices.first().contains(u"missing from index T_V"_s)) << notices.first().toStdString();
            EXPECT_TRUE(notices.first().endsWith(u". Nothing is written to it; restore it from a copy."_s));
            EXPECT_EQ(wrote.kind(), qv::DbErrorKind::Damaged);
            EXPECT_EQ(wrote.error(), refused.arg(path()));
            EXPECT_EQ(readBytes(path()), before);
        } else {
            EXPECT_EQ(notices.first(), lead + sound.arg(path()));
            EXPECT_TRUE(wrote.ok()) << wrote.error().toStdString();
            EXPECT_EQ(integrityOf(path()), u"ok"_s);
        }
        QFile::remove(setAside.first());
    }
}

// A journal set aside and put back by anyone after the database has been saved again is never
// played back, whoever owns it and whatever its rights: its copy of the first page is older than
// the database. It is set aside and named, and the database keeps the later save, undamaged. (Put
// back, the journal of the issue cut the database short and lost the later save's row.)
TEST_F(JournalTest, AJournalPutBackAfterALaterSaveIsNotPlayedBack)
{
    const QString secondName = m_dir.filePath(u"second name"_s);
    const struct
    {
        const char* name;
        bool anotherAccount; // else: a journal with a second name, put back with one
    } cases[] = {
        {"a journal with a second name, put back with one name", false},
        {"another account's journal, put back and that account given write access", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.anotherAccount && !asSuperUser())
            continue; // files of other accounts are made by the super-user
        QFile::remove(path());
        QFile::remove(secondName);
        makeCutShortSave(path());
        if (c.anotherAccount) {
            own(path(), 0, 0);
            mode(path(), 0644);
            own(journal(), Nobody, NoGroup);
        } else {
            ASSERT_EQ(::link(QFile::encodeName(journal()).constData(), QFile::encodeName(secondName).constData()),
                      0);
        }
        // The program sets the journal aside, says so, and saves a row.
        {
            auto db = Database::open(path());
            ASSERT_TRUE(db.ok()) << db.error().toStdString();
            EXPECT_EQ(db.value().exec(u"INSERT INTO T VALUES ('later')"_s).error(), QString());
        }
        const QStringList firstSetAside = setAsideNames(path(), u"-journal"_s);
        ASSERT_EQ(firstSetAside.size(), 1);
        const QStringList said = m_notices.take();
        ASSERT_EQ(said.size(), 1);
        EXPECT_FALSE(said.first().contains(u"put"_s)) << said.first().toStdString();
        EXPECT_FALSE(said.first().contains(u"write access"_s)) << said.first().toStdString();

        // Someone puts it back, as the old advice said.
        ASSERT_TRUE(QFile::rename(firstSetAside.first(), journal()));
        if (c.anotherAccount) {
            mode(path(), 0666);
        } else {
            ASSERT_TRUE(QFile::remove(secondName));
        }

        auto db = Database::open(path());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        auto rows = db.value().select(u"SELECT V FROM T ORDER BY rowid"_s);
        ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
        QStringList values;
        while (rows.value().next())
            values << rows.value().value(0).toString();
        rows.value().finish();
        db.value().close();
        EXPECT_EQ(values, (QStringList{u"after"_s, u"later"_s}));
        EXPECT_EQ(integrityOf(path()), u"ok"_s);
        EXPECT_TRUE(nothingAt(journal()));
        QStringList setAside = setAsideNames(path(), u"-journal"_s);
        setAside.removeAll(firstSetAside.first()); // the same name again when within the second
        const QString now = setAside.isEmpty() ? firstSetAside.first() : setAside.first();
        EXPECT_EQ(m_notices.take().join(u'\n').toStdString(),
                  u"%1 was set aside as %2: it was written before the last save of %3, and played back it would "
                  u"mix an older state into that save. %3 is as its last save left it."_s.arg(journal(), now, path())
                      .toStdString());
        for (const QString& name : setAsideNames(path(), u"-journal"_s))
            QFile::remove(name);
    }
}

// A journal of an account that may write the database, but that this account may not open, keeps
// the database unopened; the failure names the journal, its owner, this account and the reason,
// not the network, and nothing is changed.
TEST_F(JournalTest, AJournalThisAccountCannotOpenIsNamedWithTheReason)
{
    if (!asSuperUser())
        GTEST_SKIP() << "a file of another account that this one cannot open is made by the super-user";
    mode(m_dir.path(), 0755);
    const struct
    {
        const char* name;
        mode_t journalMode;
    } cases[] = {
        {"neither read nor written by others", 0600},
        {"read but not written by others", 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        makeCutShortSave(path());
        own(path(), Nobody, NoGroup);
        mode(journal(), c.journalMode); // the super-user's: it may write the database
        const QByteArray before = readBytes(path());
        qv::DbErrorKind kind = qv::DbErrorKind::None;
        qv::Status opened;
        {
            const EffectiveAccount nobody(Nobody, NoGroup);
            opened = Database::open(path(), Database::Access::ReadWrite, &kind).status();
        }
        EXPECT_EQ(kind, qv::DbErrorKind::Refused);
        EXPECT_EQ(opened.error().toStdString(),
                  u"Cannot use the database %1: %2, owned by root, cannot be opened by nobody to be played back: "
                  u"Permission denied. It may hold a save cut short, so %1 is not opened while it is there."_s
                      .arg(path(), journal())
                      .toStdString());
        EXPECT_EQ(readBytes(path()), before);
        EXPECT_FALSE(nothingAt(journal()));
        EXPECT_TRUE(setAsideNames(path(), u"-journal"_s).isEmpty());
        EXPECT_TRUE(m_notices.take().isEmpty());
        // The account that can open it plays it back.
        EXPECT_EQ(rowOf(path()), u"before"_s);
    }
}

// A journal beside a database that another program is writing belongs to a save in progress:
// whatever it looks like (here it has a second name), SQLite does not play it back, and it stays
// where it is for the program that writes it.
TEST_F(JournalTest, TheJournalOfASaveInProgressIsLeftToItsProgram)
{
    makeCutShortSave(path());
    ASSERT_TRUE(QFile::remove(journal()));
    QProcess other;
    other.start(u"sqlite3"_s, {path()});
    ASSERT_TRUE(other.waitForStarted()) << other.errorString().toStdString();
    other.write("PRAGMA journal_mode=DELETE;\nBEGIN IMMEDIATE;\nUPDATE T SET V = 'in progress';\n");
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(journal()).size() == 0 && waited.elapsed() < 10000)
        other.waitForReadyRead(20);
    ASSERT_GT(QFileInfo(journal()).size(), 0);
    const QString copy = m_dir.filePath(u"second name"_s);
    ASSERT_EQ(::link(QFile::encodeName(journal()).constData(), QFile::encodeName(copy).constData()), 0);

    EXPECT_EQ(rowOf(path()), u"after"_s);
    EXPECT_FALSE(nothingAt(journal()));
    EXPECT_TRUE(setAsideNames(path(), u"-journal"_s).isEmpty());
    EXPECT_TRUE(m_notices.take().isEmpty());

    other.write("ROLLBACK;\n.quit\n");
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(rowOf(path()), u"after"_s);
}

// In a folder with the sticky bit only the owner of a file, of the folder or the super-user may
// rename the file. A journal that may not be played back and cannot be set aside keeps the database
// unopened, at the open or before a later transaction, and the failure says who can remove it.
TEST_F(JournalTest, AJournalThatCannotBeSetAsideKeepsTheDatabaseUnopened)
{
    if (!asSuperUser())
        GTEST_SKIP() << "another account's file in a shared folder is made by the super-user";
    // The folder is shared by every account, as /tmp is.
    mode(m_dir.path(), 0755);
    const QString shared = m_dir.filePath(u"shared"_s);
    ASSERT_TRUE(QDir().mkpath(shared));
    mode(shared, 01777);
    const QString database = shared + u"/MASTER.MDB"_s;
    const QString journalName = database + u"-journal"_s;
    const QString cannotBeSetAside = u"Cannot use the database %1: %2, owned by user 54321, is not used: %3. It "
                                     u"cannot be set aside: only its owner, the owner of the folder or the "
                                     u"super-user can remove it. %1 is not opened while it is there%4"_s;
    const QString asLeft = u"; it is as its last save left it."_s;

    // A cut-short save of another account, met when the database is opened.
    makeCutShortSave(database);
    own(journalName, NoAccount, NoGroup);
    const QByteArray before = readBytes(database);
    qv::Status opened;
    {
        const EffectiveAccount nobody(Nobody, NoGroup);
        opened = Database::openReadOnly(database).status();
    }
    EXPECT_EQ(opened.error().toStdString(),
              cannotBeSetAside.arg(database, journalName, u"user 54321 may not write "_s + database, asLeft)
                  .toStdString());
    EXPECT_EQ(readBytes(database), before);
    EXPECT_FALSE(nothingAt(journalName));

    // A named pipe of another account, put there between two transactions of a writer.
    ASSERT_TRUE(QFile::remove(journalName));
    own(database, Nobody, NoGroup);
    std::optional<EffectiveAccount> nobody(std::in_place, Nobody, NoGroup);
    auto writer = Database::open(database);
    ASSERT_TRUE(writer.ok()) << writer.error().toStdString();
    ASSERT_TRUE(writer.value().exec(u"UPDATE T SET V = 'written'"_s));
    nobody.reset();
    qv::test::makePipe(journalName);
    own(journalName, NoAccount, NoGroup);
    const QByteArray written = readBytes(database);
    nobody.emplace(Nobody, NoGroup);
    {
        const qv::test::PipeDeadline deadline({journalName});
        const qv::DbStatus again = writer.value().exec(u"UPDATE T SET V = 'again'"_s);
        EXPECT_EQ(again.error().toStdString(),
                  cannotBeSetAside.arg(database, journalName, u"it is a named pipe, not a file"_s, asLeft)
                      .toStdString());
    }
    writer.value().close();
    nobody.reset();
    EXPECT_EQ(readBytes(database), written);
    EXPECT_EQ(kindAt(journalName), S_IFIFO);
    EXPECT_TRUE(setAsideNames(database, u"-journal"_s).isEmpty());
    EXPECT_TRUE(m_notices.take().isEmpty());
}


// The bytes this process has read from files through the system since it started (what the system
// counts as read, holes included).
qint64 bytesReadByThisProcess()
{
    QFile io(u"/proc/self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A journal is judged at the cost of what it holds, whatever its size says: its header, its last
// bytes and, to find its copy of the database's first page, at most as many records as the database
// has pages, what the file system holds as a hole passed over unread. A journal of 12 GB by its size
// and 4 KB on disk, beside a database of 16,000 pages by its size, costs a few kilobytes read,
// whoever may have planted it: the database's owner, anyone when the database is world-writable, or
// an account that may not write it (judged by its owner alone). Before, every record over the 12 GB
// was read, four bytes at a time: 37 s in the loader.
TEST_F(JournalTest, ASparseJournalOfTwelveGigabytesIsJudgedFromTheBytesItHolds)
{
    constexpr qint64 Sparse = qint64(12) << 30;
    constexpr qint64 DatabasePages = 16000;
    constexpr qint64 MostRead = 1 << 20;
    const struct
    {
        const char* name;
        uid_t journalOwner;
        uid_t databaseOwner;
        mode_t databaseMode;
        bool playedBack;
    } cases[] = {
        {"the database's owner", Nobody, Nobody, 0644, true},
        {"anyone, the database world-writable", Nobody, 0, 0666, true},
        {"an account that may not write the database", Nobody, 0, 0644, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!asSuperUser() && c.journalOwner != c.databaseOwner)
            continue; // files of other accounts are made by the super-user
        QFile::remove(path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        runSql(db, "PRAGMA page_size=4096; CREATE TABLE T (V TEXT); INSERT INTO T VALUES ('kept');");
        sqlite3_close(db);
        const qint64 pages = QFileInfo(path()).size() / PageSize;
        // A database of 16,000 pages by its size; SQLite's header still counts the few it holds.
        {
            QFile grown(path());
            ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
            ASSERT_TRUE(grown.resize(DatabasePages * PageSize));
        }
        // A header of SQLite's (every record to the end, a seed, the page count, 512-byte sectors
        // of pages of 4 KB) and nothing but a hole after it.
        QByteArray header = QByteArray::fromHex("d9d505f920a163d7ffffffff12345678");
        header += QByteArray(4, '\0');
        qToBigEndian<quint32>(quint32(pages), header.data() + 16);
        header += QByteArray::fromHex("0000020000001000");
        writeBytes(journal(), header);
        {
            QFile file(journal());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(Sparse));
        }
        if (asSuperUser()) {
            own(path(), c.databaseOwner, NoGroup);
            mode(path(), c.databaseMode);
            own(journal(), c.journalOwner, NoGroup);
        }

        const qint64 before = bytesReadByThisProcess();
        ASSERT_GE(before, 0) << "the system does not say what the process read";
        EXPECT_EQ(rowOf(path()), u"kept"_s);
        const qint64 read = bytesReadByThisProcess() - before;
        EXPECT_LT(read, MostRead);
        EXPECT_TRUE(nothingAt(journal()));
        const QStringList setAside = setAsideNames(path(), u"-journal"_s);
        EXPECT_EQ(setAside.size(), c.playedBack ? 0 : 1);
        const QStringList said = m_notices.take();
        EXPECT_EQ(said.size(), c.playedBack ? 0 : 1);
        for (const QString& notice : said)
            EXPECT_FALSE(notice.contains(u"cut short"_s)) << notice.toStdString();
        for (const QString& name : setAside)
            QFile::remove(name);
    }
}

// A read-only connection cannot play back the journal of a save cut short: the database layer plays
// it back on a connection of its own that may write, under SQLite's locks and the same rules, at the
// open or at a later statement, and the read goes on with the database as it was before the cut
// save. An account that may not write the database is told so, with the journal and the accounts
// that may play it back; the database and the journal stay as they are.
TEST_F(JournalTest, AReadOnlyOpeningPlaysBackTheJournalOfASaveCutShort)
{
    const auto makeDatabase = [this] {
        QFile::remove(path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        runSql(db, "CREATE TABLE T (V TEXT); CREATE INDEX T_V ON T (V); INSERT INTO T VALUES ('before');");
        sqlite3_close(db);
    };
    // Met at the open.
    makeDatabase();
    qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut';");
    {
        auto db = Database::openReadOnly(path());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        const auto value = db.value().value(u"SELECT V FROM T"_s);
        EXPECT_EQ(value ? value->toString() : value.error(), u"before"_s);
    }
    EXPECT_TRUE(nothingAt(journal()));
    EXPECT_TRUE(setAsideNames(path(), u"-journal"_s).isEmpty());
    EXPECT_TRUE(m_notices.take().isEmpty());
    EXPECT_EQ(integrityOf(path()), u"ok"_s);

    // Met by a later statement of a connection opened before the save was cut short.
    makeDatabase();
    {
        auto db = Database::openReadOnly(path());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut';");
        const auto value = db.value().value(u"SELECT V FROM T"_s);
        EXPECT_EQ(value ? value->toString() : value.error(), u"before"_s);
    }
    EXPECT_TRUE(nothingAt(journal()));

    // An account that may not write the database.
    if (!asSuperUser())
        return; // files of other accounts are made by the super-user
    mode(m_dir.path(), 0755);
    makeDatabase();
    qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut';");
    mode(path(), 0644);
    mode(journal(), 0644);
    const QByteArray database = readBytes(path());
    const QByteArray saved = readBytes(journal());
    qv::Status opened;
    qv::DbErrorKind kind = qv::DbErrorKind::None;
    {
        const EffectiveAccount nobody(Nobody, NoGroup);
        opened = Database::open(path(), Database::Access::ReadOnly, &kind).status();
    }
    EXPECT_EQ(kind, qv::DbErrorKind::Refused);
    EXPECT_EQ(opened.error().toStdString(),
              u"%1 cannot be read while %2 lies beside it: a save cut short left that journal, which has to be "
              u"played back into %1 first, and nobody may not write it. A program started by an account that may "
              u"write %1 (its owner root or the super-user) plays it back."_s.arg(path(), journal())
                  .toStdString());
    EXPECT_EQ(readBytes(path()), database);
    EXPECT_EQ(readBytes(journal()), saved);
    EXPECT_TRUE(m_notices.take().isEmpty());
    // The owner's program plays it back.
    EXPECT_EQ(rowOf(path()), u"before"_s);
}

// A journal played back once, or set aside once, and put back is never played back (again): the
// database notes each journal it met by the seed of its checksums, and a journal older than its
// last save is told by its copy of the first page. A journal put back after one later save would
// otherwise take that save away; one without a copy of the first page could not be told at all.
// It is set aside and named, and the database keeps every save since.
TEST_F(JournalTest, AJournalPlayedBackOrSetAsideOnceIsNeverPlayedBackAgain)
{
    const QString secondName = m_dir.filePath(u"second name"_s);
    const QString kept = m_dir.filePath(u"kept"_s);
    const struct
    {
        const char* name;
        bool firstPageCopy;
        bool secondName; // set aside for it the first time, else played back
        bool laterSave;
        QStringList rows;
        QString says; // the start of the notice; %1 the journal, %2 its refused name, %3 the database
    } cases[] = {
        {"played back, put back after a later save", true, false, true, {u"before"_s, u"later"_s},
         u"%1 was set aside as %2: it was written before the last save of %3"_s},
        {"played back without a copy of the first page, put back after a later save", false, false, true,
         {u"before"_s, u"later"_s}, u"%1 was set aside as %2: %3 notes that this journal was played back on "_s},
        {"played back, put back at once", true, false, false, {u"before"_s},
         u"%1 was set aside as %2: %3 notes that this journal was played back on "_s},
        {"set aside for its second name, put back with one, without a copy of the first page", false, true, false,
         {u"cut"_s},
         u"%1 was set aside as %2: %3 notes that this journal was set aside on "_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        QFile::remove(secondName);
        sqlite3* made = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &made), SQLITE_OK);
        // A free page, which the note of the journal takes: the database keeps its size, so that
        // the journal still fits it when it is put back.
        runSql(made, "CREATE TABLE T (V TEXT); INSERT INTO T VALUES ('before'); CREATE TABLE Spare (X); "
                     "DROP TABLE Spare;");
        sqlite3_close(made);
        qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut';");
        if (!c.firstPageCopy)
            qv::test::dropFirstPageCopy(journal());
        writeBytes(kept, readBytes(journal()));
        if (c.secondName) {
            ASSERT_EQ(::link(QFile::encodeName(journal()).constData(), QFile::encodeName(secondName).constData()),
                      0);
        }
        {
            auto db = Database::open(path());
            ASSERT_TRUE(db.ok()) << db.error().toStdString();
            if (c.laterSave) {
                EXPECT_EQ(db.value().exec(u"INSERT INTO T VALUES ('later')"_s).error(), QString());
            }
        }
        for (const QString& name : setAsideNames(path(), u"-journal"_s))
            QFile::remove(name);
        m_notices.take();

        // Someone puts it back.
        writeBytes(journal(), readBytes(kept));
        auto db = Database::open(path());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        QStringList values;
        ASSERT_TRUE(qv::selectRows(db.value(), u"SELECT V FROM T ORDER BY rowid"_s, {},
                                   [&](const QSqlQuery& q) { values << q.value(0).toString(); }));
        db.value().close();
        EXPECT_EQ(values, c.rows);
        EXPECT_EQ(integrityOf(path()), u"ok"_s);
        EXPECT_TRUE(nothingAt(journal()));
        const QStringList setAside = setAsideNames(path(), u"-journal"_s);
        ASSERT_EQ(setAside.size(), 1);
        const QStringList said = m_notices.take();
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.first().startsWith(c.says.arg(journal(), setAside.first(), path())))
            << said.first().toStdString();
        QFile::remove(setAside.first());
    }
}

// --- A journal judged against its database ---

// A database of a table T (one row 'after', its index T_V) and filler rows, 37 pages of 4 KB.
constexpr quint32 FitPages = 37;

void makeFillerDatabase(const QString& path, const char* pragmas = "")
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    runSql(db, pragmas);
    runSql(db, "PRAGMA page_size=4096; CREATE TABLE T (V TEXT); CREATE INDEX T_V ON T (V); "
               "INSERT INTO T VALUES ('after'); CREATE TABLE Filler (B BLOB);");
    while (QFileInfo(path).size() < qint64(FitPages) * PageSize)
        runSql(db, "INSERT INTO Filler VALUES (randomblob(3000))");
    sqlite3_close(db);
    ASSERT_EQ(QFileInfo(path).size(), qint64(FitPages) * PageSize);
}

// A journal as a workstation may plant it: a header of SQLite's (its record count, its page count,
// 512-byte sectors of pages of pageSize) and records of the given pages, each with a checksum
// SQLite takes, so that they would be played back.
QByteArray plantedJournal(quint32 records, quint32 pages, quint32 pageSize,
                          const QList<std::pair<quint32, QByteArray>>& pageCopies = {})
{
    constexpr quint32 Seed = 0x2468ace0;
    QByteArray journal = QByteArray::fromHex("d9d505f920a163d7");
    journal.resize(512);
    qToBigEndian<quint32>(records, journal.data() + 8);
    qToBigEndian<quint32>(Seed, journal.data() + 12);
    qToBigEndian<quint32>(pages, journal.data() + 16);
    qToBigEndian<quint32>(512, journal.data() + 20);
    qToBigEndian<quint32>(pageSize, journal.data() + 24);
    for (const auto& [number, bytes] : pageCopies) {
        QByteArray page = bytes.left(pageSize);
        page.resize(pageSize);
        QByteArray record(4, '\0');
        qToBigEndian<quint32>(number, record.data());
        quint32 sum = Seed;
        for (qint64 i = qint64(pageSize) - 200; i > 0; i -= 200)
            sum += quint8(page[i]);
        record += page;
        QByteArray checksum(4, '\0');
        qToBigEndian<quint32>(sum, checksum.data());
        journal += record + checksum;
    }
    return journal;
}

// A journal that does not fit its database is set aside and named, whoever wrote it, by the writers
// and by a read-only opening (the loader's) alike: the database stays byte for byte as it was. Played
// back, each would cut the database (to no page at all), make it 16 TB long, or write pages of
// another file or of another size into it.
TEST_F(JournalTest, AJournalThatDoesNotFitItsDatabaseIsSetAsideAndNamed)
{
    const QString other = m_dir.filePath(u"other"_s);
    const auto pageOf = [this](quint32 number, qsizetype size = PageSize) {
        return readBytes(path()).mid(qsizetype(number - 1) * PageSize, size);
    };
    const struct
    {
        const char* name;
        std::function<void()> plant;
        QString why; // how the notice says it does not fit
    } cases[] = {
        {"an initial size of 0 pages",
         [&] { writeBytes(journal(), plantedJournal(0xffffffff, 0, 4096) + QByteArray(4096, '\0')); },
         u"its header gives the database no pages when its save began, so played back it would leave no "
         u"database"_s},
        {"an initial size of 5 of 37 pages, zeros after the header",
         [&] { writeBytes(journal(), plantedJournal(0xffffffff, 5, 4096) + QByteArray(8192, '\0')); },
         u"its header gives the database 5 pages when its save began, and the database's first page gives 37"_s},
        {"an initial size of 5 of 37 pages, a hole of 12 GB after the header",
         [&] {
             writeBytes(journal(), plantedJournal(0xffffffff, 5, 4096));
             QFile file(journal());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.resize(qint64(12) << 30));
         },
         u"its header gives the database 5 pages when its save began, and the database's first page gives 37"_s},
        {"an initial size of 0xffffffff pages and one record",
         [&] { writeBytes(journal(), plantedJournal(1, 0xffffffff, 4096, {{2, pageOf(2)}})); },
         u"its header gives the database 4294967295 pages when its save began, and the database's first page "
         u"gives 37"_s},
        {"no records and an initial size that does not fit",
         [&] { writeBytes(journal(), plantedJournal(0, 5, 4096)); },
         u"its header gives the database 5 pages when its save began, and the database's first page gives 37"_s},
        {"pages of another size than the database's",
         [&] { writeBytes(journal(), plantedJournal(1, FitPages, 1024, {{2, pageOf(2, 1024)}})); },
         u"its pages are of 1024 bytes, and the database's first page gives pages of 4096 bytes"_s},
        {"pages of another size than its own copy of the first page's",
         [&] { writeBytes(journal(), plantedJournal(1, FitPages, 1024, {{1, pageOf(1, 1024)}})); },
         u"its pages are of 1024 bytes, and its copy of the database's first page gives pages of 4096 bytes"_s},
        {"the journal of another file made by the programs, put beside one made afresh",
         [&] {
             // The journal of a history kept aside, its first page journaled first, beside a
             // history made afresh: both made alike, so that their change counters agree.
             QFile::remove(other);
             ASSERT_TRUE(qv::CreateHistoryDatabase(other).ok());
             QFile::remove(path());
             ASSERT_TRUE(qv::CreateHistoryDatabase(path()).ok());
             qv::test::cutShortSave(other, "CREATE TABLE Cut (X INTEGER); INSERT INTO Cut VALUES (1);");
             ASSERT_EQ(qv::test::changeCounterOf(path()), qv::test::changeCounterOf(other) - 1);
             ASSERT_TRUE(QFile::rename(other + u"-journal"_s, journal()));
         },
         u"its copy of the database's first page is of another database file"_s},
    };
    for (const auto& c : cases) {
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (readOnly ? ", opened read-only" : ", opened to write"));
            makeFillerDatabase(path());
            c.plant();
            const QByteArray before = readBytes(path());
            {
                auto db = Database::open(path(), readOnly ? Database::Access::ReadOnly : Database::Access::ReadWrite);
                ASSERT_TRUE(db.ok()) << db.error().toStdString();
                EXPECT_TRUE(db.value().value(u"SELECT count(*) FROM sqlite_master"_s).ok());
            }
            EXPECT_EQ(readBytes(path()), before);
            EXPECT_TRUE(nothingAt(journal()));
            const QStringList setAside = setAsideNames(path(), u"-journal"_s);
            ASSERT_EQ(setAside.size(), 1);
            const QStringList said = m_notices.take();
            ASSERT_EQ(said.size(), 1);
            EXPECT_EQ(said.first().toStdString(),
                      u"%1 was set aside as %2: it does not fit %3 (%4), so it is not played back. %3 is as its "
                      u"last save left it."_s.arg(journal(), setAside.first(), path(),
                                                                                   c.why)
                          .toStdString());
            EXPECT_EQ(integrityOf(path()), u"ok"_s);
            QFile::remove(setAside.first());
        }
    }
}

// Every database the programs make, afresh or over an older file, carries an identity of its own in
// its first page, by which a journal's copy of that page is told from another file's.
TEST_F(JournalTest, EveryDatabaseTheProgramsMakeHasAnIdentityOfItsOwn)
{
    const auto identityOf = [](const QString& path) {
        const QByteArray header = readBytes(path).left(72);
        return header.size() == 72 ? qFromBigEndian<quint32>(header.constData() + 68) : 0;
    };
    for (const SiteFile& site : siteFiles()) {
        if (!site.kind)
            continue; // the survey database is written by another program
        SCOPED_TRACE(site.name);
        const QString path = m_dir.filePath(site.file);
        QFile::remove(path);
        ASSERT_TRUE(site.make(path).ok());
        const quint32 first = identityOf(path);
        EXPECT_NE(first, 0u);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(site.make(path).ok());
        const quint32 second = identityOf(path);
        EXPECT_NE(second, 0u);
        EXPECT_NE(second, first);
        // Built aside and renamed over it.
        ASSERT_TRUE(Database::createReplacing(path, [](Database& db) -> qv::Status {
                        return db.exec(u"CREATE TABLE Fresh (X INTEGER)"_s);
                    }).ok());
        EXPECT_NE(identityOf(path), 0u);
        EXPECT_NE(identityOf(path), second);
    }
}

// A journal of a save cut short that fits its database is played back whole, whatever the save
// did: the database reads as before it, sound.
TEST_F(JournalTest, AJournalOfASaveCutShortIsPlayedBackWhole)
{
    const auto rowsOf = [](const QString& path) {
        sqlite3* db = nullptr;
        QString rows;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* read = nullptr;
            if (sqlite3_prepare_v2(db,
                                   "SELECT (SELECT group_concat(V) FROM T) || ' ' || (SELECT count(*) FROM Filler) || "
                                   "' ' || (SELECT sum(length(B)) FROM Filler)",
                                   -1, &read, nullptr) == SQLITE_OK &&
                sqlite3_step(read) == SQLITE_ROW)
                rows = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
            sqlite3_finalize(read);
        }
        sqlite3_close(db);
        return rows;
    };
    const auto firstRecordPage = [this] {
        const QByteArray bytes = readBytes(journal());
        const quint32 sector = qFromBigEndian<quint32>(bytes.constData() + 20);
        return bytes.size() >= qsizetype(sector + 4) ? qFromBigEndian<quint32>(bytes.constData() + sector) : 0;
    };
    const struct
    {
        const char* name;
        const char* pragmas; // as the database is made
        std::function<void()> cut;
    } cases[] = {
        {"killed after writing the database, before removing its journal", "",
         [&] { qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut'; DELETE FROM Filler WHERE rowid % 2 = 0;"); }},
        {"a save of the programs, its mark written", "",
         [&] {
             qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut'; DELETE FROM Filler WHERE rowid % 2 = 0;", {},
                                    true);
         }},
        {"without a copy of the first page", "",
         [&] {
             qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut'; UPDATE Filler SET B = zeroblob(3000);");
             qv::test::dropFirstPageCopy(journal());
         }},
        {"its cache spilled before the first page", "",
         [&] {
             qv::test::cutShortSave(path(), "PRAGMA cache_size = 2; UPDATE Filler SET B = zeroblob(3000); "
                                            "UPDATE T SET V = 'cut';");
             EXPECT_NE(firstRecordPage(), 1u);
         }},
        {"growing the file", "",
         [&] {
             qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut'; INSERT INTO Filler SELECT randomblob(3000) "
                                            "FROM Filler;");
         }},
        {"shrinking the file", "PRAGMA auto_vacuum = FULL;",
         [&] {
             const qint64 size = QFileInfo(path()).size();
             qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut'; DELETE FROM Filler WHERE rowid > 3;");
             EXPECT_LT(QFileInfo(path()).size(), size);
         }},
        {"changing the page size", "",
         [&] {
             qv::test::cutShortVacuum(path(), "PRAGMA page_size = 1024");
             EXPECT_EQ(qFromBigEndian<quint16>(readBytes(path()).constData() + 16), 1024);
         }},
        {"in a database whose first page's page count does not count", "",
         [&] {
             QByteArray bytes = readBytes(path());
             qToBigEndian<quint32>(0, bytes.data() + 92);
             writeBytes(path(), bytes);
             qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut'; INSERT INTO Filler SELECT randomblob(3000) "
                                            "FROM Filler;");
         }},
    };
    for (const auto& c : cases) {
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (readOnly ? ", opened read-only" : ", opened to write"));
            makeFillerDatabase(path(), c.pragmas);
            const QString before = rowsOf(path());
            c.cut();
            ASSERT_NE(rowsOf(path()), before);
            {
                auto db = Database::open(path(), readOnly ? Database::Access::ReadOnly : Database::Access::ReadWrite);
                ASSERT_TRUE(db.ok()) << db.error().toStdString();
                const auto value = db.value().value(u"SELECT V FROM T"_s);
                EXPECT_EQ(value ? value->toString() : value.error(), u"after"_s);
            }
            EXPECT_EQ(rowsOf(path()), before);
            EXPECT_EQ(qFromBigEndian<quint16>(readBytes(path()).constData() + 16), 4096);
            EXPECT_EQ(integrityOf(path()), u"ok"_s);
            EXPECT_TRUE(nothingAt(journal()));
            EXPECT_TRUE(setAsideNames(path(), u"-journal"_s).isEmpty());
            EXPECT_TRUE(m_notices.take().isEmpty());
        }
    }
}

// A database that reads as damaged once the journal of a save cut short was played back into it is
// said to be damaged, naming that journal, by a writer (the console's opening) and a reader (the
// loader's and Pellaxis's) alike; a reader never says the journal could not be played back.
TEST_F(JournalTest, ADatabaseFoundDamagedAfterAPlayBackNamesTheJournal)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "opened read-only" : "opened to write");
        makeFillerDatabase(path());
        qv::test::cutShortSave(path(), "CREATE TABLE Cut (X INTEGER);");
        // The journal's copy of the first page, its schema's page type spoilt where its checksum does
        // not look: played back, the first page is malformed.
        QByteArray bytes = readBytes(journal());
        const quint32 sector = qFromBigEndian<quint32>(bytes.constData() + 20);
        ASSERT_EQ(qFromBigEndian<quint32>(bytes.constData() + sector), 1u);
        bytes[sector + 4 + 100] = '\x01';
        writeBytes(journal(), bytes);
        qv::DbErrorKind kind = qv::DbErrorKind::None;
        const auto db =
            Database::open(path(), readOnly ? Database::Access::ReadOnly : Database::Access::ReadWrite, &kind);
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(kind, qv::DbErrorKind::Damaged);
        EXPECT_TRUE(db.error().endsWith(u"It was found so after %1 was played back into it."_s.arg(journal())))
            << db.error().toStdString();
        EXPECT_FALSE(db.error().contains(u"could not be played back"_s)) << db.error().toStdString();
        EXPECT_TRUE(nothingAt(journal()));
        m_notices.take();
        QFile::remove(path() + u".damaged"_s);
    }
}

// A journal kept aside, played back once by another program (the sqlite3 shell, say), and put
// back after one save of the programs: the change counter alone would take it for the journal of
// that save, cut short after it wrote the database. The seed that every save of the programs
// leaves in the first page tells it: it is set aside, and the later save stays.
TEST_F(JournalTest, AJournalPlayedBackByAnotherProgramAndPutBackAfterASaveOfTheProgramsIsSetAside)
{
    const QString kept = m_dir.filePath(u"kept"_s);
    const struct
    {
        const char* name;
        bool inATransaction; // else one statement outside any
    } cases[] = {
        {"the later save a transaction", true},
        {"the later save one statement", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeFillerDatabase(path());
        qv::test::cutShortSave(path(), "UPDATE T SET V = 'cut';");
        writeBytes(kept, readBytes(journal()));
        // Another program plays it back, outside the programs' notes.
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
            runSql(db, "SELECT count(*) FROM T");
            sqlite3_close(db);
            qv::takeJournalEvents();
        }
        ASSERT_TRUE(nothingAt(journal()));
        ASSERT_EQ(rowOf(path()), u"after"_s);
        {
            auto db = Database::open(path());
            ASSERT_TRUE(db.ok()) << db.error().toStdString();
            if (c.inATransaction) {
                qv::Transaction t(db.value());
                ASSERT_TRUE(t.begun().ok());
                EXPECT_EQ(db.value().exec(u"INSERT INTO T VALUES ('later')"_s).error(), QString());
                EXPECT_EQ(t.commit().error(), QString());
            } else {
                EXPECT_EQ(db.value().exec(u"INSERT INTO T VALUES ('later')"_s).error(), QString());
            }
        }
        ASSERT_TRUE(m_notices.take().isEmpty());

        writeBytes(journal(), readBytes(kept));
        QStringList values;
        {
            auto db = Database::open(path());
            ASSERT_TRUE(db.ok()) << db.error().toStdString();
            ASSERT_TRUE(qv::selectRows(db.value(), u"SELECT V FROM T ORDER BY rowid"_s, {},
                                       [&](const QSqlQuery& q) { values << q.value(0).toString(); }));
        }
        EXPECT_EQ(values, (QStringList{u"after"_s, u"later"_s}));
        EXPECT_EQ(integrityOf(path()), u"ok"_s);
        EXPECT_TRUE(nothingAt(journal()));
        const QStringList setAside = setAsideNames(path(), u"-journal"_s);
        ASSERT_EQ(setAside.size(), 1);
        EXPECT_EQ(m_notices.take().join(u'\n').toStdString(),
                  u"%1 was set aside as %2: it was written before the last save of %3, and played back it would "
                  u"mix an older state into that save. %3 is as its last save left it."_s.arg(journal(), setAside.first(),
                                                                                              path())
                      .toStdString());
        QFile::remove(setAside.first());
    }
}

} // namespace
