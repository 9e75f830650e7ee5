/*
 * Builds the two definition grids and their views into the editor's layout slots. Each grid's
 * cellChanged is wired to a heading refill gated by that grid's alter box, and the spread buttons
 * are routed to clipboard actions. SetUp runs after construction: it reads the dictionary,
 * prepares both grids with the program's time format, then loads the group lists. Each failure is
 * shown as a message and setup goes on. The dictionary read there is kept and used by every later
 * refill.
 */
#include "DefinitionGrids.h"

#include "DefinitionGrid.h"
#include "DefinitionGridSetup.h"
#include "DefinitionGridView.h"
#include "common/Dates.h"
#include "common/report/GridView.h"
#include "common/report/ReportGrid.h"
#include "frmPellaxis.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellaxis {

DefinitionGrids::DefinitionGrids(frmPellaxis& editor) : QObject(&editor), m_editor(editor)
{
    const auto makeGrid = [&editor](DefinitionGridKind kind, QVBoxLayout* slot, const char* name) {
        // The model is owned by the editor; the view has no parent until the layout slot adopts
        // it.
        auto* grid = new DefinitionGrid(kind, &editor);
        auto* view = new DefinitionGridView(*grid);
        view->setObjectName(QLatin1StringView(name));
        slot->addWidget(view);
        return view;
    };
    editor.spreadData = makeGrid(DefinitionGridKind::Data, editor.spreadDataSlot, "spreadData");
    editor.spreadTime = makeGrid(DefinitionGridKind::Time, editor.spreadTimeSlot, "spreadTime");
    // spreadData_KeyDown: Delete empties the selected blocks; spreadTime leaves Delete alone.
    editor.spreadData->setDeleteClearsSelection(true);
    // Both alter boxes start ticked, so heading refill is on by default.
    editor.chkAlter[0]->setChecked(true);
    editor.chkAlter[1]->setChecked(true);

    connect(&dataGrid(), &DefinitionGrid::cellChanged, this, &DefinitionGrids::spreadData_Change);
    connect(&timeGrid(), &DefinitionGrid::cellChanged, this, &DefinitionGrids::spreadTime_Change);
    for (int i = 0; i < int(editor.cmdSpread.size()); ++i)
        connect(editor.cmdSpread[i], &QPushButton::clicked, this, [this, i] { cmdSpread_Click(i); });

    // spreadViewer_KeyDown, the viewer's keys beside these grids: Home goes to column 2 of row 9,
    // the first data row of every report; End to column 2 of the last row (the view's own).
    editor.spreadViewer->setHomeCell(2, 9);
}

DefinitionGrid& DefinitionGrids::dataGrid() const
{
    return m_editor.spreadData->grid();
}

DefinitionGrid& DefinitionGrids::timeGrid() const
{
    return m_editor.spreadTime->grid();
}

void DefinitionGrids::SetUp()
{
    const ProgramState& state = m_editor.program();
    // Captures state by reference; the shown setup code only calls the formatter inside
    // PrepareDefinitionGrids below.
    const TimeFormatter format = [&state](const QTime& time) {
        return qv::formatTimeWith(time, state.TimeFormat);
    };
    const QString warning =
        PrepareDefinitionGrids(m_editor.context().programDir, m_dictionary, dataGrid(), timeGrid(), format);
    if (!warning.isEmpty())
        m_editor.message(qv::PromptKind::Exclamation, warning);
    // Group lists load after both grids are prepared; a failure is shown, but SetUp still
    // finishes.
    if (const qv::Status groups = LoadGroupLists(); !groups)
        m_editor.message(qv::PromptKind::Exclamation, groups.error());
}

qv::Status DefinitionGrids::LoadGroupLists()
{
    return m_groupLists.LoadGroupLists(m_editor.program().netFolder(), m_editor.listGroup, timeGrid());
}

void DefinitionGrids::spreadData_Change(int Col, int Row)
{
    // refillHeadings itself ignores changes in row 13 or later and any change while the box is
    // unticked.
    dataGrid().refillHeadings(Col, Row, m_editor.chkAlter[0]->isChecked(), m_dictionary);
}

void DefinitionGrids::spreadTime_Change(int Col, int Row)
{
    timeGrid().refillHeadings(Col, Row, m_editor.chkAlter[1]->isChecked(), m_dictionary);
}

void DefinitionGrids::cmdSpread_Click(int Index)
{
    // Buttons 0 to 2 act on spreadData (copy, paste, cut) and buttons 3 to 5 on spreadTime (cut,
    // paste, copy); any other index does nothing.
    DefinitionGridView* spread = Index <= 2 ? m_editor.spreadData : m_editor.spreadTime;
    switch (Index) {
    case 0:
    case 5:
        spread->copyToClipboard();
        break;
    case 1:
    case 4:
        spread->pasteFromClipboard();
        break;
    case 2:
    case 3:
        spread->cutToClipboard();
        break;
    default:
        break;
    }
}

void SetUpDefinitionGrids(frmPellaxis& editor)
{
    editor.definitionGrids().SetUp();
}

} // namespace pellaxis
