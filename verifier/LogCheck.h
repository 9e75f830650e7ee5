#pragma once

#include "common/AlertLog.h"
#include "common/IniFolder.h"
#include "common/Result.h"

#include <QString>
#include <QStringView>
#include <cstdint>

namespace vexlor {

// The fixed numbers of the line check: six weights, the offset taken from the weighted sum and
// the base of the first tolerated form. They must be the workstation program's own, so they are
// never part of this program: they come from LOGCHECK.INI in the INI folder.
struct LogCheckKey
{
    std::int16_t weightNumber = 0; // leading number, columns 1-3
    std::int16_t weightDigits = 0; // the two digits of columns 9-10
    std::int16_t weightMinute = 0; // columns 7-8
    std::int16_t weightHour = 0;   // columns 5-6
    std::int16_t weightKeys = 0;   // field 2, the keystroke counter
    std::int16_t weightMouse = 0;  // field 6, the mouse-activity counter
    std::int16_t offset = 0;
    std::int16_t base = 0;
};

inline const QString LogCheckFileName = qv::LogCheckIniName;
inline const QString LogCheckSection = QStringLiteral("LOGCHECK");

// Reads the key from the file at path: section [LOGCHECK], keys WEIGHT_NUMBER, WEIGHT_DIGITS,
// WEIGHT_MINUTE, WEIGHT_HOUR, WEIGHT_KEYS, WEIGHT_MOUSE, OFFSET and BASE, each a whole number from
// -32768 to 32767, which a comment after ';' may follow. Fails, naming the file and the first bad
// key, when the file is missing or a key is missing, not a whole number or out of range. Messages
// never show a value.
qv::Expected<LogCheckKey> readLogCheckKey(const QString& path);
// The same for LOGCHECK.INI in the INI folder (see iniFilePath).
qv::Expected<LogCheckKey> LoadLogCheckKey(const QString& iniDir);

// The result of CheckLogLine for a line whose numbers or sums leave the signed 16-bit range: no
// 16-bit difference is this value, and no such line is genuine.
inline constexpr int LineNotCheckable = 0x10000;

// Checks one alert-log data line (without its line end) against the check value it carries as
// field 12: 0 when the line is genuine, otherwise the recomputed check value minus the stored one
// (or LineNotCheckable). The recomputed value is the weighted sum of the leading number, the two
// further digits, the minute, the hour, field 2 and field 6, less the offset, in signed 16-bit
// arithmetic; a stored value equal to that plus (base - hour), or then plus the two further
// digits, is tolerated, in that order. A line with fewer than thirteen fields takes its last
// field for every missing one (so it is compared with its last field).
int CheckLogLine(QStringView line, const LogCheckKey& key);

// Fields 0 to 11 of a data line as the detail report shows them; the rule of SplitAlertDataLine.
using LogLineFields = qv::AlertFields;
LogLineFields SplitLogLineFields(QStringView line);

// A data line whose ten counters are all 0: its 19 characters from column 12 are
// "0 0 0 0 0 0 0 0 0 0".
bool isIdleMinuteLine(QStringView line);
// A restart line: its first three characters are "STA" in any letter case (the line carries the
// workstation program's version).
bool isRestartLine(QStringView line);

} // namespace vexlor
