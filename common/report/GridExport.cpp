#include "GridExport.h"

#include "ReportGrid.h"
#include "common/TextFile.h"

#include <QIODevice>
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
    if (grouped && group != 3)
        return false;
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
        if (i == expStart)
            return false;
    }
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
    qsizetype size = text.size();
    if (form != FieldForm::Bare)
        size += 2;
    if (form == FieldForm::Escaped)
        size += text.count(u'"');
    const qsizetype start = out.size();
    out.resize(start + size);
    char* p = out.data() + start;
    if (form != FieldForm::Bare)
        *p++ = '"';
    for (QChar c : text) {
        if (form == FieldForm::Escaped && c == u'"')
            *p++ = '"';
        *p++ = table[c.unicode()];
    }
    if (form != FieldForm::Bare)
        *p = '"';
}

// Appends one exported line of the grid to out.
void appendRow(QByteArray& out, const ReportGrid& grid, int row, QChar separator, char sep)
{
    QString shown;
    for (int c = 1; c <= grid.maxCols(); ++c) {
        if (c > 1)
            out.append(sep);
        const QStringView text = grid.textView(c, row);
        if (text.isEmpty() && grid.kind(c, row) == CellKind::Number) {
            shown = grid.text(c, row);
            appendField(out, shown, separator);
        } else {
            appendField(out, text, separator);
        }
    }
    out.append("\r\n", 2);
}

// Encodes the rows of the grid piece by piece; flush takes each piece and may stop the export.
template <class Flush>
bool encodeRows(const ReportGrid& grid, QChar separator, const ExportProgress& progress, Flush flush)
{
    constexpr qsizetype PieceSize = 1 << 20;
    const int rows = grid.maxRows();
    const char sep = windows1252Table()[separator.unicode()];
    QByteArray piece;
    piece.reserve(PieceSize + 4096);
    for (int r = 1; r <= rows; ++r) {
        if (progress && r % 5 == 0)
            progress(100.0 * r / rows);
        appendRow(piece, grid, r, separator, sep);
        if (piece.size() >= PieceSize) {
            if (!flush(piece))
                return false;
            piece.clear();
        }
    }
    return flush(piece);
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
    QByteArray out;
    encodeRows(grid, separator, progress, [&out](const QByteArray& piece) {
        out.append(piece);
        return true;
    });
    return out;
}

Status exportGrid(const ReportGrid& grid, const QString& path, QChar separator,
                  const ExportProgress& progress)
{
    return writeFileWith(path, [&](QIODevice& device) {
        const bool written = encodeRows(grid, separator, progress, [&device](const QByteArray& piece) {
            return device.write(piece) == piece.size();
        });
        return written ? Status() : Status::failure(device.errorString());
    });
}

} // namespace qv
