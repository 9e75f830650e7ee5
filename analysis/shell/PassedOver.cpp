/*
 * Builds the one notice about logs and folders that a reading passed over.
 */
#include "PassedOver.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

QString passedOverNotice(const QString& heading, const QStringList& reasons)
{
    if (reasons.isEmpty())
        return {};
    const QChar cr(13);
    QString notice = heading + cr + reasons.mid(0, PassedOverNamed).join(cr);
    // With 8 reasons, five lines are named and then '... and 3 more.' follows.
    if (reasons.size() > PassedOverNamed)
        notice += cr + u"... and %1 more."_s.arg(reasons.size() - PassedOverNamed);
    return notice;
}

} // namespace pellaxis
