/*
 * Builds group activity reports from the GroupTest fixture's groups and history rows, then checks
 * the grid, the graph, the outcome and the files a build leaves. Most tests fill a
 * GroupReportRequest through request() and define(), and run BuildSQLReport through build() on a
 * freshly reset grid and graph. They then read cells by (column, row): column 2 holds member
 * names, column 3 summary labels, and column 4 onward the defined columns. The expected numbers
 * trace back to the fixture's rows: Adams 220, Brown 80, Clark 420 and Davis 0 work minutes over
 * both days. Tests that call writeHistoryRows again replace those rows, as the sums they expect
 * show.
 */
#include "groups/GroupActivityReport.h"

#include "GroupFixture.h"
#include "common/files/UserFolders.h"
#include "groups/GroupReportFrame.h"

#include <QFileInfo>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pellaxis::test {

namespace {

// Row numbers of the definition grid, used as indexes into a column's cells. define() puts the
// item name in row 1, and these rows carry the options; for example {Function, "Avg"} sets
// cells[3].
constexpr int Period = 2, Function = 3, Sort = 5, TimeFrom = 6, TimeTo = 7, DateFrom = 8, DateTo = 9,
              FilterType = 10, FilterValue = 11, Header1 = 13, Header2 = 14, Legend = 20, Format = 21,
              Width = 22, Totals = 23, Averages = 24, Count = 25;

// Adds a one-member group and the shared build call to the fixture, so each case of the table
// below comes down to a single cell.
class GroupActivityReportTest : public GroupTest
{
protected:
    Built run(const GroupReportRequest& r) { return build(r, BuildSQLReport); }

