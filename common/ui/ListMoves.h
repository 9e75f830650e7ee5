#pragma once

class QListWidget;

namespace qv {

// The moves between an "Available" and a "Selected" list, entries compared by their whole text
// and the data they carry (Qt::UserRole); a moved entry keeps its data.
// Appends each selected source entry, first to last, that the target does not hold with exactly
// the same text and data. The source keeps its entries and selection.
void addSelected(const QListWidget& source, QListWidget& target);
// Inserts each selected source entry the target lacks before the target's current entry, which
// stays current; into a list without a current entry they are appended.
void insertSelected(const QListWidget& source, QListWidget& target);
// Removes the target's selected entries, from the last up; the others keep their order.
void removeSelected(QListWidget& target);

} // namespace qv
