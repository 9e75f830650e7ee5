/*
 * The analysis manager window. It has a name field over a list for saved analyses and another for
 * batches, the operation buttons, and a samples page that previews the chosen analysis as a grid
 * or a graph. Form_Load fills both lists from the network folder while ManagerLoading holds
 * previews back, then shows the window and the first preview. Every change of the analysis name
 * runs UpdateReport, which reads a preview again only when its file changed, and CleanControls,
 * which enables buttons and words labels. Keys typed into the name fields pass through
 * eventFilter, which keeps the name length in bounds. Closing ends the whole program; it is
 * ignored during a batch, and during a build it first asks the build to stop.
 */
#include "frmManager.h"

#include "SimpleCombo.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/RestoreMarker.h"
#include "common/report/GraphPrinter.h"
#include "common/report/GraphView.h"
#include "common/report/GridExport.h"
#include "common/report/GridFile.h"
#include "common/report/GridPrinter.h"
#include "common/report/GridView.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/ui/frmMessage.h"
#include "shell/BusyMessage.h"
#include "shell/ExportName.h"
#include "shell/StartUp.h"
#include "shell/frmPellaxis.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

const QString Caption = u"Morlaine Analyzer"_s;
const QString PrintJobName = u"Morlaine Analyzer Print Job..."_s;

} // namespace

// Shows the wait cursor for this object's lifetime. The destructor pops the override again, so
// instances nest.
Hourglass::Hourglass()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

Hourglass::~Hourglass()
{
    QGuiApplication::restoreOverrideCursor();
}

// Records each of the 17 buttons' enabled state and disables them all. The destructor restores
// exactly those states, so a button that was off before stays off.
OperationsHeld::OperationsHeld(const std::array<QPushButton*, 17>& buttons) : m_buttons(buttons)
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_enabled[i] = m_buttons[i]->isEnabled();
        m_buttons[i]->setEnabled(false);
    }
}

OperationsHeld::~OperationsHeld()
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setEnabled(m_enabled[i]);
}

// ---------------------------------------------------------------- LoadedFile

bool LoadedFile::holds(const QString& path) const
{
    // An empty recorded path never matches, so nothing counts as loaded until set runs.
    if (m_path.isEmpty() || m_path != path)
        return false;
    const QFileInfo file(path);
    // The same path is not enough: a file rewritten since (other time or size) is read again.
    return file.lastModified() == m_modified && file.size() == m_size;
}

void LoadedFile::set(const QString& path)
{
    const QFileInfo file(path);
    m_path = path;
    m_modified = file.lastModified();
    m_size = file.size();
}

// ---------------------------------------------------------------- window

frmManager::frmManager(const qv::AppContext& context, ProgramState& state, frmPellaxis& editor,
                       QWidget* parent)
    : QWidget(parent), m_context(context), m_state(state), m_editor(editor), m_grid(new qv::ReportGrid(this)),
      m_graph(new qv::ReportGraph(this)), m_endProgram([] { QCoreApplication::quit(); }),
      m_popup([](QMenu& menu) { return menu.exec(QCursor::pos()); })
{
    // By default the end action quits the application and the popup opens the menu at the mouse
    // position. buildControls must create the widgets before connectControls wires them.
    buildControls();
    connectControls();
}

frmManager::~frmManager() = default;

int frmManager::message(const QString& text, qv::PromptButtons buttons)
{
    // Returns the prompter's answer, which callers compare with qv::AnswerYes.
    return m_context.prompter->message(qv::PromptKind::Plain, ProgramTitle, text, buttons);
}

