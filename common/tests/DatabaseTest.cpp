#include "common/Database.h"

#include "tests/support/DatabaseWriteFault.h"
#include "tests/support/FileBytes.h"
#include "tests/support/NoticeRecorder.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/PlantedNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using qv::Database;
using qv::DbErrorKind;

namespace {

class DatabaseTest : public ::testing::Test
{
protected:
    QString file(const QString& name) const { return m_dir.filePath(name); }

    Database createWithTable(const QString& name)
    {
        auto db = Database::create(file(name));
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        Database result = std::move(db).value();
        EXPECT_TRUE(result.exec(u"CREATE TABLE T (Id TEXT(5) COLLATE NOCASE, N INTEGER)"_s));
        EXPECT_TRUE(result.exec(u"CREATE UNIQUE INDEX T_Id_Ix ON T (Id)"_s));
        return result;
    }

    // A database of the test table with 3000 rows: a file of many pages.
    Database createWithRows(const QString& name)
    {
        Database db = createWithTable(name);
        EXPECT_TRUE(db.exec(u"BEGIN"_s));
        for (int i = 0; i < 3000; ++i)
            EXPECT_TRUE(db.exec(u"INSERT INTO T (Id, N) VALUES (?, ?)"_s, {QString::number(i), i}));
        EXPECT_TRUE(db.exec(u"COMMIT"_s));
        return db;
    }

