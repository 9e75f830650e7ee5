#pragma once

#include "AnalysisKinds.h"

namespace pellaxis {

class frmPellaxis;

// Between the report editor (its pages, frmOptions, the definition grids, the graph and the
// program state) and the saved states of the analysis files.

// What the editor holds now, for a save. The kind is the program's ReportTab and ReportSubTab.
DetailActivityState CollectDetailActivity(frmPellaxis& editor);
DetailApplicationsState CollectDetailApplications(frmPellaxis& editor);
SummaryActivityState CollectSummaryActivity(frmPellaxis& editor);
GroupActivityState CollectGroupActivity(frmPellaxis& editor);
GroupTimeState CollectGroupTime(frmPellaxis& editor);
PostureState CollectCustomPosture(frmPellaxis& editor);
DiscomfortState CollectCustomDiscomfort(frmPellaxis& editor);

// Puts a read (or new) state into the editor: its tabs, page and report options, the logo
// restore and the enabled states of its kind. reset is true for a new analysis (Mode 0).
void ApplyDetailActivity(frmPellaxis& editor, const DetailActivityState& state);
void ApplyDetailApplications(frmPellaxis& editor, const DetailApplicationsState& state);
void ApplySummaryActivity(frmPellaxis& editor, const SummaryActivityState& state);
void ApplyGroupActivity(frmPellaxis& editor, const GroupActivityState& state, bool reset);
void ApplyGroupTime(frmPellaxis& editor, const GroupTimeState& state, bool reset);
void ApplyCustomPosture(frmPellaxis& editor, const PostureState& state);
void ApplyCustomDiscomfort(frmPellaxis& editor, const DiscomfortState& state);
// The system-usage page's reset: chosen groups emptied, options and logo of a new analysis;
// its dates, other options and the graph stay.
void ResetCustomSystem(frmPellaxis& editor);

// The writer of a kind: collects the editor's state and writes NETDIR/<name>.RPT (and the graph
// file of the graph kinds). System-usage analyses cannot be saved.
FileStatus WriteAnalysis(frmPellaxis& editor, const AnalysisKind& kind, const QString& name);
// The reader of a kind. Mode 0 resets the editor to a new analysis of the kind (posture and
// discomfort have none); -1 reads the analysis of the name field, -2 the batch item (and Mode
// becomes -1). A refused file changes nothing. Ends with LastAnalysisName of the program's
// current kind set from the name field (empty for Mode 0).
FileStatus ReadAnalysis(frmPellaxis& editor, const AnalysisKind& kind, int& Mode,
                        const QString& comboReportsText, const QString& batchItemName);

} // namespace pellaxis
