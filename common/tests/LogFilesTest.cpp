/*
 * Tests how day logs in a folder are listed and read. Two name forms are handled: the old form is
 * "TALY" plus three characters for the day of the year, and its year comes from the file's
 * last-write time; the new form is "yyyyMMdd". Each name becomes an entry with its date, an
 * "yy-MM-dd" entry text and a path back to the file. The helpers create files with a chosen
 * last-write time, so the old form's year can be steered. The later tests check the hour and
 * number helpers used on log lines.
 */
#include "common/LogFiles.h"

#include "common/Dates.h"
#include "tests/support/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::test::LogWriter;

namespace {

// Writes one short line, then sets the last-write time. An ASSERT failure leaves only this helper,
// not the calling test.
void touch(const QString& path, const QDateTime& lastWrite)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\r\n");
    file.close();
    ASSERT_TRUE(LogWriter::setLastWrite(path, lastWrite));
}

// Midday on 1 June. An old-form day lands in this year, or in the year before when it would come
// after this time: "TALY365" stamped in 2001 gives 2000-12-30, day 365 of the leap year 2000.
QDateTime inYear(int year)
{
    return QDateTime(QDate(year, 6, 1), QTime(12, 0));
}

} // namespace

TEST(ListLogFiles, EntriesOfBothNameFormsWithTheirDays)
{
    QTemporaryDir dir;
    // The entry text is the date as "yy-MM-dd" followed by the rest of the name. For the old form
    // that is its three day characters in upper case; for the new form it is the name's two
    // century digits and "*". With no number, "TALYABC" is day 0 of 2001, the day before 1
    // January, so 2000-12-31. "TALY-12" counts twelve days back from there, to 2000-12-19, and
    // "TALY1.5" lands on day 2.
    const struct
    {
        QString name;
        int stampYear;
        QString entry;
        int dataDate;
    } cases[] = {
        {u"TALY001.QVL"_s, 1999, u"99-01-01001"_s, 19990101},
        {u"TALY365.QVL"_s, 2001, u"00-12-30365"_s, 20001230}, // a leap year, closed in the next
        {u"TALY060.QVL"_s, 2000, u"00-02-29060"_s, 20000229},
        {u"19990214.QVL"_s, 2005, u"99-02-1419*"_s, 19990214},
        {u"20010305.QVL"_s, 2005, u"01-03-0520*"_s, 20010305},
        {u"19900101.QVL"_s, 2005, u"90-01-0119*"_s, 19900101}, // the name's century is kept
        {u"taly045.qvl"_s, 2003, u"03-02-14045"_s, 20030214},
        {u"TALYABC.QVL"_s, 2001, u"00-12-31ABC"_s, 20001231}, // no day number: day 0
        // Day parts that are not three digits: the number at their start (Val), the file's own
        // name kept, so the path leads back to it.
        {u"TALY12a.QVL"_s, 2001, u"01-01-1212A"_s, 20010112},
        {u"TALY1~1.QVL"_s, 2001, u"01-01-011~1"_s, 20010101},
        {u"TALY 12.QVL"_s, 2001, u"01-01-12 12"_s, 20010112},
        {u"TALY-12.QVL"_s, 2001, u"00-12-19-12"_s, 20001219},
        {u"TALY1.5.QVL"_s, 2001, u"01-01-021.5"_s, 20010102},
    };
    for (const auto& c : cases)
        touch(dir.filePath(c.name), inYear(c.stampYear));

    // Every file made above is a log, so the listing must hold exactly as many entries.
    const auto entries = qv::ListLogFiles(dir.path(), u"QVL"_s);
    ASSERT_EQ(entries.size(), std::size(cases));
    for (const auto& c : cases) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const qv::LogFileEntry& e) { return e.fileName == c.name; });
        ASSERT_NE(found, entries.end()) << c.name.toStdString();
        EXPECT_EQ(found->entry, c.entry) << c.name.toStdString();
        // dataDate is the day as the number yyyyMMdd, as 19990214 for 14 February 1999.
        EXPECT_EQ(found->dataDate(), c.dataDate) << c.name.toStdString();
        // The path rebuilt from the entry finds the file again, whatever its letter case.
        EXPECT_EQ(QFileInfo(found->path(dir.path(), u"QVL"_s)).fileName(), c.name) << c.name.toStdString();
    }
}

