#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <limits>
#include <optional>

namespace qv {

// The numeric value of a text: blanks skipped, read up to the first character that cannot
// continue a number, 0 when no digit is found; sign, decimal point and exponent accepted.
double Val(QStringView text);
// The same for a line's windows-1252 bytes (LineBytes, TextFile.h): only ASCII makes a number.
double Val(QLatin1StringView bytes);

// Whole-number conversions with rounding half to even; nullopt on overflow (never wrapped):
// toInt16 and toInt32 below. The rounding, for a value that is not a whole number in the range:
std::optional<std::int16_t> roundedToInt16(double value);
std::optional<std::int32_t> roundedToInt32(double value);

// A whole number in the range, as nearly every field of a log is, needs no rounding: it is taken
// inline, the rest by the rounding above.
template <class Int> std::optional<Int> wholeInRange(double value)
{
    if (value >= double(std::numeric_limits<Int>::min()) && value <= double(std::numeric_limits<Int>::max())) {
        const auto whole = Int(value);
        if (double(whole) == value)
            return whole;
    }
    return std::nullopt;
}
inline std::optional<std::int16_t> toInt16(double value)
{
    if (const auto whole = wholeInRange<std::int16_t>(value))
        return whole;
    return roundedToInt16(value);
}
inline std::optional<std::int32_t> toInt32(double value)
{
    if (const auto whole = wholeInRange<std::int32_t>(value))
        return whole;
    return roundedToInt32(value);
}

// num / den rounded to the nearest whole number, a half to the even neighbour (5 / 2 is 2,
// 7 / 2 is 4); den must not be 0.
std::int64_t divideHalfEven(std::int64_t num, std::int64_t den);

// The Str form: a blank before a non-negative number ("5" -> " 5", -5 -> "-5", 1.5 -> " 1.5").
QString Str(double value);
QString Str(long long value);

} // namespace qv
