/*
 * Tests the definition grid model and its setup. RefillHeadings is a pure function: from a
 * column's cells, the changed row, the ticked box and the picked item's list position, it returns
 * the ten heading rows 13 to 22, or nothing when no refill is due. DefinitionGrid addresses cells
 * as text(col, row), counted from 1, with column 0 and row 0 holding labels, while its item model
 * uses index(row − 1, col − 1). Only writes through the model, as an editor makes them, raise
 * cellChanged. setText, pasteText, clearBlock and refillHeadings write as the program.
 * PrepareDefinitionGrid, the hour-list functions and PrepareDefinitionGrids fill headings, widths
 * and choice lists from a dictionary or the program folder.
 */
#include "shell/DefinitionGrid.h"

#include "shell/DataItemDictionary.h"
#include "shell/DefinitionGridSetup.h"
#include "tests/support/FileBytes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;
using pellaxis::DataItemDictionary;
using pellaxis::DefinitionGrid;
using pellaxis::DefinitionGridKind;
using pellaxis::GridBlock;
using pellaxis::HeadingRows;
using pellaxis::RefillHeadings;
using Cells = std::array<QString, DefinitionGrid::MaxRows + 1>;

namespace {

// Two items: "Keystrokes" (item 0) and "Key Breaks" (item 1).
DataItemDictionary twoItems()
{
    // Built in memory without a file; DataItemHeader is indexed by header row first and then by
    // item.
    DataItemDictionary d;
    d.count = 2;
    d.choiceList = u"\tKeystrokes\tKey Breaks"_s;
    const QStringList headers[] = {{u"Key"_s, u"strokes"_s, u"typed"_s}, {u"Key"_s, u"Breaks"_s, u"Taken"_s}};
    for (int i = 0; i < 2; ++i) {
        d.DataItemColumn[i] = u"Col"_s + QString::number(i);
        for (int h = 0; h < 3; ++h)
            d.DataItemHeader[h][i] = headers[i].at(h);
        d.DataItemFormat[i] = i == 0 ? u"#,##0"_s : u"0.0"_s;
    }
    return d;
}

// A column whose heading rows hold "old n" before the refill.
Cells column(std::initializer_list<std::pair<int, QString>> rows)
{
    // Cells is indexed by row number, so the heading rows start as "old n" and any row that the
    // refill leaves alone still shows its old text.
    Cells cells;
    for (int row = 13; row <= 22; ++row)
        cells[row] = u"old "_s + QString::number(row);
    for (const auto& [row, text] : rows)
        cells[row] = text;
    return cells;
}

} // namespace

