/*
 * Turns one parsed activity log day into history rows. UpdateActivityHistory gives walkDays a
 * callback that parses the log text and reports its skipped lines. It then writes the per-line
 * project rows, the per-hour total rows and the note rows, in that order, and stops at the first
 * failed insert. Names become ids through job.idOf. WriteProjectActivityRows first looks up every
 * name of the day so that ids follow first-met order, then CurrentId carries an id forward from
 * row to row.
 */
#include "ActivityHistory.h"

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// An id column holding -1 stands for every value. The hour totals use it in all four columns, and
// it is the starting window, project and task id.
constexpr int AllValues = -1;
// The application id that rows carry before any application name of the day has been stored.
constexpr int UnnamedApplication = 0;

// The id a row carries for a name of one kind: the name's, or the last id given in the file
// when the name cannot be stored. The name of the row before is not looked up again.
class CurrentId
{
public:
    // of() returns the initial id until a lookup succeeds: 0 for applications and -1 for the other
    // lists, as the callers below pass them.
    CurrentId(qv::NameList list, int initial) : m_list(list), m_id(initial) {}
    QVariant of(LoadJob& job, int user, const QString& name)
    {
        // An empty name, or the name already resolved, repeats the current id without calling
        // idOf. A run of rows with the same name therefore costs one lookup.
        if (name.isEmpty() || name == m_named)
            return m_id;
        // Cleared before the lookup, so m_named names m_id only after a lookup that returned an
        // id.
        m_named.clear();
        // A name that is not stored keeps the last id and is looked up (and noted) again when met.
        if (const QVariant id = job.idOf(m_list, name, user, {}); !id.isNull()) {
            m_id = id;
            m_named = name;
        }
        return m_id;
    }

private:
    qv::NameList m_list;
    QVariant m_id;
    QString m_named; // the name m_id is the id of
};

} // namespace

namespace {

// ids must hold four entries in column order: application, window, project, task. Each id and the
// key are stored as 16-bit values, and the count as 32-bit.
qv::DbStatus insert(LoadJob& job, int user, int dataDate, int hourIndex, const QVariantList& ids, int key,
                    qint32 count)
{
    return job.history.addActivityRow({user, dataDate, hourIndex, qint16(ids[0].toInt()),
                                       qint16(ids[1].toInt()), qint16(ids[2].toInt()), qint16(ids[3].toInt()),
                                       qint16(key), count});
}

} // namespace

qv::Expected<int> WriteActivityRows(LoadJob& job, int user, int dataDate, const qv::ActivityDay& day)
{
    // All four id columns are -1, so these rows are not tied to any application, window, project
    // or task.
    const QVariantList all{AllValues, AllValues, AllValues, AllValues};
    int written = 0;
    // Walks every hour index of the day, and for each hour the Backspace key before the Delete
    // key.
    for (int h = 0; h < qv::ActivityDay::HourCount; ++h) {
        for (int key : {qv::BackspaceKey, qv::DeleteKey}) {
            // A zero count writes no row. For example, an hour with 5 backspaces and 0 deletes
            // writes exactly one row.
            if (day.count(h, key) == 0)
                continue;
            // The first failed insert ends the day with its hour in the message. Rows already
            // inserted are not taken back here.
            if (const qv::DbStatus stored = insert(job, user, dataDate, h, all, key, day.count(h, key));
                !stored)
                return qv::Expected<int>::failure(
                    u"ActivitySystem row of hour %1: %2"_s.arg(h).arg(stored.error()), stored.details());
            ++written;
        }
    }
    // Counts rows, not hours: one hour can add 0, 1 or 2.
    return written;
}

