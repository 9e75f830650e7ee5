/*
 * Moves an analysis between the report editor's widgets and the state records its files are
 * written from and read into. The Collect functions read list selections, tick boxes, option
 * buttons, grid cells and the shared report options into a record, and WriteAnalysis passes that
 * record to the writer for the kind. The Apply functions put a read or new record back, and then
 * set the enabled states for that kind. A kind is the pair ReportTab and ReportSubTab. Option
 * buttons are stored as -1 (chosen) or 0, and tick boxes as 1 or 0.
 */
#include "AnalysisState.h"

#include "common/files/Paths.h"
#include "common/ui/PictureFile.h"
#include "common/report/ReportGraph.h"
#include "logreports/LogLists.h"
#include "logreports/LogReportGenerators.h"
#include "shell/DefinitionGrid.h"
#include "shell/DefinitionGrids.h"
#include "shell/StartUp.h"
#include "shell/frmOptions.h"
#include "shell/frmPellaxis.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// ---------------------------------------------------------------- controls as stored values

int checkState(const QAbstractButton* box)
{
    // A ticked box is stored as 1. Option buttons use -1 instead, and setOption and setCheck treat
    // any non-zero value as on, so both forms read back.
    return box->isChecked() ? 1 : 0;
}

int optionState(const QAbstractButton* option)
{
    // A chosen option is stored as -1. For example, a group of three with the second chosen is
    // stored as {0, -1, 0}.
    return option->isChecked() ? -1 : 0;
}

// An option set to 0 while chosen leaves its group without a choice, as a stored file may ask.
void setOption(QAbstractButton* option, int state)
{
    // Any non-zero value chooses the option. In an exclusive group, Qt then unchooses the option
    // that was chosen before.
    if (state != 0) {
        option->setChecked(true);
        return;
    }
    // Unchoosing an option that is already unchosen needs no work.
    if (!option->isChecked())
        return;
    // An exclusive group will not let its chosen button be unchecked. Exclusivity is therefore
    // lifted for the call and put back to what it was afterwards.
    QButtonGroup* group = option->group();
    const bool exclusive = group && group->exclusive();
    if (group)
        group->setExclusive(false);
    option->setChecked(false);
    if (group)
        group->setExclusive(exclusive);
}

void setOption(QAbstractButton* option, const OptionalNumber& state)
{
    // An absent value leaves the option as it is.
    if (state)
        setOption(option, *state);
}

void setCheck(QAbstractButton* box, const OptionalNumber& state)
{
    // An absent value keeps the box as it is. Any non-zero value ticks it.
    if (state)
        box->setChecked(*state != 0);
}

template <std::size_t N> std::array<int, N> optionStates(const std::array<QRadioButton*, N>& options)
{
    std::array<int, N> states{};
    for (std::size_t i = 0; i < N; ++i)
        states[i] = optionState(options[i]);
    return states;
}

// In index order, as the file stores them.
template <std::size_t N, class State>
void setOptions(const std::array<QRadioButton*, N>& options, const std::array<State, N>& states)
{
    for (std::size_t i = 0; i < N; ++i)
        setOption(options[i], states[i]);
}

int topIndex(const QListWidget* list)
{
    // The row under the viewport's top-left corner is the first entry shown. An empty list, or no
    // item there, gives -1, which is stored as 0.
    const int row = list->indexAt(QPoint(0, 0)).row();
    return row < 0 ? 0 : row;
}

