// The manager's controls: its three pages, the preview area and the New menu.
#include "SimpleCombo.h"
#include "common/report/GraphView.h"
#include "common/report/GridView.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "frmManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// A bold section title whose point size is 1.15 times the label's default, so a 10 point font
// becomes 11.5.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    return label;
}

// Every operation button gets at least 90 pixels of width, so the short captions line up in the
// grid's button column.
QPushButton* opButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setMinimumWidth(90);
    return button;
}

// Word wrap lets the long explanation beside each button fill its column in several lines instead
// of widening the page.
QLabel* description(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Extended selection lets the user pick several analyses at once with Shift and Ctrl, so the batch
// moves can take more than one item.
QListWidget* batchList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// The stretch ahead of the button pushes Close to the right edge of its row.
QHBoxLayout* closeRow(QPushButton* close)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    return row;
}

} // namespace

// Builds every control of the window, so each control member stays null until this runs. The pages
// are added in the order Analyses, Analysis Batches, Analysis Samples, so they sit at tab indices
// 0, 1 and 2. The New menu is built last and is not part of any page. The window starts at 900 by
// 620 pixels.
void frmManager::buildControls()
{
    setObjectName(u"frmManager"_s);
    setWindowTitle(u"Morlaine Analyzer"_s);
    SSIndexTab1 = new QTabWidget(this);
    SSIndexTab1->setObjectName(u"SSIndexTab1"_s);
    SSIndexTab1->addTab(buildAnalysesPage(), u"Analyses"_s);
    SSIndexTab1->addTab(buildBatchPage(), u"Analysis Batches"_s);
    SSIndexTab1->addTab(buildSamplesPage(), u"Analysis Samples"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSIndexTab1);
    buildMenu();
    resize(900, 620);
}

// The cmdOp slots used here are not in page order: New is 0, Open 1, Export 2, Save 11, View 12,
// Print 13 and Delete 15. The remaining slots belong to the batch page.
QWidget* frmManager::buildAnalysesPage()
{
    auto* page = new QWidget;
    lblTitle = heading(u"Create a new analysis..."_s, page);
    cmdOp[0] = opButton(u"New"_s, page);
    Label3 = description(u"Define the criteria for a new analysis."_s, page);
    Label1 = heading(u"Work with an existing analysis..."_s, page);
    Label2[4] = new QLabel(u"Report Name:"_s, page);
    Label2[5] = new QLabel(u"Existing Reports:"_s, page);
    comboReports[0] = new SimpleCombo(page);
    comboReports[0]->setLabels(Label2[4], Label2[5]);
    cmdOp[1] = opButton(u"Open"_s, page);
    Label4 = description({}, page);
    cmdOp[12] = opButton(u"View"_s, page);
    Label7 = description({}, page);
    cmdOp[13] = opButton(u"Print"_s, page);
    Label8 = description({}, page);
    cmdOp[2] = opButton(u"Export"_s, page);
    Label5 = description({}, page);
    cmdOp[11] = opButton(u"Save"_s, page);
    Label6 = description({}, page);
    cmdOp[15] = opButton(u"Delete"_s, page);
    Label17 = description({}, page);
    cmdClose[0] = opButton(u"Close"_s, page);

    // The description takes all the spare width, so the New button keeps its own size.
    auto* newRow = new QHBoxLayout;
    newRow->addWidget(cmdOp[0]);
    newRow->addWidget(Label3, 1);

    // Save takes the row of View and Delete the row of Print; View, Print and Export stay hidden.
    auto* ops = new QGridLayout;
    // Column 1 holds the descriptions and takes the spare width, while the buttons in column 0
    // keep their size.
    ops->setColumnStretch(1, 1);
    // Each entry is a grid row, a button and its description. Rows 1 and 2 hold two entries each
    // in the same cells, and only one of each pair is left visible.
    const std::array<std::tuple<int, QPushButton*, QLabel*>, 6> rows = {{{0, cmdOp[1], Label4},
                                                                         {1, cmdOp[12], Label7},
                                                                         {1, cmdOp[11], Label6},
                                                                         {2, cmdOp[13], Label8},
                                                                         {2, cmdOp[15], Label17},
                                                                         {3, cmdOp[2], Label5}}};
    for (const auto& [row, button, label] : rows) {
        ops->addWidget(button, row, 0, Qt::AlignTop);
        ops->addWidget(label, row, 1, Qt::AlignTop);
    }
    // Row 4 lies below every button and absorbs the extra height, so the buttons stay packed at
    // the top.
    ops->setRowStretch(4, 1);
    // These hidden buttons stay in cmdOp, so OperationsHeld still disables and restores them along
    // with the visible ones.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{cmdOp[12], Label7, cmdOp[13], Label8, cmdOp[2], Label5})
        hidden->hide();

    auto* existing = new QHBoxLayout;
    // The combo and the operation grid split the width equally.
    existing->addWidget(comboReports[0], 1);
    existing->addSpacing(16);
    existing->addLayout(ops, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblTitle);
    layout->addLayout(newRow);
    layout->addSpacing(12);
    layout->addWidget(Label1);
    layout->addLayout(existing, 1);
    layout->addLayout(closeRow(cmdClose[0]));
    return page;
}

