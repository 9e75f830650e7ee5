#include "GridView.h"

#include "GridPaint.h"
#include "GridTableModel.h"
#include "ReportGrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace qv {

namespace {

// Paints every cell of the main view and of the frozen views through the shared cell painter.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(GridView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_view->grid())
            return;
        const GridPainter cells = m_view->cellPainter();
        const QRectF rect = option.rect;
        cells.paintCell(*painter, index.column() + 1, index.row() + 1, rect);
        cells.paintGridLines(*painter, rect);
        if (option.state & QStyle::State_Selected) {
            QColor highlight = option.palette.color(QPalette::Highlight);
            highlight.setAlpha(70);
            painter->fillRect(rect, highlight);
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

private:
    GridView* m_view;
};

// A view laid over the main one for frozen rows or columns: it shows the same model through the
// same delegate and selection, and never scrolls on its own. Sharing the main view's selection
// means it hears every change of the current cell; a plain table view would then scroll itself to
// that cell and show data rows in place of the heading rows. This one only ever takes the scroll
// positions the main view gives it, on the axes it follows.
class FrozenView : public QTableView
{
public:
    FrozenView(GridView* main, bool followsAcross, bool followsDown)
        : QTableView(main), m_main(main), m_across(followsAcross), m_down(followsDown)
    {
        setFocusPolicy(Qt::NoFocus);
        horizontalHeader()->hide();
        verticalHeader()->hide();
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setShowGrid(false);
        setWordWrap(false);
        setAutoScroll(false);
        setItemDelegate(main->itemDelegate());
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        hide();
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &FrozenView::pin);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FrozenView::pin);
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &FrozenView::pin);
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &FrozenView::pin);
    }

    void scrollTo(const QModelIndex&, ScrollHint) override {}

    // Takes the main view's scroll position on the axes this view follows, and the start on the
    // others.
    void pin()
    {
        const int across = m_across ? m_main->horizontalScrollBar()->value() : 0;
        const int down = m_down ? m_main->verticalScrollBar()->value() : 0;
        if (horizontalScrollBar()->value() != across)
            horizontalScrollBar()->setValue(across);
        if (verticalScrollBar()->value() != down)
            verticalScrollBar()->setValue(down);
    }

private:
    GridView* m_main;
    bool m_across;
    bool m_down;
};

} // namespace

GridView::GridView(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new GridDelegate(this));
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setShowGrid(false);
    setWordWrap(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    m_frozenCols = new FrozenView(this, false, true);
    m_frozenRows = new FrozenView(this, true, false);
    m_corner = new FrozenView(this, false, false);
    for (QTableView* frozen : {m_frozenCols, m_frozenRows, m_corner}) {
        frozen->horizontalHeader()->setMinimumSectionSize(0);
        frozen->verticalHeader()->setMinimumSectionSize(0);
        frozen->viewport()->installEventFilter(this);
    }
    viewport()->stackUnder(m_frozenCols);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &GridView::pinFrozenViews);
        connect(bar, &QScrollBar::rangeChanged, this, &GridView::pinFrozenViews);
    }
}

GridView::~GridView() = default;

void GridView::setGrid(ReportGrid* grid)
{
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    QAbstractItemModel* old = m_model;
    QItemSelectionModel* oldSelection = selectionModel();
    m_grid = grid;
    m_model = grid ? new GridTableModel(grid, this) : nullptr;
    setModel(m_model);
    // All four views share the main view's selection; the ones they made for themselves go.
    for (QTableView* frozen : {m_frozenCols, m_frozenRows, m_corner}) {
        frozen->setModel(m_model);
        QItemSelectionModel* own = frozen->selectionModel();
        frozen->setSelectionModel(selectionModel());
        if (own != selectionModel())
            delete own;
    }
    if (oldSelection != selectionModel())
        delete oldSelection;
    delete old;
    if (!grid)
        return;
    connect(m_model, &GridTableModel::gridLayoutChanged, this, &GridView::applyLayout);
    connect(grid, &ReportGrid::activeCellChanged, this, &GridView::followActiveCell);
    applyLayout();
}

void GridView::setHomeCell(int col, int row)
{
    m_homeCol = col;
    m_homeRow = row;
}

void GridView::setSingleRowSelection(bool on)
{
    m_singleRow = on;
    setSelectionBehavior(on ? SelectRows : SelectItems);
    setSelectionMode(on ? SingleSelection : ExtendedSelection);
}

GridPainter GridView::cellPainter() const
{
    return GridPainter(*m_grid, viewport(), logicalDpiX() / 96.0,
                       [this](int col) { return double(columnWidth(col - 1)); });
}

int GridView::overflowStart(int col, int row) const
{
    return m_grid ? cellPainter().overflowStart(col, row) : col;
}

int GridView::overflowEnd(int col, int row) const
{
    return m_grid ? cellPainter().overflowEnd(col, row) : col;
}

int GridView::overflowSource(int col, int row) const
{
    return m_grid ? cellPainter().overflowSource(col, row) : 0;
}

void GridView::applyLayout()
{
    if (!m_grid)
        return;
    horizontalHeader()->setVisible(m_grid->displayColHeaders());
    verticalHeader()->setVisible(m_grid->displayRowHeaders());
    setEditTriggers(m_grid->readOnly() ? NoEditTriggers : (DoubleClicked | EditKeyPressed | AnyKeyPressed));
    const QList<int> sizedCols = m_grid->sizedCols();
    const QList<int> sizedRows = m_grid->sizedRows();
    QSet<int> cols(sizedCols.cbegin(), sizedCols.cend());
    QSet<int> rows(sizedRows.cbegin(), sizedRows.cend());
    const QSet<int> nowCols = cols;
    const QSet<int> nowRows = rows;
    cols.unite(m_sizedCols);
    rows.unite(m_sizedRows);
    for (QTableView* view : {static_cast<QTableView*>(this), m_frozenCols, m_frozenRows, m_corner})
        applySizes(view, cols, rows);
    m_sizedCols = nowCols;
    m_sizedRows = nowRows;
    placeFrozenViews();
    viewport()->update();
    followActiveCell(m_grid->activeCol(), m_grid->activeRow());
}