// A position the list cannot take leaves the list as it was, unless clearOutside.
void selectRow(QListWidget* list, const OptionalNumber& row, bool clearOutside = false)
{
    // With no stored row, the list keeps its current row and selection.
    if (!row)
        return;
    if (*row >= 0 && *row < list->count()) {
        list->setCurrentRow(*row);
        return;
    }
    // An explicit -1 clears both the current row and the selection. Other rows out of range, such
    // as 7 in a five-row list, are ignored unless clearOutside is set.
    if (*row == -1 || clearOutside) {
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

void showAtTop(QListWidget* list, const OptionalNumber& row)
{
    // Scrolls the stored entry to the top of the view. A row the list does not have leaves the
    // scroll position alone.
    if (row && *row >= 0 && *row < list->count())
        list->scrollToItem(list->item(*row), QAbstractItemView::PositionAtTop);
}

QStringList entries(const QListWidget* list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->text());
    return result;
}

void refill(QListWidget* list, const QStringList& items)
{
    // The list is cleared first, so the stored texts replace its entries rather than being added
    // to them.
    list->clear();
    list->addItems(items);
}

QList<int> checkedFlags(const QListWidget* list)
{
    QList<int> flags;
    for (int row = 0; row < list->count(); ++row)
        flags.append(list->item(row)->checkState() == Qt::Checked ? -1 : 0);
    return flags;
}

void setCheckedFlags(QListWidget* list, const QList<int>& flags)
{
    // Only rows present in both the flags and the list are set. With 3 flags and 5 rows, rows 0 to
    // 2 are set and rows 3 and 4 keep their ticks.
    for (int row = 0; row < flags.size() && row < list->count(); ++row)
        list->item(row)->setCheckState(flags.at(row) != 0 ? Qt::Checked : Qt::Unchecked);
}

// A choice box shows a stored text only when it is one of its entries; otherwise it shows none.
void setChoice(QComboBox* box, const QString& text)
{
    // An editable box takes any text. In other boxes, findText gives -1 for an unknown text, which
    // leaves no entry current.
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(box->findText(text));
}

void selectTabs(frmPellaxis& editor, const AnalysisKind& kind)
{
    editor.tabViewer->setCurrentIndex(kind.ReportTab);
    // The sub-tab widgets are listed in the same order as ReportTab values 0 to 3. The sub-tab is
    // set only when the top tab is one of these and the stored sub-tab is not negative.
    QTabWidget* pages[] = {editor.tabDetail, editor.tabSummary, editor.tabGroup, editor.tabCustom};
    if (kind.ReportTab >= 0 && kind.ReportTab <= 3 && kind.ReportSubTab >= 0)
        pages[kind.ReportTab]->setCurrentIndex(kind.ReportSubTab);
}

// A writer writes the program's kind as it stands.
AnalysisKind currentKind(frmPellaxis& editor)
{
    return {editor.program().ReportTab, editor.program().ReportSubTab};
}

// ---------------------------------------------------------------- report options

ReportOptionsState collectOptions(frmPellaxis& editor)
{
    // All five option tick boxes, the five texts and both option groups are read from frmOptions.
    const frmOptions& o = editor.options();
    ReportOptionsState s;
    for (int i = 0; i < 5; ++i)
        s.chksummary[i] = checkState(o.chksummary[i]);
    s.txtResultGroup = o.txtResultGroup->text();
    s.txtTitle = o.txtTitle->text();
    s.txtFootNote = o.txtFootNote->text();
    s.txtRptTitle = o.txtRptTitle->text();
    s.txtSubTitle = o.txtSubTitle->text();
    for (int i = 0; i < 2; ++i)
        s.optUniverse[i] = optionState(o.optUniverse[i]);
    for (int i = 0; i < 3; ++i)
        s.optGroupData[i] = optionState(o.optGroupData[i]);
    // The logo is saved as the program's path, not as the picture on show.
    s.LogoPath = editor.program().LogoPath;
    return s;
}

// The logo restore: the saved path, else the default logo; a found logo is shown and ticks
// "Display company logo on report".
void restoreLogo(frmPellaxis& editor)
{
    ProgramState& program = editor.program();
    program.LogoPath = RestoredLogoPath(program.LogoPath, program.DefaultLogoPath);
    // An empty path after the restore changes nothing on the options form, including the logo tick
    // box.
    if (program.LogoPath.isEmpty())
        return;
    frmOptions& o = editor.options();
    // A path whose picture cannot be loaded leaves the old picture in place but still ticks the
    // box. The scaling fits pctLogo while keeping the aspect ratio: a 400×200 image in a 100×100
    // label becomes 100×50.
    const QImage picture = qv::pictureOrNone(program.LogoPath);
    if (!picture.isNull())
        o.pctLogo->setPixmap(QPixmap::fromImage(picture).scaled(o.pctLogo->size(), Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation));
    o.chksummary[4]->setChecked(true);
}

// The log-file kinds: the check boxes are read but not applied, a missing option text takes its
// default, the group options are cleared and a missing logo line gives the default logo.
void applyLogOptions(frmPellaxis& editor, const ReportOptionsState& s)
{
    frmOptions& o = editor.options();
    // A missing result-group text empties the field. A missing report title or subtitle keeps what
    // the field holds.
    o.txtResultGroup->setText(s.txtResultGroup.value_or(QString()));
    o.txtTitle->setText(s.txtTitle.value_or(u"Analysis Graph"_s));
    o.txtFootNote->setText(s.txtFootNote.value_or(editor.program().ReportCompany));
    if (s.txtRptTitle)
        o.txtRptTitle->setText(*s.txtRptTitle);
    if (s.txtSubTitle)
        o.txtSubTitle->setText(*s.txtSubTitle);
    // Every universe and group-data option is unchosen, whatever the file held, so both groups end
    // with nothing chosen.
    for (QRadioButton* option : o.optUniverse)
        setOption(option, 0);
    for (QRadioButton* option : o.optGroupData)
        setOption(option, 0);
    // The stored path replaces the program's path before restoreLogo runs, because restoreLogo
    // reads it from there.
    editor.program().LogoPath = s.LogoPath.value_or(QString());
    restoreLogo(editor);
    // The log kinds enable the frequency-graph controls here. The group-activity kind does the
    // same in ApplyGroupActivity.
    for (QWidget* w :
         std::initializer_list<QWidget*>{o.chkFrequency, o.lblResolution, o.txtResolution, o.SSFrame3})
        w->setEnabled(true);
}

// The group and additional kinds: every value read is applied; a missing group option keeps its
// choice, a missing logo line the logo.
void applyGraphKindOptions(frmPellaxis& editor, const ReportOptionsState& s, bool reset)
{
    frmOptions& o = editor.options();
    for (int i = 0; i < 5; ++i)
        setCheck(o.chksummary[i], s.chksummary[i]);
    o.txtResultGroup->setText(s.txtResultGroup.value_or(QString()));
    // A missing title or footnote becomes empty here rather than taking the log kinds' defaults.
    o.txtTitle->setText(s.txtTitle.value_or(QString()));
    o.txtFootNote->setText(s.txtFootNote.value_or(QString()));
    o.txtRptTitle->setText(s.txtRptTitle.value_or(QString()));
    o.txtSubTitle->setText(s.txtSubTitle.value_or(QString()));
    for (int i = 0; i < 2; ++i) {
        setOption(o.optUniverse[i], s.optUniverse[i]);
        // The universe options are always enabled for these kinds.
        o.optUniverse[i]->setEnabled(true);
    }
    for (int i = 0; i < 3; ++i) {
        setOption(o.optGroupData[i], s.optGroupData[i]);
        // For a new analysis (reset), the group-data options keep their enabled state. Only a read
        // analysis enables them.
        if (!reset)
            o.optGroupData[i]->setEnabled(true);
    }
    if (s.LogoPath)
        editor.program().LogoPath = *s.LogoPath;
    restoreLogo(editor);
}

// The options every group or additional analysis enables (frequency graph aside).
void enableGraphKindOptions(frmOptions& o, bool resultGroup)
{
    // Only the first three report tick boxes are enabled here. Boxes 3 and 4 keep their enabled
    // state.
    for (int i = 0; i < 3; ++i)
        o.chksummary[i]->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{o.Label6[4], o.SSFrame2, o.SSFrame1[0], o.frameData,
                                                      o.Label6[0], o.Label6[3]})
        w->setEnabled(true);
    // The result-group label and field follow resultGroup. The group-time kind passes false, so
    // they are disabled for it.
    o.Label6[1]->setEnabled(resultGroup);
    o.txtResultGroup->setEnabled(resultGroup);
}

