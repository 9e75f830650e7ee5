/*
 * Tests reading a user's day totals from the history database and turning one day-total row into
 * report counts. The fixture helper opens a HistoryReader on the fixture folder and asks for the
 * totals of a list of days in a single call. Other tests hand a DayTotals row straight to
 * ReadDaySummaryFromDatabase or ReadDayLevelsFromDatabase and check the SummaryCounts grid. The
 * last two tests match chosen log entries to database days with FindDatabaseDays and then read the
 * totals for the matched entries.
 */
#include "logreports/DaySummaries.h"

#include "SummaryFixture.h"
#include "common/AlertLog.h"

using namespace Qt::StringLiterals;
using namespace pellaxis;
using A = qv::AlertCounters;

namespace {

class DaySummariesTest : public test::SummaryTest
{
protected:
    // A failed open or read is recorded as a test failure, and the helper then returns an empty
    // hash instead of reading value() of a failed result, so the caller's own checks still run
    // against missing keys.
    QHash<int, qv::DayTotals> totals(int user, const QList<int>& days)
    {
        auto reader = qv::HistoryReader::open(m_dir.path());
        EXPECT_TRUE(reader.ok()) << reader.error().toStdString();
        auto rows = reader.value().dayTotals(user, days);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        return rows.ok() ? rows.value() : QHash<int, qv::DayTotals>();
    }
};

TEST_F(DaySummariesTest, TheDayTotalsOfTheUsersDaysInOneRead)
{
    const auto rows = totals(12, {20240304, 20240305, 20240306, 20240301, 20240220});
    // Only day-total rows of the user: not the hour rows, not the day of hour rows only, not
    // another user's day.
    EXPECT_EQ(QSet<int>(rows.keyBegin(), rows.keyEnd()), (QSet<int>{20240304, 20240305}));
    EXPECT_EQ(rows.value(20240304).values, march4().values());
    // A nullValues of 0 means no column of the row was stored as null.
    EXPECT_EQ(rows.value(20240304).nullValues, 0u);
    // The user number above 1000 is the number itself.
    EXPECT_EQ(totals(1001, {20240304}).value(20240304).values, march7().values());

    // On 20240308 the keystrokes column is null. isNull reports it, yet its value slot reads 0, so
    // only the nullValues bit mask tells a stored null from a stored zero.
    const auto withNull = totals(12, {20240308});
    EXPECT_TRUE(withNull.value(20240308).isNull(qv::KeystrokesValue));
    EXPECT_FALSE(withNull.value(20240308).isNull(qv::KeyWorkMins));
    EXPECT_EQ(withNull.value(20240308).values[qv::KeystrokesValue], 0);
}

TEST_F(DaySummariesTest, OfTwoDayTotalsTheFirstIsTaken)
{
    {
        // The block ends the writer's and database's lifetimes before totals() opens its own
        // reader on the same file.
        auto db = qv::Database::open(historyPath());
        ASSERT_TRUE(db.ok());
        auto writer = qv::HistoryWriter::open(db.value());
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer.value().addAlertRow(12, 20240305, 0, hourRow().values()));
    }
    // Day 20240305 now holds two rows for user 12, yet the read still gives march5's values, so
    // the row added earlier wins over the hour-row values added here.
    EXPECT_EQ(totals(12, {20240305}).value(20240305).values, march5().values());
}

TEST_F(DaySummariesTest, ADayTotalRowBecomesOneComparisonRow)
{
    SummaryCounts counts(5, ComparisonItemSlots);
    qv::DayTotals row;
    row.values = march4().values();
    // The last argument picks the counts row that receives the values. Row 1 is filled here and
    // row 0 stays zero. A false return means no value the read uses was null.
    EXPECT_FALSE(ReadDaySummaryFromDatabase(row, counts, 1));
    const QList<qint64> expected{5, 2, 7, 120, 200, 3, 0, 5, 3, 2, 90, 3000, 4, 2, 1, 0, 0};
    for (int k = 0; k < ComparisonItemSlots; ++k) {
        EXPECT_EQ(counts.at(1, k), expected[k]) << k;
        EXPECT_EQ(counts.at(0, k), 0) << k;
    }
    // The error keys are part of the comparison row, so marking them null makes the read return
    // true.
    row.nullValues = quint64(1) << qv::ErrorKeysValue;
    EXPECT_TRUE(ReadDaySummaryFromDatabase(row, counts, 2));
}

