#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

// Horizontal alignment of a cell's content. General puts text to the left and numbers to the right.
enum class HAlign : std::uint8_t
{
    General,
    Left,
    Center,
    Right
};

// Sides of a cell that carry a thin solid line.
enum BorderSide : std::uint8_t
{
    BorderNone = 0,
    BorderLeft = 1,
    BorderTop = 2,
    BorderRight = 4,
    BorderBottom = 8
};

// Where a picture sits in its cell; the picture always keeps its proportions and starts at the top.
enum class PictureAlign : std::uint8_t
{
    Left,
    Center
};

enum class SortOrder : std::uint8_t
{
    Ascending,
    Descending
};

// What a cell holds.
enum class CellKind : std::uint8_t
{
    Empty,
    Text,
    Number,
    Picture
};

// The look of a cell. An unset colour means the grid's default (black text, no fill).
struct CellStyle
{
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    bool bold = false;
    bool underline = false;
    HAlign align = HAlign::General;
    std::uint8_t borders = BorderNone; // BorderSide flags
    QColor borderColour = Qt::black;
    // How a number cell shows its value: decimals < 0 is the shortest exact form.
    std::int8_t decimals = -1;
    bool thousands = false;
    // The longest text a user may type into the cell; 0 means the grid's default. Text that a
    // program writes is always kept whole.
    int editLength = 0;

    bool operator==(const CellStyle&) const = default;
};

size_t qHash(const CellStyle& style, size_t seed = 0);

// A block of cells, 1-based and inclusive: columns col..col2, rows row..row2.
struct GridBlock
{
    int col = 1;
    int row = 1;
    int col2 = 1;
    int row2 = 1;

    // The single cell (col, row).
    static GridBlock cell(int col, int row) { return {col, row, col, row}; }
};

// Rows a grid shows without holding their texts: a report of millions of rows keeps only where
// to find them, and each row is fetched when a view, printer or export reads one of its cells.
class GridRowSource
{
public:
    virtual ~GridRowSource() = default;
    // The columns each row fills, from the column the rows are shown at.
    virtual int columns() const = 0;
    // The texts of the row at index (from 0), one for each of its columns (missing ones are
    // empty); called on the grid's thread.
    virtual QStringList row(int index) const = 0;
};

// Lines a grid shows in one column, each fetched when read.
class GridLineSource : public GridRowSource
{
public:
    // The line at index (from 0); called on the grid's thread.
    virtual QString line(int index) const = 0;

    int columns() const final { return 1; }
    QStringList row(int index) const final { return {line(index)}; }
};

// The report grid: the sheet every report, printout, preview and export is made from. Columns
// and rows count from 1. Cells hold text, a number shown in its cell's number format, or a
// picture; each cell has a style. The grid's size (MaxRows, MaxCols) is independent of what
// it holds: writing a cell outside it extends it, and shrinking it drops the cells beyond.
//
// Storage is row by row with the texts of a row in one buffer and styles interned in one table,
// so a grid of 100,000 rows of 23 columns stays small and fast to fill.
//
// Views follow the grid through its signals. Inside a Batch (the grid's redraw switch off) no
// signal is sent; when the outermost batch closes, gridChanged() is sent once if anything changed.
class ReportGrid : public QObject
{
    Q_OBJECT

public:
    // Opens a batch of changes for its lifetime: no signals while open, one gridChanged() at the
    // end. Batches nest; the outermost one decides.
    class Batch
    {
    public:
        explicit Batch(ReportGrid& grid);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Closes the batch before the end of its scope (the redraw switch back on); idempotent.
        void close();

    private:
        ReportGrid* m_grid;
    };

    explicit ReportGrid(QObject* parent = nullptr);
    ~ReportGrid() override;

    // The grid's defaults: no cells, styles, widths, heights, pictures or frozen panes;
    // 500 x 500 cells, headers and grid lines shown, no overflow, editable, edit length 60.
    void reset();
    // Replaces this grid's whole content and settings with a copy of other's.
    void copyFrom(const ReportGrid& other);
    // Swaps the whole content and settings of two grids.
    void swapContent(ReportGrid& other);

    // Size of the sheet (MaxRows, MaxCols). Shrinking drops the cells beyond the new size.
    int maxRows() const { return m.maxRows; }
    int maxCols() const { return m.maxCols; }
    void setMaxRows(int rows);
    void setMaxCols(int cols);

