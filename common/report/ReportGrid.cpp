/*
 * Keeps a report's sheet of cells and turns it into sizes for views. Plain rows hold their cells
 * in a vector. Each cell carries a kind, an interned style id and, for text, an offset and a
 * length into its row's shared character buffer. Runs of rows appended from a row source are read
 * from that source on demand, and are turned into plain rows (materialized) before any edit
 * reaches them. Pictures sit in a map keyed by column and row. Edits report the changed block, a
 * layout change or a whole-grid change; while a Batch is open they only mark the grid dirty, so
 * that its end emits one gridChanged.
 */
#include "ReportGrid.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <algorithm>
#include <bit>
#include <cmath>

namespace qv {

namespace {

// Points per pixel at 96 dots per inch: row heights are kept in points, so 13.5 points are 18
// pixels.
constexpr double PointsPerPixel = 72.0 / 96.0;
// Room a cell leaves around its text, in pixels.
constexpr double CellPadding = 4.0;

// A paint device of 96 dots per inch, so that font metrics do not depend on the screen.
const QImage& device96()
{
    // Built once, on first use; 3780 dots per metre is about 96 per inch.
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return image;
}

// The width of one character unit of column widths, in pixels at 96 dots per inch. The widths
// the reports give their columns were laid out for a font whose letters are about as wide as
// its digits; in a proportional font a word is often wider than as many digits. The unit is
// therefore the least width in which each text the reports' narrowest columns were laid out for
// fits whole, in bold and with the cell's padding: the longest weekday heading and any
// day-month-year date in a day column (9), the longest group label in its label column (10) and
// the verifier's day label (16). It is never narrower than the digit 0.
double characterUnit(const QFont& font)
{
    // Units are cached per font key, and the lock guards the static cache against concurrent
    // callers.
    static QMutex lock;
    static QHash<QString, double> units; // by QFont::key()
    const QMutexLocker locked(&lock);
    if (const auto known = units.constFind(font.key()); known != units.cend())
        return *known;

    // Each pair is a text and the number of units it must fit in; for example, a bold text of 68
    // pixels in 9 units needs a unit of (68 + 4) / 9 = 8 pixels.
    QList<std::pair<QString, double>> texts{{QStringLiteral("Wednesday,"), 9.0},
                                            {QStringLiteral("Miscellaneous"), 10.0},
                                            {QStringLiteral("26-11-25, Wednesday"), 16.0}};
    // Month names come from the C locale, so the unit does not change with the user's language.
    for (int month = 1; month <= 12; ++month)
        texts.append({QStringLiteral("28 ") + QLocale::c().monthName(month, QLocale::ShortFormat) +
                          QStringLiteral(" 2026"),
                      9.0});
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF boldMetrics(bold, &device96());
    double unit = QFontMetricsF(font, &device96()).horizontalAdvance(u'0');
    for (const auto& [text, width] : texts)
        unit = std::max(unit, (boldMetrics.horizontalAdvance(text) + CellPadding) / width);
    // Even a font that measures nothing gets a unit of one pixel, so later divisions by the unit
    // never divide by zero.
    unit = std::max(1.0, unit);
    units.insert(font.key(), unit);
    return unit;
}

QFont defaultGridFont()
{
    // The application font's family at 9 points; reset() falls back to it too.
    QFont font = QGuiApplication::font();
    font.setPointSizeF(9);
    return font;
}

size_t hashColour(const std::optional<QColor>& c)
{
    // An absent colour hashes to 0 and a present one to its RGBA plus one, so transparent black
    // differs from no colour.
    return c ? size_t(c->rgba()) + 1 : 0;
}

QString groupThousands(const QString& digits)
{
    // digits: an optional '-', then the whole part, then an optional fraction.
    const qsizetype start = digits.startsWith(u'-') ? 1 : 0;
    // Commas go in from the right end of the whole part, each one left of those already made, so
    // earlier positions stay valid: "-1234567.89" gets a comma at 5, then at 2, giving
    // "-1,234,567.89". The loop stops before the sign or first digit, so "123" stays as it is.
    qsizetype end = digits.indexOf(u'.');
    if (end < 0)
        end = digits.size();
    QString out = digits;
    for (qsizetype i = end - 3; i > start; i -= 3)
        out.insert(i, u',');
    return out;
}

} // namespace

size_t qHash(const CellStyle& s, size_t seed)
{
    // Hashes the style's fields, the optional colours through hashColour, for the table that maps
    // styles to their ids.
    return qHashMulti(seed, hashColour(s.foreground), hashColour(s.background), s.bold, s.underline,
                      int(s.align), s.borders, s.borderColour.rgba(), s.decimals, s.thousands, s.editLength);
}

ReportGrid::Batch::Batch(ReportGrid& grid) : m_grid(&grid)
{
    // Batches nest: only the outermost close ends the batch.
    ++grid.m_batchDepth;
}

ReportGrid::Batch::~Batch()
{
    // close() clears m_grid, so a batch closed early does nothing more here.
    close();
}

void ReportGrid::Batch::close()
{
    if (m_grid)
        m_grid->endBatch();
    m_grid = nullptr;
}

ReportGrid::ReportGrid(QObject* parent) : QObject(parent)
{
    m.font = defaultGridFont();
    updateFontMetrics();
}

ReportGrid::~ReportGrid() = default;

void ReportGrid::endBatch()
{
    // Changes made while batched only set m_dirty; their blocks are not kept, and views get one
    // whole-grid change.
    if (--m_batchDepth == 0 && m_dirty) {
        m_dirty = false;
        Q_EMIT gridChanged();
    }
}

void ReportGrid::cellChanged(int col, int row, int col2, int row2)
{
    if (batched())
        m_dirty = true;
    else
        Q_EMIT cellsChanged(col, row, col2, row2);
}

void ReportGrid::layoutChange()
{
    if (batched())
        m_dirty = true;
    else
        Q_EMIT layoutChanged();
}

void ReportGrid::reset()
{
    // Emptying the sheet also drops the cached run lines, whose row numbers no longer mean
    // anything.
    m = Sheet{};
    m_lines = {};
    m.font = defaultGridFont();
    updateFontMetrics();
    if (batched())
        m_dirty = true;
    else
        Q_EMIT gridChanged();
}

void ReportGrid::copyFrom(const ReportGrid& other)
{
    // Copying to itself is skipped; otherwise the copy goes through replaceSheet, so the cache,
    // metrics and signal follow as for any new sheet.
    if (&other != this)
        replaceSheet(Sheet(other.m));
}

void ReportGrid::replaceSheet(Sheet&& sheet)
{
    m = std::move(sheet);
    m_lines = {};
    updateFontMetrics();
    if (batched())
        m_dirty = true;
    else
        Q_EMIT gridChanged();
}

void ReportGrid::swapContent(ReportGrid& other)
{
    // Only the sheets change hands; each grid keeps its own batch depth, and both caches are
    // emptied since they belong to the old rows.
    std::swap(m, other.m);
    m_lines = {};
    other.m_lines = {};
    for (ReportGrid* grid : {this, &other}) {
        grid->updateFontMetrics();
        if (grid->batched())
            grid->m_dirty = true;
        else
            Q_EMIT grid->gridChanged();
    }
}

void ReportGrid::updateFontMetrics()
{
    // With a line spacing of 15 pixels the default row is (15 + 3) × 0.75 = 13.5 points, already
    // on a quarter.
    const QFontMetricsF metrics(m.font, &device96());
    m_charWidth = characterUnit(m.font);
    // A default row holds one line with a little room, rounded to a quarter point.
    m_defaultRowHeight = std::round((metrics.lineSpacing() + 3.0) * PointsPerPixel * 4.0) / 4.0;
}

void ReportGrid::setFont(const QFont& font)
{
    m.font = font;
    updateFontMetrics();
    layoutChange();
}

// ---- size -------------------------------------------------------------------------------------

void ReportGrid::setMaxRows(int rows)
{
    // Negative counts become zero. Shrinking below the used rows first splits any run at the new
    // limit so no run straddles it, drops the runs starting past it, then cuts the plain rows and
    // the pictures whose row (the key's upper 32 bits) lies beyond.
    rows = std::max(0, rows);
    if (rows < usedRows()) {
        splitRunAt(rows + 1);
        while (!m.runs.empty() && m.runs.back().row > rows)
            m.runs.pop_back();
        reindexRuns();
        m.rows.resize(size_t(rows - m.lineRows));
        m.pictures.removeIf([rows](const auto& it) { return int(it.key() >> 32) > rows; });
    }
    // Raising the limit adds no rows; rows come into being when written.
    m.maxRows = rows;
    layoutChange();
}

void ReportGrid::setMaxCols(int cols)
{
    cols = std::max(0, cols);
    if (cols < m.maxCols) {
        // A run always reads its full width from the source, so if one reaches past the new limit
        // every used row is made plain first, where cells can be cut.
        if (std::any_of(m.runs.begin(), m.runs.end(),
                        [cols](const LineRun& run) { return run.lastCol() > cols; }))
            materialize(1, usedRows());
        // Styles of the remaining runs are cut to the limit too.
        for (LineRun& run : m.runs)
            if (int(run.styles.size()) > cols)
                run.styles.resize(size_t(cols));
        for (Row& row : m.rows) {
            if (int(row.cells.size()) <= cols)
                continue;
            // Text of dropped cells counts as garbage, which compact() then reclaims from the
            // row's buffer.
            for (size_t c = cols; c < row.cells.size(); ++c)
                dropText(row, row.cells[c]);
            row.cells.resize(cols);
            compact(row);
        }
        // The key's lower 32 bits are the column.
        m.pictures.removeIf([cols](const auto& it) { return int(it.key() & 0xffffffffu) > cols; });
    }
    m.maxCols = cols;
    layoutChange();
}

void ReportGrid::grow(int col, int row)
{
    // Only ever enlarges the limits, and signals a layout change only when one grew.
    bool grown = false;
    if (col > m.maxCols) {
        m.maxCols = col;
        grown = true;
    }
    if (row > m.maxRows) {
        m.maxRows = row;
        grown = true;
    }
    if (grown)
        layoutChange();
}

int ReportGrid::usedCols(int row) const
{
    // A run row reports the run's columns, a plain row its cell count, a row past the used ones
    // zero.
    if (const LineRun* run = runAt(row))
        return run->usedCols();
    const Row* r = rowAt(row);
    return r ? int(r->cells.size()) : 0;
}

// ---- run rows ---------------------------------------------------------------------------------

const ReportGrid::LineRun* ReportGrid::runAt(int row) const
{
    // Runs are sorted by first row: the last run starting at or before row holds it if row falls
    // within its count. With runs at 5 (3 rows) and 20, row 7 is in the first, row 9 in none.
    auto after = std::upper_bound(m.runs.begin(), m.runs.end(), row,
                                  [](int r, const LineRun& run) { return r < run.row; });
    if (after == m.runs.begin())
        return nullptr;
    const LineRun& run = *std::prev(after);
    return row < run.row + run.count ? &run : nullptr;
}

const ReportGrid::Row* ReportGrid::rowAt(int row) const
{
    // Plain rows are stored without the run rows: run.before + run.count run rows precede any
    // plain row after that run. Row 9, after a run of 3 at row 5 with before 0, is m.rows[9 - 1 -
    // 3] = m.rows[5].
    if (row < 1 || row > usedRows())
        return nullptr;
    auto after = std::upper_bound(m.runs.begin(), m.runs.end(), row,
                                  [](int r, const LineRun& run) { return r < run.row; });
    int skipped = 0;
    if (after != m.runs.begin()) {
        const LineRun& run = *std::prev(after);
        if (row < run.row + run.count)
            return nullptr;
        skipped = run.before + run.count;
    }
    return &m.rows[size_t(row - 1 - skipped)];
}

ReportGrid::Row* ReportGrid::rowAt(int row)
{
    // Shares the lookup of the const version; the row belongs to this grid, so dropping const is
    // allowed.
    return const_cast<Row*>(std::as_const(*this).rowAt(row));
}

QStringView ReportGrid::lineText(const LineRun& run, int col, int row) const
{
    // at is the position inside the run's source line: column run.col is position 0.
    const qsizetype at = col - run.col;
    if (at < 0 || at >= run.width)
        return {};
    const CachedLine* found = nullptr;
    // m_lines is a small cache of fetched source lines, found by row; a miss overwrites the next
    // slot, round robin. The returned view points into that slot, so it holds only until the slot
    // is refilled or the cache is cleared.
    for (const CachedLine& cached : m_lines)
        if (cached.row == row)
            found = &cached;
    if (!found) {
        CachedLine& slot = m_lines[m_nextLine];
        m_nextLine = (m_nextLine + 1) % m_lines.size();
        slot.row = row;
        slot.texts = run.source->row(run.first + (row - run.row));
        found = &slot;
    }
    return at < found->texts.size() ? QStringView(found->texts[at]) : QStringView();
}

ReportGrid::Row ReportGrid::lineRow(const LineRun& run, int row) const
{
    Row out;
    // The built row carries the run's styles and its texts packed one after another in one buffer,
    // with no garbage.
    out.cells.resize(size_t(run.usedCols()));
    for (size_t c = 0; c < run.styles.size(); ++c)
        out.cells[c].setStyle(run.styles[c]);
    const QStringList texts = run.source->row(run.first + (row - run.row));
    for (qsizetype at = 0; at < std::min<qsizetype>(run.width, texts.size()); ++at) {
        const QString& text = texts[at];
        if (text.isEmpty())
            continue;
        // Source position at lands in column run.col + at, whose vector index is one less.
        Cell& cell = out.cells[size_t(run.col - 1 + at)];
        cell.lo = std::uint32_t(out.chars.size());
        cell.hi = std::uint32_t(text.size());
        cell.setKind(CellKind::Text);
        out.chars.append(text);
    }
    return out;
}

void ReportGrid::reindexRuns()
{
    // Recomputes each run's before (run rows ahead of it) and the total; cached lines are found by
    // row number, which may have shifted, so the cache is emptied.
    int before = 0;
    for (LineRun& run : m.runs) {
        run.before = before;
        before += run.count;
    }
    m.lineRows = before;
    m_lines = {};
}

void ReportGrid::splitRunAt(int row)
{
    const LineRun* found = runAt(row);
    // Nothing to split when no run covers row or a run starts there.
    if (!found || found->row == row)
        return;
    const auto at = m.runs.begin() + (found - m.runs.data());
    LineRun tail = *at;
    tail.count = at->row + at->count - row;
    tail.first = at->first + (row - at->row);
    tail.row = row;
    at->count -= tail.count;
    m.runs.insert(at + 1, std::move(tail));
    reindexRuns();
}

void ReportGrid::materialize(int row, int row2)
{
    if (m.runs.empty() || row > row2)
        return;
    // After the splits every run lies wholly inside or wholly outside row..row2.
    splitRunAt(row);
    splitRunAt(row2 + 1);
    std::vector<Row> rows;
    rows.reserve(m.rows.size());
    std::vector<LineRun> kept;
    size_t next = 0;
    int r = 1;
    // Rebuilds the plain rows in row order. With runs at 5–7 and 20–22, materializing 5..7 moves
    // rows 1–4 across, builds 5–7 from the run, moves 8–19, and keeps the run at 20.
    for (LineRun& run : m.runs) {
        for (; r < run.row; ++r)
            rows.push_back(std::move(m.rows[next++]));
        r = run.row + run.count;
        if (run.row >= row && run.row + run.count - 1 <= row2) {
            for (int i = run.row; i < run.row + run.count; ++i)
                rows.push_back(lineRow(run, i));
        } else {
            kept.push_back(std::move(run));
        }
    }
    for (; next < m.rows.size(); ++next)
        rows.push_back(std::move(m.rows[next]));
    m.rows = std::move(rows);
    m.runs = std::move(kept);
    reindexRuns();
}

void ReportGrid::appendLines(int col, std::shared_ptr<const GridLineSource> source, int first, int count)
{
    appendRows(col, std::move(source), first, count);
}

void ReportGrid::appendRows(int col, std::shared_ptr<const GridRowSource> source, int first, int count)
{
    // A column below 1, a count below 1, a missing source or one without columns adds nothing.
    if (col < 1 || count < 1 || !source || source->columns() < 1)
        return;
    // The run starts after every used row, so runs stay sorted by row.
    const int row = usedRows() + 1;
    const int width = source->columns();
    grow(col + width - 1, row + count - 1);
    // The new run follows every other: only its own count is added, so that a report of
    // many short runs costs what it holds.
    m.runs.push_back(LineRun{row, count, col, width, first, m.lineRows, std::move(source), {}});
    m.lineRows += count;
    cellChanged(col, row, col + width - 1, row + count - 1);
}

// ---- cells ------------------------------------------------------------------------------------

const ReportGrid::Cell* ReportGrid::cellAt(int col, int row) const
{
    // Columns and rows count from 1; past the used rows there is no cell.
    if (col < 1 || row < 1 || row > usedRows())
        return nullptr;
    if (const LineRun* run = runAt(row)) {
        // A run row's cell is made up on the spot: its style, and its line in the run's column.
        if (col > run->usedCols())
            return nullptr;
        // m_runCell is one member reused for every run row, so the pointer holds only until the
        // next cellAt on a run row. Its text offsets stay zero, and its text is read through
        // lineText.
        m_runCell = Cell{};
        if (col <= int(run->styles.size()))
            m_runCell.setStyle(run->styles[size_t(col - 1)]);
        if (!lineText(*run, col, row).isEmpty())
            m_runCell.setKind(CellKind::Text);
        return &m_runCell;
    }
    // A used row outside every run is plain, so rowAt finds it here.
    const Row& r = *rowAt(row);
    return col <= int(r.cells.size()) ? &r.cells[col - 1] : nullptr;
}

ReportGrid::Cell* ReportGrid::cellFor(int col, int row)
{
    // Writing grows the limits, then either extends the plain rows up to row when it lies past the
    // used ones or turns a run row into a plain row, so the cell returned lives in m.rows. The
    // pointer lasts until the row vector or the row's cells are resized.
    grow(col, row);
    if (row > usedRows())
        m.rows.resize(size_t(row - m.lineRows));
    else if (runAt(row))
        materialize(row, row);
    Row& r = *rowAt(row);
    if (col > int(r.cells.size()))
        r.cells.resize(col);
    return &r.cells[col - 1];
}

void ReportGrid::dropText(Row& row, Cell& cell)
{
    // Only text owns characters; a number or picture leaves the buffer as it is. Garbage is
    // counted in characters.
    if (cell.kind() == CellKind::Text)
        row.garbage += cell.hi;
    cell.lo = 0;
    cell.hi = 0;
}

void ReportGrid::storeText(Row& row, Cell& cell, QStringView text)
{
    dropText(row, cell);
    if (text.isEmpty()) {
        cell.setKind(CellKind::Empty);
        return;
    }
    // New text always goes at the buffer's end; the cell's older text is left behind as garbage.
    cell.lo = std::uint32_t(row.chars.size());
    cell.hi = std::uint32_t(text.size());
    cell.setKind(CellKind::Text);
    // Grow by a quarter rather than doubling: rows are many and short, and most stay as written.
    const qsizetype needed = row.chars.size() + text.size();
    if (needed > row.chars.capacity())
        row.chars.reserve(needed + needed / 4 + 8);
    row.chars.append(text);
    // Compacts only once more than 256 characters are dead and they make up over half the buffer:
    // a row of 1000 characters compacts at 501 dead ones.
    if (row.garbage > 256 && row.garbage * 2 > std::uint64_t(row.chars.size()))
        compact(row);
}

void ReportGrid::compact(Row& row)
{
    if (row.garbage == 0)
        return;
    // Texts are copied in cell order, each cell getting its new offset; lengths stay.
    QString chars;
    chars.reserve(row.chars.size() - row.garbage);
    for (Cell& cell : row.cells) {
        if (cell.kind() != CellKind::Text)
            continue;
        const auto offset = qsizetype(cell.lo);
        const auto length = qsizetype(cell.hi);
        cell.lo = std::uint32_t(chars.size());
        chars.append(QStringView(row.chars).mid(offset, length));
    }
    row.chars = std::move(chars);
    row.garbage = 0;
}

void ReportGrid::setText(int col, int row, const QString& text)
{
    if (col < 1 || row < 1)
        return;
    Cell* cell = cellFor(col, row);
    // A picture cell's image is removed, since text replaces it.
    if (cell->kind() == CellKind::Picture)
        m.pictures.remove(key(col, row));
    // rowAt is asked again after cellFor, which may have moved the rows.
    storeText(*rowAt(row), *cell, text);
    cellChanged(col, row, col, row);
}

void ReportGrid::setNumber(int col, int row, double value)
{
    if (col < 1 || row < 1)
        return;
    Cell* cell = cellFor(col, row);
    if (cell->kind() == CellKind::Picture)
        m.pictures.remove(key(col, row));
    // The old text becomes garbage; the number takes the same cell.
    dropText(*rowAt(row), *cell);
    cell->setKind(CellKind::Number);
    cell->setNumber(value);
    cellChanged(col, row, col, row);
}

void ReportGrid::setPicture(int col, int row, const QImage& image, PictureAlign align)
{
    if (col < 1 || row < 1)
        return;
    Cell* cell = cellFor(col, row);
    dropText(*rowAt(row), *cell);
    // A null image empties the cell and forgets its picture.
    if (image.isNull()) {
        cell->setKind(CellKind::Empty);
        m.pictures.remove(key(col, row));
    } else {
        cell->setKind(CellKind::Picture);
        m.pictures.insert(key(col, row), Picture{image, align});
    }
    cellChanged(col, row, col, row);
}

CellKind ReportGrid::kind(int col, int row) const
{
    const Cell* cell = cellAt(col, row);
    return cell ? cell->kind() : CellKind::Empty;
}

QStringView ReportGrid::textView(int col, int row) const
{
    const Cell* cell = cellAt(col, row);
    if (!cell || cell->kind() != CellKind::Text)
        return {};
    if (const LineRun* run = runAt(row))
        return lineText(*run, col, row);
    // A plain cell's text is a view into its row's buffer, valid until that buffer changes.
    return QStringView(rowAt(row)->chars).mid(qsizetype(cell->lo), qsizetype(cell->hi));
}

QString ReportGrid::text(int col, int row) const
{
    const Cell* cell = cellAt(col, row);
    if (!cell)
        return {};
    // A number is shown as formatNumber makes it with the cell's style; text comes from textView;
    // an empty or picture cell gives an empty text.
    if (cell->kind() == CellKind::Number)
        return formatNumber(cell->number(), m.styles[cell->style()]);
    return textView(col, row).toString();
}

std::optional<double> ReportGrid::number(int col, int row) const
{
    const Cell* cell = cellAt(col, row);
    if (!cell || cell->kind() != CellKind::Number)
        return std::nullopt;
    return cell->number();
}

QImage ReportGrid::picture(int col, int row) const
{
    // A cell without a picture gets the map's default value: a null image and the default
    // alignment.
    return m.pictures.value(key(col, row)).image;
}

PictureAlign ReportGrid::pictureAlign(int col, int row) const
{
    return m.pictures.value(key(col, row)).align;
}

QString ReportGrid::formatNumber(double value, const CellStyle& style)
{
    // Infinite and NaN values show as nothing.
    if (!std::isfinite(value))
        return {};
    // With decimals below 0 the value has up to 15 significant digits, otherwise exactly that many
    // decimals; -0.001 at two decimals gives "-0.00", whose sign the next step drops.
    QString out =
        style.decimals < 0 ? QString::number(value, 'g', 15) : QString::number(value, 'f', style.decimals);
    // A value that rounds to zero shows no sign.
    if (out.startsWith(u'-') &&
        std::all_of(out.begin() + 1, out.end(), [](QChar c) { return c == u'0' || c == u'.'; }))
        out.remove(0, 1);
    // Exponent forms such as "1e+20" are not grouped.
    if (style.thousands && !out.contains(u'e'))
        out = groupThousands(out);
    return out;
}

void ReportGrid::clearBlock(const GridBlock& area, bool dataOnly)
{
    GridBlock block = area;
    if (!clip(block))
        return;
    // Rows past the used ones hold nothing to clear; the used rows in the block are made plain
    // first.
    const int lastRow = std::min(block.row2, usedRows());
    materialize(block.row, lastRow);
    for (int r = block.row; r <= lastRow; ++r) {
        Row& row = *rowAt(r);
        // Cells past a row's end are empty already.
        const int lastCol = std::min(block.col2, int(row.cells.size()));
        for (int c = block.col; c <= lastCol; ++c) {
            Cell& cell = row.cells[c - 1];
            if (cell.kind() == CellKind::Picture)
                m.pictures.remove(key(c, r));
            dropText(row, cell);
            cell.setKind(CellKind::Empty);
            // dataOnly keeps the style; otherwise the cell returns to style 0.
            if (!dataOnly)
                cell.setStyle(0);
        }
        // Each cleared row gives up its garbage at once.
        compact(row);
    }
    // The signal names the clipped block, not only the rows that had cells.
    cellChanged(block.col, block.row, block.col2, block.row2);
}

// ---- styles -----------------------------------------------------------------------------------

bool ReportGrid::clip(GridBlock& block) const
{
    // Clamps the block to the grid's limits; false when nothing of it is left, such as a block
    // starting past maxCols.
    block.col = std::max(1, block.col);
    block.row = std::max(1, block.row);
    block.col2 = std::min(block.col2, m.maxCols);
    block.row2 = std::min(block.row2, m.maxRows);
    return block.col <= block.col2 && block.row <= block.row2;
}

std::uint32_t ReportGrid::intern(const CellStyle& style)
{
    // Equal styles share one id; a new style is appended and takes the next index.
    const auto found = m.styleIds.constFind(style);
    if (found != m.styleIds.constEnd())
        return *found;
    const auto id = std::uint32_t(m.styles.size());
    m.styles.push_back(style);
    m.styleIds.insert(style, id);
    return id;
}

template <class Change> void ReportGrid::changeStyle(const GridBlock& area, Change change)
{
    GridBlock block = area;
    if (!clip(block))
        return;
    // Every cell of one old style gets the same new style: remember the pairs.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    // restyle applies change once per old id in the block: a block of 1000 cells in two styles
    // calls change twice.
    auto restyle = [&](std::uint32_t old) {
        for (const auto& [from, to] : seen)
            if (from == old)
                return to;
        CellStyle style = m.styles[old];
        change(style);
        const std::uint32_t id = intern(style);
        seen.emplace_back(old, id);
        return id;
    };
    // Styling reaches past the used rows: the limits grow and plain rows are added up to row2.
    grow(block.col2, block.row2);
    if (block.row2 > usedRows())
        m.rows.resize(size_t(block.row2 - m.lineRows));
    splitRunAt(block.row);
    splitRunAt(block.row2 + 1);
    for (int r = block.row; r <= block.row2; ++r) {
        if (const LineRun* found = runAt(r)) {
            // The rows of a run share their styles: the run lies wholly inside the block.
            LineRun& run = m.runs[size_t(found - m.runs.data())];
            if (int(run.styles.size()) < block.col2)
                run.styles.resize(size_t(block.col2));
            for (int c = block.col; c <= block.col2; ++c)
                run.styles[size_t(c - 1)] = restyle(run.styles[size_t(c - 1)]);
            // The whole run was restyled at once; the loop resumes after its last row.
            r = run.row + run.count - 1;
            continue;
        }
        Row& row = *rowAt(r);
        if (int(row.cells.size()) < block.col2)
            row.cells.resize(block.col2);
        for (int c = block.col; c <= block.col2; ++c) {
            Cell& cell = row.cells[c - 1];
            cell.setStyle(restyle(cell.style()));
        }
    }
    cellChanged(block.col, block.row, block.col2, block.row2);
}

const CellStyle& ReportGrid::style(int col, int row) const
{
    const Cell* cell = cellAt(col, row);
    // A missing cell reads as style 0.
    return m.styles[cell ? cell->style() : 0];
}

void ReportGrid::setForeground(const GridBlock& block, const QColor& colour)
{
    changeStyle(block, [&](CellStyle& s) { s.foreground = colour; });
}

void ReportGrid::setBackground(const GridBlock& block, const QColor& colour)
{
    changeStyle(block, [&](CellStyle& s) { s.background = colour; });
}

void ReportGrid::setBold(const GridBlock& block, bool bold)
{
    changeStyle(block, [&](CellStyle& s) { s.bold = bold; });
}

void ReportGrid::setUnderline(const GridBlock& block, bool underline)
{
    changeStyle(block, [&](CellStyle& s) { s.underline = underline; });
}

void ReportGrid::setAlignment(const GridBlock& block, HAlign align)
{
    changeStyle(block, [&](CellStyle& s) { s.align = align; });
}

void ReportGrid::setBorders(const GridBlock& block, std::uint8_t sides, const QColor& colour)
{
    changeStyle(block, [&](CellStyle& s) {
        // Sides are added to those already set, never removed; the one colour is for all sides.
        s.borders |= sides;
        s.borderColour = colour;
    });
}

void ReportGrid::setNumberFormat(const GridBlock& block, int decimals, bool thousands)
{
    // Decimals outside -1..15 are clamped, -1 meaning up to 15 significant digits.
    const auto places = std::int8_t(std::clamp(decimals, -1, 15));
    changeStyle(block, [&](CellStyle& s) {
        s.decimals = places;
        s.thousands = thousands;
    });
}

void ReportGrid::setEditLength(const GridBlock& block, int length)
{
    // Negative lengths become 0, which editLength treats as no length of the cell's own.
    changeStyle(block, [&](CellStyle& s) { s.editLength = std::max(0, length); });
}

int ReportGrid::editLength(int col, int row) const
{
    const int own = style(col, row).editLength;
    // A cell with no length of its own uses the sheet's default.
    return own > 0 ? own : m.defaultEditLength;
}

void ReportGrid::setDefaultEditLength(int length)
{
    m.defaultEditLength = std::max(0, length);
    layoutChange();
}

// ---- sizes ------------------------------------------------------------------------------------

double ReportGrid::colWidth(int col) const
{
    // Widths are in character units (see characterUnit); unset columns take DefaultColWidth.
    return m.colWidths.value(col, DefaultColWidth);
}

void ReportGrid::setColWidth(int col, double chars)
{
    if (col < 1)
        return;
    m.colWidths.insert(col, std::max(0.0, chars));
    layoutChange();
}

double ReportGrid::rowHeight(int row) const
{
    // Heights are in points; unset rows take the default worked out from the font.
    return m.rowHeights.value(row, m_defaultRowHeight);
}

void ReportGrid::setRowHeight(int row, double points)
{
    if (row < 1)
        return;
    m.rowHeights.insert(row, std::max(0.0, points));
    layoutChange();
}

int ReportGrid::colWidthPixels(int col) const
{
    // With a unit of 8 pixels, a 10-unit column is 80 pixels.
    return int(std::lround(colWidth(col) * m_charWidth));
}

int ReportGrid::rowHeightPixels(int row) const
{
    // A 13.5-point row is 13.5 / 0.75 = 18 pixels.
    return int(std::lround(rowHeight(row) / PointsPerPixel));
}

double ReportGrid::contentWidth(int col, int row) const
{
    // A picture's width comes back in character units; a text's width is its widest line in the
    // cell's weight, plus padding.
    if (kind(col, row) == CellKind::Picture)
        return picture(col, row).width() / m_charWidth;
    const QString shown = text(col, row);
    if (shown.isEmpty())
        return 0;
    QFont font = m.font;
    font.setBold(style(col, row).bold);
    const QFontMetricsF metrics(font, &device96());
    double widest = 0;
    for (const QString& line : shown.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return (widest + CellPadding) / m_charWidth;
}

double ReportGrid::contentHeight(int col, int row) const
{
    if (kind(col, row) == CellKind::Picture)
        return picture(col, row).height() * PointsPerPixel;
    const QFontMetricsF metrics(m.font, &device96());
    const auto lines = std::max<qsizetype>(1, text(col, row).count(u'\n') + 1);
    // The same form as the default row height, unrounded: two lines of spacing 15 give (30 + 3) ×
    // 0.75 = 24.75 points.
    return (metrics.lineSpacing() * double(lines) + 3.0) * PointsPerPixel;
}

// ---- panes, active cell, switches -------------------------------------------------------------

void ReportGrid::setFrozenRows(int rows)
{
    // Negative counts become zero.
    m.frozenRows = std::max(0, rows);
    layoutChange();
}

void ReportGrid::setFrozenCols(int cols)
{
    m.frozenCols = std::max(0, cols);
    layoutChange();
}

void ReportGrid::setActiveCell(int col, int row)
{
    if (col < 1 || row < 1)
        return;
    m.activeCol = col;
    m.activeRow = row;
    // The active cell is signalled at once, even inside a batch.
    Q_EMIT activeCellChanged(col, row);
}

void ReportGrid::setDisplayHeaders(bool colHeaders, bool rowHeaders)
{
    m.colHeaders = colHeaders;
    m.rowHeaders = rowHeaders;
    layoutChange();
}

void ReportGrid::setGridLines(bool horizontal, bool vertical)
{
    m.gridHoriz = horizontal;
    m.gridVert = vertical;
    layoutChange();
}

void ReportGrid::setAllowOverflow(bool allow)
{
    m.overflow = allow;
    layoutChange();
}

void ReportGrid::setReadOnly(bool readOnly)
{
    m.readOnly = readOnly;
    layoutChange();
}

// ---- sort -------------------------------------------------------------------------------------

void ReportGrid::sortRows(const GridBlock& area, int keyCol, SortOrder order)
{
    // A block of one row needs no sort. The key column may lie outside the block; only the block's
    // columns move.
    GridBlock block = area;
    if (!clip(block) || block.row == block.row2)
        return;
    // Rows past the used ones read as empty cells; the used rows are made plain so their cells can
    // be rewritten.
    materialize(block.row, std::min(block.row2, usedRows()));
    struct Key
    {
        int rank; // 0 number, 1 text, 2 empty
        double value;
        QString text;
    };
    struct Segment
    {
        std::vector<Cell> cells;
        std::vector<QString> texts;
        std::vector<Picture> pictures;
    };
    const int rowCount = block.row2 - block.row + 1;
    const int colCount = block.col2 - block.col + 1;
    std::vector<Key> keys;
    std::vector<Segment> segments(rowCount);
    keys.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        const int r = block.row + i;
        // Each row's key is read from its own key cell before any row moves.
        switch (kind(keyCol, r)) {
        case CellKind::Number:
            keys.push_back({0, *number(keyCol, r), {}});
            break;
        case CellKind::Text:
            keys.push_back({1, 0, text(keyCol, r)});
            break;
        default:
            keys.push_back({2, 0, {}});
        }
        Segment& seg = segments[i];
        seg.cells.resize(colCount);
        seg.texts.resize(colCount);
        seg.pictures.resize(colCount);
        for (int j = 0; j < colCount; ++j) {
            const int c = block.col + j;
            if (const Cell* cell = cellAt(c, r)) {
                seg.cells[j] = *cell;
                if (cell->kind() == CellKind::Text)
                    seg.texts[j] = textView(c, r).toString();
                else if (cell->kind() == CellKind::Picture)
                    seg.pictures[j] = m.pictures.take(key(c, r));
            }
        }
    }
    std::vector<int> sorted(rowCount);
    for (int i = 0; i < rowCount; ++i)
        sorted[i] = i;
    const int sign = order == SortOrder::Ascending ? 1 : -1;
    // A stable sort keeps rows with equal keys in their old order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        // Empty keys go last in either order; the sign flips all other comparisons, so in
        // descending order texts come before numbers. Texts compare without case.
        if ((x.rank == 2) != (y.rank == 2))
            return y.rank == 2;
        int cmp = 0;
        if (x.rank != y.rank)
            cmp = x.rank < y.rank ? -1 : 1;
        else if (x.rank == 0)
            cmp = x.value < y.value ? -1 : (y.value < x.value ? 1 : 0);
        else if (x.rank == 1)
            cmp = x.text.compare(y.text, Qt::CaseInsensitive);
        return sign * cmp < 0;
    });
    for (int i = 0; i < rowCount; ++i) {
        const int r = block.row + i;
        const Segment& seg = segments[sorted[i]];
        for (int j = 0; j < colCount; ++j) {
            const int c = block.col + j;
            const Cell& from = seg.cells[j];
            // A default empty cell is not written where no cell exists, so sorting creates no
            // cells.
            if (from.kind() == CellKind::Empty && from.style() == 0 && !cellAt(c, r))
                continue;
            Cell* to = cellFor(c, r);
            Row& row = *rowAt(r);
            to->setStyle(from.style());
            // Text is stored anew, since its offsets belonged to the row it came from.
            if (from.kind() == CellKind::Text) {
                storeText(row, *to, seg.texts[j]);
                continue;
            }
            dropText(row, *to);
            to->setKind(from.kind());
            // Other kinds copy lo and hi as they were read.
            to->lo = from.lo;
            to->hi = from.hi;
            if (from.kind() == CellKind::Picture)
                m.pictures.insert(key(c, r), seg.pictures[j]);
        }
    }
    cellChanged(block.col, block.row, block.col2, block.row2);
}

} // namespace qv
