#include "HistoryLoader.h"

#include "BuilderJob.h"
#include "CheckedFile.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "tests/support/Accounts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HistoryRows.h"
#include "tests/support/InPlaceRestore.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NoticeRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

using namespace Qt::StringLiterals;
using qv::test::activityDataLine;
using qv::test::alertDataLine;
using qv::test::AlertMinute;
using qv::test::LogNameForm;
using qv::test::LogWriter;

// Readable failures of row comparisons.
void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << (value.isNull() ? std::string("NULL") : value.toString().toStdString());
}

namespace {

const QStringList HistoryTableNames{
    u"AlertSystem"_s,      u"ActivitySystem"_s, u"UserNotes"_s,    u"ProjectNotes"_s,     u"QVSystemUsage"_s,
    u"ApplicationsList"_s, u"WindowsList"_s,    u"ProjectsList"_s, u"ProjectTasksList"_s, u"BodyPartsList"_s,
    u"DiscomfortsList"_s,  u"NotesList"_s,      u"QVToolsList"_s};

class RecordingProgress : public tessaron::LoadProgress
{
public:
    void status(const QString& text) override { statuses.append(text); }
    void databaseProgress(int percent) override { database.push_back(percent); }
    void executeProgress(int percent) override { execute.push_back(percent); }
    void loadingLabel(const QString& text) override { labels.append(text); }

    QStringList statuses;
    QStringList labels;
    std::vector<int> database;
    std::vector<int> execute;
};

QString keyMinute(int hour, int minute, int keystrokes = 10)
{
    AlertMinute m;
    m.keystrokes = keystrokes;
    return alertDataLine(hour, minute, m);
}

class HistoryLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        netDir = m_dir.path() + u'/';
        ASSERT_TRUE(qv::CreateHistoryDatabase(netDir + qv::HistoryDbFileName).ok());
        options.netDir = netDir;
        options.userSlotCount = 2;
        options.today = QDate(2001, 12, 31);
    }

    LogWriter user(int number) const
    {
        const QString subDir = u"QV%1.DIR"_s.arg(number, 6, 10, QChar(u'0'));
        const QString level =
            number > 1000 ? u"%1/"_s.arg(number / 1000 * 1000, 6, 10, QChar(u'0')) : QString();
        return LogWriter(netDir + level + subDir);
    }

    tessaron::LoadReport load()
    {
        auto report = tessaron::LoadHistoryDatabase(options, progress);
        EXPECT_TRUE(report.ok()) << report.error().toStdString();
        return report.ok() ? report.value() : tessaron::LoadReport{};
    }

    qv::Database open()
    {
        auto db = qv::Database::open(netDir + qv::HistoryDbFileName);
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        return std::move(db).value();
    }

    std::vector<QVariantList> rows(const QString& sql, const QVariantList& params = {})
    {
        qv::Database db = open();
        auto query = db.select(sql, params);
        EXPECT_TRUE(query.ok()) << query.error().toStdString();
        std::vector<QVariantList> result;
        while (query.ok() && query.value().next()) {
            QVariantList row;
            for (int i = 0; i < query.value().record().count(); ++i)
                row.append(query.value().isNull(i) ? QVariant() : query.value().value(i));
            result.push_back(row);
        }
        return result;
    }

    int count(const QString& table) { return rows(u"SELECT COUNT(*) FROM "_s + table).at(0).at(0).toInt(); }

    std::map<QString, int> tableCounts()
    {
        std::map<QString, int> counts;
        for (const QString& table : HistoryTableNames)
            counts[table] = count(table);
        return counts;
    }

    QStringList hours(int user, int dataDate)
    {
        QStringList result;
        for (const auto& row : rows(u"SELECT Data_Hour FROM AlertSystem WHERE User_Num = ? AND Data_Date = ? "
                                    "ORDER BY rowid"_s,
                                    {user, dataDate}))
            result.append(row.at(0).toString());
        return result;
    }

    QTemporaryDir m_dir;
    QString netDir;
    tessaron::LoadOptions options;
    RecordingProgress progress;
};

} // namespace

