#include "AllUsersReport.h"

#include "DaySummaryReport.h"
#include "common/Numbers.h"
#include "common/report/ReportGrid.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int FirstUserRow = 6;
// The details of a day whose log holds no data line: it counts as genuine, having no line that
// could fail, but an emptied or garbage log must not read like a checked one.
const QString NoDataLinesText = u"no data lines"_s;
const QString LogChangedText = u"The log changed after the check: run the report again."_s;

// Reads a day's detail lines again from its log, keeping the last day read: a view, printer or
// export asks for the rows of one day after the other.
class DetailReader
{
public:
    explicit DetailReader(const LogCheckKey& key) : m_key(key) {}

    QString line(const CheckedDay& day, int index)
    {
        const std::lock_guard lock(m_mutex);
        if (m_path != day.path) {
            m_path = day.path;
            const QFileInfo info(day.path);
            LogOutcome again;
            if (info.size() == day.size && info.lastModified() == day.modified)
                again = CheckWholeLog(day.path, m_key, -1, day.outcome.lastLineBeingWritten);
            // A log that changed since the check no longer holds the lines the report counted.
            m_changed = !again.error.isEmpty() || again.detailCount != day.outcome.detailCount ||
                        again.details.mid(0, day.outcome.details.size()) != day.outcome.details;
            m_lines = m_changed ? QStringList{} : std::move(again.details);
        }
        return m_changed || index >= m_lines.size() ? LogChangedText : m_lines.at(index);
    }

private:
    const LogCheckKey m_key;
    std::mutex m_mutex;
    QString m_path;
    QStringList m_lines;
    bool m_changed = false;
};

// The detail lines of one day as grid lines.
class DayDetailLines final : public qv::GridLineSource
{
public:
    DayDetailLines(std::shared_ptr<DetailReader> reader, const CheckedDay& day)
        : m_reader(std::move(reader)), m_day(day)
    {
    }
    QString line(int index) const override { return m_reader->line(m_day, index); }

private:
    std::shared_ptr<DetailReader> m_reader;
    CheckedDay m_day;
};

// Checks the logs side by side on several threads, a batch at a time (each check reads its own
// file), advancing meter after each batch. With lastLineBeingWritten a last line without its line
// end is not judged.
void checkLogs(const std::vector<CheckedDay*>& logs, const LogCheckKey& key, bool lastLineBeingWritten,
               ProgressMeter* meter)
{
    const size_t threads = size_t(std::max(1, QThread::idealThreadCount()));
    const size_t batch = threads * 8;
    for (size_t first = 0; first < logs.size(); first += batch) {
        const size_t end = std::min(logs.size(), first + batch);
        std::atomic<size_t> next{first};
        const auto work = [&] {
            for (size_t i = next++; i < end; i = next++) {
                CheckedDay& day = *logs[i];
                const QFileInfo info(day.path);
                day.size = info.size();
                day.modified = info.lastModified();
                day.outcome = CheckWholeLog(day.path, key, 1, lastLineBeingWritten);
            }
        };
        std::vector<std::future<void>> helpers;
        for (size_t t = 1; t < threads && first + t < end; ++t)
            helpers.push_back(std::async(std::launch::async, work));
        work();
        for (auto& helper : helpers)
            helper.get();
        if (meter)
            meter->advance(qint64(end - first));
    }
}

} // namespace

