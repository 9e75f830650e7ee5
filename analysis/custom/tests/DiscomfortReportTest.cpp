/*
 * Builds the discomfort survey reports on the fixture network and checks the grid, graph, result
 * group and progress they leave. SetUp writes a survey database with gaps, a real 0, a duplicate
 * before-lunch survey and a name in other letter case. The tests cover the response-time, score
 * and activity styles, the score filter, the date window and the graph reset. They also expect
 * unreadable surveys or groups to stop the run without touching the result group or the preview.
 */
#include "custom/DiscomfortReport.h"

#include "CustomFixture.h"
#include "common/GroupFile.h"
#include "common/SurveyDatabase.h"
#include "common/report/GridFile.h"
#include "common/report/ReportGraph.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SurveyFixtures.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using qv::test::SurveyRow;

namespace {

// The colour the report gives highlighted cells.
const QColor DarkRed(128, 0, 0);

class DiscomfortReportTest : public CustomFixture
{
protected:
    void SetUp() override
    {
        CustomFixture::SetUp();
        // The times place surveys into parts of the day, from the boundaries checked in
        // SurveyTimeTest below.
        writeSurvey({
            // Ann, 2 March: 09:40 begin (3), 16:45 end (5); 08:15 belongs to no survey.
            {u"Ann Able"_s, u"03/02/26"_s, u"08:15"_s, u" 9"_s},
            {u"Ann Able"_s, u"03/02/26"_s, u"09:40"_s, u" 3"_s},
            {u"Ann Able"_s, u"03/02/26"_s, u"16:45"_s, u" 5"_s},
            // Ann, 3 March: a real 0 at 08:30, 11:30 before lunch (2 then 4: the later one counts).
            {u"Ann Able"_s, u"03/03/26"_s, u"08:30"_s, u" 0"_s},
            {u"Ann Able"_s, u"03/03/26"_s, u"11:30"_s, u" 2"_s},
            {u"Ann Able"_s, u"03/03/26"_s, u"12:10"_s, u" 4"_s, u"Filing"_s, u"-1"_s, u"Phone"_s, u"2"_s},
            // Pat O'Brien (an apostrophe, other letter case), 2 March: end only, at 16:30.
            {u"PAT O'BRIEN"_s, u"03/02/26"_s, u"16:30"_s, u" 6"_s, u" "_s, u" "_s, u"Meeting"_s, u"6"_s},
            {u"PAT O'BRIEN"_s, u"03/04/26"_s, u"10:00"_s, u" 0"_s, u"Lifting"_s, u"3"_s},
        });
    }

    void writeSurvey(const QList<SurveyRow>& rows)
    {
        ASSERT_TRUE(qv::test::writeSurveyDatabase(netDir() + qv::SurveyDbFileName, rows).ok());
    }

    // Defaults to the group Team; an empty list chooses no group.
    DiscomfortRequest request(DiscomfortStyle style, const QStringList& groups = {u"Team"_s})
    {
        DiscomfortRequest r;
        r.options = options(groups);
        r.style = style;
        return r;
    }