TEST_F(DaySummariesTest, ADayTotalRowAddsToTheLevels)
{
    SummaryCounts counts(LevelRows, LevelItemSlots);
    qv::DayTotals row;
    row.values = march4().values();
    row.values[qv::ErrorKeysValue] = 77;
    // The same row is read twice and the reads add up, so each expected count below is twice one
    // read's share; for example, Keystrokes 400 comes from 200 per read.
    for (int twice = 0; twice < 2; ++twice)
        EXPECT_FALSE(ReadDayLevelsFromDatabase(row, counts));
    EXPECT_EQ(counts.at(1, A::KeyGiven), 6);
    EXPECT_EQ(counts.at(2, A::KeySkipped), 6);
    EXPECT_EQ(counts.at(1, A::KeyTaken), 4);
    EXPECT_EQ(counts.at(3, A::MouseGiven), 2);
    EXPECT_EQ(counts.at(1, A::MouseTaken), 6);
    EXPECT_EQ(counts.at(0, A::KeyWorkMinutes), 240);
    EXPECT_EQ(counts.at(0, A::Keystrokes), 400);
    EXPECT_EQ(counts.at(0, A::MouseSeconds), 6000);
    EXPECT_EQ(counts.at(0, A::Restarts), 4);
    EXPECT_EQ(counts.at(0, A::SettingsCycled), 2);
    // Nothing at level 6, nothing of the error keys anywhere, nothing at level 0 of the breaks.
    for (int item = 0; item < LevelItemSlots; ++item)
        EXPECT_EQ(counts.at(6, item), 0) << item;
    EXPECT_EQ(counts.at(0, A::KeyGiven), 0);
    row.nullValues = quint64(1) << qv::ErrorKeysValue;
    // The level read does not use the error keys, so a null there is not reported. A null
    // MouseL1Skipped is reported.
    EXPECT_FALSE(ReadDayLevelsFromDatabase(row, counts));
    row.nullValues = quint64(1) << qv::MouseL1Skipped;
    EXPECT_TRUE(ReadDayLevelsFromDatabase(row, counts));
}

TEST_F(DaySummariesTest, AChosenDayFindsItsDatabaseDay)
{
    const QStringList dates{u"24-03-04"_s, u"24-03-05"_s, u"24-03-05"_s};
    const QStringList entries{entryOf(March5), entryOf(March4), entryOf(March1), entryOf(March5)};
    // Each entry gets the 1-based position of the first matching date, or 0 if none matches.
    // March5 matches "24-03-05" at positions 2 and 3 and gets 2, March4 gets 1, and March1 gets 0.
    // With no dates, every entry gets 0.
    EXPECT_EQ(FindDatabaseDays(entries, dates), (QList<int>{2, 1, 0, 2}));
    EXPECT_EQ(FindDatabaseDays(entries, {}), (QList<int>{0, 0, 0, 0}));
}

TEST_F(DaySummariesTest, ChosenDaysMapBackToTheirEntries)
{
    LogReportRequest r = summary({March1, March5, March4, March5, March6}, {});
    const auto read = ReadChosenDayTotals(r, FindDatabaseDays(r.chosenDays, r.userDbDates));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    // The keys are entry indexes: March1 at 0 and March6 at 4 have no database day and are left
    // out, while both March5 entries, at 1 and 3, get march5's totals.
    EXPECT_EQ(QSet<int>(read->keyBegin(), read->keyEnd()), (QSet<int>{1, 2, 3}));
    EXPECT_EQ(read->value(1).values, march5().values());
    EXPECT_EQ(read->value(3).values, march5().values());
    EXPECT_EQ(read->value(2).values, march4().values());
}

} // namespace
