// The loading job killed at any moment, then run again, gives the database of a run that was never
// interrupted; a damaged history database stops the job before it writes anything.
#include "BuilderFixture.h"
#include "HistoryTables.h"
#include "BuilderJob.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "common/files/DatabaseFiles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InPlaceRestore.h"
#include "tests/support/LogWriter.h"

#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

const QDate FirstDay(2026, 3, 2);
const QDate Today(2026, 3, 12);

class CrashSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeNetwork(netDir(), {person(u"Adams"_s, u"Ann"_s), person(u"Baker"_s, u"Bob"_s),
                               person(u"Clark"_s, u"Cy"_s)});
        QDir().mkpath(programDir());
        ASSERT_TRUE(qv::CreateHistoryDatabase(historyPath()).ok());
    }

    QString netDir() const { return m_root.path() + u"/net/"_s; }
    QString programDir() const { return m_root.path() + u"/prog/"_s; }
    QString historyPath() const { return netDir() + qv::HistoryDbFileName; }
    LogWriter user(int number) const
    {
        return LogWriter(netDir() + u"QV%1.DIR"_s.arg(number, 6, 10, QChar(u'0')));
    }

    // The days an earlier run loaded: three days of every user, but user 2's second day only from
    // its activity log (its alert log comes later), and user 1's first day from logs that were a
    // third of their length then (they grow later).
    void writeEarlierDays()
    {
        for (int number : {1, 2, 3}) {
            for (int d = 0; d < 3; ++d) {
                const QDate day = FirstDay.addDays(d);
                QStringList alert = m_generator.alertLog(day);
                QStringList activity = m_generator.activityLog(day);
                if (number == 1 && d == 0) {
                    m_grownAlert = std::exchange(alert, alert.first(alert.size() / 3));
                    m_grownActivity = std::exchange(activity, activity.first(activity.size() / 3));
                }
                if (number != 2 || d != 1)
                    user(number).writeAlertLog(day, alert);
                user(number).writeActivityLog(day, activity);
            }
        }
    }

    // What the update run finds new: more days of every kind, among them the alert log of a day
    // whose activity log was loaded before, days under both name forms and days with notes only.
    void writeNewDays()
    {
        user(1).write(u"QVL"_s, FirstDay, m_grownAlert, LogNameForm::New, qv::test::LineEnd::CrLf,
                      QDateTime(FirstDay, QTime(23, 0)));
        user(1).write(u"QVT"_s, FirstDay, m_grownActivity, LogNameForm::New, qv::test::LineEnd::CrLf,
                      QDateTime(FirstDay, QTime(23, 0)));
        const QDate late = FirstDay.addDays(1);
        user(2).writeAlertLog(late, m_generator.alertLog(late));
        for (int number : {1, 2, 3}) {
            for (int d = 3; d < 6; ++d) {
                const QDate day = FirstDay.addDays(d);
                const LogNameForm form = d == 4 ? LogNameForm::Old : LogNameForm::New;
                user(number).writeAlertLog(day, m_generator.alertLog(day), form);
                user(number).writeActivityLog(day, m_generator.activityLog(day), form);
            }
        }
        const QDate notesDay = FirstDay.addDays(7);
        user(3).writeAlertLog(notesDay, {u"User Action: Stretch Pack*260309 09"_s,
                                         u"User Entry: Stiffness -- Wrist"_s, u"User Notes: new chair"_s});
        user(3).writeActivityLog(notesDay, {u"User Project: Move (Packing)"_s, u"User Notes: boxes"_s});
        const QDate twice = FirstDay.addDays(8);
        user(1).writeActivityLog(twice, m_generator.activityLog(twice), LogNameForm::New);
        user(1).writeActivityLog(twice, m_generator.activityLog(twice), LogNameForm::Old);
    }

    // A killed child leaves its claim behind: the next run takes it over once it has stayed
    // unchanged a little while.
    JobRequest updateRequest() const { return updateJobRequest(netDir(), programDir(), Today, 300); }

    JobResult runJob()
    {
        RecordingProgress progress;
        return RunBuilderJob(updateRequest(), progress);
    }

    // Runs the job in a child process. With a stop point, waits until the child has reached it,
    // kills it (SIGKILL) and returns where it stopped; without, returns what it printed at its end.
    // With transactionRows, the job commits its transactions after that many rows.
    QString runChild(const QString& stopKind, const QString& stopValue, qint64 transactionRows = 0)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args = {netDir(), programDir(), Today.toString(Qt::ISODate), stopKind, stopValue};
        if (transactionRows > 0)
            args << QString::number(transactionRows);
        child.start(QStringLiteral(TESSARON_JOB_CHILD), args);
        EXPECT_TRUE(child.waitForStarted(10000));
        QString output;
        if (stopKind == u"none"_s) {
            EXPECT_TRUE(child.waitForFinished(60000));
            return QString::fromLocal8Bit(child.readAllStandardOutput());
        }
        while (!output.contains(u'\n') && child.waitForReadyRead(60000))
            output += QString::fromLocal8Bit(child.readAllStandardOutput());
        child.kill();
        child.waitForFinished(10000);
        EXPECT_TRUE(output.startsWith(u"stopped "_s)) << "the child ran to its end: " << output.toStdString();
        return output.trimmed();
    }

    void restore(const QByteArray& history)
    {
        writeBytes(historyPath(), history);
        QFile::remove(historyPath() + u"-journal"_s);
        QFile::remove(netDir() + UpdatedStampFileName);
        QFile::remove(programDir() + UpdatedStampFileName);
    }

    QTemporaryDir m_root;
    qv::test::DayGenerator m_generator{11};
    QStringList m_grownAlert, m_grownActivity; // user 1's first day as its logs end up
};

