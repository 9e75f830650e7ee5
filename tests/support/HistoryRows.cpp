/*
 * Builds and reads history databases for tests. One function creates a database holding chosen
 * AlertSystem rows, and another rewrites the notes of loaded logs into the forms older versions
 * kept. A third turns any query's result into sorted text, so that two tables compare equal
 * whatever order their rows are in. Each writer does its work in one Transaction and returns the
 * first failing status it meets.
 */
#include "HistoryRows.h"

#include "common/HistoryDatabase.h"
#include "common/QueryRows.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace qv {

Status writeEarlierNotes(const QString& path, EarlierNotes form)
{
    auto db = Database::open(path);
    if (!db)
        return db.status();
    Database& d = db.value();
    struct Note
    {
        QVariantList key; // User_Num, Log_Kind, Data_Date, File_Name
        QVariantList identity;
        QList<HistoryWriter::RowRun> runs;
    };
    // Every note is read before the transaction begins, because LoadedLogs is then dropped. A
    // Row_Runs value that fails to decode gives its note no runs instead of failing the call.
    QList<Note> notes;
    const DbStatus read = selectRows(
        d, u"SELECT User_Num, Log_Kind, Data_Date, File_Name, File_Size, File_Modified, Checksum, Row_Runs FROM "
           u"LoadedLogs WHERE File_Name <> ''"_s,
        {}, [&](const QSqlQuery& q) {
            notes.append({{q.value(0), q.value(1), q.value(2), q.value(3)},
                          {q.value(4), q.value(5), q.value(6)},
                          HistoryWriter::decodeRuns(q.value(7).toByteArray()).value_or(QList<HistoryWriter::RowRun>())});
        });
    if (!read)
        return read;
    // run.table picks its name here by position, so this list must follow the numbering of
    // run.table's values: 0 names AlertSystem.
    const QStringList tables = {u"AlertSystem"_s, u"ActivitySystem"_s, u"UserNotes"_s, u"ProjectNotes"_s,
                                u"QVSystemUsage"_s};
    Transaction t(d);
    if (DbStatus dropped = d.exec(u"DROP TABLE LoadedLogs"_s); !dropped)
        return dropped;
    if (form == EarlierNotes::None)
        return t.commit();
    // The rebuilt LoadedLogs keeps the key and identity columns but has no Row_Runs. LogsAndRuns
    // adds LoadedLogRows, whose unique index allows no two runs of one table to start at the same
    // row.
    QStringList sql = {
        u"CREATE TABLE LoadedLogs (User_Num INTEGER NOT NULL, Log_Kind TEXT(3) COLLATE NOCASE NOT NULL, "
        u"Data_Date INTEGER NOT NULL, File_Name TEXT(255) NOT NULL, File_Size INTEGER NOT NULL, File_Modified "
        u"INTEGER NOT NULL, Checksum INTEGER NOT NULL)"_s,
        u"CREATE UNIQUE INDEX LoadedLogs_Ix ON LoadedLogs (User_Num, Log_Kind, Data_Date, File_Name)"_s,
    };
    if (form == EarlierNotes::LogsAndRuns)
        sql << u"CREATE TABLE LoadedLogRows (User_Num INTEGER NOT NULL, Log_Kind TEXT(3) COLLATE NOCASE NOT NULL, "
               u"Data_Date INTEGER NOT NULL, File_Name TEXT(255) NOT NULL, Table_Name TEXT(14) NOT NULL, "
               u"First_Row INTEGER NOT NULL, Last_Row INTEGER NOT NULL)"_s
            << u"CREATE INDEX LoadedLogRows_Log_Ix ON LoadedLogRows (User_Num, Log_Kind, Data_Date, File_Name)"_s
            << u"CREATE UNIQUE INDEX LoadedLogRows_Row_Ix ON LoadedLogRows (Table_Name, First_Row)"_s;
    for (const QString& statement : std::as_const(sql)) {
        if (DbStatus made = d.exec(statement); !made)
            return made;
    }
    for (const Note& note : std::as_const(notes)) {
        if (DbStatus noted = d.exec(u"INSERT INTO LoadedLogs VALUES (?, ?, ?, ?, ?, ?, ?)"_s, note.key + note.identity);
            !noted)
            return noted;
        if (form != EarlierNotes::LogsAndRuns)
            continue;
        for (const HistoryWriter::RowRun& run : note.runs) {
            // Each run becomes one LoadedLogRows row: the log's four key values, then the table
            // name and the run's first and last row.
            if (DbStatus noted = d.exec(u"INSERT INTO LoadedLogRows VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                                        note.key + QVariantList{tables.at(int(run.table)), run.first, run.last});
                !noted)
                return noted;
        }
    }
    return t.commit();
}

Status writeHistoryRows(const QString& netDir, const QList<HistoryRow>& rows)
{
    const QString path = databasePath(netDir, HistoryDbFileName);
    if (Status made = CreateHistoryDatabase(path); !made)
        return made;
    QStringList counters; // the AlertSystem fields after User_Num, Data_Date and Data_Hour
    for (const HistoryTable& table : historyTables()) {
        if (table.name == u"AlertSystem"_s) {
            // Starting at 3 skips those three key fields, so a counter's place in this list is its
            // slot in AlertValues: the fourth AlertSystem field fills values[0].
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
        // Value-initialised, so every counter the row does not name stays 0; a name given twice
        // keeps its last value.
        AlertValues values{};
        for (const auto& [name, value] : row.values) {
            const qsizetype at = counters.indexOf(name);
            // An unknown name ends the whole call before commit. If historyTables() has no
            // AlertSystem, the list is empty and every named counter fails.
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
    // Sorted as text, so "10|…" comes before "9|…"; the order serves only comparison.
    rows.sort();
    return rows;
}

} // namespace qv
