#pragma once

#include "GroupReportRequest.h"

namespace qv {
class ReportGraph;
class ReportGrid;
} // namespace qv

namespace pellaxis {

// BuildSQLTReport: the group time series of the request into grid (reset by the caller) and,
// when asked, graph. A series is a definition column with a known data item and a group; its
// days are the database days from its "Date From" to its "Date To" choice, and its value in
// period p is the sum over the group's members of the item's day totals on its p-th day (one
// query per series). Series stand side by side by period; a series without a day in a period
// shows 0. A group file or the history database that cannot be read stops the build with the
// report as far as it got, and no preview is written.
GroupReportOutcome BuildSQLTReport(const GroupReportRequest& request, qv::ReportGrid& grid,
                                   qv::ReportGraph& graph, const GroupProgress& progress = {});

} // namespace pellaxis
