/*
 * Keeps the text of a 26-row by 21-column definition grid, a picked list position per cell and a
 * TAB-separated choice list per row, and shows grid rows and columns 1 and up as a Qt table model
 * whose headers are row 0 and column 0. Every write goes through writeCell, which stores text and
 * position together and then raises the matching model signal. User edits and picks also raise
 * cellChanged; program writes do not. RefillHeadings works out header rows 13 to 22 from a
 * column's definition rows and the dictionary, and refillHeadings writes that result back as
 * program writes, so a refill never sets off another one.
 */
#include "DefinitionGrid.h"

#include "DataItemDictionary.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// The row labels of column 0 as designed (row 4 differs between the grids).
QString rowLabel(DefinitionGridKind kind, int row)
{
    // Nineteen labels: rows 0 to 12 in order, then the six rows from 20 on. The seven
    // report-header rows between them are generated.
    static const QStringList labels = {
        QString(),         u"Data Item"_s,     u"Period"_s,          u"Function"_s,     u"Hide Column"_s,
        u"Sort"_s,         u"Time From"_s,     u"Time To"_s,         u"Date From"_s,    u"Date To"_s,
        u"Filter Type"_s,  u"Filter Value"_s,  u"Filter Logic"_s,    u"Graph Legend"_s, u"Column Format"_s,
        u"Column Width"_s, u"Column Totals"_s, u"Column Averages"_s, u"Column Count"_s};
    // This test comes first, so in the Time grid it takes the place of the list entry "Hide
    // Column".
    if (row == DefinitionGrid::HideOrGroupRow && kind == DefinitionGridKind::Time)
        return u"Group"_s;
    // Header rows are numbered from 1, e.g. row 15 gives "Report Header 3".
    if (row >= DefinitionGrid::FirstHeaderRow && row < DefinitionGrid::LegendRow)
        return u"Report Header %1"_s.arg(row - DefinitionGrid::FirstHeaderRow + 1);
    // Skips past the seven header rows: row 20 reads index 13 ("Graph Legend") and row 25 reads
    // index 18 ("Column Count").
    if (row >= DefinitionGrid::LegendRow)
        return labels.at(row - DefinitionGrid::LegendRow + DefinitionGrid::FirstHeaderRow);
    return labels.at(row);
}

// A time or date with one leading "0" removed.
QString withoutLeadingZero(const QString& text)
{
    // Only one zero is removed: "09:00" becomes "9:00", and "00:30" becomes "0:30".
    return text.startsWith(u'0') ? text.mid(1) : text;
}

} // namespace

DefinitionGrid::DefinitionGrid(DefinitionGridKind kind, QObject* parent)
    : QAbstractTableModel(parent), m_kind(kind)
{
    // m_picked starts as all zeros from its initializer; each cell is reset to -1 so that no cell
    // starts with a remembered pick.
    for (auto& col : m_picked)
        col.fill(-1);
    // The corner cell (0, 0) stays empty; labels go in rows 1 to 25.
    for (int row = 1; row <= MaxRows; ++row)
        m_cells[0][row] = rowLabel(kind, row);
    // This list has no leading TAB, so its only entry is "Yes" and there is no empty entry; this
    // row is hidden in the Data grid.
    if (kind == DefinitionGridKind::Data)
        m_choiceLists[HideOrGroupRow] = u"Yes"_s;
}

bool DefinitionGrid::inGrid(int col, int row)
{
    // Bounds are inclusive and take in the header row and column: columns 0 to 20, rows 0 to 25.
    return col >= 0 && col <= MaxCols && row >= 0 && row <= MaxRows;
}

QString DefinitionGrid::text(int col, int row) const
{
    return inGrid(col, row) ? m_cells[col][row] : QString();
}

void DefinitionGrid::writeCell(int col, int row, const QString& text, int picked)
{
    // Text and picked position always change together, so an old position never outlives a new
    // text.
    m_cells[col][row] = text;
    m_picked[col][row] = picked;
    cellWritten(col, row);
}

