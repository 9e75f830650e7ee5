#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qv {

// A two-digit year's century: 91..99 give 1991..1999, 00..90 give 2000..2090.
int ExpandYear(int twoDigitYear);

// Data_Date: a day as the number yyyymmdd; 0 or an impossible date gives an invalid QDate.
int dataDate(const QDate& day);
QDate fromDataDate(int yyyymmdd);

// The date serial of the later pieces: day 0 is 1899-12-30, the fraction is the time of day.
double dateSerial(const QDateTime& moment);
double dateSerial(const QDate& day);
QDateTime fromDateSerial(double serial);

// Fixed formats.
QString formatYyMmDd(const QDate& day);          // "yy-mm-dd"
QString formatMmDdYyHhMm(const QDateTime& moment); // "mm-dd-yy hh:mm"

// Locale-dependent forms ("Short Date", "Long Date", general date) go through here, so tests can
// fix the locale with setDisplayLocale().
void setDisplayLocale(const QLocale& locale);
QLocale displayLocale();
QString formatShortDate(const QDate& day);
QString formatLongDate(const QDate& day);
QString formatGeneralDate(const QDateTime& moment);

} // namespace qv
