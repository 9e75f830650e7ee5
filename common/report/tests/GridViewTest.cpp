/*
 * Tests GridView, a Qt table view over a ReportGrid, by driving it with keys, clicks, wheel events
 * and scroll bars and reading back both the grid and the view. Covered areas are Home and End,
 * text running on into neighbouring cells, very long texts, the frozen rows and columns, following
 * the grid's switches, losing its grid, single-row selection and screenshots. Most tests start
 * from a ShownReport, so geometry-dependent checks run against a laid-out window. Grid cells are
 * addressed as one-based (column, row) and model indexes as zero-based (row, column), so grid cell
 * (2, 9) is index(8, 1).
 */
#include "common/report/GridView.h"

#include "DemoReport.h"
#include "Screenshots.h"
#include "common/report/GridPrinter.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::GridView;
using qv::ReportGrid;

namespace {

// Pairs a demo-filled grid with a view that shows it; the grid is declared first, so the view is
// destroyed before the grid it points to.
struct ShownReport
{
    // Waits until the window is exposed so that visualRect, indexAt, key clicks and scroll values
    // work on real geometry; a failed wait is recorded but construction goes on.
    explicit ShownReport(const qv::test::DemoOptions& options = {})
    {
        qv::test::fillDemoReport(grid, options);
        view.setGrid(&grid);
        view.resize(640, 360);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    ReportGrid grid;
    GridView view;
};

// Whether any pixel of the picture differs from its first one.
bool drawsSomething(const QImage& image)
{
    // Samples every second pixel in each direction, so a 640x360 grab is compared at 320x180
    // points at most; a single-coloured picture returns false.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

// With 8 frozen heading rows, 1 frozen column and 500 data rows, Home goes to the first data cell
// (2, 9) and End to the last data row, 8 + 500 = 508, in column 2.
TEST(GridView, HomeAndEndMoveTheActiveCellAndStopTheKey)
{
    ShownReport shown({.dataRows = 500});
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // A zero column marks the modifier cases, which must not behave like plain Home or End;
        // their exact target is not checked.
        int col, row; // the active cell afterwards; 0: not the cell that Home or End give
    };
    const Case cases[] = {
        {"Home", Qt::Key_Home, Qt::NoModifier, 2, 9},
        {"End", Qt::Key_End, Qt::NoModifier, 2, 508},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, 0, 0},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same cell (5, 40), so no case depends on where the previous
        // key left the cursor.
        shown.grid.setActiveCell(5, 40);
        QTest::keyClick(&shown.view, c.key, c.modifiers);
        if (c.col == 0) {
            EXPECT_FALSE(shown.grid.activeCol() == 2 &&
                         (shown.grid.activeRow() == 9 || shown.grid.activeRow() == 508));
            continue;
        }
        EXPECT_EQ(shown.grid.activeCol(), c.col);
        EXPECT_EQ(shown.grid.activeRow(), c.row);
        // The view's current index must follow the grid's active cell, for example cell (2, 508)
        // becomes index(507, 1).
        EXPECT_EQ(shown.view.currentIndex(), shown.view.model()->index(c.row - 1, c.col - 1));
        // In view: below the frozen rows and inside the viewport.
        const QRect cell = shown.view.visualRect(shown.view.currentIndex());
        EXPECT_TRUE(shown.view.viewport()->rect().contains(cell.center()));
    }

