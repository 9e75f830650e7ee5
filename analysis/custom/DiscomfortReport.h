#pragma once

#include "CustomFrame.h"

namespace qv {
class ReportGraph;
class ReportGrid;
} // namespace qv

namespace pellaxis {

// optCustDistSort: the three styles of the discomfort analysis.
enum class DiscomfortStyle
{
    ResponseTime = 0, // "Survey Response Time Analysis"
    Scores = 1,       // "Increase in Discomfort from Beginning of Shift (Enables Filtering)"
    Activities = 2,   // "Indicating Discomfort and Non-Keying or Mousing Activites"
};

// The caption of a style's option, the report's default title.
QString discomfortStyleCaption(DiscomfortStyle style);

// The discomfort page's values (listGroup(10) is options.groups).
struct DiscomfortRequest
{
    CustomFrameOptions options;
    int fromDay = 0; // listDateRange(7), (6): date serials, 0 when no entry is chosen
    int toDay = 0;
    DiscomfortStyle style = DiscomfortStyle::ResponseTime;
    bool filter = false;      // chkCustDisFilter; applies to the score style only
    QString filterType;       // listCustDisFilterType
    QString filterOp;         // listCustDisFilter
    QString filterValue;      // txtCustDisFilter
    bool graph = false;       // optCustDisReport(1)
    QString graphTitle;       // txtTitle
    QString graphBottomTitle; // txtFootNote
};

// The duration text of an Other_Task_n_Time code: "< 1 Hr.", "n+ Hrs." or empty.
QString taskDurationText(const QString& code);

// BuildCustomDiscomfort: the members' surveys of SURVEY.MDB (read-only) in one of the three
// styles. A survey file that is missing or cannot be read stops the run, naming it, before
// anything is built or written. Refuses a result-group name that is not a plain file name before
// it writes anything.
qv::Status BuildCustomDiscomfort(const DiscomfortRequest& request, qv::ReportGrid& grid,
                                 qv::ReportGraph& graph, const CustomProgress& progress = {},
                                 CustomRun* run = nullptr);

} // namespace pellaxis