TEST_F(HistoryLoaderTest, OneRowForTheDayAndEachHourWithData)
{
    QStringList lines{u"STA"_s, u"CYCLED"_s};
    for (int t = 9 * 60; t < 12 * 60; ++t)
        lines.append(keyMinute(t / 60, t % 60));
    user(1).writeAlertLog(QDate(2001, 3, 5), lines);

    const auto report = load();
    EXPECT_EQ(report.daysLoaded, 1);
    EXPECT_TRUE(report.failedDays.isEmpty());
    EXPECT_EQ(hours(1, 20010305), (QStringList{u"00"_s, u"10"_s, u"11"_s, u"12"_s}));
    const auto total =
        rows(u"SELECT Keystrokes, Restarts, Settings_Cycled, Error_Keys FROM AlertSystem WHERE "
             "Data_Hour = '00'"_s);
    EXPECT_EQ(total.at(0), (QVariantList{1800, 1, 1, 0}));
    EXPECT_EQ(rows(u"SELECT SUM(Restarts) FROM AlertSystem WHERE Data_Hour <> '00'"_s).at(0).at(0).toInt(),
              0);
}

TEST_F(HistoryLoaderTest, UserLinesBecomeUsageAndNoteRowsWithListIds)
{
    user(2).writeAlertLog(QDate(2001, 3, 5), {keyMinute(9, 15), u"User Action: Stretch Pack*010305 09"_s,
                                              u"User Entry: Stiffness -- Neck"_s,
                                              u"User Notes: after lunch"_s, u"User Entry: Ache -- Neck"_s});
    load();
    EXPECT_EQ(rows(u"SELECT u.User_Num, u.Data_Date, u.Data_Hour, t.Tool_Name FROM QVSystemUsage u "
                   "JOIN QVToolsList t ON t.Tool_Id = u.Tool_Id"_s),
              (std::vector<QVariantList>{{2, 20010305, u"09"_s, u"Stretch Pack"_s}}));
    EXPECT_EQ(rows(u"SELECT n.Data_Hour, n.Data_Minute, b.BodyPart_Name, d.Discomfort_Name, l.Note_Name "
                   "FROM UserNotes n JOIN BodyPartsList b ON b.BodyPart_Id = n.BodyPart_Id "
                   "JOIN DiscomfortsList d ON d.Discomfort_Id = n.Discomfort_Id "
                   "LEFT JOIN NotesList l ON l.Note_Id = n.Note_Id ORDER BY n.rowid"_s),
              (std::vector<QVariantList>{{u" 9"_s, u"15"_s, u"Neck"_s, u"Stiffness"_s, u"after lunch"_s},
                                         {u" 9"_s, u"15"_s, u"Neck"_s, u"Ache"_s, QVariant()}}));
    EXPECT_EQ(count(u"BodyPartsList"_s), 1);
}

TEST_F(HistoryLoaderTest, ActivityRowsCarryTheIdsOfTheLineBefore)
{
    user(1).writeActivityLog(QDate(2001, 3, 5),
                             {u"User Project: Budget 2000 (Review)"_s,
                              activityDataLine(9, 0, u"Doc1"_s, u"EDIT"_s, {{8, 1}}),
                              activityDataLine(9, 1, u"Sheet"_s, u"CALC"_s, {{8, 2}, {46, 1}})});
    load();
    const auto lineRows =
        rows(u"SELECT a.App_Name, w.Window_Name, p.Proj_Name, t.Task_Name, s.Key_Num, s.Key_Count "
             "FROM ActivitySystem s JOIN ApplicationsList a ON a.App_Id = s.App_Id "
             "JOIN WindowsList w ON w.Window_Id = s.Window_Id "
             "JOIN ProjectsList p ON p.Proj_Id = s.Proj_Id "
             "JOIN ProjectTasksList t ON t.Task_Id = s.Task_Id ORDER BY s.rowid"_s);
    EXPECT_EQ(lineRows, (std::vector<QVariantList>{
                            {u"EDIT"_s, u"Doc1"_s, u"Budget 2000"_s, u"Review"_s, 8, 1},
                            {u"EDIT"_s, u"Doc1"_s, u"Budget 2000"_s, u"Review"_s, 8, 2},
                            {u"EDIT"_s, u"Doc1"_s, u"Budget 2000"_s, u"Review"_s, 46, 1},
                        }));
    // Names are looked up as the next line's rows carry them: the last line's are not needed.
    EXPECT_EQ(rows(u"SELECT App_Id, App_Name FROM ApplicationsList ORDER BY App_Id"_s),
              (std::vector<QVariantList>{{1, u"EDIT"_s}}));
    EXPECT_EQ(
        rows(u"SELECT Data_Hour, Key_Num, Key_Count FROM ActivitySystem WHERE App_Id = -1 AND Window_Id = -1 "
             "AND Proj_Id = -1 AND Task_Id = -1 ORDER BY rowid"_s),
        (std::vector<QVariantList>{{u"00"_s, 8, 3}, {u"00"_s, 46, 1}, {u"10"_s, 8, 3}, {u"10"_s, 46, 1}}));
}

