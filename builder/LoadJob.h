#pragma once

#include "HistoryLoader.h"
#include "common/AlertLog.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "common/LogFiles.h"
#include "common/NameLists.h"

#include <QSet>
#include <QVariant>
#include <functional>

namespace tessaron {

// What the passes of one loading run share.
struct LoadJob
{
    const LoadOptions& options;
    LoadProgress& progress;
    qv::Database& db;
    qv::HistoryWriter& history;
    qv::NameLookups& lookups;
    LoadReport& report;
    QDate today;
    // Why the job stopped before its end (the database file was found damaged); empty while it
    // goes on.
    QString stopReason;

    bool stopped() const { return !stopReason.isEmpty(); }
    // After a failed step: when the database file turned out to be damaged, stops the job with
    // what failed and returns true.
    bool stopIfDamaged(const QString& failure);
    // Notes a line passed over in a log.
    void skippedLines(int user, const QString& fileName, const QList<qv::SkippedLine>& lines);
    // The id of a name for a row: the lookup's, else `fallback` with the failure noted.
    QVariant idOf(qv::NameList list, const QString& name, int user, const QVariant& fallback);
};

// Loads one day's log inside the walk's transaction. replaceDay is true for the first log of
// that day in this run: the day's rows from an earlier run go first. Returns whether the day
// wrote rows to the table whose rows mark a day as loaded.
using DayLoad = std::function<qv::Expected<bool>(const qv::LogFileEntry& entry, bool replaceDay)>;

// Walks one user's listed logs of one kind under the status text: leaves out the days that
// markTable holds for the user (read once) and days not over yet, loads every other day in a
// transaction of its own, rolls back and reports a day that fails, and shows the progress after
// every entry. Stops at the first failure that finds the database file damaged.
void walkDays(LoadJob& job, int user, const QString& statusText, qv::HistoryDayTable markTable,
              const QList<qv::LogFileEntry>& entries, const DayLoad& load);

// A text for a column that refuses empty text: NULL when empty.
QVariant textOrNull(const QString& text);

} // namespace tessaron
