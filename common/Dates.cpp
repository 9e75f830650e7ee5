/*
 * Converts between dates and the forms the programs store and show them in: yyyymmdd numbers, date
 * serials counted from 1899-12-30, fixed texts, and texts in the display locale. One locale, held
 * in a function-local static, serves every locale-dependent form, so setDisplayLocale changes all
 * later output and also the field order readShortDate expects. Named and pattern formats enter
 * through formatWith. splitPattern cuts a pattern into tokens and literals and settles whether m
 * means month or minute. formatPattern then writes each piece, calling back into the short, long
 * and general date forms for ddddd, dddddd and c.
 */
#include "Dates.h"

#include "Numbers.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

constexpr qint64 MsecsPerDay = 24 * 60 * 60 * 1000;
// The serials of 1 January 100 and 31 December 9999, the range of dates a serial stands for.
constexpr double MinDateSerial = -657434;
constexpr double MaxDateSerial = 2958465;

// Day 0 of the serial, built once on first use.
const QDate& serialDayZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

// Holds the default QLocale as of first use until setDisplayLocale overwrites it; every
// locale-dependent form reads it at call time.
QLocale& storedLocale()
{
    static QLocale locale;
    return locale;
}

// The locale's long time form without its time zone.
QString timeWithoutZone(const QTime& time)
{
    // Removes a whole run of t letters (the zone field of a Qt time format) with the spaces around
    // it and puts back one space, so the fields on either side stay apart; the trim drops a space
    // left at an end. "h:mm:ss AP t" becomes "h:mm:ss AP".
    static const QRegularExpression zone(u"\\s*\\bt+\\b\\s*"_s);
    QString format = storedLocale().timeFormat(QLocale::LongFormat);
    format.replace(zone, u" "_s);
    return storedLocale().toString(time, format.trimmed());
}

QString amPm(const QTime& time, const QString& token)
{
    // Noon and later are PM: 12:00 gives PM, 0:30 gives AM.
    const bool pm = time.hour() >= 12;
    if (token == u"AMPM"_s)
        return pm ? storedLocale().pmText() : storedLocale().amText();
    // A/P, a/p, AM/PM, am/pm: the half of the token that fits, in the token's letter case.
    const qsizetype slash = token.indexOf(u'/');
    // The part before the slash is the AM text and the part after it the PM text: "AM/PM" at 15:00
    // gives "PM", and "a/p" at 9:00 gives "a".
    return pm ? token.mid(slash + 1) : token.left(slash);
}

const QStringList& patternTokens()
{
    // Longest first, so that "dddd" wins over "dd".
    static const QStringList tokens = {u"AM/PM"_s, u"am/pm"_s, u"AMPM"_s, u"A/P"_s,  u"a/p"_s,  u"dddddd"_s,
                                       u"ddddd"_s, u"ttttt"_s, u"dddd"_s, u"mmmm"_s, u"yyyy"_s, u"ddd"_s,
                                       u"mmm"_s,   u"dd"_s,    u"mm"_s,   u"yy"_s,   u"hh"_s,   u"nn"_s,
                                       u"ss"_s,    u"ww"_s,    u"d"_s,    u"m"_s,    u"y"_s,    u"h"_s,
                                       u"n"_s,     u"s"_s,     u"w"_s,    u"q"_s,    u"c"_s};
    return tokens;
}

// One piece of a split pattern: a token, or a run of literal text when the token is empty.
struct PatternPiece
{
    QString token; // empty for literal text
    QString literal;
};

