#pragma once

#include "ComparisonReport.h"
#include "DaySummaries.h"
#include "LogReportRequest.h"
#include "common/Result.h"

namespace qv {
class ReportGrid;
}

namespace pellaxis {

// SetAlertLevelHeadings: heading columns 0 ("General") to 6 ("All" / "Alerts") of the level
// columns and the row titles of items 0 to 12, numbered language texts when a language is set.
// headings must have at least 7 columns.
void SetAlertLevelHeadings(const qv::Language& language, SummaryHeadings& headings, QStringList& rowTitles);

// The title of the alert-level report: "Log File Summary - Alert Level Analysis for: " (text
// 191) and the chosen days in the system's short date, in list order, joined by ", ". Each date
// is built from the entry's digits and the century of its key, in every locale.
QString alertLevelTitle(const LogReportRequest& request);

// BuildAlertLevelReport: breaks offered, taken and skipped by level (General, One to Five, All)
// for keyboard and mouse, and the day totals, summed over the chosen days, one row per selected
// summary item under its group title. counts holds levels 0 to 6 by items, as
// ReadDayLevelsFromDatabase and ParseAlertLogLevels filled them; the build caps the skipped breaks at
// those offered at every level, derives the taken ones and fills level 6. The grid has been
// reset. Returns the failure of the preview, if any; the report is complete either way.
qv::Status BuildAlertLevelReport(const LogReportRequest& request, SummaryCounts& counts,
                                 QStringList& rowTitles, qv::ReportGrid& grid);

} // namespace pellaxis
