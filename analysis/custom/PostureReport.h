#pragma once

#include "CustomFrame.h"

namespace qv {
class ReportGraph;
class ReportGrid;
} // namespace qv

namespace pellaxis {

inline const QString PostureTitle = QStringLiteral("RULA Score Comparison Between Subjects and Evaluator");

// The posture page's values (listGroup(5) is options.groups).
struct PostureRequest
{
    CustomFrameOptions options;
    int fromDay = 0; // date serials of the chosen date entries; 0 when none (no date window)
    int toDay = 0;
    int sortColumn = 0;       // optCustPostSort: 2 date, 4 subject, 5 evaluator, 6 difference; 0 none
    bool filter = false;      // chkCustPostFilter
    QString filterOp;         // listCustPostFilter
    QString threshold;        // txtCustPostFilter
    bool failShow = false;    // "Display users that fail all filters"
    bool graph = false;       // optCustPostReport(1)
    QString graphTitle;       // txtTitle
    QString graphBottomTitle; // txtFootNote
};

// The graph title of a posture graph: the options' graph title, the report's own title in place
// of the default "Analysis Graph".
QString postureGraphTitle(const QString& graphTitle);

// BuildCustomPosture: every member's first subject score against the evaluator's, per group in
// descending order of the sort column, optionally filtered into a result group and graphed.
// Reads the two posture databases beside NETDIR read-only; either one missing or unreadable stops
// the run, naming it, before anything is built or written. Refuses a result-group name that is
// not a plain file name before it writes anything.
qv::Status BuildCustomPosture(const PostureRequest& request, qv::ReportGrid& grid, qv::ReportGraph& graph,
                              const CustomProgress& progress = {}, CustomRun* run = nullptr);

} // namespace pellaxis
