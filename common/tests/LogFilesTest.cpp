#include "common/LogFiles.h"

#include "tests/support/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::test::LogWriter;

namespace {

void touch(const QString& path, const QDateTime& lastWrite)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\r\n");
    file.close();
    ASSERT_TRUE(LogWriter::setLastWrite(path, lastWrite));
}

QDateTime inYear(int year)
{
    return QDateTime(QDate(year, 6, 1), QTime(12, 0));
}

} // namespace

TEST(ListLogFiles, EntriesOfBothNameFormsWithTheirDays)
{
    QTemporaryDir dir;
    const struct
    {
        QString name;
        int stampYear;
        QString entry;
        int dataDate;
    } cases[] = {
        {u"TALY001.QVL"_s, 1999, u"99-01-01001"_s, 19990101},
        {u"TALY365.QVL"_s, 2000, u"00-12-30365"_s, 20001230}, // a leap year
        {u"TALY060.QVL"_s, 2000, u"00-02-29060"_s, 20000229},
        {u"19990214.QVL"_s, 2005, u"99-02-1419*"_s, 19990214},
        {u"20010305.QVL"_s, 2005, u"01-03-0520*"_s, 20010305},
        {u"19900101.QVL"_s, 2005, u"90-01-0119*"_s, 19900101}, // the name's century is kept
        {u"taly045.qvl"_s, 2003, u"03-02-14045"_s, 20030214},
        {u"TALYABC.QVL"_s, 2001, u"00-12-31ABC"_s, 20001231}, // no day number: day 0
    };
    for (const auto& c : cases)
        touch(dir.filePath(c.name), inYear(c.stampYear));

    const auto entries = qv::ListLogFiles(dir.path(), u"QVL"_s);
    ASSERT_EQ(entries.size(), std::size(cases));
    for (const auto& c : cases) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const qv::LogFileEntry& e) { return e.fileName == c.name; });
        ASSERT_NE(found, entries.end()) << c.name.toStdString();
        EXPECT_EQ(found->entry, c.entry) << c.name.toStdString();
        EXPECT_EQ(found->dataDate(), c.dataDate) << c.name.toStdString();
        // The path rebuilt from the entry finds the file again, whatever its letter case.
        EXPECT_EQ(QFileInfo(found->path(dir.path(), u"QVL"_s)).fileName(), c.name) << c.name.toStdString();
    }
}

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
    EXPECT_TRUE(qv::ListLogFiles(dir.filePath(u"missing"_s), u"QVL"_s).isEmpty());
}

TEST(ListLogFiles, SameDayUnderBothFormsIsListedTwice)
{
    QTemporaryDir dir;
    LogWriter writer(dir.path());
    const QDate day(2001, 2, 14);
    writer.writeAlertLog(day, {u"STA"_s}, qv::test::LogNameForm::Old);
    writer.writeAlertLog(day, {u"STA"_s}, qv::test::LogNameForm::New);
    const auto entries = qv::ListLogFiles(dir.path(), u"QVL"_s);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].dataDate(), 20010214);
    EXPECT_EQ(entries[1].dataDate(), 20010214);
    EXPECT_NE(entries[0].isNewForm(), entries[1].isNewForm());
}

TEST(LogLabels, DateThenLongForm)
{
    EXPECT_TRUE(qv::LogLabelFromNameDate(u"19990214.QVT"_s).startsWith(u"99-02-14  -  "_s));
    QTemporaryDir dir;
    touch(dir.filePath(u"TALY032.QVT"_s), inYear(2004));
    EXPECT_TRUE(qv::LogLabelFromDayNumber(dir.path(), u"TALY032.QVT"_s).startsWith(u"04-02-01  -  "_s));
}

TEST(ClockHourText, BlankBeforeOneDigitAndMinusOneBeforeTheFirstLine)
{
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
