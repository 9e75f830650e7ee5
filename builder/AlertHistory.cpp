/*
 * Writes one parsed alert log day into the history. UpdateAlertHistory gives walkDays a callback
 * that parses the text and refuses the whole log when any counter exceeds its column's range.
 * Otherwise it writes the hourly AlertSystem rows, then the tool-usage and user-note rows.
 * counterCells() and counterColumns() are parallel lists, built once, that map each AlertSystem
 * value position to its counter cell and to its column definition. WriteAlertRows and
 * pastAlertColumns both rely on the two orders matching.
 */
#include "AlertHistory.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// The counter cell behind each AlertSystem value, in column order (Error_Keys, the last
// value, is not a counter).
struct CounterCell
{
    // Which counter of qv::AlertCounters the value is read from.
    int item;
    // 1 to 5 for the counters kept per alert level, 0 for the others.
    int level;
    QString what; // what it counts, in the words of a message
};

const QList<CounterCell>& counterCells()
{
    // Built on the first call only, as a function-local static.
    static const QList<CounterCell> cells = [] {
        using A = qv::AlertCounters;
        QList<CounterCell> list;
        // Appends five cells, for levels 1 to 5, with the level filled into the message text.
        const auto levels = [&list](int item, const QString& what) {
            for (int level = 1; level <= 5; ++level)
                list.append({item, level, what.arg(level)});
        };
        // The appends run in column order: 15 keyboard level cells, 2 keyboard totals, 15 mouse
        // level cells, 2 mouse totals and 3 more, 37 cells in all.
        levels(A::KeyGiven, u"keyboard alerts of level %1 given"_s);
        levels(A::KeyTaken, u"keyboard alerts of level %1 taken"_s);
        levels(A::KeySkipped, u"keyboard alerts of level %1 skipped"_s);
        list.append({A::KeyWorkMinutes, 0, u"keyboard work minutes"_s});
        list.append({A::Keystrokes, 0, u"keystrokes"_s});
        levels(A::MouseGiven, u"mouse alerts of level %1 given"_s);
        levels(A::MouseTaken, u"mouse alerts of level %1 taken"_s);
        levels(A::MouseSkipped, u"mouse alerts of level %1 skipped"_s);
        list.append({A::MouseWorkMinutes, 0, u"mouse work minutes"_s});
        list.append({A::MouseSeconds, 0, u"seconds of mouse activity"_s});
        list.append({A::StretchTimers, 0, u"stretch alerts"_s});
        list.append({A::Restarts, 0, u"restarts"_s});
        list.append({A::SettingsCycled, 0, u"settings cycles"_s});
        return list;
    }();
    // With the 37 cells above, this holds only when qv::AlertValueCount is 38. It is checked only
    // in builds where Q_ASSERT is active.
    Q_ASSERT(cells.size() == qv::AlertValueCount - 1);
    return cells;
}

// The AlertSystem columns the counters go to, in the order of counterCells().
const QList<qv::FieldDef>& counterColumns()
{
    // Skips the first three fields of the first table that qv::historyTables() returns and takes
    // the next AlertValueCount - 1.
    static const QList<qv::FieldDef> columns = qv::historyTables().constFirst().fields.mid(3, qv::AlertValueCount - 1);
    return columns;
}

} // namespace

qv::Expected<int> WriteAlertRows(LoadJob& job, int user, int dataDate, const qv::AlertCounters& counters)
{
    int written = 0;
    for (int h = 0; h < qv::AlertCounters::HourCount; ++h) {
        // An hour with nothing counted writes no row.
        if (counters.hourIsEmpty(h))
            continue;
        // Value-initialised. The loop fills only the positions the cells cover, so the last
        // position keeps 0.
        qv::AlertValues values{}; // Error_Keys 0 until the day's are counted
        const QList<CounterCell>& cells = counterCells();
        for (qsizetype i = 0; i < cells.size(); ++i)
            values[size_t(i)] = counters.at(h, cells[i].item, cells[i].level);
        // The first failed insert ends the day, naming its hour. Rows of earlier hours stay
        // written.
        if (const qv::DbStatus stored = job.history.addAlertRow(user, dataDate, h, values); !stored)
            return qv::Expected<int>::failure(u"AlertSystem row of hour %1: %2"_s.arg(h).arg(stored.error()),
                                              stored.details());
        ++written;
    }
    // Counts the hours written, at most HourCount.
    return written;
}