    // Cell content. Coordinates below 1 are ignored (setters) or read as an empty cell.
    // Sets the text of a cell (SetText), keeping its style; the text is stored whole.
    void setText(int col, int row, const QString& text);
    // Makes the cell a number cell holding value, shown in the cell's number format.
    void setNumber(int col, int row, double value);
    // Makes the cell a picture cell (TypePictPicture); a null image empties the cell.
    void setPicture(int col, int row, const QImage& image, PictureAlign align = PictureAlign::Left);
    // Appends count rows after the last used row; their cells in column col show the lines
    // first..first + count - 1 of source, fetched when read. They read like text cells in every
    // way; a change to one of their cells turns the rows concerned into ordinary rows.
    void appendLines(int col, std::shared_ptr<const GridLineSource> source, int first, int count);
    // The same for rows of several columns: their cells in columns col..col + source->columns() - 1
    // show the rows first..first + count - 1 of source.
    void appendRows(int col, std::shared_ptr<const GridRowSource> source, int first, int count);
    // What the cell holds.
    CellKind kind(int col, int row) const;
    // The text the cell shows (GetText): its text, or its number in the cell's number format;
    // empty for empty and picture cells.
    QString text(int col, int row) const;
    // The text of a text cell without a copy; valid until the row changes (for a line from a
    // source, until a few more such lines were read). Empty otherwise.
    QStringView textView(int col, int row) const;
    // The value of a number cell.
    std::optional<double> number(int col, int row) const;
    // The picture of a picture cell, or a null image.
    QImage picture(int col, int row) const;
    PictureAlign pictureAlign(int col, int row) const;
    // Empties the cells of the block; with dataOnly false their styles go too.
    void clearBlock(const GridBlock& block, bool dataOnly = true);

    // Styles. Every block setter changes one property of every cell of the block.
    const CellStyle& style(int col, int row) const;
    void setForeground(const GridBlock& block, const QColor& colour);
    void setBackground(const GridBlock& block, const QColor& colour);
    void setBold(const GridBlock& block, bool bold);
    void setUnderline(const GridBlock& block, bool underline);
    void setAlignment(const GridBlock& block, HAlign align);
    // Sets the sides' lines (BorderSide flags) of every cell of the block in colour; sides not
    // named keep what they had.
    void setBorders(const GridBlock& block, std::uint8_t sides, const QColor& colour);
    // Number format of the block: decimals (< 0 for the shortest form) and thousands separators.
    void setNumberFormat(const GridBlock& block, int decimals, bool thousands);
    // The longest text a user may type into the cells (0: the grid's default).
    void setEditLength(const GridBlock& block, int length);
    // The edit length that applies to a cell: its own, or the grid's default.
    int editLength(int col, int row) const;
    int defaultEditLength() const { return m.defaultEditLength; }
    void setDefaultEditLength(int length);

    // Sizes: column widths in characters of the grid's font, row heights in points; a row of
    // height 0 is hidden.
    double colWidth(int col) const;
    void setColWidth(int col, double chars);
    double rowHeight(int row) const;
    void setRowHeight(int row, double points);
    // Width (characters) and height (points) that a cell's content needs (MaxTextCellWidth,
    // MaxTextCellHeight): a picture at 96 dots per inch, or the text in the cell's font.
    double contentWidth(int col, int row) const;
    double contentHeight(int col, int row) const;
    // The columns and rows whose width or height was set (those that may differ from the default).
    QList<int> sizedCols() const { return m.colWidths.keys(); }
    QList<int> sizedRows() const { return m.rowHeights.keys(); }
    // The width of a column and the height of a row in pixels at 96 dots per inch.
    int colWidthPixels(int col) const;
    int rowHeightPixels(int row) const;
    // The grid's font. The character unit of column widths is at least its digit width, and
    // wide enough that the reports' headings and dates fit whole in the widths given them.
    QFont font() const { return m.font; }
    void setFont(const QFont& font);
    // Pixels (at 96 dots per inch) of one character unit, and a default row's height in points.
    double charWidthPixels() const { return m_charWidth; }
    double defaultRowHeight() const { return m_defaultRowHeight; }
    static constexpr double DefaultColWidth = 9.0;

    // Frozen leading rows and columns (RowsFrozen, ColsFrozen).
    int frozenRows() const { return m.frozenRows; }
    int frozenCols() const { return m.frozenCols; }
    void setFrozenRows(int rows);
    void setFrozenCols(int cols);

    // The active cell (Col, Row and the make-active action).
    int activeCol() const { return m.activeCol; }
    int activeRow() const { return m.activeRow; }
    void setActiveCell(int col, int row);

    // Switches a view and a printer read.
    bool displayColHeaders() const { return m.colHeaders; }
    bool displayRowHeaders() const { return m.rowHeaders; }
    bool gridLinesHoriz() const { return m.gridHoriz; }
    bool gridLinesVert() const { return m.gridVert; }
    bool allowOverflow() const { return m.overflow; }
    bool readOnly() const { return m.readOnly; }
    void setDisplayHeaders(bool colHeaders, bool rowHeaders);
    void setGridLines(bool horizontal, bool vertical);
    void setAllowOverflow(bool allow);
    void setReadOnly(bool readOnly);

    // Sorts the rows of the block by the cells of keyCol: number cells by value before text
    // cells by text (without regard to case), empty keys last in either order; rows with equal
    // keys keep their order. Only the block's columns move.
    void sortRows(const GridBlock& block, int keyCol, SortOrder order);

