#include "AllUsersReport.h"

#include "DaySummaryReport.h"
#include "common/Numbers.h"
#include "common/report/ReportGrid.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <map>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int FirstUserRow = 6;
// The details of a day whose log holds no data line: it counts as genuine, having no line that
// could fail, but an emptied or garbage log must not read like a checked one.
const QString NoDataLinesText = u"no data lines"_s;

// What a day's row says of a log that held runs of NUL bytes.
QString nulRunsNote(const qv::NulRuns& nul)
{
    return u"The log "_s + qv::nulRunsWords(nul);
}
const QString LogChangedText = u"The log changed after the check: run the report again."_s;

// Who reads the users' folders, as the words about them name it.
const QString ReportReader = u"the report"_s;

// Why a user's logs are not read when the user's folder is no longer the one listed.
QString changedWhileReadText(const CheckedUser& user, const CheckedDay& day)
{
    return qv::folderChangedWords(user.folder, ReportReader, u"it is no longer the folder that was listed"_s,
                                  day.fileName + u" is not read"_s);
}

// Each thousand folder read for no user named once: in the row of the first user it kept from being
// read, with the roster's users among those it kept; the other users' rows say nothing of it.
void nameThousandsOnce(AllUsersCheck& check, const std::optional<QSet<int>>& roster)
{
    std::map<QString, qsizetype> firstRow;
    std::map<QString, QList<int>> usersOf;
    for (qsizetype i = 0; i < check.users.size(); ++i) {
        CheckedUser& user = check.users[i];
        if (user.thousandRefusal.isEmpty())
            continue;
        firstRow.try_emplace(user.thousandRefusal, i);
        usersOf[user.thousandRefusal] << user.userNumber;
        user.refusal.clear();
    }
    for (const auto& [refusal, row] : firstRow) {
        std::optional<QList<int>> users;
        if (roster) {
            users.emplace();
            for (const int user : std::as_const(usersOf[refusal])) {
                if (roster->contains(user))
                    users->append(user);
            }
        }
        check.users[row].refusal =
            qv::thousandFolderWords(refusal, {}, ReportReader, false, users, qv::RosterOrder::ByNumber);
    }
}

// Reads a day's detail lines again from its log, keeping the last day read: a view, printer or
// export asks for the rows of one day after the other. The user's folder is opened again for each
// day, and the log is read only from the folder that was listed and only as it was checked.
class DetailReader
{
public:
    DetailReader(const QString& netDir, const LogCheckKey& key) : m_netDir(netDir), m_key(key) {}

    QString line(const CheckedUser& user, const CheckedDay& day, int index)
    {
        const std::lock_guard lock(m_mutex);
        if (m_user != user.userNumber || m_fileName != day.fileName) {
            m_user = user.userNumber;
            m_fileName = day.fileName;
            LogOutcome again = LogOutcome::unreadable(LogChangedText);
            const ReadFolder folder(qv::userFolderToRead(m_netDir, qv::subDirForNumber(user.userNumber)));
            if (folder.exists() && folder.identity() == user.listed) {
                qv::OpenedLog log = folder.open(day.fileName);
                if (log.ok() && log.stamp == day.stamp)
                    again = CheckWholeLog(std::move(log), m_key, -1, day.outcome.lastLineBeingWritten);
            }
            // A log that changed since the check no longer holds the lines the report counted.
            m_changed = !again.error.isEmpty() || again.detailCount != day.outcome.detailCount ||
                        again.details.mid(0, day.outcome.details.size()) != day.outcome.details;
            m_lines = m_changed ? QStringList{} : std::move(again.details);
        }
        return m_changed || index >= m_lines.size() ? LogChangedText : m_lines.at(index);
    }

private:
    const QString m_netDir;
    const LogCheckKey m_key;
    std::mutex m_mutex;
    int m_user = 0;
    QString m_fileName;
    QStringList m_lines;
    bool m_changed = false;
};