TEST_F(CrashSafetyTest, AJobKilledAtAnyMomentAndRunAgainGivesTheUninterruptedDatabase)
{
    m_generator.dataLines = 60;
    writeEarlierDays();
    const JobResult earlier = runJob();
    ASSERT_TRUE(earlier.completed()) << earlier.problemMessage().toStdString();
    writeNewDays();
    const QByteArray before = readBytes(historyPath());

    // The uninterrupted run, in a child like the killed ones; it counts the rows it writes.
    restore(before);
    const QString whole = runChild(u"none"_s, QString());
    ASSERT_TRUE(whole.contains(u"status Database Updated.\n"_s)) << whole.toStdString();
    const auto count = [&whole](const QString& key) {
        return whole.section(key + u' ', 1).section(u'\n', 0, 0).toLongLong();
    };
    const qint64 written = count(u"written"_s);
    // The rows written before each pass: its first row is the next one.
    const std::array<qint64, 3> passStart = {0, count(u"pass 2 after"_s), written};
    ASSERT_GT(written, 100);
    const auto expected = tableRows(historyPath());
    const auto earlierRows = tableRows(qv::test::writeBytes(m_root.path() + u"/before.mdb"_s, before));
    ASSERT_NE(expected, earlierRows) << "the update run must change the database";
    // User 1's first day is loaded again from its grown logs: its first rows are replaced.
    for (const QString& table : {u"AlertSystem"_s, u"ActivitySystem"_s}) {
        const QString firstRow = u"1|%1|"_s.arg(FirstDay.toString(u"yyyyMMdd"_s));
        const auto firstDay = [&firstRow](const QStringList& rows) {
            return rows.filter(QRegularExpression(u"^"_s + QRegularExpression::escape(firstRow)));
        };
        ASSERT_NE(firstDay(expected.at(table)), firstDay(earlierRows.at(table))) << table.toStdString();
    }

    struct Stop
    {
        QString kind, value;
        QString where; // what the child says where it stopped
        // For a stop inside a write: the least unit (user-day) of its transaction, and the least
        // transaction of its pass, it must be in.
        int unit = 0, transaction = 0;
        qint64 transactionRows = 0; // the job's bound on a transaction's rows (0: its own)
    };
    QList<Stop> stops = {
        {u"label"_s, u"Altering Master database."_s, u"at Altering Master database."_s},
        {u"label"_s, u"Pass 1, User 2:"_s, u"Pass 1"_s},
        {u"label"_s, u"Pass 2, User 1:"_s, u"Pass 2"_s},
        // Users 1 and 2 have their new activity days, user 3 not yet.
        {u"label"_s, u"Pass 2, User 3:"_s, u"Pass 2"_s},
    };
    // Inside statements and transactions: the first, a middle and the last row of each pass (the
    // last one a day's error keys). With the job's own bound a pass is one transaction, so the
    // middle and last rows come in a transaction that holds several user-days already; with a
    // bound of a few rows, the passes commit several times before them. The first rows of passes 1
    // and 2 are the removal of user 1's first day, whose logs grew.
    const qint64 fewRows = 10;
    for (int pass = 1; pass <= 2; ++pass) {
        const qint64 first = passStart[pass - 1] + 1;
        const qint64 last = passStart[pass];
        ASSERT_LT(first, last) << "pass " << pass << " writes rows";
        for (qint64 write : {first, (first + last) / 2, last}) {
            const bool later = write != first;
            stops.append({u"write"_s, QString::number(write), u"Pass %1"_s.arg(pass), later ? 2 : 1, 1, 0});
            stops.append({u"write"_s, QString::number(write), u"Pass %1"_s.arg(pass), 1, later ? 2 : 1, fewRows});
        }
    }

    for (const Stop& stop : stops) {
        SCOPED_TRACE(
            QString(stop.kind + u' ' + stop.value + u" bound "_s + QString::number(stop.transactionRows))
                .toStdString());
        restore(before);
        const QString stoppedAt = runChild(stop.kind, stop.value, stop.transactionRows);
        EXPECT_TRUE(stoppedAt.contains(stop.where)) << stoppedAt.toStdString();
        // Killed inside a write: the journal of the unfinished transaction is left for the next
        // opener to roll back.
        if (stop.kind == u"write"_s) {
            EXPECT_TRUE(QFileInfo::exists(historyPath() + u"-journal"_s));
            // "... unit k of transaction t"
            const QStringList words = stoppedAt.split(u' ');
            EXPECT_GE(words.value(words.size() - 4).toInt(), stop.unit) << stoppedAt.toStdString();
            EXPECT_GE(words.value(words.size() - 1).toInt(), stop.transaction) << stoppedAt.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(netDir() + UpdatedStampFileName));

        const JobResult again = runJob();
        ASSERT_EQ(again.outcome, JobResult::Outcome::Updated) << again.error.toStdString();
        EXPECT_EQ(again.finalStatus().toStdString(), "Database Updated.")
            << again.problemMessage().toStdString();
        const auto rows = tableRows(historyPath());
        for (const auto& [table, tableExpected] : expected) {
            const QString differences = rowDifferences(tableExpected, rows.at(table));
            EXPECT_TRUE(differences.isEmpty()) << table.toStdString() << ":\n" << differences.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(historyPath() + u"-journal"_s));
    }
}

