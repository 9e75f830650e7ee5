// A database found damaged stays refused, by every program and every later start, until the file
// changes; a file put in its place is checked whole once before it is written.
#include "common/Database.h"
#include "common/files/DatabaseState.h"
#include "tests/support/Accounts.h"
#include "tests/support/CutShortSave.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InPlaceRestore.h"
#include "tests/support/NoticeRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qv::Database;
using qv::test::readBytes;
using qv::test::writeBytes;

namespace {

class DamageNotesTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(u"MASTER.MDB"_s); }
    QString note() const { return path() + u".damaged"_s; }
    QString sound() const { return m_dir.filePath(u"sound copy"_s); }

    // A database whose last save was cut short after its table was written and before its index
    // was, and a copy of it as it was before that save.
    void makeDatabase()
    {
        makeTable("INSERT INTO T VALUES ('before');");
        writeBytes(sound(), readBytes(path()));
        qv::test::cutShortSave(path(), "UPDATE T SET V = 'after';", {u"T_V"_s});
    }

    // A program finds it damaged: the journal of the save, which has a second name, is set aside
    // and the database checked whole.
    void findDamaged()
    {
        const QString secondName = m_dir.filePath(u"second name"_s);
        QFile::remove(secondName);
        ASSERT_EQ(::link(QFile::encodeName(path() + u"-journal"_s).constData(),
                         QFile::encodeName(secondName).constData()),
                  0);
        auto db = Database::open(path());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        EXPECT_EQ(db.value().exec(u"INSERT INTO T VALUES ('refused')"_s).kind(), qv::DbErrorKind::Damaged);
        const QStringList said = m_notices.take();
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.first().contains(u"found it damaged"_s)) << said.first().toStdString();
        ASSERT_TRUE(QFileInfo::exists(note()));
    }

    // A sound database of many pages (its table T and the index on it).
    void makeManyPages()
    {
        makeTable("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                  "INSERT INTO T SELECT printf('%06d', i) || hex(zeroblob(50)) FROM n;");
    }

    // A database of its own at path(): table T, the index T_V on it, and the rows rows inserts.
    void makeTable(const char* rows)
    {
        QFile::remove(path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        const QByteArray sql = QByteArray("CREATE TABLE T (V TEXT); CREATE INDEX T_V ON T (V); ") + rows;
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // A program's whole check finds the file damaged and notes it.
    void findDamagedByCheck()
    {
        auto db = Database::openReadOnly(path());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        EXPECT_EQ(db.value().checkIntact().kind(), qv::DbErrorKind::Damaged);
        ASSERT_TRUE(QFileInfo::exists(note()));
    }

    // The first line of the note: the state it names, its fields.
    QStringList notedFields() const
    {
        return QString::fromLatin1(readBytes(note()).split('\n').first()).trimmed().split(u' ');
    }

    // A write of a program started afresh: the outcome, and how many whole checks it ran.
    struct Write
    {
        qv::DbStatus status;
        int wholeChecks = 0;
    };
    Write writeAfresh(const QString& value)
    {
        qv::test::forgetWhatThisProcessFound();
        Write write;
        const qv::WholeCheckProgress counted([&write](const QString&, int percent) {
            write.wholeChecks += percent == 0 ? 1 : 0;
        });
        auto db = Database::open(path());
        if (!db) {
            write.status = qv::DbStatus::failure(qv::DbErrorKind::Failed, db.error());
            return write;
        }
        write.status = db.value().exec(u"INSERT INTO T VALUES (?)"_s, {value});
        return write;
    }

    // A sound file put in the place of one found damaged: its first write is checked whole once and
    // written without a word, the note gone; the next is not checked.
    void expectTakenBack()
    {
        for (const QString& value : {u"first"_s, u"second"_s}) {
            const Write write = writeAfresh(value);
            EXPECT_TRUE(write.status.ok()) << write.status.error().toStdString();
            EXPECT_EQ(write.wholeChecks, value == u"first"_s ? 1 : 0);
        }
        EXPECT_FALSE(QFileInfo::exists(note()));
        EXPECT_TRUE(m_notices.take().isEmpty());
    }

    QTemporaryDir m_dir;
    qv::test::NoticeRecorder m_notices;
};

// The next start of any program refuses to write the damaged file and says why, naming the note;
// the file stays as it was.
TEST_F(DamageNotesTest, ADatabaseFoundDamagedIsRefusedByTheNextStart)
{
    makeDatabase();
    findDamaged();
    const QByteArray damaged = readBytes(path());
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const Write write = writeAfresh(u"next start"_s);
        EXPECT_EQ(write.status.kind(), qv::DbErrorKind::Damaged);
        EXPECT_EQ(write.status.error().toStdString(),
                  u"Nothing was written to %1: it was found damaged, as %2 notes, and has not changed since. Restore "
                  u"it from a copy, into it or in its place: the copy is checked whole once before it is written, "
                  u"and the note goes when it is sound."_s
                      .arg(path(), note())
                      .toStdString());
        EXPECT_TRUE(write.status.details().contains(u"T_V"_s)) << write.status.details().toStdString();
        EXPECT_EQ(write.wholeChecks, 0);
        EXPECT_EQ(readBytes(path()), damaged);
    }
}

// A copy put in the damaged file's place, into the same file (cp) or as another file (mv), is
// checked whole once, at its first write, and written without a word when sound; later writes are
// not checked again. A copy as damaged stays refused.
TEST_F(DamageNotesTest, ARestoredFileIsCheckedOnceAndWrittenWhenSound)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& copy, const QString& path)> restore;
    } restores[] = {
        {"copied into the file (cp)", [](const QString& copy, const QString& path) { writeBytes(path, readBytes(copy)); }},
        {"moved into its place (mv)",
         [](const QString& copy, const QString& path) {
             const QString moved = path + u".restored"_s;
             writeBytes(moved, readBytes(copy));
             ASSERT_EQ(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(path).constData()), 0);
         }},
    };
    for (const auto& r : restores) {
        SCOPED_TRACE(r.name);
        makeDatabase();
        findDamaged();
        // A copy as damaged as the file, restored: still refused, after one check.
        const QString damagedCopy = m_dir.filePath(u"damaged copy"_s);
        writeBytes(damagedCopy, readBytes(path()));
        r.restore(damagedCopy, path());
        Write write = writeAfresh(u"onto a damaged copy"_s);
        EXPECT_EQ(write.status.kind(), qv::DbErrorKind::Damaged);
        EXPECT_EQ(write.wholeChecks, 1);
        write = writeAfresh(u"onto it again"_s);
        EXPECT_EQ(write.status.kind(), qv::DbErrorKind::Damaged);
        EXPECT_EQ(write.wholeChecks, 0);

        r.restore(sound(), path());
        expectTakenBack();
        for (const QString& name : QDir(m_dir.path()).entryList({u"MASTER.MDB-journal.refused-*"_s}))
            QFile::remove(m_dir.filePath(name));
    }
}

