/*
 * Lays out the head and tail that group reports share on a ReportGrid, and saves their previews. A
 * builder calls writeGroupHead first, which returns the column-header row. The builder fills its
 * data rows below that row. It then passes the same row and its last row to finishGroupReport,
 * which colours and freezes the head and formats the report columns down to that last row.
 * saveGroupPreviews hands the finished grid, and the graph when there is one, to savePreviews.
 */
#include "GroupReportFrame.h"

#include "common/ui/PictureFile.h"
#include "common/report/PreviewFiles.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"

#include <QImage>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// Definition-grid rows 13 to 19 are the report-header rows; each one that some report column fills
// becomes a head row.
constexpr int FirstHeaderRow = 13;
constexpr int LastHeaderRow = 19;
const QColor Navy(0, 0, 128);

// The subtitle wins. With no active language the line is "Printed " and the print date; otherwise
// printedByLine builds it from the user, company, language, date and date-name translator.
QString secondHeadLine(const GroupReportRequest& request)
{
    if (!request.subTitle.isEmpty())
        return request.subTitle;
    if (!request.language.active())
        return u"Printed "_s + request.printDate;
    qv::ReportFrameRequest frame;
    frame.userName = request.userName;
    frame.company = request.company;
    frame.language = request.language;
    frame.printDate = request.printDate;
    frame.translateDateNames = request.translateDateNames;
    return qv::printedByLine(frame);
}

} // namespace

int writeGroupHead(qv::ReportGrid& grid, const GroupReportRequest& request, const QString& defaultTitle,
                   const ReportColumns& columns, const QString& label)
{
    grid.setMaxCols(GroupViewerColumns);
    int row = 1;
    if (request.showLogo && !request.logoPath.isEmpty()) {
        // A picture that cannot be loaded leaves row 1 empty; the title still starts on row 2.
        const QImage logo = qv::pictureOrNone(request.logoPath);
        if (!logo.isNull()) {
            grid.setPicture(2, 1, logo, qv::PictureAlign::Center);
            grid.setRowHeight(1, grid.contentHeight(2, 1));
            grid.setColWidth(2, grid.contentWidth(2, 1));
        }
        row = 2;
    }
    grid.setText(2, row++, request.reportTitle.isEmpty() ? defaultTitle : request.reportTitle);
    grid.setText(2, row, secondHeadLine(request));

    // Without used header rows the label goes here. With no logo the second line is row 2, giving
    // max(3, 4) = 4; with a logo it is row 3, giving 4 again.
    int headerRow = std::max(row + 1, 4);
    ++row; // the empty row before the first heading row
    for (int r = FirstHeaderRow; r <= LastHeaderRow; ++r) {
        const bool used =
            std::any_of(columns.columns.begin(), columns.columns.end(), [&](const ReportColumn& c) {
                // gridColumn counts from 1 while request.columns is 0-based, so column 1 reads
                // request.columns[0].
                return !request.columns[size_t(c.gridColumn - 1)].text(r).isEmpty();
            });
        if (!used)
            continue;
        // headerRow follows the last used heading row. With no logo the empty row is 3 and the
        // first used heading row is 4; with a logo they are 4 and 5.
        headerRow = ++row;
        for (const ReportColumn& c : columns.columns)
            grid.setText(c.viewerColumn, row, request.columns[size_t(c.gridColumn - 1)].text(r));
    }
    grid.setText(2, headerRow, label);
    return headerRow;
}

void finishGroupReport(qv::ReportGrid& grid, const GroupReportRequest& request, const ReportColumns& columns,
                       int headerRow, int rowCount, const qv::GridBlock& rightAligned)
{
    grid.setMaxRows(rowCount);
    for (const ReportColumn& c : columns.columns) {
        grid.setNumberFormat({c.viewerColumn, 1, c.viewerColumn, rowCount}, c.decimals, c.thousands);
        if (c.width > 0)
            grid.setColWidth(c.viewerColumn, c.width);
    }
    const qv::GridBlock head{1, 1, GroupViewerColumns, headerRow};
    grid.setForeground(head, Navy);
    if (request.boldHeaders)
        grid.setBold(head, true);
    grid.setColWidth(1, 3);
    grid.setAlignment({rightAligned.col, rightAligned.row, rightAligned.col2, rowCount}, qv::HAlign::Right);
    grid.setFrozenRows(headerRow + 1);
    grid.setFrozenCols(2);
}

qv::Status saveGroupPreviews(const GroupReportRequest& request, const qv::ReportGrid& grid,
                             const qv::ReportGraph* graph)
{
    return qv::savePreviews(request.netDir, request.reportName, request.site, grid, graph);
}

} // namespace pellaxis
