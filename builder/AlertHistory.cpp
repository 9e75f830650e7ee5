#include "AlertHistory.h"

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// The counter cell behind each AlertSystem value, in column order (Error_Keys, the last
// value, is not a counter).
struct CounterCell
{
    int item;
    int level;
};

const QList<CounterCell>& counterCells()
{
    static const QList<CounterCell> cells = [] {
        using A = qv::AlertCounters;
        QList<CounterCell> list;
        const auto levels = [&list](int item) {
            for (int level = 1; level <= 5; ++level)
                list.append({item, level});
        };
        levels(A::KeyGiven);
        levels(A::KeyTaken);
        levels(A::KeySkipped);
        list.append({A::KeyWorkMinutes, 0});
        list.append({A::Keystrokes, 0});
        levels(A::MouseGiven);
        levels(A::MouseTaken);
        levels(A::MouseSkipped);
        for (int item :
             {A::MouseWorkMinutes, A::MouseSeconds, A::StretchTimers, A::Restarts, A::SettingsCycled})
            list.append({item, 0});
        return list;
    }();
    Q_ASSERT(cells.size() == qv::AlertValueCount - 1);
    return cells;
}

} // namespace

qv::Expected<int> WriteAlertRows(LoadJob& job, int user, int dataDate, const qv::AlertCounters& counters)
{
    int written = 0;
    for (int h = 0; h < qv::AlertCounters::HourCount; ++h) {
        if (counters.hourIsEmpty(h))
            continue;
        qv::AlertValues values{}; // Error_Keys 0 until pass 3
        const QList<CounterCell>& cells = counterCells();
        for (qsizetype i = 0; i < cells.size(); ++i)
            values[size_t(i)] = counters.at(h, cells[i].item, cells[i].level);
        if (const qv::DbStatus stored = job.history.addAlertRow(user, dataDate, h, values); !stored)
            return qv::Expected<int>::failure(u"AlertSystem row of hour %1: %2"_s.arg(h).arg(stored.error()),
                                              stored.details());
        ++written;
    }
    return written;
}

qv::Status writeUserLines(LoadJob& job, int user, int dataDate, const qv::AlertDay& day)
{
    for (const qv::ToolUsage& use : day.toolUsage) {
        const qv::ToolUsageRow row{user, use.dataDate, textOrNull(use.dataHour),
                                   job.idOf(qv::NameList::Tools, use.toolName, user, {})};
        if (const qv::DbStatus stored = job.history.addToolUsage(row); !stored)
            return qv::Status::failure(u"QVSystemUsage row: "_s + stored.error(), stored.details());
    }
    for (const qv::UserNoteEntry& entry : day.userNotes) {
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
             [&job, user](const qv::LogFileEntry& entry, const QStringList& lines) -> qv::Expected<bool> {
                 const qv::AlertDay day = qv::parseAlertLines(lines);
                 job.skippedLines(user, entry.fileName, day.skipped);
                 auto rows = WriteAlertRows(job, user, entry.dataDate(), day.counters);
                 if (!rows)
                     return rows.status();
                 if (qv::Status side = writeUserLines(job, user, entry.dataDate(), day); !side)
                     return side;
                 return *rows > 0;
             });
}

} // namespace tessaron
