/*
 * Turns a ReportRequest into a report on a grid. RunReport is the entry point: it shows the
 * loading status and then takes one of two paths. If tab 1 asks for the all-users style, it
 * prepares a job, runs CheckAllUsers and finishes the report. Otherwise it loads the check key and
 * runs the detail report for tab 0 or the day summary for any other tab. Each path opens the tab's
 * folder anew, loads its logs, then shows the building status, resets the grid and builds the
 * report. A failure is returned as the Expected's status before the grid is reset.
 */
#include "ReportDriver.h"
#include "common/Strings.h"

#include "DayLists.h"
#include "DaySummaryReport.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/UserDatabase.h"
#include "common/files/Paths.h"
#include "common/report/ReportGrid.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

void showStatus(const ReportProgress& progress, const QString& text)
{
    if (progress.status)
        progress.status(text);
}

void activateTop(qv::ReportGrid& grid)
{
    grid.setActiveCell(1, 4);
}

ReportHeader windowHeader(const ReportRequest& request)
{
    return {request.today, request.userName, request.company, request.language};
}

// The all-users report names the administrator and company of QVNET.INI, read afresh; a file that
// cannot be read is refused, naming it.
qv::Expected<ReportHeader> networkHeader(const ReportRequest& request)
{
    // Both values are read before either is checked. The loop then reports the first failure,
    // USERNAME before USERCOMPANY, joined to the sentence saying why the report is not shown.
    const qv::IniFile ini(qv::iniFilePath(request.iniDir, qv::QvnetIniName));
    const qv::Expected<QString> userName = qv::readIniValue(ini, u"MAIN"_s, u"USERNAME"_s);
    const qv::Expected<QString> company = qv::readIniValue(ini, u"MAIN"_s, u"USERCOMPANY"_s);
    for (const qv::Expected<QString>* read : {&userName, &company}) {
        if (!*read)
            return qv::Expected<ReportHeader>::failure(
                qv::thenSentence(read->error(), u"The 'All Users' report names the administrator and the company it sets, so it is not shown."_s));
    }
    return ReportHeader{request.today, *userName, *company, request.language};
}

// The tab's folder opened for one report; fails when a user's folder is read for no user.
qv::Expected<ReadFolder> openFolder(const ReportRequest& request)
{
    ReadFolder folder(request.place);
    // A non-empty refusal means the user's folder is read for no user; the report fails with that
    // text and reads nothing.
    if (const QString refusal = folder.refusal(); !refusal.isEmpty())
        return qv::Expected<ReadFolder>::failure(refusal);
    return folder;
}

qv::Expected<ReportResult> runDetail(qv::ReportGrid& grid, const ReportRequest& request,
                                     const LogCheckKey& key, const ReportProgress& progress)
{
    if (request.entries.isEmpty())
        return qv::Expected<ReportResult>::failure(u"No log day is chosen for the detail report."_s);
    const auto folder = openFolder(request);
    if (!folder)
        return folder.status();
    // Only the first chosen day is reported. It is copied into its own list so markNewestLogs can
    // mark it against the folder's whole listing without touching the request; entry.newest then
    // becomes the last-line rule.
    QList<DayEntry> entries{request.entries.first()};
    markNewestLogs(folder->alertLogs().logs, entries);
    const DayEntry& entry = entries.first();
    const auto name = logNameOf(entry);
    if (!name)
        return name.status();
    const LineDetailRequest detail{entry.text, request.fromHour, request.toHour, windowHeader(request)};
    return RunDetailReport(grid, *folder, *name, detail, key, {entry.newest, request.rereadPause}, progress);
}

qv::Expected<ReportResult> runSummary(qv::ReportGrid& grid, const ReportRequest& request,
                                      const LogCheckKey& key, const ReportProgress& progress)
{
    const auto folder = openFolder(request);
    if (!folder)
        return folder.status();
    const QList<qv::LogFileEntry> logs = folder->alertLogs().logs;
    QList<DayEntry> entries = request.entries;
    markNewestLogs(logs, entries);
    // The sizes the listing found stand in for the line counts of the gauge.
    QHash<QString, qint64> sizes;
    // A chosen day whose file is not in the listing adds 0 to the total, since QHash::value gives
    // 0 for a missing key. For example, days of 100, 200 and an unlisted file give a total of 300
    // bytes.
    for (const qv::LogFileEntry& log : logs)
        sizes.insert(log.fileName, log.stamp.size);
    QList<SummaryDay> days;
    qint64 total = 0;
    for (const DayEntry& entry : std::as_const(entries)) {
        total += sizes.value(entry.fileName);
        days.append({entry.text, {}});
    }
    // One meter is shared by all the days, so the bar runs once from 0 to 100 across the whole
    // summary rather than once per log.
    ProgressMeter meter(total, progress.percent);
    for (qsizetype i = 0; i < days.size(); ++i) {
        const auto name = logNameOf(entries.at(i));
        const LastLineRule rule{entries.at(i).newest, request.rereadPause};
        // When the log name cannot be formed, the day is not read. It gets a verdict with result 0
        // that carries the name's error, which the summary then shows for that day.
        days[i].verdict =
            name ? LoadCompLogs(*folder, *name, key, rule, &meter) : DayVerdict{0, name.error()};
    }
    // The status changes and the grid is reset only after every day has been read, so a long load
    // leaves the previous report on screen.
    showStatus(progress, buildingStatusText(request.language));
    ResetReportGrid(grid);
    return ReportResult{BuildDaySummaryReport(grid, days, windowHeader(request))};
}

} // namespace

