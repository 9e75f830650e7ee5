#pragma once

#include "DataItemDictionary.h"
#include "GroupLists.h"
#include "common/Result.h"

#include <QObject>

namespace pellaxis {

class DefinitionGrid;
class DefinitionGridView;
class frmPellaxis;

// The report-definition grids of the editor's frames 14 (spreadData) and 12 (spreadTime), tied
// to the frames' chkAlter boxes and cmdSpread buttons, with what they keep for the whole run:
// the data-item dictionary and the group lists' state.
class DefinitionGrids : public QObject
{
    Q_OBJECT

public:
    // Puts both grids into the editor's frames (setting its spreadData and spreadTime).
    explicit DefinitionGrids(frmPellaxis& editor);

    DefinitionGrid& dataGrid() const;
    DefinitionGrid& timeGrid() const;
    // Read once at start-up; empty before.
    const DataItemDictionary& dictionary() const { return m_dictionary; }

    // The grids' part of the editor's start-up: reads PELLAXIS.DIR (a fault is shown once and
    // start-up goes on with the items read), prepares both grids with their headings, widths,
    // choice lists and hour choices, loads the group lists and colours the headings.
    void SetUp();
    // Refills the group offers (listGroup and the "Group" choices of spreadTime) from NETDIR's
    // group files. On the window's thread only; a job on a worker thread reports that it wrote
    // a group file and the window calls this when the job has finished.
    qv::Status LoadGroupLists();

    // The grids' Change events: a user's change of a definition row refills the column's
    // headings while the grid's chkAlter box is ticked.
    void spreadData_Change(int Col, int Row);
    void spreadTime_Change(int Col, int Row);
    // 0 copies, 1 pastes and 2 cuts the selection of spreadData; 3 cuts, 4 pastes and 5 copies
    // that of spreadTime.
    void cmdSpread_Click(int Index);

private:
    frmPellaxis& m_editor;
    DataItemDictionary m_dictionary;
    GroupLists m_groupLists;
};

// The start-up step for AnalysisServices::setUpDefinitionGrids.
void SetUpDefinitionGrids(frmPellaxis& editor);

} // namespace pellaxis
