#pragma once

#include "Result.h"
#include "common/files/ReadBounds.h"
#include "common/files/SiteDatabases.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// Reads the programs' small record files: fields separated by commas or line ends, so a record
// is simply the next fields in order and may span lines; blanks before a field skipped; a field
// in double quotes may hold commas and line breaks (the quotes are not part of the value, and
// what follows the closing quote up to the next separator is skipped); any other field runs to
// the next comma or line end, without its surrounding blanks. At the start of a line, empty lines
// before a field are skipped; a comma at the end of a line leaves an empty field before it.
class ListReader
{
public:
    // Reads a file of windows-1252 text of at most bound (see ReadBounds.h: a larger one is
    // refused, naming its size); each field is decoded as it is read. *error, when given, gets
    // the system's error number of a failure as readFileBytes gives it (EFBIG: over the bound).
    static Expected<ListReader> open(const QString& path, const ReadBound& bound, int* error = nullptr);
    // The same, or nothing when nothing stands at the name (see readFileIfThere): every other
    // file that cannot be read is refused in the reader's words.
    static Expected<std::optional<ListReader>> openIfThere(const QString& path, const ReadBound& bound);
    // The text as a file would hold it, that is written in windows-1252 (a character it has no
    // byte for does not read back).
    explicit ListReader(const QString& text);
    // The bytes of a file of windows-1252 text.
    explicit ListReader(QByteArray bytes);

    // Nothing but blanks and line ends is left.
    bool atEnd() const;
    // How much of the input has been read, in whole percent (100 for an empty input).
    int percentRead() const;
    // The next field as text; fails at the end of the input (a record cut short) and for a
    // quoted field without its closing quote.
    Expected<QString> nextText();
    // The next field as a number (its numeric value, see Val).
    Expected<double> nextNumber();
    // For error messages: the line (from 1) of the field last asked for, that is of a field that
    // failed, else of the last field read (a record cut short at the end of the input is named by
    // its own line, not the empty one after it).
    int line() const;

private:
    void skipBlankLines();
    void skipSeparator();

    QByteArray m_text; // windows-1252
    qsizetype m_pos = 0;
    qsizetype m_fieldStart = 0; // where the field last asked for begins
    bool m_lineStart = true;
    // line(): the lines counted before m_linesCountedTo.
    mutable qsizetype m_linesCountedTo = 0;
    mutable int m_linesCounted = 1;
    mutable bool m_countedAfterCr = false; // the last byte counted was a CR
};

// The matching write: one line per write statement, numbers bare, texts in double quotes,
// items separated by commas. A text holding a double quote or a line break cannot be read back,
// and one holding a character windows-1252 has no byte for would come back changed: save()
// refuses to write either, naming the text and the character.
class ListWriter
{
public:
    ListWriter& text(const QString& value);
    ListWriter& number(double value);
    // Ends the current statement's line.
    ListWriter& endLine();
    QString contents() const { return m_out; }
    // Replaces the file whole (windows-1252, CR LF); a line left open is ended.
    Status save(const QString& path) const;
    // The same for a file the program writes on its own, by the rules of OwnFiles.h.
    Status save(const QString& path, const SiteDatabases& site) const;

private:
    ListWriter& item(const QString& written);
    // The file's bytes, or why it cannot be written.
    Expected<QByteArray> bytes(const QString& path) const;

    QString m_out;
    bool m_lineStarted = false;
    QString m_unwritable; // why the file cannot be written, else empty
};

} // namespace qv