    // The report of one column for Adams alone (group "Solo").
    std::optional<QString> soloCell(std::initializer_list<std::pair<int, QString>> rows,
                                    int item = WorkMinutes, int fromHour = -1, int toHour = -1)
    {
        // Solo holds only Adams, so the cell is his value alone. It is 220 work minutes summed
        // over both days unless a case narrows it.
        writeGroup(u"Solo"_s, {adams()});
        GroupReportRequest r = request();
        r.groups = {u"Solo"_s};
        define(r, 1, item, rows);
        // -1 leaves the hour bound unset; define() does not touch these positions, so they are set
        // after it.
        r.columns[0].fromHourPosition = fromHour;
        r.columns[0].toHourPosition = toHour;
        const Built b = run(r);
        // A failed build gives nullopt, which the caller's ASSERT turns into a failure under the
        // case's trace.
        if (!b.outcome.status)
            return std::nullopt;
        // Head rows 1 to 4, one empty row, the heading, then Adams.
        EXPECT_EQ(b.grid->text(2, 7), u"Adams, Ann"_s);
        // Column 4 is the first defined column and row 7 is Adams's row.
        return b.grid->text(4, 7);
    }
};

// Each expected value is traced from Adams's rows: day totals 100 and 120, hour rows of 40 at
// index 9 and 60 at index 15, Key_L1_Given 1 only on 1 March, and keystrokes 5000 and 7000. So Avg
// is (100 + 120) / 2 = 110. StDev is sqrt((10² + 10²) / 1) = 14.14 and Var is 200. Qualified
// Minutes keeps only the 1 March row (100), and 5000 + 7000 formats as 12,000.00.
TEST_F(GroupActivityReportTest, ColumnDefinitionsGiveTheHandComputedValues)
{
    const struct
    {
        const char* name;
        std::initializer_list<std::pair<int, QString>> rows;
        int item;
        // Hour positions for the column's From and To bounds, -1 for none.
        int fromHour, toHour;
        QString expected;
    } cases[] = {
        {"Avg of day totals", {{Function, u"Avg"_s}, {Period, u"Daily"_s}}, WorkMinutes, -1, -1, u"110"_s},
        {"empty function and period: Sum of day totals", {}, WorkMinutes, -1, -1, u"220"_s},
        {"Min", {{Function, u"Min"_s}}, WorkMinutes, -1, -1, u"100"_s},
        {"Max", {{Function, u"Max"_s}}, WorkMinutes, -1, -1, u"120"_s},
        {"StDev", {{Function, u"StDev"_s}, {Format, u"0.00"_s}}, WorkMinutes, -1, -1, u"14.14"_s},
        {"Var", {{Function, u"Var"_s}}, WorkMinutes, -1, -1, u"200"_s},
        {"StDev of one row is empty",
         {{Function, u"StDev"_s}, {DateTo, u"24-03-01"_s}},
         WorkMinutes,
         -1,
         -1,
         u""_s},
        {"Hourly sums the hour rows", {{Period, u"Hourly"_s}}, WorkMinutes, -1, -1, u"100"_s},
        // Hour index 9 is 8 am; From 8 am (position 8) keeps indexes above 8, To 9 am (position 8) up to 9.
        {"Hourly from 8 am", {{Period, u"Hourly"_s}}, WorkMinutes, 8, -1, u"100"_s},
        {"Hourly from 9 am", {{Period, u"Hourly"_s}}, WorkMinutes, 9, -1, u"60"_s},
        {"Hourly to 9 am", {{Period, u"Hourly"_s}}, WorkMinutes, -1, 8, u"40"_s},
        {"Hourly to 8 am: no row gives 0", {{Period, u"Hourly"_s}}, WorkMinutes, -1, 7, u"0"_s},
        {"date window", {{DateFrom, u"24-03-02"_s}, {DateTo, u"24-03-02"_s}}, WorkMinutes, -1, -1, u"120"_s},
        {"99-12-31 is 1999: nothing after it is left out",
         {{DateFrom, u"99-12-31"_s}},
         WorkMinutes,
         -1,
         -1,
         u"220"_s},
        {"69-01-01 is 2069: nothing before it is left out",
         {{DateTo, u"69-01-01"_s}},
         WorkMinutes,
         -1,
         -1,
         u"220"_s},
        {"70-01-01 is 1970", {{DateTo, u"70-01-01"_s}}, WorkMinutes, -1, -1, u"0"_s},
        {"Date To before Date From gives 0",
         {{DateFrom, u"24-03-02"_s}, {DateTo, u"24-03-01"_s}},
         WorkMinutes,
         -1,
         -1,
         u"0"_s},
        {"qualifier", {}, QualifiedMinutes, -1, -1, u"100"_s},
        {"thousands and decimals", {{Format, u"#,##0.00"_s}}, Keystrokes, -1, -1, u"12,000.00"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again before every case, rewriting the fixture's groups and history rows and
        // the US locale in the same temporary folder before the next build.
        SetUp();
        const auto cell = soloCell(c.rows, c.item, c.fromHour, c.toHour);
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(*cell, c.expected);
    }
}

// Two groups sharing Clark, a filter hiding Brown and Davis, sort Down, all three summary rows,
// and the result group.
TEST_F(GroupActivityReportTest, GoldenReportOfTwoGroups)
{
    // Column 1 sums work minutes per member: Alpha gives Adams 220, Brown 80 and Clark 420; Beta
    // gives Clark 420 and Davis 0. The > 100 filter fails Brown and Davis.
    GroupReportRequest r = request();
    r.groups = {u"Alpha"_s, u"Beta"_s};
    define(r, 1, WorkMinutes,
           {{Sort, u"Down"_s},
            {FilterType, u">"_s},
            {FilterValue, u"100"_s},
            {Header1, u"Work"_s},
            {Header2, u"Minutes"_s},
            {Format, u"#,###"_s},
            {Totals, u"Yes"_s},
            {Averages, u"Yes"_s},
            {Count, u"Yes"_s}});
    // Column 2 averages keystrokes per day, and its Width of 14 lands on grid column 5, checked
    // below.
    define(r, 2, Keystrokes,
           {{Function, u"Avg"_s},
            {Header1, u"Keys"_s},
            {Header2, u"per day"_s},
            {Format, u"#,###.00"_s},
            {Width, u"14"_s},
            {Totals, u"Yes"_s},
            {Averages, u"Yes"_s}});
    // Over the single day 1 March each member has one row, so this StDev column's member cells are
    // empty.
    define(r, 3, WorkMinutes,
           {{Function, u"StDev"_s},
            {DateFrom, u"24-03-01"_s},
            {DateTo, u"24-03-01"_s},
            {Header1, u"StDev"_s},
            {Count, u"Yes"_s}});
    // The spaces around the name are dropped, and the group is written as Passed.Grp, as checked
    // below.
    r.resultGroup = u" Passed "_s;
    r.reportName = u"Two groups"_s;

    const Built b = run(r);
    ASSERT_TRUE(b.outcome.status.ok()) << b.outcome.status.error().toStdString();
    EXPECT_TRUE(b.outcome.warnings.isEmpty());
    expectGolden(*b.grid, u"activity-two-groups"_s);

    // Column 1 is 3 wide; grid column 5, the second defined column, takes the requested Width of
    // 14.
    EXPECT_EQ(b.grid->colWidth(1), 3);
    EXPECT_EQ(b.grid->colWidth(5), 14);
    EXPECT_EQ(b.grid->frozenCols(), 2);
    EXPECT_EQ(b.grid->frozenRows(), 6); // the column-header row 5 and the row after it
    EXPECT_EQ(b.grid->style(2, 1).foreground, QColor(0, 0, 128));
    EXPECT_EQ(b.grid->style(4, 8).align, qv::HAlign::Right);
    // Thin blue rules under the heading and above the first summary row.
    EXPECT_TRUE(b.grid->style(4, 7).borders & qv::BorderBottom);
    EXPECT_EQ(b.grid->style(4, 7).borderColour, QColor(0, 0, 255));
    EXPECT_TRUE(b.grid->style(6, 10).borders & qv::BorderTop);

    EXPECT_TRUE(b.outcome.resultGroupWritten);
    // Clark is in both chosen groups but appears once; the result group holds the members that
    // passed, across all chosen groups.
    EXPECT_EQ(groupLastNames(u"Passed.Grp"_s), (QStringList{u"Adams"_s, u"Clark"_s}));
    // The preview is saved under Samples in the network folder, named after reportName.
    EXPECT_TRUE(QFileInfo::exists(netDir() + u"Samples/Two groups.Rep"_s));
}

TEST_F(GroupActivityReportTest, MembersWithoutRowsAndFailingMembersShownOrCounted)
{
    GroupReportRequest r = request();
    r.groups = {u"Beta"_s};
    define(r, 1, WorkMinutes,
           {{FilterType, u">"_s}, {FilterValue, u"100"_s}, {Totals, u"Yes"_s}, {Count, u"Yes"_s}});
    // With showFailing set, the failing member keeps a row; the result group still gets only
    // Clark, the one who passed.
    r.showFailing = true;
    r.resultGroup = u"Passed"_s;
    Built b = run(r);
    // Davis (no row: 0) fails and is shown with an empty cell; counted, adding 0.
    EXPECT_EQ(b.grid->text(2, 8), u"Davis, Di"_s);
    EXPECT_EQ(b.grid->kind(4, 8), qv::CellKind::Empty);
    // Totals on row 9 is 420 + 0, and Count on row 10 is 2.
    EXPECT_EQ(b.grid->text(4, 9), u"420"_s);
    EXPECT_EQ(b.grid->text(4, 10), u"2"_s);
    EXPECT_EQ(groupLastNames(u"Passed.Grp"_s), QStringList{u"Clark"_s});

    // Members off: the heading is followed by the summary rows, which still count everyone.
    r.showMembers = false;
    // Without member rows, Totals moves up to row 7, right under the heading on row 6, and Count
    // to row 8.
    b = run(r);
    EXPECT_EQ(b.grid->text(2, 6), u"Group: Beta"_s);
    EXPECT_EQ(b.grid->text(3, 7), u"Totals:"_s);
    EXPECT_EQ(b.grid->text(4, 7), u"420"_s);
    EXPECT_EQ(b.grid->text(4, 8), u"2"_s);
    EXPECT_EQ(b.grid->maxRows(), 11);
}

TEST_F(GroupActivityReportTest, FilterOperandThatIsNoNumberFailsEveryMember)
{
    GroupReportRequest r = request();
    r.groups = {u"Alpha"_s};
    // "0 OR 1" is no number, so every member fails. With showFailing off, failing members get no
    // row, Count on row 7 reads 0, and row 8 stays empty.
    define(r, 1, WorkMinutes, {{FilterType, u">"_s}, {FilterValue, u"0 OR 1"_s}, {Count, u"Yes"_s}});
    const Built b = run(r);
    EXPECT_EQ(b.grid->text(3, 7), u"Count:"_s);
    EXPECT_EQ(b.grid->text(4, 7), u"0"_s);
    EXPECT_EQ(b.grid->text(2, 8), u""_s);

    // An operator outside the list passes nobody, and is named.
    r.columns[0].cells[FilterType] = u"LIKE"_s;
    r.columns[0].cells[FilterValue] = u"1"_s;
    // The same column with the LIKE operator and a numeric operand.
    const Built like = run(r);
    EXPECT_EQ(like.grid->text(4, 7), u"0"_s);
    ASSERT_EQ(like.outcome.warnings.size(), 1);
    EXPECT_TRUE(like.outcome.warnings[0].contains(u"LIKE"_s));
}

// 16777217 is 2^24 + 1, which a single-precision float cannot represent, so the exact total shows
// the sum was not rounded to single precision.
TEST_F(GroupActivityReportTest, SumsBeyondSingleFloatPrecisionStayExact)
{
    // These rows replace the fixture's: Alpha's total is only 16777217 from Adams plus 1 from
    // Clark, and Brown adds nothing.
    ASSERT_TRUE(qv::writeHistoryRows(netDir(), {{1, 20240301, 0, {{u"Keystrokes"_s, 16777217}}},
                                                {3, 20240301, 0, {{u"Keystrokes"_s, 1}}}})
                    .ok());
    GroupReportRequest r = request();
    r.groups = {u"Beta"_s, u"Alpha"_s};
    define(r, 1, Keystrokes, {{Totals, u"Yes"_s}, {Averages, u"Yes"_s}, {Format, u"."_s}});
    const Built b = run(r);
    // Alpha comes second: heading 12, Adams, Brown, Clark, then the totals.
    EXPECT_EQ(b.grid->text(3, 16), u"Totals:"_s);
    EXPECT_EQ(b.grid->number(4, 16), 16777218.0);
    // The average divides by all three Alpha members, Brown included: 16777218 / 3.
    EXPECT_EQ(b.grid->number(4, 17), 16777218.0 / 3);
}

TEST_F(GroupActivityReportTest, AGroupOfManyMembersIsReadInSlicesWithTheSameValues)
{
    // 130 members (more than two slices of a read), each with its own day total and hour row,
    // but member 4 in the second slice, who has a day total only.
    QList<qv::GroupMember> members;
    QList<qv::HistoryRow> rows;
    // Users 10 to 138 give 129 members; inserting Davis at index 60 makes 130.
    for (int user = 10; user < 139; ++user) {
        members << member(u"Member"_s, u"M%1"_s.arg(user), user);
        // The hour row at index 10 holds 1000 + user, so the hourly column differs from the day
        // column for every member but Davis.
        rows << qv::HistoryRow{user, 20240301, 0, {{u"Key_Work_Mins"_s, user}}}
             << qv::HistoryRow{user, 20240301, 10, {{u"Key_Work_Mins"_s, 1000 + user}}};
    }
    members.insert(60, davis());
    rows << qv::HistoryRow{4, 20240301, 0, {{u"Key_Work_Mins"_s, 7}}};
    ASSERT_TRUE(qv::writeHistoryRows(netDir(), rows).ok());
    writeGroup(u"Many"_s, members);
    GroupReportRequest r = request();
    r.groups = {u"Many"_s};
    define(r, 1, WorkMinutes, {{Totals, u"Yes"_s}});
    define(r, 2, WorkMinutes, {{Period, u"Hourly"_s}, {Totals, u"Yes"_s}});
    QList<int> progress;
    // The builder is wrapped so that BuildSQLReport's progress callback records each percentage it
    // reports.
    const Built b = build(r, [&progress](const GroupReportRequest& request, qv::ReportGrid& grid,
                                         qv::ReportGraph& graph, const GroupProgress&) {
        return BuildSQLReport(request, grid, graph, [&progress](int p) { progress << p; });
    });
    ASSERT_TRUE(b.outcome.status.ok()) << b.outcome.status.error().toStdString();
    const qv::ReportGrid* grid = b.grid.get();
    // Heading on row 6; the members follow in the group file's order, each named in column 2.
    const int first = 7;
    for (int i = 0; i < members.size(); ++i) {
        const QString name = grid->text(2, first + i);
        // Names read "Member, M<user>", so the text after the last 'M' is the user number; Davis
        // maps to user 4.
        const int user = name == u"Davis, Di"_s ? 4 : name.section(u'M', -1).toInt();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(grid->number(4, first + i), user == 4 ? 7.0 : double(user));
        EXPECT_EQ(grid->number(5, first + i), user == 4 ? 0.0 : 1000.0 + user);
    }
    // Expected totals: for days, Davis's 7 plus 10 + 11 + … + 138; for hours, the sum of 1000 +
    // user, to which Davis adds nothing.
    double days = 7;
    double hours = 0;
    for (int user = 10; user < 139; ++user) {
        days += user;
        hours += 1000 + user;
    }
    EXPECT_EQ(grid->number(4, first + int(members.size())), days);
    EXPECT_EQ(grid->number(5, first + int(members.size())), hours);
    // One progress report per member, ending at 100.
    ASSERT_EQ(progress.size(), members.size());
    EXPECT_EQ(progress.last(), 100);
}

TEST_F(GroupActivityReportTest, FailuresStopWithWhatFailedAndWriteNothing)
{
    GroupReportRequest r = request();
    define(r, 1, WorkMinutes, {{Totals, u"Yes"_s}});
    r.reportName = u"Broken"_s;
    r.resultGroup = u"Alpha"_s;

    // Gone has no group file, so the build fails and names it.
    r.groups = {u"Alpha"_s, u"Gone"_s};
    Built b = run(r);
    ASSERT_FALSE(b.outcome.status.ok());
    EXPECT_TRUE(b.outcome.status.error().contains(u"Gone"_s));
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"Samples/Broken.Rep"_s));
    // The chosen group named as the result group is untouched by a failed build.
    EXPECT_EQ(groupLastNames(u"Alpha.GRP"_s), (QStringList{u"Adams"_s, u"Brown"_s, u"Clark"_s}));

