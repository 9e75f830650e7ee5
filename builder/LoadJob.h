#pragma once

#include "DayBatch.h"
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

// A unit of work kept in the open transaction: a user-day of a log kind, or a user's error keys
// (day 0).
struct KeptUnit
{
    int user = 0;
    int day = 0;
    qv::HistoryDayTable table = qv::HistoryDayTable::AlertSystem;
    QString name;        // as the report lists it when the unit is lost: "user n, yyyymmdd (file)"
    bool reload = false; // a day loaded again because its log grew
};

// What the passes of one loading run share.
struct LoadJob
{
    const LoadOptions& options;
    LoadProgress& progress;
    qv::Database& db;
    qv::HistoryWriter& history;
    qv::NameLookups& lookups;
    LoadReport& report;
    DayBatch& batch;
    QDate today;
    // Why the job stopped before its end (the database file was found damaged); empty while it
    // goes on.
    QString stopReason;
    // The units the open transaction holds.
    QList<KeptUnit> kept;
    // Units lost with a transaction that ended with a failed unit, reported already and handed
    // back by the next commitUnits().
    QList<KeptUnit> lost;

    bool stopped() const { return !stopReason.isEmpty(); }
    // After a failed step: when the database file turned out to be damaged, stops the job with
    // what failed and returns true.
    bool stopIfDamaged(const QString& failure);
    // Notes a line passed over in a log.
    void skippedLines(int user, const QString& fileName, const QList<qv::SkippedLine>& lines);
    // The id of a name for a row: the lookup's, else `fallback` with the failure noted.
    QVariant idOf(qv::NameList list, const QString& name, int user, const QVariant& fallback);

    // Runs one unit in a savepoint of the open transaction (begun when none is open): kept when
    // `work` succeeds, else rolled back alone, the names it appended gone from the lists again.
    // On a damaged file the whole transaction is rolled back and the job stops.
    qv::Status runUnit(const KeptUnit& unit, const std::function<qv::Status()>& work);
    // Commits the open transaction when it is due (or whenever one is open, with `always`). When
    // the commit fails, every unit it held is lost: each is reported as failed and returned, as
    // are the units lost since the last call with a transaction that a failed unit ended.
    QList<KeptUnit> commitUnits(bool always);
    // Reports every kept unit as failed with `failure` and moves it to `lost`.
    void loseKept(const QString& failure);
};

// Writes the rows of one day's log, read already, inside the walk's savepoint. Returns whether the
// day wrote rows to the table whose rows mark a day as loaded.
using DayLoad = std::function<qv::Expected<bool>(const qv::LogFileEntry& entry, const QStringList& lines)>;

// Walks one user's listed logs of one kind (in folder) under the status text: leaves out the days
// that markTable holds for the user (read once) and days not over yet, loads every other day as a
// unit of the job's transaction, rolls back and reports a day that fails, and shows the progress
// after every entry. Before a day is loaded, the rows that an earlier run left of it go: its side
// rows, or all its rows when its log grew since (see findGrownLogs). Every log loaded is noted with
// its identity. Stops at the first failure that finds the database file damaged.
void walkDays(LoadJob& job, int user, const QString& statusText, qv::HistoryDayTable markTable,
              const QString& folder, const QList<qv::LogFileEntry>& entries, const DayLoad& load);

// A text for a column that refuses empty text: NULL when empty.
QVariant textOrNull(const QString& text);

} // namespace tessaron