// A history database that is damaged in a way the load meets: the job stops before it writes
// anything, says which file is damaged and what to do, and writes no UPDATED.DAT.
TEST_F(CrashSafetyTest, AnIndexStepKilledWhileItBuildsLeavesTheFileWholeAndTheNextRunAddsThem)
{
    // A file of an older version, large enough that building an index moves the bar.
    {
        auto db = qv::Database::open(historyPath());
        ASSERT_TRUE(db.ok());
        for (const qv::HistoryReadIndex& index : qv::historyReadIndexes())
            ASSERT_TRUE(db.value().exec(u"DROP INDEX "_s + index.name));
        addAlertDays(db.value(), 400, 3);
    }
    if (::testing::Test::HasFatalFailure())
        return;
    const auto rows = tableRows(historyPath());

    // Killed inside the first index's transaction: the file is whole, with its rows and without
    // that index.
    const QString stopped = runChild(u"percent"_s, u"5"_s);
    EXPECT_TRUE(stopped.startsWith(u"stopped at "_s)) << stopped.toStdString();
    {
        auto db = qv::Database::open(historyPath());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        EXPECT_TRUE(db.value().checkIntact().ok());
        EXPECT_EQ(qv::missingHistoryReadIndexes(db.value()).value().size(), qv::historyReadIndexes().size());
    }
    EXPECT_EQ(tableRows(historyPath()), rows);

    // The next run adds them and loads as before.
    const JobResult next = runJob();
    EXPECT_TRUE(next.completed()) << next.problemMessage().toStdString();
    auto db = qv::Database::open(historyPath());
    ASSERT_TRUE(db.ok());
    EXPECT_TRUE(qv::missingHistoryReadIndexes(db.value()).value().isEmpty());
    EXPECT_EQ(tableRows(historyPath()), rows);
}

