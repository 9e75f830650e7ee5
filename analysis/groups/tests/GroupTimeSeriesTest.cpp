/*
 * Exercises the group time series report from start to finish. Each test writes known daily work
 * minutes into the history database and describes report columns as dated series over a group. It
 * then builds with BuildSQLTReport and reads numbers back from the viewer grid and graph.
 * seriesRequest supplies the eleven database days that the series' 1-based day positions refer to.
 * series fills one column's group, day range and extra cells, and column reads one viewer column
 * down the period rows. The tests also cover warnings for dropped columns, the stop flag, failure
 * on a missing group or history database, and which preview files get written.
 */
#include "groups/GroupTimeSeries.h"

#include "GroupFixture.h"
#include "groups/GroupReportFrame.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace pellaxis::test {

namespace {

// Indexes into a column definition's cells, used by series and the tests to set the group, time
// and date bounds, filter, heading and legend.
constexpr int Group = 4, TimeFrom = 6, DateFrom = 8, FilterType = 10, FilterValue = 11, Header1 = 13,
              Legend = 20;

// Eleven database days from 1 March 2024: Adams works d minutes on day d, Clark 10 d (not on
// day 4), Brown 1000 on day 6; only user 9, in no group, has a row on day 11.
class GroupTimeSeriesTest : public GroupTest
{
protected:
    void SetUp() override
    {
        // The fixture's own setup runs first, so these rows go into the network folder it
        // prepared.
        GroupTest::SetUp();
        QList<qv::HistoryRow> rows;
        for (int d = 1; d <= 10; ++d) {
            rows.append({1, day(d), 0, {{u"Key_Work_Mins"_s, d}}});
            // Skipping day 4 gives Clark a day with no row, which the first test expects to read
            // as 0.
            if (d != 4)
                rows.append({3, day(d), 0, {{u"Key_Work_Mins"_s, 10 * d}}});
        }
        rows.append({2, day(6), 0, {{u"Key_Work_Mins"_s, 1000}}});
        // Day 11 exists in the database, but its only row belongs to a user outside every group,
        // so it adds nothing to a group total.
        rows.append({9, day(11), 0, {{u"Key_Work_Mins"_s, 5}}});
        ASSERT_TRUE(qv::writeHistoryRows(netDir(), rows).ok());
    }

    // Dates are yyyymmdd integers: day(6) is 20240306.
    static int day(int d) { return 20240300 + d; }

    GroupReportRequest seriesRequest() const
    {
        GroupReportRequest r = request();
        // The fixture's dates are replaced so that the positions a series names map onto exactly
        // these eleven days, with position 0 being day 1.
        r.allDbDates.clear();
        for (int d = 1; d <= 11; ++d)
            r.allDbDates.append(day(d));
        return r;
    }

    // Series column col over the item and group, its days the database days from..to (1-based).
    static void series(GroupReportRequest& r, int col, int item, const QString& group, int from, int to,
                       std::initializer_list<std::pair<int, QString>> rows = {})
    {
        define(r, col, item, rows);
        DefinitionColumnCells& c = r.columns[size_t(col - 1)];
        c.cells[Group] = group;
        // The request holds 0-based positions into allDbDates while the cells show the date: from
        // 5 gives position 4 and the text 24-03-05.
        c.dateFromPosition = from - 1;
        c.dateToPosition = to - 1;
        c.cells[DateFrom] = u"24-03-%1"_s.arg(from, 2, 10, QChar(u'0'));
        c.cells[DateFrom + 1] = u"24-03-%1"_s.arg(to, 2, 10, QChar(u'0'));
    }

    Built run(const GroupReportRequest& r) { return build(r, BuildSQLTReport); }

