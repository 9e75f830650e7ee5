#pragma once

#include "GroupReportColumns.h"
#include "GroupReportRequest.h"
#include "common/report/ReportGrid.h"

namespace qv {
class ReportGraph;
}

namespace pellaxis {

// The layout both group reports share: 23 columns, column 1 three characters wide and empty,
// the head texts in column 2, report column k in viewer column k + 3.
inline constexpr int GroupViewerColumns = 23;

// Writes the head of a group report: the logo in (2, 1) when asked, the title (the default
// unless a report title is given), the printed line (or the subtitle), then one row per
// "Report Header" row that any report column fills, after one empty row, and `label` ("Name",
// "Period Number") in column 2 of the column-header row, which it returns: the last heading row,
// or the row after the printed line but at least row 4.
int writeGroupHead(qv::ReportGrid& grid, const GroupReportRequest& request, const QString& defaultTitle,
                   const ReportColumns& columns, const QString& label);

// The tail both share: row count, number formats and widths of the report columns (all their
// rows), the head block in navy (bold when asked), column 1 three characters wide, the block
// rightAligned (to the last row) right-aligned, rows down to the one after the column-header row and two
// columns frozen.
void finishGroupReport(qv::ReportGrid& grid, const GroupReportRequest& request, const ReportColumns& columns,
                       int headerRow, int rowCount, const qv::GridBlock& rightAligned);

// What a build that was asked to stop ends with.
inline const qv::Status BuildStopped = qv::Status::failure(QStringLiteral("The report was stopped."));

// Saves the grid, and the graph when one was built, as the previews of the request's report
// name (nothing without a name).
qv::Status saveGroupPreviews(const GroupReportRequest& request, const qv::ReportGrid& grid,
                             const qv::ReportGraph* graph);

} // namespace pellaxis
