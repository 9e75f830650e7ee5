/*
 * Checks how LoadAlertLogLines reads a day's alert log into a store whose entry 0 is empty, whose
 * log lines follow, and which ends in a three-blank marker. The fixture writes logs into a user
 * folder under a temporary directory and reopens them through userFolderToRead and openUserLog.
 * Further tests cover SplitAlertDataLine, which splits a line in place into twelve fields and
 * leaves the rest in the line, and expandIdleMinute, which turns a stored idle minute back into a
 * full data line, along with progress on long and grown logs and a missing log.
 */
#include "logreports/AlertLogLines.h"

#include "common/AlertLog.h"
#include "common/TextFile.h"
#include "common/files/UserFolders.h"
#include "tests/support/LogWriter.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using qv::test::alertDataLine;
using qv::test::AlertMinute;

namespace {

QString active(int minute, int keystrokes = 10)
{
    AlertMinute m;
    m.keystrokes = keystrokes;
    return alertDataLine(8, minute, m);
}

QString idle(int minute)
{
    // All counters are zero, which makes this an idle minute; the one-counter case shows a single
    // non-zero counter keeps a line whole.
    return alertDataLine(8, minute, AlertMinute{}, 1, u"777"_s);
}

// The logs lie in the folder of user 1 of a network in a temporary folder, and are opened there.
class AlertLogLinesTest : public ::testing::Test
{
protected:
    QString write(const QStringList& lines)
    {
        return qv::test::LogWriter(m_dir.filePath(User)).writeAlertLog(QDate(2024, 3, 4), lines);
    }
    qv::OpenedLog open(const QString& path) const
    {
        // Only the file name of the written path is used, so the log is found through the user's
        // folder rather than by its full path.
        return qv::openUserLog(qv::userFolderToRead(m_dir.path(), User), QFileInfo(path).fileName());
    }
    const QString User = u"QV000001.DIR"_s;
    QTemporaryDir m_dir;
};

TEST_F(AlertLogLinesTest, TheStoreKeepsEventLinesShortensIdleMinutesAndDropsRecoveredData)
{
    AlertMinute oneCounter;
    oneCounter.stretchIdle = 1;
    const QString notIdle = alertDataLine(8, 7, oneCounter);
    const QString recovered = active(8) + u" RECOV"_s;
    const QString blanksFirst = u"  1 080900 3 0 0 0 0 0 0 0 0 0 1"_s;
    // With includeIdle an idle minute is kept as its first 11 characters plus '~', without it
    // every idle minute is dropped. A data line ending in RECOV is dropped, while a line that only
    // starts with RECOV is kept like the empty and note lines, and a line starting with blanks
    // still counts as a data line.
    const struct
    {
        const char* name;
        QStringList lines;
        bool includeIdle;
        QStringList store; // between the empty entry 0 and the end marker
    } cases[] = {
        {"empty file", {}, true, {}},
        {"idle kept short",
         {active(1), idle(2), active(3)},
         true,
         {active(1), idle(2).left(11) + u'~', active(3)}},
        {"idle run dropped",
         {active(1), idle(2), idle(3), idle(4), active(5)},
         false,
         {active(1), active(5)}},
        {"one counter is no idle minute", {notIdle}, false, {notIdle}},
        {"RECOV only in data lines",
         {recovered, u"RECOV 08:08"_s, u""_s, u"User Notes: sore"_s},
         false,
         {u"RECOV 08:08"_s, u""_s, u"User Notes: sore"_s}},
        {"leading blanks make a data line", {blanksFirst}, false, {blanksFirst}},
    };
    for (const auto& c : cases) {
        const QString path = write(c.lines);
        const auto store = LoadAlertLogLines(open(path), c.lines.size(), c.includeIdle);
        ASSERT_TRUE(store.ok()) << c.name;
        // The expected store wraps the case's lines in the empty entry 0 and the end marker.
        EXPECT_EQ(*store, QStringList{QString()} + c.store + QStringList{u"   "_s}) << c.name;
    }
}

TEST_F(AlertLogLinesTest, IdleMinutesExpandBackToTwelveFields)
{
    const QString stored = idle(2).left(11) + u'~';
    ASSERT_TRUE(isIdleShortForm(stored));
    QString line = expandIdleMinute(stored);
    qv::AlertFields f;
    qv::SplitAlertDataLine(line, f);
    EXPECT_EQ(f[0], u"001"_s);
    EXPECT_EQ(f[1], u"080200"_s);
    for (int k = 2; k < 12; ++k)
        EXPECT_EQ(f[k], u"0"_s) << k;
    // An empty rest shows the expanded line holds exactly twelve fields.
    EXPECT_EQ(line, QString());
}

TEST(SplitLogLine, FieldsEndAtBlanksAndMissingOnesReadZero)
{
    // Fields end at each single blank: two blanks in a row give an empty field, a leading blank an
    // empty first field, anything past the twelfth field is left in the line, and fields the line
    // lacks read "0".
    const struct
    {
        QString line;
        QStringList fields; // the first ones; the rest read "0"
        QString rest;
    } cases[] = {
        {u"001 081500 12 1 2 0 5 0 2 0 3 1 98765"_s,
         {u"001"_s, u"081500"_s, u"12"_s, u"1"_s, u"2"_s, u"0"_s, u"5"_s, u"0"_s, u"2"_s, u"0"_s, u"3"_s,
          u"1"_s},
         u"98765"_s},
        {u"a b c d e"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, u"e"_s},
        {u"a  b "_s, {u"a"_s, QString(), u"b"_s}, QString()},
        {u" a "_s, {QString(), u"a"_s}, QString()},
        {QString(), {}, QString()},
    };
    for (const auto& c : cases) {
        QString line = c.line;
        qv::AlertFields f;
        qv::SplitAlertDataLine(line, f);
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(f[k], k < c.fields.size() ? c.fields[k] : u"0"_s)
                << c.line.toStdString() << " field " << k;
        EXPECT_EQ(line, c.rest) << c.line.toStdString();
    }
}

TEST_F(AlertLogLinesTest, ALongLogIsStoredWholeWithProgressUpTo100)
{
    QStringList lines;
    // 40000 minutes run well past a day's 1440, so the hour and minute repeat; the loader must
    // still keep every line.
    for (int i = 0; i < 40000; ++i)
        lines << alertDataLine(i / 60 % 24, i % 60, AlertMinute{i % 7, 1, i, 0, 3, 0, 0, 0, 0, 0},
                               1 + i % 900);
    const QString path = write(lines);
    const qint64 counted = qv::countTextLines(path, qv::DayLogBound).value();
    ASSERT_EQ(counted, 40000);

    QList<int> seen;
    const auto store = LoadAlertLogLines(open(path), counted, true, [&seen](int p) { seen << p; });
    ASSERT_TRUE(store.ok());
    // 40000 log lines plus entry 0 and the end marker, so the last log line sits at index 40000.
    ASSERT_EQ(store->size(), 40002);
    EXPECT_EQ(store->at(40000), lines.last());
    // 8000 reports is one for each fifth line of 40000, never falling and ending at exactly 100.
    EXPECT_EQ(seen.size(), 8000);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.last(), 100);
}

