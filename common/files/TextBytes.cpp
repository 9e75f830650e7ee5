#include "TextBytes.h"

#include "SizeCheck.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

constexpr qsizetype Block = qsizetype(1) << 16;

// The first byte in [from, to) that is not NUL, or to: a word at a time.
const char* skipNuls(const char* from, const char* to)
{
    while (from < to && (reinterpret_cast<quintptr>(from) & 7) != 0 && *from == 0)
        ++from;
    while (to - from >= 8) {
        quint64 word;
        std::memcpy(&word, from, 8);
        if (word != 0)
            break;
        from += 8;
    }
    while (from < to && *from == 0)
        ++from;
    return from;
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

QString nulRunsWords(const NulRuns& nul)
{
    const QString runs = nul.runs == 1 ? u"1 run"_s : u"%1 runs"_s.arg(nul.runs);
    if (nul.cuts > 0) {
        const QString lines = nul.cuts == 1 ? u"the 1 line they cut"_s : u"the %1 lines they cut"_s.arg(nul.cuts);
        return u"holds %1 of NUL bytes in %2, which are no lines: they were passed over with %3, and the lines "
               u"around them read."_s.arg(fileSizeText(nul.bytes), runs, lines);
    }
    return u"holds %1 of NUL bytes in %2, which are no lines: they were passed over and the lines around "
           u"them read."_s.arg(fileSizeText(nul.bytes), runs);
}

QString nulRunsText(const QString& path, const NulRuns& nul)
{
    return path + u' ' + nulRunsWords(nul);
}

LineAtNul lineAtNul(const QList<NulMark>& marks, qsizetype& next, qint64 start, qint64 end)
{
    while (next < marks.size() && marks[next].after() < start)
        ++next;
    LineAtNul line;
    for (qsizetype i = next; i < marks.size() && marks[i].at <= end; ++i) {
        line.beganAfter = line.beganAfter || marks[i].after() == start;
        line.endedAt = line.endedAt || (marks[i].cut && marks[i].at == end);
    }
    return line;
}

void NulMarks::appendLong(quint64 value)
{
    while (value >= 0x80) {
        m_bytes.append(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    m_bytes.append(char(value));
}

NulMarks::Cursor::Cursor(const NulMarks& marks) : m_marks(marks)
{
    m_has = peek(m_at, m_last, m_mark);
}

bool NulMarks::Cursor::peek(qsizetype& at, qint64& last, NulMark& mark) const
{
    const QByteArray& bytes = m_marks.m_bytes;
    if (at >= bytes.size())
        return false;
    quint64 value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = quint8(bytes[at++]);
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
        shift += 7;
    }
    last += qint64(value >> 1);
    mark = {last, bool(value & 1)};
    return true;
}

LineAtNul NulMarks::Cursor::line(qint64 start, qint64 end)
{
    while (m_has && m_mark.after() < start)
        m_has = peek(m_at, m_last, m_mark);
    LineAtNul line;
    qsizetype at = m_at;
    qint64 last = m_last;
    NulMark mark = m_mark;
    for (bool has = m_has; has && mark.at <= end; has = peek(at, last, mark)) {
        line.beganAfter = line.beganAfter || mark.after() == start;
        line.endedAt = line.endedAt || (mark.cut && mark.at == end);
    }
    return line;
}

TextBytesReader::TextBytesReader(int fd, const QString& path, const ReadBound& bound)
    : m_fd(fd), m_path(path), m_bound(bound)
{
}

void TextBytesReader::startRun()
{
    if (m_inRun)
        return;
    m_inRun = true;
    ++m_nul.runs;
    if (!isLineEnd(m_lastGiven)) {
        m_breakOwed = true;
        ++m_nul.cuts;
    }
    if (m_markSink)
        m_markSink->append({m_given, m_breakOwed});
    else if (m_keepMarks)
        m_marks.append({m_given, m_breakOwed});
}

bool TextBytesReader::fill(int* error)
{
    const qint64 most = m_bound.bytes + 1; // one byte past the bound shows a file over it
    if (m_asksHoles && m_position >= m_dataEnd && m_position < most) {
        const off_t data = ::lseek(m_fd, off_t(m_position), SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            // No data from here on: the rest of the file, if any, is a hole. What follows is read
            // all the same (nothing, at the end of an ordinary file), for a file that holds more
            // than it says.
            struct stat info{};
            const qint64 size = ::fstat(m_fd, &info) == 0 ? qint64(info.st_size) : m_position;
            if (size > m_position) {
                startRun();
                const qint64 passed = std::min(size, most) - m_position;
                m_nul.bytes += passed;
                m_position += passed;
            }
            m_dataEnd = -1;
        } else if (data < 0) {
            m_asksHoles = false; // the file system does not say: every byte is read
        } else {
            if (qint64(data) > m_position) {
                startRun();
                const qint64 passed = std::min<qint64>(data, most) - m_position;
                m_nul.bytes += passed;
                m_position += passed;
            }
            const off_t hole = ::lseek(m_fd, off_t(m_position), SEEK_HOLE);
            m_dataEnd = hole < 0 ? std::numeric_limits<qint64>::max() : qint64(hole);
            if (hole < 0)
                m_asksHoles = false;
        }
    }
    if (m_position >= most) {
        struct stat info{};
        const qint64 size = ::fstat(m_fd, &info) == 0 ? std::max<qint64>(info.st_size, m_position) : m_position;
        m_status = Status::failure(tooLargeText(m_path, size, m_bound) + u"; it is not read further."_s);
        if (error)
            *error = EFBIG;
        return false;
    }
    qint64 want = std::min<qint64>(Block, most - m_position);
    if (m_asksHoles && m_dataEnd > m_position)
        want = std::min(want, m_dataEnd - m_position);
    // The block grows to what the reads ask for: a small file takes no more than its size.
    if (m_raw.size() < want)
        m_raw.resize(want);
    int failed = 0;
    const qint64 got = readAt(m_fd, m_raw.data(), want, m_position, &failed);
    if (failed != 0) {
        m_status = Status::failure(u"Cannot read %1: %2"_s.arg(m_path, qt_error_string(failed)));
        if (error)
            *error = failed;
        return false;
    }
    m_rawAt = 0;
    m_rawSize = got;
    m_position += got;
    if (got == 0)
        return false;
    if (got < want)
        m_dataEnd = -1; // the file ended sooner than the file system said: ask again
    return true;
}

qint64 TextBytesReader::read(char* into, qint64 want, int* error)
{
    if (error)
        *error = 0;
    qint64 given = 0;
    while (given < want && m_status) {
        if (m_rawAt == m_rawSize && !fill(error))
            break;
        const char* const raw = m_raw.constData();
        const char* at = raw + m_rawAt;
        const char* const end = raw + m_rawSize;
        if (*at == 0) {
            startRun();
            const char* past = skipNuls(at, end);
            m_nul.bytes += past - at;
            m_rawAt = past - raw;
            continue;
        }
        if (m_breakOwed) {
            into[given++] = '\n';
            ++m_given;
            m_lastGiven = '\n';
            m_breakOwed = false;
            if (given == want)
                break;
        }
        m_inRun = false;
        const char* nul = static_cast<const char*>(std::memchr(at, 0, size_t(end - at)));
        const char* stop = std::min(nul ? nul : end, at + (want - given));
        std::memcpy(into + given, at, size_t(stop - at));
        given += stop - at;
        m_given += stop - at;
        m_lastGiven = stop[-1];
        m_rawAt = stop - raw;
    }
    // A run that ends the file ends its last line as well.
    if (given < want && m_breakOwed && m_status) {
        into[given++] = '\n';
        ++m_given;
        m_lastGiven = '\n';
        m_breakOwed = false;
    }
    return given;
}

Expected<QByteArray> readTextBounded(int fd, const QString& path, const ReadBound& bound, NulRuns* nul, int* error,
                                     NulMarks* marks)
{
    if (error)
        *error = 0;
    if (marks)
        *marks = {};
    qint64 told = 0;
    if (const Status refused = refuseOverBound(fd, path, bound, told, error); !refused)
        return refused;
    afterSizeLookedAt(path);
    // A file of less than a block, as nearly every day log is, is read whole at once and given as
    // it is when it holds no NUL byte and ended where it said; any other is read through the reader.
    if (told < Block) {
        QByteArray whole(told + 1, Qt::Uninitialized);
        int failed = 0;
        const qint64 n = readAt(fd, whole.data(), told + 1, 0, &failed);
        if (failed == 0 && n <= told && !std::memchr(whole.constData(), 0, size_t(n))) {
            whole.resize(n);
            if (nul)
                *nul = {};
            return whole;
        }
    }
    TextBytesReader reader(fd, path, bound);
    if (marks)
        reader.keepMarks(*marks);
    QByteArray bytes;
    qint64 got = 0;
    for (;;) {
        // Room for what a file without NUL bytes would hold (one byte more, to meet its end), at
        // most a block to begin with (a sparse file may say far more than it holds); more as it grows.
        if (bytes.size() == got)
            bytes.resize(got == 0 ? std::min<qint64>(told + 1, Block)
                                  : std::max<qint64>(got + Block, std::min<qint64>(told + 1, got * 2 + Block)));
        const qint64 n = reader.read(bytes.data() + got, bytes.size() - got, error);
        if (!reader.status()) {
            if (error && *error == EFBIG) {
                // Refused whole, as a file over the bound when it was opened is.
                QString text = reader.status().error();
                return Expected<QByteArray>::failure(text.replace(u"not read further"_s, u"not read"_s));
            }
            return reader.status();
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    bytes.squeeze();
    if (nul)
        *nul = reader.nulRuns();
    if (marks)
        marks->squeeze();
    return bytes;
}

} // namespace qv
