/*
 * Tests ReportGrid, the spreadsheet-like model behind report output. It covers cell text and
 * kinds, growing and shrinking the sheet, number formats, block styles, edit lengths, clearing,
 * sorting, signal batching, reset, content sizes, and copying or swapping. The last test builds
 * the same grid two ways with fillDays: cell by cell, or from a GridLineSource or GridRowSource.
 * It then changes both grids alike, and expectSameGrid checks that they match cell by cell, in the
 * comma-separated export and in the bytes saveGrid writes.
 */
#include "common/report/ReportGrid.h"

#include "common/report/GridExport.h"
#include "common/report/GridFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::CellKind;
using qv::GridBlock;
using qv::ReportGrid;

namespace {

// Collects the texts of one column from row to row2 inclusive, so a whole run can be compared with
// one QStringList; empty cells give empty strings.
QStringList column(const ReportGrid& grid, int col, int row, int row2)
{
    QStringList out;
    for (int r = row; r <= row2; ++r)
        out << grid.text(col, r);
    return out;
}

} // namespace

TEST(ReportGridTest, TextIsKeptWholeAndRewritable)
{
    ReportGrid grid;
    grid.setMaxRows(20);
    grid.setMaxCols(5);
    // A 250-character text must come back whole, not cut to a shorter length.
    const QString long250(250, u'x');
    grid.setText(1, 1, long250);
    grid.setText(2, 1, u"short"_s);
    // The repeated rewrites of column 3 check that replacing one cell's text leaves the texts
    // beside it untouched.
    for (int i = 0; i < 200; ++i) // rewriting one cell many times must not disturb its neighbours
        grid.setText(3, 1, u"value %1"_s.arg(i));
    // Writing an empty text turns the cell back to Empty, as checked below, rather than leaving a
    // text cell with no characters.
    grid.setText(2, 1, QString());

    EXPECT_EQ(grid.text(1, 1), long250);
    EXPECT_EQ(grid.text(3, 1), u"value 199"_s);
    EXPECT_EQ(grid.kind(2, 1), CellKind::Empty);
    EXPECT_EQ(grid.text(4, 1), QString());
    // Column 0 and row 99 lie outside the 5-by-20 sheet; reading there gives an empty text instead
    // of failing.
    EXPECT_EQ(grid.text(0, 1), QString());
    EXPECT_EQ(grid.text(1, 99), QString());
}

TEST(ReportGridTest, WritingOutsideTheSheetExtendsItAndShrinkingDropsCells)
{
    ReportGrid grid;
    grid.setMaxRows(10);
    grid.setMaxCols(4);
    // Writing at column 6, row 12 of a 4-by-10 sheet grows both limits to exactly that cell.
    grid.setText(6, 12, u"far"_s);
    EXPECT_EQ(grid.maxCols(), 6);
    EXPECT_EQ(grid.maxRows(), 12);

    grid.setText(2, 2, u"kept"_s);
    grid.setPicture(3, 12, QImage(4, 4, QImage::Format_RGB32));
    // Shrinking to 11 rows and 5 columns drops the picture on row 12 and the text at (6, 12);
    // growing back afterwards shows them gone, not hidden.
    grid.setMaxRows(11);
    grid.setMaxCols(5);
    EXPECT_EQ(grid.text(2, 2), u"kept"_s);
    EXPECT_EQ(grid.kind(3, 12), CellKind::Empty);
    EXPECT_TRUE(grid.picture(3, 12).isNull());
    grid.setMaxRows(12);
    grid.setMaxCols(6);
    EXPECT_EQ(grid.text(6, 12), QString()); // dropped, not hidden
}

