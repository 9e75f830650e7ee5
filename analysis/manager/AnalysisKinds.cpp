/*
 * Reads, writes and creates the saved analyses of seven report kinds, each with an optional
 * companion graph settings file. Each kind's file layout is one generic lambda that takes either a
 * FieldReader or a FieldWriter, so a single sequence of calls fixes the value order for both
 * loading and saving, and reordering a call changes the file format. writeAnalysis and
 * readAnalysis wrap a layout with the name rule, the own-file checks and, for the group and custom
 * kinds, the .gsp file of a qv::ReportGraph. The New functions build the states of a new analysis,
 * and ResetAnalysisGraph prepares the graph of a new group analysis.
 */
#include "AnalysisKinds.h"

#include "AnalysisFields.h"
#include "common/IniFile.h"
#include "common/files/FileOpen.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "common/report/ReportGraph.h"
#include "shell/FilterChoices.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// ---------------------------------------------------------------- layouts
// Each reads or writes one kind's values after the version line, in file order, with a
// FieldReader or a FieldWriter.

// Which values of the report-options block a kind reads only while the file has more.
struct OptionGuards
{
    // Guard for the five option check boxes; Guard::AtEnd lets a value be missing at the end of
    // the file, and Guard::Required makes its absence a fault.
    Guard checks;
    Guard texts;  // result group, graph title, bottom title
    Guard titles; // report title and subtitle
};
// Detail kinds: every value of the options block may be missing at the file's end, in line with
// their lists, which are all optional too.
constexpr OptionGuards DetailGuards{Guard::AtEnd, Guard::AtEnd, Guard::AtEnd};
// Summary kind: the check boxes and the first three texts may be missing at the end, but the
// report title and subtitle must be there.
constexpr OptionGuards SummaryGuards{Guard::AtEnd, Guard::AtEnd, Guard::Required};
// Graph kinds: all ten check-box and text values are required; only optionsEnd's values may be
// missing.
constexpr OptionGuards GraphKindGuards{Guard::Required, Guard::Required, Guard::Required};

// Messages number the boxes from 0, so the third one is named "report option check box 2".
template <class Io, class Options> void optionChecks(Io& io, Options& o, Guard guard)
{
    for (int i = 0; i < 5; ++i)
        io.number(o.chksummary[i], Width::Long, u"report option check box %1"_s.arg(i), guard);
}

// The order is result group, graph title, bottom title, report title, subtitle; the last two take
// the titles guard and the first three the texts guard.
template <class Io, class Options> void optionTexts(Io& io, Options& o, OptionGuards guards)
{
    io.text(o.txtResultGroup, u"the result group"_s, guards.texts);
    io.text(o.txtTitle, u"the graph title"_s, guards.texts);
    io.text(o.txtFootNote, u"the bottom title"_s, guards.texts);
    io.text(o.txtRptTitle, u"the report title"_s, guards.titles);
    io.text(o.txtSubTitle, u"the subtitle"_s, guards.titles);
}

// The group options and the logo line, read only while the file has more in every kind.
template <class Io, class Options> void optionsEnd(Io& io, Options& o)
{
    // Always AtEnd, whatever the kind's guards: a file ending before the universe options leaves
    // these and the logo absent.
    for (int i = 0; i < 2; ++i)
        io.number(o.optUniverse[i], Width::Integer, u"universe option %1"_s.arg(i), Guard::AtEnd);
    for (int i = 0; i < 3; ++i)
        io.number(o.optGroupData[i], Width::Integer, u"group data option %1"_s.arg(i), Guard::AtEnd);
    io.text(o.LogoPath, u"the logo"_s, Guard::AtEnd);
}

// The whole block in file order: 5 checks + 5 texts + 2 universe + 3 group data = 15 values, then
// the logo line.
template <class Io, class Options> void reportOptions(Io& io, Options& o, OptionGuards guards)
{
    optionChecks(io, o, guards.checks);
    optionTexts(io, o, guards);
    optionsEnd(io, o);
}

// Six values, all AtEnd: the three selected entries (From, To, day), then the three top entries in
// the same order.
template <class Io, class Lists> void detailLists(Io& io, Lists& l)
{
    io.number(l.fromIndex, Width::Integer, u"the hour \"From:\""_s, Guard::AtEnd);
    io.number(l.toIndex, Width::Integer, u"the hour \"To:\""_s, Guard::AtEnd);
    io.number(l.dayIndex, Width::Integer, u"the day"_s, Guard::AtEnd);
    io.number(l.fromTop, Width::Integer, u"the top of the hours \"From:\""_s, Guard::AtEnd);
    io.number(l.toTop, Width::Integer, u"the top of the hours \"To:\""_s, Guard::AtEnd);
    io.number(l.dayTop, Width::Integer, u"the top of the days"_s, Guard::AtEnd);
}