void frmManager::connectControls()
{
    for (int i = 0; i < int(cmdOp.size()); ++i)
        connect(cmdOp[i], &QPushButton::clicked, this, [this, i] { cmdOp_Click(i); });
    for (int i = 0; i < int(cmdClose.size()); ++i)
        connect(cmdClose[i], &QPushButton::clicked, this, [this, i] { cmdClose_Click(i); });
    for (int i = 0; i < 2; ++i) {
        connect(cmdNav[i], &QPushButton::clicked, this, [this, i] { cmdNav_Click(i); });
        SimpleCombo* combo = comboReports[i];
        connect(combo, &SimpleCombo::changed, this, [this, i] { comboReports_Change(i); });
        connect(combo, &SimpleCombo::clicked, this, [this, i] { comboReports_Click(i); });
        connect(combo, &SimpleCombo::doubleClicked, this, [this, i] { comboReports_DblClick(i); });
        // The property tags the edit so eventFilter can tell which field a key came from. Only
        // these two edits carry it.
        combo->edit()->setProperty("comboIndex", i);
        combo->edit()->installEventFilter(this);
    }
    // A name that comes in otherwise than by typing (a paste, a drop) is cut to the limit.
    connect(comboReports[0]->edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited is not raised by setText, so cutting the text here does not run this again. A
        // 25-character paste, for example, is cut to 20.
        if (text.trimmed().size() > MaxNameLength)
            comboReports[0]->setText(limitedName(text));
    });
    connect(cmdView, &QPushButton::clicked, this, &frmManager::cmdView_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmManager::cmdPrint_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmManager::cmdExport_Click);
}

// ---------------------------------------------------------------- start-up

void frmManager::Form_Load()
{
    // While set, UpdateReport does nothing, although LoadBoxes and CleanControls change texts that
    // raise changed.
    ManagerLoading = true;
    takeKindFromEditor();
    LoadBoxes();
    CleanControls();
    m_editor.hide();
    ManagerLoading = false;
    show();
    // The preview is shown only now, after the loading flag is off and the window is up.
    UpdateReport();
    setUpEditorPages();

    QString caption = Caption;
    QString refused;
    // The stamp is added to the caption. A refusal is shown only after the title is set.
    if (const std::optional<QString> stamp = readUpdatedStamp(m_state.netFolder(), &refused))
        caption += *stamp;
    setWindowTitle(caption);
    if (!refused.isEmpty())
        message(refused);

    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Lets the start-up busy message go, now that the manager is on screen.
    m_state.KeepBusyMessage = false;
    HideBusyMessage(m_state);
}

void frmManager::takeKindFromEditor()
{
    // -1, which cmdOp_Click sets, or any page outside 0 to 3 keeps the current kind.
    const int page = m_state.ViewerTabIndex;
    const std::array<QTabWidget*, 4> pages = {m_editor.tabDetail, m_editor.tabSummary, m_editor.tabGroup,
                                              m_editor.tabCustom};
    if (page < 0 || page > 3)
        return;
    m_state.ReportTab = page;
    m_state.ReportSubTab = pages[page]->currentIndex();
}

void frmManager::setUpEditorPages()
{
    // The additional-analysis page offers the system-usage analysis alone.
    for (int frame = 13; frame <= 29; ++frame)
        if (frame != 14 && m_editor.frameStep[frame])
            m_editor.frameStep[frame]->setVisible(frame >= 22 && frame <= 25);
    m_editor.tabCustom->setCurrentIndex(2);
    m_editor.tabCustom->setTabText(2, u"System Usage"_s);
    mnuCustomBar1->setVisible(true);
    mnuCustomPacing->setVisible(true);
}

void frmManager::LoadBoxes()
{
    const QString netFolder = m_state.netFolder();
    SimpleCombo* analyses = comboReports[0];
    analyses->clear();
    const int tab = m_state.ReportTab;
    const int subTab = m_state.ReportSubTab;
    // Both indexes are checked against the table of last names. Outside it, for example with
    // ReportTab -1, the field starts empty.
    const bool known = tab >= 0 && tab < int(m_state.LastAnalysisName.size()) && subTab >= 0 &&
                       subTab < int(m_state.LastAnalysisName[0].size());
    analyses->setText(known ? m_state.LastAnalysisName[tab][subTab] : QString());
    listReports[1]->clear();
    for (const QString& name : savedNames(netFolder, AnalysisExtension)) {
        analyses->addItem(name);
        listReports[1]->addItem(name);
    }
    // When no last name is known, the first saved analysis is chosen, and that also fills the
    // field.
    if (analyses->text().isEmpty() && analyses->count() > 0)
        analyses->setListIndex(0);
    lblReportName->setText(u"Analysis: "_s + analyses->text());

    SimpleCombo* batches = comboReports[1];
    batches->clear();
    batches->setText(BatchItemName);
    for (const QString& name : savedNames(netFolder, BatchExtension))
        batches->addItem(name);
}