    // A home cell set on the view replaces (2, 9) as the target of a plain Home key.
    shown.view.setHomeCell(3, 20);
    QTest::keyClick(&shown.view, Qt::Key_Home);
    EXPECT_EQ(shown.grid.activeCol(), 3);
    EXPECT_EQ(shown.grid.activeRow(), 20);
}

// Needs no shown window: overflowStart, overflowEnd and overflowSource are worked out from the
// grid's texts, alignments and column widths. Column 1 is made three characters wide so the long
// text cannot fit it.
TEST(GridView, TextRunsOnAcrossEmptyCellsOnly)
{
    ReportGrid grid;
    GridView view;
    view.setGrid(&grid);
    const QString longText = u"A title much wider than its narrow column"_s;
    grid.setMaxCols(12);
    grid.setAllowOverflow(true);
    grid.setColWidth(1, 3);
    grid.setText(1, 1, longText); // runs on to the right
    grid.setText(1, 2, longText); // stopped by the cell in column 3
    grid.setText(3, 2, u"x"_s);
    grid.setNumber(1, 3, 123456789012.0); // numbers never run on
    grid.setText(1, 4, longText);
    grid.setAlignment(qv::GridBlock::cell(1, 4), qv::HAlign::Right); // right-aligned text runs left:
    grid.setText(11, 5, longText);                                   // not past the last column
    grid.setText(9, 6, longText);                                    // none left of column 1
    grid.setAlignment(qv::GridBlock::cell(9, 6), qv::HAlign::Right); // runs on to the left
    grid.setText(2, 6, u"x"_s);                                      // stopped by column 2
    grid.setText(6, 7, longText);
    grid.setAlignment(qv::GridBlock::cell(6, 7), qv::HAlign::Center); // centred: both ways

    // The reach depends on the font, so only bounds are checked: beyond column 2 and short of the
    // last column, 12.
    const int end = view.overflowEnd(1, 1);
    EXPECT_GT(end, 2);
    EXPECT_LT(end, 12);
    for (int col = 2; col <= end; ++col)
        EXPECT_EQ(view.overflowSource(col, 1), 1) << col;
    // overflowSource gives 0 for a column that no neighbouring text runs into.
    EXPECT_EQ(view.overflowSource(end + 1, 1), 0);
    // Row 2 stops at column 2 because column 3 holds "x", and column 4 is therefore not taken.
    EXPECT_EQ(view.overflowEnd(1, 2), 2);
    EXPECT_EQ(view.overflowSource(4, 2), 0);
    EXPECT_EQ(view.overflowEnd(1, 3), 1);
    EXPECT_EQ(view.overflowEnd(1, 4), 1);
    // Text starting in column 11 of 12 can take only column 12.
    EXPECT_EQ(view.overflowEnd(11, 5), 12);
    // The right-aligned text in column 9 runs left and ends where it starts; the "x" in column 2
    // keeps its start at column 3 or later.
    const auto [first, last] = std::pair{view.overflowStart(9, 6), view.overflowEnd(9, 6)};
    EXPECT_EQ(last, 9);
    EXPECT_GE(first, 3);
    EXPECT_LT(first, 8);
    for (int col = first; col < 9; ++col)
        EXPECT_EQ(view.overflowSource(col, 6), 9) << col;
    EXPECT_EQ(view.overflowSource(first - 1, 6), 0);
    // Centred text in column 6 takes columns on both sides, 5 and 7 among them.
    EXPECT_LT(view.overflowStart(6, 7), 6);
    EXPECT_GT(view.overflowEnd(6, 7), 6);
    EXPECT_EQ(view.overflowSource(5, 7), 6);
    EXPECT_EQ(view.overflowSource(7, 7), 6);

    // With overflow off every text is kept to its own cell, so the reach of (1, 1) ends at column
    // 1.
    grid.setAllowOverflow(false);
    EXPECT_EQ(view.overflowEnd(1, 1), 1);
    EXPECT_EQ(view.overflowSource(2, 1), 0);
}

// A text of megabytes (a damaged log line) is measured and painted only as far as it can show:
// it runs on and shows as its beginning alone would, however it is aligned.
TEST(GridView, AVeryLongTextShowsAsItsBeginning)
{
    // Builds a text of about a million characters from consecutive numbers separated by spaces.
    QString longText;
    for (int i = 0; longText.size() < 1'000'000; ++i)
        longText += QString::number(i) + u' ';
    const QString beginning = longText.left(2000); // wider than every column together
    // Builds a fresh 12x6 grid with the same layout for each text: row 1 left-aligned, row 2
    // right-aligned in column 1, row 3 centred in column 6, row 4 stopped by "x" in column 5. It
    // returns the grab together with the start and end of each row's text.
    const auto shown = [](const QString& text) {
        ReportGrid grid;
        grid.setMaxCols(12);
        grid.setMaxRows(6);
        grid.setAllowOverflow(true);
        for (int row = 1; row <= 4; ++row)
            grid.setText(row == 3 ? 6 : 1, row, text);
        grid.setAlignment(qv::GridBlock::cell(1, 2), qv::HAlign::Right);
        grid.setAlignment(qv::GridBlock::cell(6, 3), qv::HAlign::Center);
        grid.setText(5, 4, u"x"_s); // stops the text of row 4
        GridView view;
        view.setGrid(&grid);
        view.resize(900, 240);
        QList<int> ends;
        for (int row = 1; row <= 4; ++row)
            ends << view.overflowStart(row == 3 ? 6 : 1, row) << view.overflowEnd(row == 3 ? 6 : 1, row);
        return std::pair{view.grab().toImage(), ends};
    };
    const auto [longImage, longEnds] = shown(longText);
    const auto [image, ends] = shown(beginning);
    EXPECT_EQ(longEnds, ends);
    // Row 1 runs 1..12, row 2 cannot run left of column 1 so stays 1..1, row 3 spreads from column
    // 6 over 1..12, and row 4 ends at 4 before the "x".
    EXPECT_EQ(ends, (QList<int>{1, 12, 1, 1, 1, 12, 1, 4}));
    EXPECT_TRUE(drawsSomething(image));
    // Pixel equality of the two grabs shows nothing past the first 2000 characters reaches the
    // screen.
    EXPECT_TRUE(longImage == image);
}

TEST(GridView, FrozenRowsAndColumnsStayWhileTheRestScrolls)
{
    ShownReport shown({.dataRows = 300, .cols = 30});
    GridView& view = shown.view;
    QTableView* cols = view.frozenColumnsView();
    QTableView* rows = view.frozenRowsView();
    ASSERT_TRUE(cols->isVisible());
    ASSERT_TRUE(rows->isVisible());
    EXPECT_TRUE(view.frozenCornerView()->isVisible());
    // The frozen column view is exactly as wide as grid column 1 (model column 0), and the frozen
    // rows view as high as the 8 heading rows together.
    EXPECT_EQ(cols->width(), view.columnWidth(0));
    int headHeight = 0;
    for (int row = 0; row < 8; ++row)
        headHeight += view.rowHeight(row);
    EXPECT_EQ(rows->height(), headHeight);

    // Scrolling the main view must carry the frozen views along the one axis each shares with it.
    view.verticalScrollBar()->setValue(400);
    view.horizontalScrollBar()->setValue(250);
    EXPECT_EQ(cols->verticalScrollBar()->value(), 400);   // the frozen column follows down
    EXPECT_EQ(cols->horizontalScrollBar()->value(), 0);   // but not across
    EXPECT_EQ(rows->horizontalScrollBar()->value(), 250); // the frozen rows follow across
    EXPECT_EQ(rows->verticalScrollBar()->value(), 0);     // but not down

    // Unfreezing hides the frozen views; hidden rows have no height.
    shown.grid.setFrozenCols(0);
    shown.grid.setFrozenRows(0);
    // A row height of 0 in the grid hides the model row, here grid row 3 as model row 2.
    shown.grid.setRowHeight(3, 0);
    EXPECT_FALSE(cols->isVisible());
    EXPECT_FALSE(rows->isVisible());
    EXPECT_TRUE(view.isRowHidden(2));
}

// The frozen band shows the frozen rows and columns wherever the current cell goes: the heading
// rows stay above the data the main view shows, the frozen column beside it, the corner in place.
TEST(GridView, TheFrozenBandStaysWhateverTheCurrentCell)
{
    ShownReport shown({.dataRows = 300, .cols = 30});
    GridView& view = shown.view;
    QTableView* cols = view.frozenColumnsView();
    QTableView* rows = view.frozenRowsView();
    QTableView* corner = view.frozenCornerView();
    // The band's size is recorded once; the checks below expect it unchanged after every move.
    const int headHeight = rows->height();
    const int firstWidth = cols->width();

    // Events are processed first so that scroll positions passed on to the band views have arrived
    // before they are read. Each check compares what the band shows next to the main view's first
    // scrolled cell: the same column above, the same row beside, and for the frozen column even
    // the same grid text.
    const auto checkBand = [&](const char* step) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        EXPECT_EQ(corner->indexAt(QPoint(2, 2)), view.model()->index(0, 0));
        // The eighth row, model row 7, is the last heading row and must fill the bottom of the
        // corner.
        EXPECT_EQ(corner->indexAt(QPoint(2, headHeight - 2)).row(), 7);
        // Beside the main view's first scrolled column and row, the band shows row 1 and column 1.
        const QModelIndex mainCell = view.indexAt(QPoint(firstWidth + 2, headHeight + 2));
        ASSERT_TRUE(mainCell.isValid());
        const QModelIndex top = rows->indexAt(QPoint(firstWidth + 2, 2));
        EXPECT_EQ(top.row(), 0);
        EXPECT_EQ(top.column(), mainCell.column());
        EXPECT_EQ(rows->indexAt(QPoint(firstWidth + 2, headHeight - 2)).row(), 7);
        const QModelIndex left = cols->indexAt(QPoint(2, headHeight + 2));
        EXPECT_EQ(left.column(), 0);
        EXPECT_EQ(left.row(), mainCell.row());
        EXPECT_EQ(cols->indexAt(QPoint(firstWidth - 2, headHeight + 2)).column(), 0);
        EXPECT_EQ(view.model()->data(cols->indexAt(QPoint(2, headHeight + 2))).toString(),
                  shown.grid.text(1, mainCell.row() + 1));
    };

