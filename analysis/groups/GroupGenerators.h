#pragma once

#include "GroupReportColumns.h"
#include "GroupReportRequest.h"
#include "shell/AnalysisServices.h"

namespace qv {
class ReportGraph;
class ReportGrid;
} // namespace qv

namespace pellaxis {

class DefinitionGrid;
class frmPellaxis;

// The request of a group report from the editor's definition grid (spreadData for the activity
// report, spreadTime for the time series), its chosen groups, the report options and the
// program's state. AllDbDates are the date choices of the grid's "Date From" row.
GroupReportRequest ReadGroupReportRequest(frmPellaxis& editor, GroupReportKind kind);

// Runs a build on a worker thread into a grid and graph of its own, keeping the window
// responsive and the busy window's bar moving; returns when the build has ended.
using GroupBuilder = GroupReportOutcome (*)(const GroupReportRequest&, qv::ReportGrid&, qv::ReportGraph&,
                                            const GroupProgress&);
GroupReportOutcome RunGroupBuild(GroupBuilder builder, const GroupReportRequest& request,
                                 qv::ReportGrid& grid, qv::ReportGraph& graph, const GroupProgress& progress);

// The generators of the analysis kinds (2,0) and (2,1): the busy text, the viewer reset, the
// build on a worker thread, the viewer and graph filled with its result and (1, 4) made the
// active cell. After a result group the editor's txtResultGroup is emptied and its group lists
// reloaded. A failed build leaves the report as far as it got and says what failed; columns
// left out are named in a message over the finished report.
RunResult GenerateReportSQL(frmPellaxis& editor);
RunResult GenerateReportSQLT(frmPellaxis& editor);
// Either of them with its builder given. A build stopped because the program closes keeps
// nothing: the viewer, the previews and the result group stay as they were.
RunResult GenerateGroupReport(frmPellaxis& editor, GroupReportKind kind, GroupBuilder builder);

// The date choices of rows 8 and 9 ("Date From", "Date To") of both grids: the days as
// "yy-mm-dd" joined by TABs, as LoadDatabaseDates gives them.
void SetDatabaseDateChoices(DefinitionGrid& spreadData, DefinitionGrid& spreadTime, const QString& choices);
// Reads every user's days from NETDIR's history database into those choices (the all-users
// half of LoadDatabaseDates, for the editor's start-up and change of user).
void LoadGroupDateChoices(frmPellaxis& editor);

// cmdGroups_Click: shows frmGroups modally over the editor, on NETDIR's user database; a group
// file it creates is listed in the editor's group lists at once.
void ShowGroups(frmPellaxis& editor);

} // namespace pellaxis
