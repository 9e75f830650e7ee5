#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace qv {

// The numeric value of a text: blanks skipped, read up to the first character that cannot
// continue a number, 0 when no digit is found; sign, decimal point and exponent accepted.
double Val(QStringView text);
// The same for a line's windows-1252 bytes (LineBytes, TextFile.h): only ASCII makes a number.
double Val(QLatin1StringView bytes);

// Whole-number conversions with rounding half to even; nullopt on overflow (never wrapped).
std::optional<std::int16_t> toInt16(double value);
std::optional<std::int32_t> toInt32(double value);

// num / den rounded to the nearest whole number, a half to the even neighbour (5 / 2 is 2,
// 7 / 2 is 4); den must not be 0.
std::int64_t divideHalfEven(std::int64_t num, std::int64_t den);

// The Str form: a blank before a non-negative number ("5" -> " 5", -5 -> "-5", 1.5 -> " 1.5").
QString Str(double value);
QString Str(long long value);

} // namespace qv