TEST_F(HistoryLoaderTest, KeyCodeLimitAndLogsWithoutNames)
{
    // KEYS.MAX 8: the Backspace pair ends the line, so the Delete presses after it are not read.
    // APPS.NO: no names are read, and the rows carry no application, window, project or task.
    options.keyCodeLimit = 8;
    options.useAppNames = false;
    user(1).writeActivityLog(QDate(2001, 3, 5), {activityDataLine(9, 0, {}, {}, {{8, 2}, {46, 3}, {65, 1}})});
    load();
    EXPECT_EQ(
        rows(u"SELECT Data_Hour, App_Id, Window_Id, Proj_Id, Task_Id, Key_Num, Key_Count FROM ActivitySystem "
             "ORDER BY rowid"_s),
        (std::vector<QVariantList>{{u"10"_s, 0, -1, -1, -1, 8, 2},
                                   {u"00"_s, -1, -1, -1, -1, 8, 2},
                                   {u"10"_s, -1, -1, -1, -1, 8, 2}}));
    EXPECT_EQ(count(u"ApplicationsList"_s) + count(u"WindowsList"_s), 0);
}

TEST_F(HistoryLoaderTest, ErrorKeysAreTheBackspaceAndDeletePressesOfTheirHour)
{
    const QDate day(2001, 3, 5);
    user(1).writeAlertLog(day, {keyMinute(7, 0), keyMinute(8, 0)});
    // Hour 07: 12 Backspace and 3 Delete presses; another application's presses count too.
    user(1).writeActivityLog(day, {activityDataLine(7, 0, u"Doc"_s, u"EDIT"_s, {{8, 5}, {46, 3}}),
                                   activityDataLine(7, 1, u"Sheet"_s, u"CALC"_s, {{8, 7}}),
                                   activityDataLine(8, 0, u"Sheet"_s, u"CALC"_s, {{65, 7}})});
    load();
    const auto errorKeys = [this] {
        return rows(u"SELECT Data_Hour, Error_Keys FROM AlertSystem ORDER BY Data_Hour"_s);
    };
    const std::vector<QVariantList> expected{{u"00"_s, 15}, {u"08"_s, 15}, {u"09"_s, 0}};
    EXPECT_EQ(errorKeys(), expected);

    // A later run that adds another day leaves the first day's error keys as they are.
    user(1).writeAlertLog(day.addDays(1), {keyMinute(7, 0)});
    user(1).writeActivityLog(day.addDays(1), {activityDataLine(7, 0, u"Doc"_s, u"EDIT"_s, {{8, 2}})});
    load();
    EXPECT_EQ(
        rows(
            u"SELECT Data_Hour, Error_Keys FROM AlertSystem WHERE Data_Date = 20010305 ORDER BY Data_Hour"_s),
        expected);
    EXPECT_EQ(
        rows(
            u"SELECT Data_Hour, Error_Keys FROM AlertSystem WHERE Data_Date = 20010306 ORDER BY Data_Hour"_s),
        (std::vector<QVariantList>{{u"00"_s, 2}, {u"08"_s, 2}}));

    // Values a stopped run of an earlier version left wrong (it counted them in a last pass of its
    // own) are put right by the next run, which loads no day: its notes are brought to their
    // present form, every error key counted afresh.
    {
        qv::Database db = open();
        ASSERT_TRUE(db.exec(u"UPDATE AlertSystem SET Error_Keys = 0 WHERE Data_Date = 20010305"_s));
    }
    ASSERT_TRUE(qv::writeEarlierNotes(options.netDir + qv::HistoryDbFileName, qv::EarlierNotes::LogsAndRuns));
    EXPECT_EQ(load().daysLoaded, 0);
    EXPECT_EQ(
        rows(
            u"SELECT Data_Hour, Error_Keys FROM AlertSystem WHERE Data_Date = 20010305 ORDER BY Data_Hour"_s),
        expected);
}

