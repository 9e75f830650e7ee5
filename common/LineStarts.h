#pragma once

#include <QtGlobal>
#include <limits>
#include <memory>
#include <vector>

namespace qv {

// Where lines begin (in a file or a buffer), kept in order as a reader meets them, in about 4 bytes
// a line: a report of a damaged log of millions of short lines keeps where each lies. Each start is
// stored as its distance from the first start of its block of rows; a start too far from it (4 G
// or more, past lines that long) begins a block of its own.
class LineStarts
{
public:
    // Adds the start of the next line; starts come in increasing order. A report adds millions of
    // them, so the common case, a start in the last block, is inline and small.
    void add(qint64 start)
    {
        const quint64 offset = quint64(start - m_lastBase);
        if (m_lastBlockRows == BlockRows || offset > std::numeric_limits<quint32>::max()) {
            addBlock(start);
            return;
        }
        m_lastOffsets[m_lastBlockRows++] = quint32(offset);
        ++m_count;
    }
    int count() const { return m_count; }
    // The start of line index (from 0, below count()).
    qint64 at(int index) const;

private:
    static constexpr int BlockRows = 4096;
    struct Block
    {
        qint64 base;                        // the start of its first line
        int firstRow;                       // the index of its first line
        std::unique_ptr<quint32[]> offsets; // by line: its start less base
    };
    // Adds start as the first line of a new block.
    void addBlock(qint64 start);

    std::vector<Block> m_blocks; // by firstRow
    int m_count = 0;
    // The last block's base, offsets and lines; a full block before the first start, so that it
    // begins one.
    qint64 m_lastBase = 0;
    quint32* m_lastOffsets = nullptr;
    int m_lastBlockRows = BlockRows;
};

} // namespace qv
