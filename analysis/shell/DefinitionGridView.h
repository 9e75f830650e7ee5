#pragma once

#include "DefinitionGrid.h"

#include <QList>
#include <QTableView>

namespace pellaxis {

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

} // namespace pellaxis