// This page fills cmdOp slots 3 to 10, 14 and 16, and cmdClose slot 2. Both lists and the two
// combos live in arrays indexed by page: slot 1 of comboReports belongs here, while listReports 1
// holds the available analyses and listReports 0 the batch contents.
QWidget* frmManager::buildBatchPage()
{
    auto* page = new QWidget;
    Label9 = heading(u"Create a new analysis batch..."_s, page);
    cmdOp[3] = opButton(u"New"_s, page);
    Label10 = heading(u"Work with an existing analysis batch..."_s, page);
    Label2[0] = new QLabel(u"Analysis Batch Name:"_s, page);
    Label2[3] = new QLabel(u"Existing Analysis Batches:"_s, page);
    comboReports[1] = new SimpleCombo(page);
    comboReports[1]->setLabels(Label2[0], Label2[3]);
    cmdOp[4] = opButton(u"Open"_s, page);
    Label12 = description({}, page);
    cmdOp[10] = opButton(u"Print"_s, page);
    Label14 = description({}, page);
    cmdOp[14] = opButton(u"Export"_s, page);
    Label15 = description({}, page);
    cmdOp[5] = opButton(u"Save"_s, page);
    Label13 = description({}, page);
    cmdOp[16] = opButton(u"Delete"_s, page);
    Label18 = description({}, page);
    Label11 = heading(u"Define the analyses to be included in this batch"_s, page);
    Label2[2] = new QLabel(u"Available Analyses:"_s, page);
    listReports[1] = batchList(page);
    listReports[1]->setSortingEnabled(false);
    cmdOp[6] = opButton(u"Insert -->"_s, page);
    cmdOp[7] = opButton(u"Add -->"_s, page);
    Label2[1] = new QLabel(u"Contents of: "_s, page);
    listReports[0] = batchList(page);
    cmdOp[8] = opButton(u"<-- Remove"_s, page);
    cmdOp[9] = opButton(u"<-- Clear All"_s, page);
    cmdClose[2] = opButton(u"Close"_s, page);
    // Print and Export start disabled. OperationsHeld re-enables each button only as it was, so
    // these stay disabled across an operation.
    cmdOp[10]->setEnabled(false);
    cmdOp[14]->setEnabled(false);

    auto* newRow = new QHBoxLayout;
    newRow->addWidget(cmdOp[3]);
    newRow->addStretch(1);

    auto* ops = new QGridLayout;
    ops->setColumnStretch(1, 1);
    // The five operations take rows 0 to 4, so the stretch lands on row 5 below them.
    int row = 0;
    for (const auto& [button, label] :
         std::initializer_list<std::pair<QPushButton*, QLabel*>>{{cmdOp[4], Label12},
                                                                 {cmdOp[10], Label14},
                                                                 {cmdOp[14], Label15},
                                                                 {cmdOp[5], Label13},
                                                                 {cmdOp[16], Label18}}) {
        ops->addWidget(button, row, 0, Qt::AlignTop);
        ops->addWidget(label, row, 1, Qt::AlignTop);
        ++row;
    }
    // The stretch row takes the extra height, so the buttons stay packed at the top.
    ops->setRowStretch(row, 1);

    auto* existing = new QHBoxLayout;
    existing->addWidget(comboReports[1], 1);
    existing->addSpacing(16);
    existing->addLayout(ops, 1);

    auto* available = new QVBoxLayout;
    available->addWidget(Label2[2]);
    available->addWidget(listReports[1], 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(cmdOp[6]);
    moves->addWidget(cmdOp[7]);
    moves->addStretch(1);
    auto* contents = new QVBoxLayout;
    contents->addWidget(Label2[1]);
    contents->addWidget(listReports[0], 1);
    auto* edits = new QVBoxLayout;
    edits->addStretch(1);
    edits->addWidget(cmdOp[8]);
    edits->addWidget(cmdOp[9]);
    edits->addStretch(1);
    // The order is available list, Insert and Add buttons, contents list, then Remove and Clear
    // All. Only the two lists stretch.
    auto* lists = new QHBoxLayout;
    lists->addLayout(available, 1);
    lists->addLayout(moves);
    lists->addLayout(contents, 1);
    lists->addLayout(edits);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Label9);
    layout->addLayout(newRow);
    layout->addSpacing(8);
    layout->addWidget(Label10);
    // Spare height is shared 2 to 3 between the batch operations and the two lists.
    layout->addLayout(existing, 2);
    layout->addSpacing(8);
    layout->addWidget(Label11);
    layout->addLayout(lists, 3);
    layout->addLayout(closeRow(cmdClose[2]));
    return page;
}

