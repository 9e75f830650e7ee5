#pragma once

#include "AnalysisServices.h"
#include "ListMoves.h"
#include "ShellState.h"
#include "UserList.h"
#include "common/AppContext.h"
#include "common/Prompter.h"
#include "common/SingleInstance.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace qv {
class GraphView;
class GridView;
class ReportGraph;
class ReportGrid;
} // namespace qv

namespace pellaxis {

class DefinitionGrids;
class DefinitionGridView;
class frmOptions;

// The report editor: every analysis is set up on one of its pages, run from its command strip
// and shown on its finished-report page. Loaded once at start-up, hidden between analyses.
class frmPellaxis : public QWidget
{
    Q_OBJECT

public:
    frmPellaxis(const qv::AppContext& context, ProgramState& state, AnalysisServices& services,
                QWidget* parent = nullptr);
    ~frmPellaxis() override;

    enum class LoadResult
    {
        Ready,      // the first window is shown
        HandedOver, // the program ends on purpose: another copy runs, or the builder was started in its place
        Failed,     // the program cannot start (its lock, QVNET.INI, the user database, the builder without a
                    // history database): the user has been told why
    };
    // The editor's start-up, run once after construction. runtimeFolder holds the lock of the one
    // running instance.
    LoadResult Form_Load(const qv::RuntimeFolder& runtimeFolder);

    const qv::AppContext& context() const { return m_context; }
    ProgramState& program() { return m_state; }
    EditorState& editor() { return m_editor; }
    UserList& users() { return *m_users; }
    frmOptions& options() { return *m_options; }
    DefinitionGrids& definitionGrids() { return *m_definitionGrids; }
    // The viewer grid and graph every generator builds into.
    qv::ReportGrid& viewerGrid() { return *m_viewerGrid; }
    qv::ReportGraph& viewerGraph() { return *m_viewerGraph; }
    // Whether the graph, not the grid, is in front on the finished-report page.
    bool chartVisible() const { return m_chartVisible; }

    // A message box titled "Pellaxis".
    int message(qv::PromptKind kind, const QString& text, qv::PromptButtons buttons = qv::PromptButtons::Ok);
    void ShowBusyMessage(QString& text);
    // What ends the program (the application's quit by default); tests record it.
    void setProgramEnd(std::function<void()> end) { m_endProgram = std::move(end); }

    // --- controls, under the names the program's code uses ---
    QFrame* panelReport = nullptr;
    QPushButton* cmdOptions = nullptr;
    std::array<QPushButton*, 1> cmdView{};
    std::array<QPushButton*, 1> cmdPrint{};
    std::array<QPushButton*, 1> cmdExport{};
    std::array<QPushButton*, 1> cmdGroups{};
    std::array<QPushButton*, 1> cmdCancel{};
    QLabel* lblReportName = nullptr;

    QTabWidget* tabViewer = nullptr;
    QTabWidget* tabDetail = nullptr;
    QTabWidget* tabSummary = nullptr;
    QTabWidget* tabGroup = nullptr;
    QTabWidget* tabCustom = nullptr;
    QFrame* pnlReport = nullptr;
    qv::GridView* spreadViewer = nullptr; // both on one rectangle of pnlReport
    qv::GraphView* Chart = nullptr;

    std::array<QGroupBox*, 30> frameStep{};
    std::array<QLabel*, 32> Label5{};
    std::array<QLabel*, 12> lblNotYet{}; // 7, 9 and 11
    std::array<QLabel*, 12> imgNotYet{};

    // The user selectors of frames 7, 6, 8, 18 and 26 (index 0, 1, 2, 3, 4).
    std::array<QPushButton*, 5> cmdChgUser{};
    std::array<QPushButton*, 5> cmdSearch{};
    std::array<QFrame*, 5> SSPanel3{};
    std::array<QTableView*, 5> spreadUsers{};
    std::array<QFrame*, 4> SSPanel1{};
    QFrame* SSPanel2 = nullptr;
    QLabel* lblUser = nullptr;
    QLabel* lblUser1 = nullptr;
    QLabel* lblUser2 = nullptr;
    QLabel* lblUser3 = nullptr;
    QLabel* lblUser4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    // Bound to the user list's current row (not shown).
    QLabel* lblFirstName = nullptr;
    QLabel* lblMiddle = nullptr;
    QLabel* lblLastName = nullptr;
    QLabel* lblSubDir = nullptr;

