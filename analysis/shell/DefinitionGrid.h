#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace pellaxis {

struct DataItemDictionary;

// Which report-definition grid: spreadData (the report columns of a group activity analysis)
// or spreadTime (the series of a group time series).
enum class DefinitionGridKind
{
    Data,
    Time
};

// A rectangle of cells, corners included (grid columns and rows).
struct GridBlock
{
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;
    bool operator==(const GridBlock&) const = default;
};

// A report-definition grid: cells of rows 0 to 25 by columns 0 to 20. Row 0 holds the column
// headings, column 0 the row labels; columns 1 to 20 are one column definition each. Every row
// may carry a choice list for its columns 1 to 20: a TAB-separated text whose leading TAB gives
// an empty first entry.
//
// As an item model it shows rows 1 to 25 by columns 1 to 20 (model row r is grid row r + 1,
// model column c grid column c + 1); row 0 and column 0 are its header texts. A change made
// through setData() is a user's change and raises cellChanged(); setText() is a program write
// and raises nothing.
class DefinitionGrid : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int MaxCols = 20;
    static constexpr int MaxRows = 25;
    // The definition rows the code refers to by meaning.
    enum Row
    {
        DataItemRow = 1,
        PeriodRow = 2,
        FunctionRow = 3,
        HideOrGroupRow = 4, // "Hide Column" in spreadData, "Group" in spreadTime
        SortRow = 5,
        TimeFromRow = 6,
        TimeToRow = 7,
        DateFromRow = 8,
        DateToRow = 9,
        FilterTypeRow = 10,
        FilterValueRow = 11,
        FilterLogicRow = 12,
        FirstHeaderRow = 13, // "Report Header 1"; headers 1 to 7 are rows 13 to 19
        LegendRow = 20,
        FormatRow = 21,
        WidthRow = 22,
        TotalsRow = 23,
        AveragesRow = 24,
        CountRow = 25
    };
    // Extra roles of the item model: the row's choice entries (QStringList) and the list
    // position of the cell (int); setting PositionRole is a pick through the cell's list.
    enum Role
    {
        ChoicesRole = Qt::UserRole + 1,
        PositionRole
    };

    explicit DefinitionGrid(DefinitionGridKind kind, QObject* parent = nullptr);

    DefinitionGridKind kind() const { return m_kind; }

    // Cell text; a cell outside the grid reads empty.
    QString text(int col, int row) const;
    // A program write (an analysis restore, a block action): raises no cellChanged.
    void setText(int col, int row, const QString& text);
    // A user's change through the cell editor: raises cellChanged when the text changed.
    void userEdit(int col, int row, const QString& text);
    // A user's pick of entry position from the cell's choice list: the cell keeps that
    // position even when another entry has the same name. Raises cellChanged when the pick
    // differs from what the cell held.
    void userPick(int col, int row, int position);
    // The text of rows 0 to 25 of a column.
    std::array<QString, MaxRows + 1> column(int col) const;

    // Block actions, all program writes (no cellChanged). The text of a block is one line per
    // row, cells separated by TABs, as spreadsheets exchange them.
    QString blockText(const GridBlock& block) const;
    void clearBlock(const GridBlock& block);
    // Writes such a text with its first cell at (col, row); what lies beyond column 20 or row
    // 25 is left out.
    void pasteText(int col, int row, const QString& text);

    // The choice list of a row for columns 1 to 20, as set (TAB-separated).
    QString choiceList(int row) const;
    void setChoiceList(int row, const QString& tabSeparated);
    // Its entries; none when the row has no list.
    QStringList choices(int row) const;
    bool hasChoices(int row) const { return !choiceList(row).isEmpty(); }
    // The list position of the cell's text (counted from 0): the picked position while the
    // cell still holds that entry, else the first entry with the cell's text; -1 for a row
    // without a list or a text not in it.
    int listPosition(int col, int row) const;

    // Rows of height 0 as designed (rows 4 and 12 of spreadData): not shown, cells kept.
    bool isRowHidden(int row) const;
    // Width of the definition columns in characters.
    int columnWidth() const { return m_columnWidth; }
    void setColumnWidth(int characters);
    // Text colour of the column headings (row 0); invalid for the default.
    QColor headingColour() const { return m_headingColour; }
    void setHeadingColour(const QColor& colour);

    // Rewrites rows 13 to 22 of the column from the dictionary and the definition rows (see
    // RefillHeadings) after a change of cell (col, row); does nothing unless row < 13 and
    // alterTicked. Writes as the program, so it raises no cellChanged.
    void refillHeadings(int col, int row, bool alterTicked, const DataItemDictionary& dictionary);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The grid's Change event: the user changed cell (col, row).
    void cellChanged(int col, int row);

private:
    static bool inGrid(int col, int row);
    void writeCell(int col, int row, const QString& text, int picked);
    void cellWritten(int col, int row);

    DefinitionGridKind m_kind;
    std::array<std::array<QString, MaxRows + 1>, MaxCols + 1> m_cells;   // [col][row]
    std::array<std::array<int, MaxRows + 1>, MaxCols + 1> m_picked = {}; // picked position or -1
    std::array<QString, MaxRows + 1> m_choiceLists;
    int m_columnWidth = 18;
    QColor m_headingColour;
};

// Rows 13 to 22 of a column after the heading refill: rows 13 to 15 the item's three default
// headers, 16 period and function, 17 the filter, 18 the hours, 19 the dates, 20 the legend,
// 21 the item's format, 22 the width 12. Nothing (std::nullopt) when the changed row is 13 or
// below, the box is unticked or the column's data item is none or the empty entry.
using HeadingRows = std::array<QString, 10>;
std::optional<HeadingRows> RefillHeadings(DefinitionGridKind kind, int changedRow, bool alterTicked,
                                          const std::array<QString, DefinitionGrid::MaxRows + 1>& cells,
                                          int itemPosition, const DataItemDictionary& dictionary);

} // namespace pellaxis
