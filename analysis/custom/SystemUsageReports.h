#pragma once

#include "CustomFrame.h"

namespace qv {
class ReportGrid;
}

namespace pellaxis {

// optActive: which members the system-usage reports show.
enum class ActiveFilter
{
    Active,
    Inactive,
    Both,
};

// optCustPaceReport: the order of the deployment report's rows within a group.
enum class DeploymentSort
{
    None, // no option chosen: the group file's order
    UserName,
    LastConnected,
    SystemVersion,
    MachineAddress,
};

// The system-usage page's values (listGroup(9) is options.groups).
struct SystemUsageRequest
{
    CustomFrameOptions options;
    int firstDay = 0; // date serials of the chosen "From:" and "To:" entries; 0 when none
    int lastDay = 0;
    ActiveFilter filter = ActiveFilter::Active;
    DeploymentSort sort = DeploymentSort::UserName;
};

// BuildCustomSystem: every member's alert-log storage per day of the window, in kilobytes, each
// log's size as the listing of the member's folder (opened as it is read, judged where a link
// stands) found it. A folder read for no user shows no storage, and a log of the window that is
// passed over (a link, what is no file, a log over the day-log bound) counts nothing: both are
// named in run->notice.
qv::Status BuildCustomSystem(const SystemUsageRequest& request, qv::ReportGrid& grid,
                             const CustomProgress& progress = {}, CustomRun* run = nullptr);
// BuildCustomSystemNew: every member's last connection, workstation version and machine from
// MASTER.MDB (read-only).
qv::Status BuildCustomSystemNew(const SystemUsageRequest& request, qv::ReportGrid& grid,
                                const CustomProgress& progress = {}, CustomRun* run = nullptr);

// A day's storage in tenths of a kilobyte as the report shows it: "-" for 0, else "#.0"
// (".5", "1.2", "100.0").
QString storageText(qint64 tenths);
// The weekday heading of a day: the display locale's day name, English names cut to three
// letters.
QString weekdayHeading(const QDate& day);
// The day heading "mm/dd" with the display locale's date separator.
QString dayHeading(const QDate& day);

} // namespace pellaxis
