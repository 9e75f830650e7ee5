#include "AllUsersReport.h"

#include "DaySummaryReport.h"
#include "common/Numbers.h"
#include "common/report/ReportGrid.h"

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int FirstUserRow = 6;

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
    ProgressMeter meter(logCount, progress.percent);
    for (int user = 1; user <= job.userSlotCount; ++user) {
        const FileList& list = lists.at(user - 1);
        CheckedUser checked{user, {}};
        for (const DayEntry& entry : list.entries) {
            const auto path = logPathOf(list.folder, entry);
            checked.days.append(
                {entry.text, path ? CheckWholeLog(*path, job.key) : LogOutcome{true, path.error(), {}}});
            meter.advance(1);
        }
        check.users.append(std::move(checked));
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
            if (!failed && !options.version) {
                ++row;
                continue;
            }
            // A failing day, or every day with the version option: its detail lines (or why the
            // log could not be read) from its own row on; a day without any still takes its row.
            const QStringList details =
                outcome.error.isEmpty() ? outcome.details : QStringList{outcome.error};
            int detailRow = row;
            for (const QString& line : details)
                grid.setText(4, detailRow++, line);
            row = std::max(row + 1, detailRow);
        }
    }
    return rows.finish(row);
}

} // namespace vexlor
