#include "Dates.h"

#include "Numbers.h"

#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

constexpr qint64 MsecsPerDay = 24 * 60 * 60 * 1000;
// The serials of 1 January 100 and 31 December 9999, the range of dates a serial stands for.
constexpr double MinDateSerial = -657434;
constexpr double MaxDateSerial = 2958465;

const QDate& serialDayZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

QLocale& storedLocale()
{
    static QLocale locale;
    return locale;
}

// The locale's long time form without its time zone.
QString timeWithoutZone(const QTime& time)
{
    static const QRegularExpression zone(u"\\s*\\bt+\\b\\s*"_s);
    QString format = storedLocale().timeFormat(QLocale::LongFormat);
    format.replace(zone, u" "_s);
    return storedLocale().toString(time, format.trimmed());
}

} // namespace

int ExpandYear(int twoDigitYear)
{
    return twoDigitYear > 90 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

QString ExpandYear(const QString& yymmdd)
{
    return (Val(yymmdd.left(2)) > 90 ? u"19"_s : u"20"_s) + yymmdd;
}

int dataDate(const QDate& day)
{
    return day.isValid() ? day.year() * 10000 + day.month() * 100 + day.day() : 0;
}

QDate fromDataDate(int yyyymmdd)
{
    if (yyyymmdd <= 0)
        return {};
    return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

double dateSerial(const QDateTime& moment)
{
    const double day = double(serialDayZero().daysTo(moment.date()));
    const double time = double(moment.time().msecsSinceStartOfDay()) / MsecsPerDay;
    // Before day 0 the fraction still counts forward from the start of the day: -1.25 is
    // 1899-12-29 06:00.
    return day < 0 ? day - time : day + time;
}

double dateSerial(const QDate& day)
{
    return double(serialDayZero().daysTo(day));
}

QDateTime fromDateSerial(double serial)
{
    // Beyond the range the serial is no date, and its day count would not fit an integer.
    if (!std::isfinite(serial) || serial < MinDateSerial || serial >= MaxDateSerial + 1)
        return {};
    const double day = std::trunc(serial);
    qint64 msecs = std::llround(std::fabs(serial - day) * MsecsPerDay);
    QDate date = serialDayZero().addDays(qint64(day));
    if (msecs >= MsecsPerDay) {
        date = date.addDays(1);
        msecs -= MsecsPerDay;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QString formatYyMmDd(const QDate& day)
{
    return day.toString(u"yy-MM-dd"_s);
}

QString formatMmDdYyHhMm(const QDateTime& moment)
{
    return moment.toString(u"MM-dd-yy HH:mm"_s);
}

void setDisplayLocale(const QLocale& locale)
{
    storedLocale() = locale;
}

QLocale displayLocale()
{
    return storedLocale();
}

QString formatShortDate(const QDate& day)
{
    return storedLocale().toString(day, QLocale::ShortFormat);
}

QString formatLongDate(const QDate& day)
{
    return storedLocale().toString(day, QLocale::LongFormat);
}

QString formatGeneralDate(const QDateTime& moment)
{
    const bool hasTime = moment.time().msecsSinceStartOfDay() != 0;
    if (moment.date() == serialDayZero() && hasTime)
        return timeWithoutZone(moment.time());
    if (!hasTime)
        return formatShortDate(moment.date());
    return formatShortDate(moment.date()) + u' ' + timeWithoutZone(moment.time());
}

} // namespace qv