// The data items are the stored count n followed by at most n flags; the check-box labels start at
// 24 to match the indices of the controls they come from.
const auto detailActivity = [](auto& io, auto& s) {
    io.kind(s.kind);
    detailLists(io, s.lists);
    io.flags(s.dataItemCount, s.dataItems, u"the data items"_s);
    for (int i = 0; i < 3; ++i)
        io.number(s.chksummary[i], Width::Long, u"check box %1"_s.arg(24 + i), Guard::AtEnd);
    for (int i = 0; i < 4; ++i)
        io.number(s.optPeriod[i], Width::Integer, u"time interval option %1"_s.arg(i), Guard::AtEnd);
    reportOptions(io, s.options, DetailGuards);
};

// The same lists and options as detailActivity, without data items, check boxes or period options.
const auto detailApplications = [](auto& io, auto& s) {
    io.kind(s.kind);
    detailLists(io, s.lists);
    reportOptions(io, s.options, DetailGuards);
};

// The page values carry no guard, so a file ending anywhere in the page block fails.
const auto summaryActivity = [](auto& io, auto& s) {
    io.kind(s.kind);
    io.number(s.periodIndex, Width::Integer, u"the selected period"_s);
    io.number(s.periodTop, Width::Integer, u"the top of the periods"_s);
    io.flags(s.dataItems, u"the data items"_s);
    io.texts(s.periods, u"the selected periods"_s);
    // Labels 27 to 29 follow the control indices of this page's check boxes.
    for (int i = 0; i < 3; ++i)
        io.number(s.chksummary[i], Width::Long, u"check box %1"_s.arg(27 + i));
    for (int i = 0; i < 2; ++i)
        io.number(s.optStyle[i], Width::Integer, u"report style option %1"_s.arg(i));
    reportOptions(io, s.options, SummaryGuards);
};

// 25 × 20 = 500 texts, row by row; messages count from 1, so cells[2][4] is named "row 3, column
// 5".
template <class Io, class Cells> void definitionCells(Io& io, Cells& cells)
{
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 20; ++col)
            io.text(cells[row][col], u"the definition cell of row %1, column %2"_s.arg(row + 1).arg(col + 1));
}

// The group kinds: the definition grid stands between the option check boxes and the texts.
template <class Io, class State> void groupBody(Io& io, State& s)
{
    // The grid sits between the check boxes and the texts, which is why reportOptions cannot be
    // used here and its three parts are called one by one.
    io.kind(s.kind);
    io.texts(s.groups, u"the selected groups"_s);
    optionChecks(io, s.options, Guard::Required);
    definitionCells(io, s.cells);
    optionTexts(io, s.options, GraphKindGuards);
    optionsEnd(io, s.options);
}

// Its trailer follows the options' end values, so it is read only while the file has more.
const auto groupActivity = [](auto& io, auto& s) {
    groupBody(io, s);
    io.number(s.chkFrequency, Width::Long, u"the frequency graph"_s, Guard::AtEnd);
    io.text(s.txtResolution, u"the resolution"_s, Guard::AtEnd);
};

// Its trailer is the two time series options, also optional at the end.
const auto groupTime = [](auto& io, auto& s) {
    groupBody(io, s);
    for (int i = 0; i < 2; ++i)
        io.number(s.optTime[i], Width::Integer, u"time series option %1"_s.arg(i), Guard::AtEnd);
};

// Four required values: the From choice's selected and top entries, then the To choice's.
template <class Io, class Choice> void dateChoices(Io& io, Choice& from, Choice& to)
{
    io.number(from.ListIndex, Width::Integer, u"the date \"From:\""_s);
    io.number(from.TopIndex, Width::Integer, u"the top of the dates \"From:\""_s);
    io.number(to.ListIndex, Width::Integer, u"the date \"To:\""_s);
    io.number(to.TopIndex, Width::Integer, u"the top of the dates \"To:\""_s);
}

