/*
 * Tests the three log loaders against logs written into a temporary folder: LoadLogFile gives the
 * detail lines, LoadCompLogs gives a day's verdict and CheckWholeLog gives a whole-log outcome.
 * The fixture writes lines as an alert log for a day and hands the loaders only its file name. The
 * loaders then open the file through a ReadFolder built over that folder. Detail results are
 * turned back into strings, so each case compares plain lists. The detail cases wrap the kept
 * lines in an empty first line and a closing "   " entry.
 */
#include "LogLoading.h"

#include "TestKey.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::test::LogWriter;
using vexlor::test::alteredLine;
using vexlor::test::busyMinute;
using vexlor::test::genuineLine;
using vexlor::test::idleLine;
using vexlor::test::tamperedIdleLine;
using vexlor::test::testKey;

namespace {

// Each test gets its own QTemporaryDir in m_dir, so logs written by one test are never seen by
// another.
class LogLoading : public ::testing::Test
{
protected:
    // Writes the log and gives its name.
    QString write(const QStringList& lines, const QDate& day = QDate(2003, 5, 13))
    {
        // writeAlertLog returns a full path, but only the file name is kept because every loader
        // takes a name relative to folder(). Tests that write a second log pass another day.
        return QFileInfo(LogWriter(m_dir.path()).writeAlertLog(day, lines)).fileName();
    }
    vexlor::ReadFolder folder() const
    {
        // A new ReadFolder is built on each call, over the chosen folder at m_dir's path.
        return vexlor::ReadFolder(vexlor::LogPlace::chosenFolder(m_dir.path()));
    }
    qv::OpenedLog opened(const QString& name) const { return folder().open(name); }
    QStringList load(const QStringList& lines)
    {
        // Writes the lines and loads them in one step.
        const auto loaded = vexlor::LoadLogFile(folder(), write(lines), testKey());
        // A failed load records the loader's error here and returns an empty list, so the caller's
        // comparison fails too instead of reading a missing value.
        EXPECT_TRUE(loaded.ok()) << loaded.error().toStdString();
        return loaded.ok() ? linesOf(*loaded) : QStringList();
    }
    static QStringList linesOf(const vexlor::DetailLog& log)
    {
        QStringList lines;
        for (int i = 0; i < log.size(); ++i)
            lines << log.line(i).toString();
        return lines;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LogLoading, DetailKeepsLinesBetweenAnEmptyFirstAndTheClosingEntry)
{
    const QString a = genuineLine(9, 0, busyMinute());
    const QString b = genuineLine(9, 2, busyMinute(7, 3));
    const QString recovData = genuineLine(9, 3, busyMinute()) + u" RECOV"_s;
    struct Case
    {
        const char* name;
        QStringList lines;
        QStringList kept;
    };
    // Every expected list starts with an empty QString and ends with the "   " closing entry; only
    // what lies between them differs from case to case.
    const Case cases[] = {
        {"one data line", {a}, {QString(), a, u"   "_s}},
        {"empty log", {}, {QString(), u"   "_s}},
        {"an idle minute gives its place to the next line",
         {a, idleLine(9, 1), b},
         {QString(), a, b, u"   "_s}},
        {"an idle minute last: the closing entry takes its place",
         {a, idleLine(9, 1)},
         {QString(), a, u"   "_s}},
        {"a tampered idle minute stays",
         {a, tamperedIdleLine(9, 1)},
         {QString(), a, tamperedIdleLine(9, 1), u"   "_s}},
        {"RECOV data lines go, other RECOV lines stay",
         {u"STARTED 5.00"_s, recovData, u"RECOVERED after a crash"_s, a},
         {QString(), u"STARTED 5.00"_s, u"RECOVERED after a crash"_s, a, u"   "_s}},
        {"a failing line is kept as read", {alteredLine(9, 4)}, {QString(), alteredLine(9, 4), u"   "_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(c.lines), c.kept) << c.name;
}

TEST_F(LogLoading, DetailHoldsLogsOfAnyLength)
{
    QStringList lines;
    // Hours run i/60%24 and minutes i%60, so the last line, i = 2499, is written at 17:39;
    // busyMinute's argument cycles from 1 to 100.
    for (int i = 0; i < 2500; ++i)
        lines.append(genuineLine(i / 60 % 24, i % 60, busyMinute(i % 100 + 1), i % 999 + 1));
    QList<int> percents;
    const auto loaded =
        vexlor::LoadLogFile(folder(), write(lines), testKey(), {}, [&](int p) { percents.append(p); });
    ASSERT_TRUE(loaded.ok());
    // 2502 is the empty first line, the 2500 data lines and the closing entry, so the last data
    // line sits at index 2500 rather than 2499.
    ASSERT_EQ(loaded->size(), 2502);
    EXPECT_EQ(loaded->line(2500), lines.last());
    EXPECT_EQ(loaded->line(2501), u"   "_s);
    // The progress callback must be called at least once, end at 100 and never go down.
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

TEST_F(LogLoading, DetailOfAMissingLogNamesIt)
{
    // The loader gets only the file name, yet its error must carry the full path inside the
    // folder.
    const QString path = m_dir.path() + u"/20030513.QVL"_s;
    const auto loaded = vexlor::LoadLogFile(folder(), u"20030513.QVL"_s, testKey());
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.error().contains(path)) << loaded.error().toStdString();
}

TEST_F(LogLoading, SummaryStopsAtTheFirstFailingLine)
{
    // The altered line is the fourth, at 9:02; the 397 genuine lines added after it run from hour
    // 9 to hour 15.
    QStringList lines{u"STARTED"_s, genuineLine(9, 0, busyMinute()), genuineLine(9, 1, busyMinute()),
                      alteredLine(9, 2)};
    for (int i = 3; i < 400; ++i)
        lines.append(genuineLine(9 + i / 60, i % 60, busyMinute()));
    const QString name = write(lines);
    QList<int> percents;
    // The meter is sized by the file's byte count, so a last percent below 5 shows that reading
    // stopped near the start of the file.
    vexlor::ProgressMeter meter(QFileInfo(m_dir.path() + u'/' + name).size(),
                                [&](int p) { percents.append(p); });
    const vexlor::DayVerdict verdict = vexlor::LoadCompLogs(folder(), name, testKey(), {}, &meter);
    EXPECT_EQ(verdict.result, 2); // one keystroke more, weight 2: computed - stored
    EXPECT_TRUE(verdict.failed());
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_LT(percents.last(), 5); // the rest of the day is not read
}

TEST_F(LogLoading, SummaryVerdicts)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        bool failed;
    };
    const Case cases[] = {
        {"all genuine", {u"STARTED"_s, genuineLine(9, 0, busyMinute()), idleLine(9, 1)}, false},
        {"no data lines", {u"STARTED"_s, u"Stretch Alert"_s}, false},
        {"empty log", {}, false},
        {"a tampered idle minute fails the day",
         {genuineLine(9, 0, busyMinute()), tamperedIdleLine(9, 1)},
         true},
        {"an altered RECOV line does not count", {alteredLine(9, 0) + u" RECOV"_s}, false},
        {"event lines never fail", {u"Keyboard Warning at level 5"_s, u"User Notes: 123 abc"_s}, false},
    };
    for (const Case& c : cases) {
        const vexlor::DayVerdict verdict = vexlor::LoadCompLogs(folder(), write(c.lines), testKey());
        EXPECT_EQ(verdict.failed(), c.failed) << c.name;
        // Even the failing cases keep error empty, because a failing line is a verdict and not a
        // read error.
        EXPECT_TRUE(verdict.error.isEmpty()) << c.name;
    }
}

TEST_F(LogLoading, AnUnreadableLogFailsWithItsName)
{
    // TALY123.QVL is never written; both LoadCompLogs and CheckWholeLog must fail and name its
    // full path.
    const QString missing = m_dir.path() + u"/TALY123.QVL"_s;
    const vexlor::DayVerdict verdict = vexlor::LoadCompLogs(folder(), u"TALY123.QVL"_s, testKey());
    EXPECT_TRUE(verdict.failed());
    EXPECT_TRUE(verdict.error.contains(missing));

    const vexlor::LogOutcome outcome = vexlor::CheckWholeLog(opened(u"TALY123.QVL"_s), testKey());
    EXPECT_TRUE(outcome.failed());
    EXPECT_TRUE(outcome.error.contains(missing));

    // A folder where the log should be cannot be read either.
    QDir(m_dir.path()).mkdir(u"20030514.QVL"_s);
    EXPECT_TRUE(vexlor::CheckWholeLog(opened(u"20030514.QVL"_s), testKey()).failed());
}

TEST_F(LogLoading, WholeLogCollectsFailingAndRestartLinesToTheEnd)
{
    // The expected details keep the restart lines ("STARTED", "sta") and the failing lines in file
    // order. They drop the genuine line, the "Stretch Alert" event and the altered RECOV line.
    const QStringList lines{u"STARTED 5.00"_s,
                            genuineLine(9, 0, busyMinute()),
                            alteredLine(9, 1),
                            u"Stretch Alert"_s,
                            u"sta 5.01"_s,
                            alteredLine(9, 3),
                            alteredLine(9, 4) + u" RECOV"_s,
                            tamperedIdleLine(9, 5)};
    const vexlor::LogOutcome outcome = vexlor::CheckWholeLog(opened(write(lines)), testKey());
    EXPECT_FALSE(outcome.genuine);
    EXPECT_EQ(outcome.details, (QStringList{u"STARTED 5.00"_s, alteredLine(9, 1), u"sta 5.01"_s,
                                            alteredLine(9, 3), tamperedIdleLine(9, 5)}));

    // Written on 2003-05-14, a day apart from the first log; a genuine log's details hold its
    // restart line alone.
    const vexlor::LogOutcome genuine = vexlor::CheckWholeLog(
        opened(write({u"STARTED"_s, genuineLine(9, 0, busyMinute())}, QDate(2003, 5, 14))), testKey());
    EXPECT_TRUE(genuine.genuine);
    EXPECT_FALSE(genuine.failed());
    EXPECT_EQ(genuine.details, QStringList{u"STARTED"_s});
}

// A workstation that stopped while it wrote leaves NUL bytes from inside a line on, then writes
// whole lines after them, with or without a line end between. The line they cut is no line as
// written: no loader judges it, shows it or fails the day for it, nor what follows NUL bytes inside
// a line; the whole lines after them are judged as any others. The log holds what was passed over.
TEST_F(LogLoading, TheLineANulRunCutIsNotJudgedAndTheWholeLinesAfterItAre)
{
    // Joins the lines with CR LF and ends with one more CR LF, as Latin-1 bytes.
    const auto bytes = [](const QStringList& lines) { return (lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1(); };
    const QString first = genuineLine(9, 0, busyMinute());
    // The first 15 characters of a genuine line with no line end: the line that the NUL block
    // cuts.
    const QByteArray cut = genuineLine(9, 1, busyMinute()).left(15).toLatin1();
    const QString restart = u"STARTED 5.01"_s;
    const QString later = genuineLine(10, 5, busyMinute(7, 2));
    const QByteArray block(4096, '\0');
    // A genuine line with NUL bytes inside its keystrokes (1234): what follows them fails the check.
    const QString inNumber = genuineLine(9, 2, busyMinute(1234, 5));
    // indexOf finds the space before 1234, and adding 3 steps past the space, "1" and "2". The 37
    // NUL bytes therefore go between "12" and "34".
    const qsizetype at = inNumber.indexOf(u" 1234 "_s) + 3;
    const QByteArray splitNumber = inNumber.left(at).toLatin1() + QByteArray(37, '\0') + inNumber.mid(at).toLatin1();
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool failed;
        QStringList kept;    // the detail's lines between its empty first and its closing entry
        QStringList details; // the whole-log check's failing and restart lines
        int dataLines;
        qint64 cuts;
    };
    const Case cases[] = {
        {"whole lines right after the NUL bytes",
         bytes({first}) + cut + block + bytes({restart, later}),
         false,
         {first, restart, later},
         {restart},
         2,
         1},
        {"a line end between the NUL bytes and the whole lines",
         bytes({first}) + cut + block + bytes({u""_s, restart, later}),
         false,
         {first, restart, later},
         {restart},
         2,
         1},
        {"an altered whole line after the NUL bytes",
         bytes({first}) + cut + block + bytes({alteredLine(10, 6)}),
         true,
         {first, alteredLine(10, 6)},
         {alteredLine(10, 6)},
         2,
         1},
        {"NUL bytes inside a number",
         bytes({first}) + splitNumber + "\r\n" + bytes({later}),
         false,
         {first, later},
         {},
         2,
         1},
        {"NUL bytes between whole lines", bytes({first}) + block + bytes({later}), false, {first, later}, {}, 2, 0},
    };
    // round gives each case its own day from 2003-06-01 on, so each case writes to a file name of
    // its own.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDate day = QDate(2003, 6, 1).addDays(round++);
        // An empty log is written only to get a name in the folder's log form; writeBytes then
        // puts the raw case bytes in its place.
        const QString name = write({}, day);
        qv::test::writeBytes(m_dir.path() + u'/' + name, c.bytes);

        EXPECT_EQ(vexlor::LoadCompLogs(folder(), name, testKey()).failed(), c.failed);
        const auto loaded = vexlor::LoadLogFile(folder(), name, testKey());
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        // The case lists only the kept middle, so the empty first line and the closing entry are
        // added around it here.
        EXPECT_EQ(linesOf(*loaded), QStringList{QString()} + c.kept + QStringList{u"   "_s});
        const vexlor::LogOutcome outcome = vexlor::CheckWholeLog(opened(name), testKey());
        EXPECT_EQ(outcome.failed(), c.failed);
        EXPECT_EQ(outcome.details, c.details);
        EXPECT_EQ(outcome.dataLines, c.dataLines);
        // Each case holds exactly one NUL run. cuts is 1 where the run broke into a line, the
        // split number included, and 0 where it lay between whole lines.
        EXPECT_EQ(outcome.nulRuns.runs, 1);
        EXPECT_EQ(outcome.nulRuns.cuts, c.cuts);
    }
}
