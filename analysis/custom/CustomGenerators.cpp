/*
 * Registers the four additional analysis generators and the background reading of the system-usage
 * date lists. Each generator copies its page's controls and the options window into a request,
 * then passes a build callback to generate(). generate() shows the busy window, resets the viewer,
 * runs the build with throttled progress, reloads the group lists when a result group was written,
 * and turns the status into a RunResult. The two system-usage generators first wait for the
 * SystemDatesLoader that loadSystemDates started, which they find as a child of the editor, so
 * that date lists 4 and 5 are filled before the chosen days are read.
 */
#include "CustomGenerators.h"

#include "DiscomfortReport.h"
#include "PostureReport.h"
#include "SystemDates.h"
#include "SystemUsageReports.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/ui/frmMessage.h"
#include "shell/AnalysisServices.h"
#include "shell/DateNames.h"
#include "shell/DefinitionGrids.h"
#include "shell/StartUp.h"
#include "shell/frmOptions.h"
#include "shell/frmPellaxis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QThread>
#include <memory>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// The system-usage date lists, read on a worker thread from start-up on and put into the lists
// on the window's thread when the reading is done.
class SystemDatesLoader : public QObject
{
    Q_OBJECT

public:
    // The loader is parented to the editor, so findChild can find it and it is deleted along with
    // the editor.
    explicit SystemDatesLoader(frmPellaxis& editor) : QObject(&editor), m_editor(editor) {}
    // The reading ends before the editor goes; its lists are not filled then.
    ~SystemDatesLoader() override
    {
        // m_thread is cleared in fill, so the destructor waits only when the reading has not yet
        // been delivered. This keeps the worker from running on after its owner is gone.
        if (m_thread)
            m_thread->wait();
    }

    void start()
    {
        // Everything the worker needs is copied here on the window's thread, so the thread reads
        // no editor state. The shared result outlives whichever of the thread or the loader ends
        // first.
        const QString netDir = m_editor.program().netFolder();
        const qv::SiteDatabases site = siteDatabases(m_editor.program());
        const QDateTime now = QDateTime::currentDateTime();
        auto result = std::make_shared<SystemDates>();
        m_thread =
            QThread::create([netDir, now, site, result] { *result = LoadSystemDates(netDir, now, site); });
        // Because the loader is the context object, fill runs on the loader's thread, and it does
        // not run at all once the loader has been deleted.
        connect(m_thread, &QThread::finished, this, [this, result] { fill(*result); });
        // The thread object deletes itself after it finishes; nothing else owns it.
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        m_thread->start();
    }

    bool filled() const { return m_filled; }

    // Waits (letting window events run) until the lists are filled.
    void wait()
    {
        // This returns at once when the lists are already filled. Otherwise a nested event loop
        // runs until listsFilled, which lets the queued fill be delivered while waiting.
        if (m_filled)
            return;
        QEventLoop loop;
        connect(this, &SystemDatesLoader::listsFilled, &loop, &QEventLoop::quit);
        loop.exec();
    }

Q_SIGNALS:
    void listsFilled();

private:
    void fill(const SystemDates& dates)
    {
        // Lists 4 and 5 are the first-day and last-day lists that systemRequest reads. Both get
        // the same entries, with the last entry selected.
        for (const int list : {4, 5}) {
            m_editor.listDateRange[size_t(list)]->addItems(dates.entries);
            m_editor.listDateRange[size_t(list)]->setCurrentRow(
                m_editor.listDateRange[size_t(list)]->count() - 1);
        }
        m_filled = true;
        m_thread = nullptr;
        Q_EMIT listsFilled();
    }

    frmPellaxis& m_editor;
    QThread* m_thread = nullptr;
    bool m_filled = false;
};

QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Returns 0 when no item is current or the current item is not selected. Otherwise it returns the
// key that systemDateKey gives for the item's text.
int chosenDay(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? systemDateKey(item->text()) : 0;
}

// Returns the index of the first checked button, or -1 when none is checked. Callers map -1 to
// their own default.
template <size_t N> int chosenOption(const std::array<QRadioButton*, N>& options)
{
    for (size_t i = 0; i < N; ++i) {
        if (options[i]->isChecked())
            return int(i);
    }
    return -1;
}