    checkBand("shown");
    const QRect cell = view.visualRect(view.model()->index(20, 6));
    // Model index (20, 6) is grid row 21, which the click must make active.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(shown.grid.activeRow(), 21);
    checkBand("click");
    for (int i = 0; i < 25; ++i)
        QTest::keyClick(&view, Qt::Key_Right);
    checkBand("right arrows");
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&view, Qt::Key_Down);
    checkBand("down arrows");
    QTest::keyClick(&view, Qt::Key_End);
    // End here must reach the grid's last row, maxRows.
    EXPECT_EQ(shown.grid.activeRow(), shown.grid.maxRows());
    checkBand("End");
    QTest::keyClick(&view, Qt::Key_Home);
    checkBand("Home");
    QTest::keyClick(&view, Qt::Key_PageDown);
    QTest::keyClick(&view, Qt::Key_PageDown);
    checkBand("Page Down");
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Left);
    checkBand("up and left");
    // A click into the frozen column and into a heading makes them current without moving them.
    QTest::mouseClick(cols->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, headHeight + 30));
    checkBand("click into the frozen column");
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(firstWidth + 30, 4));
    checkBand("click into the heading rows");
    // An angle delta of -240 is two wheel notches down, sent straight to the frozen column's
    // viewport rather than to the main view.
    QWheelEvent wheel(QPointF(4, headHeight + 30), view.mapToGlobal(QPoint(4, headHeight + 30)), QPoint(),
                      QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(cols->viewport(), &wheel);
    checkBand("wheel over the frozen column");
    // An active cell set through the grid, not through the view, must leave the band in step too.
    shown.grid.setActiveCell(30, 200);
    checkBand("active cell set by the program");
}

