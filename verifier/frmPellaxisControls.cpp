// The controls of the verifier's window and their layout.
#include "common/UserList.h"
#include "common/report/GridView.h"
#include "common/report/ReportGrid.h"
#include "common/ui/CaptionKeyDelegate.h"
#include "frmPellaxis.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

// Only the weight is changed on a copy of the label's own font; boldTitleOnly later skips every
// label stored in Label5, so the bold set here survives the frame's font change.
QLabel* boldLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A sunken panel showing a folder.
QLabel* locationPanel()
{
    // The text can be selected with the mouse but not edited, and the panel takes the spare width
    // of its row from a 200-pixel minimum.
    auto* panel = new QLabel;
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->setMinimumWidth(200);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return panel;
}

// Read-only lines under a day list, a few lines high and scrolled beyond: a folder may leave out
// any number of logs.
QPlainTextEdit* passedOverPane()
{
    auto* pane = new QPlainTextEdit;
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Four text lines plus the frame on both edges and 8 pixels of margin; with a line spacing of
    // 16 and a frame width of 1 the pane stops at 64 + 2 + 8 = 74 pixels, and anything longer
    // scrolls.
    pane->setMaximumHeight(pane->fontMetrics().lineSpacing() * 4 + 2 * pane->frameWidth() + 8);
    // Starts hidden, so a tab whose list leaves nothing out shows no empty pane.
    pane->hide();
    return pane;
}

QListWidget* dayList(QAbstractItemView::SelectionMode mode)
{
    auto* list = new QListWidget;
    list->setSelectionMode(mode);
    // The key at the end of every entry stays out of sight, as in a list box of fixed width.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    // Scrolling moves by whole entries, so no entry is left half cut at the top.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The delegate is parented to the list, so it is deleted with it.
    list->setItemDelegate(new qv::CaptionKeyDelegate(list));
    return list;
}

// A run panel: its step heading over an empty sunken area.
QFrame* runPanel(QLabel* heading)
{
    // Only the heading goes in here; the raised frame gives the step its sunken-looking block
    // under the criteria.
    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(heading);
    return panel;
}

} // namespace

// Qt passes a parent's font to its children for every attribute they have not set themselves.
// Giving each direct child an explicit non-bold weight first therefore keeps it normal when the
// frame turns bold. Widgets placed through the frame's layouts are reparented to it, so it must be
// called after the layout is filled.
void frmPellaxis::boldTitleOnly(QGroupBox* frame)
{
    // The frame's caption is bold; its controls keep normal type, its headings their bold.
    QFont plain;
    // Only the weight is resolved in this font, so family and size still come from the frame.
    plain.setBold(false);
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (std::find(Label5.begin(), Label5.end(), child) == Label5.end())
            child->setFont(plain);
    QFont bold = frame->font();
    bold.setBold(true);
    frame->setFont(bold);
}

// The tab order fixes the indices used everywhere else: 0 detail, 1 summary, 2 finished report and
// 3 user. The pages take m_grid and m_users, so both must exist before this runs.
void frmPellaxis::buildControls()
{
    setObjectName(u"frmPellaxis"_s);
    setWindowTitle(ProgramTitle);
    tabViewer = new QTabWidget(this);
    tabViewer->addTab(buildDetailPage(), u"Detail Report Criteria"_s);
    tabViewer->addTab(buildSummaryPage(), u"Summary Report Criteria"_s);
    tabViewer->addTab(buildReportPage(), u"Finished Report"_s);
    tabViewer->addTab(buildUserPage(), u"User Criteria"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabViewer);
}

// Only tabs 0 to 2 get View and Print, which keeps the index inside the three-slot cmdView and
// cmdPrint arrays. Every tab gets a Close in the four-slot cmdCancel.
QWidget* frmPellaxis::commandRow(int tab)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // View, Print and Close touch, at the bottom right of the tab.
    layout->setSpacing(0);
    layout->addStretch(1);
    if (tab <= 2) {
        cmdView[tab] = new QPushButton(u"&View"_s);
        cmdPrint[tab] = new QPushButton(u"&Print"_s);
        layout->addWidget(cmdView[tab]);
        layout->addWidget(cmdPrint[tab]);
    }
    cmdCancel[tab] = new QPushButton(u"Close"_s);
    layout->addWidget(cmdCancel[tab]);
    // The leading stretch is a layout item with no widget, so only the buttons get the 90-pixel
    // minimum.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* button = layout->itemAt(i)->widget())
            button->setMinimumWidth(90);
    return row;
}

