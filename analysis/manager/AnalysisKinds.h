#pragma once

#include "AnalysisFile.h"
#include "common/files/SiteDatabases.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv {
class ReportGraph;
}

namespace pellaxis {

// What each kind of saved analysis keeps, as plain values: list positions (-1 none chosen),
// selection flags, check-box states and option states (-1 chosen, 0 not) and texts, named after
// the controls they come from. A value some kinds read only while the file has more is optional:
// it is absent when the file ended before it. Writers write the values in file order; an absent
// value ends the file there, and a state that holds a value after an absent one, or lacks a
// value its kind always reads, is refused.

using OptionalNumber = std::optional<int>;
using OptionalText = std::optional<QString>;

// The report options of frmOptions (values 1 to 15 of the block) and the logo line.
struct ReportOptionsState
{
    std::array<OptionalNumber, 5> chksummary; // "Display each user's data on report" .. "logo"
    OptionalText txtResultGroup;
    OptionalText txtTitle;
    OptionalText txtFootNote;
    OptionalText txtRptTitle;
    OptionalText txtSubTitle;
    std::array<OptionalNumber, 2> optUniverse;
    std::array<OptionalNumber, 3> optGroupData;
    OptionalText LogoPath;
    friend bool operator==(const ReportOptionsState&, const ReportOptionsState&) = default;
};

// The hour lists "From:" and "To:" and the day list of a detail page: selected and top entries.
// Every value of a detail file is optional: one past the end leaves its control as it was.
struct DetailListsState
{
    OptionalNumber fromIndex, toIndex, dayIndex;
    OptionalNumber fromTop, toTop, dayTop;
    friend bool operator==(const DetailListsState&, const DetailListsState&) = default;
};

// (0,0) alert-log detail: listTimeRange(0), (1), listLogs(0), listDataItems(0), chksummary(24..26),
// optPeriod(0..3).
struct DetailActivityState
{
    AnalysisKind kind{0, 0};
    DetailListsState lists;
    OptionalNumber dataItemCount;             // n as stored
    QList<int> dataItems;                     // the flags read (at most n), entry by entry
    std::array<OptionalNumber, 3> chksummary; // 24, 25, 26
    std::array<OptionalNumber, 4> optPeriod;
    ReportOptionsState options;
    friend bool operator==(const DetailActivityState&, const DetailActivityState&) = default;
};

// (0,1) activity-log detail: listTimeRange(2), (3), listLogs(3).
struct DetailApplicationsState
{
    AnalysisKind kind{0, 1};
    DetailListsState lists;
    ReportOptionsState options;
    friend bool operator==(const DetailApplicationsState&, const DetailApplicationsState&) = default;
};

// (1,0) log-file summary: listLogs(2) "Selected Periods:", listDataItems(1), chksummary(27..29),
// optStyle(0..1). Its page block is always read whole.
struct SummaryActivityState
{
    AnalysisKind kind{1, 0};
    int periodIndex = -1; // selected entry of listLogs(2) before it is refilled
    int periodTop = 0;
    QList<int> dataItems;            // selection flags of listDataItems(1)
    QStringList periods;             // every entry of listLogs(2), whole captions
    std::array<int, 3> chksummary{}; // 27, 28, 29
    std::array<int, 2> optStyle{};
    ReportOptionsState options;
    friend bool operator==(const SummaryActivityState&, const SummaryActivityState&) = default;
};

// The 500 cells of a definition grid: cells[row - 1][col - 1] for rows 1-25, columns 1-20.
using DefinitionCells = std::array<std::array<QString, 20>, 25>;

// (2,0) group activity: listGroup(1), spreadData, trailer chkFrequency and txtResolution.
struct GroupActivityState
{
    AnalysisKind kind{2, 0};
    QStringList groups;
    DefinitionCells cells;
    ReportOptionsState options;
    OptionalNumber chkFrequency;
    OptionalText txtResolution;
    friend bool operator==(const GroupActivityState&, const GroupActivityState&) = default;
};

// (2,1) group time series: listGroup(3), spreadTime, trailer optTime(0..1).
struct GroupTimeState
{
    AnalysisKind kind{2, 1};
    QStringList groups;
    DefinitionCells cells;
    ReportOptionsState options;
    std::array<OptionalNumber, 2> optTime;
    friend bool operator==(const GroupTimeState&, const GroupTimeState&) = default;
};

// A date list of an additional page: chosen position (-1 none) and first visible entry.
struct DateChoice
{
    int ListIndex = -1;
    int TopIndex = 0;
    friend bool operator==(const DateChoice&, const DateChoice&) = default;
};

// (3,0) posture: listGroup(5), listDateRange(0) "From:" and (1) "To:", the four sort options, the
// output ("Graph" stored first), the filter.
struct PostureState
{
    AnalysisKind kind{3, 0};
    QStringList groups;
    DateChoice from; // listDateRange(0)
    DateChoice to;   // listDateRange(1)
    std::array<int, 4> optCustPostSort{};
    std::array<int, 2> optCustPostReport{}; // (0) "Report", (1) "Graph"
    int chkCustPostFilter = 0;
    QString listCustPostFilter;
    QString txtCustPostFilter;
    ReportOptionsState options;
    friend bool operator==(const PostureState&, const PostureState&) = default;
};

// (3,1) discomfort: listGroup(10), listDateRange(7) "From:" and (6) "To:", the three styles, the
// output, the filter. The "Groups"/"Individuals" choice is not kept.
struct DiscomfortState
{
    AnalysisKind kind{3, 1};
    QStringList groups;
    DateChoice from; // listDateRange(7)
    DateChoice to;   // listDateRange(6)
    std::array<int, 3> optCustDistSort{};
    std::array<int, 2> optCustDisReport{}; // (0) "Report", (1) "Graph"
    int chkCustDisFilter = 0;
    QString listCustDisFilterType;
    QString listCustDisFilter;
    QString txtCustDisFilter;
    ReportOptionsState options;
    friend bool operator==(const DiscomfortState&, const DiscomfortState&) = default;
};

// Writers replace NETDIR/<name>.RPT whole (the graph kinds first save the graph's settings to
// NETDIR/<name>.gsp, keeping that file's other sections); a text holding a double quote or a line
// break refuses the save, naming the field, and leaves both files as they were. Both files are
// written by the rules of OwnFiles.h with the site's databases: a link, what is not an ordinary
// file, a .gsp holding a NUL byte and the site's databases at a name are refused, named and left
// as they are. Readers check the name, the version and every value
// the kind needs before anything changes; the graph kinds then load NETDIR/<name>.gsp into graph
// (a missing file leaves the graph as it is).
FileStatus WriteDetailActivity(const QString& netFolder, const QString& name,
                               const DetailActivityState& state, const qv::SiteDatabases& site);
FileResult<DetailActivityState> ReadDetailActivity(const QString& netFolder, const QString& name);
FileStatus WriteDetailApplications(const QString& netFolder, const QString& name,
                                   const DetailApplicationsState& state, const qv::SiteDatabases& site);
FileResult<DetailApplicationsState> ReadDetailApplications(const QString& netFolder, const QString& name);
FileStatus WriteSummaryActivity(const QString& netFolder, const QString& name,
                                const SummaryActivityState& state, const qv::SiteDatabases& site);
FileResult<SummaryActivityState> ReadSummaryActivity(const QString& netFolder, const QString& name);
FileStatus WriteGroupActivity(const QString& netFolder, const QString& name, const GroupActivityState& state,
                              const qv::ReportGraph& graph, const qv::SiteDatabases& site);
FileResult<GroupActivityState> ReadGroupActivity(const QString& netFolder, const QString& name,
                                                 qv::ReportGraph& graph);
FileStatus WriteGroupTime(const QString& netFolder, const QString& name, const GroupTimeState& state,
                          const qv::ReportGraph& graph, const qv::SiteDatabases& site);
FileResult<GroupTimeState> ReadGroupTime(const QString& netFolder, const QString& name,
                                         qv::ReportGraph& graph);
FileStatus WriteCustomPosture(const QString& netFolder, const QString& name, const PostureState& state,
                              const qv::ReportGraph& graph, const qv::SiteDatabases& site);
FileResult<PostureState> ReadCustomPosture(const QString& netFolder, const QString& name,
                                           qv::ReportGraph& graph);
FileStatus WriteCustomDiscomfort(const QString& netFolder, const QString& name, const DiscomfortState& state,
                                 const qv::ReportGraph& graph, const qv::SiteDatabases& site);
FileResult<DiscomfortState> ReadCustomDiscomfort(const QString& netFolder, const QString& name,
                                                 qv::ReportGraph& graph);

// The states of a new analysis (Mode 0). dataItemCount is the entry count of the page's
// data-item list; reportCompany the bottom title's default. The log-file kinds' option check
// boxes are not applied by their readers, whatever the state holds.
DetailActivityState NewDetailActivity(int dataItemCount, const QString& reportCompany);
DetailApplicationsState NewDetailApplications(const QString& reportCompany);
SummaryActivityState NewSummaryActivity(int dataItemCount, const QString& reportCompany);
GroupActivityState NewGroupActivity(const QString& reportCompany);
GroupTimeState NewGroupTime(const QString& reportCompany);

// The graph of a new group analysis: Default.gsp of the program folder (a missing one leaves the
// graph as it is), then the fixed settings: line graph for the time series, horizontal grid
// lines, legend and point labels shown, markers on the points. Fails, after the fixed settings,
// for a Default.gsp that cannot be read.
FileStatus ResetAnalysisGraph(qv::ReportGraph& graph, const QString& programDir, bool timeSeries);

} // namespace pellaxis
