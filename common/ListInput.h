#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

namespace qv {

// Reads the programs' small record files: fields separated by commas or line ends, so a record
// is simply the next fields in order and may span lines; blanks before a field skipped; a field
// in double quotes may hold commas (the quotes are not part of the value, and what follows the
// closing quote up to the next separator is skipped).
class ListReader
{
public:
    // Decodes windows-1252 text.
    static Expected<ListReader> open(const QString& path);
    explicit ListReader(const QString& text);

    bool atEnd() const;
    // The next field as text; fails at the end of the input (a record cut short).
    Expected<QString> nextText();
    // The next field as a number (its numeric value, see Val).
    Expected<double> nextNumber();

private:
    QString m_text;
    qsizetype m_pos = 0;
};

// The matching write: one line per write statement, numbers bare, texts in double quotes,
// items separated by commas.
class ListWriter
{
public:
    ListWriter& text(const QString& value);
    ListWriter& number(double value);
    // Ends the current statement's line.
    ListWriter& endLine();
    QString contents() const { return m_out; }
    // Replaces the file whole (windows-1252, CR LF).
    Status save(const QString& path) const;

private:
    QString m_out;
    bool m_lineStarted = false;
};

} // namespace qv
