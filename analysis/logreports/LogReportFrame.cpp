/*
 * Shared pieces of every log-file report run: the empty viewer sheet it starts from, the report
 * frame filled from the request's options and current user, and the two busy texts shown while
 * loading and building.
 */
#include "LogReportFrame.h"

#include "common/report/ReportGrid.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

void resetLogReportViewer(qv::ReportGrid& grid)
{
    qv::ResetReportViewer(grid, 1500, 23);
}

qv::ReportFrameRequest logReportFrame(const LogReportRequest& r, int columns, const QString& defaultTitle)
{
    qv::ReportFrameRequest frame;
    frame.columnCount = columns;
    frame.defaultTitle = defaultTitle;
    frame.title = r.reportTitle;
    frame.subTitle = r.subTitle;
    frame.boldHeaders = r.boldHeaders;
    frame.showLogo = r.showLogo;
    frame.logoPath = r.logoPath;
    frame.userName = r.userName;
    frame.company = r.company;
    frame.reportName = r.reportName;
    frame.netDir = r.netDir;
    frame.site = r.site;
    frame.language = r.language;
    // The print date comes from the request's own clock, so replacing request.now fixes the date
    // printed.
    frame.printDate = r.dates.formatLongDate(r.now().date());
    frame.translateDateNames = r.dates.translateDateNames;
    return frame;
}

QString loadingText(const LogReportRequest& r)
{
    return r.language.text(185, u"Loading log file(s)..."_s);
}

QString buildingText(const LogReportRequest& r)
{
    // No blank is added after "Building": statusReportName carries its own, so " Morning" gives
    // "Building Morning report...".
    return r.language.text(186, u"Building"_s + r.statusReportName + u" report..."_s);
}

} // namespace pellaxis