TEST_F(HistoryLoaderTest, ASecondRunChangesNothing)
{
    qv::test::DayGenerator generator(7);
    generator.dataLines = 120;
    for (int number : {1, 2}) {
        for (int d = 0; d < 3; ++d) {
            const QDate day = QDate(2001, 3, 5).addDays(d);
            user(number).writeAlertLog(day, generator.alertLog(day),
                                       d == 1 ? LogNameForm::Old : LogNameForm::New);
            user(number).writeActivityLog(day, generator.activityLog(day));
        }
    }
    // Days that write side rows only: no AlertSystem or ActivitySystem row marks them loaded.
    user(1).writeAlertLog(QDate(2001, 4, 1), {u"User Action: Stretch Pack*010401 09"_s,
                                              u"User Entry: Stiffness -- Neck"_s, u"User Notes: morning"_s});
    user(1).writeActivityLog(QDate(2001, 4, 1),
                             {u"User Project: Audit (Review)"_s, u"User Notes: started"_s});

    const auto first = load();
    EXPECT_TRUE(first.failedDays.isEmpty()) << first.failedDays.join(u'\n').toStdString();
    EXPECT_EQ(first.daysLoaded, 14);
    const auto counts = tableCounts();
    const auto errorKeys =
        rows(u"SELECT User_Num, Data_Date, Data_Hour, Error_Keys FROM AlertSystem ORDER BY rowid"_s);
    EXPECT_GT(counts.at(u"AlertSystem"_s), 6);
    EXPECT_GT(counts.at(u"ActivitySystem"_s), 6);
    EXPECT_GE(counts.at(u"QVSystemUsage"_s), 1);
    EXPECT_GE(counts.at(u"ProjectNotes"_s), 1);

    // Every log is noted as loaded, those of user lines only too: none is read or loaded again.
    const auto second = load();
    EXPECT_EQ(second.daysSkipped, 14);
    EXPECT_EQ(second.logsRead, 0);
    EXPECT_EQ(tableCounts(), counts);
    EXPECT_EQ(rows(u"SELECT User_Num, Data_Date, Data_Hour, Error_Keys FROM AlertSystem ORDER BY rowid"_s),
              errorKeys);
}