// The preview page has two parts: a framed panel in which one of three views is shown, and a bar
// of navigation, view, print, export and close buttons with the analysis name.
QWidget* frmManager::buildSamplesPage()
{
    auto* page = new QWidget;
    pnlReport = new QFrame(page);
    pnlReport->setObjectName(u"pnlReport"_s);
    pnlReport->setFrameShape(QFrame::StyledPanel);
    auto* unavailable = new QWidget(pnlReport);
    Label16 = new QLabel(u"Sample not available..."_s, unavailable);
    Label16->setAlignment(Qt::AlignCenter);
    // Beneath it, why a preview that exists could not be read.
    lblPreviewReason = new QLabel(unavailable);
    lblPreviewReason->setAlignment(Qt::AlignCenter);
    lblPreviewReason->setWordWrap(true);
    // The reason is shown as plain text, so characters in a file error message cannot be taken as
    // markup.
    lblPreviewReason->setTextFormat(Qt::PlainText);
    auto* unavailableLayout = new QVBoxLayout(unavailable);
    unavailableLayout->addStretch();
    unavailableLayout->addWidget(Label16);
    unavailableLayout->addWidget(lblPreviewReason);
    unavailableLayout->addStretch();
    spreadViewer = new qv::GridView(pnlReport);
    // The views are given the m_grid and m_graph pointers as they are at this moment. Those
    // objects therefore have to exist before buildControls runs.
    spreadViewer->setGrid(m_grid);
    Chart = new qv::GraphView(pnlReport);
    Chart->setGraph(m_graph);
    // The grid, the graph and the label share one rectangle; the label shows when both are hidden.
    auto* panelLayout = new QGridLayout(pnlReport);
    // All three widgets share cell 0,0. Those added later are drawn over earlier ones, so the
    // unavailable notice only shows when both the grid and the graph are hidden.
    panelLayout->addWidget(unavailable, 0, 0);
    panelLayout->addWidget(spreadViewer, 0, 0);
    panelLayout->addWidget(Chart, 0, 0);

    panelReport = new QFrame(page);
    panelReport->setObjectName(u"panelReport"_s);
    panelReport->setFrameShape(QFrame::StyledPanel);
    cmdNav[0] = new QPushButton(u"<-- Prior Sample"_s, panelReport);
    cmdNav[1] = new QPushButton(u"Next Sample -->"_s, panelReport);
    cmdView = new QPushButton(u"Graph"_s, panelReport);
    // The ampersands make Alt+P and Alt+E keyboard shortcuts for Print and Export.
    cmdPrint = new QPushButton(u"&Print"_s, panelReport);
    cmdExport = new QPushButton(u"&Export"_s, panelReport);
    cmdClose[1] = new QPushButton(u"Close"_s, panelReport);
    lblReportName = new QLabel(u"This Analysis: "_s, panelReport);
    auto* bar = new QHBoxLayout(panelReport);
    for (QWidget* control :
         std::initializer_list<QWidget*>{cmdNav[0], cmdNav[1], cmdView, cmdPrint, cmdExport, cmdClose[1]})
        bar->addWidget(control);
    bar->addSpacing(12);
    // The analysis name takes all the width left after the buttons and the spacing.
    bar->addWidget(lblReportName, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pnlReport, 1);
    layout->addWidget(panelReport);
    return page;
}

void frmManager::buildMenu()
{
    mnuReports = new QMenu(this);
    mnuDetailActivity = mnuReports->addAction(u"New Detail Activity Analysis"_s);
    mnuDetailApp = mnuReports->addAction(u"New Detail Application Analysis"_s);
    mnuSummaryActivity = mnuReports->addAction(u"New Summary Activity Analysis"_s);
    mnuGroupActivity = mnuReports->addAction(u"New Group Activity Analysis"_s);
    mnuGroupTimeSeries = mnuReports->addAction(u"New Group Time Series Analysis"_s);
    // The separator is kept as an action so that it can be hidden or shown together with the
    // System Usage item that follows it.
    mnuCustomBar1 = mnuReports->addSeparator();
    mnuCustomPacing = mnuReports->addAction(u"System Usage Analysis"_s);
    mnuCustomBar1->setVisible(false);
    mnuCustomPacing->setVisible(false);
    // Each item carries its report tab and sub-tab, so the action chosen from the popup is enough
    // to tell which kind of analysis to create. For example, Group Time Series gives tab 2,
    // sub-tab 1, and System Usage gives tab 3, sub-tab 2.
    const std::array<std::tuple<QAction*, int, int>, 6> kinds = {{{mnuDetailActivity, 0, 0},
                                                                  {mnuDetailApp, 0, 1},
                                                                  {mnuSummaryActivity, 1, 0},
                                                                  {mnuGroupActivity, 2, 0},
                                                                  {mnuGroupTimeSeries, 2, 1},
                                                                  {mnuCustomPacing, 3, 2}}};
    for (const auto& [item, tab, subTab] : kinds) {
        // These are dynamic Qt properties read back by name, so the names reportTab and
        // reportSubTab must match wherever they are read.
        item->setProperty("reportTab", tab);
        item->setProperty("reportSubTab", subTab);
    }
}

} // namespace pellaxis