    qv::ReportGraph m_graph;
};

TEST_F(DiscomfortReportTest, ResponseTimesAsExported)
{
    ASSERT_TRUE(
        BuildCustomDiscomfort(request(DiscomfortStyle::ResponseTime, {u"Team"_s, u"Solo"_s}), m_grid, m_graph)
            .ok());
    // The grid width these reports use; every expected export line has this many fields.
    const int cols = 23;
    // Response times are measured from the start of each part: 09:40 is 1:10 after 08:30, 16:45 is
    // 0:15 after 16:30, and 12:10 is 0:40 after 11:30. Pat's rows appear again under Solo.
    const QStringList expected{
        line(cols, {{2, u"Survey Response Time Analysis"_s}}),
        line(cols, {{2, u"Printed Saturday, December 12, 2026"_s}}),
        line(cols, {{4, u"Beginning"_s}, {5, u"Before Lunch"_s}, {6, u"End of Day"_s}}),
        line(cols,
             {{2, u"Date"_s}, {3, u"Subject Name"_s}, {4, u"Survey"_s}, {5, u"Survey"_s}, {6, u"Survey"_s}}),
        line(cols, {}),
        line(cols, {{2, u"Group: Team"_s}}),
        line(cols, {{2, u"03/02/26"_s}, {3, u"Able, Ann"_s}, {4, u"1:10"_s}, {6, u"0:15"_s}}),
        line(cols, {{2, u"03/03/26"_s}, {3, u"Able, Ann"_s}, {4, u"0:00"_s}, {5, u"0:40"_s}}),
        line(cols, {{2, u"03/02/26"_s}, {3, u"O'Brien, Pat"_s}, {6, u"0:00"_s}}),
        line(cols, {{2, u"03/04/26"_s}, {3, u"O'Brien, Pat"_s}, {4, u"1:30"_s}}),
        line(cols, {}),
        line(cols, {}),
        line(cols, {{2, u"Group: Solo"_s}}),
        line(cols, {{2, u"03/02/26"_s}, {3, u"O'Brien, Pat"_s}, {6, u"0:00"_s}}),
        line(cols, {{2, u"03/04/26"_s}, {3, u"O'Brien, Pat"_s}, {4, u"1:30"_s}}),
        line(cols, {}),
        line(cols, {}),
        line(cols, {}),
        line(cols, {}),
    };
    EXPECT_EQ(exportLines(m_grid), expected);
    // Ann's 1:10 beginning response is dark red; her 0:15 end response has no colour.
    EXPECT_EQ(m_grid.style(4, 7).foreground, DarkRed);
    EXPECT_FALSE(m_grid.style(6, 7).foreground.has_value());
    // The head rows down to the column titles stay frozen.
    EXPECT_EQ(m_grid.frozenRows(), 4);
}

TEST_F(DiscomfortReportTest, ScoresKeepAMissingSurveyApartFromZero)
{
    ASSERT_TRUE(BuildCustomDiscomfort(request(DiscomfortStyle::Scores), m_grid, m_graph).ok());
    // the first day row two rows below the group line
    EXPECT_EQ(m_grid.text(2, 6), u"Group: Team"_s);
    // One blank row lies between the group line and the first day.
    EXPECT_TRUE(m_grid.text(2, 7).isEmpty());
    // A missing survey shows "-"; a real score keeps its leading space, as " 3".
    EXPECT_EQ(rowTexts(m_grid, 8), (QStringList{u"03/02/26"_s, u"Able, Ann"_s, u" 3"_s, u"-"_s, u" 5"_s}));
    // Ann's end 5 after a beginning 3 is dark red; her 3 March row, with no end score, has none.
    EXPECT_EQ(m_grid.style(6, 8).foreground, DarkRed);
    EXPECT_EQ(rowTexts(m_grid, 9), (QStringList{u"03/03/26"_s, u"Able, Ann"_s, u" 0"_s, u" 4"_s, u"-"_s}));
    EXPECT_FALSE(m_grid.style(6, 9).foreground.has_value());
    // end 6 without a beginning: not dark red
    EXPECT_EQ(rowTexts(m_grid, 10), (QStringList{u"03/02/26"_s, u"O'Brien, Pat"_s, u"-"_s, u"-"_s, u" 6"_s}));
    EXPECT_FALSE(m_grid.style(6, 10).foreground.has_value());
}

TEST_F(DiscomfortReportTest, FilterWritesPassingDaysAndEachMemberOnceIntoTheResultGroup)
{
    // Ann has end scores 5, 6 and 2 on three days; Pat has only a beginning survey.
    writeSurvey({
        {u"Ann Able"_s, u"03/02/26"_s, u"16:45"_s, u" 5"_s},
        {u"Ann Able"_s, u"03/03/26"_s, u"16:45"_s, u" 6"_s},
        {u"Ann Able"_s, u"03/04/26"_s, u"16:45"_s, u" 2"_s},
        {u"Pat O'Brien"_s, u"03/02/26"_s, u"09:00"_s, u" 5"_s},
    });
    const struct
    {
        const char* name;
        DiscomfortStyle style;
        QString type;
        QString op;
        QStringList dates;
        QStringList passed; // empty: no result group
    } cases[] = {
        {"end > 4",
         DiscomfortStyle::Scores,
         u"at end of shift"_s,
         u">"_s,
         {u"03/02/26"_s, u"03/03/26"_s},
         {u"U1"_s}},
        // no end survey: no change to test
        {"change < 4", DiscomfortStyle::Scores, u"change over shift"_s, u"<"_s, {}, {}},
        {"unknown operator, never", DiscomfortStyle::Scores, u"never in shift"_s, u"?"_s, {}, {}},
        // the filter applies to the score style only
        {"response style",
         DiscomfortStyle::ResponseTime,
         u"at end of shift"_s,
         u">"_s,
         {u"03/02/26"_s, u"03/03/26"_s, u"03/04/26"_s, u"03/02/26"_s},
         {}},
    };
    for (const auto& c : cases) {
        // Starts each case without Kept.Grp: it is removed, or it must not exist.
        ASSERT_TRUE(QFile::remove(netDir() + u"Kept.Grp"_s) || !QFileInfo::exists(netDir() + u"Kept.Grp"_s));
        DiscomfortRequest r = request(c.style);
        r.filter = true;
        r.filterType = c.type;
        r.filterOp = c.op;
        r.filterValue = u"4"_s;
        r.options.resultGroup = u"Kept"_s;
        CustomRun run;
        resetViewer();
        ASSERT_TRUE(BuildCustomDiscomfort(r, m_grid, m_graph, {}, &run).ok()) << c.name;
        QStringList dates;
        // Collects the dates of the day rows that follow the group line.
        for (int row = 7; row < 12; ++row)
            if (!m_grid.text(2, row).isEmpty())
                dates << m_grid.text(2, row);
        EXPECT_EQ(dates, c.dates) << c.name;
        // The result group is written only for the score style, even when no day passes.
        EXPECT_EQ(run.resultGroupWritten, c.style == DiscomfortStyle::Scores) << c.name;
        EXPECT_EQ(resultMembers(u"Kept"_s), c.passed) << c.name;
    }
}

TEST_F(DiscomfortReportTest, ActivitiesListSurveysWithDiscomfortAndANamedTask)
{
    ASSERT_TRUE(BuildCustomDiscomfort(request(DiscomfortStyle::Activities), m_grid, m_graph).ok());
    // Row 3 heads the task pairs First and Second.
    EXPECT_EQ(rowTexts(m_grid, 3),
              (QStringList{u""_s, u""_s, u""_s, u""_s, u"First"_s, u"First"_s, u"Second"_s, u"Second"_s}));
    // The expected texts pair "-1" with "< 1 Hr." and "2" with "2+ Hrs.".
    EXPECT_EQ(rowTexts(m_grid, 8), (QStringList{u"03/03/26"_s, u"12:10"_s, u"Able, Ann"_s, u" 4"_s,
                                                u"Filing"_s, u"< 1 Hr."_s, u"Phone"_s, u"2+ Hrs."_s}));
    // code 6 gives no duration; Total " 0" is not listed
    EXPECT_EQ(rowTexts(m_grid, 9), (QStringList{u"03/02/26"_s, u"16:30"_s, u"O'Brien, Pat"_s, u" 6"_s, u" "_s,
                                                u""_s, u"Meeting"_s}));
    // Only the two surveys with discomfort and a named task are listed.
    EXPECT_TRUE(m_grid.text(2, 10).isEmpty());
    // Column 3 is 15 wide in this style.
    EXPECT_EQ(m_grid.colWidth(3), 15.0);
}

TEST_F(DiscomfortReportTest, DateWindowOnlyFromAChosenEntry)
{
    DiscomfortRequest r = request(DiscomfortStyle::Scores);
    // A one-day window keeps only 3 March.
    r.fromDay = serial(2026, 3, 3);
    r.toDay = serial(2026, 3, 3);
    ASSERT_TRUE(BuildCustomDiscomfort(r, m_grid, m_graph).ok());
    EXPECT_EQ(m_grid.text(2, 8), u"03/03/26"_s);
    EXPECT_TRUE(m_grid.text(2, 9).isEmpty());
    // no "From:" entry: every day, whatever "To:" holds
    r.fromDay = 0;
    resetViewer();
    ASSERT_TRUE(BuildCustomDiscomfort(r, m_grid, m_graph).ok());
    EXPECT_EQ(m_grid.text(2, 11), u"03/04/26"_s);
    // From after To drops every day
    r.fromDay = serial(2026, 3, 5);
    resetViewer();
    ASSERT_TRUE(BuildCustomDiscomfort(r, m_grid, m_graph).ok());
    EXPECT_TRUE(m_grid.text(2, 8).isEmpty());
}

TEST_F(DiscomfortReportTest, GraphHoldsThisAnalysisNotThePreviousOne)
{
    // The graph starts with a stale title and point, which the build must replace.
    m_graph.setTitle(u"Last report"_s);
    m_graph.setValue(1, 1, 42);
    DiscomfortRequest r = request(DiscomfortStyle::Scores);
    r.graph = true;
    r.options.reportName = u"Comfort"_s;
    ASSERT_TRUE(BuildCustomDiscomfort(r, m_grid, m_graph).ok());
    EXPECT_EQ(m_graph.title(), discomfortStyleCaption(DiscomfortStyle::Scores));
    // The graph has no points after the build, even with the graph option on.
    EXPECT_EQ(m_graph.pointCount(), 0);
}

// The survey file is checked whole before it is read: on a large one the build's progress moves
// through the check (what it has read of the file), from 0 to 100, before the report's own.
TEST_F(DiscomfortReportTest, TheCheckOfALargeSurveyMovesTheBar)
{
    QList<SurveyRow> rows;
    // 20,000 surveys, their minutes cycling through 09:00 to 09:59, make the check long enough to
    // report progress.
    for (int k = 0; k < 20000; ++k)
        rows.append({u"Ann Able"_s, u"03/02/26"_s, u"09:%1"_s.arg(k % 60, 2, 10, QChar(u'0')), u" 3"_s});
    writeSurvey(rows);
    std::vector<int> seen;
    ASSERT_TRUE(BuildCustomDiscomfort(request(DiscomfortStyle::Scores, {}), m_grid, m_graph,
                                      [&seen](int percent) { seen.push_back(percent); })
                    .ok());
    // The check's 0 to 100, then the report's own 0 (no group is chosen).
    const auto checked = std::find(seen.begin(), seen.end(), 100);
    ASSERT_NE(checked, seen.end()) << "the check moved the bar";
    EXPECT_EQ(seen.front(), 0);
    // At least three readings precede the 100 and never go down.
    EXPECT_GE(checked - seen.begin(), 3) << "the bar moved during the check";
    EXPECT_TRUE(std::is_sorted(seen.begin(), checked + 1));
    EXPECT_EQ(std::vector<int>(checked + 1, seen.end()), std::vector<int>{0});
}

TEST_F(DiscomfortReportTest, EmptyGroupList)
{
    ASSERT_TRUE(BuildCustomDiscomfort(request(DiscomfortStyle::Scores, {}), m_grid, m_graph).ok());
    // With no group chosen, only the head and its spare rows remain.
    EXPECT_EQ(m_grid.maxRows(), 7);
}

TEST_F(DiscomfortReportTest, SurveyThatCannotBeReadStopsTheRunAndKeepsTheResultGroup)
{
    // Passed holds only Pat, so any rewrite of it would show.
    ASSERT_TRUE(m_net->writeGroup(u"Passed"_s, {2}).ok());
    // A filter every score passes; a run that got as far as writing would fill Passed with the
    // team.
    const auto filtered = [this](const QString& op, const QString& value) {
        DiscomfortRequest r = request(DiscomfortStyle::Scores);
        r.filter = true;
        r.filterType = u"anytime in shift"_s;
        r.filterOp = op;
        r.filterValue = value;
        r.options.resultGroup = u"Passed"_s;
        r.options.reportName = u"Comfort2"_s;
        return r;
    };
    const QString path = netDir() + qv::SurveyDbFileName;
    const struct
    {
        const char* what;
        std::function<void()> make; // empty: no file
    } cases[] = {
        {"missing", {}},
        {"no database", [&] { qv::test::writeBytes(path, "this is no database at all"); }},
        // 2,000 surveys of the team: a damaged page of an index ends a search early without an
        // error, one of the table fails it part-way.
        {"damaged past its first pages",
         [&] {
             QList<SurveyRow> rows;
             for (int k = 0; k < 2000; ++k)
                 rows.append({k % 2 ? u"Ann Able"_s : u"Pat O'Brien"_s, u"03/02/26"_s, u"16:45"_s, u" 5"_s});
             writeSurvey(rows);
             qv::test::overwriteLaterPages(path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The sound survey is set aside for each case, which writes its own bad file; it is
        // restored after the check.
        ASSERT_TRUE(QFile::rename(path, path + u".kept"_s));
        if (c.make)
            c.make();
        // A failed write in make stops the test before the build runs.
        if (HasFatalFailure())
            return;
        CustomRun run;
        expectStoppedNaming(BuildCustomDiscomfort(filtered(u">="_s, u"0"_s), m_grid, m_graph, {}, &run), run,
                            qv::SurveyDbFileName, u"Comfort2"_s);
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(path + u".kept"_s, path));
    }

    // On a sound survey a filter nobody passes still replaces the group.
    ASSERT_TRUE(BuildCustomDiscomfort(filtered(u">"_s, u"100"_s), m_grid, m_graph).ok());
    EXPECT_EQ(resultMembers(u"Passed"_s), QStringList());
}

// A chosen group of 2,000 members whose later pages are damaged (the members before the damage are
// read before the read fails) stops the run naming it, and no result group is written: not one of
// another name, not one named after a sound chosen group, not the damaged group itself.
TEST_F(DiscomfortReportTest, AChosenGroupThatCannotBeReadStopsTheRunAndKeepsTheResultGroup)
{
    ASSERT_TRUE(m_net->writeGroup(u"Passed"_s, {2}).ok());
    const QString damaged = netDir() + u"Big.Grp"_s;
    // Big.Grp holds 2,000 members with its later pages damaged.
    qv::test::writeDamagedMembers(damaged);
    if (HasFatalFailure())
        return;
    const struct
    {
        const char* name;
        QStringList groups;
        QString resultGroup;
    } cases[] = {
        {"a result group of another name", {u"Team"_s, u"Big"_s}, u"Passed"_s},
        {"a result group named after a sound chosen group", {u"Passed"_s, u"Big"_s}, u"Passed"_s},
        {"a result group named after the damaged group", {u"Big"_s}, u"Big"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString resultPath = netDir() + c.resultGroup + u".Grp"_s;
        // The result group's bytes before the run, compared after to show it was left as it was.
        const QByteArray before = qv::test::readBytes(resultPath);
        DiscomfortRequest r = request(DiscomfortStyle::Scores, c.groups);
        r.filter = true;
        r.filterType = u"anytime in shift"_s;
        r.filterOp = u">="_s;
        r.filterValue = u"0"_s;
        r.options.resultGroup = c.resultGroup;
        r.options.reportName = u"Comfort2"_s;
        CustomRun run;
        const qv::Status built = BuildCustomDiscomfort(r, m_grid, m_graph, {}, &run);
        ASSERT_FALSE(built.ok());
        // The error names the damaged group by its full path.
        EXPECT_TRUE(built.error().contains(damaged)) << built.error().toStdString();
        EXPECT_FALSE(run.resultGroupWritten);
        EXPECT_EQ(qv::test::readBytes(resultPath), before);
        EXPECT_FALSE(QFileInfo::exists(qv::previewPath(netDir(), u"Comfort2"_s)));
    }
}

// Part boundaries: before 08:30 no part, from 08:30 Beginning, from 11:30 Before Lunch, from 16:30
// to 23:59 End of Day.
TEST(SurveyTimeTest, PartsOfTheWorkingDay)
{
    const struct
    {
        const char* time;
        qv::SurveyPart part;
    } cases[] = {{"08:29", qv::SurveyPart::None},      {"08:30", qv::SurveyPart::Beginning},
                 {"11:29", qv::SurveyPart::Beginning}, {"11:30", qv::SurveyPart::BeforeLunch},
                 {"16:30", qv::SurveyPart::EndOfDay},  {"23:59", qv::SurveyPart::EndOfDay}};
    for (const auto& c : cases)
        EXPECT_EQ(qv::surveyPart(*qv::surveyTime(QString::fromLatin1(c.time))), c.part) << c.time;
    // A time without two-digit hour and minute fields is not read at all.
    EXPECT_FALSE(qv::surveyTime(u"9:5"_s).has_value());
}

} // namespace
