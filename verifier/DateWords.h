#pragma once

#include "common/Language.h"

#include <QString>
#include <QStringView>

namespace vexlor {

// The first English weekday name of the text, in the order Monday to Sunday (not the order of the
// text), replaced once by the language's word (entries 168 to 174); letter case counts. The text
// comes back unchanged when none occurs or no language is set.
QString LocalizeDayNames(const QString& text, const qv::Language& language);
// LocalizeDayNames, then the first English month name in calendar order replaced once by the
// language's word (entries 156 to 167).
QString LocalizeMonthNames(const QString& text, const qv::Language& language);

// The time column of the detail report from the time field of a data line ("hhmm" and two more
// digits): the Medium Time of hh:mm, with a leading "0" turned into two blanks so that times before
// ten take the width of a two-digit hour ("  9:05 AM", "10:05 AM"). A field that is no time of day
// shows as "hh:mm" as written.
QString reportTimeText(QStringView timeField);

} // namespace vexlor
