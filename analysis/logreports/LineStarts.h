#pragma once

#include <QtGlobal>
#include <deque>
#include <limits>
#include <vector>

namespace pellaxis {

// Where lines of a file begin, kept in order as a reader meets them, in about 4 bytes a line: a
// report of a damaged log of millions of short lines keeps where each lies, not its text. Each
// start is stored as its distance from the first start of its block of rows; a start too far
// from it (4 GB or more, past lines that long) begins a block of its own.
class LineStarts
{
public:
    // Adds the start of the next line; starts come in increasing order. Inline: a report adds
    // millions of them.
    void add(qint64 start)
    {
        if (m_blocks.empty() || m_lastBlockRows == BlockRows ||
            start - m_blocks.back().base > qint64(std::numeric_limits<quint32>::max())) {
            m_blocks.push_back({start, count()});
            m_lastBlockRows = 0;
        }
        m_offsets.push_back(quint32(start - m_blocks.back().base));
        ++m_lastBlockRows;
    }
    int count() const { return int(m_offsets.size()); }
    // The start of line index (from 0, below count()).
    qint64 at(int index) const;

private:
    static constexpr int BlockRows = 4096;
    struct Block
    {
        qint64 base;  // the start of its first line
        int firstRow; // the index of its first line
    };
    std::vector<Block> m_blocks;   // by firstRow
    std::deque<quint32> m_offsets; // by line: its start less its block's base
    int m_lastBlockRows = 0;       // the lines of the last block
};

} // namespace pellaxis
