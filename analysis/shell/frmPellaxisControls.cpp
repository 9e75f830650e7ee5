// The report editor's controls: captions, translation tags, arrays and their layout.
#include "common/report/GraphView.h"
#include "common/report/GridView.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/ui/CaptionKeyDelegate.h"
#include "frmPellaxis.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// Each step frame's design top and height, and the design height of its page.
struct FrameDesign
{
    // frame is the step index that newStepFrame stores in the "stepFrame" property and in
    // frameStep; top and height are in the same design units as page, the design height of the
    // page that holds the frame; buildControls divides both by page.
    int frame, top, height, page;
};
// These page heights are the denominators of every ratio computed from FrameDesigns, so changing
// one rescales the top and height ratios of all frames on that page.
constexpr int DetailHeight = 5450, SummaryHeight = 5450, GroupHeight = 5450, CustomHeight = 5445;
// Each step index from 0 to 29 appears exactly once, grouped by page rather than sorted, so
// designHeight finds a match for every frame built here and buildControls fills a ratio pair for
// each of them.
constexpr std::array<FrameDesign, 30> FrameDesigns = {{
    {7, 90, 1305, DetailHeight},    {2, 1400, 1515, DetailHeight},  {0, 2925, 1635, DetailHeight},
    {3, 4575, 795, DetailHeight},   {8, 90, 2625, DetailHeight},    {9, 2700, 2685, DetailHeight},
    {6, 30, 1455, SummaryHeight},   {4, 1470, 1815, SummaryHeight}, {1, 3300, 1485, SummaryHeight},
    {5, 4770, 570, SummaryHeight},  {10, 30, 1065, GroupHeight},    {11, 30, 615, GroupHeight},
    {12, 630, 4755, GroupHeight},   {14, 1110, 4275, GroupHeight},  {13, 60, 2085, CustomHeight},
    {15, 2145, 1230, CustomHeight}, {16, 3375, 960, CustomHeight},  {17, 4335, 1020, CustomHeight},
    {18, 225, 2790, CustomHeight},  {19, 3000, 1065, CustomHeight}, {20, 4065, 720, CustomHeight},
    {21, 4800, 675, CustomHeight},  {26, 75, 2055, CustomHeight},   {27, 2115, 1575, CustomHeight},
    {28, 3675, 960, CustomHeight},  {29, 4620, 720, CustomHeight},  {22, 75, 1650, CustomHeight},
    {23, 2910, 1500, CustomHeight}, {24, 1720, 1200, CustomHeight}, {25, 4405, 960, CustomHeight},
}};

// Returns a frame's design height by linear search of FrameDesigns; stepPage uses it as a layout
// stretch factor, so frame 2 gets 1515.
int designHeight(int frame)
{
    for (const FrameDesign& d : FrameDesigns)
        if (d.frame == frame)
            return d.height;
    // Reached only for an index outside 0 to 29. A group box with no "stepFrame" property reads as
    // 0 and so takes frame 0's height, not this value.
    return 1000;
}

// A tag of 0 means none: the "tag" dynamic property is then left unset, so reading it back gives
// an invalid QVariant rather than 0.
void setTag(QWidget* control, int tag)
{
    if (tag != 0)
        control->setProperty("tag", tag);
}

// QWidget::font returns a copy, so it is changed and written back; the font set this way keeps its
// bold setting even when the parent's font changes later.
void setBold(QWidget* control, bool bold = true)
{
    QFont font = control->font();
    font.setBold(bold);
    control->setFont(font);
}

// Like the two helpers below, this one gives ownership to the parent through Qt's parent-child
// tree, so nothing here deletes the widget.
QLabel* newLabel(const QString& text, QWidget* parent, int tag = 0)
{
    auto* label = new QLabel(text, parent);
    setTag(label, tag);
    return label;
}

QPushButton* newButton(const QString& text, QWidget* parent, int tag = 0)
{
    auto* button = new QPushButton(text, parent);
    setTag(button, tag);
    return button;
}

QCheckBox* newCheck(const QString& text, QWidget* parent, int tag = 0)
{
    auto* check = new QCheckBox(text, parent);
    setTag(check, tag);
    return check;
}

// sorted turns on QListWidget sorting; extended allows multi-selection with Shift and Ctrl, and
// otherwise one row at a time. buildControls later overrides the selection mode for the group and
// data-item lists.
QListWidget* newList(QWidget* parent, bool sorted = false, bool extended = false)
{
    auto* list = new QListWidget(parent);
    list->setSortingEnabled(sorted);
    list->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
    // The list is kept at least three text lines tall; with a 16-pixel font height that is 48
    // pixels.
    list->setMinimumHeight(list->fontMetrics().height() * 3);
    return list;
}

// One option group per container: the options of one array in one frame.
template <std::size_t N>
void newOptions(std::array<QRadioButton*, N>& options, const QStringList& captions, QWidget* parent,
                const QList<int>& tags = {})
{
    // One QButtonGroup per call, owned by parent, makes the N options mutually exclusive among
    // themselves only. No option is checked here.
    auto* group = new QButtonGroup(parent);
    for (std::size_t i = 0; i < N; ++i) {
        // QStringList::value returns an empty string past the end, so a short caption list leaves
        // the remaining options unlabelled instead of failing.
        options[i] = new QRadioButton(captions.value(int(i)), parent);
        // QList::value gives 0 for a missing tag, which setTag treats as none; this is why callers
        // may omit tags.
        setTag(options[i], tags.value(int(i)));
        // The button id equals the array index, so the group's checked id maps straight back to
        // optPeriod, optStyle and the other arrays.
        group->addButton(options[i], int(i));
    }
}

// Returns an unparented layout; the caller's addLayout takes ownership. The trailing stretch packs
// the widgets to the left in list order.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretchAtEnd = true)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    if (stretchAtEnd)
        layout->addStretch(1);
    return layout;
}

