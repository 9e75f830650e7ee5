#pragma once

#include "LogReportRequest.h"
#include "common/Result.h"

namespace qv {
class ReportGrid;
}

namespace pellaxis {

// What a detail run measured and loaded: TotalLines and AlertLogLines.
struct AlertLogRun
{
    qint64 totalLines = 0;
    QStringList alertLogLines;
    QStringList notices; // what the user is told besides the report: a preview not saved
};

// The alert-log detail report of the day chosen in the request (listLogs(0)): finds its log,
// counts its lines, loads them, shows the busy texts, resets the viewer, builds the minute or
// period report and makes (1, 4) the active cell. Fails, naming the log, when it has gone or
// cannot be read since it was listed; the grid then holds no report.
qv::Status GenerateReportQVL(const LogReportRequest& request, qv::ReportGrid& grid,
                             const BusyReport& busy = {}, AlertLogRun* run = nullptr);

} // namespace pellaxis