QWidget* frmPellaxis::buildDetailPage()
{
    auto* page = new QWidget;
    // The frameStep, Label5 and list indices are the slots the handlers use, not positions on the
    // page.
    frameStep[2] = new QGroupBox(u"Step 1: Select The Day"_s);
    listLogs[0] = dayList(QAbstractItemView::SingleSelection);
    listTimeRange[0] = dayList(QAbstractItemView::SingleSelection);
    listTimeRange[1] = dayList(QAbstractItemView::SingleSelection);
    pnlLocation[0] = locationPanel();
    cmdSelLoc[0] = new QPushButton(u"Select"_s);
    Label5[3] = boldLabel(u"Available Log Periods:"_s);
    Label5[4] = boldLabel(u"From:"_s);
    Label5[5] = boldLabel(u"To:"_s);

    auto* grid = new QGridLayout(frameStep[2]);
    grid->addWidget(Label5[3], 0, 0);
    grid->addWidget(Label5[4], 0, 1);
    grid->addWidget(Label5[5], 0, 2);
    grid->addWidget(listLogs[0], 1, 0);
    // The hour lists stay at their own height at the top of the row instead of stretching to the
    // day list's height.
    grid->addWidget(listTimeRange[0], 1, 1, Qt::AlignTop);
    grid->addWidget(listTimeRange[1], 1, 2, Qt::AlignTop);
    auto* location = new QHBoxLayout;
    location->addWidget(new QLabel(u"Log File Location:"_s));
    location->addWidget(pnlLocation[0], 1);
    location->addWidget(cmdSelLoc[0]);
    // The location row spans all three columns under the lists.
    grid->addLayout(location, 2, 0, 1, 3);
    txtPassedOver[0] = passedOverPane();
    grid->addWidget(txtPassedOver[0], 3, 0, 1, 3);
    // With 3:1:1 the day list gets three fifths of the width and each hour list one fifth.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    boldTitleOnly(frameStep[2]);

    Label5[13] = boldLabel(u"Step 2: Run The Report"_s);
    Panel3D3[0] = runPanel(Label5[13]);

    auto* layout = new QVBoxLayout(page);
    // Stretch 1 gives the step frame all extra height; the run panel and the command row keep
    // their natural size.
    layout->addWidget(frameStep[2], 1);
    layout->addWidget(Panel3D3[0]);
    layout->addWidget(commandRow(0));
    return page;
}

QWidget* frmPellaxis::buildSummaryPage()
{
    auto* page = new QWidget;
    frameStep[4] = new QGroupBox(u"Step 1: Select The Day(s)"_s);
    listLogs[1] = dayList(QAbstractItemView::ExtendedSelection);
    listLogs[2] = dayList(QAbstractItemView::ExtendedSelection);
    const char16_t* moves[] = {u"Add -->", u"<-- Remove", u"Insert -->", u"<-- Clear All"};
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    // Created in the order 0, 2, 1, 3, so the column reads Add, Insert, Remove, Clear All while
    // each index keeps its caption for cmdAddRemove_Click.
    for (int i : {0, 2, 1, 3}) {
        cmdAddRemove[i] = new QPushButton(QString::fromUtf16(moves[i]));
        buttons->addWidget(cmdAddRemove[i]);
    }
    buttons->addStretch(1);
    pnlLocation[1] = locationPanel();
    cmdSelLoc[1] = new QPushButton(u"Select"_s);
    Label5[10] = boldLabel(u"Available Log Periods:"_s);
    Label5[12] = boldLabel(u"Selected Log Periods:"_s);

    auto* grid = new QGridLayout(frameStep[4]);
    grid->addWidget(Label5[10], 0, 0);
    grid->addWidget(Label5[12], 0, 2);
    grid->addWidget(listLogs[1], 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(listLogs[2], 1, 2);
    auto* location = new QHBoxLayout;
    location->addWidget(new QLabel(u"Available Log File Location:"_s));
    location->addWidget(pnlLocation[1], 1);
    location->addWidget(cmdSelLoc[1]);
    grid->addLayout(location, 2, 0, 1, 3);
    txtPassedOver[1] = passedOverPane();
    grid->addWidget(txtPassedOver[1], 3, 0, 1, 3);
    // Column 1, the move buttons, gets no stretch, so the two lists share the spare width equally.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    boldTitleOnly(frameStep[4]);

    frameStep[0] = new QGroupBox(u"Step 2: Select Report Style"_s);
    optStyle[0] = new QRadioButton(u"Single User Report"_s);
    optStyle[1] = new QRadioButton(u"'All Users' Report"_s);
    // A new window starts on the single-user style.
    optStyle[0]->setChecked(true);
    auto* style = new QVBoxLayout(frameStep[0]);
    style->addWidget(optStyle[0]);
    style->addWidget(optStyle[1]);
    style->addStretch(1);

    // These options sit beside the style frame, which takes only its natural width while this
    // frame takes the rest.
    frameStep[1] = new QGroupBox(u"All Users Report Options"_s);
    chkFailuresOnly = new QCheckBox(u"Display Failures Only"_s);
    chkDispFailures = new QCheckBox(u"Display Failure Times"_s);
    chkVersion = new QCheckBox(u"Display Mornex Version"_s);
    chkFailureStart = new QCheckBox(u"Start report from first date above"_s);
    chkFailureEnd = new QCheckBox(u"End report with last date above"_s);
    auto* options = new QGridLayout(frameStep[1]);
    options->addWidget(chkFailuresOnly, 0, 0);
    options->addWidget(chkDispFailures, 1, 0);
    options->addWidget(chkVersion, 2, 0);
    options->addWidget(chkFailureStart, 0, 1);
    options->addWidget(chkFailureEnd, 1, 1);

    auto* steps = new QHBoxLayout;
    steps->addWidget(frameStep[0]);
    steps->addWidget(frameStep[1], 1);

    Label5[15] = boldLabel(u"Step 3: Run The Report"_s);
    Panel3D3[1] = runPanel(Label5[15]);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frameStep[4], 1);
    layout->addLayout(steps);
    layout->addWidget(Panel3D3[1]);
    layout->addWidget(commandRow(1));
    return page;
}

