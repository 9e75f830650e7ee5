/*
 * Checks the qv date helpers against fixed expected values: two-digit years widened around a split
 * at 90, yyyymmdd integer dates, and day serials counted from 1899-12-30 with the time as a
 * fraction. It also checks the text forms, some fixed and some taken from the display locale. The
 * display locale is shared state for every call after qv::setDisplayLocale, so each test that
 * formats or reads by locale sets the locale it needs first.
 */
#include "common/Dates.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

TEST(Dates, ExpandYearSplitsAt90)
{
    // Years 91 to 99 land in the 1900s and 0 to 90 in the 2000s, so 90 gives 2090 but 91 gives
    // 1991.
    const struct
    {
        int year, expanded;
    } cases[] = {{91, 1991}, {99, 1999}, {0, 2000}, {1, 2001}, {90, 2090}};
    for (const auto& c : cases)
        EXPECT_EQ(qv::ExpandYear(c.year), c.expanded) << c.year;
    // The text overload widens the leading two digits of a yymmdd string by the same split: 991231
    // becomes 19991231.
    EXPECT_EQ(qv::ExpandYear(u"991231"_s), u"19991231"_s);
    EXPECT_EQ(qv::ExpandYear(u"900101"_s), u"20900101"_s);
    EXPECT_EQ(qv::ExpandYear(u"000101"_s), u"20000101"_s);
    EXPECT_EQ(qv::ExpandYear(u"910101"_s), u"19910101"_s);
}

TEST(Dates, DataDateIsYyyymmdd)
{
    // The integer form is year * 10000 + month * 100 + day, so 2002-03-14 gives 20020314; a null
    // date gives 0.
    EXPECT_EQ(qv::dataDate(QDate(2002, 3, 14)), 20020314);
    EXPECT_EQ(qv::dataDate(QDate()), 0);
    EXPECT_EQ(qv::fromDataDate(19991231), QDate(1999, 12, 31));
    // Zero, a negative value, February 30, month 13, day 0 and a number too short to hold a year
    // all give an invalid date.
    for (const int impossible : {0, -20020314, 20020230, 20021301, 20020300, 123})
        EXPECT_FALSE(qv::fromDataDate(impossible).isValid()) << impossible;
}