// A file damaged in place with its times kept (a page overwritten, the time set back) and found so
// is refused, unread. The backup put back over it in place with its times (cp -p, rsync --inplace
// -t, a copy over a share), which leaves device, inode, size, time and change counter as the note
// names them, is checked whole once and written without a word, the note gone; a damaged copy put
// back so stays refused after one check, and costs none after that.
TEST_F(DamageNotesTest, AFileRestoredInPlaceWithItsTimesKeptIsCheckedOnceAndTakenBack)
{
    using qv::test::InPlace;
    for (const InPlace how : {InPlace::CopyKeepingTimes, InPlace::RsyncInPlaceTimes}) {
        SCOPED_TRACE(qv::test::inPlaceName(how));
        qv::test::forgetWhatThisProcessFound();
        QFile::remove(note());
        makeManyPages();
        const QByteArray backup = readBytes(path());
        const qv::test::FileTimes times = qv::test::fileTimes(path());
        qv::test::damageKeepingTimes(path(), qv::test::overwriteLaterPages);
        const QByteArray damaged = readBytes(path());
        findDamagedByCheck();
        if (HasFatalFailure())
            return;
        const QStringList noted = notedFields();
        ASSERT_EQ(noted.size(), 6) << noted.join(u' ').toStdString();

        Write write = writeAfresh(u"refused"_s);
        EXPECT_EQ(write.status.kind(), qv::DbErrorKind::Damaged);
        EXPECT_EQ(write.wholeChecks, 0);
        EXPECT_TRUE(readBytes(path()) == damaged);

        qv::test::restoreInPlace(path(), damaged, times, how);
        for (const int checks : {1, 0}) {
            write = writeAfresh(u"onto the damaged copy"_s);
            EXPECT_EQ(write.status.kind(), qv::DbErrorKind::Damaged);
            EXPECT_EQ(write.wholeChecks, checks);
        }

        qv::test::restoreInPlace(path(), backup, times, how);
        // All the note names but the inode's status time is as it was.
        const auto state = qv::databaseFileState(path());
        ASSERT_TRUE(state);
        EXPECT_EQ(state->key().split(u' ').first(5), noted.first(5));
        expectTakenBack();
    }
}

