#include "HourEntries.h"

#include "Dates.h"

#include <QTime>

namespace qv {

QString hourEntry(int hour, const QString& timeFormat)
{
    // The number as the old number-to-text conversion wrote it: a blank for the sign.
    return u' ' + formatTimeWith(QTime(hour % 24, 0), timeFormat) + QString(10, u' ') + u' ' +
           QString::number(hour);
}

int hourOfEntry(const QString& entry)
{
    return entry.right(2).trimmed().toInt();
}

QStringList fromHourEntries(const QString& timeFormat)
{
    QStringList entries;
    for (int hour = 0; hour <= 23; ++hour)
        entries.append(hourEntry(hour, timeFormat));
    return entries;
}

} // namespace qv