TEST(Dates, SerialCountsDaysFrom18991230)
{
    // Whole days count from 1899-12-30 midnight and the time adds its fraction: 2002-03-14 06:00
    // is 37329 + 6/24 = 37329.25. Before day zero the fraction takes the day's sign, so 1899-12-29
    // 06:00 is -1.25, not -0.75.
    const struct
    {
        QDateTime moment;
        double serial;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), 1},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2},
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 36526},
        {QDateTime(QDate(2002, 3, 14), QTime(6, 0)), 37329.25},
        {QDateTime(QDate(2002, 3, 14), QTime(18, 0)), 37329.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 30), QTime(12, 0)), 0.5},
    };
    // Each case is checked both ways, so the conversion and its inverse agree exactly.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(qv::dateSerial(c.moment), c.serial) << c.serial;
        EXPECT_EQ(qv::fromDateSerial(c.serial), c.moment) << c.serial;
    }
    EXPECT_DOUBLE_EQ(qv::dateSerial(QDate(2002, 3, 14)), 37329);
    // A fraction a hair below the next day rounds onto its midnight.
    EXPECT_EQ(qv::fromDateSerial(37329.9999999999), QDateTime(QDate(2002, 3, 15), QTime(0, 0)));
    EXPECT_FALSE(qv::fromDateSerial(std::numeric_limits<double>::quiet_NaN()).isValid());
    // The ends of the range, and serials beyond it (the last one would not fit a 64-bit count).
    EXPECT_EQ(qv::fromDateSerial(-657434), QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    // 2958465.5 is noon on 9999-12-31, the last day accepted.
    EXPECT_EQ(qv::fromDateSerial(2958465.5), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
    // One day past either end, and magnitudes far beyond any day count, give an invalid moment.
    for (const double outside : {-657435.0, 2958466.0, 1e300, -1e300})
        EXPECT_FALSE(qv::fromDateSerial(outside).isValid()) << outside;
}

TEST(Dates, FixedFormatsIgnoreTheLocale)
{
    // German is set so that any use of the locale would show; the fixed forms keep dashes,
    // two-digit fields and a 24-hour clock.
    qv::setDisplayLocale(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime moment(QDate(2002, 3, 4), QTime(21, 5, 30));
    EXPECT_EQ(qv::formatYyMmDd(moment.date()), u"02-03-04"_s);
    EXPECT_EQ(qv::formatMmDdYyHhMm(moment), u"03-04-02 21:05"_s);
    qv::setDisplayLocale(QLocale::c());
}

// A log's listed day is written as its date's "yy-MM-dd", whatever the year.
TEST(Dates, TheShortDayIsTheDatesTwoDigitForm)
{
    // Years of one, two and four digits, each walked forward 40 days across month and year ends;
    // isValid stops a walk that leaves the calendar.
    for (const QDate& first : {QDate(1, 1, 1), QDate(99, 12, 1), QDate(1899, 12, 1), QDate(1999, 12, 1),
                               QDate(2000, 1, 1), QDate(2009, 12, 1), QDate(2099, 12, 1), QDate(9999, 12, 1)}) {
        for (QDate day = first; day.isValid() && day < first.addDays(40); day = day.addDays(1))
            EXPECT_EQ(qv::formatYyMmDd(day), day.toString(u"yy-MM-dd"_s)) << day.toString(Qt::ISODate).toStdString();
    }
    // A year before year 1 also matches Qt's own two-digit rendering.
    EXPECT_EQ(qv::formatYyMmDd(QDate(-44, 3, 15)), QDate(-44, 3, 15).toString(u"yy-MM-dd"_s));
    EXPECT_EQ(qv::formatYyMmDd(QDate()), QString());
}

TEST(Dates, LocaleFormsFollowTheDisplayLocale)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QDate day(2002, 3, 14);
    // The short and long forms must equal what the QLocale itself produces.
    for (const QLocale& locale : {us, de}) {
        qv::setDisplayLocale(locale);
        EXPECT_EQ(qv::displayLocale(), locale);
        EXPECT_EQ(qv::formatShortDate(day), locale.toString(day, QLocale::ShortFormat));
        EXPECT_EQ(qv::formatLongDate(day), locale.toString(day, QLocale::LongFormat));
    }
    qv::setDisplayLocale(us);
    // At midnight the general form is the short date alone; otherwise the short date, a space and
    // the time, with the hour unpadded.
    EXPECT_EQ(qv::formatGeneralDate(QDateTime(day, QTime(0, 0))), qv::formatShortDate(day));
    const QString both = qv::formatGeneralDate(QDateTime(day, QTime(9, 5, 7)));
    EXPECT_TRUE(both.startsWith(qv::formatShortDate(day) + u' ')) << both.toStdString();
    EXPECT_TRUE(both.contains(u"9:05:07"_s)) << both.toStdString();
    // On 1899-12-30, day zero of the serials, only the time is written.
    const QString timeOnly = qv::formatGeneralDate(QDateTime(QDate(1899, 12, 30), QTime(9, 5, 7)));
    EXPECT_FALSE(timeOnly.contains(u"99"_s)) << timeOnly.toStdString();
    EXPECT_TRUE(timeOnly.startsWith(u"9:05:07"_s)) << timeOnly.toStdString();
    qv::setDisplayLocale(QLocale::c());
}

TEST(Dates, NamedAndPatternFormats)
{
    qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime morning(QDate(2001, 3, 12), QTime(9, 5, 7));
    const QDateTime evening(QDate(2001, 3, 12), QTime(21, 0, 0));
    const QDateTime midnight(QDate(2001, 3, 12), QTime(0, 0));
    // Names match in any case; Medium Time is a padded 12-hour clock, Short Time a 24-hour one. In
    // patterns n is always the minute, am/pm keeps the case written, A/P gives one letter, quoted
    // and backslashed text is copied, y is the day of the year (31 + 28 + 12 = 71) and q the
    // quarter.
    const struct
    {
        QDateTime moment;
        QString format, expected;
    } cases[] = {
        {morning, u"Medium Time"_s, u"09:05 AM"_s},
        {evening, u"medium time"_s, u"09:00 PM"_s},
        {midnight, u"Medium Time"_s, u"12:00 AM"_s},
        {QDateTime(QDate(2001, 3, 12), QTime(12, 0)), u"Medium Time"_s, u"12:00 PM"_s},
        {evening, u"Short Time"_s, u"21:00"_s},
        {morning, u"Medium Date"_s, u"12-Mar-01"_s},
        {morning, u"Long Date"_s, qv::formatLongDate(morning.date())},
        {morning, u"Short Date"_s, qv::formatShortDate(morning.date())},
        {morning, u"General Date"_s, qv::formatGeneralDate(morning)},
        // Patterns: m is the minute after an hour or before seconds, else the month.
        {morning, u"hh:mm"_s, u"09:05"_s},
        {morning, u"h:mm:ss"_s, u"9:05:07"_s},
        {morning, u"mm/dd/yyyy"_s, u"03/12/2001"_s},
        {morning, u"m/d/yy"_s, u"3/12/01"_s},
        {evening, u"h:nn am/pm"_s, u"9:00 pm"_s},
        {evening, u"h A/P"_s, u"9 P"_s},
        {morning, u"dddd, mmmm d, yyyy"_s, u"Monday, March 12, 2001"_s},
        {morning, u"ddd mmm"_s, u"Mon Mar"_s},
        {morning, u"\"Day\" y \\q q"_s, u"Day 71 q 1"_s},
        {morning, u"HH:MM"_s, u"09:05"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::formatWith(c.moment, c.format), c.expected) << c.format.toStdString();
    EXPECT_EQ(qv::formatTimeWith(QTime(18, 0), qv::MediumTimeName), u"06:00 PM"_s);
    EXPECT_EQ(qv::formatDateWith(QDate(2001, 3, 12), qv::LongDateName),
              qv::formatLongDate(QDate(2001, 3, 12)));
}

TEST(Dates, EmptyFormatEntryFallsBackToEnglish)
{
    // An empty or blank format falls back to the English name; any other text is kept as it
    // stands.
    EXPECT_EQ(qv::formatOrDefault(u""_s, qv::MediumTimeName), u"Medium Time"_s);
    EXPECT_EQ(qv::formatOrDefault(u"  "_s, qv::LongDateName), u"Long Date"_s);
    EXPECT_EQ(qv::formatOrDefault(u"hh:nn"_s, qv::MediumTimeName), u"hh:nn"_s);
}

TEST(Dates, ShortDatesAreReadInTheDisplayLocalesOrder)
{
    // Fields are read in the order of the locale's short format, so 05/12/26 is 5 December under
    // the UK locale, while the US reads month first; bad or missing fields give a null date.
    const struct
    {
        QLocale locale;
        const char* text;
        QDate expected;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "03/15/99", QDate(1999, 3, 15)},
        {QLocale(QLocale::English, QLocale::UnitedStates), "5/12/2026", QDate(2026, 5, 12)},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "05/12/26", QDate(2026, 12, 5)},
        {QLocale(QLocale::German, QLocale::Germany), "15.03.99", QDate(1999, 3, 15)},
        {QLocale(QLocale::English, QLocale::UnitedStates), "13/15/99", QDate()},
        {QLocale(QLocale::English, QLocale::UnitedStates), "03/15", QDate()},
        {QLocale(QLocale::English, QLocale::UnitedStates), " ", QDate()},
        // a locale that names the month in its short date reads numbers month first
        {QLocale::c(), "03/15/99", QDate(1999, 3, 15)},
    };
    for (const auto& c : cases) {
        qv::setDisplayLocale(c.locale);
        EXPECT_EQ(qv::readShortDate(QString::fromLatin1(c.text)), c.expected)
            << c.text << " " << c.locale.name().toStdString();
    }
    qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Stored values are read as yyyy-MM-dd HH:mm:ss or as a display-locale short date at midnight.
    EXPECT_EQ(qv::readStoredDateTime(u"2026-03-10 14:00:00"_s), QDateTime(QDate(2026, 3, 10), QTime(14, 0)));
    EXPECT_EQ(qv::readStoredDateTime(u"10/03/2026"_s), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_FALSE(qv::readStoredDateTime(u"x"_s).isValid());
    qv::setDisplayLocale(QLocale::c());
}