// The detail lines of one day as grid lines.
class DayDetailLines final : public qv::GridLineSource
{
public:
    DayDetailLines(std::shared_ptr<DetailReader> reader, const CheckedUser& user, const CheckedDay& day)
        : m_reader(std::move(reader)), m_user{user.userNumber, {}, {}, user.folder, user.listed, {}}, m_day(day)
    {
    }
    QString line(int index) const override { return m_reader->line(m_user, m_day, index); }

private:
    std::shared_ptr<DetailReader> m_reader;
    CheckedUser m_user; // without its days
    CheckedDay m_day;
};

// A listed log to check and the user whose folder it is read from.
struct LogToCheck
{
    const CheckedUser* user = nullptr;
    CheckedDay* day = nullptr;
};

// Checks the logs side by side on several threads, each taking a run of them at a time (in user
// order, so mostly of one user) and advancing meter after each run. Each thread opens a user's
// folder from NETDIR when it comes to that user's logs, closing the one it held first, and reads
// the logs only while the folder is the one listed. With lastLineBeingWritten a last line without
// its line end is not judged.
void checkLogs(const QString& netDir, const qv::LevelStepHook& step, const std::vector<LogToCheck>& logs,
               const LogCheckKey& key, bool lastLineBeingWritten, ProgressMeter* meter)
{
    constexpr size_t Run = 16;
    const size_t runs = (logs.size() + Run - 1) / Run;
    const size_t threads = std::min(runs, size_t(std::max(1, QThread::idealThreadCount())));
    std::atomic<size_t> next{0};
    std::mutex progress;
    const auto work = [&] {
        const qv::UserFolders folders(netDir, step);
        const CheckedUser* heldUser = nullptr;
        std::optional<ReadFolder> held;
        for (size_t first = next.fetch_add(Run); first < logs.size(); first = next.fetch_add(Run)) {
            const size_t end = std::min(logs.size(), first + Run);
            for (size_t i = first; i < end; ++i) {
                const CheckedUser& user = *logs[i].user;
                CheckedDay& day = *logs[i].day;
                if (heldUser != &user) {
                    held.reset();
                    held.emplace(folders.toRead(user.userNumber));
                    heldUser = &user;
                }
                if (!held->exists() || held->identity() != user.listed) {
                    day.outcome = LogOutcome::unreadable(changedWhileReadText(user, day));
                    continue;
                }
                qv::OpenedLog log = held->open(day.fileName);
                day.stamp = log.stamp;
                day.outcome = CheckWholeLog(std::move(log), key, 1, lastLineBeingWritten);
            }
            if (meter) {
                const std::lock_guard lock(progress);
                meter->advance(qint64(end - first));
            }
        }
    };
    std::vector<std::future<void>> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.push_back(std::async(std::launch::async, work));
    work();
    for (auto& helper : helpers)
        helper.get();
}

} // namespace

