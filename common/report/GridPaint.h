#pragma once

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <utility>

class QFontMetricsF;
class QPainter;
class QPaintDevice;

namespace qv {

class ReportGrid;
struct CellStyle;

// Paints the cells of a ReportGrid on any device, the same way on screen and on paper: colours,
// bold and underlined text, alignment, borders, pictures, and text that runs on into empty cells
// beside it. Sizes are in the device's pixels; scale is device pixels per grid pixel (the
// grid's sizes are given at 96 dots per inch).
class GridPainter
{
public:
    // colWidth: the width of a column on the device, in its pixels.
    GridPainter(const ReportGrid& grid, QPaintDevice* device, double scale,
                std::function<double(int col)> colWidth);

    // The font a cell's text is drawn in.
    QFont cellFont(const CellStyle& style) const;
    // The first and last columns the content of (col, row) reaches: col itself unless the grid
    // lets content overflow and the cell holds text or a number wider than its column, which
    // then runs over empty neighbours until it fits: left-aligned content to the right,
    // right-aligned content (numbers by default) to the left, centred content both ways (never
    // past a cell that holds something, nor past the grid's first or last column). A number runs
    // on only into cells no other content runs into, and only when it then fits whole; otherwise
    // it keeps to its cell and shows as "#". A text that does not fit is cut at its end.
    std::pair<int, int> overflowSpan(int col, int row) const;
    int overflowStart(int col, int row) const;
    int overflowEnd(int col, int row) const;
    // The column whose text runs into the empty cell (col, row), or 0.
    int overflowSource(int col, int row) const;

    // On paper a text that runs on to the grid's last column and still does not fit is not cut
    // there: it is wrapped onto further lines within the columns it runs over (at a blank, or
    // anywhere in a word wider than they are), at most MaxWrappedLines, and the printer gives its
    // row the height of that many lines. Off unless the printer asks for it.
    static constexpr int MaxWrappedLines = 12;
    void setWrapAtGridEnd(bool wrap) { m_wrap = wrap; }
    // The lines the content of (col, row) takes: 1 unless it is wrapped as above.
    int wrappedLines(int col, int row) const;

    // Paints cell (col, row) into rect: its background, its borders, and what it shows inside rect
    // (its own content, or the part of a neighbour's text that runs into it). Text is clipped to
    // rect, so cells may be painted in any order.
    void paintCell(QPainter& painter, int col, int row, const QRectF& rect) const;
    // Grid lines of a cell (right and bottom edges), when the grid shows them.
    void paintGridLines(QPainter& painter, const QRectF& rect) const;

private:
    double gridWidth() const;
    QStringView shownText(const QFontMetricsF& metrics, QStringView text) const;
    double textWidth(int col, int row) const;
    int nearestFilled(int col, int row, int step) const;
    std::pair<int, int> grownSpan(int col, int row, bool yieldToOthers) const;
    QRectF spanRect(int source, int col, int row, const QRectF& rect) const;
    void paintText(QPainter& painter, int col, int row, const QRectF& textRect, const QRectF& clip) const;
    // The lines of the text of (col, row) as wrapping gives them; empty when it is not wrapped.
    QStringList wrapped(int col, int row) const;

    const ReportGrid& m_grid;
    QPaintDevice* m_device;
    double m_scale;
    std::function<double(int)> m_colWidth;
    mutable double m_gridWidth = -1; // the sum of every column's width, once asked for
    bool m_wrap = false;
};

} // namespace qv
