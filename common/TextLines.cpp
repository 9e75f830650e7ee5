/*
 * Keeps every line as a start in a running character count, with its characters appended to the
 * last block while that block has room. at() finds a line again from its own start and the next
 * line's start. Each block holds at least one character, so block starts rise strictly and a
 * binary search finds the block a line lies in.
 */
#include "TextLines.h"

#include "TextFile.h"

#include <algorithm>

namespace qv {

QString* TextLines::blockFor(qsizetype length)
{
    m_starts.add(m_chars);
    if (length == 0)
        return nullptr;
    // A line never spans blocks: with 1,048,000 characters held, a 1,000-character line starts a
    // new block. A long line's own block is already over BlockChars, so nothing joins it.
    if (m_blocks.empty() || m_blocks.back().size() + length > BlockChars) {
        m_blockStarts.push_back(m_chars);
        m_blocks.emplace_back().reserve(BlockChars);
    }
    m_chars += length;
    return &m_blocks.back();
}

void TextLines::addOwnBlock(QString line)
{
    m_starts.add(m_chars);
    m_blockStarts.push_back(m_chars);
    m_chars += line.size();
    m_blocks.push_back(std::move(line));
}

void TextLines::append(QStringView line)
{
    if (line.size() > BlockChars)
        addOwnBlock(line.toString());
    else if (QString* block = blockFor(line.size()))
        block->append(line);
}

void TextLines::append(const QString& line)
{
    // Shared, not copied: a damaged log's line may be millions of characters long.
    if (line.size() > BlockChars)
        addOwnBlock(line);
    else if (QString* block = blockFor(line.size()))
        block->append(line);
}

void TextLines::appendWindows1252(QByteArrayView line)
{
    // The byte count serves as the character count, as windows-1252 decodes each byte to one
    // character.
    if (line.size() > BlockChars)
        addOwnBlock(decodeWindows1252(line));
    else if (QString* block = blockFor(line.size()))
        qv::appendWindows1252(*block, line);
}

QStringView TextLines::at(int index) const
{
    const qint64 start = m_starts.at(index);
    const qint64 end = index + 1 < size() ? m_starts.at(index + 1) : m_chars;
    if (start == end)
        return {};
    // A line lies wholly in one block: the last that begins at or before it.
    const auto block = std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), start) - 1;
    const qint64 at = start - *block;
    return QStringView(m_blocks[size_t(block - m_blockStarts.begin())]).sliced(at, end - start);
}

} // namespace qv