// Only names of either form with a valid date and a three-character day part are kept. The 30th of
// February, "TALY0451", the ".QVT" file, the dashed date, "NOTES" and a folder bearing a log's
// name are all dropped.
TEST(ListLogFiles, OnlyLogsOfTheKindSortedByName)
{
    QTemporaryDir dir;
    for (const QString& name : {u"20010305.QVL"_s, u"TALY045.QVL"_s, u"20010101.qvl"_s, u"NOTES.QVL"_s,
                                u"19990230.QVL"_s, u"TALY0451.QVL"_s, u"20010102.QVT"_s, u"2001-1-1.QVL"_s})
        touch(dir.filePath(name), inYear(2001));
    QDir(dir.path()).mkdir(u"20010103.QVL"_s);

    QStringList names;
    for (const auto& e : qv::ListLogFiles(dir.path(), u"QVL"_s))
        names.append(e.fileName);
    EXPECT_EQ(names, (QStringList{u"20010101.qvl"_s, u"20010305.QVL"_s, u"TALY045.QVL"_s}));
    // A folder that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(qv::ListLogFiles(dir.filePath(u"missing"_s), u"QVL"_s).isEmpty());
}

TEST(ListLogFiles, NamesDifferingOnlyInLetterCaseAreTwoLogs)
{
    QTemporaryDir dir;
    for (const QString& name : {u"20240311.qvl"_s, u"20240311.QVL"_s, u"taly071.QVL"_s, u"TALY071.QVL"_s})
        touch(dir.filePath(name), inYear(2024));
    QStringList names;
    QStringList entries;
    for (const auto& e : qv::ListLogFiles(dir.path(), u"QVL"_s)) {
        names.append(e.fileName);
        entries.append(e.entry);
    }
    // The sort compares codes, so "QVL" comes before "qvl" and "TALY" before "taly". Both
    // spellings give the same entry text, so only the file name tells the two apart.
    EXPECT_EQ(names, (QStringList{u"20240311.QVL"_s, u"20240311.qvl"_s, u"TALY071.QVL"_s, u"taly071.QVL"_s}));
    EXPECT_EQ(entries, (QStringList{u"24-03-1120*"_s, u"24-03-1120*"_s, u"24-03-11071"_s, u"24-03-11071"_s}));
}

TEST(ListLogFiles, SameDayUnderBothFormsIsListedTwice)
{
    QTemporaryDir dir;
    LogWriter writer(dir.path());
    const QDate day(2001, 2, 14);
    // One alert log for the same day under each name form, so both forms appear with one date.
    writer.writeAlertLog(day, {u"STA"_s}, qv::test::LogNameForm::Old);
    writer.writeAlertLog(day, {u"STA"_s}, qv::test::LogNameForm::New);
    const auto entries = qv::ListLogFiles(dir.path(), u"QVL"_s);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].dataDate(), 20010214);
    EXPECT_EQ(entries[1].dataDate(), 20010214);
    EXPECT_NE(entries[0].isNewForm(), entries[1].isNewForm());
}

