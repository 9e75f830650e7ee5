#include "HistoryRows.h"

#include "common/HistoryDatabase.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace qv {

Status writeHistoryRows(const QString& netDir, const QList<HistoryRow>& rows)
{
    const QString path = databasePath(netDir, HistoryDbFileName);
    if (Status made = CreateHistoryDatabase(path); !made)
        return made;
    QStringList counters; // the AlertSystem fields after User_Num, Data_Date and Data_Hour
    for (const HistoryTable& table : historyTables()) {
        if (table.name == u"AlertSystem"_s) {
            for (qsizetype i = 3; i < table.fields.size(); ++i)
                counters << table.fields[i].name;
        }
    }
    auto db = Database::open(path);
    if (!db)
        return db.status();
    auto writer = HistoryWriter::open(db.value());
    if (!writer)
        return writer.status();
    Transaction t(db.value());
    for (const HistoryRow& row : rows) {
        AlertValues values{};
        for (const auto& [name, value] : row.values) {
            const qsizetype at = counters.indexOf(name);
            if (at < 0)
                return Status::failure(u"AlertSystem has no counter %1"_s.arg(name));
            values[size_t(at)] = value;
        }
        if (DbStatus added = writer.value().addAlertRow(row.user, row.date, row.hour, values); !added)
            return added;
    }
    return t.commit();
}

Expected<QStringList> sortedRows(Database& db, const QString& sql, const QVariantList& params)
{
    auto query = db.select(sql, params);
    if (!query)
        return query.status();
    QStringList rows;
    while (query.value().next()) {
        QStringList values;
        for (int i = 0; i < query.value().record().count(); ++i)
            values << (query.value().isNull(i) ? u"NULL"_s : query.value().value(i).toString());
        rows << values.join(u'|');
    }
    rows.sort();
    return rows;
}

} // namespace qv
