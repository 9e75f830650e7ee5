/*
 * Joins the failure, when there is one, and the warnings into one newline-separated message.
 */
#include "GroupReportRequest.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

QString GroupReportOutcome::message() const
{
    QStringList lines;
    if (!status)
        lines << status.error();
    lines << warnings;
    return lines.join(u'\n');
}

} // namespace pellaxis
