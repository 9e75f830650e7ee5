#include "AllUsersReport.h"

#include "DaySummaryReport.h"
#include "common/Numbers.h"
#include "common/report/ReportGrid.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <future>
#include <vector>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int FirstUserRow = 6;
// The details of a day whose log holds no data line: it counts as genuine, having no line that
// could fail, but an emptied or garbage log must not read like a checked one.
const QString NoDataLinesText = u"no data lines"_s;

} // namespace

AllUsersCheck CheckAllUsers(const AllUsersJob& job, const AllUsersProgress& progress)
{
    AllUsersCheck check;
    QList<FileList> lists;
    qsizetype logCount = 0;
    {
        ProgressMeter meter(job.userSlotCount, progress.percent);
        const UserFolderIndex folders(job.netDir);
        for (int user = 1; user <= job.userSlotCount; ++user) {
            lists.append(LoadFileListAll(user, folders, job.window, job.language));
            logCount += lists.last().entries.size();
            meter.advance(1);
        }
    }
    if (progress.checking)
        progress.checking();
    // Every day first, then the logs checked a batch at a time, a batch's logs side by side on
    // several threads (each check reads its own file), the bar moving after each batch.
    std::vector<std::pair<QString, LogOutcome*>> logs;
    logs.reserve(size_t(logCount));
    for (int user = 1; user <= job.userSlotCount; ++user) {
        CheckedUser checked{user, {}};
        for (const DayEntry& entry : lists.at(user - 1).entries)
            checked.days.append({entry.text, {}});
        check.users.append(std::move(checked));
    }
    for (CheckedUser& user : check.users) {
        const FileList& list = lists.at(user.userNumber - 1);
        for (qsizetype d = 0; d < user.days.size(); ++d) {
            const auto path = logPathOf(list.folder, list.entries[d]);
            if (path)
                logs.emplace_back(*path, &user.days[d].outcome);
            else
                user.days[d].outcome = LogOutcome{true, path.error(), {}};
        }
    }
    ProgressMeter meter(logCount, progress.percent);
    meter.advance(logCount - qint64(logs.size()));
    const size_t threads = size_t(std::max(1, QThread::idealThreadCount()));
    const size_t batch = threads * 8;
    for (size_t first = 0; first < logs.size(); first += batch) {
        const size_t end = std::min(logs.size(), first + batch);
        std::atomic<size_t> next{first};
        const auto work = [&] {
            for (size_t i = next++; i < end; i = next++)
                *logs[i].second = CheckWholeLog(logs[i].first, job.key);
        };
        std::vector<std::future<void>> helpers;
        for (size_t t = 1; t < threads && first + t < end; ++t)
            helpers.push_back(std::async(std::launch::async, work));
        work();
        for (auto& helper : helpers)
            helper.get();
        meter.advance(qint64(end - first));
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

    DayRows rows(grid, texts);
    int row = FirstUserRow;
    for (const CheckedUser& user : check.users) {
        grid.setText(1, row, u"User"_s + qv::Str(static_cast<long long>(user.userNumber)));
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
                if (noDataLines)
                    grid.setText(4, row, NoDataLinesText);
                ++row;
                continue;
            }
            // A failing day, or every day with the version option: its detail lines (or why the
            // log could not be read) from its own row on; a day without any still takes its row.
            QStringList details = outcome.error.isEmpty() ? outcome.details : QStringList{outcome.error};
            if (noDataLines)
                details.prepend(NoDataLinesText);
            int detailRow = row;
            for (const QString& line : details)
                grid.setText(4, detailRow++, line);
            row = std::max(row + 1, detailRow);
        }
    }
    return rows.finish(row);
}

} // namespace vexlor
