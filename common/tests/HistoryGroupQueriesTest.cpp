/*
 * Checks the group queries of the history reader against totals worked out by hand from five rows
 * that SetUp writes to a temporary folder. Every test opens a reader on that folder, so each
 * expectation traces back to those rows. The tests cover the aggregate columns and their filters,
 * and the refusal of expressions, function names and operators outside fixed lists. They also
 * cover the per-day series sums and the list of days.
 */
#include "common/HistoryDatabase.h"
#include "tests/support/HistoryRows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::GroupColumnQuery;
using qv::GroupFunction;

namespace {

// User 12: two days (10 and 20 work minutes) and two hours of the first day; user 13: one day;
// user 14: nothing.
class HistoryGroupQueriesTest : public ::testing::Test
{
protected:
    // Rows are user, day, hour and column values. Rows with hour 0 hold the day totals and the
    // others are hour rows, which is why the day sums below leave out the 4 and the 6.
    void SetUp() override
    {
        ASSERT_TRUE(qv::writeHistoryRows(
                        netDir(),
                        {
                            {12,
                             20240301,
                             0,
                             {{u"Key_Work_Mins"_s, 10}, {u"Keystrokes"_s, 100}, {u"Key_L1_Given"_s, 2}}},
                            {12, 20240302, 0, {{u"Key_Work_Mins"_s, 20}, {u"Keystrokes"_s, 300}}},
                            {12, 20240301, 9, {{u"Key_Work_Mins"_s, 4}}},
                            {12, 20240301, 10, {{u"Key_Work_Mins"_s, 6}}},
                            {13, 20240301, 0, {{u"Key_Work_Mins"_s, 7}, {u"Keystrokes"_s, 70}}},
                        })
                        .ok());
    }

    QString netDir() const { return m_dir.path() + u'/'; }

    // A failed open is reported with its message before the value is taken.
    qv::HistoryReader reader()
    {
        auto r = qv::HistoryReader::open(netDir());
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return std::move(r).value();
    }