TEST(ReportGridTest, NumberCellsShowTheirFormat)
{
    struct Case
    {
        double value;
        int decimals;
        bool thousands;
        QString shown;
    };
    // A decimals value of -1 shows the number as it is, as with 1234.5 and 0.25. The thousands
    // flag adds commas only from four digits on, as with 999. -0.001 rounded to two decimals shows
    // "0.00", with no minus sign.
    const Case cases[] = {
        {1234.5, -1, false, u"1234.5"_s},  {1234567.891, 2, true, u"1,234,567.89"_s},
        {1234, 0, true, u"1,234"_s},       {-1234.5, 2, true, u"-1,234.50"_s},
        {999, 0, true, u"999"_s},          {-0.001, 2, false, u"0.00"_s},
        {12, 2, false, u"12.00"_s},        {0, -1, false, u"0"_s},
        {-123456, 0, true, u"-123,456"_s}, {0.25, -1, true, u"0.25"_s},
    };
    for (const Case& c : cases) {
        ReportGrid grid;
        // The format is set on the still empty cell and applies once the number arrives; number()
        // then returns the exact value, not the rounded text.
        grid.setNumberFormat(GridBlock::cell(2, 3), c.decimals, c.thousands);
        grid.setNumber(2, 3, c.value);
        EXPECT_EQ(grid.text(2, 3), c.shown) << c.value;
        EXPECT_EQ(grid.kind(2, 3), CellKind::Number);
        EXPECT_EQ(grid.number(2, 3), c.value);
    }
}

TEST(ReportGridTest, BlockStylesChangeOnePropertyAndShareStyles)
{
    ReportGrid grid;
    grid.setMaxCols(23);
    grid.setMaxRows(1500);
    grid.setBold({1, 1, 3, 2}, true);
    // Cell (1, 1) gets bold and foreground from two different blocks. It keeps the General
    // alignment because the Right block starts at column 3, showing that each setter changes only
    // its own property.
    grid.setForeground({1, 1, grid.maxCols(), 8}, QColor(0, 0, 128));
    grid.setBackground(GridBlock::cell(2, 2), QColor(255, 128, 128));
    grid.setAlignment({3, 1, 23, 1500}, qv::HAlign::Right);
    grid.setBorders({2, 4, 5, 4}, qv::BorderBottom, QColor(0, 0, 255));
    grid.setUnderline({1, 8, 23, 8}, true);

    const qv::CellStyle& corner = grid.style(1, 1);
    EXPECT_TRUE(corner.bold);
    EXPECT_EQ(corner.foreground, QColor(0, 0, 128));
    EXPECT_EQ(corner.align, qv::HAlign::General);
    EXPECT_TRUE(grid.style(2, 2).bold);
    EXPECT_EQ(grid.style(2, 2).background, QColor(255, 128, 128));
    EXPECT_FALSE(grid.style(2, 1).background.has_value());
    EXPECT_FALSE(grid.style(4, 1).bold);
    EXPECT_EQ(grid.style(23, 8).foreground, QColor(0, 0, 128));
    EXPECT_TRUE(grid.style(23, 8).underline);
    EXPECT_FALSE(grid.style(1, 9).foreground.has_value());
    EXPECT_EQ(grid.style(23, 1500).align, qv::HAlign::Right);
    // The bottom border block spans columns 2 to 5 of row 4, so column 6 keeps no border.
    EXPECT_EQ(grid.style(5, 4).borders, qv::BorderBottom);
    EXPECT_EQ(grid.style(5, 4).borderColour, QColor(0, 0, 255));
    EXPECT_EQ(grid.style(6, 4).borders, qv::BorderNone);

    // A style set on a cell stays when its content changes.
    grid.setText(1, 1, u"Title"_s);
    grid.setNumber(2, 2, 5);
    EXPECT_TRUE(grid.style(1, 1).bold);
    EXPECT_EQ(grid.style(2, 2).background, QColor(255, 128, 128));
    // A block beyond the sheet is clipped to it.
    grid.setBold({20, 1499, 40, 1600}, true);
    // Unlike writing a cell, a style block reaching past the 23-by-1500 sheet is clipped and does
    // not grow it.
    EXPECT_EQ(grid.maxCols(), 23);
    EXPECT_EQ(grid.maxRows(), 1500);
}

