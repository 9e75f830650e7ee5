#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Search For User: the first row, in the list's order, whose last name is at or after the text
// (blanks around it removed, letter case ignored). Free slots ("z-" names) and rows without a
// last name never match, as no list of real users shows them. -1 when no row matches. The text
// is a value, not part of a query, so names with apostrophes (O'Brien) are found like any other.
int firstUserAtOrAfter(const QStringList& lastNamesInListOrder, const QString& text);

} // namespace qv
