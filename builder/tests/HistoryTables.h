#pragma once

#include "BuilderJob.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "tests/support/HistoryRows.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace tessaron::test {

using namespace Qt::StringLiterals;

// Every row of every table of a history database (LoadedLogs included) as text, sorted: two databases with
// the same rows compare equal whatever order the rows were written in.
inline std::map<QString, QStringList> tableRows(const QString& path)
{
    std::map<QString, QStringList> tables;
    auto db = qv::Database::openReadOnly(path);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    if (!db)
        return tables;
    QStringList names;
    for (const qv::HistoryTable& table : qv::historyTables())
        names << table.name;
    names << qv::LoadedLogsTableName;
    for (const QString& name : std::as_const(names)) {
        auto rows = qv::sortedRows(db.value(), u"SELECT * FROM "_s + name);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        tables[name] = rows ? *rows : QStringList();
    }
    return tables;
}

// The rows one sorted list has and the other lacks ("-" expected only, "+" found only), the
// first few of them.
inline QString rowDifferences(const QStringList& expected, const QStringList& found)
{
    QStringList differences;
    std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                        std::back_inserter(differences));
    for (QString& row : differences)
        row.prepend(u"- "_s);
    QStringList extra;
    std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    for (const QString& row : extra)
        differences << u"+ "_s + row;
    return differences.mid(0, 10).join(u'\n');
}

// What two databases' rows differ in, table by table (empty when they hold the same rows).
inline QString tableDifferences(const std::map<QString, QStringList>& expected,
                                const std::map<QString, QStringList>& found)
{
    QString differences;
    for (const auto& [table, rows] : expected) {
        const auto other = found.find(table);
        const QString those = rowDifferences(rows, other == found.end() ? QStringList() : other->second);
        if (!those.isEmpty())
            differences += table + u":\n"_s + those + u'\n';
    }
    return differences;
}

// An update of the history database in netDir (no fresh create, no import of UserDefs.Prn) on
// a day whose clock stands at noon, with claim times short enough for tests: a claim refreshed
// every 50 ms, and taken over once unchanged for staleAfterMs.
inline JobRequest updateJobRequest(const QString& netDir, const QString& programDir, const QDate& today,
                                   int staleAfterMs)
{
    JobRequest request;
    request.netDir = netDir;
    request.programDir = programDir;
    request.createFresh = false;
    request.updateMaster = false;
    request.now = [today] { return QDateTime(today, QTime(12, 0)); };
    request.claimTimes.refreshMs = 50;
    request.claimTimes.staleAfterMs = staleAfterMs;
    request.claimTimes.watchPauseMs = 10;
    return request;
}

} // namespace tessaron::test
