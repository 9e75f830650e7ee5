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

// A number too long to be kept as written (a damaged line may hold millions of digits), in a
// form of bounded size with the same value: 0.<digits> x 10^exponent, the digits from the first
// that is not 0, at most Kept of them. A double depends on no more than the first 768 significant
// digits and on whether any digit after them is not 0 (sticky), which a last 1 stands for.
struct NumberInShort
{
    static constexpr std::size_t Kept = 800;

    bool negative = false;
    std::string digits;
    bool sticky = false;
    qint64 wholeDigits = 0;   // digits of the whole part from the first that is not 0
    qint64 fractionZeros = 0; // zeros of the fraction before the first other digit, where the whole part is 0
    qint64 exponent = 0;      // as written, bounded
    bool exponentNegative = false;

    void digit(char d, bool inFraction)
    {
        if (digits.empty() && d == '0') {
            if (inFraction)
                ++fractionZeros;
            return;
        }
        if (!inFraction)
            ++wholeDigits;
        if (digits.size() < Kept)
            digits += d;
        else
            sticky = sticky || d != '0';
    }
    void exponentDigit(char d)
    {
        // Far past where any value is infinite or 0: the exponent stops growing there.
        exponent = std::min<qint64>(exponent * 10 + (d - '0'), qint64(1) << 40);
    }
    std::string written() const
    {
        std::string text = negative ? "-" : "";
        if (digits.empty())
            return text + "0";
        const qint64 scale = (wholeDigits > 0 ? wholeDigits : -fractionZeros) +
                             (exponentNegative ? -exponent : exponent);
        return text + "0." + digits + (sticky ? "1" : "") + "e" + std::to_string(scale);
    }
};

// The characters of text that form a number: [sign] digits [. digits] [E|D [sign] digits]; a
// number of more than Long characters in the short form above.
template <class View> std::string numberPart(View text)
{
    constexpr std::size_t Long = 4096;
    std::string kept;
    NumberInShort shortForm;
    bool longNumber = false;
    const auto keep = [&](char c) {
        if (longNumber)
            return;
        kept += c;
        if (kept.size() > Long) {
            longNumber = true;
            kept = std::string();
        }
    };
    enum class Stage
    {
        Sign,
        Whole,
        Fraction,
        ExponentSign,
        Exponent
    } stage = Stage::Sign;
    std::size_t beforeExponent = 0;
    bool exponentSigned = false;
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
                keep('-');
            shortForm.negative = c == u'-';
            stage = Stage::Whole;
        } else if (isDigit(c)) {
            keep(ascii);
            if (stage == Stage::Sign)
                stage = Stage::Whole;
            else if (stage == Stage::ExponentSign)
                stage = Stage::Exponent;
            if (stage == Stage::Exponent)
                shortForm.exponentDigit(ascii);
            else
                shortForm.digit(ascii, stage == Stage::Fraction);
            mantissaDigits = mantissaDigits || stage == Stage::Whole || stage == Stage::Fraction;
        } else if (c == u'.' && (stage == Stage::Sign || stage == Stage::Whole)) {
            keep('.');
            stage = Stage::Fraction;
        } else if ((c == u'E' || c == u'e' || c == u'D' || c == u'd') && mantissaDigits &&
                   (stage == Stage::Whole || stage == Stage::Fraction)) {
            beforeExponent = kept.size();
            keep('e');
            stage = Stage::ExponentSign;
        } else if (stage == Stage::ExponentSign && (c == u'+' || c == u'-') && !exponentSigned) {
            keep(ascii);
            exponentSigned = true;
            shortForm.exponentNegative = c == u'-';
        } else {
            break;
        }
    }
    if (!mantissaDigits)
        return std::string();
    // An exponent letter without digits after it does not count.
    if (stage == Stage::ExponentSign) {
        kept.resize(std::min(kept.size(), beforeExponent));
        shortForm.exponentNegative = false;
    }
    return longNumber ? shortForm.written() : kept;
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

std::optional<std::int16_t> roundedToInt16(double value)
{
    return toWhole<std::int16_t>(value);
}

std::optional<std::int32_t> roundedToInt32(double value)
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
