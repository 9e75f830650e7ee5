/*
 * Drives the group reports from the editor. GenerateGroupReport reads a request from the
 * definition grids, the options and the program state, then runs the chosen builder on a worker
 * thread through RunGroupBuild into a local grid and graph. It moves the result into the editor's
 * viewer only after the build has returned, so a stopped build leaves the previous report in
 * place. Progress from the worker is posted through a throttle to the window's thread. The
 * remaining functions fill both grids' date choices and open the group editor modally.
 */
#include "GroupGenerators.h"

#include "GroupActivityReport.h"
#include "GroupReportFrame.h"
#include "GroupTimeSeries.h"
#include "common/Dates.h"
#include "common/ProgressThrottle.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/ui/frmMessage.h"
#include "frmGroups.h"
#include "logreports/DatabaseDates.h"
#include "shell/BusyMessage.h"
#include "shell/DateNames.h"
#include "shell/DefinitionGrid.h"
#include "shell/DefinitionGrids.h"
#include "shell/StartUp.h"
#include "shell/frmOptions.h"
#include "shell/frmPellaxis.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QThread>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// The graph a worker built, copied into the editor's graph on the window's thread.
void copyGraph(const qv::ReportGraph& from, qv::ReportGraph& to)
{
    // Clearing first matters because only the source's present values are set below, so a point
    // without a value stays empty instead of keeping an old one.
    to.resetData();
    to.setTitle(from.title());
    to.setBottomTitle(from.bottomTitle());
    to.setType(from.type());
    to.setStyle(from.style());
    to.setSetCount(from.setCount());
    to.setPointCount(from.pointCount());
    // Points and sets are numbered from 1.
    for (int p = 1; p <= from.pointCount(); ++p)
        to.setPointLabel(p, from.pointLabel(p));
    for (int s = 1; s <= from.setCount(); ++s) {
        to.setLegend(s, from.legend(s));
        for (int p = 1; p <= from.pointCount(); ++p) {
            // An absent value in the source is skipped, not written as 0.
            if (const auto v = from.value(s, p))
                to.setValue(s, p, *v);
        }
    }
}

} // namespace

RunResult GenerateGroupReport(frmPellaxis& editor, GroupReportKind kind, GroupBuilder builder)
{
    ProgramState& state = editor.program();
    const QString building = u"Building"_s + state.StatusReportName + u" report..."_s;
    // The text is looked up only while a language is active; otherwise the English text is used as
    // built.
    QString busy = state.language.active() ? state.text(186, building) : building;
    editor.ShowBusyMessage(busy);
    GroupReportRequest request = ReadGroupReportRequest(editor, kind);
    // The build polls this flag, and it is read again after the run to tell a stopped build from a
    // finished one.
    request.stop = state.Build.stopFlag();

    // The builder writes into these local objects, so the editor's viewer is untouched until the
    // outcome is known.
    qv::ReportGrid grid;
    qv::ReportGraph graph;
    qv::ResetReportViewer(grid, 1500, GroupViewerColumns);
    const GroupReportOutcome outcome =
        RunGroupBuild(builder, request, grid, graph, [](int percent) { qv::SetWaitProgress(percent); });

    // A stopped build keeps nothing: the viewer keeps the previous report.
    if (request.stopRequested())
        return RunResult::cancelled();
    // This happens before the status check, so a failed build still shows its report as far as it
    // got.
    editor.viewerGrid().swapContent(grid);
    editor.viewerGrid().setActiveCell(1, 4);
    // Without a built graph the viewer graph keeps what it had.
    if (outcome.graphBuilt) {
        copyGraph(graph, editor.viewerGraph());
        editor.viewerGraph().draw();
    }
    // The name box is emptied and the group lists are reloaded so that the newly written group
    // appears in them.
    if (outcome.resultGroupWritten) {
        editor.options().txtResultGroup->clear();
        editor.definitionGrids().LoadGroupLists();
    }
    if (!outcome.status)
        return RunResult::failed(outcome.message(), outcome.status.details());
    // Told over the finished report: the columns left out, then a preview not saved.
    RunResult result;
    if (!outcome.warnings.isEmpty())
        result.warnings.append(outcome.warnings.join(QChar(13)));
    if (!outcome.preview)
        result.previewNotSaved(outcome.preview.error());
    return result;
}

