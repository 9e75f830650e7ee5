/*
 * Finds a line's start from the block that holds its row, found by binary search on the blocks'
 * first rows, plus the row's stored offset.
 */
#include "LineStarts.h"

#include <algorithm>

namespace pellaxis {

void LineStarts::addBlock(qint64 start)
{
    m_blocks.push_back({start, count()});
    m_offsets.push_back(0);
    m_lastBase = start;
    m_lastBlockRows = 1;
}

qint64 LineStarts::at(int index) const
{
    // The block before the first one starting past index holds it, for example the second block
    // for index 5000.
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                                        [](int row, const Block& block) { return row < block.firstRow; });
    return std::prev(after)->base + m_offsets[size_t(index)];
}

} // namespace pellaxis
