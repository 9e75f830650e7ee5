#include "UserSearch.h"

#include "UserFolders.h"

namespace qv {

int firstUserAtOrAfter(const QStringList& lastNamesInListOrder, const QString& text)
{
    const QString wanted = text.trimmed();
    for (qsizetype row = 0; row < lastNamesInListOrder.size(); ++row) {
        const QString& name = lastNamesInListOrder.at(row);
        if (name.isNull() || isFreeSlotName(name))
            continue;
        if (QString::compare(name, wanted, Qt::CaseInsensitive) >= 0)
            return int(row);
    }
    return -1;
}

} // namespace qv