void DefinitionGrid::cellWritten(int col, int row)
{
    // Converts grid coordinates to model ones. Row 0 is the horizontal header, column 0 is the
    // vertical header, and any other cell sits one row and one column up-left in the model. The
    // corner (0, 0) raises nothing.
    if (row == 0 && col >= 1)
        Q_EMIT headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    else if (col == 0 && row >= 1)
        Q_EMIT headerDataChanged(Qt::Vertical, row - 1, row - 1);
    else if (col >= 1 && row >= 1)
        Q_EMIT dataChanged(index(row - 1, col - 1), index(row - 1, col - 1));
}

void DefinitionGrid::setText(int col, int row, const QString& text)
{
    // A program write drops the pick, so the cell's list position falls back to the first entry
    // with its text.
    if (inGrid(col, row))
        writeCell(col, row, text, -1);
}

void DefinitionGrid::userEdit(int col, int row, const QString& text)
{
    // Skips the write only when the text is unchanged and no pick is held. Writing the same text
    // over a picked cell still happens: it drops the pick and raises cellChanged.
    if (!inGrid(col, row) || (text == m_cells[col][row] && m_picked[col][row] < 0))
        return;
    writeCell(col, row, text, -1);
    Q_EMIT cellChanged(col, row);
}

void DefinitionGrid::userPick(int col, int row, int position)
{
    // choices() is empty for a row outside the grid, so the size test below also rejects a bad
    // row.
    const QStringList entries = choices(row);
    if (!inGrid(col, row) || position < 0 || position >= entries.size())
        return;
    // Does nothing only when both position and text already match. Example: list "\tA\tB\tA", cell
    // holding "A" picked at 1; picking 3 finds listPosition 1, so the cell is rewritten with
    // position 3.
    if (listPosition(col, row) == position && m_cells[col][row] == entries.at(position))
        return;
    writeCell(col, row, entries.at(position), position);
    Q_EMIT cellChanged(col, row);
}

std::array<QString, DefinitionGrid::MaxRows + 1> DefinitionGrid::column(int col) const
{
    std::array<QString, MaxRows + 1> cells;
    // An out-of-range column gives 26 empty strings, since text() reads empty outside the grid.
    for (int row = 0; row <= MaxRows; ++row)
        cells[row] = text(col, row);
    return cells;
}

QString DefinitionGrid::blockText(const GridBlock& block) const
{
    QString out;
    // The block is not clamped, so cells outside the grid come out as empty fields. Every row, the
    // last one too, ends with CR LF, e.g. a 2x2 block gives "a\tb\r\nc\td\r\n".
    for (int row = block.row1; row <= block.row2; ++row) {
        QStringList cells;
        for (int col = block.col1; col <= block.col2; ++col)
            cells.append(text(col, row));
        out += cells.join(u'\t') + u"\r\n"_s;
    }
    return out;
}

void DefinitionGrid::clearBlock(const GridBlock& block)
{
    // Bounds are clamped to the grid. Each cell goes through setText, so picks are dropped and no
    // cellChanged is raised.
    for (int row = std::max(block.row1, 0); row <= std::min(block.row2, int(MaxRows)); ++row) {
        for (int col = std::max(block.col1, 0); col <= std::min(block.col2, int(MaxCols)); ++col)
            setText(col, row, QString());
    }
}

void DefinitionGrid::pasteText(int col, int row, const QString& text)
{
    QString normalised = text;
    // CR LF and a lone CR both become LF, so text with any line ending splits the same way.
    normalised.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QStringList lines = normalised.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the line end after the last row
    // Example: "a\tb\r\nc\r\n" pasted at (19, 25) gives the lines "a\tb" and "c". Only "a" and "b"
    // are written, at (19, 25) and (20, 25); the second line would be row 26 and is dropped.
    for (int i = 0; i < lines.size() && row + i <= MaxRows; ++i) {
        const QStringList cells = lines.at(i).split(u'\t');
        for (int j = 0; j < cells.size() && col + j <= MaxCols; ++j)
            setText(col + j, row + i, cells.at(j));
    }
}

