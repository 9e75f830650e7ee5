#pragma once

#include "AlertLogLines.h"
#include "LogReportRequest.h"
#include "common/Language.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <array>

namespace qv {
class ReportGrid;
}

namespace pellaxis {

// ReportHeadings(column, row): column 0 the caption column, 1 to 10 the minute data items;
// rows 0 to 3 top to bottom.
using ReportHeadings = std::array<std::array<QString, 4>, 12>;

// The four heading rows of the minute report (mode 1) or the period report (mode 2), in English
// or, when a language is set, from its numbered texts. Any other mode changes nothing.
void SetDetailHeadings(int mode, const qv::Language& language, ReportHeadings& headings);

// Builds the alert-log detail report of one day into grid, from the line store of
// LoadAlertLogLines: one row a minute, or one a period of 15, 30 or 60 minutes, between the
// request's From and To hours, then the totals and, with an alert-level item, the alerts by
// level. The grid has been reset (ResetReportViewer); progress moves every fifth entry. A
// preview that cannot be saved leaves the report whole and is told in notices.
qv::Status BuildDetailReportQVL(const LogReportRequest& request, const QStringList& lines,
                                qv::ReportGrid& grid, const BusyReport& busy = {},
                                QStringList* notices = nullptr);
// The same from a log read as the report is built, so that a log of any length is walked in
// the memory of one block of it; the bar follows the bytes read. Fails, naming the log, when it
// cannot be read to its end (the preview is then not written either).
qv::Status BuildDetailReportQVL(const LogReportRequest& request, AlertLogLineReader& lines,
                                qv::ReportGrid& grid, const BusyReport& busy = {},
                                QStringList* notices = nullptr);

} // namespace pellaxis
