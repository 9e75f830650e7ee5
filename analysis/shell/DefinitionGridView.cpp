#include "DefinitionGridView.h"

#include "DataItemDictionary.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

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
        const QStringList choices = index.data(DefinitionGrid::ChoicesRole).toStringList();
        if (choices.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->addItems(choices);
        combo->setMaxVisibleItems(25);
        // A pick ends the edit at once, as a drop-down cell does.
        auto* self = const_cast<DefinitionCellDelegate*>(this); // its signals are not const
        QObject::connect(combo, &QComboBox::activated, combo, [self, combo] {
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo);
        });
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
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentIndex(), DefinitionGrid::PositionRole);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }
};

GridBlock blockOf(const QItemSelectionRange& range)
{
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
    setItemDelegate(new DefinitionCellDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(&grid, &QAbstractItemModel::headerDataChanged, this, &DefinitionGridView::applyLayout);
    applyLayout();
}

void DefinitionGridView::applyLayout()
{
    const int width = fontMetrics().horizontalAdvance(u'0') * m_grid.columnWidth() + 8;
    for (int col = 0; col < DefinitionGrid::MaxCols; ++col)
        setColumnWidth(col, width);
    for (int row = 1; row <= DefinitionGrid::MaxRows; ++row)
        setRowHidden(row - 1, m_grid.isRowHidden(row));
}

QList<GridBlock> DefinitionGridView::selectedBlocks() const
{
    QList<GridBlock> blocks;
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
    for (auto it = blocks.crbegin(); it != blocks.crend(); ++it) {
        if (contains(*it, col, row))
            return *it;
    }
    if (!blocks.isEmpty())
        return blocks.last();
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
    m_grid.clearBlock(block);
}

void DefinitionGridView::pasteFromClipboard()
{
    const GridBlock block = currentBlock();
    const QString text = QGuiApplication::clipboard()->text();
    if (block.col1 < 1 || block.row1 < 1 || text.isEmpty())
        return;
    m_grid.pasteText(block.col1, block.row1, text);
}

void DefinitionGridView::keyPressEvent(QKeyEvent* event)
{
    if (m_deleteClears && event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        const QList<GridBlock> blocks = selectedBlocks();
        if (blocks.isEmpty())
            m_grid.setText(activeCol(), activeRow(), QString());
        for (const GridBlock& block : blocks)
            m_grid.clearBlock(block);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

DefinitionGridFrame::DefinitionGridFrame(DefinitionGrid& grid, const DataItemDictionary& dictionary,
                                         QWidget* parent)
    : QWidget(parent), m_dictionary(dictionary)
{
    const bool dataGrid = grid.kind() == DefinitionGridKind::Data;
    spread = new DefinitionGridView(grid, this);
    spread->setDeleteClearsSelection(dataGrid);
    chkAlter = new QCheckBox(u"Update headers below when selecting new data items."_s, this);
    chkAlter->setChecked(true);

    const QStringList captions = dataGrid ? QStringList{u"Copy"_s, u"Paste"_s, u"Cut"_s}
                                          : QStringList{u"Cut"_s, u"Paste"_s, u"Copy"_s};
    auto* buttons = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        cmdSpread[i] = new QPushButton(captions.at(i), this);
        buttons->addWidget(cmdSpread[i]);
        connect(cmdSpread[i], &QPushButton::clicked, this,
                [this, i] { cmdSpread_Click(firstButtonIndex() + i); });
    }
    buttons->addStretch();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spread, 0, 0);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(chkAlter, 1, 0, 1, 2);

    connect(&grid, &DefinitionGrid::cellChanged, this, &DefinitionGridFrame::spread_Change);
}

int DefinitionGridFrame::firstButtonIndex() const
{
    return spread->grid().kind() == DefinitionGridKind::Data ? 0 : 3;
}

void DefinitionGridFrame::cmdSpread_Click(int Index)
{
    if (Index < firstButtonIndex() || Index > firstButtonIndex() + 2)
        return;
    switch (Index) {
    case 0:
    case 5:
        spread->copyToClipboard();
        break;
    case 1:
    case 4:
        spread->pasteFromClipboard();
        break;
    default: // 2 and 3
        spread->cutToClipboard();
        break;
    }
}

void DefinitionGridFrame::spread_Change(int Col, int Row)
{
    spread->grid().refillHeadings(Col, Row, chkAlter->isChecked(), m_dictionary);
}

} // namespace pellaxis
