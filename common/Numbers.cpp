#include "Numbers.h"

#include "CharScan.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Blanks, tabs and line feeds are skipped wherever they stand, as in " 1 615 198th" = 1615198.
bool isSkipped(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// The characters of text that form a number: [sign] digits [. digits] [E|D [sign] digits].
template <class View> std::string numberPart(View text)
{
    std::string kept;
    enum class Stage
    {
        Sign,
        Whole,
        Fraction,
        ExponentSign,
        Exponent
    } stage = Stage::Sign;
    std::size_t beforeExponent = 0;
    bool mantissaDigits = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isSkipped(c))
            continue;
        // Leading zeros of the whole part do not change the value: one is kept, the rest of
        // their run passed over at once.
        if (c == u'0' && stage == Stage::Whole && (kept == "0" || kept == "-0")) {
            i = endOfRun(text, u'0', i) - 1;
            continue;
        }
        const char ascii = c.toLatin1();
        if (stage == Stage::Sign && (c == u'+' || c == u'-')) {
            if (c == u'-')
                kept += '-';
            stage = Stage::Whole;
        } else if (isDigit(c)) {
            kept += ascii;
            if (stage == Stage::Sign)
                stage = Stage::Whole;
            else if (stage == Stage::ExponentSign)
                stage = Stage::Exponent;
            mantissaDigits = mantissaDigits || stage == Stage::Whole || stage == Stage::Fraction;
        } else if (c == u'.' && (stage == Stage::Sign || stage == Stage::Whole)) {
            kept += '.';
            stage = Stage::Fraction;
        } else if ((c == u'E' || c == u'e' || c == u'D' || c == u'd') && mantissaDigits &&
                   (stage == Stage::Whole || stage == Stage::Fraction)) {
            beforeExponent = kept.size();
            kept += 'e';
            stage = Stage::ExponentSign;
        } else if (stage == Stage::ExponentSign && (c == u'+' || c == u'-') &&
                   kept.size() == beforeExponent + 1) {
            kept += ascii;
        } else {
            break;
        }
    }
    // An exponent letter without digits after it does not count.
    if (stage == Stage::ExponentSign)
        kept.resize(beforeExponent);
    return mantissaDigits ? kept : std::string();
}

// Rounds to the nearest whole number, halves to the even one.
double roundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5)
        return floor;
    if (diff > 0.5)
        return floor + 1;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <class Int> std::optional<Int> toWhole(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    const double rounded = roundHalfEven(value);
    if (rounded < double(std::numeric_limits<Int>::min()) ||
        rounded > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(rounded);
}

template <class View> double valueOf(View text)
{
    const std::string number = numberPart(text);
    if (number.empty())
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves value alone when out of range: tell huge from tiny by the exponent.
        const bool negative = number.front() == '-';
        const auto e = number.find('e');
        const bool tiny = e != std::string::npos && number.find('-', e) != std::string::npos;
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}

} // namespace

double Val(QStringView text)
{
    return valueOf(text);
}

double Val(QLatin1StringView bytes)
{
    return valueOf(bytes);
}

std::int64_t divideHalfEven(std::int64_t num, std::int64_t den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    std::int64_t quotient = num / den;
    const std::int64_t rest = num % den;
    const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
    if (twice > den || (twice == den && quotient % 2 != 0))
        quotient += num < 0 ? -1 : 1;
    return quotient;
}

std::optional<std::int16_t> toInt16(double value)
{
    return toWhole<std::int16_t>(value);
}

std::optional<std::int32_t> toInt32(double value)
{
    return toWhole<std::int32_t>(value);
}

QString Str(double value)
{
    if (value == 0)
        return u" 0"_s;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer).toUpper();
    // The system's form has no 0 before the decimal point: .5 and -.5.
    if (text.startsWith(u"0."_s))
        text.remove(0, 1);
    else if (text.startsWith(u"-0."_s))
        text.remove(1, 1);
    return value < 0 ? text : u' ' + text;
}

QString Str(long long value)
{
    return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}

} // namespace qv
