#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// One entry of an hour list: a blank, the hour in the time format, ten blanks and the hour
// number right-aligned in the last two characters (" 9", "13", "24"; 24 is the midnight that
// ends the day).
QString hourEntry(int hour, const QString& timeFormat);
// The hour number read back from the last two characters of an entry.
int hourOfEntry(const QString& entry);

// The "From" list of an hour range: the entries of 12 am to 11 pm (hours 0 to 23).
QStringList fromHourEntries(const QString& timeFormat);

} // namespace qv