    // True while a batch is open (the redraw switch off).
    bool batched() const { return m_batchDepth > 0; }
    // The last row that holds a cell (content or style), 0 when none.
    int usedRows() const { return static_cast<int>(m.rows.size()) + m.lineRows; }
    // The last column of a row that holds a cell, 0 when none.
    int usedCols(int row) const;

Q_SIGNALS:
    // Cells of the block changed (content or style), outside a batch.
    void cellsChanged(int col, int row, int col2, int row2);
    // Size, widths, heights, frozen panes or switches changed, outside a batch.
    void layoutChanged();
    // A batch closed after changes, or the whole grid was replaced: views refresh everything.
    void gridChanged();
    // The active cell moved.
    void activeCellChanged(int col, int row);

private:
    friend class GridFileAccess;

    struct Cell
    {
        static constexpr std::uint32_t StyleMask = 0x3fffffffu;
        // A text cell: offset and length in its row's buffer; a number cell: the value's bits.
        std::uint32_t lo = 0;
        std::uint32_t hi = 0;
        std::uint32_t tag = 0; // the kind in the top two bits, the style index below

        CellKind kind() const { return CellKind(tag >> 30); }
        std::uint32_t style() const { return tag & StyleMask; }
        void setKind(CellKind kind) { tag = (tag & StyleMask) | (std::uint32_t(kind) << 30); }
        void setStyle(std::uint32_t style) { tag = (tag & ~StyleMask) | style; }
        double number() const { return std::bit_cast<double>((std::uint64_t(hi) << 32) | lo); }
        void setNumber(double value)
        {
            const auto bits = std::bit_cast<std::uint64_t>(value);
            lo = std::uint32_t(bits);
            hi = std::uint32_t(bits >> 32);
        }
    };
    struct Row
    {
        std::vector<Cell> cells; // by column - 1
        QString chars;           // the texts of the row's cells, one after the other
        std::uint32_t garbage = 0;
    };
    // Rows row..row + count - 1 that show rows first.. of source in columns col..col + width - 1;
    // they have no Row of their own, so rows (by row - 1 - before) skips them. styles: by column - 1.
    struct LineRun
    {
        int row = 0;
        int count = 0;
        int col = 0;
        int width = 1; // source->columns()
        int first = 0;
        int before = 0; // rows of the runs before this one
        std::shared_ptr<const GridRowSource> source;
        std::vector<std::uint32_t> styles;

        int lastCol() const { return col + width - 1; }
        // The columns a run row holds cells in.
        int usedCols() const { return std::max(lastCol(), int(styles.size())); }
    };
    struct Picture
    {
        QImage image;
        PictureAlign align = PictureAlign::Left;
    };

    static std::uint64_t key(int col, int row) { return (std::uint64_t(row) << 32) | std::uint32_t(col); }
    const Cell* cellAt(int col, int row) const;
    // The run that shows row, if any; a row's Row otherwise (null beyond the used rows).
    const LineRun* runAt(int row) const;
    Row* rowAt(int row);
    const Row* rowAt(int row) const;
    // The text of a run row's cell, its row fetched through a small cache.
    QStringView lineText(const LineRun& run, int col, int row) const;
    Row lineRow(const LineRun& run, int row) const;
    void splitRunAt(int row);
    // Turns the run rows of row..row2 into ordinary rows.
    void materialize(int row, int row2);
    void reindexRuns();
    Cell* cellFor(int col, int row);
    void storeText(Row& row, Cell& cell, QStringView text);
    void dropText(Row& row, Cell& cell);
    void compact(Row& row);
    std::uint32_t intern(const CellStyle& style);
    template <class Change> void changeStyle(const GridBlock& block, Change change);
    bool clip(GridBlock& block) const;
    void grow(int col, int row);
    void cellChanged(int col, int row, int col2, int row2);
    void layoutChange();
    void endBatch();
    void updateFontMetrics();
    static QString formatNumber(double value, const CellStyle& style);

    // Everything the grid holds and shows; copied, swapped and saved as one.
    struct Sheet
    {
        std::vector<Row> rows;     // by row - 1 (less the run rows before), up to the last used row
        std::vector<LineRun> runs; // by row
        int lineRows = 0;          // rows of all runs
        std::vector<CellStyle> styles{CellStyle{}};
        QHash<CellStyle, std::uint32_t> styleIds{{CellStyle{}, 0}};
        QHash<std::uint64_t, Picture> pictures; // by key(col, row)
        QHash<int, double> colWidths;
        QHash<int, double> rowHeights;
        int maxRows = 500;
        int maxCols = 500;
        int frozenRows = 0;
        int frozenCols = 0;
        int activeCol = 1;
        int activeRow = 1;
        int defaultEditLength = 60;
        bool colHeaders = true;
        bool rowHeaders = true;
        bool gridHoriz = true;
        bool gridVert = true;
        bool overflow = false;
        bool readOnly = false;
        QFont font;
    };

    Sheet m;
    void replaceSheet(Sheet&& sheet);
    double m_charWidth = 7.0;
    double m_defaultRowHeight = 12.75;
    int m_batchDepth = 0;
    // The last run rows read, so that a view reading a row's cells fetches the row once.
    struct CachedLine
    {
        int row = 0;
        QStringList texts; // by column - the run's column
    };
    mutable std::array<CachedLine, 8> m_lines;
    mutable size_t m_nextLine = 0;
    mutable Cell m_runCell;
    bool m_dirty = false;
};

} // namespace qv