TEST_F(CrashSafetyTest, ADamagedHistoryDatabaseStopsTheJobBeforeAnythingIsWritten)
{
    m_generator.dataLines = 200;
    writeEarlierDays();
    ASSERT_TRUE(runJob().completed());
    writeNewDays();
    const QByteArray sound = readBytes(historyPath());
    // The same file as an older version left it, without the read indexes the job adds first: damage
    // the whole-file check finds keeps the indexes from being written into it. (The load reads its
    // notes by their key and rows by their row ids, through no index of a table: damage that only an
    // index holds, such as an entry without its row, is met by the reports that read through it.)
    {
        auto db = qv::Database::open(historyPath());
        ASSERT_TRUE(db.ok());
        for (const qv::HistoryReadIndex& index : qv::historyReadIndexes())
            ASSERT_TRUE(db.value().exec(u"DROP INDEX "_s + index.name));
    }
    const QByteArray soundOlder = readBytes(historyPath());

    const struct
    {
        const char* name;
        void (*damage)(const QString&);
        const char* engine; // part of the engine's words, given in the details only
        bool alsoOlder;     // also on a file without the read indexes
    } cases[] = {
        {"later pages overwritten", overwriteLaterPages, "*** in database main ***", true},
    };
    for (const auto& c : cases)
        for (const bool older : {false, true}) {
            if (older && !c.alsoOlder)
                continue;
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(older ? "a file without the read indexes" : "a current file");
            restore(older ? soundOlder : sound);
            c.damage(historyPath());
            if (::testing::Test::HasFatalFailure())
                return;
            const QByteArray damaged = readBytes(historyPath());

            const JobResult result = runJob();
            EXPECT_EQ(result.outcome, JobResult::Outcome::Failed);
            // The file named once with its note and what to do; the engine's words in the details alone.
            const QString message = result.problemMessage();
            const QString note = QDir::toNativeSeparators(historyPath() + u".damaged"_s);
            EXPECT_EQ(message.count(QDir::toNativeSeparators(historyPath())) - message.count(note), 1)
                << message.toStdString();
            EXPECT_TRUE(message.contains(u", as %1 notes;"_s.arg(note))) << message.toStdString();
            EXPECT_TRUE(message.contains(u"Restore it from a backup, or create it afresh"_s))
                << message.toStdString();
            EXPECT_FALSE(message.contains(QString::fromLatin1(c.engine))) << message.toStdString();
            EXPECT_TRUE(result.errorDetails.contains(QString::fromLatin1(c.engine)))
                << result.errorDetails.toStdString();
            EXPECT_TRUE(result.finalStatus().startsWith(u"Job failed."_s))
                << result.finalStatus().toStdString();
            EXPECT_TRUE(readBytes(historyPath()) == damaged) << "the file was written";
            EXPECT_FALSE(QFileInfo::exists(historyPath() + u"-journal"_s));
            EXPECT_FALSE(QFileInfo::exists(netDir() + UpdatedStampFileName));
            EXPECT_FALSE(QFileInfo::exists(programDir() + UpdatedStampFileName));
        }
}