TEST_F(HistoryLoaderTest, AFailingDayIsRolledBackAndTheJobGoesOn)
{
    // The three days share a transaction: the failing day in the middle goes alone, with its name.
    user(1).writeAlertLog(QDate(2001, 3, 4), {keyMinute(9, 0), u"User Entry: Ache -- Neck"_s});
    // The store refuses the day's UserNotes row, written after its AlertSystem rows and the name.
    user(1).writeAlertLog(QDate(2001, 3, 5), {keyMinute(9, 0), u"User Entry: Ache -- Elbow"_s});
    ASSERT_TRUE(open().exec(u"CREATE TRIGGER Refused BEFORE INSERT ON UserNotes WHEN NEW.Data_Date = 20010305 "
                            u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
    user(1).writeAlertLog(QDate(2001, 3, 6), {keyMinute(9, 0), u"User Entry: Ache -- Knee"_s});

    const auto report = load();
    ASSERT_EQ(report.failedDays.size(), 1);
    EXPECT_TRUE(report.failedDays[0].contains(u"user 1, 20010305"_s)) << report.failedDays[0].toStdString();
    EXPECT_EQ(report.daysLoaded, 2);
    EXPECT_EQ(rows(u"SELECT DISTINCT Data_Date FROM AlertSystem ORDER BY Data_Date"_s),
              (std::vector<QVariantList>{{20010304}, {20010306}}));
    EXPECT_EQ(rows(u"SELECT BodyPart_Id, BodyPart_Name FROM BodyPartsList ORDER BY BodyPart_Id"_s),
              (std::vector<QVariantList>{{1, u"Neck"_s}, {2, u"Knee"_s}}));
    EXPECT_EQ(rows(u"SELECT Data_Date, BodyPart_Id FROM UserNotes ORDER BY Data_Date"_s),
              (std::vector<QVariantList>{{20010304, 1}, {20010306, 2}}));
}

// The whole-file check before a load is spared only while the file is as the last load left it.
TEST_F(HistoryLoaderTest, TheFileCheckIsSparedOnlyForTheFileTheLastLoadLeft)
{
    const QString path = netDir + qv::HistoryDbFileName;
    user(1).writeAlertLog(QDate(2001, 3, 5), {keyMinute(9, 0)});
    load();
    ASSERT_TRUE(tessaron::UnchangedSinceChecked(path));

    const struct
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a row written by another program",
         [&] {
             ASSERT_TRUE(open().exec(u"UPDATE AlertSystem SET Keystrokes = 3 WHERE Data_Hour = '00'"_s));
         }},
        {"the bytes written again at another time",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                                          QFileDevice::FileModificationTime));
         }},
        {"the note removed", [&] { QFile::remove(netDir + tessaron::CheckedStateFileName); }},
        {"another file's note", [&] { qv::CreateHistoryDatabase(path); }},
        {"an older copy put back into it, its time of change kept (cp -p)",
         [&] {
             const QString older = netDir + u"older copy"_s;
             ASSERT_TRUE(QFile::copy(path, older));
             ASSERT_TRUE(open().exec(u"UPDATE AlertSystem SET Keystrokes = 4 WHERE Data_Hour = '00'"_s));
             const QDateTime time = QFileInfo(path).lastModified();
             qv::test::writeBytes(path, qv::test::readBytes(older));
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
             QFile::remove(older);
         }},
        {"a copy of it moved into its place (mv)",
         [&] {
             const QString copy = netDir + u"copy"_s;
             ASSERT_TRUE(QFile::copy(path, copy));
             QFile file(copy);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QFileInfo(path).lastModified(), QFileDevice::FileModificationTime));
             file.close();
             ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
         }},
        // Over the same inode with the times kept: only the inode's status time tells.
        {"bytes written in place, the times set back (here the bytes it held)",
         [&] {
             qv::test::damageKeepingTimes(path, [](const QString& file) {
                 QFile written(file);
                 ASSERT_TRUE(written.open(QIODevice::ReadWrite));
                 ASSERT_TRUE(written.seek(written.size() - 1000));
                 const QByteArray held = written.read(500);
                 ASSERT_TRUE(written.seek(written.size() - 1000));
                 ASSERT_EQ(written.write(held), 500);
             });
         }},
        {"the very bytes put back with their times (cp -p)",
         [&] {
             qv::test::restoreInPlace(path, qv::test::readBytes(path), qv::test::fileTimes(path),
                                      qv::test::InPlace::CopyKeepingTimes);
         }},
        {"the very bytes put back with their time (rsync --inplace -t)",
         [&] {
             qv::test::restoreInPlace(path, qv::test::readBytes(path), qv::test::fileTimes(path),
                                      qv::test::InPlace::RsyncInPlaceTimes);
         }},
        // Which cannot be told from a change of mode or owner alone (chmod, chown, a backup tool
        // that sets attributes): that too is checked whole once, then noted again.
        {"its mode set again (chmod)",
         [&] {
             struct stat at{};
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &at), 0);
             QThread::msleep(20); // a status time of its own
             ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), at.st_mode & 07777), 0);
         }},
        {"its owner set again (chown)",
         [&] {
             struct stat at{};
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &at), 0);
             QThread::msleep(20);
             ASSERT_EQ(::chown(QFile::encodeName(path).constData(), at.st_uid, at.st_gid), 0);
         }},
        // The note of an earlier version, which held no status time, spares no check.
        {"the note of the earlier form",
         [&] {
             const QString note = netDir + tessaron::CheckedStateFileName;
             const QStringList fields = QString::fromLatin1(qv::test::readBytes(note)).trimmed().split(u' ');
             ASSERT_EQ(fields.size(), 6);
             qv::test::writeBytes(note, (fields.first(5).join(u' ') + u"\r\n"_s).toLatin1());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        ASSERT_TRUE(tessaron::UnchangedSinceChecked(path));
        c.change();
        EXPECT_FALSE(tessaron::UnchangedSinceChecked(path));
    }
    // A note written by an account that may not write the database is no note.
    if (qv::test::asSuperUser()) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        load();
        ASSERT_TRUE(tessaron::UnchangedSinceChecked(path));
        ASSERT_EQ(::chown(QFile::encodeName(netDir + tessaron::CheckedStateFileName).constData(), qv::test::Nobody,
                          qv::test::NoGroup),
                  0);
        EXPECT_FALSE(tessaron::UnchangedSinceChecked(path));
    }
    // A load that finds the file damaged leaves no note.
    load();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(4096);
        file.write(QByteArray(file.size() - 4096, '\x5a'));
    }
    EXPECT_FALSE(tessaron::LoadHistoryDatabase(options, progress).ok());
    EXPECT_FALSE(QFile::exists(netDir + tessaron::CheckedStateFileName));
}