TEST(RefillHeadings, RowsThirteenToTwentyTwoFromTheItemAndTheDefinition)
{
    using K = DefinitionGridKind;
    // itemPosition is the picked entry of row 1's list: 0 is the empty first entry, -1 means none,
    // and n ≥ 1 is item n − 1.
    const struct
    {
        const char* name;
        K kind;
        int changedRow;
        bool ticked;
        int itemPosition;
        Cells cells;
        std::map<int, QString> expected; // rows checked; empty map: no refill at all
    } cases[] = {
        {"data item alone",
         K::Data,
         1,
         true,
         1,
         column({}),
         {{13, u"Key"_s},
          {14, u"strokes"_s},
          {15, u"typed"_s},
          {16, u" Sum"_s},
          {17, QString()},
          {18, u"old 18"_s},
          {19, u"old 19"_s},
          {20, u"Key strokes typed"_s},
          {21, u"#,##0"_s},
          {22, u"12"_s}}},
        {"second item",
         K::Time,
         1,
         true,
         2,
         column({}),
         {{13, u"Key"_s}, {14, u"Breaks"_s}, {20, u"Key Breaks Taken"_s}, {21, u"0.0"_s}}},
        {"period and function",
         K::Data,
         3,
         true,
         1,
         column({{2, u"Daily"_s}, {3, u"Avg"_s}}),
         {{16, u"Daily Avg"_s}}},
        {"period, no function", K::Time, 2, true, 1, column({{2, u"Hourly"_s}}), {{16, u"Hourly Sum"_s}}},
        {"filter with value, data",
         K::Data,
         11,
         true,
         1,
         column({{2, u"Hourly"_s}, {10, u">"_s}, {11, u"10"_s}}),
         {{17, u"Filter: >10"_s}}},
        {"filter with value, hourly series",
         K::Time,
         11,
         true,
         1,
         column({{2, u"Hourly"_s}, {10, u">"_s}, {11, u"10"_s}}),
         {{17, u"Filter: >10/Hr"_s}}},
        {"filter with value, daily series",
         K::Time,
         10,
         true,
         1,
         column({{2, u"Daily"_s}, {10, u">"_s}, {11, u"10"_s}}),
         {{17, u"Filter: >10/Day"_s}}},
        {"filter with value, series without period",
         K::Time,
         10,
         true,
         1,
         column({{10, u">"_s}, {11, u"10"_s}}),
         {{17, u"Filter: >10/Day"_s}}},
        {"filter type without value, data",
         K::Data,
         10,
         true,
         1,
         column({{10, u">"_s}}),
         {{17, u"Filter: >"_s}}},
        {"filter type without value, series",
         K::Time,
         10,
         true,
         1,
         column({{2, u"Hourly"_s}, {10, u">"_s}}),
         {{17, u"Filter: >"_s}}},
        {"value without type, series", K::Time, 11, true, 1, column({{11, u"5"_s}}), {{17, u"Filter: 5"_s}}},
        {"hours",
         K::Data,
         7,
         true,
         1,
         column({{6, u" 12:00 AM"_s}, {7, u" 06:00 PM"_s}}),
         {{18, u"12:00 AM to 6:00 PM"_s}}},
        {"hours, from empty", K::Time, 7, true, 1, column({{7, u" 06:00 PM"_s}}), {{18, u"old 18"_s}}},
        {"hours, to empty", K::Data, 6, true, 1, column({{6, u" 09:00 AM"_s}}), {{18, u"old 18"_s}}},
        {"dates, data",
         K::Data,
         9,
         true,
         1,
         column({{8, u"05-10-12"_s}, {9, u"05-12-31"_s}}),
         {{19, u"10-12 to 12-31"_s}}},
        {"dates, series",
         K::Time,
         8,
         true,
         1,
         column({{8, u"05-03-01"_s}, {9, u"05-12-31"_s}}),
         {{19, u"3-01 to 12-31"_s}}},
        {"dates, from empty", K::Data, 9, true, 1, column({{9, u"05-12-31"_s}}), {{19, u"old 19"_s}}},
        {"dates, to empty", K::Time, 8, true, 1, column({{8, u"05-10-12"_s}}), {{19, u"old 19"_s}}},
        {"change in row 12", K::Data, 12, true, 1, column({}), {{13, u"Key"_s}}},
        {"empty first entry", K::Data, 1, true, 0, column({}), {}},
        {"no item", K::Time, 2, true, -1, column({}), {}},
        {"box unticked", K::Data, 1, false, 1, column({}), {}},
        {"change in row 13", K::Data, 13, true, 1, column({}), {}},
        {"change in row 22", K::Time, 22, true, 1, column({}), {}},
    };
    // Worked from the first case, item 0: rows 13 to 15 take its headers. Row 16 is the period and
    // function joined by a space, and an empty period and the default Sum give " Sum". Row 17
    // stays empty without a filter. Rows 18 and 19 keep their old text without hours or dates. Row
    // 20 joins the three headers with spaces, row 21 takes the format and row 22 becomes "12". In
    // series (Time) grids a filter value gets "/Hr" for Hourly and "/Day" for Daily or no period.
    // Hours lose the leading blank and the hour's leading zero. Series dates drop the year and the
    // month's leading zero, so "05-03-01" becomes "3-01".
    const DataItemDictionary dictionary = twoItems();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HeadingRows> rows =
            RefillHeadings(c.kind, c.changedRow, c.ticked, c.cells, c.itemPosition, dictionary);
        // An empty expected map means RefillHeadings must return nothing: an empty or no item, an
        // unticked box, or a change in heading row 13 or 22.
        if (c.expected.empty()) {
            EXPECT_FALSE(rows.has_value());
            continue;
        }
        ASSERT_TRUE(rows.has_value());
        for (const auto& [row, text] : c.expected)
            EXPECT_EQ(rows->at(row - 13), text) << "row " << row << ": " << rows->at(row - 13).toStdString();
    }
}