QString loadingStatusText(const qv::Language& language)
{
    return language.text(59, u"Loading log file(s)..."_s);
}

QString buildingStatusText(const qv::Language& language)
{
    return language.text(57, u"Building report..."_s);
}

void ResetReportGrid(qv::ReportGrid& grid)
{
    qv::ReportGrid::Batch batch(grid);
    grid.reset();
    grid.setDisplayHeaders(false, false);
    grid.setAllowOverflow(true);
    grid.setGridLines(false, false);
    grid.setMaxRows(1500);
    grid.setMaxCols(20);
    grid.setReadOnly(true);
}

qv::Expected<ReportResult> RunDetailReport(qv::ReportGrid& grid, const ReadFolder& folder,
                                           const QString& name, const LineDetailRequest& request,
                                           const LogCheckKey& key, const LastLineRule& rule,
                                           const ReportProgress& progress)
{
    const auto log = LoadLogFile(folder, name, key, rule, progress.percent);
    if (!log)
        return log.status();
    showStatus(progress, buildingStatusText(request.header.language));
    ResetReportGrid(grid);
    // The same percent callback serves both loading and building, so the bar may be reported again
    // while the rows are laid out.
    const ReportResult result{BuildLineDetailReport(grid, *log, request, key, progress.percent)};
    activateTop(grid);
    return result;
}

qv::Expected<AllUsersJob> prepareAllUsersJob(const ReportRequest& request)
{
    using Result = qv::Expected<AllUsersJob>;
    // The key is loaded before the network-mode check, so a bad LOGCHECK.INI is reported first
    // even on a folder of logs alone.
    const auto key = LoadLogCheckKey(request.iniDir);
    if (!key)
        return key.status();
    if (!request.networkMode)
        return Result::failure(
            u"The 'All Users' report needs the network's user database; it cannot run on a folder of logs alone."_s);
    AllUsersJob job;
    // netDir is made to end in '/' so the database file name can be appended directly; for
    // example, "X:/net" becomes "X:/net/".
    job.netDir = qv::localPath(request.netDir);
    if (!job.netDir.endsWith(u'/'))
        job.netDir += u'/';
    auto users = qv::UserDatabase::open(qv::resolvePath(job.netDir + qv::MasterDbFileName),
                                        qv::Database::Access::ReadOnly);
    if (!users)
        return users.status();
    const auto slots = users.value().highestUserNumber();
    if (!slots)
        return slots.status();
    job.userSlotCount = *slots;
    // The roster names the users of a thousand folder read for no user; without it the report says
    // it could not name them.
    if (auto roster = users.value().rosterUsers())
        job.roster = std::move(roster).value();
    job.window =
        dateWindowFromSelected(entryTexts(request.entries), request.startFromFirst, request.endWithLast);
    job.language = request.language;
    job.key = *key;
    job.rereadPause = request.rereadPause;
    return job;
}

qv::Expected<ReportResult> finishAllUsersReport(qv::ReportGrid& grid, const ReportRequest& request,
                                                const AllUsersCheck& check)
{
    // The header is read only after every user's logs have been checked, so a QVNET.INI that
    // cannot be read fails the report at the end, with the grid not yet reset.
    const qv::Expected<ReportHeader> header = networkHeader(request);
    if (!header)
        return header.status();
    qv::ReportGrid::Batch batch(grid);
    ResetReportGrid(grid);
    const AllUsersOptions options{request.failuresOnly, request.version, int(request.entries.size())};
    const ReportResult result{BuildAllUserReport(grid, check, options, *header)};
    activateTop(grid);
    return result;
}

qv::Expected<ReportResult> RunReport(qv::ReportGrid& grid, const ReportRequest& request,
                                     const ReportProgress& progress)
{
    showStatus(progress, loadingStatusText(request.language));
    // The all-users path loads its own key inside prepareAllUsersJob. Every other combination of
    // tab and style falls through to the detail or summary report below.
    if (request.tab == 1 && request.style == ReportStyle::AllUsers) {
        const auto job = prepareAllUsersJob(request);
        if (!job)
            return job.status();
        const AllUsersProgress steps{[&] { showStatus(progress, buildingStatusText(request.language)); },
                                     progress.percent};
        return finishAllUsersReport(grid, request, CheckAllUsers(*job, steps));
    }

    const auto key = LoadLogCheckKey(request.iniDir);
    if (!key)
        return key.status();
    qv::Expected<ReportResult> result = request.tab == 0 ? runDetail(grid, request, *key, progress)
                                                         : runSummary(grid, request, *key, progress);
    // On success the top cell is made active whichever report ran, including the detail report,
    // which has already done so itself.
    if (result)
        activateTop(grid);
    return result;
}

} // namespace vexlor
