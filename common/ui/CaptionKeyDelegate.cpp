/*
 * Draws list entries through entryCaption, so the key after a ten-blank gap is not painted while
 * the model's text keeps it.
 */
#include "CaptionKeyDelegate.h"

namespace qv {

QString entryCaption(const QString& entry)
{
    static const QString gap(10, u' ');
    const qsizetype at = entry.indexOf(gap);
    return at < 0 ? entry : entry.left(at);
}

void CaptionKeyDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = entryCaption(option->text);
}

} // namespace qv