// A page of step frames, each taking its design share of the page's height.
QWidget* stepPage(std::initializer_list<QGroupBox*> frames)
{
    // The page has no parent until a QTabWidget takes it in addTab.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    for (QGroupBox* frame : frames) {
        // Frames start out on the window, from newStepFrame, and are moved onto this page in the
        // order given, which is also their top-to-bottom order.
        frame->setParent(page);
        // Stretch factors share spare height in proportion to design height. On the detail
        // Activity page, frames 7, 2, 0 and 3 have 1305 + 1515 + 1635 + 795 = 5250, so frame 7
        // gets about 1305/5250, roughly 25%.
        layout->addWidget(frame, designHeight(frame->property("stepFrame").toInt()));
    }
    return page;
}

// The columns step of a detail or summary page: the list of columns, Select All and Clear All
// beside it, and the report options under their label to the right.
void layOutColumnsStep(QGroupBox* frame, QListWidget* list, QPushButton* selectAll, QPushButton* clearAll,
                       QLabel* label, std::initializer_list<QCheckBox*> options)
{
    // Select All and Clear All stack at the top beside the list, and the stretch keeps them from
    // spreading down the frame.
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(selectAll);
    buttons->addWidget(clearAll);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout;
    column->addWidget(label);
    for (QCheckBox* option : options)
        column->addWidget(option);
    column->addStretch(1);
    // The layout is installed on frame itself, so the frame must not already have one.
    auto* layout = new QHBoxLayout(frame);
    // The list has stretch 2, the options column 1 and the buttons 0, so the list takes two thirds
    // of the spare width.
    layout->addWidget(list, 2);
    layout->addLayout(buttons);
    layout->addLayout(column, 1);
}

} // namespace

// Fonts propagate from a group box to its children, so bolding the frame alone would also bold its
// contents. Each direct child is first given an explicitly non-bold font, and grandchildren then
// inherit plain from it. Only children present at the time of the call are covered.
void frmPellaxis::boldFrameTitle(QGroupBox* frame)
{
    QFont plain = frame->font();
    plain.setBold(false);
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setFont(plain);
    setBold(frame);
}

// The frame is parented to the window until stepPage moves it; frames that are never placed on a
// page stay on the window. The index becomes part of the object name, the "stepFrame" property
// read by stepPage, and the frameStep slot. Calling twice with one index replaces the stored
// pointer, while the first frame stays on the window.
QGroupBox* frmPellaxis::newStepFrame(int index, const QString& caption, int tag)
{
    auto* frame = new QGroupBox(caption, this);
    frame->setObjectName(u"frameStep_%1"_s.arg(index));
    frame->setProperty("stepFrame", index);
    setTag(frame, tag);
    frameStep[index] = frame;
    return frame;
}

// index picks the slots in cmdChgUser, cmdSearch, SSPanel3 and spreadUsers. The name panel and its
// two labels go back through references, so callers can bind them to their own members. The
// returned box has no parent until the caller adds it to a layout.
QWidget* frmPellaxis::userSelector(int index, QFrame*& namePanel, QLabel*& captionLabel, QLabel*& nameLabel)
{
    auto* box = new QWidget;
    cmdChgUser[index] = newButton(u"Change User"_s, box, 133);
    cmdSearch[index] = newButton(u"Search &For User"_s, box, 132);
    SSPanel3[index] = new QFrame(box);
    SSPanel3[index]->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QTableView(SSPanel3[index]);
    grid->setObjectName(u"spreadUsers_%1"_s.arg(index));
    // Every user table built here shows the same m_users model, so a change to the model's rows
    // appears in all of them; each view keeps its own selection.
    grid->setModel(m_users);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are four pixels taller than the font, and the minimum height below fits three such
    // rows.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * 3);
    spreadUsers[index] = grid;
    auto* gridLayout = new QVBoxLayout(SSPanel3[index]);
    gridLayout->setContentsMargins(1, 1, 1, 1);
    gridLayout->addWidget(grid);

    namePanel = new QFrame(box);
    namePanel->setFrameShape(QFrame::StyledPanel);
    captionLabel = newLabel(u"Current Selection:"_s, namePanel, 131);
    nameLabel = newLabel(u"Hello"_s, namePanel);
    setBold(nameLabel);
    auto* nameLayout = new QVBoxLayout(namePanel);
    nameLayout->addWidget(captionLabel);
    nameLayout->addWidget(nameLabel);
    nameLayout->addStretch(1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdChgUser[index]);
    buttons->addWidget(cmdSearch[index]);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    // The table panel and the name panel share spare width 3:2; the button column keeps its
    // natural width.
    layout->addWidget(SSPanel3[index], 3);
    layout->addWidget(namePanel, 2);
    return box;
}

