/*
 * Tests BuildCustomPosture. It reads the subjects and evaluator posture databases kept beside the
 * network folder, fills a report grid and graph, and can write a result group of the subjects who
 * pass a filter. The fixture seeds both databases, and each test builds a PostureRequest through
 * request() before checking grid cells, exported lines, the graph, the files written and the
 * returned status. The cases cover sort order, filters and failShow, the date window, the graph
 * preview, refused result-group names and paths, and unreadable databases stopping the run.
 */
#include "custom/PostureReport.h"

#include "CustomFixture.h"
#include "common/GroupFile.h"
#include "common/PostureScores.h"
#include "common/files/FolderWalk.h"
#include "common/report/GraphPreview.h"
#include "common/report/GridFile.h"
#include "common/report/ReportGraph.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/StandingAtName.h"
#include "tests/support/SurveyFixtures.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace pellaxis;

namespace {

class PostureReportTest : public CustomFixture
{
protected:
    void SetUp() override
    {
        CustomFixture::SetUp();
        const QString folder = qv::PostureScores::folder(netDir());
        const QDateTime day(QDate(2026, 3, 3), QTime(10, 0));
        // Subjects: Ann 7, Pat 4 (apostrophe in his id), Cole 5 (no evaluator); Dee has none.
        ASSERT_TRUE(
            qv::test::writePostureDatabase(
                folder + qv::PostureSubjectsFileName,
                {{u"U1"_s, day, 7}, {u"o'b2"_s, day, 4}, {u"u3"_s, day, 5}, {u"U1"_s, day.addDays(1), 1}})
                .ok());
        // The evaluator ids "U1" and "O'B2" differ in case from the subject id "o'b2", yet the
        // sorted test expects Pat's evaluator score of 7, so ids are matched without regard to
        // case; "u3" has no evaluator row and so shows "na".
        ASSERT_TRUE(qv::test::writePostureDatabase(folder + qv::PostureEvaluatorFileName,
                                                   {{u"U1"_s, day, 4}, {u"O'B2"_s, day, 7}})
                        .ok());
    }

    // Each request covers group Team unless other groups are given, using the fixture's options
    // for those groups; filters and the result group are left for each test to set.
    PostureRequest request(int sortColumn, const QStringList& groups = {u"Team"_s})
    {
        PostureRequest r;
        r.options = options(groups);
        r.sortColumn = sortColumn;
        return r;
    }

    // Gathers the cells of one column for rows from..to inclusive; for example, column(4, 7, 9)
    // returns three cells.
    QStringList column(int col, int from, int to)
    {
        QStringList texts;
        for (int row = from; row <= to; ++row)
            texts << m_grid.text(col, row);
        return texts;
    }

    qv::ReportGraph m_graph;
};

TEST_F(PostureReportTest, DifferencesSortedDescendingAsExported)
{
    ASSERT_TRUE(BuildCustomPosture(request(6), m_grid, m_graph).ok());
    const int cols = 23;
    const QString date = qv::formatGeneralDate(QDateTime(QDate(2026, 3, 3), QTime(10, 0)));
    QStringList lines = exportLines(m_grid);
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], line(cols, {{2, PostureTitle}}));
    EXPECT_EQ(lines[1], line(cols, {{2, u"Printed Saturday, December 12, 2026"_s}}));
    EXPECT_EQ(lines[3], line(cols, {{2, u"Date"_s},
                                    {3, u"Subject Name"_s},
                                    {4, u"Subject Score"_s},
                                    {5, u"Evaluator Score"_s},
                                    {6, u"Difference"_s}}));
    EXPECT_EQ(lines[5], line(cols, {{2, u"Group: Team"_s}}));
    // Difference is subject minus evaluator: 7 - 4 = 3, written " 3" with a leading space, and 4 -
    // 7 = -3 for Pat. U1's later score of 1 gives no row of its own.
    EXPECT_EQ(lines[6], line(cols, {{2, date}, {3, u"Able, Ann"_s}, {4, u"7"_s}, {5, u"4"_s}, {6, u" 3"_s}}));
    EXPECT_EQ(lines[7],
              line(cols, {{2, date}, {3, u"O'Brien, Pat"_s}, {4, u"4"_s}, {5, u"7"_s}, {6, u"-3"_s}}));
    // Cole has no evaluator score, so both the evaluator and difference cells read "na", and this
    // row sorts after both numeric differences.
    EXPECT_EQ(lines[8], line(cols, {{2, date}, {3, u"Cole,  "_s}, {4, u"5"_s}, {5, u"na"_s}, {6, u"na"_s}}));
    EXPECT_EQ(lines[9], line(cols, {}));
    EXPECT_EQ(m_grid.frozenRows(), 5);
    EXPECT_EQ(m_grid.style(4, 1).align, qv::HAlign::Center);
}

