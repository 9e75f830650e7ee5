/*
 * Builds the shared frame of log-file reports in a ReportGrid: it resets the viewer sheet, names
 * logo part files, checks logo sizes and composes the printed-by line. ReportFrame opens the
 * grid's batch when it is constructed. head writes the title rows before the builder's rows. tail,
 * called after the builder's rows, closes the batch, saves the preview and then places a two-part
 * logo.
 */
#include "ReportFrame.h"

#include "common/ui/PictureFile.h"
#include "PreviewFiles.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const QColor Navy(0, 0, 128);

// A logo counts as two-part only when the "-2" part names a file; head then leaves the single logo
// out.
bool twoPartLogo(const ReportFrameRequest& request)
{
    return request.showLogo && !request.logoPath.isEmpty() &&
           lookAtName(logoPartPath(request.logoPath, u"-2"_s)).file();
}

} // namespace

void ResetReportViewer(ReportGrid& grid, int rows, int cols)
{
    const ReportGrid::Batch batch(grid);
    grid.reset();
    grid.setDisplayHeaders(false, false);
    grid.setAllowOverflow(true);
    grid.setGridLines(false, false);
    grid.setDefaultEditLength(200);
    grid.setMaxRows(rows);
    grid.setMaxCols(cols);
    grid.setReadOnly(true);
}

QString logoPartPath(const QString& logoPath, const QString& part)
{
    // For "logo.bmp" cut is 4, which gives "logo-1.bmp". A path of four characters or fewer gets
    // the part in front: "a.b" becomes "-1a.b".
    const qsizetype cut = std::max<qsizetype>(0, logoPath.size() - 4);
    return logoPath.left(cut) + part + logoPath.mid(cut);
}

QStringList logoSizeRefusals(const QString& logoPath)
{
    QStringList refusals;
    if (logoPath.isEmpty())
        return refusals;
    for (const QString& file : {logoPath, logoPartPath(logoPath, u"-1"_s), logoPartPath(logoPath, u"-2"_s)}) {
        if (const Status fits = checkPictureSize(file); !fits)
            refusals << fits.error();
    }
    return refusals;
}

QString printedByLine(const ReportFrameRequest& request)
{
    if (!request.subTitle.isEmpty())
        return request.subTitle;
    const QString user = request.userName.trimmed();
    const QString company = request.company.trimmed();
    // The English form puts two spaces after the date. The translated form uses single spaces and
    // runs the date-name translation before the company is added, so the company name is never
    // translated.
    if (!request.language.active()) {
        QString line = u"Printed "_s + request.printDate + u".  User: "_s + user;
        if (!company.isEmpty())
            line += u" of "_s + company;
        return line;
    }
    const Language& language = request.language;
    QString line = language.text(65, u"Printed"_s) + u' ' + request.printDate + u' ' +
                   language.text(189, u"User:"_s) + u' ' + user;
    if (request.translateDateNames)
        line = request.translateDateNames(line);
    if (!company.isEmpty())
        line += u' ' + language.text(158, u"of"_s) + u' ' + company;
    return line;
}

ReportFrame::ReportFrame(ReportGrid& grid, ReportFrameRequest request)
    : m_grid(grid), m_request(std::move(request))
{
    // Opening the batch here groups every grid change of head and the builder until tail resets
    // it, or until the frame itself ends.
    m_batch.emplace(m_grid);
}

int ReportFrame::head()
{
    if (m_request.columnCount > 0)
        m_grid.setMaxCols(m_request.columnCount);
    m_grid.setColWidth(1, 10.0);

    m_titleRow = 1;
    // A two-part logo is skipped here and placed by tail instead; a single logo pushes the title
    // down to row 2.
    if (m_request.showLogo && !m_request.logoPath.isEmpty() && !twoPartLogo(m_request)) {
        m_grid.setAllowOverflow(true);
        placeLogo(1, m_request.logoPath, true);
        m_titleRow = 2;
    }
    m_grid.setText(1, m_titleRow, m_request.title.isEmpty() ? m_request.defaultTitle : m_request.title);
    m_grid.setText(1, m_titleRow + 1, printedByLine(m_request));
    return m_titleRow;
}

void ReportFrame::placeLogo(int col, const QString& file, bool raiseOnly)
{
    // A picture that cannot be loaded leaves the cell without one; the report goes on.
    m_grid.setPicture(col, 1, pictureOrNone(file), PictureAlign::Left);
    const double height = m_grid.contentHeight(col, 1);
    // With raiseOnly the row only grows: a height of 12 with a picture of 40 becomes 40, and 50
    // stays 50. Without it the height is set outright, so in tail row 1 ends at the height of part
    // "-1", which is placed last.
    if (!raiseOnly || m_grid.rowHeight(1) < height)
        m_grid.setRowHeight(1, height);
    const double width = m_grid.contentWidth(col, 1);
    if (m_grid.colWidth(col) < width)
        m_grid.setColWidth(col, width);
}

Status ReportFrame::tail(int rowCount)
{
    if (rowCount > 0)
        m_grid.setMaxRows(rowCount);
    if (m_request.lastHeadRow > 0) {
        const GridBlock head{1, 1, m_grid.maxCols(), m_request.lastHeadRow};
        m_grid.setForeground(head, Navy);
        if (m_request.boldHeaders)
            m_grid.setBold(head, true);
    }
    if (m_request.frozenRows > 0)
        m_grid.setFrozenRows(m_request.frozenRows);
    m_grid.setFrozenCols(m_request.frozenCols);
    m_batch.reset();

    const Status preview =
        savePreviews(m_request.netDir, m_request.reportName, m_request.site, m_grid, nullptr);

    // The two-part logo comes after the preview: screen and printout show it, the preview not.
    if (twoPartLogo(m_request)) {
        // A new batch keeps the two logo placements from redrawing the grid one at a time.
        const ReportGrid::Batch logo(m_grid);
        placeLogo(2, logoPartPath(m_request.logoPath, u"-2"_s), false);
        placeLogo(1, logoPartPath(m_request.logoPath, u"-1"_s), false);
    }
    return preview;
}

} // namespace qv