    QTemporaryDir m_dir;
};

TEST_F(DatabaseTest, OpeningAMissingFileFailsAndCreatesNothing)
{
    for (auto access : {Database::Access::ReadWrite, Database::Access::ReadOnly}) {
        auto db = Database::open(file(u"MASTER.MDB"_s), access);
        ASSERT_FALSE(db.ok());
        EXPECT_FALSE(QFileInfo::exists(file(u"MASTER.MDB"_s)));
    }
}

TEST_F(DatabaseTest, APipeOrFolderAtTheNameIsNamedWithoutWaitingOnIt)
{
    qv::test::makePipe(file(u"TALYDATA.MDB"_s));
    QDir(m_dir.path()).mkdir(u"MASTER.MDB"_s);
    const qv::test::PipeDeadline deadline({file(u"TALYDATA.MDB"_s)});
    for (auto access : {Database::Access::ReadWrite, Database::Access::ReadOnly}) {
        DbErrorKind kind = DbErrorKind::None;
        auto pipe = Database::open(file(u"TALYDATA.MDB"_s), access, &kind);
        EXPECT_EQ(pipe.error(), u"Cannot open the database %1: it is a named pipe, not a file."_s.arg(file(u"TALYDATA.MDB"_s)));
        EXPECT_EQ(kind, DbErrorKind::Failed);
        EXPECT_EQ(Database::open(file(u"MASTER.MDB"_s), access).error(),
                  u"Cannot open the database %1: it is a folder."_s.arg(file(u"MASTER.MDB"_s)));
    }
}

TEST_F(DatabaseTest, PathsWithUriCharactersOpenTheRightFile)
{
    for (const QString& name : {u"a b#1?x=%20.mdb"_s, u"caf\u00e9 %.mdb"_s}) {
        createWithTable(name).close();
        auto db = Database::open(file(name));
        ASSERT_TRUE(db.ok()) << name.toStdString() << ": " << db.error().toStdString();
        EXPECT_TRUE(db.value().hasTable(u"T"_s));
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(DatabaseTest, AFileThatIsNoDatabaseIsRefused)
{
    QFile f(file(u"notes.grp"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is a text file, not a database, with enough bytes to fill a header page\n");
    f.close();
    DbErrorKind kind = DbErrorKind::None;
    auto db = Database::open(file(u"notes.grp"_s), Database::Access::ReadWrite, &kind);
    EXPECT_FALSE(db.ok());
    EXPECT_EQ(kind, DbErrorKind::Damaged) << db.error().toStdString();
}

TEST_F(DatabaseTest, SqliteCodesOfADamagedFileAreTheirOwnKind)
{
    const struct
    {
        const char* code;
        DbErrorKind kind;
    } cases[] = {
        {"11", DbErrorKind::Damaged}, {"267", DbErrorKind::Damaged},       {"779", DbErrorKind::Damaged},
        {"26", DbErrorKind::Damaged}, {"2067", DbErrorKind::DuplicateKey}, {"1", DbErrorKind::Failed},
        {"5", DbErrorKind::Failed},   {"", DbErrorKind::Failed},
    };
    for (const auto& c : cases) {
        const QSqlError error(u"driver"_s, u"database"_s, QSqlError::StatementError,
                              QString::fromLatin1(c.code));
        EXPECT_EQ(Database::classify(error), c.kind) << c.code;
    }
}

// A whole check tells the thread's progress how far it has come, by the bytes it has read of the
// file: a window can show its bar move during one step of the engine that reads every page.
TEST_F(DatabaseTest, TheWholeCheckTellsHowFarItHasComeByWhatItRead)
{
    createWithRows(u"big.mdb"_s).close();
    auto db = Database::open(file(u"big.mdb"_s));
    ASSERT_TRUE(db.ok());
    QStringList files;
    QList<int> percents;
    {
        const qv::WholeCheckProgress progress([&](const QString& checked, int percent) {
            files << checked;
            percents << percent;
        });
        ASSERT_TRUE(db.value().checkIntact());
    }
    files.removeDuplicates();
    EXPECT_EQ(files, QStringList{QDir::toNativeSeparators(file(u"big.mdb"_s))});
    ASSERT_GE(percents.size(), 4) << "0, some steps and 100";
    EXPECT_EQ(percents.first(), 0);
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // Without a progress to tell, the check says nothing.
    EXPECT_TRUE(db.value().checkIntact());
}

TEST_F(DatabaseTest, DamageFurtherInIsFoundByTheCheckAndMarksTheConnection)
{
    {
        Database db = createWithRows(u"big.mdb"_s);
        ASSERT_TRUE(db.checkIntact()) << "a sound file";
    }
    QFile f(file(u"big.mdb"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_GT(size, 8 * 4096);
    // The header page stays sound; every page of the second half is overwritten.
    f.seek(size / 2 / 4096 * 4096);
    f.write(QByteArray(size - f.pos(), '\xA5'));
    f.close();

    auto db = Database::open(file(u"big.mdb"_s));
    ASSERT_TRUE(db.ok()) << "the first pages are sound: " << db.error().toStdString();
    EXPECT_FALSE(db.value().isDamaged());
    const qv::DbStatus checked = db.value().checkIntact();
    EXPECT_EQ(checked.kind(), DbErrorKind::Damaged);
    EXPECT_TRUE(checked.error().contains(u"big.mdb"_s)) << checked.error().toStdString();
    EXPECT_TRUE(db.value().isDamaged());

    // A statement that meets the damage marks its connection as well.
    auto other = Database::open(file(u"big.mdb"_s));
    ASSERT_TRUE(other.ok());
    const qv::DbStatus read = other.value().exec(u"UPDATE T SET N = N + 1"_s);
    EXPECT_EQ(read.kind(), DbErrorKind::Damaged) << read.error().toStdString();
    EXPECT_TRUE(other.value().isDamaged());
}

TEST_F(DatabaseTest, CreateRefusesAnExistingFileAndUsesARollbackJournal)
{
    Database db = createWithTable(u"a.mdb"_s);
    EXPECT_FALSE(Database::create(file(u"a.mdb"_s)).ok());
    auto mode = db.value(u"PRAGMA journal_mode"_s);
    ASSERT_TRUE(mode.ok());
    EXPECT_EQ(mode.value().toString().toLower(), u"delete"_s);
}

TEST_F(DatabaseTest, DuplicateKeyIsItsOwnKindAndParametersAreBound)
{
    Database db = createWithTable(u"a.mdb"_s);
    ASSERT_TRUE(db.exec(u"INSERT INTO T (Id, N) VALUES (?, ?)"_s, {u"O'Hara"_s, 1}));
    const qv::DbStatus again = db.exec(u"INSERT INTO T (Id, N) VALUES (?, ?)"_s, {u"o'hara"_s, 2});
    EXPECT_EQ(again.kind(), DbErrorKind::DuplicateKey) << again.error().toStdString();
    EXPECT_TRUE(again.isDuplicateKey());

    // A failure says what failed in words, names the file and keeps SQLite's text, but never
    // shows the statement: neither when it cannot be prepared nor when it fails running.
    const qv::DbStatus bad = db.exec(u"INSERT INTO Missing VALUES (1)"_s);
    EXPECT_EQ(bad.kind(), DbErrorKind::Failed);
    EXPECT_TRUE(bad.error().contains(u"no such table: Missing"_s)) << bad.error().toStdString();
    EXPECT_TRUE(bad.error().contains(QDir::toNativeSeparators(file(u"a.mdb"_s)))) << bad.error().toStdString();
    const auto column = db.select(u"SELECT KeyMinutes FROM T"_s);
    ASSERT_FALSE(column.ok());
    EXPECT_TRUE(column.error().contains(u"no such column: KeyMinutes"_s)) << column.error().toStdString();
    for (const QString& text : {bad.error(), column.error()})
        EXPECT_FALSE(text.contains(u"SELECT"_s) || text.contains(u"INSERT"_s)) << text.toStdString();

    auto n = db.value(u"SELECT N FROM T WHERE Id = ?"_s, {u"O'HARA"_s});
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n.value().toInt(), 1);
}

TEST_F(DatabaseTest, ReadOnlyConnectionRefusesWrites)
{
    createWithTable(u"a.mdb"_s).close();
    auto db = Database::openReadOnly(file(u"a.mdb"_s));
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    EXPECT_FALSE(db.value().exec(u"INSERT INTO T (Id) VALUES ('x')"_s));
    EXPECT_TRUE(db.value().value(u"SELECT count(*) FROM T"_s).ok());
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    Database db = createWithTable(u"a.mdb"_s);
    {
        qv::Transaction t(db);
        ASSERT_TRUE(t.begun());
        ASSERT_TRUE(db.exec(u"INSERT INTO T (Id) VALUES ('gone')"_s));
    }
    {
        qv::Transaction t(db);
        ASSERT_TRUE(db.exec(u"INSERT INTO T (Id) VALUES ('kept')"_s));
        ASSERT_TRUE(t.commit());
    }
    auto ids = db.select(u"SELECT Id FROM T"_s);
    ASSERT_TRUE(ids.ok());
    QStringList found;
    while (ids.value().next())
        found << ids.value().value(0).toString();
    EXPECT_EQ(found, QStringList{u"kept"_s});
}

TEST_F(DatabaseTest, SeveralFilesOpenAtOnceAndOnWorkerThreads)
{
    Database a = createWithTable(u"a.mdb"_s);
    Database b = createWithTable(u"b.mdb"_s);
    ASSERT_TRUE(a.exec(u"INSERT INTO T (Id) VALUES ('a')"_s));
    EXPECT_EQ(b.value(u"SELECT count(*) FROM T"_s).value().toInt(), 0);

    // A worker opens its own connection to the same file.
    bool workerSaw = false;
    QThread* worker = QThread::create([&] {
        auto db = Database::open(file(u"a.mdb"_s));
        workerSaw = db.ok() && db.value().value(u"SELECT count(*) FROM T"_s).value().toInt() == 1;
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(workerSaw);
}

TEST_F(DatabaseTest, AWriterWaitsForAnotherProgramsTransactionInsteadOfFailing)
{
    Database holder = createWithTable(u"a.mdb"_s);
    qv::Transaction held(holder);
    ASSERT_TRUE(held.begun());
    ASSERT_TRUE(holder.exec(u"INSERT INTO T (Id) VALUES ('first')"_s));

    // Another connection writes while the file is locked: it waits for the lock to go.
    std::promise<void> connected;
    qv::DbStatus written = qv::DbStatus::failure(DbErrorKind::Failed, u"not run"_s);
    QThread* writer = QThread::create([&] {
        auto db = Database::open(file(u"a.mdb"_s));
        connected.set_value();
        if (db)
            written = db.value().exec(u"INSERT INTO T (Id) VALUES ('second')"_s);
    });
    writer->start();
    connected.get_future().wait();
    QThread::msleep(200);
    ASSERT_TRUE(held.commit());
    writer->wait();
    delete writer;
    EXPECT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(holder.value(u"SELECT count(*) FROM T"_s).value().toInt(), 2);
}

TEST_F(DatabaseTest, CreateReplacingKeepsTheOldFileWhenTheBuildFails)
{
    {
        Database old = createWithTable(u"TALYDATA.MDB"_s);
        ASSERT_TRUE(old.exec(u"INSERT INTO T (Id) VALUES ('old')"_s));
    }
    const qv::Status failed =
        Database::createReplacing(file(u"TALYDATA.MDB"_s), [](Database& db) -> qv::Status {
            return db.exec(u"CREATE TABLE broken ("_s);
        });
    EXPECT_FALSE(failed.ok());
    {
        auto db = Database::open(file(u"TALYDATA.MDB"_s));
        ASSERT_TRUE(db.ok());
        EXPECT_EQ(db.value().value(u"SELECT Id FROM T"_s).value().toString(), u"old"_s);
    }

    const qv::Status replaced =
        Database::createReplacing(file(u"TALYDATA.MDB"_s), [](Database& db) -> qv::Status {
            return db.exec(u"CREATE TABLE Fresh (X INTEGER)"_s);
        });
    ASSERT_TRUE(replaced.ok()) << replaced.error().toStdString();
    auto db = Database::open(file(u"TALYDATA.MDB"_s));
    ASSERT_TRUE(db.ok());
    EXPECT_TRUE(db.value().hasTable(u"Fresh"_s));
    EXPECT_FALSE(db.value().hasTable(u"T"_s));
    // Nothing of the build is left beside the file.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A write the disk refuses names the database file and the system's reason, the engine's words
// only in the details, and leaves the file as it was; an I/O error of another reason keeps the
// engine's words, guessing nothing.
TEST_F(DatabaseTest, AWriteTheDiskRefusesNamesTheFileAndTheSystemsReason)
{
    const struct
    {
        const char* name;
        qv::WriteStep step;
        int error;
        QString message; // %1: the file, for a full disk
        QString engine;  // SQLite's words
    } cases[] = {
        {"a full disk at a write", qv::WriteStep::Write, ENOSPC,
         u"Cannot write %1: No space left on device"_s, u"database or disk is full"_s},
        {"a full disk found at the sync", qv::WriteStep::Sync, ENOSPC,
         u"Cannot write %1: No space left on device"_s, u"disk I/O error"_s},
        {"another I/O error", qv::WriteStep::Sync, EIO,
         u"The database %1 could not carry out a request: disk I/O error"_s, u"disk I/O error"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(u"MASTER.MDB"_s);
        QFile::remove(path);
        createWithTable(u"MASTER.MDB"_s).close();
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        {
            const qv::test::DatabaseWriteFault full(c.step, c.error, u"MASTER.MDB"_s);
            auto db = Database::open(path);
            ASSERT_TRUE(db.ok()) << db.error().toStdString();
            const qv::DbStatus added = db.value().exec(u"INSERT INTO T (Id, N) VALUES ('a', 1)"_s);
            ASSERT_FALSE(added.ok());
            EXPECT_GT(full.failed(), 0);
            const QString message = c.message.arg(path);
            EXPECT_TRUE(added.error().startsWith(message)) << added.error().toStdString();
            EXPECT_TRUE(added.error().contains(c.engine) != (c.error == ENOSPC))
                << added.error().toStdString();
            if (c.error == ENOSPC) {
                EXPECT_EQ(added.error(), message);
                EXPECT_TRUE(added.details().contains(c.engine)) << added.details().toStdString();
                EXPECT_EQ(db.value().writeError(), ENOSPC);
                // As a Status, the same message and details.
                const qv::Status status = added;
                EXPECT_EQ(status.details(), added.details());
            } else {
                EXPECT_TRUE(added.details().isEmpty());
                EXPECT_EQ(db.value().writeError(), 0);
            }
            EXPECT_EQ(added.kind(), DbErrorKind::Failed);
        }
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        EXPECT_EQ(db.value().value(u"SELECT count(*) FROM T"_s).value().toInt(), 0);
        db.value().close();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
}

// A database built aside on a full disk: the message names the file it was to replace, which
// stays as it was, and nothing of the build is left.
TEST_F(DatabaseTest, CreateReplacingOnAFullDiskNamesTheFileItReplaces)
{
    {
        Database old = createWithTable(u"TALYDATA.MDB"_s);
        ASSERT_TRUE(old.exec(u"INSERT INTO T (Id) VALUES ('old')"_s));
    }
    qv::Status failed;
    {
        const qv::test::DatabaseWriteFault full(qv::WriteStep::Write, ENOSPC, u"TALYDATA.MDB"_s);
        failed = Database::createReplacing(file(u"TALYDATA.MDB"_s), [](Database& db) -> qv::Status {
            return db.exec(u"CREATE TABLE Fresh (X INTEGER)"_s);
        });
    }
    EXPECT_EQ(failed.error(), u"Cannot write %1: No space left on device"_s.arg(file(u"TALYDATA.MDB"_s)));
    EXPECT_TRUE(failed.details().contains(u"database or disk is full"_s)) << failed.details().toStdString();
    auto db = Database::open(file(u"TALYDATA.MDB"_s));
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db.value().value(u"SELECT Id FROM T"_s).value().toString(), u"old"_s);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"TALYDATA.MDB"_s});
}

// A fresh create of a site database through a symbolic link (a site links a database to a file
// elsewhere) keeps the link and replaces the file it leads to, built beside that file. A link to
// anything but a database of the kind made (or an empty file) is refused, and both are left as they
// are. Any other database goes by the rule of every save: the account's own link to its own file,
// outside a network folder, has that file replaced, and stays.
TEST_F(DatabaseTest, AFreshCreateThroughALinkReplacesTheFileItLeadsTo)
{
    const auto build = [](Database& db) -> qv::Status {
        return db.exec(u"CREATE TABLE AlertSystem (Fresh INTEGER)"_s);
    };
    const auto database = [this](const QString& name, const QString& table) {
        auto db = Database::create(file(name));
        EXPECT_TRUE(db.ok() && db.value().exec(u"CREATE TABLE %1 (X INTEGER)"_s.arg(table)));
        return file(name);
    };
    const struct
    {
        const char* name;
        std::function<QString()> make; // what the link leads to
        QString refusal;               // %1 the link, %2 the file; empty: it is replaced
    } cases[] = {
        {"an older history database", [&] { return database(u"elsewhere/history.db"_s, u"AlertSystem"_s); }, {}},
        {"an empty file", [this] { return qv::test::writeBytes(file(u"elsewhere/new.db"_s), {}); }, {}},
        {"a group file", [&] { return database(u"elsewhere/Design.GRP"_s, u"Members"_s); },
         u"Cannot create %1: it is a link to %2, which holds Members, so it is not a history database; both were "
         u"left as they are."_s},
        {"a text file", [this] { return qv::test::writeBytes(file(u"elsewhere/notes.txt"_s), "some notes"); },
         u"Cannot create %1: it is a link to %2, which is not a database; both were left as they are."_s},
        {"a folder",
         [this] {
             QDir().mkpath(file(u"elsewhere/folder"_s));
             return file(u"elsewhere/folder"_s);
         },
         u"Cannot create %1: it is a link to %2, which is a folder; both were left as they are."_s},
        {"nothing", [this] { return file(u"elsewhere/gone.db"_s); },
         u"Cannot create %1: it is a link to %2, which cannot be reached: No such file or directory"_s},
    };
    ASSERT_TRUE(QDir().mkpath(file(u"elsewhere"_s)));
    const QString link = file(u"TALYDATA.MDB"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = c.make();
        const QByteArray before = qv::test::readBytes(target);
        ASSERT_TRUE(QFile::link(target, link));
        const qv::Status created = Database::createReplacing(link, build, qv::DatabaseKind::History);
        EXPECT_EQ(qv::test::kindAt(link), S_IFLNK);
        EXPECT_EQ(QFile::symLinkTarget(link), target);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(created.ok()) << created.error().toStdString();
            auto db = Database::openReadOnly(target);
            ASSERT_TRUE(db.ok());
            EXPECT_TRUE(db.value().hasTable(u"AlertSystem"_s));
            EXPECT_EQ(db.value().columns(u"AlertSystem"_s).value().value(0).name, u"Fresh"_s);
            // Nothing of the build is left beside the file, or beside the link.
            EXPECT_EQ(QDir(file(u"elsewhere"_s)).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{QFileInfo(target).fileName()});
            QFile::remove(target);
        } else {
            EXPECT_EQ(created.error().toStdString(), c.refusal.arg(link, target).toStdString());
            EXPECT_EQ(qv::test::readBytes(target), before);
        }
        QStringList beside =
            QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        beside.sort();
        EXPECT_EQ(beside.join(u", "_s).toStdString(), "TALYDATA.MDB, elsewhere");
        ASSERT_TRUE(QFile::remove(link));
    }

    const QString group = file(u"elsewhere/Design.GRP"_s);
    const QByteArray groupBytes = qv::test::readBytes(group);
    const QString groupLink = file(u"Team.GRP"_s);
    ASSERT_TRUE(QFile::link(group, groupLink));
    const qv::Status replaced = Database::createReplacing(groupLink, build);
    ASSERT_TRUE(replaced.ok()) << replaced.error().toStdString();
    EXPECT_EQ(qv::test::kindAt(groupLink), S_IFLNK);
    EXPECT_EQ(QFile::symLinkTarget(groupLink), group);
    EXPECT_NE(qv::test::readBytes(group), groupBytes);
    auto db = Database::openReadOnly(group);
    ASSERT_TRUE(db.ok());
    EXPECT_TRUE(db.value().hasTable(u"AlertSystem"_s));
    EXPECT_FALSE(db.value().hasTable(u"Members"_s));
}

// Before the new file takes the old one's place, the old file's journal goes and whatever else
// stands at its side names is set aside and said, never waited on: nothing of the old file is
// played back into the new one.
TEST_F(DatabaseTest, AFreshCreateClearsTheOldFilesSideNames)
{
    const QString path = file(u"TALYDATA.MDB"_s);
    const struct
    {
        const char* name;
        QString ending;
        qv::test::AtName at; // Folder and Pipe planted as they are; SymlinkToText as an ordinary file
        bool ordinary;       // an ordinary file rather than what `at` names
        QString says;        // the notice's reason; empty: removed without a word
    } cases[] = {
        {"an ordinary journal", u"-journal"_s, qv::test::AtName::SymlinkToText, true, {}},
        {"a named pipe at the journal's name", u"-journal"_s, qv::test::AtName::Pipe, false,
         u"it is a named pipe, not a file"_s},
        {"a link at the journal's name", u"-journal"_s, qv::test::AtName::SymlinkToText, false,
         u"it is a link to %1"_s},
        {"a write-ahead log", u"-wal"_s, qv::test::AtName::SymlinkToText, true,
         u"it is a write-ahead log, which the programs never keep"_s},
        {"a folder at the log's name", u"-wal"_s, qv::test::AtName::Folder, false, u"it is a folder"_s},
    };
    const QString text = qv::test::writeBytes(file(u"notes.txt"_s), "notes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::NoticeRecorder notices;
        QFile::remove(path);
        createWithTable(u"TALYDATA.MDB"_s).close();
        const QString side = path + c.ending;
        if (c.ordinary)
            qv::test::writeBytes(side, QByteArray(600, '\xd9'));
        else
            qv::test::plant(c.at, side, path, text);
        {
            const qv::test::PipeDeadline deadline({side});
            const qv::Status created = Database::createReplacing(path, [](Database& db) -> qv::Status {
                return db.exec(u"CREATE TABLE Fresh (X INTEGER)"_s);
            });
            ASSERT_TRUE(created.ok()) << created.error().toStdString();
        }
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        EXPECT_TRUE(db.value().hasTable(u"Fresh"_s));
        EXPECT_FALSE(db.value().hasTable(u"T"_s));
        db.value().close();
        EXPECT_FALSE(QFileInfo::exists(side) || QFileInfo(side).isSymLink());
        const QStringList setAside = QDir(m_dir.path()).entryList({u"TALYDATA.MDB"_s + c.ending + u".refused-*"_s},
                                                                  QDir::AllEntries | QDir::System | QDir::Hidden);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(setAside.isEmpty());
            EXPECT_TRUE(notices.take().isEmpty());
            continue;
        }
        ASSERT_EQ(setAside.size(), 1);
        const QString moved = file(setAside[0]);
        EXPECT_EQ(notices.take().join(u'\n').toStdString(),
                  u"%1 was set aside as %2 before %3 was replaced: %4."_s
                      .arg(side, moved, path, c.says.contains(u"%1"_s) ? c.says.arg(text) : c.says)
                      .toStdString());
        qv::test::unplant(c.ordinary ? qv::test::AtName::SymlinkToText : c.at, moved);
    }
}

TEST_F(DatabaseTest, FieldTypesCheckRangeAndLength)
{
    auto created = Database::create(file(u"t.mdb"_s));
    ASSERT_TRUE(created.ok());
    Database& db = created.value();
    const QList<qv::FieldDef> fields = {
        {u"L"_s, qv::FieldType::Long, 4},
        {u"I"_s, qv::FieldType::Integer, 2},
        {u"S"_s, qv::FieldType::Text, 3},
        {u"Z"_s, qv::FieldType::Text, 3, true},
    };
    QStringList columns;
    for (const auto& f : fields)
        columns << qv::columnSql(f);
    ASSERT_TRUE(db.exec(u"CREATE TABLE T ("_s + columns.join(u", "_s) + u")"_s));

    const struct
    {
        const char* column;
        QVariant value;
        bool accepted;
    } cases[] = {
        {"L", 2147483647LL, true}, {"L", 2147483648LL, false}, {"I", -32768, true},
        {"I", 32767, true},        {"I", 32768, false},        {"I", u"abc"_s, false},
        {"S", u"abc"_s, true},     {"S", u"abcd"_s, false},    {"S", u""_s, false},
        {"Z", u""_s, true},        {"S", QVariant(), true},
    };
    for (const auto& c : cases) {
        const auto sql = u"INSERT INTO T (%1) VALUES (?)"_s.arg(QLatin1StringView(c.column));
        EXPECT_EQ(db.exec(sql, {c.value}).ok(), c.accepted)
            << c.column << " " << c.value.toString().toStdString();
    }
    // Text compares without regard to letter case.
    EXPECT_EQ(db.value(u"SELECT count(*) FROM T WHERE S = 'ABC'"_s).value().toInt(), 1);
}

} // namespace