TEST_F(PostureReportTest, FilterFailShowAndResultGroup)
{
    const struct
    {
        const char* name;
        int sortColumn;
        QString op;
        QString threshold;
        bool failShow;
        QStringList shown;
        QStringList passed;
    } cases[] = {
        {"difference >= 2", 6, u">="_s, u"2"_s, false, {u"Able, Ann"_s}, {u"U1"_s}},
        {"fail show keeps all rows",
         6,
         u">="_s,
         u"2"_s,
         true,
         {u"Able, Ann"_s, u"O'Brien, Pat"_s, u"Cole,  "_s},
         {u"U1"_s}},
        // "na" fails every filter, "<" included
        {"evaluator < 5", 5, u"<"_s, u"5"_s, false, {u"Able, Ann"_s}, {u"U1"_s}},
        {"unknown operator", 4, u"=>"_s, u"1"_s, false, {}, {}},
    };
    for (const auto& c : cases) {
        PostureRequest r = request(c.sortColumn);
        r.filter = true;
        r.filterOp = c.op;
        r.threshold = c.threshold;
        r.failShow = c.failShow;
        // The padded name " Passed " is read back as "Passed", so the result group's name is
        // trimmed before the file is written.
        r.options.resultGroup = u" Passed "_s;
        // The grid is reset between cases because the loop below reads rows until it meets an
        // empty name; rows left from an earlier case would be counted.
        resetViewer();
        ASSERT_TRUE(BuildCustomPosture(r, m_grid, m_graph).ok()) << c.name;
        QStringList shown;
        for (int row = 7; !m_grid.text(3, row).isEmpty(); ++row)
            shown << m_grid.text(3, row);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(resultMembers(u"Passed"_s), c.passed) << c.name;
    }
}

TEST_F(PostureReportTest, ResultGroupNamesOutsideNetDirAreRefusedBeforeAnythingIsWritten)
{
    // A backslash parent, a slash parent and a subfolder each lead out of the network folder. All
    // three are refused, and x.Grp never appears in the temporary folder.
    for (const QString& name : {u"..\\x"_s, u"../x"_s, u"sub/x"_s}) {
        PostureRequest r = request(6);
        r.filter = true;
        r.filterOp = u">"_s;
        r.options.resultGroup = name;
        EXPECT_FALSE(BuildCustomPosture(r, m_grid, m_graph).ok()) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + u"/x.Grp"_s));
}

// The result group's name where something stands that the rule of saves refuses (a workstation's
// pipe, a link of any kind in the network folder, a device): the run names it, no group is written,
// and what stood there stays as it was, with everything it leads to.
TEST_F(PostureReportTest, ResultGroupRefusesWhatStandsAtItsNameAndReplacesNothing)
{
    qv::addNetworkFolder(netDir());
    const QString path = netDir() + u"Victim.Grp"_s;
    for (const qv::test::StandingCase& c : qv::test::standingCases()) {
        SCOPED_TRACE(c.name);
        // Places the case's object at Victim.Grp, with whatever it leads to under "elsewhere";
        // changes() later lists anything that was altered.
        const qv::test::StandingAtName standing(c.at, path, m_dir.path() + u"/elsewhere"_s);
        PostureRequest r = request(6);
        r.filter = true;
        r.filterOp = u">"_s;
        r.threshold = u"0"_s;
        r.options.resultGroup = u"Victim"_s;
        CustomRun run;
        qv::Status built;
        {
            // The deadline is held only while the build runs and ends before the checks.
            const qv::test::PipeDeadline deadline(standing.pipes());
            built = BuildCustomPosture(r, m_grid, m_graph, {}, &run);
        }
        ASSERT_FALSE(built.ok());
        EXPECT_TRUE(built.error().startsWith(u"The result group could not be written: "_s))
            << built.error().toStdString();
        // Either wording is accepted: "<path> is <kind>" or "<path>: it is <kind>".
        EXPECT_TRUE(built.error().contains(path + u" is "_s + standing.kind()) ||
                    built.error().contains(path + u": it is "_s + standing.kind()))
            << built.error().toStdString();
        EXPECT_FALSE(run.resultGroupWritten);
        EXPECT_TRUE(standing.changes().isEmpty()) << standing.changes().join(u'\n').toStdString();
    }
}

