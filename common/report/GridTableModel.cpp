/*
 * Serves a ReportGrid's cells to Qt item views, reading each cell on demand and turning zero-based
 * model indexes into one-based grid columns and rows. The constructor caches the grid's size and
 * subscribes to its signals: cell changes become dataChanged clipped to the cached size, a layout
 * change becomes a reset only when the size moved, and a whole-grid change always resets. Edits go
 * back through setText.
 */
#include "GridTableModel.h"

#include "ReportGrid.h"

namespace qv {

GridTableModel::GridTableModel(ReportGrid* grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid)
{
    // The cached size changes only between beginResetModel and endResetModel, so rowCount and
    // columnCount stay steady for the views.
    m_rows = grid->maxRows();
    m_cols = grid->maxCols();
    connect(grid, &ReportGrid::cellsChanged, this, [this](int col, int row, int col2, int row2) {
        // A change starting past the cached size is dropped, and one reaching past it is clipped:
        // columns 3 to 50 with m_cols 10 report model columns 2 to 9.
        if (col > m_cols || row > m_rows)
            return;
        Q_EMIT dataChanged(index(row - 1, col - 1),
                           index(std::min(row2, m_rows) - 1, std::min(col2, m_cols) - 1));
    });
    connect(grid, &ReportGrid::layoutChanged, this, &GridTableModel::relayout);
    connect(grid, &ReportGrid::gridChanged, this, &GridTableModel::refresh);
    connect(grid, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_rows = m_cols = 0;
        endResetModel();
    });
}

void GridTableModel::refresh()
{
    if (!m_grid)
        return;
    beginResetModel();
    m_rows = m_grid->maxRows();
    m_cols = m_grid->maxCols();
    endResetModel();
    Q_EMIT gridLayoutChanged();
}

void GridTableModel::relayout()
{
    if (!m_grid)
        return;
    // An unchanged size avoids a reset, keeping the views' selection and scroll.
    if (m_rows != m_grid->maxRows() || m_cols != m_grid->maxCols())
        refresh();
    else
        Q_EMIT gridLayoutChanged();
}

int GridTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_grid)
        return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_grid->text(col, row);
    case Qt::DecorationRole:
        if (m_grid->kind(col, row) == CellKind::Picture)
            return m_grid->picture(col, row);
        return {};
    case Qt::ForegroundRole:
        if (const auto& colour = m_grid->style(col, row).foreground)
            return *colour;
        return {};
    case Qt::BackgroundRole:
        if (const auto& colour = m_grid->style(col, row).background)
            return *colour;
        return {};
    default:
        return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !m_grid || role != Qt::EditRole || m_grid->readOnly())
        return false;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    // Longer text is cut: 12 characters with an edit length of 8 keep the first 8.
    m_grid->setText(col, row, value.toString().left(m_grid->editLength(col, row)));
    return true;
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only a live, writable grid gets the edit flag, matching setData's checks.
    if (index.isValid() && m_grid && !m_grid->readOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace qv
