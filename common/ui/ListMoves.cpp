#include "ListMoves.h"

#include <QListWidget>

namespace qv {

namespace {

// Items are the same entry when their texts and the data they carry are equal, so two entries
// that read alike but stand for different things are both kept.
bool holds(const QListWidget& list, const QListWidgetItem& item)
{
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* held = list.item(row);
        if (held->text() == item.text() && held->data(Qt::UserRole) == item.data(Qt::UserRole))
            return true;
    }
    return false;
}

} // namespace

void addSelected(const QListWidget& source, QListWidget& target)
{
    for (int row = 0; row < source.count(); ++row) {
        const QListWidgetItem* item = source.item(row);
        if (item->isSelected() && !holds(target, *item))
            target.addItem(item->clone());
    }
}

void insertSelected(const QListWidget& source, QListWidget& target)
{
    int at = target.currentRow();
    for (int row = 0; row < source.count(); ++row) {
        const QListWidgetItem* item = source.item(row);
        if (!item->isSelected() || holds(target, *item))
            continue;
        if (at < 0) {
            target.addItem(item->clone());
            continue;
        }
        target.insertItem(at, item->clone());
        ++at;
        target.setCurrentRow(at, QItemSelectionModel::NoUpdate);
    }
}

void removeSelected(QListWidget& target)
{
    for (int row = target.count() - 1; row >= 0; --row)
        if (target.item(row)->isSelected())
            delete target.takeItem(row);
}

} // namespace qv