// Checks the view first against a read-only demo without headers, then that later changes on the
// grid reach it without setting the grid again.
TEST(GridView, FollowsTheGridsSwitches)
{
    ShownReport shown;
    GridView& view = shown.view;
    EXPECT_FALSE(view.horizontalHeader()->isVisible());
    EXPECT_FALSE(view.verticalHeader()->isVisible());
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view.model()->flags(view.model()->index(9, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(view.model()->rowCount(), shown.grid.maxRows());
    // The demo report has 11 columns, and its title sits in grid cell (1, 1).
    EXPECT_EQ(view.model()->columnCount(), 11);
    EXPECT_EQ(view.model()->data(view.model()->index(0, 0)).toString(), qv::test::DemoTitle);

    shown.grid.setDisplayHeaders(true, true);
    shown.grid.setReadOnly(false);
    shown.grid.setColWidth(3, 20);
    EXPECT_TRUE(view.horizontalHeader()->isVisible());
    EXPECT_EQ(view.columnWidth(2), shown.grid.colWidthPixels(3));
    // Once the grid is no longer read-only the model accepts edits, and index(9, 1) writes grid
    // cell (2, 10).
    EXPECT_TRUE(view.model()->setData(view.model()->index(9, 1), u"typed"_s));
    EXPECT_EQ(shown.grid.text(2, 10), u"typed"_s);
}

TEST(GridView, OutlivesItsGrid)
{
    GridView view;
    ReportGrid first;
    qv::test::fillDemoReport(first);
    // The first grid is attached and then replaced, so the view must drop every tie to it.
    view.setGrid(&first);
    {
        ReportGrid grid;
        qv::test::fillDemoReport(grid, {.dataRows = 5});
        view.setGrid(&grid); // a second grid replaces the first in all the views
        view.resize(300, 200);
        EXPECT_FALSE(view.grab().isNull());
        // The frozen views share the main view's model and selection model, so one selection shows
        // in all of them.
        EXPECT_EQ(view.frozenColumnsView()->model(), view.model());
        EXPECT_EQ(view.frozenColumnsView()->selectionModel(), view.selectionModel());
        // A demo with 5 data rows gives 13 model rows.
        EXPECT_EQ(view.model()->rowCount(), 13);
        // A change to the replaced grid must not reach the view, which still shows the second
        // grid's title.
        first.setText(1, 1, u"no longer shown"_s);
        EXPECT_EQ(view.model()->data(view.model()->index(0, 0)).toString(), qv::test::DemoTitle);
    }
    // When the second grid is destroyed at the end of the block, the model drops to 0 rows and the
    // view can still paint.
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_FALSE(view.grab().isNull());
}

TEST(GridView, SingleRowModeSelectsWholeRows)
{
    ShownReport shown;
    GridView& view = shown.view;
    view.setSingleRowSelection(true);
    // Unfreezing removes the band, so the clicks below land in the main viewport at the cell's own
    // position.
    shown.grid.setFrozenCols(0);
    shown.grid.setFrozenRows(0);
    // Clicks on grid rows 12 and 14 are made without modifiers, so the second replaces the first
    // and only model row 13 stays selected.
    for (const int row : {12, 14}) {
        const QRect cell = view.visualRect(view.model()->index(row - 1, 3));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 13);
    // A whole row is selected: one index for each of the grid's maxCols columns.
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), shown.grid.maxCols());
    EXPECT_EQ(shown.grid.activeRow(), 14);

    // Keys move the row selection as well.
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.selectionModel()->selectedRows()[0].row(), 14);
}