GroupReportRequest ReadGroupReportRequest(frmPellaxis& editor, GroupReportKind kind)
{
    GroupReportRequest r;
    DefinitionGrids& grids = editor.definitionGrids();
    const DefinitionGrid& grid = kind == GroupReportKind::Activity ? grids.dataGrid() : grids.timeGrid();
    for (int c = 1; c <= GroupReportRequest::Columns; ++c) {
        // Request columns are indexed from 0, and grid columns from 1.
        DefinitionColumnCells& cells = r.columns[size_t(c - 1)];
        cells.cells = grid.column(c);
        // The choice rows' list positions are stored beside the cell texts; readReportColumns uses
        // them for the dictionary entry, the hour bounds and a time series' days.
        cells.itemPosition = grid.listPosition(c, DefinitionGrid::DataItemRow);
        cells.fromHourPosition = grid.listPosition(c, DefinitionGrid::TimeFromRow);
        cells.toHourPosition = grid.listPosition(c, DefinitionGrid::TimeToRow);
        cells.dateFromPosition = grid.listPosition(c, DefinitionGrid::DateFromRow);
        cells.dateToPosition = grid.listPosition(c, DefinitionGrid::DateToRow);
    }
    const DataItemDictionary& dictionary = grids.dictionary();
    // Entries keep the dictionary's order, so a data-item position k (counted from 1) picks entry
    // k - 1.
    for (int i = 0; i < dictionary.count; ++i)
        r.dictionary.append({dictionary.DataItemColumn[size_t(i)], dictionary.DataItemCondition[size_t(i)]});
    for (const QString& day : grid.choices(DefinitionGrid::DateFromRow))
        r.allDbDates.append(databaseDay(day).value_or(0));
    for (int i = 0; i < editor.listGroup[1]->count(); ++i)
        r.groups.append(editor.listGroup[1]->item(i)->text());

    frmOptions& o = editor.options();
    r.showMembers = o.chksummary[0]->isChecked();
    r.showFailing = o.chksummary[1]->isChecked();
    r.graph = o.chksummary[2]->isChecked();
    r.boldHeaders = o.chksummary[3]->isChecked();
    r.showLogo = o.chksummary[4]->isChecked();
    r.universeGroups = o.optUniverse[0]->isChecked();
    // 1 or 2 for the second or third option; 0 otherwise.
    r.groupData = o.optGroupData[1]->isChecked() ? 1 : o.optGroupData[2]->isChecked() ? 2 : 0;
    r.frequency = o.chkFrequency->isChecked();
    r.resolution = o.txtResolution->text();
    // The time series writes no result group.
    r.resultGroup = kind == GroupReportKind::Activity ? o.txtResultGroup->text() : QString();
    r.reportTitle = o.txtRptTitle->text();
    r.subTitle = o.txtSubTitle->text();
    r.graphTitle = o.txtTitle->text();
    r.footNote = o.txtFootNote->text();

    const ProgramState& state = editor.program();
    r.netDir = state.netFolder();
    r.reportName = state.ReportName;
    r.site = siteDatabases(state);
    r.statusReportName = state.StatusReportName;
    r.logoPath = state.LogoPath;
    r.userName = state.ReportUserName;
    r.company = state.ReportCompany;
    r.language = state.language;
    // The print date is fixed when the request is read, not when the build ends.
    r.printDate = qv::formatDateWith(QDate::currentDate(), state.LongDateFormat);
    const qv::Language language = state.language;
    // The language is captured by value, so the worker never reads the program state.
    r.translateDateNames = [language](const QString& text) { return TranslateDateNames(text, language); };
    return r;
}

GroupReportOutcome RunGroupBuild(GroupBuilder builder, const GroupReportRequest& request,
                                 qv::ReportGrid& grid, qv::ReportGraph& graph, const GroupProgress& progress)
{
    GroupReportOutcome outcome;
    // Lives on this thread: progress reaches the window at most every qv::ProgressIntervalMs.
    qv::ThrottledProgress receiver;
    // This runs on the worker. post hands the percentage to the receiver on this thread, and
    // nothing is posted when no callback was given.
    const GroupProgress report = [&receiver, progress](int percent) {
        if (progress)
            receiver.post(0, [progress, percent] { progress(percent); });
    };
    std::unique_ptr<QThread> worker(
        QThread::create([&] { outcome = builder(request, grid, graph, report); }));
    // The local event loop keeps the window handling events, including the posted progress, while
    // the worker runs; the thread's finished signal quits it.
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // wait ensures the thread has fully ended before outcome is read and the thread object is
    // destroyed.
    worker->wait();
    // Progress still held back by the throttle is delivered before returning.
    receiver.flush();
    return outcome;
}

RunResult GenerateReportSQL(frmPellaxis& editor)
{
    return GenerateGroupReport(editor, GroupReportKind::Activity, BuildSQLReport);
}

RunResult GenerateReportSQLT(frmPellaxis& editor)
{
    return GenerateGroupReport(editor, GroupReportKind::TimeSeries, BuildSQLTReport);
}

void SetDatabaseDateChoices(DefinitionGrid& spreadData, DefinitionGrid& spreadTime, const QString& choices)
{
    // Both grids get the same list for both date rows.
    for (DefinitionGrid* grid : {&spreadData, &spreadTime}) {
        grid->setChoiceList(DefinitionGrid::DateFromRow, choices);
        grid->setChoiceList(DefinitionGrid::DateToRow, choices);
    }
}

void LoadGroupDateChoices(frmPellaxis& editor)
{
    const DatabaseDates dates =
        LoadDatabaseDates(editor.program().netFolder(), editor.lblSubDir->text(), DateTexts::english());
    SetDatabaseDateChoices(editor.definitionGrids().dataGrid(), editor.definitionGrids().timeGrid(),
                           dates.dateChoiceList);
}

void ShowGroups(frmPellaxis& editor)
{
    const ProgramState& state = editor.program();
    GroupEditorContext context;
    context.netDir = state.netFolder();
    context.masterPath = masterDatabasePath(state);
    context.site = siteDatabases(state);
    context.language = state.language;
    context.prompter = editor.context().prompter;
    // The callback captures the editor by reference, which holds because the dialog is local and
    // modal.
    context.groupCreated = [&editor] { editor.definitionGrids().LoadGroupLists(); };
    frmGroups groups(std::move(context), &editor);
    // exec blocks until the dialog is closed.
    groups.exec();
}

} // namespace pellaxis
