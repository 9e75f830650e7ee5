#pragma once

#include "GroupReportRequest.h"

namespace qv {
class ReportGraph;
class ReportGrid;
} // namespace qv

namespace pellaxis {

// BuildSQLReport: the group activity report of the request into grid (reset by the caller to
// the empty viewer) and, when asked, graph. Per member and report column the value is the
// column's aggregate over the member's AlertSystem rows in the column's windows (0 without a
// row, an empty cell for a null aggregate), read for a whole group at once. Members are listed
// under their group heading, filtered, sorted, followed by the summary rows; members passing
// every filter form the result group, written when the report is complete. A group file or the
// history database that cannot be read, or a column that cannot be read, stops the build with
// the report as far as it got: then no preview and no result group is written.
GroupReportOutcome BuildSQLReport(const GroupReportRequest& request, qv::ReportGrid& grid,
                                  qv::ReportGraph& graph, const GroupProgress& progress = {});

// The frequency graph's classes over the values: `classes` classes of equal width from the
// mean less two sample deviations to the mean plus two; a value below goes to the first class,
// one at or above the top to the last. Returns the counts and the point labels.
struct FrequencyClasses
{
    QList<int> counts;
    QStringList labels;
};
FrequencyClasses frequencyClasses(const QList<double>& values, const QString& resolution);

} // namespace pellaxis
