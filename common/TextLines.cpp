#include "TextLines.h"

#include "TextFile.h"

namespace qv {

void TextLines::append(QStringView line)
{
    m_starts.add(m_chars.size());
    m_chars.append(line);
}

void TextLines::appendWindows1252(QByteArrayView line)
{
    m_starts.add(m_chars.size());
    qv::appendWindows1252(m_chars, line);
}

QStringView TextLines::at(int index) const
{
    const qint64 start = m_starts.at(index);
    const qint64 end = index + 1 < size() ? m_starts.at(index + 1) : m_chars.size();
    return QStringView(m_chars).sliced(start, end - start);
}

} // namespace qv
