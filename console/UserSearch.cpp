/*
 * Walks the last names in roster order and returns the first row that sorts at or after the
 * trimmed text.
 */
#include "UserSearch.h"

namespace corvanta {

int firstUserAtOrAfter(const QStringList& lastNamesInRosterOrder, const QString& text)
{
    const QString wanted = text.trimmed();
    for (qsizetype row = 0; row < lastNamesInRosterOrder.size(); ++row) {
        const QString& name = lastNamesInRosterOrder.at(row);
        // For example, "Smith" matches "sm"; empty text matches the first non-null name.
        if (!name.isNull() && QString::compare(name, wanted, Qt::CaseInsensitive) >= 0)
            return int(row);
    }
    return -1;
}

} // namespace corvanta