qv::Expected<int> WriteProjectActivityRows(LoadJob& job, int user, int dataDate, const qv::ActivityDay& day)
{
    // Every name met gets its id in the order first met, rows or not.
    const std::pair<qv::NameList, const QStringList*> met[] = {{qv::NameList::Applications, &day.appNames},
                                                               {qv::NameList::Windows, &day.windowNames},
                                                               {qv::NameList::Projects, &day.projectNames},
                                                               {qv::NameList::Tasks, &day.taskNames}};
    // The returned ids are dropped. Only the lookups themselves, made in list order and then file
    // order, are wanted here.
    for (const auto& [list, names] : met)
        for (const QString& name : *names)
            job.idOf(list, name, user, {});

    // The trackers are made per day, so a day's first rows never reuse an id from another day.
    CurrentId app(qv::NameList::Applications, UnnamedApplication);
    CurrentId window(qv::NameList::Windows, AllValues);
    CurrentId project(qv::NameList::Projects, AllValues);
    CurrentId task(qv::NameList::Tasks, AllValues);
    int written = 0;
    for (const qv::ProjectActivityRow& row : day.projectRows) {
        // Each of the four names is resolved on its own. A row with an empty project name keeps
        // the project id of the row before it.
        const QVariantList ids{app.of(job, user, row.appName), window.of(job, user, row.windowName),
                               project.of(job, user, row.projectName), task.of(job, user, row.taskName)};
        // Each line writes its Backspace row before its Delete row, and only for a non-zero count.
        for (const auto& [key, count] :
             {std::pair{qv::BackspaceKey, row.backspaces}, std::pair{qv::DeleteKey, row.deletes}}) {
            if (count == 0)
                continue;
            // A failed insert stops the day; rows of earlier lines stay written.
            if (const qv::DbStatus stored = insert(job, user, dataDate, row.hourIndex, ids, key, count);
                !stored)
                return qv::Expected<int>::failure(u"ActivitySystem row: "_s + stored.error(),
                                                  stored.details());
            ++written;
        }
    }
    return written;
}

qv::Status writeNotes(LoadJob& job, int user, int dataDate, const qv::ActivityDay& day)
{
    // Project and task ids carry forward across notes as in the activity rows, but the note text
    // is looked up on every note.
    CurrentId project(qv::NameList::Projects, AllValues);
    CurrentId task(qv::NameList::Tasks, AllValues);
    for (const qv::ProjectNoteEntry& note : day.notes) {
        const qv::ProjectNoteRow row{user,
                                     dataDate,
                                     textOrNull(note.dataHour),
                                     textOrNull(note.dataMinute),
                                     project.of(job, user, note.projectName),
                                     task.of(job, user, note.taskName),
                                     job.idOf(qv::NameList::Notes, note.note, user, {})};
        // The first note that cannot be stored stops the rest of the day's notes.
        if (const qv::DbStatus stored = job.history.addProjectNote(row); !stored)
            return qv::Status::failure(u"ProjectNotes row: "_s + stored.error(), stored.details());
    }
    // Success with every note stored, including a day with no notes.
    return {};
}

void UpdateActivityHistory(LoadJob& job, int user, const qv::UserFolderToRead& folder,
                           const QList<qv::LogFileEntry>& entries)
{
    // Copied into the callback by value, so every log of the walk is parsed with the same options.
    const qv::ActivityOptions options{job.options.keyCodeLimit, job.options.useAppNames};
    walkDays(
        job, user, u"Updating history database from Activity System..."_s,
        qv::HistoryDayTable::ActivitySystem, folder, entries,
        [&job, user, options](const qv::LogFileEntry& entry, const QByteArray& text,
                              const qv::NulMarks& marks) -> qv::Expected<LogRows> {
            const qv::ActivityDay day = qv::parseActivityText(text, marks, options);
            // Recorded before any write, so skipped lines are reported even when the writes below
            // fail.
            job.skippedLines(user, entry.fileName, day.skipped);
            // The project rows come first, so their name lookups precede those of the notes.
            auto lineRows = WriteProjectActivityRows(job, user, entry.dataDate(), day);
            if (!lineRows)
                return lineRows.status();
            auto dayRows = WriteActivityRows(job, user, entry.dataDate(), day);
            if (!dayRows)
                return dayRows.status();
            // Notes do not count toward the returned flag. It is true only when at least one
            // ActivitySystem row was written.
            if (qv::Status notes = writeNotes(job, user, entry.dataDate(), day); !notes)
                return notes;
            // Its counts are 32-bit, as Key_Count is: every one fits.
            return LogRows{*lineRows + *dayRows > 0, {}};
        });
}

} // namespace tessaron
