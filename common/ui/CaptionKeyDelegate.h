#pragma once

#include <QString>
#include <QStyledItemDelegate>

namespace qv {

// The caption of a list entry that carries a key far to its right (a day list's day of the year
// or century, an hour list's hour number): the text before its first run of ten blanks.
QString entryCaption(const QString& entry);

// Shows the entries of a list without their keys; the items' texts, which the program reads
// back, keep them.
class CaptionKeyDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace qv
