#include "GridPaint.h"

#include "ReportGrid.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

// Room left of and right of a cell's text, in grid pixels.
constexpr double TextPadding = 2.0;

// Which way a cell's text runs on into empty neighbours when it is wider than its column:
// left-aligned text to the right, right-aligned text to the left, centred text both ways.
// Numbers and pictures never run on.
enum class Flow
{
    None,
    Right,
    Left,
    Both
};

Flow flowOf(const ReportGrid& grid, int col, int row)
{
    if (grid.kind(col, row) != CellKind::Text)
        return Flow::None;
    switch (grid.style(col, row).align) {
    case HAlign::General:
    case HAlign::Left:
        return Flow::Right;
    case HAlign::Right:
        return Flow::Left;
    case HAlign::Center:
        return Flow::Both;
    }
    return Flow::None;
}

} // namespace

GridPainter::GridPainter(const ReportGrid& grid, QPaintDevice* device, double scale,
                         std::function<double(int col)> colWidth)
    : m_grid(grid), m_device(device), m_scale(scale), m_colWidth(std::move(colWidth))
{
}

QFont GridPainter::cellFont(const CellStyle& style) const
{
    QFont font = m_grid.font();
    font.setBold(style.bold);
    font.setUnderline(style.underline);
    return font;
}

double GridPainter::textWidth(int col, int row) const
{
    const QFontMetricsF metrics(cellFont(m_grid.style(col, row)), m_device);
    return metrics.horizontalAdvance(m_grid.textView(col, row).toString()) + 2 * TextPadding * m_scale;
}

std::pair<int, int> GridPainter::overflowSpan(int col, int row) const
{
    const Flow flow = m_grid.allowOverflow() ? flowOf(m_grid, col, row) : Flow::None;
    if (flow == Flow::None)
        return {col, col};
    double room = m_colWidth(col);
    const double needed = textWidth(col, row);
    int first = col;
    int last = col;
    while (room < needed) {
        bool grew = false;
        if ((flow == Flow::Right || flow == Flow::Both) && last < m_grid.maxCols() &&
            m_grid.kind(last + 1, row) == CellKind::Empty) {
            room += m_colWidth(++last);
            grew = true;
        }
        if (room >= needed)
            break;
        if ((flow == Flow::Left || flow == Flow::Both) && first > 1 &&
            m_grid.kind(first - 1, row) == CellKind::Empty) {
            room += m_colWidth(--first);
            grew = true;
        }
        if (!grew)
            break;
    }
    return {first, last};
}

int GridPainter::overflowStart(int col, int row) const
{
    return overflowSpan(col, row).first;
}

int GridPainter::overflowEnd(int col, int row) const
{
    return overflowSpan(col, row).second;
}

int GridPainter::overflowSource(int col, int row) const
{
    if (!m_grid.allowOverflow() || m_grid.kind(col, row) != CellKind::Empty)
        return 0;
    int left = col - 1;
    while (left >= 1 && m_grid.kind(left, row) == CellKind::Empty)
        --left;
    if (left >= 1 && overflowEnd(left, row) >= col)
        return left;
    int right = col + 1;
    while (right <= m_grid.maxCols() && m_grid.kind(right, row) == CellKind::Empty)
        ++right;
    if (right <= m_grid.maxCols() && overflowStart(right, row) <= col)
        return right;
    return 0;
}

// The rectangle that the text of source, running over the columns of its span, covers when the
// cell col is painted into rect.
QRectF GridPainter::spanRect(int source, int col, int row, const QRectF& rect) const
{
    const auto [first, last] = overflowSpan(source, row);
    double left = rect.left();
    for (int c = first; c < col; ++c)
        left -= m_colWidth(c);
    double width = 0;
    for (int c = first; c <= last; ++c)
        width += m_colWidth(c);
    return QRectF(left, rect.top(), width, rect.height());
}

void GridPainter::paintCell(QPainter& painter, int col, int row, const QRectF& rect) const
{
    const CellStyle& style = m_grid.style(col, row);
    if (style.background)
        painter.fillRect(rect, *style.background);

    switch (m_grid.kind(col, row)) {
    case CellKind::Empty:
        if (const int source = overflowSource(col, row))
            paintText(painter, source, row, spanRect(source, col, row, rect), rect);
        break;
    case CellKind::Text:
    case CellKind::Number:
        paintText(painter, col, row, spanRect(col, col, row, rect), rect);
        break;
    case CellKind::Picture: {
        const QImage image = m_grid.picture(col, row);
        QSizeF size = QSizeF(image.size()) * m_scale;
        if (size.width() > rect.width() || size.height() > rect.height())
            size.scale(rect.size(), Qt::KeepAspectRatio);
        double left = rect.left();
        if (m_grid.pictureAlign(col, row) == PictureAlign::Center)
            left += (rect.width() - size.width()) / 2;
        painter.drawImage(QRectF(QPointF(left, rect.top()), size), image);
        break;
    }
    }

    if (style.borders != BorderNone) {
        painter.save();
        painter.setPen(QPen(style.borderColour, std::max(1.0, m_scale)));
        if (style.borders & BorderLeft)
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
        if (style.borders & BorderTop)
            painter.drawLine(rect.topLeft(), rect.topRight());
        if (style.borders & BorderRight)
            painter.drawLine(rect.topRight(), rect.bottomRight());
        if (style.borders & BorderBottom)
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.restore();
    }
}

void GridPainter::paintText(QPainter& painter, int col, int row, const QRectF& textRect,
                            const QRectF& clip) const
{
    const CellStyle& style = m_grid.style(col, row);
    const QString text = m_grid.text(col, row);
    if (text.isEmpty())
        return;
    Qt::Alignment align = Qt::AlignVCenter;
    switch (style.align) {
    case HAlign::General:
        align |= m_grid.kind(col, row) == CellKind::Number ? Qt::AlignRight : Qt::AlignLeft;
        break;
    case HAlign::Left:
        align |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        align |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        align |= Qt::AlignRight;
        break;
    }
    const double padding = TextPadding * m_scale;
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.setFont(cellFont(style));
    painter.setPen(style.foreground.value_or(Qt::black));
    painter.drawText(textRect.adjusted(padding, 0, -padding, 0), int(align) | Qt::TextSingleLine, text);
    painter.restore();
}

void GridPainter::paintGridLines(QPainter& painter, const QRectF& rect) const
{
    if (!m_grid.gridLinesHoriz() && !m_grid.gridLinesVert())
        return;
    painter.save();
    painter.setPen(QPen(QColor(192, 192, 192), 0));
    if (m_grid.gridLinesHoriz())
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    if (m_grid.gridLinesVert())
        painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.restore();
}

} // namespace qv