// lists chooses between listLogs and listGroup. source and target are slots in that array, the two
// labels are slots in Label5, and add, remove, insert and clearAll are slots in cmdAddRemove. The
// box is parented to frameStep[frame], so newStepFrame must already have run for that index, as it
// does in every caller here.
QWidget* frmPellaxis::listPair(int frame, ListArray lists, int source, int target, int sourceLabel,
                               int targetLabel, const QString& sourceCaption, const QString& targetCaption,
                               int add, int remove, int insert, int clearAll)
{
    auto* box = new QWidget(frameStep[frame]);
    const bool logs = lists == ListArray::Logs;
    // These are references to the member array slots, so assigning the new lists below stores them
    // straight into listLogs or listGroup.
    QListWidget*& from = logs ? listLogs[source] : listGroup[source];
    QListWidget*& to = logs ? listLogs[target] : listGroup[target];
    // The day lists keep their loader's order; the group lists show their names sorted.
    from = newList(box, !logs, true);
    // Both lists allow extended selection; only a group source list is sorted. For example,
    // ListArray::Logs gives newList(box, false, true) for the source as well.
    to = newList(box, false, true);
    Label5[sourceLabel] = newLabel(sourceCaption, box, 78);
    Label5[targetLabel] = newLabel(targetCaption, box, 79);
    cmdAddRemove[add] = newButton(u"Add -->"_s, box, 81);
    cmdAddRemove[remove] = newButton(u"<-- Remove"_s, box, 82);
    cmdAddRemove[insert] = newButton(u"Insert -->"_s, box, 80);
    cmdAddRemove[clearAll] = newButton(u"<-- Clear All"_s, box, 82);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    // The buttons are stacked as Add, Insert, Remove, Clear All, which differs from the order they
    // are created in; the stretches above and below centre them vertically.
    for (int i : {add, insert, remove, clearAll})
        buttons->addWidget(cmdAddRemove[i]);
    buttons->addStretch(1);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label5[sourceLabel], 0, 0);
    layout->addWidget(Label5[targetLabel], 0, 2);
    layout->addWidget(from, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(to, 1, 2);
    // The two list columns share width equally, and the button column in the middle stays at its
    // natural width.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(1, 1);
    return box;
}

// Builds two sub-tabs, frames 7, 2, 0, 3 and frames 8, 9, above a "Last Step" label. Each list,
// label and button is stored in a member array slot that the rest of the window relies on.
QWidget* frmPellaxis::buildDetailPage()
{
    // Sub-tab 0: alert-log detail.
    QGroupBox* f7 = newStepFrame(7, u"Step 1: Select a User"_s);
    Label1 = nullptr;
    auto* f7Layout = new QVBoxLayout(f7);
    // userSelector assigns SSPanel1[0], Label1 and lblUser through its reference parameters, so
    // Label1 is valid after this call.
    f7Layout->addWidget(userSelector(0, SSPanel1[0], Label1, lblUser));
    // These four labels are not in any layout; hiding them stops them from drawing at the frame's
    // top-left corner.
    lblFirstName = new QLabel(f7);
    lblMiddle = new QLabel(f7);
    lblLastName = new QLabel(f7);
    lblSubDir = new QLabel(f7);
    for (QLabel* bound : {lblFirstName, lblMiddle, lblLastName, lblSubDir})
        bound->hide();

    QGroupBox* f2 = newStepFrame(2, u"Step 2: Select the day and time range to process"_s, 4);
    listTimeRange[0] = newList(f2);
    listTimeRange[1] = newList(f2);
    listLogs[0] = newList(f2);
    Label5[4] = newLabel(u"From:"_s, f2, 6);
    Label5[5] = newLabel(u"To:"_s, f2, 7);
    Label5[0] = newLabel(u"Available Days:"_s, f2, 78);
    setBold(Label5[4]);
    setBold(Label5[5]);
    auto* f2Layout = new QGridLayout(f2);
    f2Layout->addWidget(Label5[4], 0, 0);
    f2Layout->addWidget(Label5[5], 0, 1);
    f2Layout->addWidget(Label5[0], 0, 2);
    f2Layout->addWidget(listTimeRange[0], 1, 0);
    f2Layout->addWidget(listTimeRange[1], 1, 1);
    f2Layout->addWidget(listLogs[0], 1, 2);
    // Stretches 1:1:2 give the day list half the frame's width and each time list a quarter.
    f2Layout->setColumnStretch(2, 2);
    f2Layout->setColumnStretch(0, 1);
    f2Layout->setColumnStretch(1, 1);

    QGroupBox* f0 =
        newStepFrame(0, u"Step 3: Select the report options and columns to be displayed in the report"_s);
    // Its selection mode is set to NoSelection later in buildControls, replacing newList's single
    // selection.
    listDataItems[0] = newList(f0);
    // Index 1 of cmdSelectAll and cmdClearAll belongs to the detail page, and index 0 to the
    // summary page.
    cmdSelectAll[1] = newButton(u"&Select All"_s, f0, 49);
    cmdClearAll[1] = newButton(u"&Clear All"_s, f0, 50);
    Label2 = newLabel(u"Report Options"_s, f0);
    // chksummary slots 24 to 26 belong to the detail page and 27 to 29 to the summary page.
    chksummary[24] = newCheck(u"Comments"_s, f0, 45);
    chksummary[25] = newCheck(u"Include Idle Time"_s, f0, 46);
    chksummary[26] = newCheck(u"Display Dashes For Zero"_s, f0, 47);
    layOutColumnsStep(f0, listDataItems[0], cmdSelectAll[1], cmdClearAll[1], Label2,
                      {chksummary[24], chksummary[25], chksummary[26]});

    QGroupBox* f3 = newStepFrame(3, u"Step 4: Select the time interval to be displayed in the report"_s, 51);
    // N is deduced from optPeriod's size, and the four captions and tags fill ids 0 to 3 in order.
    newOptions(optPeriod, {u"1 Minute"_s, u"15 Minute"_s, u"30 Minute"_s, u"60 Minute"_s}, f3,
               {53, 54, 55, 56});
    auto* f3Layout = new QHBoxLayout(f3);
    for (QRadioButton* option : optPeriod)
        f3Layout->addWidget(option);
    f3Layout->addStretch(1);

    // Sub-tab 1: application activity detail.
    QGroupBox* f8 = newStepFrame(8, u"Step 1: Select a User"_s);
    auto* f8Layout = new QVBoxLayout(f8);
    // userSelector slot 2 serves this sub-tab and fills SSPanel1[1], Label7 and lblUser2.
    f8Layout->addWidget(userSelector(2, SSPanel1[1], Label7, lblUser2));
    QGroupBox* f9 = newStepFrame(9, u"Step 2: Select the day and time range to process"_s, 4);
    listTimeRange[2] = newList(f9);
    listTimeRange[3] = newList(f9);
    listLogs[3] = newList(f9);
    Label5[2] = newLabel(u"From:"_s, f9, 6);
    Label5[6] = newLabel(u"To:"_s, f9, 7);
    Label5[1] = newLabel(u"Available Days:"_s, f9, 78);
    auto* f9Layout = new QGridLayout(f9);
    f9Layout->addWidget(Label5[2], 0, 0);
    f9Layout->addWidget(Label5[6], 0, 1);
    f9Layout->addWidget(Label5[1], 0, 2);
    f9Layout->addWidget(listTimeRange[2], 1, 0);
    f9Layout->addWidget(listTimeRange[3], 1, 1);
    f9Layout->addWidget(listLogs[3], 1, 2);
    f9Layout->setColumnStretch(0, 1);
    f9Layout->setColumnStretch(1, 1);
    f9Layout->setColumnStretch(2, 2);

    // Created without a parent; the page layout below adopts it.
    tabDetail = new QTabWidget;
    tabDetail->setObjectName(u"tabDetail"_s);
    tabDetail->addTab(stepPage({f7, f2, f0, f3}), u"Activity"_s);
    tabDetail->addTab(stepPage({f8, f9}), u"Applications"_s);

    auto* page = new QWidget;
    Label5[3] = newLabel(u"Last Step: Click on a button to create the report:"_s, page, 57);
    setBold(Label5[3]);
    auto* layout = new QVBoxLayout(page);
    // The tab widget takes all spare height, and the label below sits at its natural height.
    layout->addWidget(tabDetail, 1);
    layout->addWidget(Label5[3]);
    return page;
}

