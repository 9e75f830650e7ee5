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

// Every row a query gives, as its values joined by "|" (NULL for a null), sorted: two tables with
// the same rows compare equal whatever order the rows were written in.
Expected<QStringList> sortedRows(Database& db, const QString& sql, const QVariantList& params = {});

} // namespace qv
