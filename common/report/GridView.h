#pragma once

#include <QPointer>
#include <QSet>
#include <QTableView>

namespace qv {

class GridPainter;
class GridTableModel;
class ReportGrid;

// The report grid on screen: a table view over a ReportGrid that draws its cells as the printer
// does (text running on into empty cells to its right, colours, bold, pictures, borders), hides
// headers and grid lines when the grid asks, keeps the grid's frozen rows and columns in place
// while the rest scrolls, and follows the grid's active cell. A read-only grid cannot be edited.
//
// Home and End without modifiers make the Home cell (column 2, row 9 unless set) or column 2 of
// the last row the active cell, and go no further.
class GridView : public QTableView
{
    Q_OBJECT

public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    ReportGrid* grid() const { return m_grid; }
    void setGrid(ReportGrid* grid);

    void setHomeCell(int col, int row);
    int homeCol() const { return m_homeCol; }
    int homeRow() const { return m_homeRow; }

    // Clicks and keys select whole rows, one at a time (the definition and user grids).
    void setSingleRowSelection(bool on);
    bool singleRowSelection() const { return m_singleRow; }

    // The first and last columns the content of grid cell (col, row) covers on screen (col when
    // it does not run on), and the cell whose text runs into an empty cell (0 when none).
    int overflowStart(int col, int row) const;
    int overflowEnd(int col, int row) const;
    int overflowSource(int col, int row) const;

    // The views over the frozen columns, the frozen rows and their corner; hidden when nothing
    // is frozen that way.
    QTableView* frozenColumnsView() const { return m_frozenCols; }
    QTableView* frozenRowsView() const { return m_frozenRows; }
    QTableView* frozenCornerView() const { return m_corner; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Used by the delegate.
    GridPainter cellPainter() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void applyLayout();
    void applySizes(QTableView* view, const QSet<int>& cols, const QSet<int>& rows);
    void placeFrozenViews();
    void pinFrozenViews();
    void followActiveCell(int col, int row);
    int frozenWidth() const;
    int frozenHeight() const;

    QPointer<ReportGrid> m_grid;
    GridTableModel* m_model = nullptr;
    QTableView* m_frozenCols = nullptr;
    QTableView* m_frozenRows = nullptr;
    QTableView* m_corner = nullptr;
    QSet<int> m_sizedCols; // the columns and rows whose size the views took from the grid
    QSet<int> m_sizedRows;
    int m_homeCol = 2;
    int m_homeRow = 9;
    bool m_singleRow = false;
};

} // namespace qv
