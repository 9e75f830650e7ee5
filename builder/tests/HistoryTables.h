#pragma once

#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "common/Database.h"
#include "common/HistoryDatabase.h"
#include "common/QueryRows.h"
#include "tests/support/HistoryRows.h"
#include "tests/support/LogWriter.h"

#include <QSqlRecord>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace tessaron::test {

using namespace Qt::StringLiterals;

// A use of a tool at the hour of a day, as the workstation writes it.
inline QString action(const QString& tool, const QDate& day, int hour)
{
    return u"User Action: %1*%2 %3:05"_s.arg(tool, day.toString(u"yyMMdd"_s)).arg(hour, 2, 10, QChar(u'0'));
}

// Working minutes from hour:minute on, each with keystrokes and a work minute.
inline QStringList minutes(int hour, int minute, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const int t = hour * 60 + minute + i;
        qv::test::AlertMinute m;
        m.keystrokes = 20 + i;
        m.keyWork = i + 1;
        lines << qv::test::alertDataLine(t / 60, t % 60, m, i + 1);
    }
    return lines;
}

// Every row of every table of a history database (LoadedLogs included, without the row ids of its
// runs) as text, sorted: two databases with the same rows compare equal whatever order the rows
// were written in.
inline std::map<QString, QStringList> tableRows(const QString& path)
{
    std::map<QString, QStringList> tables;
    auto db = qv::Database::openReadOnly(path);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    if (!db)
        return tables;
    std::map<QString, QString> queries;
    for (const qv::HistoryTable& table : qv::historyTables())
        queries[table.name] = u"SELECT * FROM "_s + table.name;
    queries[qv::LoadedLogsTableName] = u"SELECT User_Num, Log_Kind, Data_Date, File_Name, File_Size, "
                                       u"File_Modified, Checksum FROM "_s +
                                       qv::LoadedLogsTableName;
    for (const auto& [name, sql] : queries) {
        auto rows = qv::sortedRows(db.value(), sql);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        tables[name] = rows ? *rows : QStringList();
    }
    return tables;
}

// The columns of each table that carries the rows of logs, its rows aliased t, with every id as
// its name (a name gets another id when it is met in another order).
inline const std::map<QString, QString>& logRowColumns()
{
    const auto named = [](const QString& stem, const QString& list, const QString& column) {
        return u"COALESCE((SELECT %1_Name FROM %2 WHERE %1_Id = t.%3), t.%3)"_s.arg(stem, list, column);
    };
    static const std::map<QString, QString> columns = {
        {u"AlertSystem"_s, u"t.*"_s},
        {u"ActivitySystem"_s,
         u"t.User_Num, t.Data_Date, t.Data_Hour, %1, %2, %3, %4, t.Key_Num, t.Key_Count"_s.arg(
             named(u"App"_s, u"ApplicationsList"_s, u"App_Id"_s), named(u"Window"_s, u"WindowsList"_s, u"Window_Id"_s),
             named(u"Proj"_s, u"ProjectsList"_s, u"Proj_Id"_s), named(u"Task"_s, u"ProjectTasksList"_s, u"Task_Id"_s))},
        {u"UserNotes"_s, u"t.User_Num, t.Data_Date, t.Data_Hour, t.Data_Minute, %1, %2, %3"_s.arg(
                             named(u"BodyPart"_s, u"BodyPartsList"_s, u"BodyPart_Id"_s),
                             named(u"Discomfort"_s, u"DiscomfortsList"_s, u"Discomfort_Id"_s),
                             named(u"Note"_s, u"NotesList"_s, u"Note_Id"_s))},
        {u"ProjectNotes"_s, u"t.User_Num, t.Data_Date, t.Data_Hour, t.Data_Minute, %1, %2, %3"_s.arg(
                                named(u"Proj"_s, u"ProjectsList"_s, u"Project_Id"_s),
                                named(u"Task"_s, u"ProjectTasksList"_s, u"Task_Id"_s),
                                named(u"Note"_s, u"NotesList"_s, u"Note_Id"_s))},
        {u"QVSystemUsage"_s,
         u"t.User_Num, t.Data_Date, t.Data_Hour, %1"_s.arg(named(u"Tool"_s, u"QVToolsList"_s, u"Tool_Id"_s))},
    };
    return columns;
}

