#pragma once

#include "Result.h"
#include "common/files/FolderWalk.h"
#include "common/files/ReadBounds.h"
#include "common/files/TextBytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QIODevice;

namespace qv {

QString decodeWindows1252(QByteArrayView bytes);

// A line of a daily log as its windows-1252 bytes, undecoded: the loader reads its logs' lines so,
// as a decoded line costs twice its bytes. Every character of the code page is one byte and every
// byte above 0x7F stands for a character outside ASCII, so whatever tells a line's form (digits,
// blanks, the words of its kind) reads the same in the bytes as in the text. The characters a
// line gives are taken with textOf and trimmed with trimmedOf, never with QLatin1StringView's own
// toString() or trimmed(), which read the bytes as Latin-1 (0x80 to 0x9F differ; 0x85 is no blank).
using LineBytes = QLatin1StringView;
inline QString textOf(LineBytes bytes)
{
    return decodeWindows1252(QByteArrayView(bytes.data(), bytes.size()));
}
inline QString textOf(QStringView text)
{
    return text.toString();
}
// Without the characters at either end that QString::trimmed takes off the decoded text.
LineBytes trimmedOf(LineBytes bytes);
inline QStringView trimmedOf(QStringView text)
{
    return text.trimmed();
}
// Sets to the characters of piece, unless it holds them already (most lines of a log repeat the
// names of the line before, which are then not decoded again).
void setText(QString& to, LineBytes piece);
inline void setText(QString& to, QStringView piece)
{
    if (to != piece)
        to = piece.toString();
}

// A piece of a line of at most Size characters (a minute, an hour), held without a string and
// made text only when asked: a log's data lines each give one that only its notes use.
template <class View, qsizetype Size> class LinePiece
{
public:
    void hold(View piece)
    {
        m_size = std::min(piece.size(), Size);
        std::copy_n(piece.data(), m_size, m_units.begin());
    }
    QString text() const { return textOf(View(m_units.data(), m_size)); }

private:
    using Unit = std::remove_cvref_t<decltype(*std::declval<View>().data())>;
    std::array<Unit, Size> m_units{};
    qsizetype m_size = 0;
};

// Appends the characters of bytes to text, decoded as decodeWindows1252 decodes them.
void appendWindows1252(QString& text, QByteArrayView bytes);
QByteArray encodeWindows1252(const QString& text);
// Where text first holds a character windows-1252 has no byte for (it would be written as a
// substitute), or -1 when every character can be written.
qsizetype firstNotWindows1252(QStringView text);
// How a refusal names such a character: "Ł" (U+0141).
QString describeCharacter(QStringView text, qsizetype at);

// Every reader here takes the bound of the file's kind (ReadBounds.h) and reads at most one byte
// past it: a file that holds more is refused, naming it, its size and the bound.

// The raw bytes of a file (its path resolved without regard to case). Like every reader here it
// opens only an ordinary file, and never waits on a named pipe put in its place (see FileOpen.h).
// *error, when given, gets the system's error number of a failure: ENOENT when nothing is there,
// EFBIG when the file is over the bound.
Expected<QByteArray> readFileBytes(const QString& path, const ReadBound& bound, int* error = nullptr);
// What a program reads by name: the file's bytes; nothing (nullopt) when nothing at all stands at
// the name, the one answer after which a caller keeps its default, silently; or the refusal, in the
// reader's words, of whatever else stands there (a folder, a named pipe, a device, a link that
// leads nowhere or, below a network folder, any link; a file the account may not read; one over
// the bound). A caller says a refusal with what it does without the file; it never asks first
// whether a file exists and then reads it, which would take all of these for nothing.
Expected<std::optional<QByteArray>> readFileIfThere(const QString& path, const ReadBound& bound);
// The lines of the file (see readTextLines), nothing, or the refusal, as readFileIfThere.
Expected<std::optional<QStringList>> readTextLinesIfThere(const QString& path, const ReadBound& bound);
// The first line of the file (an empty text when it has none), nothing, or the refusal.
Expected<std::optional<QString>> readFirstLineIfThere(const QString& path, const ReadBound& bound);

// Replaces the file whole with bytes, or leaves it as it was and names the file and the reason
// (see FileReplacement).
Status writeFileBytes(const QString& path, const QByteArray& bytes);
// Replaces the file whole with what write puts into the device, for files too large to build in
// memory first (see FileReplacement). A failure of write (its message) or of the device leaves the
// old file as it was and names the file.
Status writeFileWith(const QString& path, const std::function<Status(QIODevice&)>& write);

// Lines of a windows-1252 text file; lines end in CR LF, CR or LF. A final line end does not
// add an empty line.
Expected<QStringList> readTextLines(const QString& path, const ReadBound& bound);
// The lines readTextLines gives for a file of these bytes.
QStringList textLines(const QByteArray& bytes);
// The same for a file's text with the runs of NUL bytes readTextBounded marked in it: each line that
// began right after a run or that a run ended is handed to keep, which says whether it stays; a
// line it does not keep is given empty, so that every line keeps its number.
QStringList textLines(const QByteArray& bytes, const NulMarks& marks,
                      const std::function<bool(QStringView line, bool beganAfterNul, bool endedAtNul)>& keep);
// The lines of the same text and marks handed to visit one at a time with their numbers (from 1),
// as their bytes in the text (LineBytes), undecoded: an empty line, and a line keep does not keep,
// is counted and not handed on. Unlike textLines it builds no string at all, so that a text of
// millions of short or empty lines, or of one line of millions of bytes, costs no more memory
// than the text.
void visitTextLines(QByteArrayView bytes, const NulMarks& marks,
                    const std::function<bool(QLatin1StringView line, bool beganAfterNul, bool endedAtNul)>& keep,
                    const std::function<void(qint64 number, QLatin1StringView line)>& visit);
Expected<QString> readTextFile(const QString& path, const ReadBound& bound);
// First line of a file, or an empty text when it has none.
Expected<QString> readFirstLine(const QString& path, const ReadBound& bound);
// The number of lines readTextLines would give for the file, counted without holding it whole.
Expected<qint64> countTextLines(const QString& path, const ReadBound& bound);
// The same for the file open at fd (read from its start; fd stays open), path naming it.
Expected<qint64> countTextLines(int fd, const QString& path, const ReadBound& bound);

// Reads a windows-1252 text file line by line, holding one block of it at a time: the lines
// readTextLines gives, for files too large to hold whole. Runs of NUL bytes are no lines: they are
// passed over fast and reading goes on after them (see TextBytes.h).
class TextLineReader
{
public:
    // Opens the file (its path resolved without regard to case); status() tells when it cannot,
    // or when it is over the bound. A file that grows past the bound while it is read ends the
    // lines there: next() gives no more and status() names the file, its size and the bound. At
    // most bound.bytes + 1 bytes are read.
    TextLineReader(const QString& path, const ReadBound& bound);
    // The same for a file opened already (see FileOpen.h): the reader owns fd and closes it; path
    // names the file in messages.
    TextLineReader(int fd, const QString& path, const ReadBound& bound);

