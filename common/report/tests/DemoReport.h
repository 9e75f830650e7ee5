#pragma once

#include "common/report/ReportGrid.h"

#include <QImage>
#include <QPainter>

namespace qv::test {

using namespace Qt::StringLiterals;

// A report as the log-file reports write it: an optional logo picture in (1, 1), the title in
// narrow column 1 running over the empty cells to its right, a printed-by line or subtitle, four
// heading rows and an empty frozen row in a navy bold head block, then rows of numbers with a time
// caption in the frozen first column. Every cell text is unique, so a printout can be checked for
// each of them.
struct DemoOptions
{
    int dataRows = 60;
    int cols = 11;
    bool logo = false;
    QString subtitle = {};
};

inline QImage demoLogo()
{
    QImage logo(120, 48, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.fillRect(4, 4, 40, 40, QColor(0, 0, 160));
    painter.fillRect(50, 16, 66, 16, QColor(200, 0, 0));
    return logo;
}

inline const QString DemoTitle = u"Minute Detail Analysis for a Whole Working Day"_s;

inline void fillDemoReport(ReportGrid& grid, const DemoOptions& options = {})
{
    ReportGrid::Batch batch(grid);
    grid.reset();
    grid.setDisplayHeaders(false, false);
    grid.setAllowOverflow(true);
    grid.setGridLines(false, false);
    grid.setReadOnly(true);
    grid.setMaxRows(1500);
    grid.setMaxCols(options.cols);
    grid.setColWidth(1, 10);
    int t = 1;
    if (options.logo) {
        grid.setPicture(1, 1, demoLogo());
        grid.setRowHeight(1, std::max(grid.rowHeight(1), grid.contentHeight(1, 1)));
        grid.setColWidth(1, std::max(grid.colWidth(1), grid.contentWidth(1, 1)));
        t = 2;
    }
    grid.setText(1, t, DemoTitle);
    grid.setText(1, t + 1,
                 options.subtitle.isEmpty()
                     ? u"Printed Saturday, December 12, 2026.  User: Ann B. Carter of Acme"_s
                     : options.subtitle);
    const int headEnd = t + 7;
    for (int r = 0; r < 4; ++r) {
        grid.setText(1, t + 3 + r, u"Head %1"_s.arg(r + 1));
        for (int c = 2; c <= options.cols; ++c)
            grid.setText(c, t + 3 + r, u"H%1.%2"_s.arg(r + 1).arg(c));
    }
    grid.setFrozenRows(headEnd);
    for (int i = 0; i < options.dataRows; ++i) {
        const int row = headEnd + 1 + i;
        grid.setText(1, row, u"  8:%1 AM"_s.arg(QString::number(i).rightJustified(2, u'0')));
        for (int c = 2; c <= options.cols; ++c)
            grid.setNumber(c, row, row * 100 + c);
    }
    const GridBlock head{1, 1, options.cols, headEnd};
    grid.setForeground(head, QColor(0, 0, 128));
    grid.setBold(head, true);
    grid.setBackground({1, headEnd + 3, options.cols, headEnd + 3}, QColor(255, 128, 128));
    grid.setMaxRows(headEnd + options.dataRows);
    grid.setFrozenCols(1);
    grid.setActiveCell(1, 4);
}

} // namespace qv::test
