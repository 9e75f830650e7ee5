#include "LineStarts.h"

#include <algorithm>
#include <limits>

namespace pellaxis {

void LineStarts::add(qint64 start)
{
    if (m_blocks.empty() || count() - m_blocks.back().firstRow == BlockRows ||
        start - m_blocks.back().base > qint64(std::numeric_limits<quint32>::max()))
        m_blocks.push_back({start, count()});
    m_offsets.push_back(quint32(start - m_blocks.back().base));
}

qint64 LineStarts::at(int index) const
{
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                                        [](int row, const Block& block) { return row < block.firstRow; });
    return std::prev(after)->base + m_offsets[size_t(index)];
}

} // namespace pellaxis