// Builds one stepped tab, frames 6, 4, 1, 5, and an empty "Applications" tab that buildControls
// fills with a notice.
QWidget* frmPellaxis::buildSummaryPage()
{
    QGroupBox* f6 = newStepFrame(6, u"Step 1: Select a User"_s);
    auto* f6Layout = new QVBoxLayout(f6);
    f6Layout->addWidget(userSelector(1, SSPanel2, Label4, lblUser1));
    // This must follow userSelector, which assigns Label4 and gives it "Current Selection:".
    Label4->setText(u"Selected:"_s);

    QGroupBox* f4 = newStepFrame(
        4,
        u"Step 2: Click below on period(s) to process, then complete your selection by clicking 'Insert' or 'Add'"_s);
    auto* f4Layout = new QVBoxLayout(f4);
    // This fills listLogs[1] as the available list and listLogs[2] as the selected list,
    // Label5[13] and Label5[12] as their captions, and cmdAddRemove 0 to 3; the source list is not
    // sorted because these are log lists.
    f4Layout->addWidget(listPair(4, ListArray::Logs, 1, 2, 13, 12, u"Available Periods:"_s,
                                 u"Selected Periods:"_s, 0, 1, 2, 3));
    // The two labels exist only once listPair returns, so they are bolded here. They sit inside
    // listPair's box rather than directly in f4, so boldFrameTitle(frameStep[4]) leaves them bold.
    setBold(Label5[12]);
    setBold(Label5[13]);

    QGroupBox* f1 =
        newStepFrame(1, u"Step 3: Select the columns to be displayed in the report for each time period"_s);
    listDataItems[1] = newList(f1);
    cmdSelectAll[0] = newButton(u"&Select All"_s, f1, 102);
    cmdClearAll[0] = newButton(u"&Clear All"_s, f1, 103);
    Label3 = newLabel(u"Report Options"_s, f1);
    chksummary[27] = newCheck(u"Display Totals"_s, f1, 98);
    chksummary[28] = newCheck(u"Display Averages"_s, f1, 99);
    chksummary[29] = newCheck(u"Display Dashes For Zero"_s, f1, 100);
    layOutColumnsStep(f1, listDataItems[1], cmdSelectAll[0], cmdClearAll[0], Label3,
                      {chksummary[27], chksummary[28], chksummary[29]});

    QGroupBox* f5 = newStepFrame(5, u"Step 4: Select the report style to be used"_s, 104);
    // Ids 0 and 1 map to optStyle[0] and optStyle[1].
    newOptions(optStyle, {u"Analysis of Alert Levels"_s, u"Comparison Analysis of Log Periods"_s}, f5,
               {106, 107});
    auto* f5Layout = new QHBoxLayout(f5);
    f5Layout->addWidget(optStyle[0]);
    f5Layout->addWidget(optStyle[1]);
    f5Layout->addStretch(1);

    tabSummary = new QTabWidget;
    tabSummary->setObjectName(u"tabSummary"_s);
    tabSummary->addTab(stepPage({f6, f4, f1, f5}), u"Activity"_s);
    // buildControls reaches this widget through tabSummary->widget(1), so the tab order must stay
    // as built.
    tabSummary->addTab(new QWidget, u"Applications"_s);

    auto* page = new QWidget;
    Label5[10] = newLabel(u"Last Step: Click on a button to create the report:"_s, page, 108);
    setBold(Label5[10]);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(tabSummary, 1);
    layout->addWidget(Label5[10]);
    return page;
}