    r.groups = {u"Alpha"_s};
    // A result group name leading out of the network folder is refused, and no file appears beside
    // it.
    r.resultGroup = u"../Outside"_s;
    b = run(r);
    EXPECT_FALSE(b.outcome.status.ok());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"../Outside.Grp"_s)));

    r.resultGroup.clear();
    // Without the history database the build fails and names the file. The head block already
    // drawn stays on the grid, with "Name" in column 2, row 4.
    QFile::remove(netDir() + u"TALYDATA.MDB"_s);
    b = run(r);
    ASSERT_FALSE(b.outcome.status.ok());
    EXPECT_TRUE(b.outcome.status.error().contains(u"TALYDATA.MDB"_s))
        << b.outcome.status.error().toStdString();
    EXPECT_EQ(b.grid->text(2, 4), u"Name"_s);

    // A dictionary expression outside AlertSystem's columns stops the build, naming the column.
    ASSERT_TRUE(qv::writeHistoryRows(netDir(), {}).ok());
    r.dictionary[0].expression = u"Key_Work_Mins); DELETE FROM AlertSystem; --"_s;
    b = run(r);
    ASSERT_FALSE(b.outcome.status.ok());
    EXPECT_TRUE(b.outcome.status.error().contains(u"column 1"_s)) << b.outcome.status.error().toStdString();
}

