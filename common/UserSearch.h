#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Compares two texts as the databases' NOCASE columns do: A to Z fold to a to z, every other
// character compares by its code point. Negative, 0 or positive as a sorts before, with or after b.
int compareNoCase(const QString& a, const QString& b);

// Search For User: the row of the first user, in last-name order, whose last name equals or
// follows the text (blanks around it removed, compared as compareNoCase does), whatever order
// the list stands in; of users with that same last name, the one the list shows first. Free slots
// ("z-" names) and rows without a last name never match, as no list of real users shows them.
// -1 when no last name is at or after the text. The text is a value, not part of a query, so
// names with apostrophes (O'Brien) are found like any other.
int firstUserAtOrAfter(const QStringList& lastNames, const QString& text);

// What a search dialog says when no last name is at or after the text.
QString noUserAtOrAfterText(const QString& text);

} // namespace qv
