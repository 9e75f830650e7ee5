/*
 * Builds the hour texts of the report editor: the to-hour entries of the detail pages and the
 * TAB-joined hour choices of the definition grids. Each time is formatted with the given time
 * format.
 */
#include "HourLists.h"

#include "common/Dates.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

QString timeText(int hour, const QString& timeFormat)
{
    // Wraps an hour of 24 or more back into 0..23, because QTime takes no hour above 23.
    return qv::formatTimeWith(QTime(hour % 24, 0), timeFormat);
}

QString choices(const QList<int>& hours, const QString& timeFormat)
{
    QStringList texts;
    for (int hour : hours)
        texts.append(u' ' + timeText(hour, timeFormat));
    return texts.join(u'\t');
}

QList<int> hoursFrom(int first, int last)
{
    QList<int> hours;
    for (int h = first; h <= last; ++h)
        hours.append(h);
    return hours;
}

} // namespace

QStringList toHourEntries(const QString& timeFormat)
{
    QStringList entries;
    for (int hour = 1; hour <= 24; ++hour)
        entries.append(hourEntry(hour, timeFormat));
    return entries;
}

QString fromHourChoices(const QString& timeFormat)
{
    return choices(hoursFrom(0, 23), timeFormat);
}

QString toHourChoices(const QString& timeFormat)
{
    // The end of the day is captioned as midnight, as the detail pages' to-lists end.
    QList<int> hours = hoursFrom(1, 23);
    // Putting hour 0 last makes the list run from 1 am to 11 pm and then 12 am: 24 choices, as
    // many as the from-list has.
    hours.append(0);
    return choices(hours, timeFormat);
}

} // namespace pellaxis