// Team is both the group read and the result group. Row 7 still shows Ann, so Team's members were
// read before the file was replaced. Only Ann's 3 passes > 0, which leaves Team as {U1}.
TEST_F(PostureReportTest, ChosenGroupAsResultGroupIsReadBeforeItIsReplaced)
{
    PostureRequest r = request(6, {u"Team"_s});
    r.filter = true;
    r.filterOp = u">"_s;
    r.threshold = u"0"_s;
    r.options.resultGroup = u"Team"_s;
    CustomRun run;
    ASSERT_TRUE(BuildCustomPosture(r, m_grid, m_graph, {}, &run).ok());
    EXPECT_TRUE(run.resultGroupWritten);
    EXPECT_EQ(m_grid.text(3, 7), u"Able, Ann"_s);
    EXPECT_EQ(resultMembers(u"Team"_s), QStringList{u"U1"_s});
}

TEST_F(PostureReportTest, DateWindowOnlyWhenAnEntryIsChosen)
{
    PostureRequest r = request(4);
    // The window from March 4 to March 10 excludes every subject, because only each person's first
    // score is used, even though U1 has a March 4 row.
    r.fromDay = serial(2026, 3, 4);
    r.toDay = serial(2026, 3, 10);
    ASSERT_TRUE(BuildCustomPosture(r, m_grid, m_graph).ok());
    EXPECT_TRUE(m_grid.text(3, 7).isEmpty()); // the first row of each person is from 3 March
    r.fromDay = serial(2026, 3, 3);
    resetViewer();
    ASSERT_TRUE(BuildCustomPosture(r, m_grid, m_graph).ok());
    // Starting the window on March 3 brings all three rows back, sorted by subject score: 7, 5, 4.
    EXPECT_EQ(column(4, 7, 9), (QStringList{u"7"_s, u"5"_s, u"4"_s}));
}

TEST_F(PostureReportTest, GraphPlotsEverySubjectRowAndIsSavedWithThePreview)
{
    // Team and Solo together give four graph points. The title comes from PostureTitle rather than
    // graphTitle, while the bottom title follows the request.
    PostureRequest r = request(6, {u"Team"_s, u"Solo"_s});
    r.graph = true;
    r.graphTitle = u"Analysis Graph"_s;
    r.graphBottomTitle = u"Spring"_s;
    r.options.reportName = u"Posture1"_s;
    ASSERT_TRUE(BuildCustomPosture(r, m_grid, m_graph).ok());
    EXPECT_EQ(m_graph.title(), PostureTitle);
    EXPECT_EQ(m_graph.bottomTitle(), u"Spring"_s);
    EXPECT_EQ(m_graph.type(), qv::ReportGraph::LabelledSeries);
    ASSERT_EQ(m_graph.pointCount(), 4);
    EXPECT_EQ(m_graph.pointLabel(1), u"Able, Ann"_s);
    EXPECT_EQ(m_graph.value(1, 1), 3.0);
    EXPECT_EQ(m_graph.value(1, 2), -3.0);
    EXPECT_FALSE(m_graph.value(1, 3).has_value()); // "na"
    EXPECT_EQ(m_graph.pointLabel(4), u"O'Brien, Pat"_s);
    // Naming the report saves both a preview and a graph preview; the graph reloaded from disk
    // must match the one just built.
    EXPECT_TRUE(QFileInfo::exists(qv::previewPath(netDir(), u"Posture1"_s)));
    qv::ReportGraph saved;
    ASSERT_TRUE(saved.load(qv::graphPreviewPath(netDir(), u"Posture1"_s)).ok());
    EXPECT_TRUE(saved.sameAs(m_graph));
}

