#pragma once

#include "LogReportRequest.h"
#include "common/report/ReportFrame.h"

#include <QString>

namespace pellaxis {

// The viewer's empty sheet of the analysis program: 1500 rows of 23 columns.
void resetLogReportViewer(qv::ReportGrid& grid);

// The report frame of a log-file report with the given column count and default title, from
// the request's options and state; the user printed is the selected user.
qv::ReportFrameRequest logReportFrame(const LogReportRequest& request, int columns,
                                      const QString& defaultTitle);

// The busy texts of a report run: "Loading log file(s)..." (text 185) and "Building" plus the
// analysis name and " report..." (text 186).
QString loadingText(const LogReportRequest& request);
QString buildingText(const LogReportRequest& request);

} // namespace pellaxis