QString DefinitionGrid::choiceList(int row) const
{
    // Row 0 is accepted here even though the model has no row for it.
    return inGrid(0, row) ? m_choiceLists[row] : QString();
}

void DefinitionGrid::setChoiceList(int row, const QString& tabSeparated)
{
    if (!inGrid(0, row))
        return;
    m_choiceLists[row] = tabSeparated;
    // A new list changes ChoicesRole and PositionRole for every cell in the row, so the whole
    // model row is announced. Row 0 has no model row and announces nothing.
    if (row >= 1)
        Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, MaxCols - 1));
}

QStringList DefinitionGrid::choices(int row) const
{
    const QString list = choiceList(row);
    // Splitting keeps empty entries: "\tHourly\tDaily" gives "", "Hourly", "Daily".
    return list.isEmpty() ? QStringList() : list.split(u'\t');
}

int DefinitionGrid::listPosition(int col, int row) const
{
    // Column 0 holds labels and has no list position.
    if (!inGrid(col, row) || col == 0)
        return -1;
    const QStringList entries = choices(row);
    const QString& cell = m_cells[col][row];
    const int picked = m_picked[col][row];
    // The remembered pick counts only while it still names the cell's text. Otherwise the first
    // matching entry is used: an empty cell gives 0 in a list with a leading empty entry, and -1
    // where the list has none.
    if (picked >= 0 && picked < entries.size() && entries.at(picked) == cell)
        return picked;
    return int(entries.indexOf(cell));
}

bool DefinitionGrid::isRowHidden(int row) const
{
    // Only the Data grid hides rows; their cells keep their text.
    return m_kind == DefinitionGridKind::Data && (row == HideOrGroupRow || row == FilterLogicRow);
}

void DefinitionGrid::setColumnWidth(int characters)
{
    m_columnWidth = characters;
    // Width and colour changes are announced as header changes across every column, which is the
    // signal the view re-lays out on.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, MaxCols - 1);
}

void DefinitionGrid::setHeadingColour(const QColor& colour)
{
    m_headingColour = colour;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, MaxCols - 1);
}

void DefinitionGrid::refillHeadings(int col, int row, bool alterTicked, const DataItemDictionary& dictionary)
{
    if (col < 1 || col > MaxCols)
        return;
    // The data item's position comes from row 1's pick, so an item whose display name appears
    // twice still resolves to the picked one.
    const std::optional<HeadingRows> headings =
        RefillHeadings(m_kind, row, alterTicked, column(col), listPosition(col, DataItemRow), dictionary);
    if (!headings)
        return;
    // Written with setText, so cellChanged is not raised and the refill cannot call itself again.
    for (int i = 0; i < int(headings->size()); ++i)
        setText(col, FirstHeaderRow + i, headings->at(i));
}

int DefinitionGrid::rowCount(const QModelIndex& parent) const
{
    // 25 model rows by 20 model columns; grid row 0 and column 0 are served as header data, not as
    // cells.
    return parent.isValid() ? 0 : MaxRows;
}

int DefinitionGrid::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : MaxCols;
}

QVariant DefinitionGrid::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Shifts model coordinates up by one to grid coordinates.
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(col, row);
    case ChoicesRole:
        return choices(row);
    case PositionRole:
        return listPosition(col, row);
    default:
        return {};
    }
}

bool DefinitionGrid::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    // Returns true for both roles, even when userPick or userEdit ignore the value.
    if (role == PositionRole)
        userPick(col, row, value.toInt());
    else if (role == Qt::EditRole)
        userEdit(col, row, value.toString());
    else
        return false;
    return true;
}

