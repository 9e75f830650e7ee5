#include "GridPrinter.h"

#include "GridPaint.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Splits the sizes (of columns or rows from index first on) into runs that fit room; a single
// size larger than room gets a run of its own.
QList<std::pair<int, int>> runs(int first, int last, double room, const std::function<double(int)>& size)
{
    QList<std::pair<int, int>> result;
    int start = first;
    double used = 0;
    for (int i = first; i <= last; ++i) {
        const double s = size(i);
        if (used > 0 && used + s > room) {
            result.append({start, i - 1});
            start = i;
            used = 0;
        }
        used += s;
    }
    if (start <= last)
        result.append({start, last});
    return result;
}

} // namespace

GridPrinter::GridPrinter(const ReportGrid& grid) : m_grid(grid) {}

int GridPrinter::lastRow() const
{
    return std::min(m_grid.maxRows(), m_grid.usedRows());
}

// The last column in use, reaching as far as text runs on from the last cell of a row.
int GridPrinter::lastCol() const
{
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780); // 96 dots per inch, the grid's own unit
    probe.setDotsPerMeterY(3780);
    const GridPainter cells(m_grid, &probe, 1.0,
                            [this](int col) { return double(m_grid.colWidthPixels(col)); });
    int last = 0;
    for (int row = 1; row <= lastRow(); ++row) {
        const int used = std::min(m_grid.usedCols(row), m_grid.maxCols());
        if (used > 0)
            last = std::max(last,
                            m_grid.kind(used, row) == CellKind::Text ? cells.overflowEnd(used, row) : used);
    }
    return last;
}

GridPrinter::Plan GridPrinter::plan(const QSizeF& area, double dpi) const
{
    Plan plan;
    const int rows = lastRow();
    const int cols = lastCol();
    if (rows == 0 || cols == 0)
        return plan;
    const double toDevice = dpi / 96.0;
    double width = 0;
    for (int col = 1; col <= cols; ++col)
        width += m_grid.colWidthPixels(col) * toDevice;
    if (width > area.width())
        plan.scale = std::max(MinimumScale, area.width() / width);

    const auto colWidth = [&](int col) { return m_grid.colWidthPixels(col) * toDevice * plan.scale; };
    const auto rowHeight = [&](int row) { return m_grid.rowHeightPixels(row) * toDevice * plan.scale; };
    // A hair of room, so that columns that fit exactly are not pushed onto the next page by
    // rounding.
    const auto across = runs(1, cols, area.width() + 0.5, colWidth);
    const auto down = runs(1, rows, area.height() + 0.5, rowHeight);
    for (const auto& [col, col2] : across) {
        for (const auto& [row, row2] : down)
            plan.pages.append({col, row, col2, row2});
    }
    return plan;
}

Status GridPrinter::paint(QPaintDevice& device, const std::function<bool()>& newPage,
                          const PrintProgress& progress) const
{
    const double dpi = device.logicalDpiX();
    const Plan pages = plan(QSizeF(device.width(), device.height()), dpi);
    QPainter painter;
    if (!painter.begin(&device))
        return Status::failure(u"Cannot print the report: the printer cannot be painted on"_s);

    const double toDevice = dpi / 96.0;
    // Painted in the device's pixels before scaling, so that fonts keep their size relative to
    // the columns.
    const GridPainter cells(m_grid, &device, toDevice,
                            [&](int col) { return m_grid.colWidthPixels(col) * toDevice; });
    for (int i = 0; i < pages.pages.size(); ++i) {
        if (progress && !progress(i + 1, int(pages.pages.size()))) {
            painter.end();
            return Status::failure(PrintCancelled);
        }
        if (i > 0 && !newPage()) {
            painter.end();
            return Status::failure(u"Cannot start page %1 of the report"_s.arg(i + 1));
        }
        const GridBlock& page = pages.pages[i];
        painter.resetTransform();
        painter.scale(pages.scale, pages.scale);
        double y = 0;
        for (int row = page.row; row <= page.row2; ++row) {
            const double height = m_grid.rowHeightPixels(row) * toDevice;
            if (height <= 0)
                continue;
            double x = 0;
            for (int col = page.col; col <= page.col2; ++col) {
                const double width = m_grid.colWidthPixels(col) * toDevice;
                const QRectF rect(x, y, width, height);
                cells.paintCell(painter, col, row, rect);
                cells.paintGridLines(painter, rect);
                x += width;
            }
            y += height;
        }
    }
    if (!painter.end())
        return Status::failure(u"Printing the report failed"_s);
    return {};
}

Status GridPrinter::print(QPagedPaintDevice& device, const PrintOptions& options,
                          const PrintProgress& progress) const
{
    preparePrintDevice(device, options);
    const Status printed = paint(
        device, [&device] { return device.newPage(); }, progress);
    // Qt cannot abort a job once pages are painted; a cancelled file at least does not stay.
    if (printed.error() == PrintCancelled) {
        if (auto* printer = dynamic_cast<QPrinter*>(&device); printer && !printer->outputFileName().isEmpty())
            QFile::remove(printer->outputFileName());
    }
    return printed;
}

Status printGrid(const ReportGrid& grid, QPagedPaintDevice& device, const PrintOptions& options,
                 QWidget* progressParent)
{
    PrintProgressWindow window(device, options, progressParent);
    return GridPrinter(grid).print(device, options, window.progress());
}

} // namespace qv