TEST_F(GroupActivityReportTest, StoppedBuildKeepsTheResultGroupAndWritesNoPreview)
{
    GroupReportRequest r = request();
    r.groups = {u"Alpha"_s};
    define(r, 1, WorkMinutes, {{FilterType, u">"_s}, {FilterValue, u"100"_s}});
    r.reportName = u"Stopped"_s;
    r.resultGroup = u"Beta"_s;
    // The stop flag is set before the build starts, so the build ends with BuildStopped and
    // neither the result group nor the preview is written.
    const auto stop = std::make_shared<std::atomic_bool>(true);
    r.stop = stop;
    const Built b = run(r);
    EXPECT_EQ(b.outcome.status.error(), BuildStopped.error());
    EXPECT_FALSE(b.outcome.resultGroupWritten);
    EXPECT_EQ(groupLastNames(u"Beta.GRP"_s), (QStringList{u"Clark"_s, u"Davis"_s}));
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"Samples/Stopped.Rep"_s));

    stop->store(false); // the same build let run writes both
    const Built whole = run(r);
    ASSERT_TRUE(whole.outcome.status.ok()) << whole.outcome.status.error().toStdString();
    // The finished build replaces Beta with Alpha's passing members, Adams 220 and Clark 420;
    // Brown's 80 fails.
    EXPECT_EQ(groupLastNames(u"Beta.GRP"_s), (QStringList{u"Adams"_s, u"Clark"_s}));
    EXPECT_TRUE(QFileInfo::exists(netDir() + u"Samples/Stopped.Rep"_s));
}