    // The next line; false at the end of the file or when it cannot be read (status() then
    // fails, naming the file).
    bool next(QString& line);
    // The same line as its raw bytes, without its line end and undecoded, for a reader that looks
    // at a few bytes of millions of lines: no text is built. The view holds until the next call of
    // nextBytes(), next() or skipEmptyLines().
    bool nextBytes(QByteArrayView& line)
    {
        // A short line's end is mostly among those already found ahead: taken here, inline, as a
        // call would cost more than the rest of such a line. Anything else is scanLine's.
        if (!m_skipLf) {
            if (const qsizetype end = endAhead(m_at); end >= 0) {
                giveEndedLine(line, end);
                return true;
            }
        }
        return scanLine(line);
    }
    // Passes over the empty lines ahead (a run of line ends, which a damaged file may hold
    // millions of) without giving them one by one, and returns how many there were. The next
    // line next() gives is then one with text, or none at the end of the file.
    qint64 skipEmptyLines();
    const Status& status() const { return m_status; }
    // The runs of NUL bytes left out so far: they are no lines, and each ends the line before it
    // (see TextBytes.h).
    NulRuns nulRuns() const { return m_text ? m_text->nulRuns() : NulRuns(); }
    // The file's size and the bytes read of it so far (runs of NUL bytes passed over count).
    qint64 size() const { return m_size; }
    qint64 bytesRead() const { return m_read; }
    // Whether the line next() or nextBytes() gave last ended with a line end: false only for the
    // last line of a file that does not end with one (a line its writer may not have finished).
    bool lineEnded() const { return !m_lastLineOpen; }
    // Where the line next() or nextBytes() gave last begins in the file's text (its offset in the
    // file when the file holds no NUL bytes), and its length in bytes without its line end: enough
    // to find it again later without holding it.
    qint64 lineStart() const { return m_lineStart; }
    qsizetype lineBytes() const { return m_lineBytes; }
    // Whether the line given last began right after a run of NUL bytes (its start may be lost in
    // it), and whether a run ended it (a line cut short: the LF the reader gives for the run ended
    // it). The line a workstation was writing when it stopped ends at a run; what follows a run may
    // be the rest of a line whose middle is lost, or a whole line written after it.
    bool lineBeganAfterNul() const { return m_lineNul.beganAfter; }
    bool lineEndedAtNul() const { return m_lineNul.endedAt; }

private:
    void start(int fd);
    bool fill();
    bool scanLine(QByteArrayView& line);
    qsizetype lineEndFrom(qsizetype from);