void frmManager::CleanControls()
{
    const QString analysis = comboReports[0]->text();
    const bool hasAnalysis = !analysis.isEmpty();
    // A name of blanks still counts as a name here, because it is not trimmed. Example label:
    // "Edit the Weekly01 analysis."
    for (int i : {1, 12, 13, 2, 11, 15})
        cmdOp[i]->setEnabled(hasAnalysis);
    // Edit, View, Print, Export, Save and Delete, each in its own words.
    const std::array<std::tuple<QLabel*, QString, QString>, 6> labels = {{
        {Label4, u"Edit the "_s, u"Edit an analysis."_s},
        {Label7, u"View the "_s, u"View an analysis."_s},
        {Label8, u"Print the "_s, u"Print an analysis."_s},
        {Label5, u"Export the "_s, u"Export an analysis."_s},
        {Label6, u"Save to the "_s, u"Save an analysis."_s},
        {Label17, u"Delete the "_s, u"Delete an analysis."_s},
    }};
    for (const auto& [label, named, unnamed] : labels)
        label->setText(hasAnalysis ? named + analysis + u" analysis."_s : unnamed);

    const QString batch = comboReports[1]->text();
    const bool hasBatch = !batch.isEmpty();
    // Button 3, which empties the batch list, is not in this list and keeps its state whatever the
    // name.
    for (int i : {4, 5, 10, 14, 16})
        cmdOp[i]->setEnabled(hasBatch);
    if (hasBatch) {
        Label12->setText(u"Open the "_s + batch + u" analysis batch."_s);
        Label13->setText(u"Save the "_s + batch + u" analysis batch."_s);
        Label14->setText(u"Print reports in the "_s + batch + u" analysis batch."_s);
        Label15->setText(u"Export reports in the "_s + batch + u" analysis batch."_s);
        Label18->setText(u"Delete the "_s + batch + u" analysis batch."_s);
    } else {
        Label12->setText(u"Open an analysis batch."_s);
        Label13->setText(u"Save an analysis batch."_s);
        Label14->setText(u"Print analyses in a batch."_s);
        Label15->setText(u"Export analyses in a batch."_s);
        Label18->setText(u"Delete an analysis batch."_s);
        Label2[1]->setText(u"Contents of: "_s);
    }
}

// ---------------------------------------------------------------- name fields

void frmManager::comboReports_Change(int index)
{
    // Only the analysis field's text drives the preview and the buttons. The batch field is
    // refreshed from comboReports_KeyPress instead.
    if (index != 0)
        return;
    UpdateReport();
    CleanControls();
}

void frmManager::comboReports_Click(int)
{
    UpdateReport();
    CleanControls();
}

void frmManager::comboReports_DblClick(int index)
{
    // A double-click on the analysis list works like button 12: open the analysis and view its
    // report.
    if (index == 0)
        cmdOp_Click(12);
}

bool frmManager::comboReports_KeyPress(int index, const QString& typed)
{
    // A batch name made only of blanks is emptied on any key in either field.
    if (comboReports[1]->text().trimmed().isEmpty() && !comboReports[1]->text().isEmpty())
        comboReports[1]->setText({});
    bool accepted = true;
    // Only a key that puts a character into the name counts towards its length; Backspace,
    // Enter and the other editing keys always pass.
    const bool character = !typed.isEmpty() && typed.at(0).isPrint();
    if (index == 0 && character) {
        const QLineEdit* edit = comboReports[0]->edit();
        // The span the character will replace. For "Weekly" with "eek" selected, start is 1 and
        // length 3; with no selection it is the cursor and 0.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int length = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
        if (!typedNameFits(edit->text(), start, length, typed)) {
            QApplication::beep();
            message(NameTooLongMessage);
            // end(false) puts the cursor at the end without selecting anything.
            comboReports[0]->edit()->end(false);
            accepted = false;
        }
    }
    // Runs before the edit receives the key, so it sees the text as it was before that key.
    if (index != 1)
        UpdateReport();
    CleanControls();
    return accepted;
}