QList<PatternPiece> splitPattern(const QString& pattern)
{
    QList<PatternPiece> pieces;
    // Literal characters in a row join the last literal piece, so ":" then " " make one piece ": "
    // rather than two.
    const auto addLiteral = [&pieces](const QString& text) {
        if (!pieces.isEmpty() && pieces.last().token.isEmpty())
            pieces.last().literal += text;
        else
            pieces.append({{}, text});
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        // Quoted text is literal up to the next quote; an unclosed quote takes the rest of the
        // pattern, and i then moves past its end, ending the loop.
        if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            addLiteral(pattern.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        // A backslash makes the next character literal; a backslash at the very end is dropped.
        if (c == u'\\') {
            if (i + 1 < pattern.size())
                addLiteral(pattern.mid(i + 1, 1));
            i += 2;
            continue;
        }
        QString found;
        for (const QString& token : patternTokens()) {
            // Only the AM/PM forms match by case, because their case chooses the text written;
            // every other token matches in any case and is stored in its lower-case form, so "DD"
            // and "dd" both become "dd".
            const bool caseMatters = token.contains(u'/') || token == u"AMPM"_s;
            if (pattern.mid(i, token.size())
                    .compare(token, caseMatters ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
                found = caseMatters ? pattern.mid(i, token.size()) : token;
                break;
            }
        }
        // A character that starts no token, such as ':' or ' ', is kept as literal text.
        if (found.isEmpty()) {
            addLiteral(QString(c));
            ++i;
        } else {
            pieces.append({found, {}});
            i += found.size();
        }
    }
    // "m" and "mm" are minutes right after an hour or right before seconds.
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        if (pieces[k].token != u"m"_s && pieces[k].token != u"mm"_s)
            continue;
        // Finds the nearest token before or after, passing over literals; it is empty when that
        // side has none.
        auto neighbour = [&pieces](qsizetype from, int step) {
            for (qsizetype j = from + step; j >= 0 && j < pieces.size(); j += step)
                if (!pieces[j].token.isEmpty())
                    return pieces[j].token;
            return QString();
        };
        const QString before = neighbour(k, -1);
        const QString after = neighbour(k, 1);
        // In "hh:mm" and "mm:ss" the mm becomes nn, the minute token; in "mm/dd/yy" it stays the
        // month.
        if (before == u"h"_s || before == u"hh"_s || after == u"s"_s || after == u"ss"_s)
            pieces[k].token = pieces[k].token == u"m"_s ? u"n"_s : u"nn"_s;
    }
    return pieces;
}

QString formatPattern(const QDateTime& moment, const QString& pattern)
{
    const QDate day = moment.date();
    const QTime time = moment.time();
    const QLocale& locale = storedLocale();
    const QList<PatternPiece> pieces = splitPattern(pattern);
    // One AM/PM token anywhere in the pattern switches every hour field to the 12-hour clock.
    const bool twelveHour = std::any_of(pieces.begin(), pieces.end(), [](const PatternPiece& p) {
        return p.token.contains(u'/') || p.token == u"AMPM"_s;
    });
    // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1: 0:15 gives 12, 13:05 gives
    // 1.
    const int hour = twelveHour ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();
    // Zero-pads to two digits: 5 gives "05"; wider values are left whole.
    const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    QString out;
    for (const PatternPiece& piece : pieces) {
        const QString& t = piece.token;
        // w counts from Sunday as 1, because Qt's Monday 1 to Sunday 7, taken mod 7 plus 1, makes
        // Saturday 7. ww numbers weeks from Sunday, week 1 holding 1 January: with 1 January a
        // Wednesday (offset 3), 5 January gives (4 + 3) / 7 + 1 = 2. y is the day of the year.
        // Only the AM/PM forms reach the last branch.
        if (t.isEmpty())
            out += piece.literal;
        else if (t == u"d"_s)
            out += QString::number(day.day());
        else if (t == u"dd"_s)
            out += two(day.day());
        else if (t == u"ddd"_s)
            out += locale.dayName(day.dayOfWeek(), QLocale::ShortFormat);
        else if (t == u"dddd"_s)
            out += locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
        else if (t == u"ddddd"_s)
            out += formatShortDate(day);
        else if (t == u"dddddd"_s)
            out += formatLongDate(day);
        else if (t == u"w"_s)
            out += QString::number(day.dayOfWeek() % 7 + 1);
        else if (t == u"ww"_s)
            out += QString::number((day.dayOfYear() - 1 + QDate(day.year(), 1, 1).dayOfWeek() % 7) / 7 + 1);
        else if (t == u"m"_s)
            out += QString::number(day.month());
        else if (t == u"mm"_s)
            out += two(day.month());
        else if (t == u"mmm"_s)
            out += locale.monthName(day.month(), QLocale::ShortFormat);
        else if (t == u"mmmm"_s)
            out += locale.monthName(day.month(), QLocale::LongFormat);
        else if (t == u"q"_s)
            out += QString::number((day.month() - 1) / 3 + 1);
        else if (t == u"y"_s)
            out += QString::number(day.dayOfYear());
        else if (t == u"yy"_s)
            out += two(day.year() % 100);
        else if (t == u"yyyy"_s)
            out += QString::number(day.year());
        else if (t == u"h"_s)
            out += QString::number(hour);
        else if (t == u"hh"_s)
            out += two(hour);
        else if (t == u"n"_s)
            out += QString::number(time.minute());
        else if (t == u"nn"_s)
            out += two(time.minute());
        else if (t == u"s"_s)
            out += QString::number(time.second());
        else if (t == u"ss"_s)
            out += two(time.second());
        else if (t == u"ttttt"_s)
            out += timeWithoutZone(time);
        else if (t == u"c"_s)
            out += formatGeneralDate(moment);
        else
            out += amPm(time, t);
    }
    return out;
}

} // namespace

