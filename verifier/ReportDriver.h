#pragma once

#include "AllUsersReport.h"
#include "DayLists.h"
#include "LineDetailReport.h"
#include "LogLoading.h"
#include "common/Language.h"
#include "common/Result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {
class ReportGrid;
}

namespace vexlor {

// optStyle: the report of the summary tab.
enum class ReportStyle
{
    SingleUser = 0,
    AllUsers = 1,
};

// What a View or Print command asks of the report driver: the window's controls and state.
struct ReportRequest
{
    int tab = 0; // 0 the detail report, 1 the summary tab
    ReportStyle style = ReportStyle::SingleUser;
    LogPlace place;          // where that tab's logs are: the user's folder or one chosen by hand
    QList<DayEntry> entries; // tab 0: the chosen day entry; tab 1: the Selected list in its order
    int fromHour = 9;    // detail: listTimeRange(0) and (1)
    int toHour = 17;
    // The all-users options. chkDispFailures is read by no report.
    bool failuresOnly = false;
    bool dispFailures = false;
    bool version = false;
    bool startFromFirst = false; // chkFailureStart
    bool endWithLast = false;    // chkFailureEnd
    QString userName;            // CurrentUserName
    QString company;             // CurrentCompany
    QString iniDir;              // the INI folder: LOGCHECK.INI and QVNET.INI
    QString netDir;              // NETDIR, ending with a separator
    bool networkMode = false;
    qv::Language language;
    QDate today;
    // The pause before a user's newest log whose last line has no line end is read again (see
    // LastLineRule); the all-users check waits on its worker thread.
    PauseFn rereadPause = sleepFor(RereadPause);
};

// The steps of a report for the status window: its text and its gauge.
struct ReportProgress
{
    std::function<void(const QString&)> status;
    ProgressFn percent;
};

struct ReportResult
{
    bool anyFailed = false; // a line or day failed: the window beeps once
};

// The empty report layout every report starts from: no headers, no grid lines, text running over
// into empty cells, 1500 rows of 20 columns, read-only.
void ResetReportGrid(qv::ReportGrid& grid);

// Builds the report the request asks for into grid: the detail report of one day, the day
// summary of the Selected days, or the all-users report. The tab's folder is opened for the
// report, a user's folder anew by the user-folder rule, and each day's log is opened there by its
// name. Fails, leaving the grid as it was, when LOGCHECK.INI cannot be loaded (no line gets a
// verdict without it), when the user's folder is read for no user (the error says why), when the
// detail log cannot be read (the error names it), and for the all-users report without a user
// database. After a report the active cell is row 4, column 1.
qv::Expected<ReportResult> RunReport(qv::ReportGrid& grid, const ReportRequest& request,
                                     const ReportProgress& progress = {});

// The detail report of the log name of folder, headless: read under rule, checked and written into
// grid (reset first), the active cell at row 4. The detail report of a View command once its day
// is chosen. Fails, naming the file, when the log cannot be read; the grid is then left as it was.
qv::Expected<ReportResult> RunDetailReport(qv::ReportGrid& grid, const ReadFolder& folder,
                                           const QString& name, const LineDetailRequest& request,
                                           const LogCheckKey& key, const LastLineRule& rule = {},
                                           const ReportProgress& progress = {});

// The all-users report in three steps, so a window can run the check on a worker thread:
// prepare (the key, the highest user number of MASTER.MDB, the date window) on its own thread,
// CheckAllUsers on the worker, finish (the grid in one batch) back on its own thread. Finishing
// reads the administrator and company from QVNET.INI afresh: a file that cannot be read fails it,
// naming the file, and leaves the grid as it was.
qv::Expected<AllUsersJob> prepareAllUsersJob(const ReportRequest& request);
qv::Expected<ReportResult> finishAllUsersReport(qv::ReportGrid& grid, const ReportRequest& request,
                                                const AllUsersCheck& check);

// The status texts of a run.
QString loadingStatusText(const qv::Language& language);
QString buildingStatusText(const qv::Language& language);

} // namespace vexlor
