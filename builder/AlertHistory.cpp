#include "AlertHistory.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// The AlertSystem columns after User_Num, Data_Date and Data_Hour, with their cells.
struct CounterColumn
{
    QString name;
    int item;
    int level;
};

const QList<CounterColumn>& counterColumns()
{
    static const QList<CounterColumn> columns = [] {
        using A = qv::AlertCounters;
        QList<CounterColumn> list;
        const auto levels = [&list](const QString& prefix, const QString& suffix, int item) {
            for (int level = 1; level <= 5; ++level)
                list.append({prefix + QString::number(level) + suffix, item, level});
        };
        levels(u"Key_L"_s, u"_Given"_s, A::KeyGiven);
        levels(u"Key_L"_s, u"_Taken"_s, A::KeyTaken);
        levels(u"Key_L"_s, u"_Skipped"_s, A::KeySkipped);
        list.append({u"Key_Work_Mins"_s, A::KeyWorkMinutes, 0});
        list.append({u"Keystrokes"_s, A::Keystrokes, 0});
        levels(u"Mouse_L"_s, u"_Given"_s, A::MouseGiven);
        levels(u"Mouse_L"_s, u"_Taken"_s, A::MouseTaken);
        levels(u"Mouse_L"_s, u"_Skipped"_s, A::MouseSkipped);
        list.append({u"Mouse_Work_Mins"_s, A::MouseWorkMinutes, 0});
        list.append({u"Mouse_Seconds"_s, A::MouseSeconds, 0});
        list.append({u"StretchTimers_Given"_s, A::StretchTimers, 0});
        list.append({u"Restarts"_s, A::Restarts, 0});
        list.append({u"Settings_Cycled"_s, A::SettingsCycled, 0});
        return list;
    }();
    return columns;
}

QString insertAlertSql()
{
    QStringList names{u"User_Num"_s, u"Data_Date"_s, u"Data_Hour"_s};
    for (const auto& column : counterColumns())
        names.append(column.name);
    names.append(u"Error_Keys"_s);
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks.append(u"?"_s);
    return u"INSERT INTO AlertSystem (%1) VALUES (%2)"_s.arg(names.join(u", "_s), marks.join(u", "_s));
}

} // namespace

qv::Expected<AlertHistoryWriter> AlertHistoryWriter::prepare(qv::Database& db)
{
    AlertHistoryWriter w;
    const std::pair<QSqlQuery*, QString> statements[] = {
        {&w.m_insertAlert, insertAlertSql()},
        {&w.m_insertUsage,
         u"INSERT INTO QVSystemUsage (User_Num, Data_Date, Data_Hour, Tool_Id) VALUES (?, ?, ?, ?)"_s},
        {&w.m_insertNote, u"INSERT INTO UserNotes (User_Num, Data_Date, Data_Hour, Data_Minute, BodyPart_Id, "
                          "Discomfort_Id, Note_Id) VALUES (?, ?, ?, ?, ?, ?, ?)"_s},
        {&w.m_deleteUsage, u"DELETE FROM QVSystemUsage WHERE User_Num = ? AND Data_Date = ?"_s},
        {&w.m_deleteNotes, u"DELETE FROM UserNotes WHERE User_Num = ? AND Data_Date = ?"_s},
    };
    for (const auto& [query, sql] : statements) {
        auto prepared = db.prepare(sql);
        if (!prepared)
            return prepared.status();
        *query = std::move(prepared).value();
    }
    return w;
}

qv::Expected<int> AlertHistoryWriter::WriteAlertRows(int user, int dataDate,
                                                     const qv::AlertCounters& counters)
{
    int written = 0;
    for (int h = 0; h < qv::AlertCounters::HourCount; ++h) {
        if (counters.hourIsEmpty(h))
            continue;
        QVariantList values{user, dataDate, u"%1"_s.arg(h, 2, 10, QChar(u'0'))};
        for (const auto& column : counterColumns())
            values.append(counters.at(h, column.item, column.level));
        values.append(0);
        if (const qv::DbStatus stored = qv::Database::run(m_insertAlert, values); !stored)
            return qv::Expected<int>::failure(u"AlertSystem row of hour %1: %2"_s.arg(h).arg(stored.error()));
        ++written;
    }
    return written;
}

qv::Status AlertHistoryWriter::writeUserLines(LoadJob& job, int user, int dataDate, const qv::AlertDay& day,
                                              bool replaceDay)
{
    if (replaceDay) {
        for (QSqlQuery* remove : {&m_deleteUsage, &m_deleteNotes})
            if (const qv::DbStatus removed = qv::Database::run(*remove, {user, dataDate}); !removed)
                return removed;
    }
    for (const qv::ToolUsage& use : day.toolUsage) {
        const QVariant tool = job.idOf(qv::NameList::Tools, use.toolName, user, {});
        if (const qv::DbStatus stored =
                qv::Database::run(m_insertUsage, {user, use.dataDate, textOrNull(use.dataHour), tool});
            !stored)
            return qv::Status::failure(u"QVSystemUsage row: "_s + stored.error());
    }
    for (const qv::UserNoteEntry& entry : day.userNotes) {
        const QVariant bodyPart = job.idOf(qv::NameList::BodyParts, entry.bodyPart, user, {});
        const QVariant discomfort = job.idOf(qv::NameList::Discomforts, entry.discomfort, user, {});
        const QVariant note = job.idOf(qv::NameList::Notes, entry.note, user, {});
        if (const qv::DbStatus stored =
                qv::Database::run(m_insertNote, {user, dataDate, textOrNull(entry.dataHour),
                                                 textOrNull(entry.dataMinute), bodyPart, discomfort, note});
            !stored)
            return qv::Status::failure(u"UserNotes row: "_s + stored.error());
    }
    return {};
}

void UpdateAlertHistory(LoadJob& job, AlertHistoryWriter& writer, int user, const QString& folder,
                        const QList<qv::LogFileEntry>& entries)
{
    walkDays(job, user, u"Updating history database from AlertSystem..."_s, u"AlertSystem"_s, entries,
             [&](const qv::LogFileEntry& entry, bool replaceDay) -> qv::Expected<bool> {
                 auto day = qv::ParseAlertLog(entry.path(folder, qv::AlertLogExtension));
                 if (!day)
                     return day.status();
                 job.skippedLines(user, entry.fileName, day->skipped);
                 auto rows = writer.WriteAlertRows(user, entry.dataDate(), day->counters);
                 if (!rows)
                     return rows.status();
                 if (qv::Status side = writer.writeUserLines(job, user, entry.dataDate(), *day, replaceDay);
                     !side)
                     return side;
                 return *rows > 0;
             });
}

} // namespace tessaron
