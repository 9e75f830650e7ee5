#pragma once

#include "LogReportRequest.h"
#include "common/LogFiles.h"
#include "common/Result.h"

#include <QByteArrayView>
#include <QStringList>
#include <optional>

namespace qv {
class ReportGrid;
}

namespace pellaxis {

// The application-activity detail report of the day chosen in the request (listLogs(3)): busy
// texts, viewer reset, the log (opened in the user's folder, opened again for the run) and its line
// count for the progress, the build, the active cell (1, 4). Fails, naming the folder or the log,
// when the folder is now read for no user or the log has gone, is no file of the folder or cannot
// be read since it was listed. A preview that
// cannot be saved leaves the report whole and is told in notices.
qv::Status GenerateReportQVT(const LogReportRequest& request, qv::ReportGrid& grid,
                             const BusyReport& busy = {}, QStringList* notices = nullptr);

// Lists the lines of the opened activity log whose time lies in the request's hour window, each
// with its time and its activity text, inside the report frame; the log is taken over (left
// closed) and read up to the day-log bound. totalLines (the line count taken before) scales the
// progress, which moves every fifth line. Fails, naming the log, when it is not open or cannot be
// read.
qv::Status BuildDetailReportQVT(const LogReportRequest& request, qv::OpenedLog& log, qint64 totalLines,
                                qv::ReportGrid& grid, const BusyReport& busy = {},
                                QStringList* notices = nullptr);

// How the report reads a line of the log from its windows-1252 bytes, as it would read the line's
// text: the value of its time field (characters 5 to 8) that the hour window is compared with: its whole
// part as Val reads it (0 for a line too short to hold one), or nothing when it lies far outside
// any day.
std::optional<int> activityLineTime(QByteArrayView line);

} // namespace pellaxis