// Returns the tab widget itself with no "Last Step" label. Frames 10 and 14 form the first tab and
// frames 11 and 12 the second.
QWidget* frmPellaxis::buildGroupPage()
{
    QGroupBox* f10 = newStepFrame(10, u"Step 1: Select groups to include in the analysis"_s);
    auto* f10Layout = new QVBoxLayout(f10);
    f10Layout->addWidget(
        listPair(10, ListArray::Group, 0, 1, 8, 7, u"Available:"_s, u"Selected:"_s, 4, 5, 6, 7));

    QGroupBox* f14 = newStepFrame(14, u"Step 2: Select data columns to be displayed in the analysis"_s);
    cmdSpread[0] = newButton(u"Copy"_s, f14, 82);
    cmdSpread[1] = newButton(u"Paste"_s, f14, 82);
    cmdSpread[2] = newButton(u"Cut"_s, f14, 82);
    chkAlter[0] = newCheck(u"Update headers below when selecting new data items."_s, f14);
    // The host is empty when this returns. Anything added to spreadDataSlot fills the frame below
    // the button row and takes all spare height.
    auto* f14Host = new QWidget(f14);
    f14Host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    spreadDataSlot = new QVBoxLayout(f14Host);
    spreadDataSlot->setContentsMargins(0, 0, 0, 0);
    auto* f14Layout = new QVBoxLayout(f14);
    f14Layout->addLayout(row({cmdSpread[0], cmdSpread[1], cmdSpread[2], chkAlter[0]}));
    f14Layout->addWidget(f14Host, 1);

    QGroupBox* f11 = newStepFrame(11, u"Step 1: Select the period to be used in the analysis"_s);
    newOptions(optTime, {u"Time series of days"_s, u"Time series of hours"_s}, f11);
    auto* f11Layout = new QHBoxLayout(f11);
    auto* f11Options = new QVBoxLayout;
    f11Options->addWidget(optTime[0]);
    f11Options->addWidget(optTime[1]);
    f11Options->addStretch(1);
    f11Layout->addLayout(f11Options);
    f11Layout->addWidget(
        listPair(11, ListArray::Group, 2, 3, 9, 11, u"Available:"_s, u"Selected:"_s, 11, 10, 9, 8), 1);

    QGroupBox* f12 = newStepFrame(12, u"Step 2: Select the time series to be displayed in the analysis"_s);
    // Created as Cut, Paste, Copy in slots 3 to 5 but laid out as 5, 4, 3, so the row reads Copy,
    // Paste, Cut, like the row in frame 14.
    cmdSpread[3] = newButton(u"Cut"_s, f12, 82);
    cmdSpread[4] = newButton(u"Paste"_s, f12, 82);
    cmdSpread[5] = newButton(u"Copy"_s, f12, 82);
    chkAlter[1] = newCheck(u"Update headers below when selecting new data items."_s, f12);
    auto* f12Host = new QWidget(f12);
    f12Host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Like spreadDataSlot, this layout is left empty, and whatever is added to it takes the
    // frame's spare height.
    spreadTimeSlot = new QVBoxLayout(f12Host);
    spreadTimeSlot->setContentsMargins(0, 0, 0, 0);
    auto* f12Layout = new QVBoxLayout(f12);
    f12Layout->addLayout(row({cmdSpread[5], cmdSpread[4], cmdSpread[3], chkAlter[1]}));
    f12Layout->addWidget(f12Host, 1);

    tabGroup = new QTabWidget;
    tabGroup->setObjectName(u"tabGroup"_s);
    tabGroup->addTab(stepPage({f10, f14}), u"Activity"_s);
    tabGroup->addTab(stepPage({f11, f12}), u"Time Series"_s);
    return tabGroup;
}

