#include "LogReportDriver.h"
#include "common/Strings.h"

#include "AlertLevelCounting.h"
#include "AlertLevelReport.h"
#include "AlertLogLines.h"
#include "ComparisonReport.h"
#include "DetailReport.h"
#include "LogLists.h"
#include "LogReportFrame.h"
#include "UserLogFolder.h"
#include "common/HistoryDatabase.h"
#include "common/TextFile.h"
#include "common/files/UserFolders.h"
#include "common/report/ReportGrid.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace pellaxis {

qv::Status GenerateReportQVL(const LogReportRequest& r, qv::ReportGrid& grid, const BusyReport& busy,
                             AlertLogRun* run)
{
    AlertLogRun local;
    AlertLogRun& state = run ? *run : local;
    state = {};
    busy.show(loadingText(r));
    qv::OpenedLog log = openChosenLog(r, r.entry, qv::AlertLogExtension);
    if (!log.ok())
        return log.status;
    const auto counted = qv::countTextLines(log.fd(), log.path, qv::DayLogBound);
    if (!counted)
        return counted.status();
    state.totalLines = *counted;
    busy.at(0);
    // The log is read as the report is built, never held whole: a damaged log of millions of
    // lines takes the memory of the rows it shows.
    AlertLogLineReader lines(log, r.includeIdle);
    if (!lines.status())
        return lines.status();

    busy.show(buildingText(r));
    busy.at(0);
    const qv::ReportGrid::Batch painting(grid);
    resetLogReportViewer(grid);
    if (qv::Status built = BuildDetailReportQVL(r, lines, grid, busy, &state.notices); !built) {
        resetLogReportViewer(grid);
        return built;
    }
    state.totalLines = lines.index();
    grid.setActiveCell(1, 4);
    return {};
}

namespace {

// What a summary tells of a chosen day's log that it passed over: why, naming the log.
QString passedOverLog(const qv::Status& why)
{
    return qv::thenSentence(why.error(), u"That day is reported without it."_s);
}

QString emptyCounterNotice(const LogReportRequest& r, const QString& entry)
{
    return u"%1: the day total of %2 holds an empty counter; it was read as 0."_s.arg(
        QDir::toNativeSeparators(qv::databasePath(r.netDir, qv::HistoryDbFileName)), LogEntryDateText(entry));
}

// Reads every chosen day, in list order, into the counters of the request's style: a database
// day from its day total, another day from its log (named in logs as found in folder) in the
// alert-level style. A log that cannot be read is passed over and named.
qv::Status readChosenDays(const LogReportRequest& r, const qv::UserFolderToRead& folder,
                          const QList<int>& databaseDay, const QStringList& logs, const BusyReport& busy,
                          SummaryRun& state)
{
    const auto totals = ReadChosenDayTotals(r, databaseDay);
    if (!totals)
        return totals.status();
    const qsizetype days = r.chosenDays.size();
    const bool levels = r.alertLevelStyle;
    state.summaryCounts =
        levels ? SummaryCounts(LevelRows, LevelItemSlots) : SummaryCounts(int(days) + 3, ComparisonItemSlots);
    state.summaryRowTitles = QStringList(levels ? LevelItemSlots : ComparisonItemSlots);
    LineProgress progress{state.totalLines, 0, busy.progress};
    for (qsizetype k = 0; k < days; ++k) {
        const auto total = totals->constFind(int(k));
        if (total != totals->constEnd()) {
            const bool emptyCounter =
                levels ? ReadDayLevelsFromDatabase(total.value(), state.summaryCounts)
                       : ReadDaySummaryFromDatabase(total.value(), state.summaryCounts, int(k));
            if (emptyCounter)
                state.notices << emptyCounterNotice(r, r.chosenDays[k]);
        } else if (levels && databaseDay[k] == 0 && !logs[k].isEmpty()) {
            qv::OpenedLog log = qv::openUserLog(folder, logs[k]);
            qv::NulRuns nul;
            const auto passedOver = ParseAlertLogLevels(log, state.summaryCounts, progress, &nul);
            if (!passedOver)
                state.notices << passedOverLog(passedOver.status());
            else if (nul.any())
                state.notices << qv::nulRunsText(QDir::toNativeSeparators(log.path), nul);
            if (passedOver && *passedOver > 0)
                state.notices
                    << u"%1: %2 line(s) with an alert level that is not a whole number from 0 to 5; "
                       u"those levels were passed over."_s.arg(QDir::toNativeSeparators(log.path))
                           .arg(*passedOver);
        }
    }
    state.linesRead = progress.linesRead;
    return {};
}

} // namespace

qv::Status GenerateSummaryReportQVL(const LogReportRequest& r, qv::ReportGrid& grid, const BusyReport& busy,
                                    SummaryRun* run)
{
    SummaryRun local;
    SummaryRun& state = run ? *run : local;
    state = {};
    if (r.chosenDays.isEmpty())
        return qv::Status::failure(NoDaysChosenMessage);
    busy.show(loadingText(r));
    busy.at(0);

    const qsizetype days = r.chosenDays.size();
    const QList<int> databaseDay = FindDatabaseDays(r.chosenDays, r.userDbDates);
    // The user's folder, opened again for this run when a day is not in the database: every log
    // is opened there.
    qv::UserFolderToRead folder;
    if (std::find(databaseDay.cbegin(), databaseDay.cend(), 0) != databaseDay.cend()) {
        folder = qv::userFolderToRead(r.netDir, r.subDir);
        if (qv::Status refused = userLogFolderStatus(folder, r.subDir, u"read"_s); !refused)
            return refused;
    }
    // The name of each day's log as found in the folder; empty for a database day or a day
    // without a log, and for a log passed over.
    QStringList logs(days);
    for (qsizetype k = 0; k < days; ++k) {
        if (databaseDay[k] > 0) {
            ++state.totalLines;
            continue;
        }
        const qv::OpenedLog log = qv::openUserLog(folder, LogFileNameFromEntry(r.chosenDays[k], qv::AlertLogExtension));
        if (log.error == ENOENT)
            continue;
        const auto counted = log.ok() ? qv::countTextLines(log.fd(), log.path, qv::DayLogBound)
                                      : qv::Expected<qint64>(log.status);
        if (!counted) {
            state.notices << passedOverLog(counted.status());
            continue;
        }
        logs[k] = QFileInfo(log.path).fileName();
        state.totalLines += *counted;
    }
    state.linesRead = 0;
    if (qv::Status read = readChosenDays(r, folder, databaseDay, logs, busy, state); !read)
        return read;

    busy.show(buildingText(r));
    busy.at(0);
    const qv::ReportGrid::Batch painting(grid);
    resetLogReportViewer(grid);
    busy.at(100);
    state.preview = r.alertLevelStyle
                        ? BuildAlertLevelReport(r, state.summaryCounts, state.summaryRowTitles, grid)
                        : BuildSummaryComparisonReport(r, state.summaryCounts, state.summaryRowTitles, grid);
    grid.setActiveCell(1, 4);
    return {};
}

qv::Status GenerateReportQVL(int mode, const LogReportRequest& request, qv::ReportGrid& grid,
                             const BusyReport& busy, QStringList* notices)
{
    QStringList told;
    qv::Status done;
    if (mode == 0) {
        AlertLogRun run;
        done = GenerateReportQVL(request, grid, busy, &run);
        told = run.notices;
    } else {
        SummaryRun run;
        done = GenerateSummaryReportQVL(request, grid, busy, &run);
        told = run.notices;
        if (!run.preview)
            told << run.preview.error();
    }
    if (notices)
        *notices = told;
    return done;
}

} // namespace pellaxis