TEST(ReportGridTest, EditLengthIsAPropertyThatNeverCutsText)
{
    ReportGrid grid;
    grid.setDefaultEditLength(200);
    // The cell's own edit length of 90 overrides the default of 200; a 150-character text is still
    // stored whole.
    grid.setEditLength(GridBlock::cell(1, 5), 90);
    grid.setText(1, 5, QString(150, u'c'));
    EXPECT_EQ(grid.editLength(1, 5), 90);
    EXPECT_EQ(grid.editLength(1, 6), 200);
    EXPECT_EQ(grid.text(1, 5).size(), 150);
}

TEST(ReportGridTest, ClearBlockEmptiesDataAndOptionallyStyles)
{
    ReportGrid grid;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            grid.setText(c, r, u"%1/%2"_s.arg(c).arg(r));
    grid.setPicture(2, 2, QImage(3, 3, QImage::Format_RGB32));
    grid.setBold({1, 1, 3, 3}, true);

    // The block covers columns 2 and 3 of rows 1 and 2, so (2, 3) and column 1 keep their texts.
    // By default the picture goes but the bold style stays.
    grid.clearBlock({2, 1, 3, 2});
    EXPECT_EQ(column(grid, 2, 1, 3), (QStringList{u""_s, u""_s, u"2/3"_s}));
    EXPECT_EQ(grid.text(1, 1), u"1/1"_s);
    EXPECT_TRUE(grid.picture(2, 2).isNull());
    EXPECT_TRUE(grid.style(2, 2).bold);

    // With false as the second argument the styles in the block are cleared as well.
    grid.clearBlock({1, 3, 3, 3}, false);
    EXPECT_EQ(grid.text(1, 3), QString());
    EXPECT_FALSE(grid.style(1, 3).bold);
}

TEST(ReportGridTest, SortRowsByOneKeyColumn)
{
    // The expected orders read from the cases: ascending puts numbers first (-10, then the two 2s
    // in their old order, then 12), then texts compared without case, then the empty key last.
    // Descending reverses texts and numbers, but tied rows keep their old order and the empty key
    // stays last.
    struct Case
    {
        const char* name;
        qv::SortOrder order;
        QStringList expectNames;
    };
    // Column 2 names, column 3 the key: numbers, texts, ties and an empty key.
    const Case cases[] = {
        {"ascending",
         qv::SortOrder::Ascending,
         {u"ten"_s, u"twoA"_s, u"twoB"_s, u"twelve"_s, u"apple"_s, u"Banana"_s, u"none"_s}},
        {"descending",
         qv::SortOrder::Descending,
         {u"Banana"_s, u"apple"_s, u"twelve"_s, u"twoA"_s, u"twoB"_s, u"ten"_s, u"none"_s}},
    };
    for (const Case& c : cases) {
        ReportGrid grid;
        grid.setMaxCols(4);
        grid.setText(2, 1, u"head"_s);
        const struct
        {
            QString name;
            std::optional<double> value;
            QString text;
        } rows[] = {{u"twelve"_s, 12, {}}, {u"twoA"_s, 2, {}},
                    {u"none"_s, {}, {}},   {u"Banana"_s, {}, u"banana"_s},
                    {u"ten"_s, -10, {}},   {u"apple"_s, {}, u"Apple"_s},
                    {u"twoB"_s, 2, {}}};
        int r = 2;
        for (const auto& row : rows) {
            grid.setText(2, r, row.name);
            if (row.value)
                grid.setNumber(3, r, *row.value);
            else
                grid.setText(3, r, row.text);
            ++r;
        }
        grid.setBackground(GridBlock::cell(2, 2), Qt::yellow); // travels with "twelve"
        grid.setText(4, 2, u"outside"_s);                      // column 4 is not in the block

        // Only columns 2 and 3 of rows 2 to 8 move: the header on row 1 and the text in column 4
        // stay where they were.
        grid.sortRows({2, 2, 3, 8}, 3, c.order);

        EXPECT_EQ(column(grid, 2, 2, 8), c.expectNames) << c.name;
        EXPECT_EQ(grid.text(2, 1), u"head"_s);
        EXPECT_EQ(grid.text(4, 2), u"outside"_s);
        // indexOf counts from 0 while the column list starts at row 1, hence the + 1.
        const int twelve = int(column(grid, 2, 1, 8).indexOf(u"twelve"_s)) + 1;
        EXPECT_EQ(grid.style(2, twelve).background, QColor(Qt::yellow)) << c.name;
        EXPECT_EQ(grid.number(3, twelve), 12.0);
    }
}

