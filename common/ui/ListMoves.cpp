#include "ListMoves.h"

#include <QListWidget>

namespace qv {

namespace {

bool holds(const QListWidget& list, const QString& text)
{
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->text() == text)
            return true;
    return false;
}

} // namespace

void addSelected(const QListWidget& source, QListWidget& target)
{
    for (int row = 0; row < source.count(); ++row) {
        const QListWidgetItem* item = source.item(row);
        if (item->isSelected() && !holds(target, item->text()))
            target.addItem(item->text());
    }
}

void insertSelected(const QListWidget& source, QListWidget& target)
{
    int at = target.currentRow();
    for (int row = 0; row < source.count(); ++row) {
        const QListWidgetItem* item = source.item(row);
        if (!item->isSelected() || holds(target, item->text()))
            continue;
        if (at < 0) {
            target.addItem(item->text());
            continue;
        }
        target.insertItem(at, item->text());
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
