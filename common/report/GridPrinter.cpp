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

// Whether a cell puts anything on paper by itself: content, a fill or a border. A text colour or
// bold alone shows nothing.
bool GridPrinter::showsOnPaper(int col, int row) const
{
    if (m_grid.kind(col, row) != CellKind::Empty)
        return true;
    const CellStyle& style = m_grid.style(col, row);
    return style.background.has_value() || style.borders != BorderNone;
}

// The last column and row that show something on paper, text reaching as far as it runs on into
// empty cells; (0, 0) for a grid that shows nothing.
std::pair<int, int> GridPrinter::usedExtent() const
{
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780); // 96 dots per inch, the grid's own unit
    probe.setDotsPerMeterY(3780);
    const GridPainter cells(m_grid, &probe, 1.0,
                            [this](int col) { return double(m_grid.colWidthPixels(col)); });
    int lastCol = 0;
    int lastRow = 0;
    const int rows = std::min(m_grid.maxRows(), m_grid.usedRows());
    for (int row = 1; row <= rows; ++row) {
        int col = std::min(m_grid.usedCols(row), m_grid.maxCols());
        while (col > 0 && !showsOnPaper(col, row))
            --col;
        if (col == 0)
            continue;
        lastRow = row;
        int content = col;
        while (content > 0 && m_grid.kind(content, row) == CellKind::Empty)
            --content;
        lastCol = std::max({lastCol, col, content > 0 ? cells.overflowEnd(content, row) : 0});
    }
    return {lastCol, lastRow};
}

GridPrinter::Plan GridPrinter::plan(const QSizeF& area, double dpi) const
{
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780); // 96 dots per inch, the grid's own unit
    probe.setDotsPerMeterY(3780);
    GridPainter measure(m_grid, &probe, 1.0, [this](int col) { return double(m_grid.colWidthPixels(col)); });
    measure.setWrapAtGridEnd(true);
    return planWith(area, dpi, measure);
}

GridPrinter::Plan GridPrinter::planWith(const QSizeF& area, double dpi, const GridPainter& measure) const
{
    Plan plan;
    const auto [cols, rows] = usedExtent();
    if (rows == 0 || cols == 0)
        return plan;
    // Only the last content of a row can run on to the last column.
    for (int row = 1; row <= rows; ++row) {
        int content = std::min(m_grid.usedCols(row), m_grid.maxCols());
        while (content > 0 && m_grid.kind(content, row) == CellKind::Empty)
            --content;
        if (content == 0 || m_grid.rowHeightPixels(row) <= 0)
            continue;
        if (const int lines = measure.wrappedLines(content, row); lines > 1)
            plan.rowLines.insert(row, lines);
    }
    const double toDevice = dpi / 96.0;
    double width = 0;
    for (int col = 1; col <= cols; ++col)
        width += m_grid.colWidthPixels(col) * toDevice;
    if (width > area.width())
        plan.scale = std::max(MinimumScale, area.width() / width);

    const auto colWidth = [&](int col) { return m_grid.colWidthPixels(col) * toDevice * plan.scale; };
    const auto rowHeight = [&](int row) {
        return m_grid.rowHeightPixels(row) * toDevice * plan.scale * plan.rowLines.value(row, 1);
    };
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
    const double toDevice = dpi / 96.0;
    // Painted in the device's pixels before scaling, so that fonts keep their size relative to
    // the columns; the lines of a wrapped text are counted as they are painted.
    GridPainter cells(m_grid, &device, toDevice, [&](int col) { return m_grid.colWidthPixels(col) * toDevice; });
    cells.setWrapAtGridEnd(true);
    QPainter painter;
    if (!painter.begin(&device))
        return Status::failure(u"the printer cannot be painted on"_s);
    const Plan pages = planWith(QSizeF(device.width(), device.height()), dpi, cells);

    for (int i = 0; i < pages.pages.size(); ++i) {
        if (progress && !progress(i + 1, int(pages.pages.size()))) {
            painter.end();
            return Status::failure(PrintCancelled);
        }
        if (i > 0 && !newPage()) {
            painter.end();
            return Status::failure(u"page %1 cannot be started"_s.arg(i + 1));
        }
        const GridBlock& page = pages.pages[i];
        painter.resetTransform();
        painter.scale(pages.scale, pages.scale);
        double y = 0;
        for (int row = page.row; row <= page.row2; ++row) {
            const double height = m_grid.rowHeightPixels(row) * toDevice * pages.rowLines.value(row, 1);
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
        return Status::failure(u"the printout could not be finished"_s);
    return {};
}

Status GridPrinter::print(QPagedPaintDevice& device, const PrintOptions& options,
                          const PrintProgress& progress) const
{
    preparePrintDevice(device, options);
    return runPrintJob(device, [&](QPagedPaintDevice& target) {
        const auto newPage = [&target] { return target.newPage(); };
        return paint(target, newPage, progress);
    });
}

Status printGrid(const ReportGrid& grid, QPagedPaintDevice& device, const PrintOptions& options,
                 QWidget* progressParent)
{
    PrintProgressWindow window(device, options, progressParent);
    return GridPrinter(grid).print(device, options, window.progress());
}

} // namespace qv
