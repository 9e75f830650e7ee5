#pragma once

#include "DateTexts.h"
#include "LogReportRequest.h"
#include "shell/AnalysisServices.h"
#include "shell/ShellState.h"

namespace pellaxis {

class frmPellaxis;

// How the editor writes dates: LongDateFormat, TimeFormat and, with a language, its month and
// weekday names.
DateTexts editorDateTexts(const ProgramState& state);

// What every log-file report of the editor reads besides its page: the report options, the
// program's shared state and the editor's current user. The page's own controls are not read.
LogReportRequest editorReportRequest(frmPellaxis& editor);

// The busy window of a report run: its texts with the progress bar, and the bar.
BusyReport editorBusy(frmPellaxis& editor);

// GenerateReportQVL(0): the alert-log detail report of the day chosen in listLogs(0), between the
// hours of Step 2, with the data items, options and period of Steps 3 and 4, into the viewer.
RunResult GenerateAlertLogDetail(frmPellaxis& editor);
// GenerateReportQVT: the application-activity report of the day chosen in listLogs(3), between
// the hours of the activity page's Step 2, into the viewer.
RunResult GenerateActivityDetail(frmPellaxis& editor);

// GenerateReportQVL(1): the log-file summary of the days in listLogs(2), in the style of Step 4
// (alert levels or comparison), with the summary data items and options of the Summary Analysis
// page, into the viewer. Days whose totals had empty counters and logs with levels passed over are
// told after the report.
RunResult GenerateLogSummary(frmPellaxis& editor);

// LoadCurrentUser: makes the user list's current row the user the editor works on: the name
// labels, the log and database day lists, the report head's names and the empty viewer. A user
// whose logs cannot be listed is named in a message; the lists then stay empty. The logs passed
// over in the user's folder (a link, what is no file, a log over the bound) are named in one
// message.
void LoadEditorUser(frmPellaxis& editor);

// Registers the two detail reports, the log-file summary and the current-user set-up with the
// editor's services.
void addLogReportServices(AnalysisServices& services);

} // namespace pellaxis
