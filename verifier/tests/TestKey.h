#pragma once

#include "LogCheck.h"
#include "tests/support/LogCheckValues.h"
#include "tests/support/LogWriter.h"

#include <QString>

namespace vexlor::test {

// A made-up key for the tests: these numbers are invented here and are not the workstation
// program's.
inline constexpr qv::test::CheckKeyValues TestKeyValues{
    .weightNumber = 7,
    .weightDigits = 5,
    .weightMinute = 3,
    .weightHour = 11,
    .weightKeys = 2,
    .weightMouse = 13,
    .offset = 1234,
    .base = 50,
};

inline LogCheckKey testKey()
{
    const auto& v = TestKeyValues;
    return {std::int16_t(v.weightNumber), std::int16_t(v.weightDigits), std::int16_t(v.weightMinute),
            std::int16_t(v.weightHour),   std::int16_t(v.weightKeys),   std::int16_t(v.weightMouse),
            std::int16_t(v.offset),       std::int16_t(v.base)};
}

// A data line with the check value the test key gives it.
inline QString genuineLine(int hour, int minute, const qv::test::AlertMinute& counters = {}, int number = 1)
{
    const QString line = qv::test::alertDataLine(hour, minute, counters, number, QString());
    return line + qv::test::checkValueFor(line, TestKeyValues);
}

// A working minute with some keystrokes and mouse activity.
inline qv::test::AlertMinute busyMinute(int keystrokes = 40, int mouse = 12)
{
    qv::test::AlertMinute m;
    m.keystrokes = keystrokes;
    m.mouseSeconds = mouse;
    m.keyWork = 3;
    return m;
}

// The same line with one more keystroke than it was written with: an altered line.
inline QString alteredLine(int hour, int minute)
{
    const QString genuine = genuineLine(hour, minute, busyMinute());
    const QString check = genuine.mid(genuine.lastIndexOf(u' ') + 1);
    return qv::test::alertDataLine(hour, minute, busyMinute(41), 1, check);
}

// An idle minute (all counters 0) with its check value.
inline QString idleLine(int hour, int minute)
{
    return genuineLine(hour, minute, qv::test::AlertMinute{});
}

// The same idle minute with a stored value one off.
inline QString tamperedIdleLine(int hour, int minute)
{
    const QString genuine = idleLine(hour, minute);
    const int check = genuine.mid(genuine.lastIndexOf(u' ') + 1).toInt();
    return genuine.left(genuine.lastIndexOf(u' ') + 1) + QString::number(check + 1);
}

} // namespace vexlor::test
