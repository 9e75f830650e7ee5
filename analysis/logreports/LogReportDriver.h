#pragma once

#include "DaySummaries.h"
#include "LogReportRequest.h"
#include "common/Result.h"

namespace qv {
class ReportGrid;
}

namespace pellaxis {

// What a detail run measured: TotalLines, after the run the index of the end marker among the
// entries walked (entry 0, the kept lines, the end marker).
struct AlertLogRun
{
    qint64 totalLines = 0;
    QStringList notices; // what the user is told besides the report: a preview not saved
};

// The alert-log detail report of the day chosen in the request (listLogs(0)): opens the user's
// folder again and its log there, counts the log's lines and reads them, up to the day-log bound,
// as it builds; shows the busy texts, resets the viewer, builds the minute or period report and
// makes (1, 4) the active cell. Fails, naming the folder or the log, when the folder is now read for
// no user or the log has gone, is no file of the folder or cannot be read since it was listed; the
// grid then holds no report.
qv::Status GenerateReportQVL(const LogReportRequest& request, qv::ReportGrid& grid,
                             const BusyReport& busy = {}, AlertLogRun* run = nullptr);

// The log-file summary of the days chosen in the request (listLogs(2)): measures the work (1 per
// database day, the line count of an existing log otherwise), reads every database day's total
// from TALYDATA.MDB (opened read-only once, one statement for all days) and, in the alert-level
// style, counts the logs of the other days; then shows the busy texts, resets the viewer, builds
// the comparison or the alert-level report and makes (1, 4) the active cell. The logs are opened
// in the user's folder, opened again for the run when a chosen day is not in the database. Refuses
// an empty day list; fails, naming the file, when the database cannot be read, and naming the
// folder when it is read for no user. A day's log that is no file of the folder, cannot be read or
// is over the day-log bound is passed over: the day counts nothing of it. Such logs, days whose
// totals had empty counters and logs with levels passed over are named in run->notices, a preview
// that could not be saved in run->preview.
qv::Status GenerateSummaryReportQVL(const LogReportRequest& request, qv::ReportGrid& grid,
                                    const BusyReport& busy = {}, SummaryRun* run = nullptr);

// GenerateReportQVL(Mode): mode 0 the detail report of one day, mode 1 the summary of the chosen
// days. notices, when given, receives what the run wants the user told besides the report.
qv::Status GenerateReportQVL(int mode, const LogReportRequest& request, qv::ReportGrid& grid,
                             const BusyReport& busy = {}, QStringList* notices = nullptr);

inline const QString NoDaysChosenMessage = QStringLiteral("You have not selected any dates for your report.");

} // namespace pellaxis
