#include "ListInput.h"

#include "LineEnds.h"
#include "Numbers.h"
#include "common/files/OwnFiles.h"
#include "TextFile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

// The fields are found in the bytes (windows-1252 has one character per byte, and the separators,
// quotes and blanks are the same bytes in it as in ASCII), and only each field read is decoded:
// a file costs one pass over its bytes, not a decoded copy of the whole before the first field.
Expected<ListReader> ListReader::open(const QString& path, const ReadBound& bound, int* error)
{
    Expected<QByteArray> bytes = readFileBytes(path, bound, error);
    if (!bytes)
        return bytes.status();
    return ListReader(std::move(bytes).value());
}

Expected<std::optional<ListReader>> ListReader::openIfThere(const QString& path, const ReadBound& bound)
{
    Expected<std::optional<QByteArray>> bytes = readFileIfThere(path, bound);
    if (!bytes)
        return bytes.status();
    if (!bytes.value())
        return std::optional<ListReader>();
    return std::optional<ListReader>(ListReader(std::move(*bytes.value())));
}

ListReader::ListReader(const QString& text) : m_text(encodeWindows1252(text)) {}

ListReader::ListReader(QByteArray bytes) : m_text(std::move(bytes)) {}

void ListReader::skipBlankLines()
{
    // At the start of a line, blanks and empty lines before the next field are skipped.
    qsizetype pos = m_pos;
    while (pos < m_text.size() && (isBlank(m_text.at(pos)) || isLineBreak(m_text.at(pos)))) {
        if (isLineBreak(m_text.at(pos)))
            m_pos = pos + 1;
        ++pos;
    }
}

int ListReader::percentRead() const
{
    return m_text.isEmpty() ? 100 : int(m_pos * 100 / m_text.size());
}

bool ListReader::atEnd() const
{
    for (qsizetype i = m_pos; i < m_text.size(); ++i) {
        if (!isBlank(m_text.at(i)) && !isLineBreak(m_text.at(i)))
            return false;
    }
    return true;
}

int ListReader::line() const
{
    // Fields are only ever read forwards, so the count goes on from where it stopped last time:
    // naming the line of every record costs one pass over the file, not one per record.
    const qsizetype end = std::min(m_fieldStart, m_text.size());
    if (end < m_linesCountedTo) {
        m_linesCountedTo = 0;
        m_linesCounted = 1;
        m_countedAfterCr = false;
    }
    // A field never begins between the CR and the LF of one line end, so counting a CR as it comes
    // (and the LF after it as part of it) names the same lines as looking past it.
    const char* data = m_text.constData();
    m_linesCounted += int(countLineEnds(data + m_linesCountedTo, data + end, m_countedAfterCr));
    m_linesCountedTo = end;
    return m_linesCounted;
}

void ListReader::skipSeparator()
{
    if (m_pos >= m_text.size())
        return;
    if (m_text.at(m_pos) == ',') {
        ++m_pos;
        return;
    }
    // A line end: CR LF, CR or LF.
    if (m_text.at(m_pos) == '\r' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == '\n')
        ++m_pos;
    ++m_pos;
    m_lineStart = true;
}

Expected<QString> ListReader::nextText()
{
    if (m_lineStart)
        skipBlankLines();
    if (atEnd())
        return Expected<QString>::failure(
            u"line %1: a field is missing at the end of the file"_s.arg(line()));
    m_lineStart = false;
    while (m_pos < m_text.size() && isBlank(m_text.at(m_pos)))
        ++m_pos;
    m_fieldStart = m_pos;

    const QByteArrayView all(m_text);
    QByteArrayView field;
    if (m_pos < m_text.size() && m_text.at(m_pos) == '"') {
        const qsizetype close = all.indexOf('"', m_pos + 1);
        if (close < 0)
            return Expected<QString>::failure(u"line %1: a quoted field has no closing quote"_s.arg(line()));
        field = all.sliced(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        // What follows the closing quote up to the next separator is skipped.
        while (m_pos < m_text.size() && m_text.at(m_pos) != ',' && !isLineBreak(m_text.at(m_pos)))
            ++m_pos;
    } else {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos) != ',' && !isLineBreak(m_text.at(m_pos)))
            ++m_pos;
        qsizetype end = m_pos;
        while (end > start && isBlank(m_text.at(end - 1)))
            --end;
        field = all.sliced(start, end - start);
    }
    skipSeparator();
    return decodeWindows1252(field);
}

Expected<double> ListReader::nextNumber()
{
    const Expected<QString> field = nextText();
    if (!field)
        return field.status();
    return Val(*field);
}

ListWriter& ListWriter::text(const QString& value)
{
    if (m_unwritable.isEmpty()) {
        if (value.contains(u'"') || value.contains(u'\r') || value.contains(u'\n'))
            m_unwritable = u"a text holds a double quote or a line break"_s;
        else if (const qsizetype at = firstNotWindows1252(value); at >= 0)
            m_unwritable = u"the text \"%1\" holds the character %2, which the file cannot hold"_s.arg(
                value, describeCharacter(value, at));
    }
    return item(u'"' + value + u'"');
}

ListWriter& ListWriter::number(double value)
{
    return item(Str(value).trimmed());
}

ListWriter& ListWriter::item(const QString& written)
{
    if (m_lineStarted)
        m_out += u',';
    m_out += written;
    m_lineStarted = true;
    return *this;
}

ListWriter& ListWriter::endLine()
{
    m_out += u"\r\n"_s;
    m_lineStarted = false;
    return *this;
}

Expected<QByteArray> ListWriter::bytes(const QString& path) const
{
    if (!m_unwritable.isEmpty())
        return Status::failure(u"Cannot write %1: %2"_s.arg(path, m_unwritable));
    QString out = m_out;
    if (m_lineStarted)
        out += u"\r\n"_s;
    return encodeWindows1252(out);
}

Status ListWriter::save(const QString& path) const
{
    const Expected<QByteArray> out = bytes(path);
    return out ? writeFileBytes(path, *out) : out.status();
}

Status ListWriter::save(const QString& path, const SiteDatabases& site) const
{
    const Expected<QByteArray> out = bytes(path);
    return out ? replaceOwnFile(path, *out, site) : out.status();
}

} // namespace qv
