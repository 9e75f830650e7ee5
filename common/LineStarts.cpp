/*
 * Line starts live in blocks of offsets under a base: at() binary-searches the blocks by firstRow
 * and adds the row's offset to that block's base.
 */
#include "LineStarts.h"

#include <algorithm>

namespace qv {

void LineStarts::addBlock(qint64 start)
{
    m_blocks.push_back({start, m_count, std::make_unique_for_overwrite<quint32[]>(BlockRows)});
    m_lastBase = start;
    m_lastOffsets = m_blocks.back().offsets.get();
    m_lastOffsets[0] = 0;
    m_lastBlockRows = 1;
    ++m_count;
}

qint64 LineStarts::at(int index) const
{
    // Index 5000, with blocks at rows 0 and 4096, picks the second block at offset 904.
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                                        [](int row, const Block& block) { return row < block.firstRow; });
    const Block& block = *std::prev(after);
    return block.base + block.offsets[size_t(index - block.firstRow)];
}

} // namespace qv
