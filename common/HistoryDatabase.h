#pragma once

#include "Database.h"
#include "Result.h"

#include <QList>
#include <QString>

namespace qv {

inline const QString HistoryDbFileName = QStringLiteral("TALYDATA.MDB");

// One table of the history database: its fields in order and its one index.
struct HistoryTable
{
    QString name;
    QList<FieldDef> fields;
    QString indexName;  // as stored (made unique over the file by the table's name where needed)
    QString indexField;
    bool indexUnique = false; // primary and unique
};

// The thirteen tables in creation order.
const QList<HistoryTable>& historyTables();

// Creates the history database at path with its thirteen empty tables, replacing a file of that
// name. The new file is built aside and renamed over the old one: when the create fails, the
// old file is kept whole.
Status CreateHistoryDatabase(const QString& path);

} // namespace qv
