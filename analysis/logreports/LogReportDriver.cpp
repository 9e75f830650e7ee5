#include "LogReportDriver.h"

#include "AlertLogLines.h"
#include "DetailReport.h"
#include "LogLists.h"
#include "LogReportFrame.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "common/report/ReportGrid.h"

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
    const auto counted = qv::countTextLines(path);
    if (!counted)
        return counted.status();
    state.totalLines = *counted;
    busy.at(0);
    auto lines = LoadAlertLogLines(path, state.totalLines, r.includeIdle, busy.progress);
    if (!lines)
        return lines.status();
    state.alertLogLines = std::move(lines).value();

    busy.show(buildingText(r));
    busy.at(0);
    const qv::ReportGrid::Batch painting(grid);
    resetLogReportViewer(grid);
    state.totalLines = state.alertLogLines.size() - 1;
    if (qv::Status built = BuildDetailReportQVL(r, state.alertLogLines, grid, busy, &state.notices); !built)
        return built;
    grid.setActiveCell(1, 4);
    return {};
}

} // namespace pellaxis