// Column widths (characters) and row heights (points) in the view's pixels. Only the columns and
// rows whose size was set, now or for the grid shown before, are touched: showing a grid costs
// what it holds, not what it declares.
void GridView::applySizes(QTableView* view, const QSet<int>& cols, const QSet<int>& rows)
{
    const double scale = logicalDpiX() / 96.0;
    QHeaderView* rowHeader = view->verticalHeader();
    QHeaderView* colHeader = view->horizontalHeader();
    rowHeader->setDefaultSectionSize(int(std::lround(m_grid->defaultRowHeight() * 96.0 / 72.0 * scale)));
    colHeader->setDefaultSectionSize(
        int(std::lround(ReportGrid::DefaultColWidth * m_grid->charWidthPixels() * scale)));
    for (const int col : cols) {
        if (col < 1 || col > m_grid->maxCols())
            continue;
        const int width = int(std::lround(m_grid->colWidthPixels(col) * scale));
        if (colHeader->sectionSize(col - 1) != width)
            colHeader->resizeSection(col - 1, width);
    }
    for (const int row : rows) {
        if (row < 1 || row > m_grid->maxRows())
            continue;
        const int height = int(std::lround(m_grid->rowHeightPixels(row) * scale));
        const bool hidden = height == 0;
        if (rowHeader->isSectionHidden(row - 1) != hidden)
            rowHeader->setSectionHidden(row - 1, hidden);
        if (!hidden && rowHeader->sectionSize(row - 1) != height)
            rowHeader->resizeSection(row - 1, height);
    }
}

int GridView::frozenWidth() const
{
    int width = 0;
    for (int col = 0; m_grid && col < std::min(m_grid->frozenCols(), m_grid->maxCols()); ++col)
        width += columnWidth(col);
    return width;
}

int GridView::frozenHeight() const
{
    int height = 0;
    for (int row = 0; m_grid && row < std::min(m_grid->frozenRows(), m_grid->maxRows()); ++row)
        height += isRowHidden(row) ? 0 : rowHeight(row);
    return height;
}

void GridView::placeFrozenViews()
{
    if (!m_corner) // still being made
        return;
    const int width = frozenWidth();
    const int height = frozenHeight();
    const QRect area = viewport()->geometry();
    m_frozenCols->setVisible(width > 0);
    m_frozenRows->setVisible(height > 0);
    m_corner->setVisible(width > 0 && height > 0);
    m_frozenCols->setGeometry(area.x(), area.y(), std::min(width, area.width()), area.height());
    m_frozenRows->setGeometry(area.x(), area.y(), area.width(), std::min(height, area.height()));
    m_corner->setGeometry(area.x(), area.y(), std::min(width, area.width()), std::min(height, area.height()));
    pinFrozenViews();
    m_corner->raise();
}

void GridView::pinFrozenViews()
{
    if (!m_corner) // still being made
        return;
    for (QTableView* frozen : {m_frozenCols, m_frozenRows, m_corner})
        static_cast<FrozenView*>(frozen)->pin();
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFrozenViews();
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    placeFrozenViews();
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || !m_grid) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // A frozen cell is always in view: it moves neither scroll bar on its axis. Any other cell is
    // brought out from under the frozen panes.
    const bool frozenCol = index.column() < m_grid->frozenCols();
    const bool frozenRow = index.row() < m_grid->frozenRows();
    const int across = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (frozenCol)
        horizontalScrollBar()->setValue(across);
    else if (const int hiddenBy = frozenWidth() - columnViewportPosition(index.column()); hiddenBy > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hiddenBy);
    if (frozenRow)
        verticalScrollBar()->setValue(down);
    else if (const int hiddenBy = frozenHeight() - rowViewportPosition(index.row()); hiddenBy > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - hiddenBy);
}

// The frozen views do not scroll on their own: the wheel over them scrolls the grid, and a click
// into them gives the grid the keyboard.
bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frozenCols->viewport() || watched == m_frozenRows->viewport() ||
        watched == m_corner->viewport()) {
        if (event->type() == QEvent::Wheel) {
            QCoreApplication::sendEvent(viewport(), event);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            setFocus(Qt::MouseFocusReason);
    }
    return QTableView::eventFilter(watched, event);
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    if (m_grid && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        if (event->key() == Qt::Key_Home)
            m_grid->setActiveCell(m_homeCol, m_homeRow);
        else
            m_grid->setActiveCell(2, m_grid->maxRows());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_grid && current.isValid() &&
        (current.column() + 1 != m_grid->activeCol() || current.row() + 1 != m_grid->activeRow()))
        m_grid->setActiveCell(current.column() + 1, current.row() + 1);
}

void GridView::followActiveCell(int col, int row)
{
    if (!m_model)
        return;
    const QModelIndex cell = m_model->index(row - 1, col - 1);
    if (!cell.isValid())
        return;
    // In single-row mode the active cell's row is the selection; otherwise the active cell shows
    // by its focus frame alone.
    if (currentIndex() != cell)
        selectionModel()->setCurrentIndex(cell, m_singleRow ? QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows
                                                            : QItemSelectionModel::Clear);
    scrollTo(cell);
}

} // namespace qv
