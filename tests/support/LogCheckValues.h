#pragma once

#include <QString>
#include <QStringList>

namespace qv::test {

// The numbers of a log-line check key as LOGCHECK.INI holds them. Tests and the demo network use
// made-up keys of their own; the workstation program's real numbers are never part of this
// project.
struct CheckKeyValues
{
    int weightNumber = 0;
    int weightDigits = 0;
    int weightMinute = 0;
    int weightHour = 0;
    int weightKeys = 0;
    int weightMouse = 0;
    int offset = 0;
    int base = 0;
};

// The made-up key the benchmarks' networks are written and checked with.
constexpr CheckKeyValues BenchKey{
    .weightNumber = 5,
    .weightDigits = 13,
    .weightMinute = 7,
    .weightHour = 19,
    .weightKeys = 3,
    .weightMouse = 9,
    .offset = 2718,
    .base = 42,
};

// The check value a workstation using key writes for an alert data line: the weighted sum of the
// leading number (columns 1-3), the two further digits (9-10), the minute (7-8), the hour (5-6),
// the keystrokes (field 2) and the mouse activity (field 6), less the offset. line is the data
// line up to its check value (a trailing blank is allowed).
QString checkValueFor(const QString& line, const CheckKeyValues& key);

// Alters a log after it was written: one more keystroke in the given data line (counted from 1),
// its check value left as it was. Does nothing when the log has fewer data lines.
void alterDataLine(QStringList& lines, int dataLine);

// Writes LOGCHECK.INI at path with the key, noting in the file that the values are made up.
bool writeLogCheckIni(const QString& path, const CheckKeyValues& key);

} // namespace qv::test