TEST_F(PostureReportTest, DatabaseThatCannotBeReadStopsTheRunAndKeepsTheResultGroup)
{
    // Passed is seeded with member 2 so that each failing case can show the group was left as it
    // was.
    ASSERT_TRUE(m_net->writeGroup(u"Passed"_s, {2}).ok());
    const QString folder = qv::PostureScores::folder(netDir());
    enum class Spoilt
    {
        Missing,
        Garbage,
        // 2,000 scores whose later pages are damaged: a damaged index page can end a search early
        // without an error.
        Damaged,
    };
    const struct
    {
        QString file;
        Spoilt how;
    } cases[] = {
        {qv::PostureSubjectsFileName, Spoilt::Missing},  {qv::PostureSubjectsFileName, Spoilt::Garbage},
        {qv::PostureSubjectsFileName, Spoilt::Damaged},  {qv::PostureEvaluatorFileName, Spoilt::Missing},
        {qv::PostureEvaluatorFileName, Spoilt::Garbage}, {qv::PostureEvaluatorFileName, Spoilt::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.file + u" %1"_s.arg(int(c.how))).toStdString());
        const QString path = folder + c.file;
        // The sound file is moved aside and restored after each case, so only one database is
        // spoilt at a time.
        ASSERT_TRUE(QFile::rename(path, path + u".kept"_s));
        if (c.how == Spoilt::Garbage)
            qv::test::writeBytes(path, "this is no database at all");
        if (c.how == Spoilt::Damaged) {
            QList<qv::test::PostureRow> rows;
            for (int k = 0; k < 2000; ++k)
                rows.append({u"ID%1"_s.arg(k % 4 + 1), QDateTime(QDate(2026, 3, 2), QTime(9, 0)), 5});
            ASSERT_TRUE(qv::test::writePostureDatabase(path, rows).ok());
            qv::test::overwriteLaterPages(path);
            // overwriteLaterPages can fail through assertions; the test stops here rather than run
            // against a half-spoilt file.
            if (HasFatalFailure())
                return;
        }
        PostureRequest r = request(6);
        r.filter = true;
        r.filterOp = u">="_s;
        // With >= -100, every numeric difference would pass, so the group would be replaced by any
        // run that carried on with partial data.
        r.threshold = u"-100"_s;
        r.options.resultGroup = u"Passed"_s;
        r.options.reportName = u"Posture2"_s;
        CustomRun run;
        // The run must stop with an error naming both the spoilt file and Posture2.
        expectStoppedNaming(BuildCustomPosture(r, m_grid, m_graph, {}, &run), run, c.file, u"Posture2"_s);
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(path + u".kept"_s, path));
    }

    // On sound databases a filter nobody passes still replaces the group.
    PostureRequest r = request(6);
    r.filter = true;
    r.filterOp = u">"_s;
    // Nobody's difference exceeds 100, yet the run still replaces Passed, dropping member 2 and
    // leaving the group empty.
    r.threshold = u"100"_s;
    r.options.resultGroup = u"Passed"_s;
    ASSERT_TRUE(BuildCustomPosture(r, m_grid, m_graph).ok());
    EXPECT_EQ(resultMembers(u"Passed"_s), QStringList());
}

TEST(PostureScoresTest, FolderIsBesideNetDirWhateverItsNameLength)
{
    // The folder sits in the parent of the network folder whatever that folder's name length, and
    // backslashes come out as forward slashes.
    EXPECT_EQ(qv::PostureScores::folder(u"/srv/qv/net/"_s), u"/srv/qv/Vintrelo/"_s);
    EXPECT_EQ(qv::PostureScores::folder(u"/srv/quorvane-network/"_s), u"/srv/Vintrelo/"_s);
    EXPECT_EQ(qv::PostureScores::folder(u"F:\\QV\\NET\\"_s), u"F:/QV/Vintrelo/"_s);
}

} // namespace