// The output pair is stored "Graph" first: index 1 is read or written before index 0.
const auto customPosture = [](auto& io, auto& s) {
    io.kind(s.kind);
    io.texts(s.groups, u"the chosen groups"_s);
    dateChoices(io, s.from, s.to);
    for (int i = 0; i < 4; ++i)
        io.number(s.optCustPostSort[i], Width::Integer, u"sort option %1"_s.arg(i));
    io.number(s.optCustPostReport[1], Width::Integer, u"the output \"Graph\""_s);
    io.number(s.optCustPostReport[0], Width::Integer, u"the output \"Report\""_s);
    io.number(s.chkCustPostFilter, Width::Long, u"the filter switch"_s);
    // The filter comparison is handled with the FilterOperators list rather than as a plain text
    // or number.
    io.choice(s.listCustPostFilter, FilterOperators, u"the filter comparison"_s);
    io.text(s.txtCustPostFilter, u"the filter value"_s);
    reportOptions(io, s.options, GraphKindGuards);
};

// As for posture, but with three style options and a filter type choice before the comparison.
const auto customDiscomfort = [](auto& io, auto& s) {
    io.kind(s.kind);
    io.texts(s.groups, u"the chosen groups"_s);
    dateChoices(io, s.from, s.to);
    for (int i = 0; i < 3; ++i)
        io.number(s.optCustDistSort[i], Width::Integer, u"analysis style option %1"_s.arg(i));
    io.number(s.optCustDisReport[1], Width::Integer, u"the output \"Graph\""_s);
    io.number(s.optCustDisReport[0], Width::Integer, u"the output \"Report\""_s);
    io.number(s.chkCustDisFilter, Width::Long, u"the filter switch"_s);
    io.choice(s.listCustDisFilterType, DiscomfortFilterTypes, u"the filter type"_s);
    io.choice(s.listCustDisFilter, FilterOperators, u"the filter comparison"_s);
    io.text(s.txtCustDisFilter, u"the filter value"_s);
    reportOptions(io, s.options, GraphKindGuards);
};

// ---------------------------------------------------------------- files

template <class State, class Layout>
FileStatus writeAnalysis(const QString& netFolder, const QString& name, const State& state, Layout layout,
                         const qv::ReportGraph* graph, const qv::SiteDatabases& site)
{
    // The name rule runs first, so a bad name fails before any value is laid out.
    const FileResult<QString> path = AnalysisFilePath(netFolder, name);
    if (!path)
        return path.status();
    // The whole state is laid out in memory first; a text holding a quote or a line break, or a
    // missing required value, returns here with both files untouched.
    FieldWriter writer;
    layout(writer, state);
    if (!writer.status())
        return writer.status();
    // Without a graph an empty path stands in the list and is skipped by the check below.
    const FileResult<QString> graphPath =
        graph ? AnalysisGraphPath(netFolder, name) : FileResult<QString>(QString());
    if (!graphPath)
        return graphPath.status();
    // What stands at either name is looked at before anything is written, so that a refusal of the
    // analysis file leaves the graph file as it was too.
    for (const QString& file : {*graphPath, *path}) {
        // The graph file comes first in the list; a refusal of either name is reported as
        // WriteFailed with checkOwnFile's message.
        if (const qv::Status refused = file.isEmpty() ? qv::Status() : qv::checkOwnFile(file, site); !refused)
            return FileStatus::failure(FileFault::WriteFailed, refused.error());
    }
    // The .gsp is written before the .RPT, through an IniFile bounded by qv::GraphFileBound and
    // checked as the site's own file.
    if (graph) {
        if (const qv::Status saved = graph->save(qv::IniFile(*graphPath, qv::GraphFileBound).ownFile(site)); !saved)
            return FileStatus::failure(FileFault::WriteFailed, saved.error());
    }
    // The analysis file's save status becomes the result.
    return writer.save(*path, site);
}

template <class State, class Layout>
FileResult<State> readAnalysis(const QString& netFolder, const QString& name, Layout layout,
                               qv::ReportGraph* graph)
{
    // The resolved path, success or failure, goes to FieldReader::open, and any failure comes back
    // as the reader's status.
    FileResult<FieldReader> reader = FieldReader::open(AnalysisFilePath(netFolder, name));
    if (!reader)
        return reader.status();
    // The state starts from its defaults, so a value behind the file's end keeps its default
    // (optional values stay absent).
    State state;
    layout(reader.value(), state);
    // Any fault in the layout returns before the graph is touched.
    if (!reader->status())
        return reader->status();
    if (graph) {
        // The graph's settings change only once the analysis file has been read whole.
        const FileResult<QString> graphPath = AnalysisGraphPath(netFolder, name);
        if (!graphPath)
            return graphPath.status();
        // With nothing at the graph file's name the graph stays as it is; anything else there is
        // read, and what is no file is refused in the reader's words.
        if (!qv::lookAtName(*graphPath).nothing()) {
            if (const qv::Status loaded = graph->load(*graphPath); !loaded)
                return FileStatus::failure(FileFault::Unreadable, loaded.error());
            // After each load, seriesStyle is set to 1, the same value ResetAnalysisGraph gives a
            // new graph.
            qv::ReportGraph::Style style = graph->style();
            style.seriesStyle = 1;
            graph->setStyle(style);
        }
    }
    return state;
}

} // namespace