bool frmManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->property("comboIndex").isValid()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key, so a refused character never reaches the edit.
        if (!comboReports_KeyPress(watched->property("comboIndex").toInt(), key->text()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmManager::cmdNav_Click(int index)
{
    SimpleCombo* combo = comboReports[0];
    // -1 when nothing is selected. Next then chooses row 0 (-1 + 1) and Previous does nothing.
    const int position = combo->listIndex();
    if (index == 1 && position < combo->count() - 1)
        combo->setListIndex(position + 1);
    else if (index == 0 && position > 0)
        combo->setListIndex(position - 1);
}

// ---------------------------------------------------------------- previews

void frmManager::showPreview(bool grid, bool graph, const QString& reason)
{
    spreadViewer->setVisible(grid);
    Chart->setVisible(graph);
    Label16->parentWidget()->setVisible(!grid && !graph);
    // The reason is shown only when neither preview is visible.
    lblPreviewReason->setText(grid || graph ? QString() : reason);
}

void frmManager::UpdateReport()
{
    if (ManagerLoading)
        return;
    const QString name = comboReports[0]->text();
    lblReportName->setText(u"Analysis: "_s + name);
    const QString netFolder = m_state.netFolder();
    // A name that cannot stand for a file reads no preview at all.
    const bool plain = isPlainName(name);
    const QString reportPath = plain ? previewReportPath(netFolder, name) : QString();
    const QString graphPath = plain ? previewGraphPath(netFolder, name) : QString();
    // Anything at a preview's name is read: what is no file is said in the preview's place.
    const bool hasReport = plain && !qv::lookAtName(reportPath).nothing();
    const bool hasGraph = plain && !qv::lookAtName(graphPath).nothing();
    // The button offers the other view, so "Graph" on it means the grid is showing.
    const bool gridView = cmdView->text() == u"Graph"_s;

    // With no preview of either kind there is nothing to switch to, so View is disabled.
    if (!hasReport && !hasGraph) {
        cmdView->setEnabled(false);
        showPreview(false, false);
        return;
    }
    // Only the preview for the current view is missing. The page shows nothing, and View keeps
    // whatever state it had.
    if ((gridView && !hasReport) || (!gridView && !hasGraph)) {
        showPreview(false, false);
        return;
    }
    cmdView->setEnabled(true);
    Hourglass busy;
    // A preview is read again only when its name or its file changed; one that cannot be read
    // shows nothing rather than the previous analysis's report.
    if (hasReport && !m_loadedReport.holds(reportPath)) {
        const qv::Status loaded = qv::loadGrid(*m_grid, reportPath);
        // The error is kept, so the reason still shows on later calls. The cleared LoadedFile
        // makes the next call try again.
        m_reportLoaded = bool(loaded);
        m_reportError = loaded ? QString() : loaded.error();
        if (m_reportLoaded)
            m_loadedReport.set(reportPath);
        else
            m_loadedReport.clear();
    }
    if (hasGraph && !m_loadedGraph.holds(graphPath)) {
        const qv::Status loaded = m_graph->load(graphPath, qv::ReportGraph::DefaultSection);
        m_graphLoaded = bool(loaded);
        m_graphError = loaded ? QString() : loaded.error();
        if (m_graphLoaded) {
            m_loadedGraph.set(graphPath);
            // Drawn once after a load; an unchanged graph is not drawn again.
            m_graph->draw();
        } else {
            m_loadedGraph.clear();
        }
    }
    if (gridView)
        showPreview(m_reportLoaded, false, m_reportError);
    else
        showPreview(false, m_graphLoaded, m_graphError);
}

void frmManager::cmdView_Click()
{
    cmdView->setText(cmdView->text() == u"Graph"_s ? u"Report"_s : u"Graph"_s);
    UpdateReport();
}

void frmManager::cmdPrint_Click()
{
    QPrinter printer;
    printer.setDocName(PrintJobName);
    printer.setColorMode(QPrinter::Color);
    // False when the user cancels the printer choice.
    if (!m_context.prompter->choosePrinter(
            printer,
            {.pageRange = false,
             .selection = false,
             .pdfFile = qv::proposedPdfPath(comboReports[0]->text(), m_state.netFolder())},
            qv::printTargetCheck(siteDatabases(m_state), qv::PromptKind::Plain, ProgramTitle)))
        return;
    qv::PrintOptions options;
    options.jobName = PrintJobName;
    options.abortText = u"Click Cancel to Abort"_s;
    qv::Status printed;
    {
        Hourglass busy;
        // Any text other than "Report" means the grid is on view, so the grid is printed.
        if (cmdView->text() != u"Report"_s) {
            // The grid prints without frozen columns; they come back afterwards.
            const int frozen = m_grid->frozenCols();
            m_grid->setFrozenCols(0);
            printed = qv::printGrid(*m_grid, printer, options, this);
            QCoreApplication::processEvents();
            m_grid->setFrozenCols(frozen);
        } else {
            printed = qv::printGraph(*m_graph, printer, options);
        }
    }
    // A cancel during printing ends quietly; every other failure is shown.
    if (!printed && printed.error() != qv::PrintCancelled)
        message(printed.error());
}

void frmManager::cmdExport_Click()
{
    const QString path = askExportPath(*m_context.prompter, m_state.netFolder(), siteDatabases(m_state),
                                       qv::PromptKind::Plain);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    // StatusReportName is " " plus the item's name during a batch and empty otherwise. The default
    // text therefore reads "Exporting Weekly01 report..." or "Exporting report...".
    QString busy = m_state.text(180, u"Exporting"_s + m_state.StatusReportName + u" report..."_s);
    ShowManagerBusyMessage(busy);
    // The exporter's percentage goes to the wait progress as a whole number.
    const qv::Status written = qv::exportGrid(*m_grid, qv::localPath(path), exportSeparator(path),
                                              [](double percent) { qv::SetWaitProgress(int(percent)); });
    HideBusyMessage(m_state);
    if (!written)
        message(written.error());
}

void frmManager::ShowManagerBusyMessage(QString& text)
{
    // Unlike the editor's, this shows the busy window on every call.
    ShowBusyMessage(m_state, text);
}

// ---------------------------------------------------------------- closing

void frmManager::endProgram()
{
    // Nothing may keep the program from ending: a marker that cannot be written is let go.
    m_closing = true;
    qv::writeRestoreMarker(m_context.programDir);
    QCoreApplication::processEvents();
    m_endProgram();
}

bool frmManager::stopBuildAndEnd()
{
    if (!m_state.Build.running())
        return false;
    // The program ends once the build has stopped and handed back; it keeps nothing.
    m_endAfterBuild = true;
    // Only asks the build to stop. opRun sees m_endAfterBuild once the build hands back, and then
    // ends the program.
    m_state.Build.requestStop();
    return true;
}

void frmManager::cmdClose_Click(int)
{
    // Close is ignored while a batch runs. During a build it waits for the stop.
    if (m_batchRunning || stopBuildAndEnd())
        return;
    endProgram();
}

void frmManager::closeEvent(QCloseEvent* event)
{
    if (m_batchRunning || stopBuildAndEnd()) {
        event->ignore();
        return;
    }
    // endProgram sets m_closing, so a close that follows it does not run it a second time.
    if (!m_closing)
        endProgram();
    event->accept();
}

} // namespace pellaxis