// ---------------------------------------------------------------- pages

DetailListsState collectLists(QListWidget* from, QListWidget* to, QListWidget* days)
{
    // A list with no current row stores -1, which selectRow later turns back into no selection.
    return {from->currentRow(), to->currentRow(), days->currentRow(),
            topIndex(from),     topIndex(to),     topIndex(days)};
}

void applyLists(QListWidget* from, QListWidget* to, QListWidget* days, const DetailListsState& s)
{
    // Selection comes before scrolling, because selecting a row can scroll the list to show it.
    // Scrolling last keeps the stored top rows.
    selectRow(from, s.fromIndex);
    selectRow(to, s.toIndex);
    // An empty days list skips its stored selection, so a stored -1 does not clear it.
    if (days->count() > 0)
        selectRow(days, s.dayIndex);
    showAtTop(from, s.fromTop);
    showAtTop(to, s.toTop);
    showAtTop(days, s.dayTop);
}

DefinitionCells collectCells(const DefinitionGrid& grid)
{
    DefinitionCells cells;
    // The grid is addressed 1-based as (column, row), while the cells are 0-based [row][column].
    // For example, grid.text(2, 1) goes to cells[0][1].
    for (int row = 1; row <= DefinitionGrid::MaxRows; ++row)
        for (int col = 1; col <= DefinitionGrid::MaxCols; ++col)
            cells[row - 1][col - 1] = grid.text(col, row);
    return cells;
}