// The log-file kinds pass no graph, so only the .RPT is written.
FileStatus WriteDetailActivity(const QString& netFolder, const QString& name,
                               const DetailActivityState& state, const qv::SiteDatabases& site)
{
    return writeAnalysis(netFolder, name, state, detailActivity, nullptr, site);
}

// No graph is passed, so reading stops after the .RPT.
FileResult<DetailActivityState> ReadDetailActivity(const QString& netFolder, const QString& name)
{
    return readAnalysis<DetailActivityState>(netFolder, name, detailActivity, nullptr);
}

FileStatus WriteDetailApplications(const QString& netFolder, const QString& name,
                                   const DetailApplicationsState& state, const qv::SiteDatabases& site)
{
    return writeAnalysis(netFolder, name, state, detailApplications, nullptr, site);
}

FileResult<DetailApplicationsState> ReadDetailApplications(const QString& netFolder, const QString& name)
{
    return readAnalysis<DetailApplicationsState>(netFolder, name, detailApplications, nullptr);
}

FileStatus WriteSummaryActivity(const QString& netFolder, const QString& name,
                                const SummaryActivityState& state, const qv::SiteDatabases& site)
{
    return writeAnalysis(netFolder, name, state, summaryActivity, nullptr, site);
}

FileResult<SummaryActivityState> ReadSummaryActivity(const QString& netFolder, const QString& name)
{
    return readAnalysis<SummaryActivityState>(netFolder, name, summaryActivity, nullptr);
}

// The group and custom kinds pass their graph, so the .gsp is checked and saved with the analysis.
FileStatus WriteGroupActivity(const QString& netFolder, const QString& name, const GroupActivityState& state,
                              const qv::ReportGraph& graph, const qv::SiteDatabases& site)
{
    return writeAnalysis(netFolder, name, state, groupActivity, &graph, site);
}

// The graph is passed by reference and changes only after the whole .RPT has been read.
FileResult<GroupActivityState> ReadGroupActivity(const QString& netFolder, const QString& name,
                                                 qv::ReportGraph& graph)
{
    return readAnalysis<GroupActivityState>(netFolder, name, groupActivity, &graph);
}

FileStatus WriteGroupTime(const QString& netFolder, const QString& name, const GroupTimeState& state,
                          const qv::ReportGraph& graph, const qv::SiteDatabases& site)
{
    return writeAnalysis(netFolder, name, state, groupTime, &graph, site);
}

FileResult<GroupTimeState> ReadGroupTime(const QString& netFolder, const QString& name,
                                         qv::ReportGraph& graph)
{
    return readAnalysis<GroupTimeState>(netFolder, name, groupTime, &graph);
}

FileStatus WriteCustomPosture(const QString& netFolder, const QString& name, const PostureState& state,
                              const qv::ReportGraph& graph, const qv::SiteDatabases& site)
{
    return writeAnalysis(netFolder, name, state, customPosture, &graph, site);
}

FileResult<PostureState> ReadCustomPosture(const QString& netFolder, const QString& name,
                                           qv::ReportGraph& graph)
{
    return readAnalysis<PostureState>(netFolder, name, customPosture, &graph);
}

FileStatus WriteCustomDiscomfort(const QString& netFolder, const QString& name, const DiscomfortState& state,
                                 const qv::ReportGraph& graph, const qv::SiteDatabases& site)
{
    return writeAnalysis(netFolder, name, state, customDiscomfort, &graph, site);
}

FileResult<DiscomfortState> ReadCustomDiscomfort(const QString& netFolder, const QString& name,
                                                 qv::ReportGraph& graph)
{
    return readAnalysis<DiscomfortState>(netFolder, name, customDiscomfort, &graph);
}

// ---------------------------------------------------------------- new analyses

