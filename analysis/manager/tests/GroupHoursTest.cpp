// The hour bounds of a group analysis column survive a save and a reopen at every position.
#include "ManagerFixture.h"
#include "groups/GroupGenerators.h"
#include "manager/AnalysisState.h"
#include "shell/DefinitionGrid.h"

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

class GroupHours : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_TRUE(start());
    }

    // The column 1 of the kind's grid as it reads after a save and a fresh open of the file.
    DefinitionColumnCells reopened(const AnalysisKind& kind, GroupReportKind report)
    {
        state.ReportTab = kind.ReportTab;
        state.ReportSubTab = kind.ReportSubTab;
        EXPECT_TRUE(WriteAnalysis(*editor, kind, u"Hours"_s).ok());
        int mode = 0;
        EXPECT_TRUE(ReadAnalysis(*editor, kind, mode, u"Hours"_s, {}).ok()); // a new analysis between
        mode = -1;
        EXPECT_TRUE(ReadAnalysis(*editor, kind, mode, u"Hours"_s, {}).ok());
        return ReadGroupReportRequest(*editor, report).columns[0];
    }
};

TEST_F(GroupHours, EveryFromAndToPositionOfBothKindsReadsBackWithItsBounds)
{
    struct Kind
    {
        AnalysisKind kind;
        GroupReportKind report;
    };
    const Kind kinds[] = {{{2, 0}, GroupReportKind::Activity}, {{2, 1}, GroupReportKind::TimeSeries}};
    for (const Kind& k : kinds) {
        DefinitionGrids& grids = editor->definitionGrids();
        DefinitionGrid& grid = k.report == GroupReportKind::Activity ? grids.dataGrid() : grids.timeGrid();
        for (int position = 0; position < 24; ++position) {
            SCOPED_TRACE(::testing::Message() << "kind " << k.kind.ReportSubTab << " position " << position);
            int mode = 0;
            ASSERT_TRUE(ReadAnalysis(*editor, k.kind, mode, {}, {}).ok());
            grid.userPick(1, DefinitionGrid::DataItemRow, 1);
            grid.setText(1, DefinitionGrid::PeriodRow, u"Hourly"_s);
            grid.userPick(1, DefinitionGrid::TimeFromRow, position);
            grid.userPick(1, DefinitionGrid::TimeToRow, position);
            const DefinitionColumnCells cells = reopened(k.kind, k.report);
            EXPECT_EQ(cells.fromHourPosition, position);
            EXPECT_EQ(cells.toHourPosition, position);
            if (k.report != GroupReportKind::Activity)
                continue;
            GroupReportRequest request = ReadGroupReportRequest(*editor, k.report);
            const ReportColumns columns = readReportColumns(request, k.report);
            ASSERT_EQ(columns.columns.size(), 1);
            // From position p keeps the hour indexes above p, To position p those up to p + 1:
            // the last To entry is the end of the day, index 24.
            EXPECT_EQ(columns.columns[0].query.hourAbove, position);
            EXPECT_EQ(columns.columns[0].query.hourUpTo, position + 1);
        }
    }
}

TEST_F(GroupHours, SavedNoonAndMidnightTextsOfTheToRow)
{
    struct Case
    {
        QString text;
        int position;
    };
    const Case cases[] = {
        {u" 12:00 PM"_s, 11}, // as older files hold both noon and the end of the day: noon
        {u" 12:00 AM"_s, 23}, // the end of the day
    };
    DefinitionGrid& grid = editor->definitionGrids().dataGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        int mode = 0;
        ASSERT_TRUE(ReadAnalysis(*editor, {2, 0}, mode, {}, {}).ok());
        grid.userPick(1, DefinitionGrid::DataItemRow, 1);
        grid.setText(1, DefinitionGrid::TimeToRow, c.text);
        EXPECT_EQ(reopened({2, 0}, GroupReportKind::Activity).toHourPosition, c.position);
    }
}

} // namespace