    std::array<QListWidget*, 4> listTimeRange{};
    std::array<QListWidget*, 4> listLogs{};
    std::array<QListWidget*, 2> listDataItems{};
    std::array<QListWidget*, 12> listGroup{};
    std::array<QListWidget*, 8> listDateRange{};
    std::array<QPushButton*, 28> cmdAddRemove{};
    std::array<QPushButton*, 2> cmdSelectAll{};
    std::array<QPushButton*, 2> cmdClearAll{};
    std::array<QCheckBox*, 30> chksummary{}; // 24 to 29
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QRadioButton*, 4> optPeriod{};
    std::array<QRadioButton*, 2> optStyle{};
    std::array<QRadioButton*, 2> optTime{};
    // The definition grids of frames 14 and 12 go into these layouts, below their buttons.
    QVBoxLayout* spreadDataSlot = nullptr;
    QVBoxLayout* spreadTimeSlot = nullptr;
    // The definition grids in those slots; their handlers, the data-item dictionary and the
    // group lists are definitionGrids().
    DefinitionGridView* spreadData = nullptr;
    DefinitionGridView* spreadTime = nullptr;
    std::array<QPushButton*, 6> cmdSpread{};
    std::array<QCheckBox*, 2> chkAlter{};
    std::array<QRadioButton*, 4> optCustPostSort{};
    std::array<QRadioButton*, 2> optCustPostReport{};
    QCheckBox* chkCustPostFilter = nullptr;
    QComboBox* listCustPostFilter = nullptr;
    QLineEdit* txtCustPostFilter = nullptr;
    std::array<QRadioButton*, 2> optCustDisWho{};
    std::array<QRadioButton*, 3> optCustDistSort{};
    std::array<QRadioButton*, 2> optCustDisReport{};
    QCheckBox* chkCustDisFilter = nullptr;
    QComboBox* listCustDisFilterType = nullptr;
    QComboBox* listCustDisFilter = nullptr;
    QLineEdit* txtCustDisFilter = nullptr;
    std::array<QRadioButton*, 2> optCustPaceStyle{};
    QGroupBox* SSFrame1 = nullptr;
    std::array<QRadioButton*, 3> optActive{};
    std::array<QRadioButton*, 4> optCustPaceReport{};
    std::array<QRadioButton*, 2> optCustDurWho{};
    std::array<QRadioButton*, 3> optCustDurSort{};
    std::array<QRadioButton*, 2> optCustDurReport{};
    QCheckBox* chkDurMousingSeconds = nullptr;

    // --- handlers and procedures ---
    // The command strip. Each press returns how it ended, for the analysis manager.
    RunResult cmdView_Click();
    RunResult cmdPrint_Click();
    RunResult cmdExport_Click();
    // The file the last successful export wrote; empty before one.
    const QString& lastExportPath() const { return m_lastExport; }
    void cmdGroups_Click();
    void cmdOptions_Click();
    void cmdCancel_Click();

    RunResult ExecuteReport();
    void SetGraph(bool graph);

    void cmdAddRemove_Click(int index);
    void cmdSelectAll_Click(int index);
    void cmdClearAll_Click(int index);
    void listEvent(ListArray lists, int index, ListEvent event);

    void RefreshStepControls();
    void tabViewer_Click();
    void chksummary_Click();
    void CleanDiscomfortPage();
    void optCustPaceStyle_Click(int index, bool value);

    void SetTimeBoxes(int fromBox, int toBox);

    void Data1_Reposition();
    void cmdChgUser_Click(int index);
    void spreadUsers_DblClick(int index, int row);
    void cmdSearch_Click(int index);

    // The user's close hands control back to the manager; an unload by the program goes ahead.
    void Form_QueryUnload(bool& cancel);
    void Form_Unload();
    // Unloads the editor at the program's end.
    void Unload();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildDetailPage();
    QWidget* buildSummaryPage();
    QWidget* buildGroupPage();
    QWidget* buildCustomPage();
    void buildUnseenFrames();
    QWidget* buildCommandStrip();
    QGroupBox* newStepFrame(int index, const QString& caption, int tag = 0);
    QWidget* userSelector(int index, QFrame*& namePanel, QLabel*& captionLabel, QLabel*& nameLabel);
    QWidget* listPair(int frame, ListArray lists, int source, int target, int sourceLabel, int targetLabel,
                      const QString& sourceCaption, const QString& targetCaption, int add, int remove,
                      int insert, int clearAll);
    void connectControls();
    // Bold type for the frame's caption alone; its contents keep their own type.
    static void boldFrameTitle(QGroupBox* frame);
    void applyLanguage();
    void fillFixedLists();
    void showUserRow();
    // Moves the user list to the first user whose last name is at or after text (a value, never
    // part of a query); false, the list unmoved, when there is none.
    bool searchUsers(const QString& text);
    bool reportNotAvailable(Generator generator);
    bool datesChosen();
    void handBack();
    void endWithoutManager();
    RunResult runGenerator(Generator generator);

    qv::AppContext m_context;
    ProgramState& m_state;
    AnalysisServices& m_services;
    EditorState m_editor;
    UserList* m_users = nullptr;
    frmOptions* m_options = nullptr;
    DefinitionGrids* m_definitionGrids = nullptr;
    qv::ReportGrid* m_viewerGrid = nullptr;
    qv::ReportGraph* m_viewerGraph = nullptr;
    std::unique_ptr<qv::SingleInstance> m_instance; // this program's one running copy
    std::function<void()> m_endProgram;
    bool m_chartVisible = false;
    bool m_unloading = false;
    std::unique_ptr<QPrinter> m_printer; // the printer of the last print, kept for a batch
    QString m_lastExport;                // the file the last export wrote
    QString m_firstPdf;                  // the PDF file chosen for a batch's first item
};

} // namespace pellaxis