    // A log of short lines holds several in 64 bytes: their line ends are found at once for the 64
    // bytes from a line end (the window), then taken one bit at a time. The first line end at or
    // after from when the window holds it, or -1 when it must be looked for. The bits before from
    // are those of lines given already, or of the LF of a CR LF passed over.
    qsizetype endAhead(qsizetype from) const
    {
        const quint64 offset = quint64(from - m_windowAt);
        if (offset >= quint64(m_windowBytes))
            return -1;
        const quint64 ahead = m_windowEnds >> offset;
        return ahead ? from + std::countr_zero(ahead) : -1;
    }
    // Gives the bytes from m_at up to end as the line, and goes on from end.
    void giveLine(QByteArrayView& line, qsizetype end)
    {
        line = QByteArrayView(m_buffer.constData() + m_at, end - m_at);
        m_lineStart = m_textRead - m_buffer.size() + m_at;
        m_lineBytes = end - m_at;
        m_at = end;
        m_lineNul = m_markAt < m_marks.size() ? lineAtNul(m_marks, m_markAt, m_lineStart, m_lineStart + m_lineBytes)
                                              : LineAtNul();
    }
    // Gives the line whose line end is at end, and passes over its line end: a CR LF whole when
    // its LF is in the buffer already, else the next line looks for it (m_skipLf).
    void giveEndedLine(QByteArrayView& line, qsizetype end)
    {
        giveLine(line, end);
        const char* data = m_buffer.constData();
        m_at = end + 1;
        if (data[end] == '\r') {
            if (m_at < m_buffer.size())
                m_at += data[m_at] == '\n';
            else
                m_skipLf = true;
        }
    }

    QString m_path;
    ReadBound m_bound;
    FolderHandle m_fd;
    std::unique_ptr<TextBytesReader> m_text; // none when the file could not be read at all
    QByteArray m_buffer;
    qsizetype m_at = 0; // the first byte of the buffer not yet given out
    // The buffer up to here holds no line end after m_at: the part of an unfinished line scanned
    // before a fill. Behind m_at once a line is given, and then of no account.
    qsizetype m_scanned = 0;
    // The byte before m_at is a CR whose LF, if next, belongs to it: a CR that ended the buffer, or
    // the last of a run of line ends passed over.
    bool m_skipLf = false;
    // The line ends of the 64 bytes of the buffer from m_windowAt, one bit each (see endAhead);
    // none while m_windowBytes is 0.
    qsizetype m_windowAt = 0;
    qsizetype m_windowBytes = 0;
    quint64 m_windowEnds = 0;
    bool m_atEnd = false; // the file has been read to its end
    qint64 m_size = 0;
    qint64 m_read = 0;     // the file's bytes passed
    qint64 m_textRead = 0; // the text bytes read into the buffer
    Status m_status;
    bool m_lastLineOpen = false; // the last line given had no line end
    qint64 m_lineStart = 0;
    qsizetype m_lineBytes = 0;
    // The runs of NUL bytes of the text from about the line given last on, in text order, and the
    // first of them not behind that line.
    QList<NulMark> m_marks;
    qsizetype m_markAt = 0;
    LineAtNul m_lineNul;
};

// Every path is resolved without regard to case (see resolvePath), so an existing file is
// read or replaced under its own spelling and a new one gets the caller's.

// The bytes of lines in windows-1252, each ending with CR LF, as the writers below write them.
QByteArray textLinesBytes(const QStringList& lines);
// Writes the lines in windows-1252, each ending with CR LF, replacing the file whole
// (see FileReplacement).
Status writeTextLines(const QString& path, const QStringList& lines);
// Appends lines (CR LF) to the file, creating it when missing; a failed append cuts the file back
// to its old length (see appendFileBytes).
Status appendTextLines(const QString& path, const QStringList& lines);

} // namespace qv