Qt::ItemFlags DefinitionGrid::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell is editable, including cells in rows the view hides.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant DefinitionGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return text(section + 1, 0);
        // An invalid colour gives no value for this role, so the view keeps its default.
        if (role == Qt::ForegroundRole && m_headingColour.isValid())
            return m_headingColour;
    } else if (role == Qt::DisplayRole) {
        return text(0, section + 1);
    }
    return {};
}

std::optional<HeadingRows> RefillHeadings(DefinitionGridKind kind, int changedRow, bool alterTicked,
                                          const std::array<QString, DefinitionGrid::MaxRows + 1>& cells,
                                          int itemPosition, const DataItemDictionary& dictionary)
{
    using G = DefinitionGrid;
    // A change in row 13 or any later row refills nothing, and neither does an unticked box.
    if (changedRow >= G::FirstHeaderRow || !alterTicked)
        return std::nullopt;
    // Position 0 is the leading empty entry, so position p is dictionary item p - 1. A position of
    // -1 (no pick, or a text not in the list) also ends up below 0.
    const int item = itemPosition - 1;
    if (item < 0 || item >= DataItemDictionary::MaxItems)
        return std::nullopt;

    HeadingRows out;
    // Starts from the current rows 13 to 22, so rows left unset below keep their text (rows 18 and
    // 19 when a bound is missing).
    for (int i = 0; i < int(out.size()); ++i)
        out[i] = cells[G::FirstHeaderRow + i];
    // Maps a grid row to its slot: at(13) is out[0], at(22) is out[9].
    const auto at = [&out](int row) -> QString& { return out[row - G::FirstHeaderRow]; };
    const auto& header = dictionary.DataItemHeader;

    at(13) = header[0][item];
    at(14) = header[1][item];
    at(15) = header[2][item];

    const QString& function = cells[G::FunctionRow];
    // Example: period "Hourly" with an empty function gives "Hourly Sum".
    at(16) = cells[G::PeriodRow] + u' ' + (function.isEmpty() ? u"Sum"_s : function);

    // Example: type ">=" and value "100" give ">=100". In the Time grid, with both set and period
    // "Hourly", this becomes ">=100/Hr"; any other period adds "/Day". Row 17 then reads "Filter:
    // >=100/Hr". An empty type and value clear row 17.
    QString filter = cells[G::FilterTypeRow] + cells[G::FilterValueRow];
    if (kind == DefinitionGridKind::Time && !cells[G::FilterTypeRow].isEmpty() &&
        !cells[G::FilterValueRow].isEmpty())
        filter += cells[G::PeriodRow] == u"Hourly"_s ? u"/Hr"_s : u"/Day"_s;
    at(17) = filter.isEmpty() ? QString() : u"Filter: "_s + filter;

    // Trimmed first because hour entries start with a blank, so " 09:00" becomes "9:00". Row 18 is
    // written only when both bounds are present.
    const QString from = withoutLeadingZero(cells[G::TimeFromRow].trimmed());
    const QString to = withoutLeadingZero(cells[G::TimeToRow].trimmed());
    if (!from.isEmpty() && !to.isEmpty())
        at(18) = from + u" to "_s + to;

    const QString dateFrom = cells[G::DateFromRow].trimmed();
    const QString dateTo = cells[G::DateToRow].trimmed();
    // The first three characters of each date are dropped, then one leading zero is removed.
    if (!dateFrom.isEmpty() && !dateTo.isEmpty())
        at(19) = withoutLeadingZero(dateFrom.mid(3)) + u" to "_s + withoutLeadingZero(dateTo.mid(3));

    // The legend joins the three default headers with blanks.
    at(20) = header[0][item] + u' ' + header[1][item] + u' ' + header[2][item];
    at(21) = dictionary.DataItemFormat[item];
    // The width row is always set to the text "12".
    at(22) = u"12"_s;
    return out;
}

} // namespace pellaxis
