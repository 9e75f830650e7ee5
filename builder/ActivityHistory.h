#pragma once

#include "LoadJob.h"
#include "common/ActivityLog.h"
#include "common/Database.h"
#include "common/LogFiles.h"

#include <QSqlQuery>

namespace tessaron {

// Writes the rows of one day's activity log: ActivitySystem (the Backspace and Delete presses of
// every line under its names, and per hour and day over all of them) and ProjectNotes. Its
// statements are prepared once for a pass.
class ActivityHistoryWriter
{
public:
    static qv::Expected<ActivityHistoryWriter> prepare(qv::Database& db);

    // The day's rows with -1 in every id column: per hour index (0 the day total) first the
    // Backspace row, then the Delete row, each only when its count is not 0. Returns the number
    // of rows written.
    qv::Expected<int> WriteActivityRows(int user, int dataDate, const qv::ActivityDay& day);
    // The rows of every line with Backspace or Delete presses, under the ids of its names: an
    // application not yet named in the file is 0, a window, project or task -1.
    qv::Expected<int> WriteProjectActivityRows(LoadJob& job, int user, int dataDate,
                                               const qv::ActivityDay& day);
    // The ProjectNotes rows of the day; replaceDay removes those that an earlier load of the same
    // user and day wrote.
    qv::Status writeNotes(LoadJob& job, int user, int dataDate, const qv::ActivityDay& day, bool replaceDay);

private:
    qv::DbStatus insert(int user, int dataDate, int hourIndex, const QVariantList& ids, int key,
                        qint32 count);

    QSqlQuery m_insertActivity;
    QSqlQuery m_insertNote;
    QSqlQuery m_deleteNotes;
};

// Pass 2 for one user: parses every listed activity log whose day ActivitySystem does not hold
// yet and writes its rows.
void UpdateActivityHistory(LoadJob& job, ActivityHistoryWriter& writer, int user, const QString& folder,
                           const QList<qv::LogFileEntry>& entries);

} // namespace tessaron
