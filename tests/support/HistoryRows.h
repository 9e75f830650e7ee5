#pragma once

#include "common/Result.h"

#include <QList>
#include <QPair>
#include <QString>

namespace qv {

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

} // namespace qv
