#pragma once

#include "common/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qv {

class Database;

// One AlertSystem row for a test: user, day (yyyymmdd), hour index (0 the day total) and the
// counters it sets by column name; every other counter is 0.
struct HistoryRow
{
    int user = 0;
    int date = 0;
    int hour = 0;
    QList<QPair<QString, qint64>> values;
};

// Creates TALYDATA.MDB in netDir (replacing one) holding the rows, in one transaction.
Status writeHistoryRows(const QString& netDir, const QList<HistoryRow>& rows);

// The forms in which earlier versions kept the notes of loaded logs: none at all, LoadedLogs without
// the rows each log wrote, or LoadedLogs with LoadedLogRows (one row per run of rows).
enum class EarlierNotes
{
    None,
    LogsOnly,
    LogsAndRuns,
};
// Rewrites the notes of the history database at path in an earlier form, as that version would
// hold them: the notes of logs (with their runs, in LoadedLogRows), not the notes of rows of no log,
// whose rows then belong to no log as they did then.
Status writeEarlierNotes(const QString& path, EarlierNotes form);

// Every row a query gives, as its values joined by "|" (NULL for a null), sorted: two tables with
// the same rows compare equal whatever order the rows were written in.
Expected<QStringList> sortedRows(Database& db, const QString& sql, const QVariantList& params = {});

} // namespace qv
