#include "common/report/GridPaint.h"
#include "common/report/GridView.h"
#include "common/report/ReportGrid.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::ReportGrid;

namespace {

// A text in a column of the width a report gives it, with its neighbours filled so that it
// cannot run on into them; row 1 plain, row 2 bold.
struct Column
{
    QString text;
    double width; // in character units
    qv::HAlign align;
};

void fill(ReportGrid& grid, const Column& c)
{
    grid.setMaxCols(3);
    grid.setMaxRows(2);
    grid.setAllowOverflow(true);
    grid.setColWidth(2, c.width);
    for (int row = 1; row <= 2; ++row) {
        grid.setText(1, row, u"|"_s);
        grid.setText(2, row, c.text);
        grid.setText(3, row, u"|"_s);
    }
    grid.setAlignment({2, 1, 2, 2}, c.align);
    grid.setBold(qv::GridBlock::cell(2, 2), true);
}

// How much room a cell's text needs on a device: its advance in the cell's font there, and the
// two grid pixels the cell keeps free on either side.
double needed(const qv::GridPainter& cells, const ReportGrid& grid, int row, QPaintDevice* device, double scale)
{
    const QFontMetricsF metrics(cells.cellFont(grid.style(2, row)), device);
    return metrics.horizontalAdvance(grid.text(2, row)) + 4 * scale;
}

} // namespace

// The headings and dates the reports set in their narrowest columns were cut in the proportional
// font ("7 Dec 202", "Wednesda", "Miscellaneo", "26-11-25, Wednesd"): each now shows whole in the
// width its report gives it, plain and bold, on screen and on paper.
TEST(CharacterUnit, HeadingsAndDatesShowWholeInTheirColumnsOnScreenAndOnPaper)
{
    const Column columns[] = {
        {u"7 Dec 2026"_s, 9, qv::HAlign::General},          // a day heading of the comparison
        {u"27 Dec 2026"_s, 9, qv::HAlign::General},         // with a two-digit day
        {u"28 May 2026"_s, 9, qv::HAlign::General},         // and the widest month
        {u"Wednesday"_s, 9, qv::HAlign::General},           // the longest weekday
        {u"Wednesday,"_s, 9, qv::HAlign::General},          // as the long date gives it
        {u"Miscellaneous"_s, 10, qv::HAlign::Right},        // the comparison's group label
        {u"26-11-25, Wednesday"_s, 16, qv::HAlign::General}, // the verifier's day label
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::temp().filePath(u"character-unit.pdf"_s));
    for (const Column& c : columns) {
        SCOPED_TRACE(c.text.toStdString());
        ReportGrid grid;
        fill(grid, c);

        qv::GridView view;
        view.setGrid(&grid);
        view.resize(640, 120);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const double screenScale = view.logicalDpiX() / 96.0;
        const qv::GridPainter screen = view.cellPainter();
        const double onScreen = view.columnWidth(1);

        const double paperScale = printer.logicalDpiX() / 96.0;
        const qv::GridPainter paper(grid, &printer, paperScale,
                                    [&](int col) { return grid.colWidthPixels(col) * paperScale; });
        const double onPaper = grid.colWidthPixels(2) * paperScale;

        for (int row = 1; row <= 2; ++row) {
            SCOPED_TRACE(row == 1 ? "plain" : "bold");
            EXPECT_LE(needed(screen, grid, row, view.viewport(), screenScale), onScreen);
            EXPECT_LE(needed(paper, grid, row, &printer, paperScale), onPaper);
        }
    }
}