TEST_F(AlertLogLinesTest, ALogThatGrewAfterCountingIsReadWholeAndProgressStaysWithin100)
{
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << active(i);
    // Only 5 lines are counted before 15 more are appended, so the count passed in is too low; a
    // count of 0 is tried as well, and both must load all 20 lines with every percent between 0
    // and 100.
    const QString path = write(lines.mid(0, 5));
    const qint64 counted = qv::countTextLines(path, qv::DayLogBound).value();
    qv::appendTextLines(path, lines.mid(5));

    for (const qint64 count : {counted, qint64(0)}) {
        QList<int> seen;
        const auto store = LoadAlertLogLines(open(path), count, false, [&seen](int p) { seen << p; });
        ASSERT_TRUE(store.ok());
        EXPECT_EQ(store->mid(1, 20), lines);
        for (int p : seen)
            EXPECT_TRUE(p >= 0 && p <= 100) << p;
    }
}

TEST_F(AlertLogLinesTest, AGoneLogFailsNamingIt)
{
    // No log was written, so loading fails and the error must carry the file name.
    const auto store = LoadAlertLogLines(open(u"20240304.QVL"_s), 10, false);
    ASSERT_FALSE(store.ok());
    EXPECT_TRUE(store.error().contains(u"20240304.QVL"_s));
}

} // namespace