// This is called once per build, so printDate is the time of that build. The language is copied
// into the translator lambda, which therefore does not refer back to state.
CustomFrameOptions frameOptions(frmPellaxis& editor, const QListWidget* chosenGroups)
{
    const ProgramState& state = editor.program();
    const frmOptions& options = editor.options();
    CustomFrameOptions o;
    o.groups = listTexts(chosenGroups);
    o.reportTitle = options.txtRptTitle->text();
    o.subTitle = options.txtSubTitle->text();
    o.resultGroup = options.txtResultGroup->text().trimmed();
    o.boldHeaders = options.chksummary[3]->isChecked();
    o.showLogo = options.chksummary[4]->isChecked();
    o.logoPath = state.LogoPath;
    o.netDir = state.netFolder();
    o.reportName = state.ReportName;
    o.site = siteDatabases(state);
    o.userName = state.ReportUserName;
    o.company = state.ReportCompany;
    o.language = state.language;
    o.printDate = qv::formatWith(QDateTime::currentDateTime(), state.LongDateFormat);
    const qv::Language language = state.language;
    o.translateDateNames = [language](const QString& text) { return TranslateDateNames(text, language); };
    return o;
}

// The generators' common steps: the busy text, the empty viewer, the build, the active cell, the
// group lists after a result group was written, and how the run ended: a report whose preview
// could not be saved is shown all the same, with the reason.
RunResult generate(frmPellaxis& editor,
                   const std::function<qv::Status(const CustomProgress&, CustomRun& run)>& build)
{
    ProgramState& state = editor.program();
    // Without an active language, the report name is appended directly after "Building" with no
    // space added.
    QString busy = state.language.active() ? state.text(186, QString())
                                           : u"Building"_s + state.StatusReportName + u" report..."_s;
    editor.ShowBusyMessage(busy);
    // A close that came while the busy window appeared ends the program before anything is built.
    if (state.Build.stopRequested())
        return RunResult::cancelled();
    qv::ResetReportViewer(editor.viewerGrid(), 1500, 23);
    CustomRun run;
    // The bar takes every step (the check of a large survey file's pages too), and the window is
    // painted meanwhile.
    const qv::Status built = build(qv::throttledWaitProgress(), run);
    // The active cell and the group lists are updated even when the build failed, because a result
    // group may have been written before the failure.
    editor.viewerGrid().setActiveCell(1, 4);
    if (run.resultGroupWritten)
        editor.definitionGrids().LoadGroupLists();
    // A failed build returns its error and details. A preview that could not be saved does not
    // fail the run: it is recorded with previewNotSaved, and the build's notice becomes a warning.
    if (!built)
        return RunResult::failed(built.error(), built.details());
    RunResult result;
    if (!run.notice.isEmpty())
        result.warnings.append(run.notice);
    if (!run.preview)
        result.previewNotSaved(run.preview.error());
    return result;
}

RunResult GenerateReportCustomPosture(frmPellaxis& editor)
{
    frmOptions& options = editor.options();
    PostureRequest request;
    // The second report option means a graph. The options box chksummary[2] is set to match, and
    // the title goes through postureGraphTitle only for a graph.
    request.graph = editor.optCustPostReport[1]->isChecked();
    options.chksummary[2]->setChecked(request.graph);
    if (request.graph)
        options.txtTitle->setText(postureGraphTitle(options.txtTitle->text()));
    request.options = frameOptions(editor, editor.listGroup[5]);
    request.fromDay = chosenDay(editor.listDateRange[0]);
    request.toDay = chosenDay(editor.listDateRange[1]);
    const int sort = chosenOption(editor.optCustPostSort);
    // Sort buttons 0 to 3 map to columns 2, 4, 5 and 6, and no checked button gives 0; for
    // example, the third button gives column 5.
    request.sortColumn = sort < 0 ? 0 : std::array{2, 4, 5, 6}[size_t(sort)];
    request.filter = editor.chkCustPostFilter->isChecked();
    request.filterOp = editor.listCustPostFilter->currentText();
    request.threshold = editor.txtCustPostFilter->text();
    request.failShow = options.chksummary[1]->isChecked();
    request.graphTitle = options.txtTitle->text();
    request.graphBottomTitle = options.txtFootNote->text();
    // The lambda captures request and editor by reference. generate calls it before it returns, so
    // both are still alive when it runs.
    return generate(editor, [&](const CustomProgress& progress, CustomRun& run) {
        return BuildCustomPosture(request, editor.viewerGrid(), editor.viewerGraph(), progress, &run);
    });
}

