#pragma once

#include "LoadJob.h"
#include "common/ActivityLog.h"
#include "common/LogFiles.h"

namespace tessaron {

// The day's ActivitySystem rows with -1 in every id column: per hour index (0 the day total)
// first the Backspace row, then the Delete row, each only when its count is not 0. Returns the
// number of rows written.
qv::Expected<int> WriteActivityRows(LoadJob& job, int user, int dataDate, const qv::ActivityDay& day);
// The ActivitySystem rows of every line with Backspace or Delete presses, under the ids of its
// names: an application not yet named in the file is 0, a window, project or task -1.
qv::Expected<int> WriteProjectActivityRows(LoadJob& job, int user, int dataDate, const qv::ActivityDay& day);
// The ProjectNotes rows of the day.
qv::Status writeNotes(LoadJob& job, int user, int dataDate, const qv::ActivityDay& day);

// Pass 2 for one user: parses every listed activity log whose day ActivitySystem does not hold
// yet and writes its rows.
void UpdateActivityHistory(LoadJob& job, int user, const qv::UserFolderToRead& folder,
                           const QList<qv::LogFileEntry>& entries);

} // namespace tessaron