// Builds three tabs, all captioned "Reserved". The first tab stacks its frames over an "Option not
// installed" notice in one grid cell.
QWidget* frmPellaxis::buildCustomPage()
{
    // Tab 0: posture.
    QGroupBox* f13 = newStepFrame(13, u"Step 1: Select groups to include in the analysis"_s);
    auto* f13Layout = new QVBoxLayout(f13);
    f13Layout->addWidget(
        listPair(13, ListArray::Group, 4, 5, 14, 15, u"Available:"_s, u"Selected:"_s, 15, 14, 13, 12));
    setBold(Label5[15]);
    QGroupBox* f15 = newStepFrame(15, u"Step 2: Select the starting and ending dates in the analysis"_s);
    // These date lists sort their entries; the ones in frames 23 and 19 do not.
    listDateRange[0] = newList(f15, true);
    listDateRange[1] = newList(f15, true);
    Label5[16] = newLabel(u"From:"_s, f15, 6);
    Label5[17] = newLabel(u"To:"_s, f15, 7);
    auto* f15Layout = new QGridLayout(f15);
    f15Layout->addWidget(Label5[16], 0, 0);
    f15Layout->addWidget(Label5[17], 0, 1);
    f15Layout->addWidget(listDateRange[0], 1, 0);
    f15Layout->addWidget(listDateRange[1], 1, 1);
    QGroupBox* f16 = newStepFrame(16, u"Step 3: Select the sort for the analysis"_s);
    newOptions(optCustPostSort, {u"Date"_s, u"Subject Score"_s, u"Evaluator Score"_s, u"Difference"_s}, f16);
    auto* f16Layout = new QHBoxLayout(f16);
    for (QRadioButton* option : optCustPostSort)
        f16Layout->addWidget(option);
    f16Layout->addStretch(1);
    QGroupBox* f17 = newStepFrame(17, u"Step 4: Select the output format and filtering of the analysis"_s);
    newOptions(optCustPostReport, {u"Report"_s, u"Graph"_s}, f17);
    chkCustPostFilter = newCheck(u"Filter: Keep users if sort column is"_s, f17);
    listCustPostFilter = new QComboBox(f17);
    txtCustPostFilter = new QLineEdit(f17);
    // Capped at 80 pixels so the text box does not take the stretch meant for the row's end.
    txtCustPostFilter->setMaximumWidth(80);
    auto* f17Layout = new QHBoxLayout(f17);
    f17Layout->addWidget(optCustPostReport[0]);
    f17Layout->addWidget(optCustPostReport[1]);
    // A 20-pixel gap separates the format options from the filter controls.
    f17Layout->addSpacing(20);
    f17Layout->addWidget(chkCustPostFilter);
    f17Layout->addWidget(listCustPostFilter);
    f17Layout->addWidget(txtCustPostFilter);
    f17Layout->addStretch(1);

    // Tab 1: discomfort.
    QGroupBox* f26 = newStepFrame(26, u"Step 1: Select groups OR individuals to include in the analysis"_s);
    newOptions(optCustDisWho, {u"Groups"_s, u"Individuals"_s}, f26);
    // The option row goes in cell (0,0), the list pair at (1,0) and the user selector at (1,1).
    // Cell (0,1) stays empty, and the two columns share width equally.
    auto* f26Layout = new QGridLayout(f26);
    f26Layout->addLayout(row({optCustDisWho[0], optCustDisWho[1]}), 0, 0);
    f26Layout->addWidget(
        listPair(26, ListArray::Group, 11, 10, 28, 27, u"Available:"_s, u"Selected:"_s, 24, 25, 26, 27), 1,
        0);
    // userSelector slot 4 fills SSPanel1[3], Label9 and lblUser4.
    f26Layout->addWidget(userSelector(4, SSPanel1[3], Label9, lblUser4), 1, 1);
    f26Layout->setColumnStretch(0, 1);
    f26Layout->setColumnStretch(1, 1);
    QGroupBox* f27 = newStepFrame(27, u"Step 2: Select the starting and ending dates in the analysis"_s);
    // Slot 7 is the From list in the left column and slot 6 the To list on the right.
    listDateRange[7] = newList(f27, true);
    listDateRange[6] = newList(f27, true);
    Label5[30] = newLabel(u"From:"_s, f27, 6);
    Label5[31] = newLabel(u"To:"_s, f27, 7);
    auto* f27Layout = new QGridLayout(f27);
    f27Layout->addWidget(Label5[30], 0, 0);
    f27Layout->addWidget(Label5[31], 0, 1);
    f27Layout->addWidget(listDateRange[7], 1, 0);
    f27Layout->addWidget(listDateRange[6], 1, 1);
    QGroupBox* f28 = newStepFrame(28, u"Step 3: Select the analysis style"_s);
    newOptions(optCustDistSort,
               {u"Survey Response Time Analysis"_s,
                u"Increase in Discomfort from Beginning of Shift (Enables Filtering)"_s,
                u"Indicating Discomfort and Non-Keying or Mousing Activites"_s},
               f28);
    auto* f28Layout = new QVBoxLayout(f28);
    for (QRadioButton* option : optCustDistSort)
        f28Layout->addWidget(option);
    QGroupBox* f29 = newStepFrame(29, u"Step 4: Select the output format and filtering of the analysis"_s);
    newOptions(optCustDisReport, {u"Report"_s, u"Graph"_s}, f29);
    chkCustDisFilter = newCheck(u"Filter: Keep users if discomfort"_s, f29);
    listCustDisFilterType = new QComboBox(f29);
    listCustDisFilter = new QComboBox(f29);
    txtCustDisFilter = new QLineEdit(f29);
    txtCustDisFilter->setMaximumWidth(80);
    auto* f29Layout = new QHBoxLayout(f29);
    f29Layout->addWidget(optCustDisReport[0]);
    f29Layout->addWidget(optCustDisReport[1]);
    f29Layout->addSpacing(20);
    f29Layout->addWidget(chkCustDisFilter);
    f29Layout->addWidget(listCustDisFilterType);
    f29Layout->addWidget(listCustDisFilter);
    f29Layout->addWidget(txtCustDisFilter);
    f29Layout->addStretch(1);

    // Tab 2: system usage.
    QGroupBox* f22 = newStepFrame(22, u"Step 1: Select groups to include in the analysis"_s);
    auto* f22Layout = new QVBoxLayout(f22);
    // listGroup[8] and listGroup[9], Label5[23] and Label5[24], and buttons 23, 22, 21 and 20 for
    // add, remove, insert and clear.
    f22Layout->addWidget(
        listPair(22, ListArray::Group, 8, 9, 23, 24, u"Available:"_s, u"Selected:"_s, 23, 22, 21, 20));
    QGroupBox* f24 = newStepFrame(24, u"Step 2: Select the analysis style"_s);
    newOptions(optCustPaceStyle,
               {u"Data Storage by User Name by Date"_s, u"System Deployment with Last Connect Date"_s}, f24);
    // optActive gets its own QButtonGroup inside this nested box, so one Active, Inactive or Both
    // choice stays checked independently of the style options.
    SSFrame1 = new QGroupBox(u"Display Filter - Show users that are:"_s, f24);
    newOptions(optActive, {u"Active"_s, u"Inactive"_s, u"Both"_s}, SSFrame1);
    auto* activeLayout = new QHBoxLayout(SSFrame1);
    for (QRadioButton* option : optActive)
        activeLayout->addWidget(option);
    auto* f24Layout = new QHBoxLayout(f24);
    auto* styles = new QVBoxLayout;
    styles->addWidget(optCustPaceStyle[0]);
    styles->addWidget(optCustPaceStyle[1]);
    styles->addStretch(1);
    f24Layout->addLayout(styles);
    f24Layout->addWidget(SSFrame1);
    f24Layout->addStretch(1);
    // Created after f24 but placed after it on the page, order f22, f24, f23, f25, which matches
    // the rising tops 75, 1720, 2910 and 4405 in FrameDesigns.
    QGroupBox* f23 = newStepFrame(23, u"Step 3: Select the starting and ending dates in the analysis"_s);
    listDateRange[4] = newList(f23);
    listDateRange[5] = newList(f23);
    // Label5[26] captions the From column and Label5[25] the To column.
    Label5[26] = newLabel(u"From:"_s, f23, 6);
    Label5[25] = newLabel(u"To:"_s, f23, 7);
    auto* f23Layout = new QGridLayout(f23);
    f23Layout->addWidget(Label5[26], 0, 0);
    f23Layout->addWidget(Label5[25], 0, 1);
    f23Layout->addWidget(listDateRange[4], 1, 0);
    f23Layout->addWidget(listDateRange[5], 1, 1);
    QGroupBox* f25 = newStepFrame(25, u"Step 4: Select the sort order for the analysis"_s);
    newOptions(optCustPaceReport,
               {u"User Name"_s, u"Last Connected Date"_s, u"System Version"_s, u"Machine Address"_s}, f25);
    auto* f25Layout = new QHBoxLayout(f25);
    for (QRadioButton* option : optCustPaceReport)
        f25Layout->addWidget(option);
    f25Layout->addStretch(1);

    // The notice of tab 0 lies under its frames, centred on the page.
    QWidget* postureFrames = stepPage({f13, f15, f16, f17});
    // The frames cover the notice until they are hidden.
    postureFrames->setAutoFillBackground(true);
    auto* posture = new QWidget;
    auto* postureLayout = new QGridLayout(posture);
    postureLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* notice = new QWidget(posture);
    auto* noticeLayout = new QHBoxLayout(notice);
    imgNotYet[7] = new QLabel(notice);
    lblNotYet[7] = newLabel(u"Option not installed..."_s, notice);
    noticeLayout->addWidget(imgNotYet[7]);
    noticeLayout->addWidget(lblNotYet[7]);
    // Both widgets share cell (0,0): the notice is centred in it while the frames fill it.
    postureLayout->addWidget(notice, 0, 0, Qt::AlignCenter);
    postureLayout->addWidget(postureFrames, 0, 0);

    tabCustom = new QTabWidget;
    tabCustom->setObjectName(u"tabCustom"_s);
    tabCustom->addTab(posture, u"Reserved"_s);
    tabCustom->addTab(stepPage({f26, f27, f28, f29}), u"Reserved"_s);
    tabCustom->addTab(stepPage({f22, f24, f23, f25}), u"Reserved"_s);
    return tabCustom;
}

