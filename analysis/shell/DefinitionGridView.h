#pragma once

#include "DefinitionGrid.h"

#include <QList>
#include <QTableView>
#include <QWidget>
#include <array>

class QCheckBox;
class QPushButton;

namespace pellaxis {

struct DataItemDictionary;

// The spread of a report-definition grid: a drop-down editor on every cell whose row has a
// choice list, a text editor elsewhere; several blocks may be selected (Ctrl and Shift with
// the mouse or the arrow keys).
class DefinitionGridView : public QTableView
{
    Q_OBJECT

public:
    explicit DefinitionGridView(DefinitionGrid& grid, QWidget* parent = nullptr);

    DefinitionGrid& grid() const { return m_grid; }

    // The selected blocks in the order they were selected, in grid columns and rows.
    QList<GridBlock> selectedBlocks() const;
    // The active cell, (0, 0) when there is none.
    int activeCol() const;
    int activeRow() const;
    void setActiveCell(int col, int row);

    // The clipboard buttons: the block the active cell lies in (else the last block selected,
    // else the active cell) to the clipboard as TAB-separated lines; cut empties it; paste
    // writes the clipboard's text from that block's first cell on, cut at the grid's edge.
    void copyToClipboard() const;
    void cutToClipboard();
    void pasteFromClipboard();

    // spreadData's Delete key: empties every selected block, or the active cell when nothing
    // is selected. Off for spreadTime, where Delete does nothing.
    void setDeleteClearsSelection(bool on) { m_deleteClears = on; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    GridBlock currentBlock() const;
    void applyLayout();

    DefinitionGrid& m_grid;
    bool m_deleteClears = false;
};

// Frame 14 (spreadData) or frame 12 (spreadTime) of the report editor: the spread, its box
// chkAlter "Update headers below when selecting new data items." and its three clipboard
// buttons cmdSpread (Copy, Paste, Cut for spreadData; Cut, Paste, Copy for spreadTime).
class DefinitionGridFrame : public QWidget
{
    Q_OBJECT

public:
    DefinitionGridFrame(DefinitionGrid& grid, const DataItemDictionary& dictionary,
                        QWidget* parent = nullptr);

    DefinitionGridView* spread = nullptr;
    QCheckBox* chkAlter = nullptr;
    // The window's cmdSpread(0) to (2) for spreadData, cmdSpread(3) to (5) for spreadTime.
    std::array<QPushButton*, 3> cmdSpread = {};

    // The index of the window's button array the first of cmdSpread stands for: 0 or 3.
    int firstButtonIndex() const;
    // cmdSpread_Click of the window's button Index (0 to 5; indexes of the other grid do nothing).
    void cmdSpread_Click(int Index);
    // The grid's Change event: refills the column's headings when the box is ticked.
    void spread_Change(int Col, int Row);

private:
    const DataItemDictionary& m_dictionary;
};

} // namespace pellaxis
