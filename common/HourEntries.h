#pragma once

#include <QString>

namespace qv {

// One entry of an hour list: a blank, the hour in the time format, ten blanks and the hour
// number right-aligned in the last two characters (" 9", "13", "24"; 24 is the midnight that
// ends the day).
QString hourEntry(int hour, const QString& timeFormat);
// The hour number read back from the last two characters of an entry.
int hourOfEntry(const QString& entry);

} // namespace qv