AllUsersCheck CheckAllUsers(const AllUsersJob& job, const AllUsersProgress& progress)
{
    AllUsersCheck check;
    check.key = job.key;
    QList<FileList> lists;
    qsizetype logCount = 0;
    {
        ProgressMeter meter(job.userSlotCount, progress.percent);
        const qv::UserFolders folders(job.netDir);
        for (int user = 1; user <= job.userSlotCount; ++user) {
            lists.append(LoadFileListAll(user, folders, job.window, job.language));
            logCount += lists.last().entries.size();
            meter.advance(1);
        }
    }
    if (progress.checking)
        progress.checking();
    // Every day first, then the logs checked a batch at a time, the bar moving after each batch.
    std::vector<CheckedDay*> logs;
    logs.reserve(size_t(logCount));
    for (int user = 1; user <= job.userSlotCount; ++user) {
        CheckedUser checked{user, {}, lists.at(user - 1).refusal};
        for (const DayEntry& entry : lists.at(user - 1).entries)
            checked.days.append({entry.text, entry.newest, {}, {}, -1, {}});
        check.users.append(std::move(checked));
    }
    for (CheckedUser& user : check.users) {
        const FileList& list = lists.at(user.userNumber - 1);
        for (qsizetype d = 0; d < user.days.size(); ++d) {
            const auto path = logPathOf(list.folder, list.entries[d]);
            if (path) {
                user.days[d].path = *path;
                logs.push_back(&user.days[d]);
            } else
                user.days[d].outcome = LogOutcome::unreadable(path.error());
        }
    }
    ProgressMeter meter(logCount, progress.percent);
    meter.advance(logCount - qint64(logs.size()));
    checkLogs(logs, job.key, false, &meter);

    // The newest logs whose last line had no line end, read again after one pause for them all.
    std::vector<CheckedDay*> open;
    for (CheckedDay* day : logs) {
        if (day->newest && day->outcome.lastLineOpen)
            open.push_back(day);
    }
    if (!open.empty()) {
        if (job.rereadPause)
            job.rereadPause();
        checkLogs(open, job.key, true, nullptr);
    }
    return check;
}

bool BuildAllUserReport(qv::ReportGrid& grid, const AllUsersCheck& check, const AllUsersOptions& options,
                        const ReportHeader& header)
{
    const ReportTexts texts(header.language);
    qv::ReportGrid::Batch batch(grid);
    grid.setMaxCols(summaryColumnCount(options.selectedCount));

    grid.setText(1, 1, texts.allUsersTitle());
    grid.setText(1, 2, texts.printedLine(header.today, header.userName, header.company));
    grid.setText(2, 5, texts.userDateHeading());
    grid.setText(3, 5, texts.confirmedHeading());
    grid.setText(4, 5, texts.detailsHeading());
    grid.setText(1, 3, texts.statusOk());

    const auto reader = std::make_shared<DetailReader>(check.key);
    DayRows rows(grid, texts);
    int row = FirstUserRow;
    for (const CheckedUser& user : check.users) {
        grid.setText(1, row, u"User"_s + qv::Str(static_cast<long long>(user.userNumber)));
        if (!user.refusal.isEmpty())
            rows.writeUnreadUser(row, user.refusal);
        ++row;
        for (const CheckedDay& day : user.days) {
            const LogOutcome& outcome = day.outcome;
            const bool failed = outcome.failed();
            // Failures only hides genuine days, unless the version option lists every day.
            if (!failed && options.failuresOnly && !options.version)
                continue;
            rows.write(row, day.entry, failed, !outcome.error.isEmpty());
            const bool noDataLines = outcome.error.isEmpty() && outcome.dataLines == 0;
            if (!failed && !options.version) {
                if (outcome.lastLineBeingWritten)
                    grid.setText(4, row, lastLineBeingWrittenText());
                else if (noDataLines)
                    grid.setText(4, row, NoDataLinesText);
                ++row;
                continue;
            }
            // A failing day, or every day with the version option: its detail lines (or why the
            // log could not be read) from its own row on; a day without any still takes its row.
            // The day's own row holds the first; the others are read from the log when shown.
            if (!outcome.error.isEmpty()) {
                grid.setText(4, row++, outcome.error);
                continue;
            }
            const int lineCount = outcome.detailCount + (noDataLines ? 1 : 0);
            if (lineCount > 0)
                grid.setText(4, row, noDataLines ? NoDataLinesText : outcome.details.constFirst());
            const int firstLater = noDataLines ? 0 : 1;
            if (lineCount > 1)
                grid.appendLines(4, std::make_shared<DayDetailLines>(reader, day), firstLater, lineCount - 1);
            row += std::max(1, lineCount);
        }
    }
    return rows.finish(row);
}

} // namespace vexlor