TEST_F(GroupActivityReportTest, ResultGroupNamedAfterAChosenGroupReadsItFirst)
{
    GroupReportRequest r = request();
    r.groups = {u"Alpha"_s};
    define(r, 1, WorkMinutes, {{FilterType, u">"_s}, {FilterValue, u"100"_s}});
    // "alpha" names Alpha in a different case. The grid still shows Alpha's passing members as
    // read, and the file then holds only those two.
    r.resultGroup = u"alpha"_s;
    const Built b = run(r);
    ASSERT_TRUE(b.outcome.status.ok()) << b.outcome.status.error().toStdString();
    EXPECT_EQ(b.grid->text(2, 7), u"Adams, Ann"_s);
    EXPECT_EQ(b.grid->text(2, 8), u"Clark, Cy"_s);
    EXPECT_EQ(groupLastNames(u"Alpha.GRP"_s), (QStringList{u"Adams"_s, u"Clark"_s}));
}

TEST_F(GroupActivityReportTest, ColumnsThatCannotBeReadAsAskedAreNamed)
{
    GroupReportRequest r = request();
    r.groups = {u"Alpha"_s};
    define(r, 1, WorkMinutes, {{Header1, u"Stale"_s}});
    r.columns[0].itemPosition = 9; // the dictionary has three records
    // A four-digit year does not match the two-digit form the other dates use, so the warning
    // quotes the text.
    define(r, 2, Keystrokes, {{Header1, u"Keys"_s}, {DateFrom, u"2024-03-01"_s}});
    // Column 3 sums day totals yet asks for a From hour; it is built without the bound.
    define(r, 3, WorkMinutes, {{Header1, u"Minutes"_s}, {TimeFrom, u" 9:00 AM"_s}});
    r.columns[2].fromHourPosition = 9;
    // A Function text that is not one of the named functions leaves column 4 out.
    define(r, 4, WorkMinutes, {{Header1, u"Planted"_s}, {Function, u"SUM(Keystrokes)) --"_s}});
    const Built b = run(r);
    ASSERT_TRUE(b.outcome.status.ok());
    ASSERT_EQ(b.outcome.warnings.size(), 4) << b.outcome.message().toStdString();
    EXPECT_TRUE(b.outcome.warnings[0].startsWith(u"Column 1 (\"Work Minutes\") is left out"_s));
    EXPECT_TRUE(b.outcome.warnings[1].contains(u"2024-03-01"_s));
    EXPECT_TRUE(b.outcome.warnings[2].startsWith(u"Column 3 reads day totals"_s));
    EXPECT_TRUE(b.outcome.warnings[3].startsWith(u"Column 4"_s));
    // Only column 3 is reported, heading and values together, its hour bound not applied.
    EXPECT_EQ(b.grid->text(4, 4), u"Minutes"_s);
    EXPECT_EQ(b.grid->text(5, 4), u""_s);
    // Column 3 lands in grid column 4 because columns 1, 2 and 4 were left out. Adams's 220 covers
    // both days, unbounded.
    EXPECT_EQ(b.grid->text(4, 7), u"220"_s);
}