// A history damaged in place with its times kept (a page overwritten, the time set back), though it
// looks as the last load left it, is found by the job's whole check before anything is written; the
// job, and the command-line loader, then refuse it at every Update without reading it, naming the
// note of the damage and what to do. The backup put back byte for byte over it with its times kept
// (cp -p, rsync --inplace -t), which keeps device, inode, size, time and change counter as noted, is
// checked whole once and loaded into without a word, the note gone; the Update after that checks
// nothing.
TEST_F(CrashSafetyTest, AHistoryRestoredInPlaceWithItsTimesKeptIsTakenBackAfterOneCheck)
{
    m_generator.dataLines = 200;
    writeEarlierDays();
    // Rows of earlier years: a history several times larger than what an Update reads besides it.
    {
        auto db = qv::Database::open(historyPath());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        addAlertDays(db.value(), 1500, 3);
    }
    if (HasFatalFailure())
        return;
    const QString note = historyPath() + u".damaged"_s;
    const QString shownNote = QDir::toNativeSeparators(note);
    // An Update through a door: whether it completed, what it said, how many times it checked the
    // history whole (the job's progress tells; the loader is another process) and the bytes of the
    // site's databases it read.
    struct Update
    {
        bool completed = false;
        QString said;
        int historyChecks = -1;
        qint64 read = -1;
    };
    const struct
    {
        const char* name;
        std::function<Update()> run;
    } doors[] = {
        {"the window's job",
         [this] {
             RecordingProgress progress;
             const qint64 before = qv::bytesReadFromDatabases();
             const JobResult result = RunBuilderJob(updateRequest(), progress);
             Update update{result.completed(), result.problemMessage(), 0,
                           qv::bytesReadFromDatabases() - before};
             update.historyChecks = int(
                 progress.statuses().count(u"Checking "_s + QDir::toNativeSeparators(historyPath())));
             return update;
         }},
        {"the command-line loader",
         [this] {
             const auto [status, said] = runLoader({netDir(), u"--update"_s, u"--today"_s, Today.toString(Qt::ISODate)});
             return Update{status == 0, said};
         }},
    };
    // The whole checks of the history an Update made, where its door tells.
    const auto checked = [](const Update& update, int checks) {
        EXPECT_TRUE(update.historyChecks < 0 || update.historyChecks == checks)
            << update.historyChecks << " whole checks, not " << checks;
    };
    for (const auto& door : doors)
        for (const qv::test::InPlace how : {qv::test::InPlace::CopyKeepingTimes, qv::test::InPlace::RsyncInPlaceTimes}) {
            SCOPED_TRACE(door.name);
            SCOPED_TRACE(qv::test::inPlaceName(how));
            qv::test::forgetWhatThisProcessFound();
            Update update = door.run();
            ASSERT_TRUE(update.completed) << update.said.toStdString();
            // An Update that finds nothing new in the file as it left it reads the notes of the
            // users' logs, not the history.
            const Update nothingNew = door.run();
            ASSERT_TRUE(nothingNew.completed) << nothingNew.said.toStdString();
            checked(nothingNew, 0);
            const QByteArray backup = readBytes(historyPath());
            const qv::test::FileTimes times = qv::test::fileTimes(historyPath());

            qv::test::damageKeepingTimes(historyPath(), overwriteLaterPages);
            const QByteArray damaged = readBytes(historyPath());
            update = door.run();
            EXPECT_FALSE(update.completed);
            EXPECT_TRUE(QFileInfo::exists(note));
            checked(update, 1);
            // Each later Update refuses it unread, as every program would after a start of its own.
            for (int later = 1; later <= 2; ++later) {
                SCOPED_TRACE(later);
                qv::test::forgetWhatThisProcessFound();
                update = door.run();
                EXPECT_FALSE(update.completed);
                EXPECT_TRUE(update.said.contains(u"The history database %1 is damaged, as %2 notes; nothing more was "
                                                 u"written to it. Restore it from a backup, or create it afresh"_s.arg(
                                                     QDir::toNativeSeparators(historyPath()), shownNote)))
                    << update.said.toStdString();
                EXPECT_TRUE(update.said.contains(u"The next Update checks a restored copy whole once"_s))
                    << update.said.toStdString();
                checked(update, 0);
                if (update.read >= 0) {
                    EXPECT_LE(update.read, nothingNew.read);
                    EXPECT_LT(update.read * 4, damaged.size())
                        << "a refused Update read " << update.read << " bytes of a history of " << damaged.size();
                }
                EXPECT_TRUE(readBytes(historyPath()) == damaged) << "the file was written";
            }

            // The backup put back in place with its times: the very state the note names but for the
            // time of the inode's last status change.
            qv::test::restoreInPlace(historyPath(), backup, times, how);
            update = door.run();
            EXPECT_TRUE(update.completed) << update.said.toStdString();
            EXPECT_FALSE(update.said.contains(u"damaged"_s)) << update.said.toStdString();
            EXPECT_FALSE(QFileInfo::exists(note));
            checked(update, 1);
            if (update.read >= 0) {
                EXPECT_GE(update.read, backup.size()) << "the restored file was not read whole";
            }
            update = door.run();
            EXPECT_TRUE(update.completed) << update.said.toStdString();
            checked(update, 0);
            if (update.read >= 0) {
                EXPECT_LT(update.read * 4, backup.size()) << "an Update after the restore read " << update.read;
            }
        }
}

} // namespace
