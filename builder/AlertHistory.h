#pragma once

#include "LoadJob.h"
#include "common/AlertLog.h"
#include "common/Database.h"
#include "common/LogFiles.h"

#include <QSqlQuery>

namespace tessaron {

// Writes the rows of one day's alert log: AlertSystem from the counters, QVSystemUsage and
// UserNotes from the user's lines. Its statements are prepared once for a pass.
class AlertHistoryWriter
{
public:
    static qv::Expected<AlertHistoryWriter> prepare(qv::Database& db);

    // One AlertSystem row for the day total ("00") and one for every hour index in which
    // anything was counted, in that order; Error_Keys 0. Returns the number of rows written.
    qv::Expected<int> WriteAlertRows(int user, int dataDate, const qv::AlertCounters& counters);
    // The QVSystemUsage and UserNotes rows of the day; replaceDay removes those that an earlier
    // load of the same user and day wrote.
    qv::Status writeUserLines(LoadJob& job, int user, int dataDate, const qv::AlertDay& day, bool replaceDay);

private:
    QSqlQuery m_insertAlert;
    QSqlQuery m_insertUsage;
    QSqlQuery m_insertNote;
    QSqlQuery m_deleteUsage;
    QSqlQuery m_deleteNotes;
};

// Pass 1 for one user: parses every listed alert log whose day AlertSystem does not hold yet
// and writes its rows.
void UpdateAlertHistory(LoadJob& job, AlertHistoryWriter& writer, int user, const QString& folder,
                        const QList<qv::LogFileEntry>& entries);

} // namespace tessaron
