#pragma once

#include "common/HourEntries.h"

#include <QString>
#include <QStringList>

namespace pellaxis {

using qv::fromHourEntries;
using qv::hourEntry;
using qv::hourOfEntry;

// The from-list is qv::fromHourEntries (12 am to 11 pm, hours 0 to 23); the to-list runs from 1 am
// to 12 am, hours 1 to 24.
QStringList toHourEntries(const QString& timeFormat);
// Positions preselected in the lists: the top entry and the selected one.
inline constexpr int FromListTop = 8;
inline constexpr int FromListSelected = 9;
inline constexpr int ToListTop = 16;
inline constexpr int ToListSelected = 17;

// The hour choices of the definition grids: a blank and the time in the time format, joined by
// TAB without an empty first entry; rows 6 (from 12 am to 11 pm) and 7 (from 1 am to the end of
// the day, captioned as midnight).
QString fromHourChoices(const QString& timeFormat);
QString toHourChoices(const QString& timeFormat);

} // namespace pellaxis