TEST_F(GroupActivityReportTest, GroupGraphTakesTheChosenSummaryRow)
{
    GroupReportRequest r = request();
    r.groups = {u"Alpha"_s, u"Beta"_s};
    define(r, 1, WorkMinutes, {{Legend, u"Minutes"_s}, {Totals, u"Yes"_s}, {Averages, u"Yes"_s}});
    define(r, 2, Keystrokes, {{Legend, u"Keys"_s}, {Totals, u"Yes"_s}});
    r.graph = true;
    // groupData 1 picks the averages row: Alpha (220 + 80 + 420) / 3 = 240, Beta (420 + 0) / 2 =
    // 210. Sets are groups and points are columns, read as value(set, point).
    r.groupData = 1;
    r.graphTitle = u"Minutes"_s;
    const Built b = run(r);
    ASSERT_TRUE(b.outcome.graphBuilt);
    const qv::ReportGraph& g = *b.graph;
    EXPECT_EQ(g.setCount(), 2);
    EXPECT_EQ(g.legend(2), u"Beta"_s);
    EXPECT_EQ(g.pointLabel(2), u"Keys"_s);
    EXPECT_EQ(g.value(1, 1), 240.0);
    EXPECT_EQ(g.value(2, 1), 210.0);
    EXPECT_FALSE(g.value(1, 2).has_value()); // Keystrokes shows no average
}