TEST(LogFileEntry, OldFormYearFromTheLastWriteTime)
{
    // The year is the last-write year, or the year before when the day would come after the last
    // write. Day 366 of the common year 2001 runs on to 2002-01-01, which is not after a write at
    // 00:01 that day. A new-form name keeps its own date whatever the time.
    const struct
    {
        const char* what;
        QString name;
        QDateTime lastWrite;
        QDate day;
    } cases[] = {
        {"written on its day", u"TALY045.QVL"_s, {{2003, 2, 14}, {23, 59}}, {2003, 2, 14}},
        {"closed after midnight on New Year's Eve", u"TALY365.QVL"_s, {{2026, 1, 1}, {0, 3}}, {2025, 12, 31}},
        {"a December log closed in early January", u"TALY350.QVT"_s, {{2026, 1, 5}, {9, 0}}, {2025, 12, 16}},
        {"last day of a leap year, closed next day",
         u"TALY366.QVL"_s,
         {{2001, 1, 1}, {0, 1}},
         {2000, 12, 31}},
        {"last day of a leap year, closed on it",
         u"TALY366.QVL"_s,
         {{2000, 12, 31}, {22, 0}},
         {2000, 12, 31}},
        {"366 in a common year runs on", u"TALY366.QVL"_s, {{2002, 1, 1}, {0, 1}}, {2002, 1, 1}},
        {"day 000 is the day before 1 January", u"TALY000.QVL"_s, {{2004, 6, 1}, {12, 0}}, {2003, 12, 31}},
        {"day 000 closed on 1 January", u"TALY000.QVL"_s, {{2004, 1, 1}, {0, 5}}, {2003, 12, 31}},
        {"first day, written on it", u"TALY001.QVL"_s, {{1999, 1, 1}, {8, 0}}, {1999, 1, 1}},
        {"lower-case name", u"taly032.qvt"_s, {{2004, 2, 1}, {17, 0}}, {2004, 2, 1}},
        {"new form ignores the time", u"19990214.QVT"_s, {{2005, 1, 1}, {0, 1}}, {1999, 2, 14}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        touch(dir.filePath(c.name), c.lastWrite);
        const auto log = qv::logFileEntry(dir.path(), c.name);
        ASSERT_TRUE(log) << c.what;
        EXPECT_EQ(log->day, c.day) << c.what;
        EXPECT_EQ(log->fileName, c.name) << c.what;
        // The label is the 8 characters of "yy-MM-dd", then the 5 of "  -  ", then the long date,
        // so the long date begins at character 13.
        EXPECT_TRUE(log->label().startsWith(qv::formatYyMmDd(c.day) + u"  -  "_s)) << c.what;
        EXPECT_EQ(log->label().mid(13), qv::formatLongDate(c.day)) << c.what;
        // The same answer from a QFileInfo, and from the folder listing.
        EXPECT_EQ(qv::logFileEntry(QFileInfo(dir.filePath(c.name)))->entry, log->entry) << c.what;
        // The name's own extension, QVL or QVT in either case, must list exactly this file with
        // the same day.
        const auto listed = qv::ListLogFiles(dir.path(), QFileInfo(c.name).suffix());
        ASSERT_EQ(listed.size(), 1) << c.what;
        EXPECT_EQ(listed[0].day, c.day) << c.what;
    }
}

TEST(LogFileEntry, NamesThatAreNoLog)
{
    QTemporaryDir dir;
    // No log form, 30 February, four day digits, a dashed date, no extension, and a new-form date
    // in 2100 are all refused.
    for (const QString& name : {u"NOTES.QVL"_s, u"19990230.QVL"_s, u"TALY0451.QVL"_s, u"2001-1-1.QVL"_s,
                                u"TALY045"_s, u"21000101.QVL"_s}) {
        touch(dir.filePath(name), inYear(2001));
        EXPECT_FALSE(qv::logFileEntry(dir.path(), name)) << name.toStdString();
    }
    // An old-form name needs its file: without a last-write time there is no year.
    EXPECT_FALSE(qv::logFileEntry(dir.path(), u"TALY100.QVL"_s));
}

TEST(ClockHourText, BlankBeforeOneDigitAndMinusOneBeforeTheFirstLine)
{
    // The text is the hour minus one, right-aligned in two characters: 10 gives " 9", 14 gives
    // "13", 0 gives "-1".
    EXPECT_EQ(qv::clockHourText(10), u" 9"_s);
    EXPECT_EQ(qv::clockHourText(14), u"13"_s);
    EXPECT_EQ(qv::clockHourText(0), u"-1"_s);
}

TEST(LogValue, PlainDigitsAndTheLongWay)
{
    const struct
    {
        QString text;
        double value;
    } cases[] = {{u"  42"_s, 42}, {u"-7 "_s, -7},  {u"12ab"_s, 12}, {u"abc"_s, 0},
                 {u""_s, 0},      {u"1.5"_s, 1.5}, {u"009"_s, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(qv::logValue(c.text), c.value) << c.text.toStdString();
}

TEST(ListLogFiles, MoreLogsThanASixteenBitCountHolds)
{
    QTemporaryDir dir;
    const QDate first(1910, 1, 1);
    // 32800 daily files from 1 January 1910 exceed 32767, the largest signed 16-bit count. All
    // must be listed, and the last must be dated 32799 days after the first.
    const int count = 32800;
    for (int d = 0; d < count; ++d) {
        QFile file(dir.filePath(first.addDays(d).toString(u"yyyyMMdd"_s) + u".QVT"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto entries = qv::ListLogFiles(dir.path(), u"QVT"_s);
    ASSERT_EQ(entries.size(), count);
    EXPECT_EQ(entries.last().dataDate(), qv::dataDate(first.addDays(count - 1)));
}