void applyCells(DefinitionGrid& grid, const DefinitionCells& cells)
{
    // Uses the same mapping as collectCells, so the cells go back to the places they were read
    // from.
    for (int row = 1; row <= DefinitionGrid::MaxRows; ++row)
        for (int col = 1; col <= DefinitionGrid::MaxCols; ++col)
            grid.setText(col, row, cells[row - 1][col - 1]);
}

DateChoice collectDate(const QListWidget* list)
{
    return {list->currentRow(), topIndex(list)};
}

void applyDate(QListWidget* list, const DateChoice& choice)
{
    // With clearOutside set, a row past the end clears the date choice instead of keeping the old
    // one. For example, row 40 in a 30-entry list leaves no date chosen.
    selectRow(list, choice.ListIndex, true);
    showAtTop(list, choice.TopIndex);
}

// The tabs, chosen groups and date lists ("From:", "To:") of an additional page.
void applyCustomChoices(frmPellaxis& e, const AnalysisKind& kind, QListWidget* groupList,
                        const QStringList& groups, const std::array<QListWidget*, 2>& dateLists,
                        const DateChoice& from, const DateChoice& to)
{
    // The tabs are selected first, then the chosen groups replace the list, then the two dates are
    // set.
    selectTabs(e, kind);
    refill(groupList, groups);
    applyDate(dateLists[0], from);
    applyDate(dateLists[1], to);
}

// The output options "Report" (0) and "Graph" (1), in the file's order: "Graph" first.
void applyOutput(const std::array<QRadioButton*, 2>& options, const std::array<int, 2>& states)
{
    // Setting the options in this order means that if both are stored as -1, "Report" is set last
    // and stays chosen.
    setOption(options[1], states[1]);
    setOption(options[0], states[0]);
}

// The report options of an additional analysis; "Create graph with report" ends unticked.
void applyCustomOptions(frmPellaxis& e, const ReportOptionsState& options)
{
    // reset is false, so the group-data options are enabled as for a read analysis.
    applyGraphKindOptions(e, options, false);
    // This box is cleared after applyGraphKindOptions has set it from the file, so the stored
    // value never remains.
    e.options().chksummary[2]->setChecked(false);
    enableGraphKindOptions(e.options(), true);
}

} // namespace

// ---------------------------------------------------------------- collect

DetailActivityState CollectDetailActivity(frmPellaxis& e)
{
    DetailActivityState s;
    s.kind = currentKind(e);
    // Detail activity uses time-range lists 0 and 1 with log list 0. Detail applications uses
    // lists 2 and 3 with log list 3.
    s.lists = collectLists(e.listTimeRange[0], e.listTimeRange[1], e.listLogs[0]);
    s.dataItems = checkedFlags(e.listDataItems[0]);
    // The count stored is the list's row count at save time. ApplyDetailActivity uses it to limit
    // the flags it applies.
    s.dataItemCount = int(s.dataItems.size());
    for (int i = 0; i < 3; ++i)
        s.chksummary[i] = checkState(e.chksummary[24 + i]);
    const std::array<int, 4> periods = optionStates(e.optPeriod);
    std::copy(periods.begin(), periods.end(), s.optPeriod.begin());
    s.options = collectOptions(e);
    return s;
}