TEST_F(GroupActivityReportTest, FrequencyGraphOfTenValuesInFiveClasses)
{
    QList<double> values;
    for (int v = 1; v <= 10; ++v)
        values << v;
    // Class 1 ends at 1.87 and class 2 at 4.29, so value 1 falls in the first class and 2, 3 and 4
    // in the second.
    FrequencyClasses f = frequencyClasses(values, u"5"_s);
    EXPECT_EQ(f.counts, (QList<int>{1, 3, 2, 3, 1}));
    EXPECT_EQ(f.labels[0], u"-.56 to  1.87"_s);
    EXPECT_EQ(f.labels[1], u" 1.87 to  4.29"_s);

    // A resolution of 0, above 100, or empty gives 10 classes for these ten values.
    for (const QString& resolution : {u"0"_s, u"101"_s, u"150"_s, u""_s})
        EXPECT_EQ(frequencyClasses(values, resolution).counts.size(), 10) << resolution.toStdString();
    EXPECT_EQ(frequencyClasses(values, u"2.5"_s).counts.size(), 2); // halves to even

    // Equal values, and a single member, land in the last class instead of nowhere.
    f = frequencyClasses({7, 7, 7}, u"4"_s);
    EXPECT_EQ(f.counts, (QList<int>{0, 0, 0, 3}));
    EXPECT_EQ(frequencyClasses({7}, u"4"_s).counts, (QList<int>{0, 0, 0, 1}));
}