    // The values of viewer column col over the period rows (first period row 6).
    static QList<double> column(const qv::ReportGrid& grid, int col, int periods)
    {
        QList<double> values;
        for (int p = 0; p < periods; ++p)
            values.append(grid.number(col, 6 + p).value_or(-1));
        return values;
    }
};

TEST_F(GroupTimeSeriesTest, SeriesOfDifferentLengthsStandSideBySideByPeriod)
{
    GroupReportRequest r = seriesRequest();
    // Beta spans 5 days and Alpha 8, and the report gets one period row per day of the longest
    // series, so Beta's periods 6 to 8 read 0.
    series(r, 1, WorkMinutes, u"Beta"_s, 1, 5, {{Legend, u"Beta early"_s}});
    series(r, 2, WorkMinutes, u"Alpha"_s, 4, 11, {{Legend, u"Alpha late"_s}});
    r.graph = true;
    r.reportName = u"Series"_s;
    QList<int> progress;
    Built b;
    // Built by hand rather than through run() so the progress callback can be recorded.
    qv::ResetReportViewer(*b.grid, 1500, 23);
    b.outcome = BuildSQLTReport(r, *b.grid, *b.graph, [&progress](int p) { progress << p; });
    ASSERT_TRUE(b.outcome.status.ok()) << b.outcome.status.error().toStdString();

    EXPECT_EQ(b.grid->text(2, 1), u"Group Time Series Analysis Report"_s);
    EXPECT_EQ(b.grid->text(2, 4), u"Period Number"_s);
    EXPECT_EQ(b.grid->text(2, 6), u"1"_s);
    // Six heading rows plus one row for each of Alpha's 8 periods.
    EXPECT_EQ(b.grid->maxRows(), 6 + 8);
    // Period p of a series is its p-th day. Beta's totals are Clark's 10 d, with 0 on day 4.
    // Alpha's third period is day 6: 6 + 60 + 1000 = 1066 from all three users.
    EXPECT_EQ(column(*b.grid, 4, 8), (QList<double>{10, 20, 30, 0, 50, 0, 0, 0}));
    // Day 11 has a row of user 9 only: a period with 0.
    EXPECT_EQ(column(*b.grid, 5, 8), (QList<double>{4, 55, 1066, 77, 88, 99, 110, 0}));
    EXPECT_EQ(b.graph->setCount(), 2);
    EXPECT_EQ(b.graph->pointCount(), 8);
    EXPECT_EQ(b.graph->legend(2), u"Alpha late"_s);
    // Set 2 is the Alpha series and point 3 is its day 6, the same 1066 as in the grid.
    EXPECT_EQ(b.graph->value(2, 3), 1066.0);
    EXPECT_EQ(progress, (QList<int>{40, 100}));
    // With a report name, the build leaves both files named after it under Samples.
    EXPECT_TRUE(QFileInfo::exists(netDir() + u"Samples/Series.Rep"_s));
    EXPECT_TRUE(QFileInfo::exists(netDir() + u"Samples/Series.gsp"_s));
}

TEST_F(GroupTimeSeriesTest, EdgeCasesOfDaysLegendsAndFilters)
{
    GroupReportRequest r = seriesRequest();
    // No report column: no periods.
    Built b = run(r);
    // With no columns, only the six heading rows remain, and the period heading is still written.
    EXPECT_EQ(b.grid->maxRows(), 6);
    EXPECT_EQ(b.grid->text(2, 4), u"Period Number"_s);

    // To before From: no days, 0 throughout, P from the other series.
    series(r, 1, WorkMinutes, u"Alpha"_s, 3, 2, {{Legend, u"A"_s}});
    // With type > and value 5, Adams' 1 to 3 minutes drop out and Clark's 10, 20 and 30 stay.
    series(r, 2, WorkMinutes, u"Alpha"_s, 1, 3,
           {{Legend, u"B"_s}, {FilterType, u">"_s}, {FilterValue, u"5"_s}});
    // Request columns 1, 2 and 5 fill viewer columns 4, 5 and 6, one after another.
    series(r, 5, WorkMinutes, u"Alpha"_s, 1, 3, {{Legend, u"C"_s}, {FilterType, u">"_s}});
    r.graph = true;
    b = run(r);
    ASSERT_TRUE(b.outcome.status.ok());
    // Three periods come from the two 1-to-3 series, and the empty series fills them with 0.
    EXPECT_EQ(column(*b.grid, 4, 3), (QList<double>{0, 0, 0}));
    // The filter keeps the rows above 5 minutes only; a type without a value filters nothing.
    EXPECT_EQ(column(*b.grid, 5, 3), (QList<double>{10, 20, 30}));
    // Unfiltered, each day is Adams' d plus Clark's 10 d: 11, 22, 33.
    EXPECT_EQ(column(*b.grid, 6, 3), (QList<double>{11, 22, 33}));
    // Legends follow the series in order, so set 3 carries column 5's legend.
    EXPECT_EQ(b.graph->legend(3), u"C"_s);

    // "Users from first group": still one set per series, without legends.
    r.universeGroups = false;
    b = run(r);
    EXPECT_EQ(b.graph->setCount(), 3);
    EXPECT_EQ(b.graph->legend(3), u""_s);
}

TEST_F(GroupTimeSeriesTest, ColumnsThatCannotBeReadAsAskedAreLeftOutAndNamed)
{
    GroupReportRequest r = seriesRequest();
    // Each of the first five columns is broken in its own way and must be dropped with its own
    // warning, in column order.
    series(r, 1, WorkMinutes, u""_s, 1, 2, {{Header1, u"No group"_s}});
    series(r, 2, 0, u"Alpha"_s, 1, 2, {{Header1, u"No item"_s}});
    series(r, 3, WorkMinutes, u"Alpha"_s, 1, 2,
           {{Header1, u"Planted"_s}, {FilterType, u">"_s}, {FilterValue, u"0 OR 1=1"_s}});
    series(r, 4, WorkMinutes, u"Alpha"_s, 1, 2,
           {{Header1, u"Operator"_s}, {FilterType, u"LIKE"_s}, {FilterValue, u"1"_s}});
    series(r, 5, WorkMinutes, u"Alpha"_s, 1, 2, {{Header1, u"Bad date"_s}});
    // The date text switches to slashes, which the build rejects and quotes in its warning.
    r.columns[4].cells[DateFrom] = u"24/03/01"_s;
    // An hour bound is accepted but reported, since the series still reads whole-day totals.
    series(r, 6, WorkMinutes, u"Alpha"_s, 1, 2, {{Header1, u"Kept"_s}, {TimeFrom, u" 9:00 AM"_s}});
    r.columns[5].fromHourPosition = 9;
    const Built b = run(r);
    ASSERT_TRUE(b.outcome.status.ok());
    // Five dropped columns plus the note on column 6 make six warnings.
    ASSERT_EQ(b.outcome.warnings.size(), 6) << b.outcome.message().toStdString();
    EXPECT_TRUE(b.outcome.warnings[0].contains(u"names no group"_s));
    EXPECT_TRUE(b.outcome.warnings[1].contains(u"no data item"_s));
    EXPECT_TRUE(b.outcome.warnings[2].contains(u"not a number"_s));
    EXPECT_TRUE(b.outcome.warnings[3].contains(u"LIKE"_s));
    EXPECT_TRUE(b.outcome.warnings[4].contains(u"24/03/01"_s));
    EXPECT_TRUE(b.outcome.warnings[5].startsWith(u"Column 6 reads day totals"_s));
    // The one series left stands under its own heading, its hour bound not applied.
    EXPECT_EQ(b.grid->text(4, 4), u"Kept"_s);
    // Alpha on days 1 and 2 with no hour limit: 1 + 10 and 2 + 20.
    EXPECT_EQ(column(*b.grid, 4, 2), (QList<double>{11, 22}));
    // No second series remains, so the next viewer column has no heading.
    EXPECT_EQ(b.grid->text(5, 4), u""_s);
}

TEST_F(GroupTimeSeriesTest, StoppedBuildWritesNoPreview)
{
    GroupReportRequest r = seriesRequest();
    series(r, 1, WorkMinutes, u"Alpha"_s, 1, 3);
    r.reportName = u"Stopped"_s;
    // The flag is already set when the build starts, so nothing reaches the Samples folder.
    r.stop = std::make_shared<std::atomic_bool>(true);
    const Built b = run(r);
    EXPECT_EQ(b.outcome.status.error(), BuildStopped.error());
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"Samples/Stopped.Rep"_s));
    r.stop.reset();
    // The same request without the flag writes the file, so the flag was the only thing preventing
    // it.
    ASSERT_TRUE(run(r).outcome.status.ok());
    EXPECT_TRUE(QFileInfo::exists(netDir() + u"Samples/Stopped.Rep"_s));
}

TEST_F(GroupTimeSeriesTest, MissingGroupOrDatabaseStopsWithoutPreview)
{
    GroupReportRequest r = seriesRequest();
    // No group named Gone exists, so the build fails and quotes the name.
    series(r, 1, WorkMinutes, u"Gone"_s, 1, 2);
    r.reportName = u"Broken"_s;
    Built b = run(r);
    ASSERT_FALSE(b.outcome.status.ok());
    EXPECT_TRUE(b.outcome.status.error().contains(u"\"Gone\""_s)) << b.outcome.status.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"Samples/Broken.Rep"_s));

    r.columns[0].cells[Group] = u"Alpha"_s;
    // With the group fixed, deleting the history database makes the build fail, naming that file.
    QFile::remove(netDir() + u"TALYDATA.MDB"_s);
    b = run(r);
    ASSERT_FALSE(b.outcome.status.ok());
    EXPECT_TRUE(b.outcome.status.error().contains(u"TALYDATA.MDB"_s));
}

} // namespace

} // namespace pellaxis::test