TEST(ReportGridTest, BatchSuppressesSignalsAndReportsOnceWhenClosed)
{
    ReportGrid grid;
    QSignalSpy cells(&grid, &ReportGrid::cellsChanged);
    QSignalSpy layout(&grid, &ReportGrid::layoutChanged);
    QSignalSpy whole(&grid, &ReportGrid::gridChanged);

    grid.setText(1, 1, u"a"_s);
    EXPECT_EQ(cells.count(), 1);
    {
        // Batches nest. Only closing the outermost sends one gridChanged; the batched changes send
        // no cellsChanged or layoutChanged, not even the column width change.
        ReportGrid::Batch outer(grid);
        {
            ReportGrid::Batch inner(grid);
            grid.setText(2, 2, u"b"_s);
            grid.setColWidth(1, 10);
        }
        EXPECT_TRUE(grid.batched());
        EXPECT_EQ(whole.count(), 0);
        grid.setBold({1, 1, 2, 2}, true);
    }
    EXPECT_FALSE(grid.batched());
    EXPECT_EQ(cells.count(), 1);
    EXPECT_EQ(layout.count(), 0);
    EXPECT_EQ(whole.count(), 1);

    { // a batch without changes sends nothing
        ReportGrid::Batch quiet(grid);
    }
    EXPECT_EQ(whole.count(), 1);
}

TEST(ReportGridTest, ResetGoesBackToDefaults)
{
    ReportGrid grid;
    grid.setText(1, 1, u"x"_s);
    grid.setPicture(2, 1, QImage(2, 2, QImage::Format_RGB32));
    grid.setBold(GridBlock::cell(1, 1), true);
    grid.setColWidth(1, 30);
    grid.setRowHeight(1, 0);
    grid.setFrozenRows(3);
    grid.setFrozenCols(1);
    grid.setGridLines(false, false);
    grid.setMaxRows(1500);

    // Reset clears data, pictures, styles, sizes, frozen panes and grid lines, and sets the row
    // limit back to 500 after it was raised to 1500.
    grid.reset();
    EXPECT_EQ(grid.usedRows(), 0);
    EXPECT_TRUE(grid.picture(2, 1).isNull());
    EXPECT_FALSE(grid.style(1, 1).bold);
    EXPECT_EQ(grid.colWidth(1), ReportGrid::DefaultColWidth);
    EXPECT_EQ(grid.rowHeight(1), grid.defaultRowHeight());
    EXPECT_EQ(grid.frozenRows(), 0);
    EXPECT_EQ(grid.frozenCols(), 0);
    EXPECT_TRUE(grid.gridLinesHoriz());
    EXPECT_EQ(grid.maxRows(), 500);
}

TEST(ReportGridTest, ContentSizeOfPicturesAndTexts)
{
    ReportGrid grid;
    grid.setPicture(1, 1, QImage(140, 64, QImage::Format_RGB32));
    // The height is in points: 64 pixels × 72 / 96 = 48. The width is in characters: 140 pixels
    // divided by the character width.
    EXPECT_DOUBLE_EQ(grid.contentHeight(1, 1), 48.0); // 64 pixels at 96 dpi
    EXPECT_DOUBLE_EQ(grid.contentWidth(1, 1), 140.0 / grid.charWidthPixels());

    grid.setText(1, 2, u"A title"_s);
    grid.setText(1, 3, u"A title that is a good deal longer"_s);
    EXPECT_GT(grid.contentWidth(1, 3), grid.contentWidth(1, 2));
    EXPECT_GT(grid.contentHeight(1, 2), 0.0);
    EXPECT_EQ(grid.contentWidth(5, 5), 0.0);

    grid.setRowHeight(4, 0); // a hidden row
    EXPECT_EQ(grid.rowHeightPixels(4), 0);
    grid.setColWidth(2, 10);
    // A width of 10 characters becomes 10 × charWidthPixels, rounded to whole pixels.
    EXPECT_EQ(grid.colWidthPixels(2), qRound(10 * grid.charWidthPixels()));
}