// A journal of a save cut short beside the history database (here one that is also another file,
// so it is set aside) leaves the database to be checked whole before the job writes: the check is
// the job's progress (status, label, the database bar from 0 to 100), its outcome is said, and the
// job goes on over a sound file.
TEST_F(HistoryLoaderTest, AJournalOfASaveCutShortIsCheckedAsTheJobsProgress)
{
    const QString path = netDir + qv::HistoryDbFileName;
    user(1).writeAlertLog(QDate(2001, 3, 5), {keyMinute(9, 0)});
    load();
    const QString journal = path + u"-journal"_s;
    qv::test::writeBytes(journal, QByteArray::fromHex("d9d505f920a163d7ffffffff") + QByteArray(500, '\0'));
    ASSERT_EQ(::link(QFile::encodeName(journal).constData(), QFile::encodeName(netDir + u"kept"_s).constData()), 0);
    user(1).writeAlertLog(QDate(2001, 3, 6), {keyMinute(9, 0)});
    progress = RecordingProgress();
    qv::test::NoticeRecorder notices;
    load();
    EXPECT_EQ(progress.statuses.value(0), u"Checking "_s + path);
    EXPECT_EQ(progress.labels.value(0), u"Checking the database:"_s);
    ASSERT_GE(progress.database.size(), 2u);
    EXPECT_EQ(progress.database.front(), 0);
    const auto checked = std::find(progress.database.begin(), progress.database.end(), 100);
    ASSERT_NE(checked, progress.database.end());
    EXPECT_TRUE(std::is_sorted(progress.database.begin(), checked));
    const QStringList said = notices.take();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().endsWith(u"A save was cut short; %1 may hold part of it. A full check of %1 (PRAGMA "
                                      u"integrity_check) found no damage."_s.arg(path)))
        << said.first().toStdString();
    EXPECT_FALSE(hours(1, 20010306).isEmpty());
}

TEST_F(HistoryLoaderTest, DaysNotOverYetWait)
{
    options.today = QDate(2001, 3, 6);
    for (int d : {4, 5, 6, 7})
        user(1).writeAlertLog(QDate(2001, 3, d), {keyMinute(9, 0)});
    const auto report = load();
    EXPECT_EQ(report.daysLoaded, 2);
    EXPECT_EQ(report.daysNotYet, 2);
    EXPECT_EQ(rows(u"SELECT DISTINCT Data_Date FROM AlertSystem ORDER BY Data_Date"_s),
              (std::vector<QVariantList>{{20010304}, {20010305}}));
}

TEST_F(HistoryLoaderTest, AnOldFormLogClosedAfterNewYearsEveLoadsUnderItsOwnDay)
{
    // Closed at 00:04 on 1 January: the log of 31 December is over and is loaded as such.
    options.today = QDate(2026, 1, 1);
    user(1).write(u"QVL"_s, QDate(2025, 12, 31), {keyMinute(23, 59)}, LogNameForm::Old,
                  qv::test::LineEnd::CrLf, QDateTime(QDate(2026, 1, 1), QTime(0, 4)));
    const auto report = load();
    EXPECT_EQ(report.daysLoaded, 1);
    EXPECT_EQ(report.daysNotYet, 0);
    EXPECT_EQ(rows(u"SELECT DISTINCT Data_Date FROM AlertSystem"_s), (std::vector<QVariantList>{{20251231}}));
}