QWidget* frmPellaxis::buildReportPage()
{
    auto* page = new QWidget;
    pnlReport = new QFrame;
    pnlReport->setFrameShape(QFrame::StyledPanel);
    // The view is parented to pnlReport and shows m_grid, the grid that buildReport later fills.
    spreadViewer = new qv::GridView(pnlReport);
    spreadViewer->setGrid(m_grid);
    auto* panel = new QVBoxLayout(pnlReport);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->addWidget(spreadViewer);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pnlReport, 1);
    layout->addWidget(commandRow(2));
    // View is not offered here; Print waits for a report.
    cmdView[2]->setVisible(false);
    // The Finished Report tab still gets a View button, because commandRow creates one for every
    // tab up to 2.
    cmdPrint[2]->setEnabled(false);
    return page;
}

QWidget* frmPellaxis::buildUserPage()
{
    auto* page = new QWidget;
    frameStep[6] = new QGroupBox(u"Select Quorvane User"_s);
    Data1 = new QTableView;
    // The table shows m_users directly, so a change in that model shows up here without copying.
    Data1->setModel(m_users);
    Data1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Data1->setSelectionMode(QAbstractItemView::SingleSelection);
    Data1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Data1->verticalHeader()->hide();
    Data1->horizontalHeader()->setStretchLastSection(true);
    // Rows are sized to the font plus 6 pixels rather than Qt's default height.
    Data1->verticalHeader()->setDefaultSectionSize(Data1->fontMetrics().height() + 6);
    Data1->setColumnWidth(0, 130);
    Data1->setColumnWidth(1, 100);
    cmdSearch = new QPushButton(u"Search &For User"_s);
    cmdChgUser = new QPushButton(u"Change User"_s);
    lblFirstName = new QLabel;
    lblMiddle = new QLabel;
    lblLastName = new QLabel;
    lblSubDir = new QLabel;
    // Bold and empty; it is filled when a user is chosen.
    lblUser = boldLabel(QString());

    auto* bound = new QGridLayout;
    const std::pair<const char16_t*, QLabel*> fields[] = {{u"First Name:", lblFirstName},
                                                          {u"Middle Initial:", lblMiddle},
                                                          {u"Last Name:", lblLastName},
                                                          {u"User Folder:", lblSubDir}};
    int row = 0;
    // Each caption goes in column 0 and its value label in column 1, on rows 0 to 3.
    for (const auto& [caption, label] : fields) {
        bound->addWidget(new QLabel(QString::fromUtf16(caption)), row, 0);
        bound->addWidget(label, row++, 1);
    }
    bound->addWidget(new QLabel(u"Current Selection:"_s), row, 0);
    bound->addWidget(lblUser, row++, 1);
    // After the loop and the Current Selection row, row is 5. That empty row takes the spare
    // height, pushing Search to row 6 and Change User to row 7 at the bottom.
    bound->setRowStretch(row, 1);
    bound->addWidget(cmdSearch, ++row, 0, 1, 2);
    bound->addWidget(cmdChgUser, ++row, 0, 1, 2);

    auto* frame = new QHBoxLayout(frameStep[6]);
    frame->addWidget(Data1, 1);
    frame->addLayout(bound);

    // Stand-alone, the tab is the "About" tab and shows this in place of the user frame.
    lblAbout = new QLabel;
    lblAbout->setAlignment(Qt::AlignCenter);
    lblAbout->setVisible(false);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frameStep[6], 1);
    // Both widgets share the page with equal stretch; only one of them is meant to be visible, and
    // lblAbout starts hidden.
    layout->addWidget(lblAbout, 1);
    // Tab 3 gets only a Close button, its slot in the four-slot cmdCancel.
    layout->addWidget(commandRow(3));
    return page;
}

} // namespace vexlor
