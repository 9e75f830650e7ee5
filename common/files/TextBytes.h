#pragma once

#include "ReadBounds.h"
#include "common/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace qv {

// The text of a file, runs of NUL bytes left out.
//
// A workstation that stops while it writes its log (a crash, a power cut) can leave a block of NUL
// bytes where the file system had made room for lines never written, and then write on after it;
// and anyone can make a sparse file of NUL bytes up to a reader's bound in a second. NUL bytes are
// no text and no line: a reader that takes them as part of a line reads a 63 MB line of nothing
// from a log that holds a few lines. So the text readers take a file as the text it holds:
//   - a run of NUL bytes, of any length, is left out, and it ends the line before it (a line cut
//     short by the crash is not joined to the first line written after it): where the text before
//     the run does not end with CR or LF, one LF stands for the run; at the start of the file, or
//     after a line end, it leaves nothing. Where each run was is told apart (NulMark), for the
//     line readers: the line a run cut and the text that follows a run are not lines as written;
//   - what the file system answers as a hole (SEEK_DATA, SEEK_HOLE) is passed over without being
//     read; where it does not answer (a network mount often does not), the NUL bytes are read and
//     passed over a word at a time. Either way a file costs the time and memory of the text it
//     holds, not of its size;
//   - the bound is on the file's bytes, NUL bytes and holes included: a file over it is refused as
//     every reader refuses it (ReadBounds.h).
// A file without NUL bytes reads as its bytes, byte for byte.

// How much a reader left out: the readers' callers name a file that held NUL bytes, once.
struct NulRuns
{
    qint64 bytes = 0; // NUL bytes left out, holes included
    qint64 runs = 0;  // runs of them
    qint64 cuts = 0;  // runs that began inside a line (after text without its line end)

    bool any() const { return bytes > 0; }
};

// Where a run of NUL bytes was left out of the text given: at is the offset in that text of what
// follows the run; cut, when the run began inside a line, in which case the LF at at stands for it
// (it ends the line cut short, and the text after the run begins at at + 1).
struct NulMark
{
    qint64 at = 0;
    bool cut = false;

    // Where the text after the run begins.
    qint64 after() const { return cut ? at + 1 : at; }
};

// What runs of NUL bytes did to the line of the text from start to end (where its line end
// begins): whether it began right after one, and whether one ended it (a line cut short).
struct LineAtNul
{
    bool beganAfter = false;
    bool endedAt = false;

    bool any() const { return beganAfter || endedAt; }
};
// Looks in marks (in text order) from next on for the runs of that line, for lines taken in text
// order: next moves past the runs behind it.
LineAtNul lineAtNul(const QList<NulMark>& marks, qsizetype& next, qint64 start, qint64 end);

// The marks of a whole text, in text order, kept in a byte or two each: a damaged log may hold a
// run every other byte, millions of them, and a list of NulMark would take eight times the log.
class NulMarks
{
public:
    // Marks come in text order.
    void append(const NulMark& mark)
    {
        const quint64 value = quint64(mark.at - m_last) << 1 | quint64(mark.cut);
        m_last = mark.at;
        ++m_count;
        // Most marks of a damaged log lie a few bytes apart: one byte each.
        if (value < 0x80)
            m_bytes.append(char(value));
        else
            appendLong(value);
    }
    bool isEmpty() const { return m_count == 0; }
    qsizetype size() const { return m_count; }
    void squeeze() { m_bytes.squeeze(); }

    // Looks in the marks for the runs of each line, lines taken in text order (as lineAtNul).
    class Cursor
    {
    public:
        explicit Cursor(const NulMarks& marks);
        LineAtNul line(qint64 start, qint64 end);

    private:
        // The mark encoded at at, whose predecessor stood at last, into mark (at and last move past
        // it); false past the last mark.
        bool peek(qsizetype& at, qint64& last, NulMark& mark) const;

        const NulMarks& m_marks;
        qsizetype m_at = 0; // where the mark after m_mark is encoded
        qint64 m_last = 0;
        NulMark m_mark;
        bool m_has = false;
    };

private:
    void appendLong(quint64 value);

    // Each mark as the distance of its at from the one before, doubled, plus cut: seven bits a byte,
    // the high bit set on every byte but a mark's last.
    QByteArray m_bytes;
    qint64 m_last = 0;
    qsizetype m_count = 0;
};

// "<path> holds 63 MB of NUL bytes in 2 runs, which are no lines: they were passed over and the
// lines around them read." The words a reader names such a file with; nulRunsWords gives them
// from "holds" on, for a place that names the file already. Runs that cut lines say so: "...,
// which are no lines: they were passed over with the 1 line they cut, and the lines around them
// read."
QString nulRunsText(const QString& path, const NulRuns& nul);
QString nulRunsWords(const NulRuns& nul);

// Reads the text of the file open at fd (not owned) from its start, block by block.
class TextBytesReader
{
public:
    TextBytesReader(int fd, const QString& path, const ReadBound& bound);

    // Appends up to want bytes of text to into; gives how many, 0 at the end of the file. A read
    // the system failed, or a file that grows past the bound while it is read, ends the text:
    // status() then names the file (and its size and the bound), and *error, when given, is the
    // system's error number (EFBIG for the bound).
    qint64 read(char* into, qint64 want, int* error = nullptr);

    const Status& status() const { return m_status; }
    const NulRuns& nulRuns() const { return m_nul; }
    // From now on, notes where each run was (NulMark, in text order) until takeMarksInto() moves
    // them; a reader that has no use for them keeps none (a file may hold millions of runs).
    void keepMarks() { m_keepMarks = true; }
    // The same, each mark noted straight into marks as it is met.
    void keepMarks(NulMarks& marks)
    {
        m_keepMarks = true;
        m_markSink = &marks;
    }
    // Appends the marks noted since the last call to marks; the reader's own list keeps its room
    // for the next ones.
    void takeMarksInto(QList<NulMark>& marks)
    {
        marks.append(m_marks);
        m_marks.clear();
    }
    // The bytes of the file passed so far, read or passed over as holes.
    qint64 position() const { return m_position; }

private:
    // Fills the raw block from the file at m_position, passing over holes; false at the end of
    // the file or on a failure.
    bool fill(int* error);
    void startRun();

    int m_fd;
    QString m_path;
    ReadBound m_bound;
    Status m_status;
    NulRuns m_nul;
    qint64 m_position = 0; // the file's bytes passed: read into m_raw or passed as a hole
    qint64 m_dataEnd = -1; // where the data the file system answered ends; -1 not known yet
    bool m_asksHoles = true; // the file system answers SEEK_DATA
    QByteArray m_raw;
    qsizetype m_rawAt = 0;
    qsizetype m_rawSize = 0;
    bool m_keepMarks = false;
    NulMarks* m_markSink = nullptr;
    QList<NulMark> m_marks;
    qint64 m_given = 0;         // the bytes of text given so far
    bool m_inRun = false;       // the last byte passed was a NUL
    bool m_breakOwed = false;   // a run ended a line that had no line end: an LF is to be given
    char m_lastGiven = '\n';    // the last byte given; a line end before the first
};

// The text of the file open at fd as one array, up to the bound (see readBounded): its bytes with
// the NUL runs left out. nul, when given, gets what was left out, and marks where.
Expected<QByteArray> readTextBounded(int fd, const QString& path, const ReadBound& bound, NulRuns* nul = nullptr,
                                     int* error = nullptr, NulMarks* marks = nullptr);

} // namespace qv