TEST(DefinitionGrid, ListPositionFollowsThePickElseTheText)
{
    DefinitionGrid grid(DefinitionGridKind::Data);
    // The list holds the same name twice, at positions 1 and 2.
    grid.setChoiceList(1, u"\tSame\tSame\tOther"_s);
    EXPECT_EQ(grid.listPosition(1, 1), 0); // an empty cell is the empty first entry

    // A user pick stores its position, so the second "Same" is not taken for the first.
    grid.userPick(1, 1, 2);
    EXPECT_EQ(grid.text(1, 1), u"Same"_s);
    EXPECT_EQ(grid.listPosition(1, 1), 2); // the second of two equal names stays the second

    // A program write stores no position: the text is looked up and the first match wins, and an
    // unknown text gives -1.
    grid.setText(2, 1, u"Same"_s); // a program write is looked up: the first entry of the name
    EXPECT_EQ(grid.listPosition(2, 1), 1);
    grid.setText(3, 1, u"Gone"_s);
    EXPECT_EQ(grid.listPosition(3, 1), -1);
    EXPECT_EQ(grid.listPosition(1, 11), -1); // a row without a list

    // A new list that no longer holds the picked entry there: the text is looked up.
    grid.setChoiceList(1, u"\tOther\tSame"_s);
    EXPECT_EQ(grid.listPosition(1, 1), 2);
    grid.setChoiceList(1, u"\tSame"_s);
    EXPECT_EQ(grid.listPosition(1, 1), 1);

    // Rows 8 and 9 have no empty entry: an empty cell is no choice.
    grid.setChoiceList(8, u"05-10-12\t05-12-31"_s);
    EXPECT_EQ(grid.listPosition(1, 8), -1);
    grid.setText(1, 8, u"05-12-31"_s);
    EXPECT_EQ(grid.listPosition(1, 8), 1);
}

TEST(DefinitionGrid, OnlyUserChangesRaiseTheChangeEvent)
{
    DefinitionGrid grid(DefinitionGridKind::Time);
    grid.setChoiceList(2, u"\tHourly\tDaily"_s);
    QSignalSpy changes(&grid, &DefinitionGrid::cellChanged);

    // These three program writes raise no event, whatever they change.
    grid.setText(3, 2, u"Daily"_s);
    grid.pasteText(1, 1, u"a\tb\r\n"_s);
    grid.clearBlock({1, 1, 2, 1});
    EXPECT_EQ(changes.count(), 0);

    // Through the item model, as the cell editors write.
    grid.setData(grid.index(1, 3), 1, DefinitionGrid::PositionRole); // row 2, column 4: "Hourly"
    grid.setData(grid.index(10, 4), u"25"_s, Qt::EditRole);          // row 11, column 5
    // Writing a value the cell already holds raises no event.
    grid.setData(grid.index(10, 4), u"25"_s, Qt::EditRole);          // unchanged: no event
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0), (QList<QVariant>{4, 2}));
    EXPECT_EQ(changes.at(1), (QList<QVariant>{5, 11}));
    EXPECT_EQ(grid.text(4, 2), u"Hourly"_s);
    EXPECT_EQ(grid.text(5, 11), u"25"_s);
}

TEST(DefinitionGrid, RefillWritesHeadingsAsTheProgram)
{
    const DataItemDictionary dictionary = twoItems();
    DefinitionGrid grid(DefinitionGridKind::Data);
    grid.setChoiceList(1, dictionary.choiceList);
    // The text is looked up to list position 2, which is item 1, "Key Breaks".
    grid.setText(1, 1, u"Key Breaks"_s);
    QSignalSpy changes(&grid, &DefinitionGrid::cellChanged);

    // The refill writes as the program, touches only the given column and raises no cellChanged.
    grid.refillHeadings(1, 1, true, dictionary);
    EXPECT_EQ(grid.text(1, 13), u"Key"_s);
    EXPECT_EQ(grid.text(1, 20), u"Key Breaks Taken"_s);
    EXPECT_EQ(grid.text(1, 22), u"12"_s);
    EXPECT_EQ(grid.text(2, 13), QString()); // other columns untouched
    EXPECT_EQ(changes.count(), 0);
}

TEST(DefinitionGrid, BlocksAsTabSeparatedLinesCutAtTheEdge)
{
    DefinitionGrid grid(DefinitionGridKind::Data);
    // The grid ends at column 20 and row 25, so the 3 × 3 block pasted at (19, 24) is cut to 2 ×
    // 2.
    grid.pasteText(19, 24, u"a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\n"_s);
    EXPECT_EQ(grid.text(19, 24), u"a"_s);
    EXPECT_EQ(grid.text(20, 25), u"e"_s);
    // blockText takes {col1, row1, col2, row2} and ends each row with CRLF, with the cells
    // tab-separated.
    EXPECT_EQ(grid.blockText({19, 24, 20, 25}), u"a\tb\r\nd\te\r\n"_s);
    EXPECT_EQ(grid.text(0, 24), u"Column Averages"_s); // the labels stay

    // Line ends of any kind; a last line without its end.
    grid.pasteText(1, 1, u"1\t2\n3\t4\r5\t6"_s);
    EXPECT_EQ(grid.blockText({1, 1, 2, 3}), u"1\t2\r\n3\t4\r\n5\t6\r\n"_s);
    grid.clearBlock({1, 2, 2, 3});
    // Cleared cells leave lines of tabs alone.
    EXPECT_EQ(grid.blockText({1, 1, 2, 3}), u"1\t2\r\n\t\r\n\t\r\n"_s);
}