    QTemporaryDir m_dir;
};

struct ColumnCase
{
    const char* name;
    GroupColumnQuery column;
    // Expected for users 12 and 13: nullopt = no row; NaN = a null aggregate.
    std::optional<double> user12;
    std::optional<double> user13;
};

TEST_F(HistoryGroupQueriesTest, ColumnValuesMatchTheHandComputedOnes)
{
    // NaN here is only a marker for a null aggregate: it is checked with isNull below and never
    // compared as a number.
    const double null = std::nan("");
    auto col = [](GroupFunction f, QString expression = u"Key_Work_Mins"_s) {
        GroupColumnQuery c;
        c.function = f;
        c.expression = std::move(expression);
        return c;
    };
    // User 12's day totals are 10 and 20, giving sum 30, average 15 and variance
    // ((10-15)^2+(20-15)^2)/(2-1)=50. User 13 has one day, so its variance and deviation come out
    // null. The ratio averages 100/10=10 and 300/20=15 to 12.5, and (100+2)/3+(300+2)/3 gives
    // 404/3.
    std::vector<ColumnCase> cases = {
        {"sum of day totals", col(GroupFunction::Sum), 30, 7},
        {"average", col(GroupFunction::Avg), 15, 7},
        {"min", col(GroupFunction::Min), 10, 7},
        {"max", col(GroupFunction::Max), 20, 7},
        {"stdev of two days, of one day null", col(GroupFunction::StDev), std::sqrt(50.0), null},
        {"var", col(GroupFunction::Var), 50, null},
        {"ratio divides as real numbers", col(GroupFunction::Avg, u"Keystrokes / Key_Work_Mins"_s), 12.5, 10},
        {"number in the expression", col(GroupFunction::Sum, u"(Keystrokes + 2) / 3"_s), 404.0 / 3, 24},
    };
    {
        // Hour rows alone sum to 4+6=10, and user 13 has none, so it gets no row. hourAbove leaves
        // out hour 9 and keeps 6; hourUpTo keeps hour 9 and gives 4.
        GroupColumnQuery hourly = col(GroupFunction::Sum);
        hourly.hourly = true;
        cases.push_back({"hour rows", hourly, 10, std::nullopt});
        hourly.hourAbove = 9;
        cases.push_back({"hours above index 9", hourly, 6, std::nullopt});
        hourly.hourAbove.reset();
        hourly.hourUpTo = 9;
        cases.push_back({"hours up to index 9", hourly, 4, std::nullopt});
    }
    {
        GroupColumnQuery dated = col(GroupFunction::Sum);
        // From the second day only 20 remains. A To before the From matches nothing, which reads
        // as no rows rather than as a zero.
        dated.dateFrom = 20240302;
        cases.push_back({"from the second day", dated, 20, std::nullopt});
        dated.dateTo = 20240301;
        cases.push_back({"To before From", dated, std::nullopt, std::nullopt});
    }
    {
        GroupColumnQuery qualified = col(GroupFunction::Sum);
        // The qualifier is written in other letters and keeps only user 12's first day, the one
        // row that carries Key_L1_Given, so the sum is 10.
        qualified.qualifier = u"key_l1_given"_s;
        cases.push_back({"qualifier", qualified, 10, std::nullopt});
    }

    qv::HistoryReader r = reader();
    QList<GroupColumnQuery> columns;
    for (const ColumnCase& c : cases)
        columns.append(c.column);
    // All columns go in one call, and each user maps to a list in column order, so index k picks
    // case k. User 14 has no rows and is left out of the map.
    const auto values = r.groupColumnValues({12, 13, 14}, columns);
    ASSERT_TRUE(values.ok()) << values.error().toStdString();
    EXPECT_FALSE(values->contains(14));
    for (int k = 0; k < int(cases.size()); ++k) {
        SCOPED_TRACE(cases[size_t(k)].name);
        for (const auto& [user, want] :
             {std::pair{12, cases[size_t(k)].user12}, {13, cases[size_t(k)].user13}}) {
            const qv::GroupColumnValue got = values->value(user).value(k);
            ASSERT_EQ(got.hasRows, want.has_value()) << user;
            if (!want)
                continue;
            if (std::isnan(*want))
                EXPECT_TRUE(got.value.isNull()) << user;
            else
                EXPECT_NEAR(got.value.toDouble(), *want, 1e-9) << user;
        }
    }
}

TEST_F(HistoryGroupQueriesTest, ExpressionsOutsideTheColumnsAndOperatorsAreRefused)
{
    // Refused inputs include empty text, unknown names, unbalanced parentheses, two operands with
    // no operator, a trailing operator, quotes, a number with two points, a function call and an
    // appended statement.
    for (const QString& bad :
         {u""_s, u"Key_Work_Mins); DROP TABLE AlertSystem; --"_s, u"Foo"_s, u"(Key_Work_Mins"_s,
          u"Key_Work_Mins)"_s, u"Key_Work_Mins Keystrokes"_s, u"Key_Work_Mins * "_s,
          u"Key_Work_Mins' OR '1"_s, u"1.2.3"_s, u"abs(Keystrokes)"_s}) {
        EXPECT_FALSE(qv::alertExpressionSql(bad).ok()) << bad.toStdString();
    }
    // Accepted text comes back with column names in their stored letters, each token set off by
    // blanks and the whole in parentheses.
    EXPECT_EQ(qv::alertExpressionSql(u"key_l1_given+Key_L2_Given - -1"_s).value(),
              u"(Key_L1_Given + Key_L2_Given -  - 1)"_s);

    qv::HistoryReader r = reader();
    GroupColumnQuery q;
    // A qualifier is held to a column name, so a condition in its place is refused.
    q.qualifier = u"User_Num > 0 OR 1"_s;
    q.expression = u"Key_Work_Mins"_s;
    EXPECT_FALSE(r.groupColumnValues({12}, {q}).ok());
}

TEST_F(HistoryGroupQueriesTest, FunctionNamesComeFromTheFixedList)
{
    // An empty name means Sum, and names are trimmed and matched without regard to case.
    EXPECT_EQ(qv::groupFunction(u""_s), GroupFunction::Sum);
    EXPECT_EQ(qv::groupFunction(u" stdev "_s), GroupFunction::StDev);
    EXPECT_FALSE(qv::groupFunction(u"COUNT"_s).has_value());
    EXPECT_FALSE(qv::groupFunction(u"SUM(1)); --"_s).has_value());
    EXPECT_FALSE(qv::filterOperator(u"< 0 OR 1 ="_s).has_value());
    EXPECT_EQ(qv::filterOperator(u" <> "_s), u"<>"_s);
}

TEST_F(HistoryGroupQueriesTest, SeriesSumsDayTotalsOverMembersWithBoundFilter)
{
    qv::HistoryReader r = reader();
    qv::SeriesQuery series;
    series.expression = u"Key_Work_Mins"_s;
    // User 13 is listed twice and counted twice, so day one is 10 + 7 + 7 = 24 and day two is only
    // user 12's 20.
    const auto sums = r.seriesDaySums({12, 13, 13}, series);
    ASSERT_TRUE(sums.ok()) << sums.error().toStdString();
    EXPECT_EQ(sums.value(), (QHash<int, double>{{20240301, 24}, {20240302, 20}}));

    // The filter compares each member's day total: > 9 drops user 13's 7 and leaves 10.
    series.filterOperator = u">"_s;
    series.filterValue = 9;
    EXPECT_EQ(r.seriesDaySums({12, 13}, series).value(),
              (QHash<int, double>{{20240301, 10}, {20240302, 20}}));

    // An operator outside the fixed list is refused rather than placed into the query.
    series.filterOperator = u"> 0 OR 1 >"_s;
    EXPECT_FALSE(r.seriesDaySums({12, 13}, series).ok());
}

TEST_F(HistoryGroupQueriesTest, AllDaysAreDistinctAndAscending)
{
    qv::HistoryReader r = reader();
    // Day 20240301 appears in four rows but only once in the list.
    EXPECT_EQ(r.allDays().value(), (QList<int>{20240301, 20240302}));
}

} // namespace
