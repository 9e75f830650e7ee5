#pragma once

#include "AnalysisFile.h"
#include "ManagerFiles.h"
#include "common/AppContext.h"
#include "common/Prompter.h"
#include "shell/AnalysisServices.h"
#include "shell/ShellState.h"

#include <QDateTime>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;

namespace qv {
class GraphView;
class GridView;
class ReportGraph;
class ReportGrid;
} // namespace qv

namespace pellaxis {

class SimpleCombo;

// What a preview control last loaded, so that the same unchanged file is not read again.
class LoadedFile
{
public:
    bool holds(const QString& path) const;
    void set(const QString& path);
    void clear() { m_path.clear(); }

private:
    QString m_path;
    QDateTime m_modified;
    qint64 m_size = -1;
};

// The pointer is the hourglass while the object lives.
class Hourglass
{
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// The operation buttons disabled for as long as the object lives, each enabled again as it was.
class OperationsHeld
{
public:
    explicit OperationsHeld(const std::array<QPushButton*, 17>& buttons);
    ~OperationsHeld();
    OperationsHeld(const OperationsHeld&) = delete;
    OperationsHeld& operator=(const OperationsHeld&) = delete;

private:
    std::array<QPushButton*, 17> m_buttons;
    std::array<bool, 17> m_enabled{};
};

// The analysis manager: the program's first window. It lists the saved analyses and batches of
// the network folder, shows the preview of the chosen analysis, hands analyses to the report
// editor and runs batches through the editor's own buttons. Never translated.
class frmManager : public QWidget
{
    Q_OBJECT

public:
    frmManager(const qv::AppContext& context, ProgramState& state, frmPellaxis& editor,
               QWidget* parent = nullptr);
    ~frmManager() override;

    // The start-up, run once for every load of the window.
    void Form_Load();

    // What ends the program after Close (the application's quit by default), and what unloads
    // this window (New, Open and View hand over to the editor); tests record them.
    void setProgramEnd(std::function<void()> end) { m_endProgram = std::move(end); }
    void setUnload(std::function<void()> unload) { m_unload = std::move(unload); }
    // Pops the New menu up and returns the chosen item (null when dismissed); tests choose.
    void setMenuPopup(std::function<QAction*(QMenu&)> popup) { m_popup = std::move(popup); }

    const qv::ReportGrid& previewGrid() const { return *m_grid; }
    const qv::ReportGraph& previewGraph() const { return *m_graph; }
    bool batchRunning() const { return m_batchRunning; }

    // --- controls ---
    QTabWidget* SSIndexTab1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QPushButton*, 17> cmdOp{};
    std::array<QPushButton*, 3> cmdClose{};
    std::array<SimpleCombo*, 2> comboReports{};
    std::array<QListWidget*, 2> listReports{};
    std::array<QLabel*, 6> Label2{};
    QLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr,
           *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr,
           *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr, *Label16 = nullptr, *lblPreviewReason = nullptr, *Label17 = nullptr,
           *Label18 = nullptr;
    QFrame* pnlReport = nullptr;
    qv::GridView* spreadViewer = nullptr;
    qv::GraphView* Chart = nullptr;
    QFrame* panelReport = nullptr;
    std::array<QPushButton*, 2> cmdNav{};
    QPushButton* cmdView = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExport = nullptr;
    QLabel* lblReportName = nullptr;

    QMenu* mnuReports = nullptr;
    QAction* mnuDetailActivity = nullptr;
    QAction* mnuDetailApp = nullptr;
    QAction* mnuSummaryActivity = nullptr;
    QAction* mnuGroupActivity = nullptr;
    QAction* mnuGroupTimeSeries = nullptr;
    QAction* mnuCustomBar1 = nullptr;
    QAction* mnuCustomPacing = nullptr;

    // The batch item being run; empty whenever no operation runs.
    QString BatchItemName;
    bool NewAnalysis = false;

    // --- procedures and handlers ---
    void LoadBoxes();
    void CleanControls();
    void UpdateReport();
    void ShowManagerBusyMessage(QString& text);

    void comboReports_Change(int index);
    void comboReports_Click(int index);
    void comboReports_DblClick(int index);
    // Before a key takes effect; false discards it.
    bool comboReports_KeyPress(int index, const QString& typed);
    void cmdNav_Click(int index);
    void cmdClose_Click(int index);

    void cmdView_Click();
    void cmdPrint_Click();
    void cmdExport_Click();

    void cmdOp_Click(int index);
    // The batch named in comboReports(1) into listReports(0) (Mode -1), or an empty new batch
    // in its place (Mode 0); and the batch written from listReports(0).
    void ReadBatchReport(int mode);
    void WriteBatchReport();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildAnalysesPage();
    QWidget* buildBatchPage();
    QWidget* buildSamplesPage();
    void buildMenu();
    void connectControls();
    void takeKindFromEditor();
    void setUpEditorPages();
    void showPreview(bool grid, bool graph, const QString& reason = {});
    int message(const QString& text, qv::PromptButtons buttons = qv::PromptButtons::Ok);
    void endProgram();
    // Close while a report is being built: asks the build to stop and ends the program when it
    // has; false when no build runs.
    bool stopBuildAndEnd();
    void unload();

    void opNew();
    void opRun(bool view);
    void opSave();
    void opDelete(bool batch);
    void opBatchFile(int index);
    void runBatch(bool print);
    // The kind of the saved analysis, or nullopt after saying why it cannot be read.
    std::optional<AnalysisKind> readKind(const QString& name);
    // Runs the kind's reader; false after saying what failed.
    bool readAnalysis(const AnalysisKind& kind, int mode);
    // The reader of the kind over the editor's controls, the kind becoming current (ReportTab,
    // ReportSubTab) unless the reader refuses the file: Mode 0 resets them for a new analysis,
    // -1 reads the analysis named in comboReports(0), -2 the batch item BatchItemName.
    FileStatus runReader(const AnalysisKind& kind, int mode);
    // The writer of the current kind.
    FileStatus runWriter();

    const qv::AppContext& m_context;
    ProgramState& m_state;
    frmPellaxis& m_editor;
    qv::ReportGrid* m_grid = nullptr;
    qv::ReportGraph* m_graph = nullptr;
    LoadedFile m_loadedReport;
    LoadedFile m_loadedGraph;
    bool m_reportLoaded = false;
    bool m_graphLoaded = false;
    QString m_reportError; // why the preview files last read could not be, else empty
    QString m_graphError;
    bool ManagerLoading = false;
    bool m_batchRunning = false;
    bool m_closing = false;
    bool m_endAfterBuild = false;
    std::function<void()> m_endProgram;
    std::function<void()> m_unload;
    std::function<QAction*(QMenu&)> m_popup;
};

} // namespace pellaxis
