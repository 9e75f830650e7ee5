/*
 * Tests the program's number conversions against tables of inputs and expected results. Val reads
 * the number at the start of a text. toInt16 and toInt32 round to a whole number with halves going
 * to the even one, and give an empty optional when the result does not fit. Str prints a number
 * with a blank or a minus in front. divideHalfEven divides whole numbers, rounding halves to the
 * even quotient. Each table is checked in one loop that prints the input when a case fails.
 */
#include "common/Numbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

// Blanks, tabs and newlines inside a number are skipped, so " 1 615 198th Street" reads 1615198
// and stops at "t". A trailing exponent letter with no digits after it is dropped ("1e" and "1e+"
// read 1). "1D2" shows that D also starts an exponent. "&H10" reads 0, and "1e-400" underflows to
// 0.
TEST(Val, ReadsUpToTheFirstCharacterThatCannotContinueANumber)
{
    const struct
    {
        QString text;
        double value;
    } cases[] = {
        {u"42"_s, 42},         {u"  -17 apples"_s, -17},
        {u"+3"_s, 3},          {u" 1 615 198th Street"_s, 1615198},
        {u"\t12\n34"_s, 1234}, {u"3.25"_s, 3.25},
        {u".5"_s, 0.5},        {u"-.5"_s, -0.5},
        {u"1.2.3"_s, 1.2},     {u"1e3"_s, 1000},
        {u"2.5E-2"_s, 0.025},  {u"1D2"_s, 100},
        {u"1e"_s, 1},          {u"1e+"_s, 1},
        {u"7ex"_s, 7},         {u"12-3"_s, 12},
        {u"--3"_s, 0},         {u"-"_s, 0},
        {u"."_s, 0},           {u"e5"_s, 0},
        {u"abc"_s, 0},         {u""_s, 0},
        {u"&H10"_s, 0},        {u"007"_s, 7},
        {u"1e-400"_s, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(qv::Val(c.text), c.value) << c.text.toStdString();
    // An exponent past the double range gives positive infinity rather than an error; EXPECT_EQ is
    // used because EXPECT_DOUBLE_EQ is not meant for infinities.
    EXPECT_EQ(qv::Val(u"1e400"_s), std::numeric_limits<double>::infinity());
}

TEST(Val, LeadingZerosOfAnyLengthLeaveTheValue)
{
    // A run of leading zeros is passed over eight characters at a time: runs ending on either
    // side of those lanes, zeros broken by skipped blanks, zeros after a sign, and zeros that are
    // not leading (after another digit, in the fraction or the exponent) must read as before.
    const auto zeros = [](qsizetype count) { return QString(count, u'0'); };
    const struct
    {
        QString text;
        double value;
    } cases[] = {
        {zeros(7) + u"3"_s, 3},
        {zeros(8) + u"3"_s, 3},
        {zeros(9) + u"3"_s, 3},
        {zeros(17) + u"25"_s, 25},
        {zeros(100000) + u"41"_s, 41},
        {u"-"_s + zeros(20) + u"41"_s, -41},
        {u"+"_s + zeros(20) + u"6"_s, 6},
        {zeros(12) + u".50"_s, 0.5},
        {zeros(12) + u"e5"_s, 0},
        {u"0 0\t0\n0 7"_s, 7},
        {zeros(10) + u" "_s + zeros(10) + u"9"_s, 9},
        {u"1"_s + zeros(20), 1e20},
        {u"0.000"_s + zeros(20) + u"1"_s, 1e-24},
        {u"1e"_s + zeros(20) + u"2"_s, 100},
        {zeros(15), 0},
        {zeros(16) + u"x5"_s, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(qv::Val(c.text), c.value) << c.text.left(30).toStdString();
    // A minus followed only by zeros gives negative zero; signbit is needed because -0.0 compares
    // equal to 0.0.
    EXPECT_TRUE(std::signbit(qv::Val(QString(u"-"_s + zeros(30)))));
}

// A number of thousands of digits (a damaged log line) is read from a short form of itself: the
// value must be the one its digits say, wherever the digits that matter lie.
TEST(Val, ANumberOfThousandsOfDigitsHasTheValueItsDigitsSay)
{
    const auto zeros = [](qsizetype count) { return QString(count, u'0'); };
    const auto ones = [](qsizetype count) { return QString(count, u'1'); };
    // The first two cases overflow to infinity of their sign, since their values lie far beyond
    // the double range.
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        QString text;
        double value;
    } cases[] = {
        {u"1"_s + zeros(5000), inf},
        {u"-"_s + ones(6000), -inf},
        {u"0."_s + zeros(5000) + u"5e5005"_s, 50000},
        {u"1"_s + zeros(4999) + u"e-4990"_s, 1e9},
        {u"2"_s + zeros(4999) + u"1e-5000"_s, 2},
        {u"0."_s + zeros(6000) + u"1"_s, 0},
        {u"-"_s + zeros(6000) + u"7"_s, -7},
        {u"12345678901234567890"_s + zeros(5000) + u"e-5000"_s, 12345678901234567890.0},
        {u"."_s + ones(5000), 1.0 / 9},
        {u"3"_s + zeros(5000) + u"e"_s, inf},
        {u"3."_s + zeros(5000) + u"e-"_s, 3},
        {u"7"_s + zeros(5000) + u"e-9999999999999999999999"_s, 0},
        {zeros(3000) + u"."_s + zeros(3000) + u"42e3002"_s, 42},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(qv::Val(c.text), c.value) << c.text.left(30).toStdString();
        // Each case is read again from a Latin-1 byte view, so both overloads of Val must give the
        // same value.
        const QByteArray bytes = c.text.toLatin1();
        EXPECT_DOUBLE_EQ(qv::Val(QLatin1StringView(bytes)), c.value) << c.text.left(30).toStdString();
    }
    // Past the first 768 digits only whether any digit is not 0 is left to count: the number
    // halfway between 1 and the next double goes to 1 (the even one), and with anything after it,
    // however far, to the next.
    const QString halfway = u"1.00000000000000011102230246251565404236316680908203125"_s;
    const double next = std::nextafter(1.0, 2.0);
    EXPECT_EQ(qv::Val(QString(halfway + zeros(6000))), 1.0);
    EXPECT_EQ(qv::Val(QString(halfway + zeros(6000) + u"1"_s)), next);
    EXPECT_EQ(qv::Val(QString(halfway + zeros(800) + u"1"_s + zeros(5000))), next);
    // The sign of a negative number made only of zeros survives the long-digit path too, and again
    // only signbit can tell.
    EXPECT_TRUE(std::signbit(qv::Val(QString(u"-"_s + zeros(6000) + u".0"_s))));
}

// 32767.5 rounds to the even 32768, which is past int16 but fits int32; -32768.5 rounds to the
// even -32768, which fits both. 2147483647.5 rounds to 2147483648 and overflows int32. NaN and the
// infinities give no value for either width.
TEST(WholeNumbers, HalvesGoToTheEvenNumberAndOverflowIsReported)
{
    const struct
    {
        double value;
        std::optional<std::int16_t> int16;
        std::optional<std::int32_t> int32;
    } cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 2},
        {2.5, 2, 2},
        {-0.5, 0, 0},
        {-1.5, -2, -2},
        {-2.5, -2, -2},
        {2.4999, 2, 2},
        {2.5001, 3, 3},
        {32767, 32767, 32767},
        {32767.5, std::nullopt, 32768},
        {32767.4, 32767, 32767},
        {-32768.5, -32768, -32768},
        {-32768.6, std::nullopt, -32769},
        {40000, std::nullopt, 40000},
        {2147483647.4, std::nullopt, 2147483647},
        {2147483647.5, std::nullopt, std::nullopt},
        {-2147483648.5, std::nullopt, -2147483647 - 1},
        {1e300, std::nullopt, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt, std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::toInt16(c.value), c.int16) << c.value;
        EXPECT_EQ(qv::toInt32(c.value), c.int32) << c.value;
    }
}

TEST(Str, PutsABlankBeforeNonNegativeNumbers)
{
    const struct
    {
        double value;
        QString text;
    } cases[] = {
        {5, u" 5"_s},           {-5, u"-5"_s},
        {0, u" 0"_s},           {-0.0, u" 0"_s},
        {1.5, u" 1.5"_s},       {0.5, u" .5"_s},
        {-0.25, u"-.25"_s},     {123456789012345, u" 123456789012345"_s},
        {1e15, u" 1E+15"_s},    {0.0001, u" .0001"_s},
        {0.00001, u" 1E-05"_s}, {1.0 / 3, u" .333333333333333"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::Str(c.value), c.text) << c.value;
    // The 64-bit integer overload follows the same rule: a blank before a non-negative value and a
    // minus otherwise.
    EXPECT_EQ(qv::Str(42LL), u" 42"_s);
    EXPECT_EQ(qv::Str(-7LL), u"-7"_s);
}

// 5/2 = 2.5 goes to 2, 7/2 = 3.5 to 4, and 11/3 = 3.67 to 4. -5/2 goes to -2, and a negative
// divisor acts like a negative dividend. 2^40/3 = 366503875925.33 goes to 366503875925.
TEST(WholeNumbers, DivisionRoundsHalvesToTheEvenNumber)
{
    const struct
    {
        std::int64_t num, den, quotient;
    } cases[] = {
        {5, 2, 2},   {7, 2, 4},     {3, 2, 2},     {1, 2, 0},   {11, 3, 4},
        {10, 3, 3},  {0, 3, 0},     {-5, 2, -2},   {-7, 2, -4}, {-11, 3, -4},
        {5, -2, -2}, {150, 100, 2}, {125, 100, 1}, {6, 6, 1},   {std::int64_t(1) << 40, 3, 366503875925},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::divideHalfEven(c.num, c.den), c.quotient) << c.num << " / " << c.den;
}