DetailApplicationsState CollectDetailApplications(frmPellaxis& e)
{
    DetailApplicationsState s;
    s.kind = currentKind(e);
    s.lists = collectLists(e.listTimeRange[2], e.listTimeRange[3], e.listLogs[3]);
    s.options = collectOptions(e);
    return s;
}

SummaryActivityState CollectSummaryActivity(frmPellaxis& e)
{
    SummaryActivityState s;
    s.kind = currentKind(e);
    // The summary page stores the period list's current row and top row, but ApplySummaryActivity
    // does not restore them.
    s.periodIndex = e.listLogs[2]->currentRow();
    s.periodTop = topIndex(e.listLogs[2]);
    s.dataItems = checkedFlags(e.listDataItems[1]);
    // The captions the program builds in the display locale are kept in their English form.
    const DateTexts texts = editorDateTexts(e.program());
    for (const QString& entry : entries(e.listLogs[2]))
        s.periods.append(PortableLogEntry(entry, texts));
    for (int i = 0; i < 3; ++i)
        s.chksummary[i] = checkState(e.chksummary[27 + i]);
    s.optStyle = optionStates(e.optStyle);
    s.options = collectOptions(e);
    return s;
}

GroupActivityState CollectGroupActivity(frmPellaxis& e)
{
    GroupActivityState s;
    s.kind = currentKind(e);
    // The chosen-groups list differs by kind: index 1 here, 3 for group time, 5 for posture and 10
    // for discomfort.
    s.groups = entries(e.listGroup[1]);
    s.cells = collectCells(e.definitionGrids().dataGrid());
    s.options = collectOptions(e);
    // Only group activity saves the frequency tick and the resolution text.
    s.chkFrequency = checkState(e.options().chkFrequency);
    s.txtResolution = e.options().txtResolution->text();
    return s;
}

GroupTimeState CollectGroupTime(frmPellaxis& e)
{
    GroupTimeState s;
    s.kind = currentKind(e);
    s.groups = entries(e.listGroup[3]);
    s.cells = collectCells(e.definitionGrids().timeGrid());
    s.options = collectOptions(e);
    const std::array<int, 2> time = optionStates(e.optTime);
    std::copy(time.begin(), time.end(), s.optTime.begin());
    return s;
}

PostureState CollectCustomPosture(frmPellaxis& e)
{
    PostureState s;
    s.kind = currentKind(e);
    s.groups = entries(e.listGroup[5]);
    s.from = collectDate(e.listDateRange[0]);
    s.to = collectDate(e.listDateRange[1]);
    s.optCustPostSort = optionStates(e.optCustPostSort);
    s.optCustPostReport = optionStates(e.optCustPostReport);
    s.chkCustPostFilter = checkState(e.chkCustPostFilter);
    s.listCustPostFilter = e.listCustPostFilter->currentText();
    s.txtCustPostFilter = e.txtCustPostFilter->text();
    s.options = collectOptions(e);
    return s;
}

DiscomfortState CollectCustomDiscomfort(frmPellaxis& e)
{
    DiscomfortState s;
    s.kind = currentKind(e);
    s.groups = entries(e.listGroup[10]);
    // "From:" is date list 7 and "To:" is date list 6, the same pairing ApplyCustomDiscomfort
    // uses.
    s.from = collectDate(e.listDateRange[7]);
    s.to = collectDate(e.listDateRange[6]);
    s.optCustDistSort = optionStates(e.optCustDistSort);
    s.optCustDisReport = optionStates(e.optCustDisReport);
    s.chkCustDisFilter = checkState(e.chkCustDisFilter);
    s.listCustDisFilterType = e.listCustDisFilterType->currentText();
    s.listCustDisFilter = e.listCustDisFilter->currentText();
    s.txtCustDisFilter = e.txtCustDisFilter->text();
    s.options = collectOptions(e);
    return s;
}

// ---------------------------------------------------------------- apply

