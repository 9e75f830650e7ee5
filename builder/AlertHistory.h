#pragma once

#include "LoadJob.h"
#include "common/AlertLog.h"
#include "common/LogFiles.h"

namespace tessaron {

// The AlertSystem rows of a day: one for the day total ("00") and one for every hour index in
// which anything was counted, in that order; Error_Keys 0. Returns the number of rows written.
qv::Expected<int> WriteAlertRows(LoadJob& job, int user, int dataDate, const qv::AlertCounters& counters);
// What a day's counters hold that an AlertSystem column cannot ("40000 keyboard work minutes in one
// hour (Key_Work_Mins)"), the hours before the day total; empty when every value fits.
QString pastAlertColumns(const qv::AlertCounters& counters);
// The QVSystemUsage and UserNotes rows of the day.
qv::Status writeUserLines(LoadJob& job, int user, int dataDate, const qv::AlertDay& day);

// Pass 1 for one user: parses every listed alert log whose day AlertSystem does not hold yet
// and writes its rows.
void UpdateAlertHistory(LoadJob& job, int user, const qv::UserFolderToRead& folder,
                        const QList<qv::LogFileEntry>& entries);

} // namespace tessaron
