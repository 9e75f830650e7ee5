#include "GridPaint.h"

#include "ReportGrid.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace qv {

namespace {

// Room left of and right of a cell's text, in grid pixels.
constexpr double TextPadding = 2.0;
// A wrapped text is laid out up to this many characters: more than MaxWrappedLines lines of any
// printed width hold.
constexpr qsizetype WrappedText = 8192;
// A text up to this long is measured and drawn whole; a longer one only as far as it can show.
constexpr qsizetype ShortText = 512;

// Which way a cell's content runs on into empty neighbours when it is wider than its column:
// left-aligned content to the right, right-aligned content to the left, centred content both
// ways. Numbers are right-aligned unless set otherwise; pictures never run on.
enum class Flow
{
    None,
    Right,
    Left,
    Both
};

Flow flowOf(const ReportGrid& grid, int col, int row)
{
    const CellKind kind = grid.kind(col, row);
    if (kind != CellKind::Text && kind != CellKind::Number)
        return Flow::None;
    switch (grid.style(col, row).align) {
    case HAlign::General:
        return kind == CellKind::Number ? Flow::Left : Flow::Right;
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

double GridPainter::gridWidth() const
{
    if (m_gridWidth < 0) {
        m_gridWidth = 0;
        for (int c = 1; c <= m_grid.maxCols(); ++c)
            m_gridWidth += m_colWidth(c);
    }
    return m_gridWidth;
}

// A text is cut where it leaves the widest span it could take, all the columns of the grid, so a
// long one (a damaged log line of megabytes) costs what shows of it, not its whole length: its
// beginning is measured in growing pieces until it is wider than the grid.
QStringView GridPainter::shownText(const QFontMetricsF& metrics, QStringView text) const
{
    if (text.size() <= ShortText)
        return text;
    const double widest = gridWidth() + 2 * TextPadding * m_scale;
    for (qsizetype length = ShortText; length < text.size(); length *= 2) {
        const QStringView piece = text.left(length);
        if (metrics.horizontalAdvance(piece.toString()) > widest)
            return piece;
    }
    return text;
}

double GridPainter::textWidth(int col, int row) const
{
    const QFontMetricsF metrics(cellFont(m_grid.style(col, row)), m_device);
    if (m_grid.kind(col, row) == CellKind::Number)
        return metrics.horizontalAdvance(m_grid.text(col, row)) + 2 * TextPadding * m_scale;
    const QStringView text = shownText(metrics, m_grid.textView(col, row));
    return metrics.horizontalAdvance(text.toString()) + 2 * TextPadding * m_scale;
}

// The nearest cell beside col (step -1: to its left, +1: to its right) that holds something, or 0.
int GridPainter::nearestFilled(int col, int row, int step) const
{
    for (int c = col + step; c >= 1 && c <= m_grid.maxCols(); c += step) {
        if (m_grid.kind(c, row) != CellKind::Empty)
            return c;
    }
    return 0;
}

std::pair<int, int> GridPainter::grownSpan(int col, int row, bool yieldToOthers) const
{
    const Flow flow = m_grid.allowOverflow() ? flowOf(m_grid, col, row) : Flow::None;
    const double needed = textWidth(col, row);
    double room = m_colWidth(col);
    if (flow == Flow::None || room >= needed)
        return {col, col};
    const bool number = m_grid.kind(col, row) == CellKind::Number;
    // A number takes an empty neighbour only when no other cell's content runs into it, so that
    // a text and a number never share a cell.
    const auto free = [&](int c, int step) {
        if (m_grid.kind(c, row) != CellKind::Empty)
            return false;
        if (!number || !yieldToOthers)
            return true;
        const int other = nearestFilled(c, row, step);
        if (other == 0)
            return true;
        const auto [first, last] = grownSpan(other, row, false);
        return step < 0 ? last < c : first > c;
    };
    int first = col;
    int last = col;
    while (room < needed) {
        bool grew = false;
        if ((flow == Flow::Right || flow == Flow::Both) && last < m_grid.maxCols() && free(last + 1, +1)) {
            room += m_colWidth(++last);
            grew = true;
        }
        if (room >= needed)
            break;
        if ((flow == Flow::Left || flow == Flow::Both) && first > 1 && free(first - 1, -1)) {
            room += m_colWidth(--first);
            grew = true;
        }
        if (!grew)
            break;
    }
    // A number that does not fit whole even so keeps to its own cell, which shows it as "#".
    if (number && room < needed)
        return {col, col};
    return {first, last};
}

std::pair<int, int> GridPainter::overflowSpan(int col, int row) const
{
    return grownSpan(col, row, true);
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
    const bool number = m_grid.kind(col, row) == CellKind::Number;
    const QFont font = cellFont(style);
    const double padding = TextPadding * m_scale;
    if (const QStringList lines = wrapped(col, row); !lines.isEmpty()) {
        // A line each of the row's lines, from its top.
        const double lineHeight = textRect.height() / double(lines.size());
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        painter.setFont(font);
        painter.setPen(style.foreground.value_or(Qt::black));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRectF line(textRect.left() + padding, textRect.top() + double(i) * lineHeight,
                              textRect.width() - 2 * padding, lineHeight);
            painter.drawText(line, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, lines[i]);
        }
        painter.restore();
        return;
    }
    QString text = number ? m_grid.text(col, row)
                          : shownText(QFontMetricsF(font, m_device), m_grid.textView(col, row)).toString();
    if (text.isEmpty())
        return;
    Qt::Alignment align = Qt::AlignVCenter;
    switch (style.align) {
    case HAlign::General:
        align |= number ? Qt::AlignRight : Qt::AlignLeft;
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
    if (textRect.width() < textWidth(col, row)) {
        if (number) {
            // Never a part of a number: the cell is filled with "#" instead, as spreadsheets do.
            const QFontMetricsF metrics(font, m_device);
            const double room = textRect.width() - 2 * padding;
            const int hashes = std::max(1, int(room / metrics.horizontalAdvance(u'#')));
            text = QString(hashes, u'#');
        } else {
            // A text cut short keeps its beginning.
            align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
        }
    }
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(style.foreground.value_or(Qt::black));
    painter.drawText(textRect.adjusted(padding, 0, -padding, 0), int(align) | Qt::TextSingleLine, text);
    painter.restore();
}

QStringList GridPainter::wrapped(int col, int row) const
{
    if (!m_wrap || m_grid.kind(col, row) != CellKind::Text || !m_grid.allowOverflow() ||
        flowOf(m_grid, col, row) != Flow::Right)
        return {};
    const auto [first, last] = overflowSpan(col, row);
    if (last != m_grid.maxCols())
        return {};
    double width = 0;
    for (int c = first; c <= last; ++c)
        width += m_colWidth(c);
    if (width >= textWidth(col, row))
        return {};
    const QString text = m_grid.textView(col, row).left(WrappedText).toString();
    QTextLayout layout(text, cellFont(m_grid.style(col, row)), m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < MaxWrappedLines;
         line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width - 2 * TextPadding * m_scale));
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.size() > 1 ? lines : QStringList();
}

int GridPainter::wrappedLines(int col, int row) const
{
    return std::max<int>(1, int(wrapped(col, row).size()));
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