AllUsersCheck CheckAllUsers(const AllUsersJob& job, const AllUsersProgress& progress)
{
    AllUsersCheck check;
    check.key = job.key;
    check.netDir = job.netDir;
    qsizetype logCount = 0;
    {
        // Every user's folder listed and closed again, its identity noted.
        ProgressMeter meter(job.userSlotCount, progress.percent);
        const qv::UserFolders folders(job.netDir, job.levelStep);
        for (int user = 1; user <= job.userSlotCount; ++user) {
            const FileList list = LoadFileListAll(user, folders, job.window, job.language);
            CheckedUser checked{user, {}, list.refusal, list.folder, list.identity, list.thousandRefusal};
            for (const DayEntry& entry : list.entries) {
                CheckedDay day{entry.text, entry.newest, {}, entry.fileName, {}};
                // A name passed over is shown with why, and not read.
                if (!entry.passedOver.isEmpty()) {
                    day.outcome = LogOutcome::unreadable(entry.passedOver);
                    day.fileName.clear();
                }
                checked.days.append(std::move(day));
            }
            logCount += checked.days.size();
            check.users.append(std::move(checked));
            meter.advance(1);
        }
    }
    if (progress.checking)
        progress.checking();
    // Every day first, then the logs checked a run at a time, the bar moving after each run.
    std::vector<LogToCheck> logs;
    logs.reserve(size_t(logCount));
    for (CheckedUser& user : check.users) {
        for (CheckedDay& day : user.days) {
            if (day.fileName.isEmpty())
                continue;
            if (const auto name = logNameOf({day.entry, day.fileName}); !name) {
                day.outcome = LogOutcome::unreadable(name.error());
                day.fileName.clear();
            } else {
                logs.push_back({&user, &day});
            }
        }
    }
    ProgressMeter meter(logCount, progress.percent);
    meter.advance(logCount - qint64(logs.size()));
    checkLogs(job.netDir, job.levelStep, logs, job.key, false, &meter);

    // The newest logs whose last line had no line end, read again after one pause for them all.
    std::vector<LogToCheck> open;
    for (const LogToCheck& log : logs) {
        if (log.day->newest && log.day->outcome.lastLineOpen)
            open.push_back(log);
    }
    if (!open.empty()) {
        if (job.rereadPause)
            job.rereadPause();
        checkLogs(job.netDir, job.levelStep, open, job.key, true, nullptr);
    }

    // The users whose folder was missing at the listing, looked at again: one there now that holds
    // logs in the window stood aside while the listing passed, or was put there since, and its logs
    // were not checked; one that leads elsewhere now is read for no user. One made holding no log
    // (a new user's first login) leaves nothing unchecked.
    const qv::UserFolders again(job.netDir, job.levelStep);
    for (CheckedUser& user : check.users) {
        if (!user.folder.isEmpty() || !user.refusal.isEmpty())
            continue;
        const FileList now = LoadFileListAll(user.userNumber, again, job.window, job.language);
        // A refusal names the folder itself.
        if (!now.refusal.isEmpty()) {
            user.refusal = now.refusal;
            user.thousandRefusal = now.thousandRefusal;
        } else if (!now.entries.isEmpty()) {
            user.refusal = qv::folderAppearedWords(now.folder, ReportReader,
                                               u"its logs in the report's days were not checked; run the report again"_s);
        }
    }
    nameThousandsOnce(check, job.roster);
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

    const auto reader = std::make_shared<DetailReader>(check.netDir, check.key);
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
            // A log that held runs of NUL bytes is named on its day's row, whatever the options.
            const QString nulNote = outcome.nulRuns.any() ? nulRunsNote(outcome.nulRuns) : QString();
            // Failures only hides genuine days, unless the version option lists every day.
            if (!failed && options.failuresOnly && !options.version && nulNote.isEmpty())
                continue;
            rows.write(row, day.entry, failed, !outcome.error.isEmpty());
            const bool noDataLines = outcome.error.isEmpty() && outcome.dataLines == 0;
            if (!failed && !options.version) {
                if (!nulNote.isEmpty())
                    grid.setText(4, row, nulNote);
                else if (outcome.lastLineBeingWritten)
                    grid.setText(4, row, lastLineBeingWrittenText());
                else if (noDataLines)
                    grid.setText(4, row, NoDataLinesText);
                ++row;
                continue;
            }
            // A failing day, or every day with the version option: its detail lines (or why the
            // log could not be read) from its own row on; a day without any still takes its row.
            // The day's own row holds the first (or the note on the log as a whole, the lines then
            // following it); the others are read from the log when shown.
            if (!outcome.error.isEmpty()) {
                grid.setText(4, row++, outcome.error);
                continue;
            }
            const QString lead = !nulNote.isEmpty() ? nulNote : noDataLines ? NoDataLinesText : QString();
            const int lineCount = outcome.detailCount + (lead.isEmpty() ? 0 : 1);
            if (lineCount > 0)
                grid.setText(4, row, lead.isEmpty() ? outcome.details.constFirst() : lead);
            const int firstLater = lead.isEmpty() ? 1 : 0;
            if (lineCount > 1)
                grid.appendLines(4, std::make_shared<DayDetailLines>(reader, user, day), firstLater,
                                 lineCount - 1);
            row += std::max(1, lineCount);
        }
    }
    return rows.finish(row);
}

} // namespace vexlor