namespace {

// Every check box and option is 0 (not chosen) and every text is empty, except the graph title and
// the bottom title (reportCompany).
ReportOptionsState newOptions(const QString& graphTitle, const QString& reportCompany)
{
    ReportOptionsState o;
    o.chksummary = {0, 0, 0, 0, 0};
    o.txtResultGroup = QString();
    o.txtTitle = graphTitle;
    o.txtFootNote = reportCompany;
    o.txtRptTitle = QString();
    o.txtSubTitle = QString();
    o.optUniverse = {0, 0};
    o.optGroupData = {0, 0, 0};
    o.LogoPath = QString();
    return o;
}

// All five check boxes are chosen (-1) and the first group-data option is set. Exactly one
// universe option is set: usersFromFirstGroup true gives {0, -1}, false gives {-1, 0}.
ReportOptionsState newGroupOptions(const QString& graphTitle, const QString& reportCompany,
                                   bool usersFromFirstGroup)
{
    ReportOptionsState o = newOptions(graphTitle, reportCompany);
    o.chksummary = {-1, -1, -1, -1, -1};
    o.optUniverse = {usersFromFirstGroup ? 0 : -1, usersFromFirstGroup ? -1 : 0};
    o.optGroupData = {-1, 0, 0};
    return o;
}

} // namespace

// The lists are From 0, To 23, day 0, all tops 0. Every data item is selected: a count of 4 gives
// {-1, -1, -1, -1}, and dataItemCount keeps that 4.
DetailActivityState NewDetailActivity(int dataItemCount, const QString& reportCompany)
{
    DetailActivityState s;
    s.lists = {0, 23, 0, 0, 0, 0};
    s.dataItemCount = dataItemCount;
    s.dataItems = QList<int>(dataItemCount, -1);
    s.chksummary = {-1, -1, -1};
    s.optPeriod = {-1, 0, 0, 0};
    s.options = newOptions(u"Analysis Graph"_s, reportCompany);
    return s;
}

// Only the lists and the options: this kind has no data items or page check boxes.
DetailApplicationsState NewDetailApplications(const QString& reportCompany)
{
    DetailApplicationsState s;
    s.lists = {0, 23, 0, 0, 0, 0};
    s.options = newOptions(u"Analysis Graph"_s, reportCompany);
    return s;
}

// No count is stored for this kind, only the flags; periodIndex 0 replaces the struct's default of
// -1.
SummaryActivityState NewSummaryActivity(int dataItemCount, const QString& reportCompany)
{
    SummaryActivityState s;
    s.periodIndex = 0;
    s.periodTop = 0;
    s.dataItems = QList<int>(dataItemCount, -1);
    s.chksummary = {-1, -1, -1};
    s.optStyle = {0, -1};
    s.options = newOptions(u"Analysis Graph"_s, reportCompany);
    return s;
}

// Group activity takes the users from the first group, starts with the frequency graph off and a
// resolution text of "10".
GroupActivityState NewGroupActivity(const QString& reportCompany)
{
    GroupActivityState s;
    s.options = newGroupOptions(u"Analysis Graph"_s, reportCompany, true);
    s.chkFrequency = 0;
    s.txtResolution = u"10"_s;
    return s;
}

// The time series takes the second universe option and the first time option.
GroupTimeState NewGroupTime(const QString& reportCompany)
{
    GroupTimeState s;
    s.options = newGroupOptions(u"Time Series Analysis Graph"_s, reportCompany, false);
    s.optTime = {-1, 0};
    return s;
}

FileStatus ResetAnalysisGraph(qv::ReportGraph& graph, const QString& programDir, bool timeSeries)
{
    // Default.gsp is looked for in the program folder through localPath and resolvePath.
    const QString path = qv::resolvePath(qv::localPath(programDir) + u"/Default.gsp"_s);
    FileStatus result;
    // A failed load is only recorded: the fixed settings below are still applied and the failure
    // is returned at the end.
    if (!qv::lookAtName(path).nothing()) {
        if (const qv::Status loaded = graph.load(path); !loaded)
            result = FileStatus::failure(FileFault::Unreadable, loaded.error());
    }
    // Only the time series forces a line graph; group activity keeps the type that Default.gsp or
    // the graph already had.
    if (timeSeries)
        graph.setType(qv::ReportGraph::Line);
    qv::ReportGraph::Style style = graph.style();
    style.gridLines = qv::ReportGraph::HorizontalGridLines;
    style.legendShown = true;
    style.pointLabelsShown = true;
    style.seriesStyle = 1;
    graph.setStyle(style);
    return result;
}

} // namespace pellaxis