void ApplyDetailActivity(frmPellaxis& e, const DetailActivityState& s)
{
    // The steps run in this order: tabs, lists, data-item ticks, the page's boxes, the period
    // options, and the report options last.
    selectTabs(e, s.kind);
    applyLists(e.listTimeRange[0], e.listTimeRange[1], e.listLogs[0], s.lists);
    // Only the first dataItemCount flags are applied; for example, a count of 4 with 6 flags sets
    // rows 0 to 3. A missing count applies none.
    if (s.dataItemCount)
        setCheckedFlags(e.listDataItems[0], s.dataItems.mid(0, *s.dataItemCount));
    for (int i = 0; i < 3; ++i)
        setCheck(e.chksummary[24 + i], s.chksummary[i]);
    setOptions(e.optPeriod, s.optPeriod);
    applyLogOptions(e, s.options);
}

void ApplyDetailApplications(frmPellaxis& e, const DetailApplicationsState& s)
{
    selectTabs(e, s.kind);
    applyLists(e.listTimeRange[2], e.listTimeRange[3], e.listLogs[3], s.lists);
    applyLogOptions(e, s.options);
}

void ApplySummaryActivity(frmPellaxis& e, const SummaryActivityState& s)
{
    selectTabs(e, s.kind);
    // Unlike detail activity, the flags are applied without a stored count, up to the shorter of
    // the flags and the list.
    setCheckedFlags(e.listDataItems[1], s.dataItems);
    // The stored selected and top entries went to the list before its refill, which drops them:
    // the periods come back without a selection.
    const DateTexts texts = editorDateTexts(e.program());
    QStringList periods;
    for (const QString& entry : s.periods)
        periods.append(LocalLogEntry(entry, texts));
    refill(e.listLogs[2], periods);
    for (int i = 0; i < 3; ++i)
        e.chksummary[27 + i]->setChecked(s.chksummary[i] != 0);
    setOptions(e.optStyle, s.optStyle);
    applyLogOptions(e, s.options);
}

void ApplyGroupActivity(frmPellaxis& e, const GroupActivityState& s, bool reset)
{
    selectTabs(e, s.kind);
    refill(e.listGroup[1], s.groups);
    applyCells(e.definitionGrids().dataGrid(), s.cells);
    // applyGraphKindOptions passes reset on, so a new analysis leaves the group-data options'
    // enabled state alone.
    applyGraphKindOptions(e, s.options, reset);
    frmOptions& o = e.options();
    enableGraphKindOptions(o, true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{o.chkFrequency, o.lblResolution, o.txtResolution, o.SSFrame3})
        w->setEnabled(true);
    // A missing frequency tick or resolution text keeps the control as it was.
    setCheck(o.chkFrequency, s.chkFrequency);
    if (s.txtResolution)
        o.txtResolution->setText(*s.txtResolution);
}

void ApplyGroupTime(frmPellaxis& e, const GroupTimeState& s, bool reset)
{
    selectTabs(e, s.kind);
    refill(e.listGroup[3], s.groups);
    applyCells(e.definitionGrids().timeGrid(), s.cells);
    applyGraphKindOptions(e, s.options, reset);
    // The time options are set after the shared options, so the report options cannot change them.
    setOptions(e.optTime, s.optTime);
    frmOptions& o = e.options();
    enableGraphKindOptions(o, false);
    // Report tick box 1 is disabled after enableGraphKindOptions has enabled it, so for group time
    // it ends disabled.
    o.chksummary[1]->setEnabled(false);
}

void ApplyCustomPosture(frmPellaxis& e, const PostureState& s)
{
    applyCustomChoices(e, s.kind, e.listGroup[5], s.groups, {e.listDateRange[0], e.listDateRange[1]}, s.from,
                       s.to);
    setOptions(e.optCustPostSort, s.optCustPostSort);
    applyOutput(e.optCustPostReport, s.optCustPostReport);
    // Unlike the report options, the filter tick is always set from the stored value.
    e.chkCustPostFilter->setChecked(s.chkCustPostFilter != 0);
    setChoice(e.listCustPostFilter, s.listCustPostFilter);
    e.txtCustPostFilter->setText(s.txtCustPostFilter);
    // The report options come last, so "Create graph with report" ends unticked whatever the file
    // held.
    applyCustomOptions(e, s.options);
}

