#pragma once

#include <QString>
#include <QStringList>

namespace corvanta {

// The search of the disk-operation window: the first row, in the roster's order, whose last
// name is at or after the text (blanks around it removed, letter case ignored); a row without
// a last name never matches. -1 when no row matches. The text is a value, not part of a query,
// so names with apostrophes (O'Brien) are found like any other.
int firstUserAtOrAfter(const QStringList& lastNamesInRosterOrder, const QString& text);

} // namespace corvanta
