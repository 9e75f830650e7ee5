#pragma once

#include "LineStarts.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

namespace qv {

// Lines of text kept one after another in large blocks, each line in about four bytes besides its
// characters: a report that shows millions of lines of a damaged log (an empty line for each of its
// line ends) keeps them in a few bytes a line, not in a string each. A line longer than a block
// is kept on its own, as the string it came in when it came in one.
class TextLines
{
public:
    void append(QStringView line);
    void append(const QString& line);
    // Appends a line of windows-1252 bytes, decoded as it is kept.
    void appendWindows1252(QByteArrayView line);

    int size() const { return m_starts.count(); }
    // The line at index (from 0, below size()).
    QStringView at(int index) const;

private:
    // Characters of the lines a block holds: 2 MB.
    static constexpr qsizetype BlockChars = qsizetype(1) << 20;

    // Notes where the next line, of length characters, begins, and gives the block it goes to: the
    // last one while it has room, else a new one; none for an empty line.
    QString* blockFor(qsizetype length);
    // Adds a line longer than a block as a block of its own.
    void addOwnBlock(QString line);

    std::vector<QString> m_blocks;
    std::vector<qint64> m_blockStarts; // where each block begins among the characters of all lines
    qint64 m_chars = 0;                // the characters of all lines
    LineStarts m_starts;               // where each line begins among them
};

} // namespace qv