// Frames 18 to 21 keep the window as their parent and are hidden. They are still recorded in
// frameStep, the list and option arrays get their slots filled, and buildControls computes their
// ratios.
void frmPellaxis::buildUnseenFrames()
{
    // A set-up page that is never shown: its frames lie on the window, outside every page.
    QGroupBox* f18 = newStepFrame(18, u"Step 1: Select groups OR individuals to include in the analysis"_s);
    newOptions(optCustDurWho, {u"Groups"_s, u"Individuals"_s}, f18);
    auto* f18Layout = new QGridLayout(f18);
    f18Layout->addLayout(row({optCustDurWho[0], optCustDurWho[1]}), 0, 0);
    f18Layout->addWidget(
        listPair(18, ListArray::Group, 6, 7, 18, 19, u"Available:"_s, u"Selected:"_s, 19, 18, 17, 16), 1, 0);
    // userSelector slot 3 fills SSPanel1[2], Label8 and lblUser3.
    f18Layout->addWidget(userSelector(3, SSPanel1[2], Label8, lblUser3), 1, 1);
    QGroupBox* f19 = newStepFrame(19, u"Step 2: Select the starting and ending dates in the analysis"_s);
    listDateRange[2] = newList(f19);
    listDateRange[3] = newList(f19);
    Label5[21] = newLabel(u"From:"_s, f19, 6);
    Label5[20] = newLabel(u"To:"_s, f19, 7);
    Label5[22] = newLabel(u"Note:  Select the same 'From' and 'To' date for anlaysis of one day."_s, f19, 78);
    auto* f19Layout = new QGridLayout(f19);
    f19Layout->addWidget(Label5[21], 0, 0);
    f19Layout->addWidget(Label5[20], 0, 1);
    f19Layout->addWidget(listDateRange[2], 1, 0);
    f19Layout->addWidget(listDateRange[3], 1, 1);
    // The note spans both date columns in row 2.
    f19Layout->addWidget(Label5[22], 2, 0, 1, 2);
    QGroupBox* f20 = newStepFrame(20, u"Step 3: Select the sort for the analysis"_s);
    newOptions(optCustDurSort, {u"Date"_s, u"Keystrokes"_s, u"Mousing Seconds"_s}, f20);
    auto* f20Layout = new QHBoxLayout(f20);
    for (QRadioButton* option : optCustDurSort)
        f20Layout->addWidget(option);
    QGroupBox* f21 = newStepFrame(21, u"Step 4: Select the output style of the analysis"_s);
    chkDurMousingSeconds = newCheck(u"Display Mousing Seconds"_s, f21);
    newOptions(optCustDurReport, {u"Report"_s, u"Graph"_s}, f21);
    auto* f21Layout = new QHBoxLayout(f21);
    f21Layout->addWidget(chkDurMousingSeconds);
    f21Layout->addWidget(optCustDurReport[0]);
    f21Layout->addWidget(optCustDurReport[1]);
    // Notice slot 9 is created directly on the window; buildControls gives it its icon, so this
    // function must run before that loop.
    imgNotYet[9] = new QLabel(this);
    lblNotYet[9] = newLabel(u"Option not installed..."_s, this);
    // The casts give the initializer list a single element type, since QGroupBox* and QLabel*
    // alone would not deduce one.
    for (QWidget* unseen : {static_cast<QWidget*>(f18), static_cast<QWidget*>(f19),
                            static_cast<QWidget*>(f20), static_cast<QWidget*>(f21),
                            static_cast<QWidget*>(imgNotYet[9]), static_cast<QWidget*>(lblNotYet[9])})
        unseen->hide();
}