void ApplyCustomDiscomfort(frmPellaxis& e, const DiscomfortState& s)
{
    applyCustomChoices(e, s.kind, e.listGroup[10], s.groups, {e.listDateRange[7], e.listDateRange[6]}, s.from,
                       s.to);
    setOptions(e.optCustDistSort, s.optCustDistSort);
    applyOutput(e.optCustDisReport, s.optCustDisReport);
    e.chkCustDisFilter->setChecked(s.chkCustDisFilter != 0);
    setChoice(e.listCustDisFilterType, s.listCustDisFilterType);
    setChoice(e.listCustDisFilter, s.listCustDisFilter);
    e.txtCustDisFilter->setText(s.txtCustDisFilter);
    applyCustomOptions(e, s.options);
}

void ResetCustomSystem(frmPellaxis& e)
{
    // Tab 3 and sub-tab 2 are the system-usage page, and its chosen-groups list is listGroup[9].
    selectTabs(e, {3, 2});
    e.listGroup[9]->clear();
    frmOptions& o = e.options();
    // Every report box is ticked, then box 2 ("Create graph with report") is unticked.
    for (QCheckBox* box : o.chksummary)
        box->setChecked(true);
    o.chksummary[2]->setChecked(false);
    o.txtTitle->setText(u"Analysis Graph"_s);
    o.txtFootNote->setText(e.program().ReportCompany);
    o.txtResultGroup->clear();
    o.txtRptTitle->clear();
    o.txtSubTitle->clear();
    for (QRadioButton* option : o.optUniverse)
        option->setEnabled(true);
    // The first universe and first group-data option are chosen.
    o.optUniverse[0]->setChecked(true);
    o.optGroupData[0]->setChecked(true);
    // The path is cleared so that restoreLogo takes the default logo.
    e.program().LogoPath.clear();
    restoreLogo(e);
    enableGraphKindOptions(o, true);
}

// ---------------------------------------------------------------- the manager's procedures

FileStatus WriteAnalysis(frmPellaxis& e, const AnalysisKind& kind, const QString& name)
{
    // The folder, graph and site databases are fetched before the kind is known, even for kinds
    // that do not use the graph.
    const QString net = e.program().netFolder();
    const qv::ReportGraph& graph = e.viewerGraph();
    const qv::SiteDatabases site = siteDatabases(e.program());
    if (kind == AnalysisKind{0, 0})
        return WriteDetailActivity(net, name, CollectDetailActivity(e), site);
    if (kind == AnalysisKind{0, 1})
        return WriteDetailApplications(net, name, CollectDetailApplications(e), site);
    if (kind == AnalysisKind{1, 0})
        return WriteSummaryActivity(net, name, CollectSummaryActivity(e), site);
    // Only the group and additional kinds pass the viewer graph to their writers.
    if (kind == AnalysisKind{2, 0})
        return WriteGroupActivity(net, name, CollectGroupActivity(e), graph, site);
    if (kind == AnalysisKind{2, 1})
        return WriteGroupTime(net, name, CollectGroupTime(e), graph, site);
    if (kind == AnalysisKind{3, 0})
        return WriteCustomPosture(net, name, CollectCustomPosture(e), graph, site);
    if (kind == AnalysisKind{3, 1})
        return WriteCustomDiscomfort(net, name, CollectCustomDiscomfort(e), graph, site);
    // Any other pair fails, including {3, 2}, the system-usage page.
    return FileStatus::failure(FileFault::WriteFailed, u"System usage reports cannot be saved."_s);
}

