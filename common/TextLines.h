#pragma once

#include "LineStarts.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qv {

// Lines of text kept one after another in one buffer, each in about four bytes besides its
// characters: a report that shows millions of lines of a damaged log (an empty line for each of
// its line ends) keeps them in a few bytes a line, not in a string each.
class TextLines
{
public:
    void append(QStringView line);
    // Appends a line of windows-1252 bytes, decoded as it is kept.
    void appendWindows1252(QByteArrayView line);

    int size() const { return m_starts.count(); }
    // The line at index (from 0, below size()); valid until the next append.
    QStringView at(int index) const;

private:
    QString m_chars;
    LineStarts m_starts; // where each line begins in m_chars; it ends where the next begins
};

} // namespace qv