// The report name label has stretch 1, so it takes all spare width and pushes the buttons to the
// right. Spacing 0 puts the buttons edge to edge.
QWidget* frmPellaxis::buildCommandStrip()
{
    panelReport = new QFrame(this);
    panelReport->setObjectName(u"panelReport"_s);
    panelReport->setFrameShape(QFrame::StyledPanel);
    cmdOptions = newButton(u"&Options"_s, panelReport, 59);
    cmdView[0] = newButton(u"&View"_s, panelReport, 59);
    cmdPrint[0] = newButton(u"&Print"_s, panelReport, 60);
    cmdExport[0] = newButton(u"&Export"_s, panelReport, 61);
    cmdGroups[0] = newButton(u"&Groups"_s, panelReport, 61);
    cmdCancel[0] = newButton(u"Return to Manager"_s, panelReport, 62);
    lblReportName = newLabel(u"This Report: "_s, panelReport);
    auto* layout = new QHBoxLayout(panelReport);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
    layout->addWidget(lblReportName, 1);
    for (QPushButton* button : {cmdOptions, cmdView[0], cmdPrint[0], cmdExport[0], cmdGroups[0]}) {
        // Five buttons get a 90-pixel minimum width, and Return to Manager gets 150 below.
        button->setMinimumWidth(90);
        layout->addWidget(button);
    }
    cmdCancel[0]->setMinimumWidth(150);
    layout->addWidget(cmdCancel[0]);
    return panelReport;
}

// The order of steps matters. The pages must exist before tabSummary->widget(1) is used and before
// frameStep is used for bolding. buildUnseenFrames must run before the pixmap loop, which reads
// imgNotYet[9]. The list loops dereference every array slot, so all of them must already be filled
// by the builders above.
void frmPellaxis::buildControls()
{
    setObjectName(u"frmPellaxis"_s);
    setWindowTitle(u"Morlaine Analyzer Report Editor"_s);

    tabViewer = new QTabWidget(this);
    tabViewer->setObjectName(u"tabViewer"_s);
    tabViewer->addTab(buildDetailPage(), u"&Detailed Analysis"_s);
    tabViewer->addTab(buildSummaryPage(), u"&Summary Analysis"_s);
    tabViewer->addTab(buildGroupPage(), u"Group Analysis"_s);
    tabViewer->addTab(buildCustomPage(), u"Additional Analysis"_s);

    auto* viewerPage = new QWidget;
    pnlReport = new QFrame(viewerPage);
    pnlReport->setObjectName(u"pnlReport"_s);
    pnlReport->setFrameShape(QFrame::Panel);
    pnlReport->setFrameShadow(QFrame::Sunken);
    pnlReport->setAutoFillBackground(true);
    auto* viewerLayout = new QVBoxLayout(viewerPage);
    viewerLayout->addWidget(pnlReport);
    // The graph lies exactly over the grid; one of them is shown.
    spreadViewer = new qv::GridView(pnlReport);
    spreadViewer->setObjectName(u"spreadViewer"_s);
    spreadViewer->setGrid(m_viewerGrid);
    Chart = new qv::GraphView(pnlReport);
    Chart->setObjectName(u"Chart"_s);
    Chart->setGraph(m_viewerGraph);
    Chart->hide();
    auto* reportLayout = new QGridLayout(pnlReport);
    reportLayout->setContentsMargins(4, 4, 4, 4);
    reportLayout->addWidget(spreadViewer, 0, 0);
    reportLayout->addWidget(Chart, 0, 0);
    // The Finished Report tab becomes tab 4, after the four analysis pages.
    tabViewer->addTab(viewerPage, u"&Finished Report"_s);

    // The notice of the summary page's "Applications" tab, centred.
    QWidget* applications = tabSummary->widget(1);
    imgNotYet[11] = new QLabel(applications);
    lblNotYet[11] = newLabel(u"Option not installed..."_s, applications);
    auto* applicationsLayout = new QHBoxLayout(applications);
    applicationsLayout->addStretch(1);
    applicationsLayout->addWidget(imgNotYet[11]);
    applicationsLayout->addWidget(lblNotYet[11]);
    applicationsLayout->addStretch(1);
    buildUnseenFrames();
    // One information icon at 32 by 32 pixels is shared by notice slots 7, 9 and 11.
    const QPixmap notice = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    for (int i : {7, 9, 11})
        imgNotYet[i]->setPixmap(notice);

    // The tabs take all spare height, and the command strip keeps its natural height at the
    // bottom.
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(tabViewer, 1);
    main->addWidget(buildCommandStrip());

    // List settings: extended selection in the group and period lists, ticks in the data items.
    for (QListWidget* list : listGroup)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Data-item rows cannot be selected, replacing newList's single selection.
    for (QListWidget* list : listDataItems)
        list->setSelectionMode(QAbstractItemView::NoSelection);
    // The day, hour and date lists show their entries without the keys the program reads back.
    auto* captions = new qv::CaptionKeyDelegate(this);
    for (QListWidget* list : listLogs)
        list->setItemDelegate(captions);
    for (QListWidget* list : listTimeRange)
        list->setItemDelegate(captions);
    for (QListWidget* list : listDateRange)
        list->setItemDelegate(captions);

    // This runs after every page is built, so the children of frames 2 and 4 exist and are reset
    // to plain.
    boldFrameTitle(frameStep[2]);
    boldFrameTitle(frameStep[4]);
    // Ratios are per frame and per page. For frame 7, top is 90/5450 ≈ 0.0165 and height is
    // 1305/5450 ≈ 0.239. For frame 13, top is 60/5445 ≈ 0.011.
    for (const FrameDesign& d : FrameDesigns) {
        m_editor.StepTopRatio[d.frame] = double(d.top) / d.page;
        m_editor.StepHeightRatio[d.frame] = double(d.height) / d.page;
    }
}

} // namespace pellaxis