// A note an earlier version wrote, whose state holds no status time, is taken as one of another
// state: the file is checked whole once, refused and noted anew when damaged (and then refused
// unread), written when sound.
TEST_F(DamageNotesTest, ANoteOfTheEarlierFormIsCheckedOnce)
{
    makeManyPages();
    const QByteArray backup = readBytes(path());
    const qv::test::FileTimes times = qv::test::fileTimes(path());
    qv::test::damageKeepingTimes(path(), qv::test::overwriteLaterPages);
    findDamagedByCheck();
    if (HasFatalFailure())
        return;
    const auto earlierForm = [this] {
        QList<QByteArray> lines = readBytes(note()).split('\n');
        lines.first() = QStringList(notedFields().first(5)).join(u' ').toLatin1() + '\r';
        writeBytes(note(), lines.join('\n'));
    };
    earlierForm();
    for (const int checks : {1, 0}) {
        const Write write = writeAfresh(u"refused"_s);
        EXPECT_EQ(write.status.kind(), qv::DbErrorKind::Damaged);
        EXPECT_TRUE(write.status.error().contains(note())) << write.status.error().toStdString();
        EXPECT_EQ(write.wholeChecks, checks);
    }
    EXPECT_EQ(notedFields().size(), 6);

    // The sound backup put back, and a note of the earlier form that names all it can of it.
    qv::test::restoreInPlace(path(), backup, times, qv::test::InPlace::CopyKeepingTimes);
    const auto restored = qv::databaseFileState(path());
    ASSERT_TRUE(restored);
    writeBytes(note(), (restored->key().section(u' ', 0, 4) + u"\r\nfound\r\n"_s).toLatin1());
    const Write write = writeAfresh(u"written"_s);
    EXPECT_TRUE(write.status.ok()) << write.status.error().toStdString();
    EXPECT_EQ(write.wholeChecks, 1);
    EXPECT_FALSE(QFileInfo::exists(note()));
}

// A note counts only when written by an account that may write the database: one a workstation's
// account planted, naming the file's state, causes neither a check nor a refusal.
TEST_F(DamageNotesTest, ANotePlantedByAnotherAccountCountsForNothing)
{
    if (!qv::test::asSuperUser())
        GTEST_SKIP() << "a file of another account is made by the super-user";
    makeDatabase();
    writeBytes(path(), readBytes(sound()));
    QFile::remove(path() + u"-journal"_s);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    const auto state = qv::databaseFileState(path());
    ASSERT_TRUE(state);
    writeBytes(note(), (state->key() + u"\r\nplanted\r\n"_s).toLatin1());
    ASSERT_EQ(::chown(QFile::encodeName(note()).constData(), qv::test::Nobody, qv::test::NoGroup), 0);
    const Write write = writeAfresh(u"written"_s);
    EXPECT_TRUE(write.status.ok()) << write.status.error().toStdString();
    EXPECT_EQ(write.wholeChecks, 0);
}

// A file created afresh in the place of one found damaged is no longer the file noted.
TEST_F(DamageNotesTest, AFileCreatedAfreshLeavesTheNoteBehind)
{
    makeDatabase();
    findDamaged();
    ASSERT_TRUE(Database::createReplacing(path(), [](Database& db) -> qv::Status {
        return db.exec(u"CREATE TABLE T (V TEXT)"_s);
    }));
    EXPECT_FALSE(QFileInfo::exists(note()));
    const Write write = writeAfresh(u"fresh"_s);
    EXPECT_TRUE(write.status.ok()) << write.status.error().toStdString();
    EXPECT_EQ(write.wholeChecks, 0);
}

} // namespace