TEST(ReportGridTest, CopyAndSwapCarryEverything)
{
    ReportGrid a;
    a.setText(3, 4, u"x"_s);
    a.setNumberFormat(GridBlock::cell(1, 1), 2, true);
    a.setNumber(1, 1, 1234);
    a.setFrozenCols(2);
    ReportGrid b;
    b.setText(1, 1, u"other"_s);

    ReportGrid copy;
    // The copy carries the number format too, so 1234 still shows as "1,234.00".
    copy.copyFrom(a);
    EXPECT_EQ(copy.text(3, 4), u"x"_s);
    EXPECT_EQ(copy.text(1, 1), u"1,234.00"_s);
    EXPECT_EQ(copy.frozenCols(), 2);

    a.swapContent(b);
    EXPECT_EQ(a.text(1, 1), u"other"_s);
    EXPECT_EQ(b.text(3, 4), u"x"_s);
}

namespace {

// A line source over a fixed list; line(index) returns the list entry at that index.
class CountedLines final : public qv::GridLineSource
{
public:
    explicit CountedLines(QStringList lines) : m_lines(std::move(lines)) {}
    QString line(int index) const override { return m_lines.at(index); }

private:
    QStringList m_lines;
};

// Rows of two columns: a mark and a line.
class CountedRows final : public qv::GridRowSource
{
public:
    explicit CountedRows(QList<QStringList> rows) : m_rows(std::move(rows)) {}
    int columns() const override { return 2; }
    QStringList row(int index) const override { return m_rows.at(index); }

private:
    QList<QStringList> m_rows;
};

enum class Fill
{
    Cells, // every cell written
    Lines, // the lines after a day's first from a line source
    Rows,  // the marks and lines after a day's first from a row source
};

// A day row, then its lines in column 4: the first on the day's row, the others either written
// cell by cell or shown from a source. With marks, every other line after the first has a mark
// in column 3, and the last an empty line beside an empty mark.
void fillDays(ReportGrid& grid, Fill fill, bool marks)
{
    grid.setMaxCols(11);
    grid.setText(1, 1, u"title"_s);
    // Day d has 2d lines, so the day rows fall on rows 3, 5 and 9, the runs end on rows 4, 8 and
    // 14, and "end" lands on row 15.
    int row = 3;
    for (int day = 1; day <= 3; ++day) {
        QList<QStringList> rows;
        for (int i = 0; i < day * 2; ++i)
            rows.append({marks && i % 2 ? u"m%1"_s.arg(i) : QString(), u"day %1 line %2"_s.arg(day).arg(i)});
        // The second line of each day is empty; in the cell-by-cell branch that cell stays
        // unwritten, and the source must read the same.
        rows[1][1] = QString(); // an empty line still takes its row
        if (marks && day == 3)
            rows.last() = {QString(), QString()};
        grid.setText(2, row, u"day %1"_s.arg(day));
        grid.setText(4, row, rows.first().at(1));
        QStringList lines;
        for (const QStringList& r : rows)
            lines << r.at(1);
        if (fill == Fill::Lines)
            grid.appendLines(4, std::make_shared<CountedLines>(lines), 1, int(lines.size()) - 1);
        else if (fill == Fill::Rows)
            grid.appendRows(3, std::make_shared<CountedRows>(rows), 1, int(rows.size()) - 1);
        else
            for (int i = 1; i < rows.size(); ++i) {
                // Empty marks are never written here, so a source's empty mark must read like a
                // cell that was never set.
                if (!rows.at(i).at(0).isEmpty())
                    grid.setText(3, row + i, rows.at(i).at(0));
                grid.setText(4, row + i, rows.at(i).at(1));
            }
        row += int(rows.size());
    }
    grid.setText(1, row, u"end"_s);
    // These styles cross the day rows and source runs, so that cells from a source also carry
    // styles set over them.
    grid.setForeground({1, 3, 2, row}, Qt::darkBlue);
    grid.setBold({1, 4, 4, 5}, true);
}

// The file is read while the temporary folder still exists; the folder and file are removed when
// dir goes out of scope on return.
QByteArray savedBytes(const ReportGrid& grid)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"grid.qvg"_s);
    EXPECT_TRUE(qv::saveGrid(grid, path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void expectSameGrid(const ReportGrid& lines, const ReportGrid& cells)
{
    ASSERT_EQ(lines.usedRows(), cells.usedRows());
    ASSERT_EQ(lines.maxRows(), cells.maxRows());
    // Going one row past usedRows also checks that the row after the data is empty in both grids.
    for (int row = 1; row <= cells.usedRows() + 1; ++row) {
        EXPECT_EQ(lines.usedCols(row), cells.usedCols(row)) << row;
        for (int col = 1; col <= cells.maxCols(); ++col) {
            EXPECT_EQ(lines.kind(col, row), cells.kind(col, row)) << col << "," << row;
            EXPECT_EQ(lines.text(col, row), cells.text(col, row)) << col << "," << row;
            EXPECT_EQ(lines.textView(col, row), cells.textView(col, row)) << col << "," << row;
            EXPECT_TRUE(lines.style(col, row) == cells.style(col, row)) << col << "," << row;
        }
    }
    EXPECT_EQ(qv::exportGridBytes(lines, u','), qv::exportGridBytes(cells, u','));
    EXPECT_EQ(savedBytes(lines), savedBytes(cells));
}

} // namespace

// Rows shown from a line source or a row source read, export and save exactly like rows written
// cell by cell, also after the changes that cut through them.
TEST(ReportGridTest, LinesFromASourceReadLikeWrittenRows)
{
    const std::vector<std::pair<const char*, std::function<void(ReportGrid&)>>> changes{
        {"as filled", [](ReportGrid&) {}},
        {"a style across part of a run",
         [](ReportGrid& g) {
             // Rows 7 to 9 cover the end of day 2's run and day 3's row, so the style cuts across
             // a run boundary.
             g.setBackground({3, 7, 5, 9}, Qt::yellow);
         }},
        {"a text written into a run", [](ReportGrid& g) { g.setText(6, 8, u"note"_s); }},
        {"a run's line rewritten", [](ReportGrid& g) { g.setText(4, 10, u"new"_s); }},
        {"a run's mark rewritten", [](ReportGrid& g) { g.setText(3, 8, u"new"_s); }},
        {"cells cleared across runs",
         [](ReportGrid& g) {
             // Column 4 of rows 5 to 8 is day 2's row and its three following lines; false clears
             // their styles too.
             g.clearBlock({4, 5, 4, 8}, false);
         }},
        {"rows cut inside a run", [](ReportGrid& g) { g.setMaxRows(9); }},
        {"columns cut before the lines", [](ReportGrid& g) { g.setMaxCols(3); }},
        {"columns cut before the marks", [](ReportGrid& g) { g.setMaxCols(2); }},
        {"rows sorted",
         [](ReportGrid& g) {
             // Sorts all eleven columns of rows 3 to 14 by the line column, moving source-backed
             // rows among written ones.
             g.sortRows({1, 3, 11, 14}, 4, qv::SortOrder::Descending);
         }},
        {"rows added after", [](ReportGrid& g) { g.setNumber(3, 20, 1.5); }},
    };
    const struct
    {
        const char* name;
        Fill fill;
        bool marks;
    } sources[] = {
        {"lines", Fill::Lines, false}, {"rows", Fill::Rows, true}, {"rows of one column", Fill::Rows, false}};
    for (const auto& source : sources) {
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(std::string(source.name) + ": " + name);
            ReportGrid lines;
            ReportGrid cells;
            fillDays(lines, source.fill, source.marks);
            fillDays(cells, Fill::Cells, source.marks);
            change(lines);
            change(cells);
            expectSameGrid(lines, cells);
            ReportGrid copy;
            // A copy must carry the rows shown from sources and read like the written grid as
            // well.
            copy.copyFrom(lines);
            expectSameGrid(copy, cells);
        }
    }
}