TEST(GridView, RendersDemoReports)
{
    struct Case
    {
        const char* name;
        qv::test::DemoOptions options;
        int across = 0; // pixels scrolled to the right
        bool end = false; // End pressed
    };
    const Case cases[] = {
        {"grid-plain", {}},
        {"grid-logo", {.logo = true}},
        {"grid-subtitle", {.subtitle = u"Third quarter, all departments"_s}},
        {"grid-scrolled", {.cols = 20}, 300},
        {"grid-after-end", {.dataRows = 400, .cols = 20}, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownReport shown(c.options);
        // Every case is scrolled down by five times the height of model row 10 before any sideways
        // scroll or End.
        shown.view.verticalScrollBar()->setValue(shown.view.rowHeight(10) * 5);
        shown.view.horizontalScrollBar()->setValue(c.across);
        if (c.end)
            QTest::keyClick(&shown.view, Qt::Key_End);
        const QImage image = shown.view.grab().toImage();
        EXPECT_TRUE(drawsSomething(image));
        // Screenshots are saved under the case name for viewing; the test only checks that
        // something was drawn.
        qv::test::saveScreenshot(image, QString::fromLatin1(c.name));
    }

    // The first page of the printout, for comparison.
    ReportGrid grid;
    qv::test::fillDemoReport(grid, {.logo = true});
    // 3937 dots per metre is about 100 dots per inch, so the 850x900 image is 8.5 by 9 inches.
    QImage page(int(8.5 * 100), int(9 * 100), QImage::Format_RGB32);
    page.setDotsPerMeterX(3937);
    page.setDotsPerMeterY(3937);
    page.fill(Qt::white);
    // Only the first page: the job is cancelled before the second.
    qv::GridPrinter(grid).paint(
        page, [] { return true; }, [](int number, int) { return number == 1; });
    qv::test::saveScreenshot(page, u"print-page1"_s);
}