TEST(DefinitionGrid, DesignedLabelsHiddenRowsAndModelShape)
{
    DefinitionGrid data(DefinitionGridKind::Data);
    DefinitionGrid time(DefinitionGridKind::Time);
    // The item model has no label row or column: 25 rows by 20 columns, with the labels coming
    // through text(0, row) and headerData(row − 1).
    EXPECT_EQ(data.rowCount(), 25);
    EXPECT_EQ(data.columnCount(), 20);
    const std::pair<int, QString> labels[] = {{1, u"Data Item"_s},        {12, u"Filter Logic"_s},
                                              {13, u"Report Header 1"_s}, {19, u"Report Header 7"_s},
                                              {20, u"Graph Legend"_s},    {25, u"Column Count"_s}};
    for (const auto& [row, label] : labels) {
        EXPECT_EQ(data.text(0, row), label);
        EXPECT_EQ(time.headerData(row - 1, Qt::Vertical).toString(), label);
    }
    EXPECT_EQ(data.text(0, 4), u"Hide Column"_s);
    EXPECT_EQ(time.text(0, 4), u"Group"_s);

    // Only the data grid hides rows, and only rows 4 and 12.
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(data.isRowHidden(row), row == 4 || row == 12) << row;
        EXPECT_FALSE(time.isRowHidden(row)) << row;
    }
    // spreadData's "Hide Column" offers "Yes" alone; spreadTime's "Group" waits for the groups.
    EXPECT_EQ(data.choices(4), QStringList{u"Yes"_s});
    EXPECT_FALSE(time.hasChoices(4));
}