int ExpandYear(int twoDigitYear)
{
    // Years above 90 fall in the 1900s: 91 gives 1991, 90 gives 2090.
    return twoDigitYear > 90 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

QString ExpandYear(const QString& yymmdd)
{
    // Only the first two characters decide the century; the text itself is kept whole after it.
    return (Val(yymmdd.left(2)) > 90 ? u"19"_s : u"20"_s) + yymmdd;
}

int dataDate(const QDate& day)
{
    // 2024-03-05 gives 20240305; an invalid date gives 0, which fromDataDate turns back into an
    // invalid date.
    return day.isValid() ? day.year() * 10000 + day.month() * 100 + day.day() : 0;
}

QDate fromDataDate(int yyyymmdd)
{
    if (yyyymmdd <= 0)
        return {};
    // 20240305 splits into 2024, 3 and 5; fields that name no real day, such as 20240231, give an
    // invalid QDate.
    return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

double dateSerial(const QDateTime& moment)
{
    // Whole days from 1899-12-30, negative before it: 1900-01-01 gives 2.
    const double day = double(serialDayZero().daysTo(moment.date()));
    // The time of day as a fraction of a day: 06:00 gives 0.25.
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
    // The whole part is cut toward zero and the fraction's absolute value is the time, undoing
    // dateSerial: -1.25 gives day -1 and a quarter of a day.
    const double day = std::trunc(serial);
    qint64 msecs = std::llround(std::fabs(serial - day) * MsecsPerDay);
    QDate date = serialDayZero().addDays(qint64(day));
    // A fraction within half a millisecond of a whole day rounds to 24:00, which QTime cannot
    // hold, so it becomes 00:00 of the next day.
    if (msecs >= MsecsPerDay) {
        date = date.addDays(1);
        msecs -= MsecsPerDay;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QString formatYyMmDd(const QDate& day)
{
    // Built by hand for the years of the common era: the format's parser took longer than the rest
    // of a log's listing, and every listed log is named so.
    int year = 0;
    int month = 0;
    int date = 0;
    day.getDate(&year, &month, &date);
    // Invalid dates and years outside 1 to 9999 fall back to Qt's own formatting.
    if (!day.isValid() || year < 1 || year > 9999)
        return day.toString(u"yy-MM-dd"_s);
    // Gives the last decimal digit of n: for 2024, year / 10 gives '2' and year gives '4', making
    // "24".
    const auto digit = [](int n) { return QChar(u'0' + n % 10); };
    const QChar text[] = {digit(year / 10), digit(year), u'-', digit(month / 10), digit(month), u'-', digit(date / 10),
                          digit(date)};
    return QString(text, 8);
}

QString formatMmDdYyHhMm(const QDateTime& moment)
{
    // HH is Qt's 24-hour field, so 14:05 on 2024-03-05 gives "03-05-24 14:05".
    return moment.toString(u"MM-dd-yy HH:mm"_s);
}

void setDisplayLocale(const QLocale& locale)
{
    // Takes effect from the next call of any locale-dependent form; text already formatted is
    // unchanged.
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
    // A time on day 0, as formatTimeWith builds it, is shown as the time alone; day 0 at midnight
    // falls through to the short date.
    if (moment.date() == serialDayZero() && hasTime)
        return timeWithoutZone(moment.time());
    if (!hasTime)
        return formatShortDate(moment.date());
    return formatShortDate(moment.date()) + u' ' + timeWithoutZone(moment.time());
}

QDate readShortDate(const QString& text)
{
    // The order of the fields is found by formatting a day whose day, month and year differ.
    const QDate probe(2033, 11, 22);
    // The probe's fields print as 22, 11 and 33 (or 2033), so where each appears gives its place:
    // "11/22/33" puts the month at 0, the day at 3 and the year at 6.
    const QString shown = formatShortDate(probe);
    struct Field
    {
        qsizetype at;
        char which;
    };
    Field fields[] = {{shown.indexOf(u"22"), 'd'}, {shown.indexOf(u"11"), 'm'}, {shown.indexOf(u"33"), 'y'}};
    // If any of the three is not found, the fixed order month, day, year is used.
    if (std::any_of(std::begin(fields), std::end(fields), [](const Field& f) { return f.at < 0; })) {
        // A locale whose short date names the month: month, day, year.
        fields[0] = {0, 'm'};
        fields[1] = {1, 'd'};
        fields[2] = {2, 'y'};
    }
    std::sort(std::begin(fields), std::end(fields),
              [](const Field& a, const Field& b) { return a.at < b.at; });

    static const QRegularExpression separators(QStringLiteral("[^0-9]+"));
    // Any run of non-digits separates fields, so "15.03.1999" and " 03/15/99 " both give three
    // numbers.
    const QStringList numbers = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (numbers.size() != 3)
        return {};
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = numbers[i].toInt(&ok);
        // A field of more than four digits is refused even when it parses.
        if (!ok || numbers[i].size() > 4)
            return {};
        switch (fields[i].which) {
        case 'd':
            day = value;
            break;
        case 'm':
            month = value;
            break;
        default:
            // Two digits or fewer expand by century: "99" gives 1999, "15" gives 2015; three or
            // four digits are taken as written.
            year = numbers[i].size() <= 2 ? ExpandYear(value) : value;
            break;
        }
    }
    // A day or month out of range gives an invalid QDate, not a clamped one.
    return QDate(year, month, day);
}

QDateTime readStoredDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The format with seconds is tried first, because a text with seconds matches none of the
    // shorter formats.
    for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                  QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime moment = QDateTime::fromString(trimmed, format);
        if (moment.isValid())
            return moment;
    }
    const QDate day = readShortDate(trimmed);
    // A short date alone becomes that day at 00:00.
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

QString formatOrDefault(const QString& entry, const QString& english)
{
    // An entry of only spaces counts as empty and gives the English name; a non-empty entry is
    // returned untrimmed.
    return entry.trimmed().isEmpty() ? english : entry;
}

QString formatWith(const QDateTime& moment, const QString& format)
{
    // Names are matched after trimming, but a pattern is formatted from the untrimmed text, so its
    // edge spaces are kept.
    const QString name = format.trimmed();
    const auto is = [&name](const char16_t* named) {
        return name.compare(QStringView(named), Qt::CaseInsensitive) == 0;
    };
    if (is(u"General Date"))
        return formatGeneralDate(moment);
    if (is(u"Long Date"))
        return formatLongDate(moment.date());
    if (is(u"Medium Date"))
        return formatPattern(moment, u"dd-mmm-yy"_s);
    if (is(u"Short Date"))
        return formatShortDate(moment.date());
    if (is(u"Long Time"))
        return timeWithoutZone(moment.time());
    // Here mm follows hh and so means minutes, and the AM/PM token switches the clock to 12 hours.
    if (is(u"Medium Time"))
        return formatPattern(moment, u"hh:mm AM/PM"_s);
    // On the 24-hour clock, 21:07 gives "21:07".
    if (is(u"Short Time"))
        return formatPattern(moment, u"hh:nn"_s);
    return formatPattern(moment, format);
}

// A time or a day is formatted from its fields alone: the moment is made without a time zone, so
// that no local time is looked up (once per call, each reading the zone's file) and no time in a
// daylight-saving gap is moved.
QString formatTimeWith(const QTime& time, const QString& format)
{
    // On day 0 the general date shows only the time, except at midnight, where it shows day 0's
    // short date.
    return formatWith(QDateTime(serialDayZero(), time, Qt::UTC), format);
}

QString formatDateWith(const QDate& day, const QString& format)
{
    // At midnight the general date shows the date alone.
    return formatWith(QDateTime(day, QTime(0, 0), Qt::UTC), format);
}

} // namespace qv
