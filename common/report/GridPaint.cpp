#include "GridPaint.h"

#include "ReportGrid.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

// Room left of and right of a cell's text, in grid pixels.
constexpr double TextPadding = 2.0;

bool flowsRight(const ReportGrid& grid, int col, int row)
{
    return grid.kind(col, row) == CellKind::Text &&
           (grid.style(col, row).align == HAlign::General || grid.style(col, row).align == HAlign::Left);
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

int GridPainter::overflowEnd(int col, int row) const
{
    if (!m_grid.allowOverflow() || !flowsRight(m_grid, col, row))
        return col;
    double room = m_colWidth(col);
    const double needed = textWidth(col, row);
    int end = col;
    while (room < needed && end < m_grid.maxCols() && m_grid.kind(end + 1, row) == CellKind::Empty) {
        ++end;
        room += m_colWidth(end);
    }
    return end;
}

int GridPainter::overflowSource(int col, int row) const
{
    if (!m_grid.allowOverflow() || m_grid.kind(col, row) != CellKind::Empty)
        return 0;
    int source = col - 1;
    while (source >= 1 && m_grid.kind(source, row) == CellKind::Empty)
        --source;
    if (source < 1 || !flowsRight(m_grid, source, row))
        return 0;
    return overflowEnd(source, row) >= col ? source : 0;
}

void GridPainter::paintCell(QPainter& painter, int col, int row, const QRectF& rect) const
{
    const CellStyle& style = m_grid.style(col, row);
    if (style.background)
        painter.fillRect(rect, *style.background);

    switch (m_grid.kind(col, row)) {
    case CellKind::Empty:
        if (const int source = overflowSource(col, row)) {
            double left = rect.left();
            for (int c = source; c < col; ++c)
                left -= m_colWidth(c);
            double width = 0;
            for (int c = source; c <= overflowEnd(source, row); ++c)
                width += m_colWidth(c);
            paintText(painter, source, row, QRectF(left, rect.top(), width, rect.height()), rect);
        }
        break;
    case CellKind::Text:
    case CellKind::Number: {
        double width = 0;
        for (int c = col; c <= overflowEnd(col, row); ++c)
            width += m_colWidth(c);
        paintText(painter, col, row, QRectF(rect.left(), rect.top(), width, rect.height()), rect);
        break;
    }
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
