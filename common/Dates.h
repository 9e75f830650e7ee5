#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qv {

// A two-digit year's century: 91..99 give 1991..1999, 00..90 give 2000..2090.
int ExpandYear(int twoDigitYear);
// The same on a yymmdd text: "19" or "20" put in front by the numeric value of its first two
// characters (991231 gives 19991231, 900101 gives 20900101).
QString ExpandYear(const QString& yymmdd);

// Data_Date: a day as the number yyyymmdd; 0 or an impossible date gives an invalid QDate.
int dataDate(const QDate& day);
QDate fromDataDate(int yyyymmdd);

// The date serial: day 0 is 1899-12-30, the fraction is the time of day. Before day 0 the
// fraction still counts forward from the start of its day (-1.25 is 1899-12-29 06:00).
// A serial that is not finite or lies outside the years 100 to 9999 gives an invalid QDateTime.
double dateSerial(const QDateTime& moment);
double dateSerial(const QDate& day);
QDateTime fromDateSerial(double serial);

// Fixed formats.
QString formatYyMmDd(const QDate& day);            // "yy-mm-dd"
QString formatMmDdYyHhMm(const QDateTime& moment); // "mm-dd-yy hh:mm"

// Locale-dependent forms ("Short Date", "Long Date", general date) go through here, so tests can
// fix the locale with setDisplayLocale(). The general date is the short date and the long time
// (without time zone); the date alone at midnight, the time alone on day 0.
void setDisplayLocale(const QLocale& locale);
QLocale displayLocale();
QString formatShortDate(const QDate& day);
QString formatLongDate(const QDate& day);
QString formatGeneralDate(const QDateTime& moment);

} // namespace qv
