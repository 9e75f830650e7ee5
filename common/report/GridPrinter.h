#pragma once

#include "PrintOptions.h"
#include "ReportGrid.h"

#include <QHash>
#include <QList>
#include <QSizeF>

class QPaintDevice;

namespace qv {

class GridPainter;

// Prints a ReportGrid page by page: the rows and columns that show something on paper (content,
// a fill or a border; up to the grid's size, hidden rows left out), cut into pages down, then across, and painted as the view paints them. When the
// columns are wider than the page they are scaled down to fit its width, but never below
// MinimumScale: then the columns run across several pages. Frozen rows and columns print once,
// like any other. The grid is never changed.
class GridPrinter
{
public:
    static constexpr double MinimumScale = 0.6;

    // Which cells go on which page, for a printable area in device pixels at dpi dots per inch.
    struct Plan
    {
        double scale = 1.0;     // the share of its size each column and row is printed at
        QList<GridBlock> pages; // in printing order
        // The rows printed on more than one line, and on how many: a text that runs on to the last
        // column and still does not fit is wrapped there instead of cut (see GridPainter).
        QHash<int, int> rowLines;
    };

    explicit GridPrinter(const ReportGrid& grid);

    // Measured as the grid is at 96 dots per inch; a printout measures on its own device.
    Plan plan(const QSizeF& area, double dpi) const;

    // Prints on a printer (one chosen in the print dialog) or a PDF file, with the caller's job
    // name, margins and colour. Fails when the device cannot be painted on, when a page cannot be
    // started, or when progress answers false (the job is then cancelled).
    Status print(QPagedPaintDevice& device, const PrintOptions& options,
                 const PrintProgress& progress = {}) const;

    // The painting itself, on any device whose size is the printable area; newPage is asked for
    // each page after the first.
    Status paint(QPaintDevice& device, const std::function<bool()>& newPage,
                 const PrintProgress& progress = {}) const;

private:
    bool showsOnPaper(int col, int row) const;
    std::pair<int, int> usedExtent() const;
    Plan planWith(const QSizeF& area, double dpi, const GridPainter& measure) const;

    const ReportGrid& m_grid;
};

// The report grid printed as the analysis program and the verifier print it: with a progress
// window that shows the caller's abort text and whose Cancel aborts the job.
Status printGrid(const ReportGrid& grid, QPagedPaintDevice& device, const PrintOptions& options,
                 QWidget* progressParent = nullptr);

} // namespace qv