// Sets the local time zone while it lives (TZ and tzset()), and puts the old one back.
class LocalTimeZone
{
public:
    explicit LocalTimeZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        set(zone);
    }
    ~LocalTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

    void set(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

// An old-form log takes its year from its last-write time read in the local time zone, so that a
// new time (a copy made without its times, a restore, a touch) or an update in another zone may give
// it another day. A log that starts with the bytes it was loaded with is that log: it stays under
// the day it was loaded for, its new time noted so that it is read once, and when it grew that day is
// loaded again. Only a log of other bytes under the same name is a new day's log; the earlier day
// keeps its rows. Each log's rows stand under one day, noted once.
TEST_F(HistoryLoaderTest, AnOldFormLogCountsUnderOneDayWhateverItsNewTimeOrTimeZone)
{
    options.today = QDate(2028, 1, 10);
    const QStringList lines{keyMinute(0, 10, 5), keyMinute(0, 20, 6)};
    const QDate newYear(2026, 1, 1); // TALY001
    const QDate december(2026, 12, 11); // TALY345
    // 00:30 on 1 January in Berlin, 18:30 on 31 December in New York.
    const QDateTime newYearsEve(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC);
    // 03:00 on 11 December in Berlin, 21:00 on 10 December in New York.
    const QDateTime decemberNight(december, QTime(2, 0), Qt::UTC);
    const auto restamp = [](const QDateTime& when) {
        return [when](const LogWriter&, const QString& path) {
            ASSERT_TRUE(LogWriter::setLastWrite(path, when));
        };
    };
    const struct
    {
        const char* name;
        QDate day;            // of the log as the first run loads it, in Berlin
        QDateTime firstWrite; // of the log as the first run loads it
        const char* secondZone;
        std::function<void(const LogWriter& logs, const QString& path)> change; // between the runs
        std::vector<QVariantList> days; // the day totals: Data_Date, Keystrokes
        int reloaded;                   // days the second run loads again
        int read;                       // logs the second run reads
    } cases[] = {
        {"unchanged, read in another time zone", newYear, newYearsEve, "America/New_York",
         [](const LogWriter&, const QString&) {}, {{20260101, 11}}, 0, 0},
        {"grown, read in another time zone", newYear, newYearsEve, "America/New_York",
         [&](const LogWriter& logs, const QString&) {
             logs.write(u"QVL"_s, newYear, lines + QStringList{keyMinute(0, 25, 7)}, LogNameForm::Old,
                        qv::test::LineEnd::CrLf, newYearsEve.addSecs(600));
         },
         {{20260101, 18}}, 1, 1},
        {"rewritten with other bytes a year later", QDate(2025, 1, 1),
         QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC), "Europe/Berlin",
         [&](const LogWriter& logs, const QString&) {
             logs.write(u"QVL"_s, newYear, {keyMinute(9, 0, 40)}, LogNameForm::Old, qv::test::LineEnd::CrLf,
                        QDateTime(newYear, QTime(12, 0), Qt::UTC));
         },
         {{20250101, 11}, {20260101, 40}}, 0, 1},
        {"re-stamped to June 2025", december, decemberNight, "Europe/Berlin",
         restamp(QDateTime(QDate(2025, 6, 15), QTime(12, 0), Qt::UTC)), {{20261211, 11}}, 0, 1},
        {"re-stamped, read in another time zone", december, decemberNight, "America/New_York",
         restamp(QDateTime(QDate(2025, 6, 15), QTime(12, 0), Qt::UTC)), {{20261211, 11}}, 0, 1},
        {"grown with a time another time zone dates a year earlier", december, decemberNight,
         "America/New_York",
         [&](const LogWriter& logs, const QString&) {
             logs.write(u"QVL"_s, december, lines + QStringList{keyMinute(0, 25, 7)}, LogNameForm::Old,
                        qv::test::LineEnd::CrLf, decemberNight.addSecs(1800));
         },
         {{20261211, 18}}, 1, 1},
        {"copied without its times", december, decemberNight, "Europe/Berlin",
         restamp(QDateTime(QDate(2028, 1, 5), QTime(9, 0), Qt::UTC)), {{20261211, 11}}, 0, 1},
    };
    const QString dayTotals =
        u"SELECT Data_Date, Keystrokes FROM AlertSystem WHERE Data_Hour = '00' ORDER BY Data_Date"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qv::CreateHistoryDatabase(netDir + qv::HistoryDbFileName).ok());
        QDir(netDir + u"QV000001.DIR"_s).removeRecursively();
        const LogWriter logs = user(1);
        const QString path =
            logs.write(u"QVL"_s, c.day, lines, LogNameForm::Old, qv::test::LineEnd::CrLf, c.firstWrite);
        LocalTimeZone zone("Europe/Berlin");
        EXPECT_EQ(load().daysLoaded, 1);
        c.change(logs, path);
        zone.set(c.secondZone);
        const auto second = load();
        EXPECT_EQ(second.logsRead, c.read);
        EXPECT_EQ(second.daysReloaded, c.reloaded);
        EXPECT_TRUE(second.changedLogs.isEmpty()) << second.changedLogs.join(u'\n').toStdString();
        EXPECT_EQ(rows(dayTotals), c.days);
        // One note for each day loaded, for the file as it was loaded.
        std::vector<QVariantList> notes;
        for (const QVariantList& day : c.days)
            notes.push_back({day.at(0), QFileInfo(path).fileName()});
        EXPECT_EQ(rows(u"SELECT Data_Date, File_Name FROM LoadedLogs ORDER BY Data_Date"_s), notes);
        // The new time is noted: a third run, in either zone, reads no log and changes nothing.
        const auto again = load();
        EXPECT_EQ(again.logsRead, 0);
        EXPECT_EQ(again.daysLoaded, 0);
        EXPECT_TRUE(again.failedDays.isEmpty());
        EXPECT_EQ(rows(dayTotals), c.days);
    }
}

