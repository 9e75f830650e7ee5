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
// A short-date text ("03/15/99", "15.03.1999") read in the display locale's order of day, month
// and year: three numbers split by any other characters, a two-digit year as ExpandYear. An
// invalid QDate when the text is no such date.
QDate readShortDate(const QString& text);
// A stored date and time: the ISO text yyyy-MM-dd HH:mm:ss (or the date alone), else a short
// date of the display locale at midnight; an invalid QDateTime when it is neither.
QDateTime readStoredDateTime(const QString& text);

// The time and long-date formats a program takes from its language file: a named format
// ("General Date", "Long Date", "Medium Date", "Short Date", "Long Time", "Medium Time",
// "Short Time", without regard to case) or a pattern of date and time tokens (d dd ddd dddd
// ddddd dddddd, w ww, m mm mmm mmmm (minutes right after an hour or before seconds), q, y yy
// yyyy, h hh, n nn, s ss, ttttt, c, AM/PM am/pm A/P a/p AMPM; "quoted" and \escaped text
// literal). Names of months and days come from the display locale.
inline const QString MediumTimeName = QStringLiteral("Medium Time");
inline const QString LongDateName = QStringLiteral("Long Date");
// A format entry of a language file, or the English named format when the entry is empty.
QString formatOrDefault(const QString& entry, const QString& english);
// "Medium Time" writes 9 am as "09:00 AM"; "Long Date" is formatLongDate().
QString formatWith(const QDateTime& moment, const QString& format);
QString formatTimeWith(const QTime& time, const QString& format);
QString formatDateWith(const QDate& day, const QString& format);

} // namespace qv