namespace {

// Reads with the kind's reader and applies what it gave; a refusal changes nothing.
template <class State, class Apply> FileStatus applyRead(const FileResult<State>& read, Apply apply)
{
    // A refused read returns its status before anything is applied, so the editor is left as it
    // was.
    if (!read)
        return read.status();
    apply(*read);
    // An empty status means success.
    return {};
}

// Resets the editor to a new analysis of the kind; false when the kind has none. A Default.gsp
// that cannot be read is reported in graph, after the reset.
bool newAnalysis(frmPellaxis& e, const AnalysisKind& kind, FileStatus& graph)
{
    const QString& company = e.program().ReportCompany;
    if (kind == AnalysisKind{0, 0}) {
        // A new detail or summary state is sized by the row count of its data-item list.
        ApplyDetailActivity(e, NewDetailActivity(e.listDataItems[0]->count(), company));
    } else if (kind == AnalysisKind{0, 1}) {
        ApplyDetailApplications(e, NewDetailApplications(company));
    } else if (kind == AnalysisKind{1, 0}) {
        ApplySummaryActivity(e, NewSummaryActivity(e.listDataItems[1]->count(), company));
    } else if (kind == AnalysisKind{2, 0} || kind == AnalysisKind{2, 1}) {
        // Sub-tab 1 is the time-series kind. The graph is reset before the state is applied, and
        // its status goes back through graph without stopping the reset.
        const bool timeSeries = kind.ReportSubTab == 1;
        graph = ResetAnalysisGraph(e.viewerGraph(), e.context().programDir, timeSeries);
        if (timeSeries)
            ApplyGroupTime(e, NewGroupTime(company), true);
        else
            ApplyGroupActivity(e, NewGroupActivity(company), true);
    } else if (kind == AnalysisKind{3, 2}) {
        // The system-usage page is reset in place; it has no new-state record.
        ResetCustomSystem(e);
    } else {
        // Posture {3, 0}, discomfort {3, 1} and any unknown pair reach this point and change
        // nothing.
        return false;
    }
    return true;
}

FileStatus readAnalysis(frmPellaxis& e, const AnalysisKind& kind, const QString& name)
{
    const QString net = e.program().netFolder();
    qv::ReportGraph& graph = e.viewerGraph();
    if (kind == AnalysisKind{0, 0})
        return applyRead(ReadDetailActivity(net, name), [&e](const auto& s) { ApplyDetailActivity(e, s); });
    if (kind == AnalysisKind{0, 1})
        return applyRead(ReadDetailApplications(net, name),
                         [&e](const auto& s) { ApplyDetailApplications(e, s); });
    if (kind == AnalysisKind{1, 0})
        return applyRead(ReadSummaryActivity(net, name), [&e](const auto& s) { ApplySummaryActivity(e, s); });
    if (kind == AnalysisKind{2, 0})
        return applyRead(ReadGroupActivity(net, name, graph),
                         [&e](const auto& s) { ApplyGroupActivity(e, s, false); });
    if (kind == AnalysisKind{2, 1})
        return applyRead(ReadGroupTime(net, name, graph),
                         [&e](const auto& s) { ApplyGroupTime(e, s, false); });
    if (kind == AnalysisKind{3, 0})
        return applyRead(ReadCustomPosture(net, name, graph),
                         [&e](const auto& s) { ApplyCustomPosture(e, s); });
    if (kind == AnalysisKind{3, 1})
        return applyRead(ReadCustomDiscomfort(net, name, graph),
                         [&e](const auto& s) { ApplyCustomDiscomfort(e, s); });
    // No branch reads {3, 2}, so a system-usage kind fails here.
    return FileStatus::failure(FileFault::Unreadable, u"System usage analyses are not saved."_s);
}

} // namespace

FileStatus ReadAnalysis(frmPellaxis& e, const AnalysisKind& kind, int& Mode, const QString& comboReportsText,
                        const QString& batchItemName)
{
    const QString name = AnalysisReadName(Mode, comboReportsText, batchItemName);
    // Mode 0 returns the graph reset's status, which can be a failure, after the editor is already
    // reset and the name is set.
    if (Mode == 0) {
        FileStatus graph;
        if (!newAnalysis(e, kind, graph))
            return FileStatus::failure(FileFault::Unreadable, u"There is no new analysis of this kind."_s);
        SetLastAnalysisName(e.program(), Mode, comboReportsText);
        return graph;
    }
    const FileStatus status = readAnalysis(e, kind, name);
    // The last analysis name is set only after a successful read.
    if (status)
        SetLastAnalysisName(e.program(), Mode, comboReportsText);
    return status;
}

} // namespace pellaxis
