#include "LogReportDriver.h"

#include "AlertLevelCounting.h"
#include "AlertLevelReport.h"
#include "AlertLogLines.h"
#include "ComparisonReport.h"
#include "DetailReport.h"
#include "LogLists.h"
#include "LogReportFrame.h"
#include "common/HistoryDatabase.h"
#include "common/files/Paths.h"
#include "common/TextFile.h"
#include "common/report/ReportGrid.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace pellaxis {

qv::Status GenerateReportQVL(const LogReportRequest& r, qv::ReportGrid& grid, const BusyReport& busy,
                             AlertLogRun* run)
{
    AlertLogRun local;
    AlertLogRun& state = run ? *run : local;
    state = {};
    busy.show(loadingText(r));
    const QString path = qv::resolvePath(r.userFolder + u'/' + LogFileNameFromEntry(r.entry, u"QVL"_s));
    const auto counted = qv::countTextLines(path, qv::DayLogBound);
    if (!counted)
        return counted.status();
    state.totalLines = *counted;
    busy.at(0);
    // The log is read as the report is built, never held whole: a damaged log of millions of
    // lines takes the memory of the rows it shows.
    AlertLogLineReader lines(path, r.includeIdle);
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

// The alert log an entry names, in the user's folder, when anything stands at its name (hidden
// files do not count): a named pipe or a folder there is read, and so named, not taken for a day
// without a log.
QString existingLog(const LogReportRequest& r, const QString& entry)
{
    const QString path = qv::resolvePath(r.userFolder + u'/' + LogFileNameFromEntry(entry, u"QVL"_s));
    const QFileInfo there(path);
    return !r.userFolder.isEmpty() && there.exists() && !qv::isHiddenName(there.fileName()) ? path : QString();
}

QString emptyCounterNotice(const LogReportRequest& r, const QString& entry)
{
    return u"%1: the day total of %2 holds an empty counter; it was read as 0."_s.arg(
        QDir::toNativeSeparators(qv::databasePath(r.netDir, qv::HistoryDbFileName)), LogEntryDateText(entry));
}

// Reads every chosen day, in list order, into the counters of the request's style: a database
// day from its day total, another day from its log in the alert-level style.
qv::Status readChosenDays(const LogReportRequest& r, const QList<int>& databaseDay, const QStringList& logs,
                          const BusyReport& busy, SummaryRun& state)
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
            const auto passedOver = ParseAlertLogLevels(logs[k], state.summaryCounts, progress);
            if (!passedOver)
                return passedOver.status();
            if (*passedOver > 0)
                state.notices
                    << u"%1: %2 line(s) with an alert level that is not a whole number from 0 to 5; "
                       u"those levels were passed over."_s.arg(QDir::toNativeSeparators(logs[k]))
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
    QStringList logs(days);
    for (qsizetype k = 0; k < days; ++k) {
        const QString& entry = r.chosenDays[k];
        if (databaseDay[k] > 0) {
            ++state.totalLines;
            continue;
        }
        logs[k] = existingLog(r, entry);
        if (logs[k].isEmpty())
            continue;
        const auto counted = qv::countTextLines(logs[k], qv::DayLogBound);
        if (!counted)
            return counted.status();
        state.totalLines += *counted;
    }
    state.linesRead = 0;
    if (qv::Status read = readChosenDays(r, databaseDay, logs, busy, state); !read)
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