RunResult GenerateReportCustomDiscomfort(frmPellaxis& editor)
{
    const frmOptions& options = editor.options();
    DiscomfortRequest request;
    request.options = frameOptions(editor, editor.listGroup[10]);
    // The from-day comes from list 7 and the to-day from list 6.
    request.fromDay = chosenDay(editor.listDateRange[7]);
    request.toDay = chosenDay(editor.listDateRange[6]);
    // When no style button is checked, the style is 0, the same as choosing the first button.
    request.style = DiscomfortStyle(std::max(0, chosenOption(editor.optCustDistSort)));
    request.filter = editor.chkCustDisFilter->isChecked();
    request.filterType = editor.listCustDisFilterType->currentText();
    request.filterOp = editor.listCustDisFilter->currentText();
    request.filterValue = editor.txtCustDisFilter->text();
    request.graph = editor.optCustDisReport[1]->isChecked();
    request.graphTitle = options.txtTitle->text();
    request.graphBottomTitle = options.txtFootNote->text();
    return generate(editor, [&](const CustomProgress& progress, CustomRun& run) {
        return BuildCustomDiscomfort(request, editor.viewerGrid(), editor.viewerGraph(), progress, &run);
    });
}

SystemUsageRequest systemRequest(frmPellaxis& editor)
{
    // When the loader is still reading, this shows a busy message and waits. Without a loader, the
    // lists are read as they stand.
    if (auto* loader = editor.findChild<SystemDatesLoader*>(); loader && !loader->filled()) {
        QString busy = u"Reading the dates of the users' logs...*"_s;
        editor.ShowBusyMessage(busy);
        loader->wait();
    }
    SystemUsageRequest request;
    request.options = frameOptions(editor, editor.listGroup[9]);
    request.firstDay = chosenDay(editor.listDateRange[4]);
    request.lastDay = chosenDay(editor.listDateRange[5]);
    const int active = chosenOption(editor.optActive);
    // When no activity button is checked, the filter is Active. Sort button i maps to
    // DeploymentSort(i + 1), so the first button gives 1, and no checked button gives None.
    request.filter = active < 0 ? ActiveFilter::Active : ActiveFilter(active);
    const int sort = chosenOption(editor.optCustPaceReport);
    request.sort = sort < 0 ? DeploymentSort::None : DeploymentSort(sort + 1);
    return request;
}

RunResult GenerateReportCustomSystem(frmPellaxis& editor)
{
    const SystemUsageRequest request = systemRequest(editor);
    return generate(editor, [&](const CustomProgress& progress, CustomRun& run) {
        return BuildCustomSystem(request, editor.viewerGrid(), progress, &run);
    });
}

RunResult GenerateReportCustomSystemNew(frmPellaxis& editor)
{
    const SystemUsageRequest request = systemRequest(editor);
    return generate(editor, [&](const CustomProgress& progress, CustomRun& run) {
        return BuildCustomSystemNew(request, editor.viewerGrid(), progress, &run);
    });
}

} // namespace

// loadSystemDates creates a loader owned by the editor and starts its reading. Each call creates
// another loader, and each loader adds its entries to lists 4 and 5 again.
void addCustomAnalyses(AnalysisServices& services)
{
    services.generators[Generator::CustomPosture] = GenerateReportCustomPosture;
    services.generators[Generator::CustomDiscomfort] = GenerateReportCustomDiscomfort;
    services.generators[Generator::CustomSystem] = GenerateReportCustomSystem;
    services.generators[Generator::CustomSystemNew] = GenerateReportCustomSystemNew;
    services.loadSystemDates = [](frmPellaxis& editor) { (new SystemDatesLoader(editor))->start(); };
}

} // namespace pellaxis

#include "CustomGenerators.moc"