TEST_F(GroupActivityReportTest, FirstGroupGraphsReadTheShownRows)
{
    GroupReportRequest r = request();
    r.groups = {u"Alpha"_s, u"Beta"_s};
    define(r, 1, WorkMinutes, {{Sort, u"Up"_s}, {FilterType, u">"_s}, {FilterValue, u"100"_s}});
    r.graph = true;
    // With universeGroups off, the graph reads only the first group's shown rows: Alpha sorted Up,
    // with Brown's failing row shown.
    r.universeGroups = false;
    r.showFailing = true;
    Built b = run(r);
    ASSERT_EQ(b.graph->setCount(), 1);
    // Brown's failed cell is empty and stays out.
    ASSERT_EQ(b.graph->pointCount(), 2);
    EXPECT_EQ(b.graph->pointLabel(1), u"Adams, Ann"_s);
    // Sorting Up puts Adams (220) at point 1 and Clark (420) at point 2.
    EXPECT_EQ(b.graph->value(1, 2), 420.0);

    r.frequency = true;
    // Two classes over 220 and 420 hold one member each.
    r.resolution = u"2"_s;
    b = run(r);
    EXPECT_EQ(b.graph->pointCount(), 2);
    EXPECT_EQ(b.graph->value(1, 1), 1.0);
    EXPECT_EQ(b.graph->value(1, 2), 1.0);
}

} // namespace

} // namespace pellaxis::test

namespace pellaxis::test {

namespace {

class GroupActivityEdgeTest : public GroupTest
{
};

TEST_F(GroupActivityEdgeTest, LongReportsGrowPastTheViewersRowsAndNullNamesReadEmpty)
{
    QList<qv::GroupMember> many;
    // User numbers are padded to four digits in the last name, e.g. "Member 0001"; all share the
    // first name X.
    for (int u = 1; u <= 1600; ++u)
        many.append(member(u"Member %1"_s.arg(u, 4, 10, QChar(u'0')), u"X"_s, u));
    ASSERT_TRUE(qv::CreateResultGroupFile(netDir(), u"Many"_s, many).ok());
    {
        // The group object lives only in this block, so it is out of scope before the build opens
        // Alpha.GRP.
        auto group = qv::GroupFile::open(netDir() + u"Alpha.GRP"_s);
        ASSERT_TRUE(
            group.value().database().exec(u"UPDATE Members SET First_Name = NULL WHERE User_Id = 'ID1'"_s));
    }
    GroupReportRequest r = request();
    r.groups = {u"Many"_s, u"Alpha"_s};
    // Row 23 is the Totals row.
    define(r, 1, WorkMinutes, {{23, u"Yes"_s}});
    // With a language the default title stays English.
    r.language.code = u"FRA"_s;
    r.language.table = QStringList(300, u"translated"_s);
    // build() resets the viewer to 1500 rows; this report needs 1616, so the grid has to grow.
    const Built b = build(r, BuildSQLReport);
    ASSERT_TRUE(b.outcome.status.ok()) << b.outcome.status.error().toStdString();
    EXPECT_EQ(b.grid->text(2, 1), u"Group Activity Analysis Report"_s);
    // Many: heading 6, members 7 to 1606, totals 1607; Alpha: heading 1609, Adams first.
    EXPECT_EQ(b.grid->text(2, 1606), u"Member 1600, X"_s);
    EXPECT_EQ(b.grid->text(3, 1607), u"Totals:"_s);
    EXPECT_EQ(b.grid->text(4, 1607), u"720"_s); // members 1 to 3 share the fixture's rows
    // Adams's first name is NULL and reads as empty after the comma.
    EXPECT_EQ(b.grid->text(2, 1610), u"Adams, "_s);
    EXPECT_EQ(b.grid->maxRows(), 1614 + 2);
}

} // namespace

} // namespace pellaxis::test