TEST_F(HistoryLoaderTest, TheSameDayUnderBothNamesLoadsOnce)
{
    const QDate day(2001, 3, 5);
    user(1).writeAlertLog(day, {keyMinute(9, 0, 5)}, LogNameForm::New);
    user(1).writeAlertLog(day, {keyMinute(9, 0, 7)}, LogNameForm::Old);
    const auto report = load();
    EXPECT_EQ(report.daysLoaded, 1);
    EXPECT_EQ(report.daysSkipped, 1);
    EXPECT_EQ(rows(u"SELECT Keystrokes FROM AlertSystem WHERE Data_Hour = '00'"_s),
              (std::vector<QVariantList>{{5}}));
}

TEST_F(HistoryLoaderTest, ProgressOfUsersAndLogs)
{
    options.userSlotCount = 4;
    for (int d : {5, 6, 7})
        user(3).writeAlertLog(QDate(2001, 3, d), {keyMinute(9, 0)});
    load();
    // The file, not yet noted as checked, is checked whole first: the bar rises from 0 to 100 with
    // what the check has read, then moves with the users of each pass.
    const auto checked = std::find(progress.database.begin(), progress.database.end(), 100);
    ASSERT_NE(checked, progress.database.end());
    EXPECT_EQ(progress.database.front(), 0);
    EXPECT_TRUE(std::is_sorted(progress.database.begin(), checked + 1));
    EXPECT_EQ(std::vector<int>(checked + 1, progress.database.end()),
              (std::vector<int>{25, 50, 75, 100, 25, 50, 75, 100}));
    EXPECT_EQ(progress.execute, (std::vector<int>{33, 66, 100}));
    EXPECT_TRUE(progress.labels.contains(u"Checking the database:"_s));
    EXPECT_TRUE(progress.labels.contains(u"Pass 1, User 3:"_s));
    EXPECT_TRUE(progress.labels.contains(u"Pass 2, User 2:"_s));
    EXPECT_EQ(progress.labels.back(), u"Pass 2, User 4:"_s);
    EXPECT_EQ(progress.statuses,
              (QStringList{u"Checking "_s + QDir::toNativeSeparators(netDir + qv::HistoryDbFileName),
                           u"Updating history database from AlertSystem..."_s}));

    const struct
    {
        const char* name;
        int slots, first, last;
        std::vector<int> percents;
    } ranges[] = {
        {"range 2 to 3", 4, 2, 3, {50, 75}},
        {"range beyond the slots", 4, 4, 6, {100, 100, 100}},
        {"no slot count", 0, 1, 2, {50, 100}},
    };
    for (const auto& r : ranges) {
        options.allUsers = false;
        options.userSlotCount = r.slots;
        options.firstUser = r.first;
        options.lastUser = r.last;
        progress.database.clear();
        load();
        std::vector<int> twice = r.percents;
        twice.insert(twice.end(), r.percents.begin(), r.percents.end());
        EXPECT_EQ(progress.database, twice) << r.name;
    }
}

TEST_F(HistoryLoaderTest, UsersAboveOneThousandLieInTheirThousandFolder)
{
    options.allUsers = false;
    options.firstUser = 1000;
    options.lastUser = 1001;
    user(1000).writeAlertLog(QDate(2001, 3, 5), {keyMinute(9, 0)});
    user(1001).writeAlertLog(QDate(2001, 3, 5), {keyMinute(9, 0)});
    ASSERT_TRUE(QDir(netDir + u"001000/QV001001.DIR"_s).exists());
    load();
    EXPECT_EQ(rows(u"SELECT DISTINCT User_Num FROM AlertSystem ORDER BY User_Num"_s),
              (std::vector<QVariantList>{{1000}, {1001}}));
}

TEST_F(HistoryLoaderTest, AMissingDatabaseFailsTheJob)
{
    QFile::remove(netDir + qv::HistoryDbFileName);
    EXPECT_FALSE(tessaron::LoadHistoryDatabase(options, progress).ok());
}
