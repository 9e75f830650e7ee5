/*
 * Shows a DefinitionGrid in a table view, converting between the view's zero-based model indexes
 * and the grid's one-based columns and rows. A private delegate opens a drop-down for any row with
 * choices and sends back the picked position, not the text. Selected ranges become GridBlocks. The
 * clipboard actions and the Delete key choose a block and call the grid's block operations, which
 * are program writes and raise no cellChanged. Column widths and hidden rows are recalculated
 * whenever the grid announces a header change.
 */
#include "DefinitionGridView.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// A drop-down list on cells whose row has choices, the ordinary text editor elsewhere. A pick
// is handed to the grid as its list position, so that two entries of the same name stay apart.
class DefinitionCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // A row without a list gives an empty ChoicesRole and gets the ordinary text editor.
        const QStringList choices = index.data(DefinitionGrid::ChoicesRole).toStringList();
        if (choices.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->addItems(choices);
        combo->setMaxVisibleItems(25);
        // A pick ends the edit at once, as a drop-down cell does.
        auto* self = const_cast<DefinitionCellDelegate*>(this); // its signals are not const
        // Commits and then closes on the first activation, so the pick reaches setModelData before
        // the editor goes away.
        QObject::connect(combo, &QComboBox::activated, combo, [self, combo] {
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo);
        });
        // The popup opens on the next event-loop turn, after the view has placed and shown the
        // editor. The timer is bound to combo, so it does not fire once the editor is deleted, and
        // the visibility test skips an editor that is already hidden.
        QTimer::singleShot(0, combo, [combo] {
            if (combo->isVisible())
                combo->showPopup();
        });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(index.data(DefinitionGrid::PositionRole).toInt());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Nothing is written when no entry is current. The position, not the text, is sent, so
            // entries with the same name stay distinct.
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentIndex(), DefinitionGrid::PositionRole);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }
};

GridBlock blockOf(const QItemSelectionRange& range)
{
    // Model indexes are one less than grid columns and rows.
    return {range.left() + 1, range.top() + 1, range.right() + 1, range.bottom() + 1};
}

bool contains(const GridBlock& block, int col, int row)
{
    return col >= block.col1 && col <= block.col2 && row >= block.row1 && row <= block.row2;
}

} // namespace

DefinitionGridView::DefinitionGridView(DefinitionGrid& grid, QWidget* parent)
    : QTableView(parent), m_grid(grid)
{
    setModel(&grid);
    // The delegate is parented to the view and lives as long as the view does.
    setItemDelegate(new DefinitionCellDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing on a selected cell open the editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // setColumnWidth, setHeadingColour and every write to row 0 or column 0 raise
    // headerDataChanged, so each of them reruns the layout.
    connect(&grid, &QAbstractItemModel::headerDataChanged, this, &DefinitionGridView::applyLayout);
    applyLayout();
}

void DefinitionGridView::applyLayout()
{
    // Width is based on the advance of the digit zero: with a 7-pixel '0' and 18 characters, 7 x
    // 18 + 8 = 134 pixels.
    const int width = fontMetrics().horizontalAdvance(u'0') * m_grid.columnWidth() + 8;
    for (int col = 0; col < DefinitionGrid::MaxCols; ++col)
        setColumnWidth(col, width);
    for (int row = 1; row <= DefinitionGrid::MaxRows; ++row)
        setRowHidden(row - 1, m_grid.isRowHidden(row));
}

QList<GridBlock> DefinitionGridView::selectedBlocks() const
{
    QList<GridBlock> blocks;
    // Without a selection model there are no blocks.
    if (!selectionModel())
        return blocks;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        blocks.append(blockOf(range));
    return blocks;
}

int DefinitionGridView::activeCol() const
{
    return currentIndex().isValid() ? currentIndex().column() + 1 : 0;
}

int DefinitionGridView::activeRow() const
{
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

void DefinitionGridView::setActiveCell(int col, int row)
{
    setCurrentIndex(m_grid.index(row - 1, col - 1));
}

GridBlock DefinitionGridView::currentBlock() const
{
    const QList<GridBlock> blocks = selectedBlocks();
    const int col = activeCol();
    const int row = activeRow();
    // Searching from the end finds the most recently selected block that holds the active cell.
    for (auto it = blocks.crbegin(); it != blocks.crend(); ++it) {
        if (contains(*it, col, row))
            return *it;
    }
    if (!blocks.isEmpty())
        return blocks.last();
    // With no active cell this is {0, 0, 0, 0}, which the clipboard actions reject with their
    // col1/row1 test.
    return {col, row, col, row};
}

void DefinitionGridView::copyToClipboard() const
{
    const GridBlock block = currentBlock();
    if (block.col1 < 1 || block.row1 < 1)
        return;
    QGuiApplication::clipboard()->setText(m_grid.blockText(block));
}

void DefinitionGridView::cutToClipboard()
{
    const GridBlock block = currentBlock();
    if (block.col1 < 1 || block.row1 < 1)
        return;
    QGuiApplication::clipboard()->setText(m_grid.blockText(block));
    // Clearing uses program writes, so a cut raises no cellChanged and triggers no heading refill.
    m_grid.clearBlock(block);
}

void DefinitionGridView::pasteFromClipboard()
{
    const GridBlock block = currentBlock();
    const QString text = QGuiApplication::clipboard()->text();
    if (block.col1 < 1 || block.row1 < 1 || text.isEmpty())
        return;
    // Only the block's top-left cell is used; the pasted text's own shape decides how far it
    // reaches.
    m_grid.pasteText(block.col1, block.row1, text);
}

void DefinitionGridView::keyPressEvent(QKeyEvent* event)
{
    // Skipped while an editor is open, so Delete still deletes text inside the editor.
    if (m_deleteClears && event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        const QList<GridBlock> blocks = selectedBlocks();
        // The validity test keeps an absent active cell from clearing (0, 0).
        if (blocks.isEmpty() && currentIndex().isValid())
            m_grid.setText(activeCol(), activeRow(), QString());
        for (const GridBlock& block : blocks)
            m_grid.clearBlock(block);
        // Accepted and returned so the base view does not also handle Delete.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace pellaxis