QString pastAlertColumns(const qv::AlertCounters& counters)
{
    const QList<CounterCell>& cells = counterCells();
    const QList<qv::FieldDef>& columns = counterColumns();
    // h runs from 1 to HourCount. h equal to HourCount maps to hour 0, so every hour is checked
    // before the day total.
    for (int h = 1; h <= qv::AlertCounters::HourCount; ++h) {
        const int hour = h % qv::AlertCounters::HourCount; // the day total last
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const qint64 value = counters.at(hour, cells[i].item, cells[i].level);
            // Long columns are checked against the 32-bit range and every other column against the
            // 16-bit range. For example, 40000 exceeds 32767 and is reported for a 16-bit column.
            const bool wide = columns[i].type == qv::FieldType::Long;
            const qint64 highest = wide ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint16>::max();
            const qint64 lowest = wide ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint16>::min();
            // The first value out of range ends the check, so only that one value is named.
            if (value > highest || value < lowest)
                return u"%1 %2 in one %3 (%4)"_s.arg(value).arg(cells[i].what, hour == 0 ? u"day"_s : u"hour"_s,
                                                      columns[i].name);
        }
    }
    return {};
}

qv::Status writeUserLines(LoadJob& job, int user, int dataDate, const qv::AlertDay& day)
{
    for (const qv::ToolUsage& use : day.toolUsage) {
        // A tool-usage row takes its date from the usage entry itself, not from the log's
        // dataDate.
        const qv::ToolUsageRow row{user, use.dataDate, textOrNull(use.dataHour),
                                   job.idOf(qv::NameList::Tools, use.toolName, user, {})};
        // A failed tool-usage row stops the function before any user note is written.
        if (const qv::DbStatus stored = job.history.addToolUsage(row); !stored)
            return qv::Status::failure(u"QVSystemUsage row: "_s + stored.error(), stored.details());
    }
    for (const qv::UserNoteEntry& entry : day.userNotes) {
        // Each user note looks up its body part, discomfort and note text on every entry, with no
        // carried-forward id.
        const qv::UserNoteRow row{user,
                                  dataDate,
                                  textOrNull(entry.dataHour),
                                  textOrNull(entry.dataMinute),
                                  job.idOf(qv::NameList::BodyParts, entry.bodyPart, user, {}),
                                  job.idOf(qv::NameList::Discomforts, entry.discomfort, user, {}),
                                  job.idOf(qv::NameList::Notes, entry.note, user, {})};
        if (const qv::DbStatus stored = job.history.addUserNote(row); !stored)
            return qv::Status::failure(u"UserNotes row: "_s + stored.error(), stored.details());
    }
    return {};
}

void UpdateAlertHistory(LoadJob& job, int user, const qv::UserFolderToRead& folder, const QList<qv::LogFileEntry>& entries)
{
    walkDays(job, user, u"Updating history database from AlertSystem..."_s, qv::HistoryDayTable::AlertSystem,
             folder, entries,
             [&job, user](const qv::LogFileEntry& entry, const QByteArray& text,
                          const qv::NulMarks& marks) -> qv::Expected<LogRows> {
                 // Parsed in full before anything is written, so the range check below sees every
                 // hour.
                 const qv::AlertDay day = qv::parseAlertText(text, marks);
                 // A log whose counts no row can hold is no day's log: nothing of it is written.
                 if (const QString past = pastAlertColumns(day.counters); !past.isEmpty())
                     return LogRows{false, u"holds %1, more than the history can hold"_s.arg(past)};
                 // Reached only when every value fits, so a refused log reports no skipped lines.
                 job.skippedLines(user, entry.fileName, day.skipped);
                 auto rows = WriteAlertRows(job, user, entry.dataDate(), day.counters);
                 if (!rows)
                     return rows.status();
                 // Runs only after every AlertSystem row was written.
                 if (qv::Status side = writeUserLines(job, user, entry.dataDate(), day); !side)
                     return side;
                 // The tool-usage and note rows do not count toward the flag. It is true only when
                 // an AlertSystem row was written.
                 return LogRows{*rows > 0, {}};
             });
}

} // namespace tessaron