// Every note of a history database with the runs of rows it holds: "kind user date file" (an empty
// file: the note of the rows no log is known to have written) and the runs.
inline std::map<QString, QList<qv::HistoryWriter::RowRun>> notedRuns(qv::Database& db)
{
    std::map<QString, QList<qv::HistoryWriter::RowRun>> notes;
    const qv::DbStatus read = qv::selectRows(
        db, u"SELECT Log_Kind, User_Num, Data_Date, File_Name, Row_Runs FROM LoadedLogs"_s, {},
        [&](const QSqlQuery& q) {
            const auto runs = qv::HistoryWriter::decodeRuns(q.value(4).toByteArray());
            EXPECT_TRUE(runs.has_value()) << q.value(3).toString().toStdString();
            notes[u"%1|%2|%3|%4"_s.arg(q.value(1).toString(), q.value(0).toString(), q.value(2).toString(),
                                       q.value(3).toString())] = runs.value_or(QList<qv::HistoryWriter::RowRun>());
        });
    EXPECT_TRUE(read.ok()) << read.error().toStdString();
    return notes;
}

// Every table of a history database as text, sorted, in a form that two loads of the same logs
// give alike whatever order they met the names in: each name list as the names rows use (and the
// names it holds twice), each id in a row as its name, the notes of logs in LoadedLogs (without row
// ids), the rows each note of a log owns ("owned <table>": its user, kind, day and file before each
// owned row), and "unowned <table>" listing the rows that belong to no log (those of the notes of no
// file, and any no note holds).
inline std::map<QString, QStringList> historyContents(const QString& path)
{
    std::map<QString, QStringList> tables;
    auto db = qv::Database::openReadOnly(path);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    if (!db)
        return tables;
    const std::map<QString, QString>& columns = logRowColumns();
    const auto read = [&](const QString& name, const QString& sql) {
        auto rows = qv::sortedRows(db.value(), sql);
        EXPECT_TRUE(rows.ok()) << name.toStdString() << ": " << rows.error().toStdString();
        tables[name] = rows ? *rows : QStringList();
    };
    // The columns that hold each name list's ids.
    const std::map<QString, QStringList> uses = {
        {u"ApplicationsList"_s, {u"SELECT App_Id FROM ActivitySystem"_s}},
        {u"WindowsList"_s, {u"SELECT Window_Id FROM ActivitySystem"_s}},
        {u"ProjectsList"_s, {u"SELECT Proj_Id FROM ActivitySystem"_s, u"SELECT Project_Id FROM ProjectNotes"_s}},
        {u"ProjectTasksList"_s, {u"SELECT Task_Id FROM ActivitySystem"_s, u"SELECT Task_Id FROM ProjectNotes"_s}},
        {u"BodyPartsList"_s, {u"SELECT BodyPart_Id FROM UserNotes"_s}},
        {u"DiscomfortsList"_s, {u"SELECT Discomfort_Id FROM UserNotes"_s}},
        {u"NotesList"_s, {u"SELECT Note_Id FROM UserNotes"_s, u"SELECT Note_Id FROM ProjectNotes"_s}},
        {u"QVToolsList"_s, {u"SELECT Tool_Id FROM QVSystemUsage"_s}},
    };
    const std::map<QString, QList<qv::HistoryWriter::RowRun>> notes = notedRuns(db.value());
    const QStringList rowTables = {u"AlertSystem"_s, u"ActivitySystem"_s, u"UserNotes"_s, u"ProjectNotes"_s,
                                   u"QVSystemUsage"_s};
    for (const qv::HistoryTable& table : qv::historyTables()) {
        const auto logColumns = columns.find(table.name);
        if (logColumns == columns.end()) {
            // A name list: the names rows use (a list keeps the names earlier loads met, used or
            // not), and any name it holds twice.
            const QString id = table.fields.at(0).name;
            const QString name = table.fields.at(1).name;
            read(table.name, u"SELECT %1 FROM %2 WHERE %3 IN (%4)"_s.arg(name, table.name, id,
                                                                       uses.at(table.name).join(u" UNION "_s)));
            read(table.name + u" twice"_s,
                 u"SELECT %1 FROM %2 GROUP BY %1 HAVING count(*) > 1"_s.arg(name, table.name));
            continue;
        }
        read(table.name, u"SELECT %1 FROM %2 t"_s.arg(logColumns->second, table.name));
        // Each row as text by its row id.
        std::map<qint64, QString> rows;
        const qv::DbStatus all = qv::selectRows(
            db.value(), u"SELECT t.rowid, %1 FROM %2 t"_s.arg(logColumns->second, table.name), {},
            [&](const QSqlQuery& q) {
                QStringList values;
                for (int i = 1; i < q.record().count(); ++i)
                    values << (q.value(i).isNull() ? u"NULL"_s : q.value(i).toString());
                rows[q.value(0).toLongLong()] = values.join(u'|');
            });
        EXPECT_TRUE(all.ok()) << all.error().toStdString();
        const auto number = qv::HistoryWriter::RowTable(rowTables.indexOf(table.name));
        QStringList owned;
        for (const auto& [note, runs] : notes) {
            for (const qv::HistoryWriter::RowRun& run : runs) {
                if (run.table != number)
                    continue;
                // The rows of a note of no file belong to no log: they are listed as unowned.
                if (note.endsWith(u'|'))
                    continue;
                for (auto row = rows.lower_bound(run.first); row != rows.end() && row->first <= run.last;) {
                    owned << note + u'|' + row->second;
                    row = rows.erase(row);
                }
            }
        }
        owned.sort();
        tables[u"owned "_s + table.name] = owned;
        QStringList unowned;
        for (const auto& [id, row] : rows)
            unowned << row;
        unowned.sort();
        tables[u"unowned "_s + table.name] = unowned;
    }
    read(qv::LoadedLogsTableName, u"SELECT User_Num, Log_Kind, Data_Date, File_Name, File_Size, File_Modified, "
                                  u"Checksum FROM "_s +
                                      qv::LoadedLogsTableName + u" WHERE File_Name <> ''"_s);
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

// Runs an update of the history database in netDir (see updateJobRequest), which must end
// "Updated" with nothing left out.
inline JobResult runUpdate(const QString& netDir, const QString& programDir, const QDate& today)
{
    const JobRequest request = updateJobRequest(netDir, programDir, today, 60000);
    RecordingProgress progress;
    JobResult result = RunBuilderJob(request, progress);
    EXPECT_EQ(result.outcome, JobResult::Outcome::Updated) << result.error.toStdString();
    EXPECT_TRUE(result.completed()) << result.problemMessage().toStdString();
    return result;
}

// What a fresh create of the files netDir holds now writes: its user database and the files of
// its user folders (QV*.DIR, below a thousand folder too) copied with their times into freshDir (made
// anew), loaded into a new history by an update on today; every table as historyContents gives it.
inline std::map<QString, QStringList> freshCreateOf(const QString& netDir, const QString& freshDir,
                                                    const QString& programDir, const QDate& today)
{
    QDir(freshDir).removeRecursively();
    QDir().mkpath(freshDir);
    EXPECT_TRUE(QFile::copy(netDir + u"MASTER.MDB"_s, freshDir + u"MASTER.MDB"_s));
    QDirIterator folders(netDir, {u"QV*.DIR"_s}, QDir::Dirs, QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QString from = folders.next() + u'/';
        const QString to = freshDir + QDir(netDir).relativeFilePath(from) + u'/';
        QDir().mkpath(to);
        for (const QFileInfo& log : QDir(from).entryInfoList(QDir::Files | QDir::Hidden)) {
            EXPECT_TRUE(QFile::copy(log.filePath(), to + log.fileName()));
            QFile copy(to + log.fileName());
            EXPECT_TRUE(copy.open(QIODevice::ReadWrite) &&
                        copy.setFileTime(log.lastModified(), QFileDevice::FileModificationTime));
        }
    }
    EXPECT_TRUE(qv::CreateHistoryDatabase(freshDir + qv::HistoryDbFileName).ok());
    runUpdate(freshDir, programDir, today);
    return historyContents(freshDir + qv::HistoryDbFileName);
}

} // namespace tessaron::test
