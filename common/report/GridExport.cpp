/*
 * Turns a report grid into separator-delimited windows-1252 bytes. fieldForm picks how each field
 * is written, appendField writes it through a code-page table built once from the text files'
 * decoder, and exportGridBytes walks every cell row by row; exportField gives the same form as
 * unconverted text.
 */
#include "GridExport.h"

#include "ReportGrid.h"
#include "common/TextFile.h"

#include <array>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QStringView trimBlanks(QStringView text)
{
    // Only plain spaces are trimmed; tabs and other blanks stay, and they make the text no number.
    while (!text.isEmpty() && text.front() == u' ')
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// True when the whole text is a number greater than 0: an optional sign, digits (plain, or
// grouped by commas in threes), an optional fraction and an optional exponent.
bool isPositiveNumber(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    bool digits = false;
    bool nonZero = false;
    qsizetype group = 0; // digits since the last comma, or -1 before the first comma
    bool grouped = false;
    const qsizetype wholeStart = i;
    for (; i < n; ++i) {
        if (isDigit(t[i])) {
            digits = true;
            nonZero = nonZero || t[i] != u'0';
            ++group;
        } else if (t[i] == u',' && digits && (grouped ? group == 3 : i - wholeStart <= 3)) {
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    // The last group must also hold three digits, so "1,23" is refused.
    if (grouped && group != 3)
        return false;
    // A fraction may stand alone or follow an empty whole part: "5." and ".5" both pass.
    if (i < n && t[i] == u'.') {
        for (++i; i < n && isDigit(t[i]); ++i) {
            digits = true;
            nonZero = nonZero || t[i] != u'0';
        }
    }
    if (!digits)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < n && isDigit(t[i]))
            ++i;
        // An exponent needs at least one digit: "1e" and "1e+" are refused.
        if (i == expStart)
            return false;
    }
    // Zero written any way ("0.00", "0e5") and any minus sign fail here, while "+5" passes.
    return i == n && nonZero && !negative;
}

// How a field is written.
enum class FieldForm
{
    Bare,
    Quoted,
    Escaped // quoted, inner quotes doubled
};

FieldForm fieldForm(QStringView text, QChar separator)
{
    for (QChar c : text)
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n')
            return FieldForm::Escaped;
    const QStringView trimmed = trimBlanks(text);
    // Only the exact "0" is bare among zeros, so "00" is quoted; blanks around a number do not
    // change its form but are written as they are.
    return trimmed == u"0" || isPositiveNumber(trimmed) ? FieldForm::Bare : FieldForm::Quoted;
}

// windows-1252 byte of every UTF-16 character, built from the decoder the text files use, so that
// a file exported here reads back the same; "?" for a character the code page cannot hold.
const std::array<char, 65536>& windows1252Table()
{
    static const std::array<char, 65536> table = [] {
        std::array<char, 65536> t;
        t.fill('?');
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString decoded = decodeWindows1252(all);
        // Should the decoder give other than 256 characters, every entry stays "?"; where two
        // bytes decode to one character, the higher byte is kept.
        if (decoded.size() == 256)
            for (int b = 0; b < 256; ++b)
                t[decoded[b].unicode()] = char(b);
        return t;
    }();
    return table;
}

void appendField(QByteArray& out, QStringView text, QChar separator)
{
    const std::array<char, 65536>& table = windows1252Table();
    const FieldForm form = fieldForm(text, separator);
    if (form != FieldForm::Bare)
        out.append('"');
    for (QChar c : text) {
        if (form == FieldForm::Escaped && c == u'"')
            out.append('"');
        out.append(table[c.unicode()]);
    }
    if (form != FieldForm::Bare)
        out.append('"');
}

} // namespace

QString exportField(QStringView text, QChar separator)
{
    switch (fieldForm(text, separator)) {
    case FieldForm::Bare:
        return text.toString();
    case FieldForm::Quoted:
        return u'"' + text.toString() + u'"';
    case FieldForm::Escaped:
        break;
    }
    QString inner = text.toString();
    inner.replace(u"\""_s, u"\"\""_s);
    return u'"' + inner + u'"';
}

QByteArray exportGridBytes(const ReportGrid& grid, QChar separator, const ExportProgress& progress)
{
    const int rows = grid.maxRows();
    const int cols = grid.maxCols();
    // The separator goes through the same table, so one outside the code page is written as "?".
    const char sep = windows1252Table()[separator.unicode()];
    QByteArray out;
    QString shown;
    for (int r = 1; r <= rows; ++r) {
        // With 12 rows, progress is called at rows 5 and 10 (41.7 and 83.3), so 100 comes only
        // when the row count divides by five.
        if (progress && r % 5 == 0)
            progress(100.0 * r / rows);
        for (int c = 1; c <= cols; ++c) {
            if (c > 1)
                out.append(sep);
            if (grid.kind(c, r) == CellKind::Number) {
                shown = grid.text(c, r);
                appendField(out, shown, separator);
            } else {
                appendField(out, grid.textView(c, r), separator);
            }
        }
        out.append("\r\n");
    }
    return out;
}

Status exportGrid(const ReportGrid& grid, const QString& path, QChar separator,
                  const ExportProgress& progress)
{
    return writeFileBytes(path, exportGridBytes(grid, separator, progress));
}

} // namespace qv
