#pragma once

#include "DaySummaries.h"
#include "LogReportRequest.h"
#include "common/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qv {
class ReportGrid;
}

namespace pellaxis {

// ReportHeadings of a summary report: by heading column, lines 0 to 3 top to bottom.
using SummaryHeadings = QList<std::array<QString, 4>>;

// SetComparisonHeadings: for each chosen day n, line 2 the first word of its date caption and
// line 3 its short date (from the entry's digits and the century of its key); column D "Totals"
// and column D + 1 "Averages" on line 3; and the item titles 0 to 14, numbered language texts
// when a language is set. headings must have at least D + 2 columns.
void SetComparisonHeadings(const LogReportRequest& request, SummaryHeadings& headings,
                           QStringList& rowTitles);

// BuildSummaryComparisonReport: the chosen days side by side, one column a day, then Totals and
// Averages as asked, one row per selected summary item under its group label. counts holds one
// row per chosen day (ReadDaySummaryFromDatabase) and two more; the build caps the skipped
// breaks at those offered, derives the taken ones and the stress/fatigue percentage, and fills
// the totals and averages rows. The grid has been reset (ResetReportViewer). Returns the
// failure of the preview, if any; the report is complete either way.
qv::Status BuildSummaryComparisonReport(const LogReportRequest& request, SummaryCounts& counts,
                                        QStringList& rowTitles, qv::ReportGrid& grid);

} // namespace pellaxis
