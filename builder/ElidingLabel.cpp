/*
 * Draws the label's text on one line, with line breaks turned to spaces and an ellipsis at the end
 * when it is too wide; the size hints ask for only an ellipsis's width and one line's height.
 */
#include "ElidingLabel.h"

#include <QPainter>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace tessaron {

int ElidingLabel::lineHeight() const
{
    const QMargins margins = contentsMargins();
    return fontMetrics().height() + 2 * margin() + margins.top() + margins.bottom();
}

QSize ElidingLabel::sizeHint() const
{
    // Returning the minimum keeps layouts from sizing the label to its text.
    return minimumSizeHint();
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(u"\u2026"_s) + 2 * margin() + margins.left() + margins.right(),
            lineHeight()};
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QString line = text();
    // Replaced before the lone characters, so a CR LF pair becomes one space rather than two.
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
}

} // namespace tessaron