TEST(PrepareDefinitionGrid, HeadingsWidthAndChoiceLists)
{
    const DataItemDictionary dictionary = twoItems();
    DefinitionGrid data(DefinitionGridKind::Data);
    DefinitionGrid time(DefinitionGridKind::Time);
    pellaxis::PrepareDefinitionGrid(data, dictionary);
    pellaxis::PrepareDefinitionGrid(time, dictionary);

    // Column headings read "Report Column n" in the data grid and "Time Series n" in the series
    // grid.
    EXPECT_EQ(data.text(1, 0), u"Report Column 1"_s);
    EXPECT_EQ(data.headerData(19, Qt::Horizontal).toString(), u"Report Column 20"_s);
    EXPECT_EQ(time.text(7, 0), u"Time Series 7"_s);
    EXPECT_EQ(data.columnWidth(), 18);

    // Lists common to both grids; row 1 is the dictionary's choiceList split at the tabs.
    const std::map<int, QStringList> both = {
        {1, {QString(), u"Keystrokes"_s, u"Key Breaks"_s}},
        {2, {QString(), u"Hourly"_s, u"Daily"_s}},
        {3, {QString(), u"Sum"_s, u"Avg"_s, u"Min"_s, u"Max"_s, u"StDev"_s, u"Var"_s}},
        {10, {QString(), u"<"_s, u"<="_s, u"="_s, u">"_s, u">="_s, u"<>"_s}},
        {12, {QString(), u"AND"_s, u"OR"_s}}};
    for (const auto& [row, entries] : both) {
        EXPECT_EQ(data.choices(row), entries) << row;
        EXPECT_EQ(time.choices(row), entries) << row;
    }
    // Only the data grid gets the Up/Down list in row 5 and the Yes lists in rows 23 to 25.
    EXPECT_EQ(data.choices(5), (QStringList{QString(), u"Up"_s, u"Down"_s}));
    for (const int row : {23, 24, 25})
        EXPECT_EQ(data.choices(row), (QStringList{QString(), u"Yes"_s})) << row;
    for (const int row : {5, 11, 13, 22, 23, 24, 25})
        EXPECT_FALSE(time.hasChoices(row)) << row;

    // A dictionary without records: no data-item list at all.
    DefinitionGrid empty(DefinitionGridKind::Data);
    // With count 0, row 1 gets no list at all, not even one with a single empty entry.
    pellaxis::PrepareDefinitionGrid(empty, DataItemDictionary());
    EXPECT_FALSE(empty.hasChoices(1));

    EXPECT_FALSE(data.headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());
    // Heading colour is set only by ColourDefinitionHeadings, so PrepareDefinitionGrid alone
    // leaves the foreground unset.
    pellaxis::ColourDefinitionHeadings(data);
    EXPECT_EQ(data.headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
}

TEST(HourChoices, TwentyFourFormattedHoursWithoutAnEmptyEntry)
{
    const pellaxis::TimeFormatter format = [](const QTime& t) { return t.toString(u"hh:mm AP"_s); };
    // Entries are joined by tabs, each starts with a blank before the formatter's text, and the
    // lists have no empty first entry.
    const QStringList from = pellaxis::FromHourChoices(format).split(u'\t');
    const QStringList to = pellaxis::ToHourChoices(format).split(u'\t');
    ASSERT_EQ(from.size(), 24);
    ASSERT_EQ(to.size(), 24);
    EXPECT_EQ(from.at(0), u" 12:00 AM"_s);
    EXPECT_EQ(from.at(1), u" 01:00 AM"_s);
    EXPECT_EQ(from.at(12), u" 12:00 PM"_s);
    EXPECT_EQ(from.at(23), u" 11:00 PM"_s);
    EXPECT_EQ(to.at(0), u" 01:00 AM"_s);
    EXPECT_EQ(to.at(11), u" 12:00 PM"_s);
    EXPECT_EQ(to.at(22), u" 11:00 PM"_s);
    // The to-list runs from 1:00 through 11:00 PM and ends with midnight, so noon appears only
    // once, at position 11.
    EXPECT_EQ(to.at(23), u" 12:00 AM"_s); // the end of the day, unlike noon's entry
    EXPECT_EQ(to.count(u" 12:00 PM"_s), 1);

    DefinitionGrid grid(DefinitionGridKind::Time);
    pellaxis::SetFromHourChoices(grid, format);
    pellaxis::SetToHourChoices(grid, format);
    EXPECT_EQ(grid.choices(6), from);
    EXPECT_EQ(grid.choices(7), to);
}

TEST(PrepareDefinitionGrids, BothGridsFromTheProgramFoldersDictionary)
{
    const pellaxis::TimeFormatter format = [](const QTime& t) { return t.toString(u"h:mm"_s); };
    QTemporaryDir program;
    qv::test::writeBytes(program.filePath(u"PELLAXIS.DIR"_s),
                         "\"Keystrokes\",\"Keystrokes\",\"Key\",\"strokes\",\"\",\"\",\"#,##0\",\"\"\r\n"
                         "\"Cut\",\"short\"\r\n");
    DataItemDictionary dictionary;
    DefinitionGrid data(DefinitionGridKind::Data);
    DefinitionGrid time(DefinitionGridKind::Time);
    // Reads the dictionary from the program folder into the given dictionary, prepares both grids,
    // fills the hour lists with the formatter, colours the headings, and returns the reader's
    // warning.
    const QString warning = pellaxis::PrepareDefinitionGrids(program.path(), dictionary, data, time, format);
    EXPECT_TRUE(warning.contains(u"record 2"_s)) << warning.toStdString();
    // The cut-short second record is dropped and the complete first is kept.
    EXPECT_EQ(dictionary.count, 1);
    for (const DefinitionGrid* grid : {&data, &time}) {
        EXPECT_EQ(grid->choices(1), (QStringList{QString(), u"Keystrokes"_s}));
        EXPECT_EQ(grid->choices(6).first(), u" 0:00"_s);
        EXPECT_EQ(grid->choices(7).last(), u" 0:00"_s); // the end of the day, apart from noon
        EXPECT_EQ(grid->headingColour(), QColor(0, 0, 128));
    }
    EXPECT_EQ(time.text(20, 0), u"Time Series 20"_s);

    // No dictionary at all: the grids are prepared all the same, without data items.
    QTemporaryDir empty;
    DefinitionGrid data2(DefinitionGridKind::Data);
    DefinitionGrid time2(DefinitionGridKind::Time);
    // A missing file gives a warning and resets the reused dictionary to count 0. The grids still
    // get their fixed lists, though row 1 has none.
    EXPECT_FALSE(pellaxis::PrepareDefinitionGrids(empty.path(), dictionary, data2, time2, format).isEmpty());
    EXPECT_EQ(dictionary.count, 0);
    EXPECT_FALSE(data2.hasChoices(1));
    EXPECT_EQ(data2.choices(2), (QStringList{QString(), u"Hourly"_s, u"Daily"_s}));
}
