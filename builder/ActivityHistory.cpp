#include "ActivityHistory.h"

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

constexpr int AllValues = -1;
constexpr int UnnamedApplication = 0;

QString hourText(int hourIndex)
{
    return u"%1"_s.arg(hourIndex, 2, 10, QChar(u'0'));
}

// The id a row carries for a name of one kind: the name's, or the last id given in the file
// when the name cannot be stored.
class CurrentId
{
public:
    CurrentId(qv::NameList list, int initial) : m_list(list), m_id(initial) {}
    QVariant of(LoadJob& job, int user, const QString& name)
    {
        if (!name.isEmpty())
            m_id = job.idOf(m_list, name, user, m_id);
        return m_id;
    }

private:
    qv::NameList m_list;
    QVariant m_id;
};

} // namespace

qv::Expected<ActivityHistoryWriter> ActivityHistoryWriter::prepare(qv::Database& db)
{
    ActivityHistoryWriter w;
    const std::pair<QSqlQuery*, QString> statements[] = {
        {&w.m_insertActivity,
         u"INSERT INTO ActivitySystem (User_Num, Data_Date, Data_Hour, App_Id, Window_Id, "
         "Proj_Id, Task_Id, Key_Num, Key_Count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s},
        {&w.m_insertNote,
         u"INSERT INTO ProjectNotes (User_Num, Data_Date, Data_Hour, Data_Minute, Project_Id, "
         "Task_Id, Note_Id) VALUES (?, ?, ?, ?, ?, ?, ?)"_s},
        {&w.m_deleteNotes, u"DELETE FROM ProjectNotes WHERE User_Num = ? AND Data_Date = ?"_s},
    };
    for (const auto& [query, sql] : statements) {
        auto prepared = db.prepare(sql);
        if (!prepared)
            return prepared.status();
        *query = std::move(prepared).value();
    }
    return w;
}

qv::DbStatus ActivityHistoryWriter::insert(int user, int dataDate, int hourIndex, const QVariantList& ids,
                                           int key, qint32 count)
{
    return qv::Database::run(m_insertActivity, QVariantList{user, dataDate, hourText(hourIndex)} + ids +
                                                   QVariantList{key, count});
}

qv::Expected<int> ActivityHistoryWriter::WriteActivityRows(int user, int dataDate, const qv::ActivityDay& day)
{
    const QVariantList all{AllValues, AllValues, AllValues, AllValues};
    int written = 0;
    for (int h = 0; h < qv::ActivityDay::HourCount; ++h) {
        for (int key : {qv::BackspaceKey, qv::DeleteKey}) {
            if (day.count(h, key) == 0)
                continue;
            if (const qv::DbStatus stored = insert(user, dataDate, h, all, key, day.count(h, key)); !stored)
                return qv::Expected<int>::failure(
                    u"ActivitySystem row of hour %1: %2"_s.arg(h).arg(stored.error()));
            ++written;
        }
    }
    return written;
}

qv::Expected<int> ActivityHistoryWriter::WriteProjectActivityRows(LoadJob& job, int user, int dataDate,
                                                                  const qv::ActivityDay& day)
{
    // Every name met gets its id in the order first met, rows or not.
    const std::pair<qv::NameList, const QStringList*> met[] = {{qv::NameList::Applications, &day.appNames},
                                                               {qv::NameList::Windows, &day.windowNames},
                                                               {qv::NameList::Projects, &day.projectNames},
                                                               {qv::NameList::Tasks, &day.taskNames}};
    for (const auto& [list, names] : met)
        for (const QString& name : *names)
            job.idOf(list, name, user, {});

    CurrentId app(qv::NameList::Applications, UnnamedApplication);
    CurrentId window(qv::NameList::Windows, AllValues);
    CurrentId project(qv::NameList::Projects, AllValues);
    CurrentId task(qv::NameList::Tasks, AllValues);
    int written = 0;
    for (const qv::ProjectActivityRow& row : day.projectRows) {
        const QVariantList ids{app.of(job, user, row.appName), window.of(job, user, row.windowName),
                               project.of(job, user, row.projectName), task.of(job, user, row.taskName)};
        for (const auto& [key, count] :
             {std::pair{qv::BackspaceKey, row.backspaces}, std::pair{qv::DeleteKey, row.deletes}}) {
            if (count == 0)
                continue;
            if (const qv::DbStatus stored = insert(user, dataDate, row.hourIndex, ids, key, count); !stored)
                return qv::Expected<int>::failure(u"ActivitySystem row: "_s + stored.error());
            ++written;
        }
    }
    return written;
}

qv::Status ActivityHistoryWriter::writeNotes(LoadJob& job, int user, int dataDate, const qv::ActivityDay& day,
                                             bool replaceDay)
{
    if (replaceDay)
        if (const qv::DbStatus removed = qv::Database::run(m_deleteNotes, {user, dataDate}); !removed)
            return removed;
    CurrentId project(qv::NameList::Projects, AllValues);
    CurrentId task(qv::NameList::Tasks, AllValues);
    for (const qv::ProjectNoteEntry& note : day.notes) {
        const QVariantList values{user,
                                  dataDate,
                                  textOrNull(note.dataHour),
                                  textOrNull(note.dataMinute),
                                  project.of(job, user, note.projectName),
                                  task.of(job, user, note.taskName),
                                  job.idOf(qv::NameList::Notes, note.note, user, {})};
        if (const qv::DbStatus stored = qv::Database::run(m_insertNote, values); !stored)
            return qv::Status::failure(u"ProjectNotes row: "_s + stored.error());
    }
    return {};
}

void UpdateActivityHistory(LoadJob& job, ActivityHistoryWriter& writer, int user, const QString& folder,
                           const QList<qv::LogFileEntry>& entries)
{
    const qv::ActivityOptions options{job.options.keyCodeLimit, job.options.useAppNames};
    walkDays(job, user, u"Updating history database from Activity System..."_s, u"ActivitySystem"_s, entries,
             [&](const qv::LogFileEntry& entry, bool replaceDay) -> qv::Expected<bool> {
                 auto day = qv::ParseActivityLog(entry.path(folder, qv::ActivityLogExtension), options);
                 if (!day)
                     return day.status();
                 job.skippedLines(user, entry.fileName, day->skipped);
                 auto lineRows = writer.WriteProjectActivityRows(job, user, entry.dataDate(), *day);
                 if (!lineRows)
                     return lineRows.status();
                 auto dayRows = writer.WriteActivityRows(user, entry.dataDate(), *day);
                 if (!dayRows)
                     return dayRows.status();
                 if (qv::Status notes = writer.writeNotes(job, user, entry.dataDate(), *day, replaceDay);
                     !notes)
                     return notes;
                 return *lineRows + *dayRows > 0;
             });
}

} // namespace tessaron
