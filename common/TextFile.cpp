#include "TextFile.h"

#include "common/files/FileOpen.h"
#include "common/files/FileReplacement.h"
#include "LineEnds.h"
#include "common/files/Paths.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace qv {

namespace {

constexpr char Windows1252[] = "windows-1252";

// Hands each line of bytes to visit as its start and end (where its line end begins).
template <typename Visit> void forEachLine(QByteArrayView bytes, const Visit& visit)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* start = begin;
    while (start < end) {
        const char* lineEnd = findLineEnd(start, end);
        visit(start - begin, lineEnd - begin);
        if (lineEnd == end)
            break;
        if (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n')
            ++lineEnd;
        start = lineEnd + 1;
    }
}

QStringList splitLines(QByteArrayView bytes)
{
    QStringList lines;
    forEachLine(bytes, [&](qsizetype start, qsizetype end) {
        lines.append(decodeWindows1252(bytes.sliced(start, end - start)));
    });
    return lines;
}

} // namespace

QByteArray textLinesBytes(const QStringList& lines)
{
    // One encoder for all the lines (each line encoded on its own) and the bytes reserved at once
    // (a character takes at most one byte): an encoder and a growing array per line cost more than
    // the lines themselves when there are hundreds of thousands of them.
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    QStringEncoder encoder(Windows1252, QStringConverter::Flag::Stateless);
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

// The character of each byte, as the windows-1252 decoder gives it: the code page maps every byte
// to one UTF-16 unit (the tests hold the table to the decoder), so a look-up does the decoder's
// work without its set-up for each line.
struct Windows1252Table
{
    char16_t chars[256];
};

const Windows1252Table& windows1252Table()
{
    static const Windows1252Table table = [] {
        Windows1252Table t;
        QStringDecoder decoder(Windows1252, QStringConverter::Flag::Stateless);
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            const QString one = decoder.decode(QByteArrayView(&c, 1));
            t.chars[byte] = one.size() == 1 ? one.at(0).unicode() : char16_t(0xFFFD);
        }
        return t;
    }();
    return table;
}

// Writes the characters of bytes to out, one for each byte. One pass: ASCII, the common case, is
// widened thirty-two bytes at a time; a block holding any other byte goes through the table byte
// by byte.
void decodeInto(QByteArrayView bytes, char16_t* out)
{
    const Windows1252Table& table = windows1252Table();
    const qsizetype size = bytes.size();
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const auto widen = [&zero](__m128i block, char16_t* to) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(block, zero));
    };
    for (; i + 32 <= size; i += 32) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16));
        if (_mm_movemask_epi8(_mm_or_si128(first, second)) == 0) {
            widen(first, out + i);
            widen(second, out + i + 16);
            continue;
        }
        for (qsizetype k = i; k < i + 32; ++k)
            out[k] = table.chars[in[k]];
    }
#endif
    for (; i < size; ++i)
        out[i] = table.chars[in[i]];
}

} // namespace

LineBytes trimmedOf(LineBytes bytes)
{
    static const std::array<bool, 256> blank = [] {
        std::array<bool, 256> isBlank{};
        for (int byte = 0; byte < 256; ++byte)
            isBlank[byte] = QChar(windows1252Table().chars[byte]).isSpace();
        return isBlank;
    }();
    qsizetype start = 0;
    qsizetype end = bytes.size();
    while (start < end && blank[uchar(bytes[start].toLatin1())])
        ++start;
    while (end > start && blank[uchar(bytes[end - 1].toLatin1())])
        --end;
    return bytes.sliced(start, end - start);
}

void setText(QString& to, LineBytes piece)
{
    const Windows1252Table& table = windows1252Table();
    bool same = to.size() == piece.size();
    for (qsizetype i = 0; same && i < piece.size(); ++i)
        same = to[i].unicode() == table.chars[uchar(piece.data()[i])];
    if (!same)
        to = textOf(piece);
}

QString decodeWindows1252(QByteArrayView bytes)
{
    if (bytes.isNull())
        return QString();
    QString text(bytes.size(), Qt::Uninitialized);
    decodeInto(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

void appendWindows1252(QString& text, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    const qsizetype at = text.size();
    const qsizetype size = at + bytes.size();
    // Grown by doubling, so that a text made of millions of short appends is copied a few times.
    if (text.capacity() < size)
        text.reserve(std::max(size, 2 * text.capacity()));
    text.resize(size);
    decodeInto(bytes, reinterpret_cast<char16_t*>(text.data()) + at);
}

QByteArray encodeWindows1252(const QString& text)
{
    QStringEncoder encoder(Windows1252);
    return encoder.encode(text);
}

qsizetype firstNotWindows1252(QStringView text)
{
    // The characters of the 256 bytes; everything else has no byte of its own.
    static const QSet<char16_t> repertoire = [] {
        QByteArray bytes(256, 0);
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        QSet<char16_t> chars;
        for (const QChar c : decodeWindows1252(bytes))
            chars.insert(c.unicode());
        chars.remove(0xFFFD);
        return chars;
    }();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!repertoire.contains(text[i].unicode()))
            return i;
    }
    return -1;
}

QString describeCharacter(QStringView text, qsizetype at)
{
    char32_t code = text[at].unicode();
    qsizetype length = 1;
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[at], text[at + 1]);
        length = 2;
    }
    return u"\"%1\" (U+%2)"_s.arg(text.mid(at, length).toString(),
                                  QString::number(quint32(code), 16).toUpper().rightJustified(4, u'0'));
}

Expected<QByteArray> readFileBytes(const QString& path, const ReadBound& bound, int* error)
{
    const QString resolved = resolvePath(path);
    const OpenedFile opened = openFileForReading(resolved);
    if (opened.fd < 0) {
        if (error)
            *error = opened.error;
        return opened.status;
    }
    Expected<QByteArray> bytes = readBounded(opened.fd, resolved, bound, error);
    ::close(opened.fd);
    return bytes;
}

Expected<std::optional<QByteArray>> readFileIfThere(const QString& path, const ReadBound& bound)
{
    int error = 0;
    Expected<QByteArray> bytes = readFileBytes(path, bound, &error);
    if (bytes)
        return std::optional<QByteArray>(std::move(bytes).value());
    if (error == ENOENT)
        return std::optional<QByteArray>();
    return bytes.status();
}

Expected<std::optional<QStringList>> readTextLinesIfThere(const QString& path, const ReadBound& bound)
{
    const Expected<std::optional<QByteArray>> bytes = readFileIfThere(path, bound);
    if (!bytes)
        return bytes.status();
    if (!bytes.value())
        return std::optional<QStringList>();
    return std::optional<QStringList>(splitLines(**bytes));
}

Expected<std::optional<QString>> readFirstLineIfThere(const QString& path, const ReadBound& bound)
{
    const Expected<std::optional<QStringList>> lines = readTextLinesIfThere(path, bound);
    if (!lines)
        return lines.status();
    if (!lines.value())
        return std::optional<QString>();
    return std::optional<QString>((*lines)->isEmpty() ? QString() : (*lines)->first());
}

Status writeFileBytes(const QString& path, const QByteArray& bytes)
{
    return replaceFileBytes(path, bytes);
}

Status writeFileWith(const QString& path, const std::function<Status(QIODevice&)>& write)
{
    FileReplacement file(path);
    return writeReplacement(file, write);
}

Expected<QString> readTextFile(const QString& path, const ReadBound& bound)
{
    const Expected<QByteArray> bytes = readFileBytes(path, bound);
    if (!bytes)
        return bytes.status();
    return decodeWindows1252(*bytes);
}

Expected<QStringList> readTextLines(const QString& path, const ReadBound& bound)
{
    const Expected<QByteArray> bytes = readFileBytes(path, bound);
    if (!bytes)
        return bytes.status();
    return splitLines(*bytes);
}

QStringList textLines(const QByteArray& bytes)
{
    return splitLines(bytes);
}

QStringList textLines(const QByteArray& bytes, const NulMarks& marks,
                      const std::function<bool(QStringView line, bool beganAfterNul, bool endedAtNul)>& keep)
{
    if (marks.isEmpty())
        return splitLines(bytes);
    QStringList lines;
    NulMarks::Cursor runs(marks);
    forEachLine(bytes, [&](qsizetype start, qsizetype end) {
        QString line = decodeWindows1252(QByteArrayView(bytes).sliced(start, end - start));
        const LineAtNul nul = runs.line(start, end);
        if (nul.any() && !keep(line, nul.beganAfter, nul.endedAt))
            line.clear();
        lines.append(std::move(line));
    });
    return lines;
}

void visitTextLines(QByteArrayView bytes, const NulMarks& marks,
                    const std::function<bool(QLatin1StringView line, bool beganAfterNul, bool endedAtNul)>& keep,
                    const std::function<void(qint64 number, QLatin1StringView line)>& visit)
{
    NulMarks::Cursor runs(marks);
    qint64 number = 0;
    forEachLine(bytes, [&](qsizetype start, qsizetype end) {
        ++number;
        if (start == end)
            return;
        const QLatin1StringView line(bytes.data() + start, end - start);
        if (!marks.isEmpty()) {
            const LineAtNul nul = runs.line(start, end);
            if (nul.any() && !keep(line, nul.beganAfter, nul.endedAt))
                return;
        }
        visit(number, line);
    });
}

Expected<QString> readFirstLine(const QString& path, const ReadBound& bound)
{
    const Expected<QStringList> lines = readTextLines(path, bound);
    if (!lines)
        return lines.status();
    return lines->isEmpty() ? QString() : lines->first();
}

TextLineReader::TextLineReader(const QString& path, const ReadBound& bound)
    : m_path(resolvePath(path)), m_bound(bound)
{
    const OpenedFile opened = openFileForReading(m_path);
    if (opened.fd < 0)
        m_status = opened.status;
    else
        start(opened.fd);
}

TextLineReader::TextLineReader(int fd, const QString& path, const ReadBound& bound) : m_path(path), m_bound(bound)
{
    start(fd);
}

void TextLineReader::start(int fd)
{
    m_fd = FolderHandle(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0) {
        m_status = Status::failure(u"Cannot read %1: %2"_s.arg(m_path, qt_error_string(errno)));
        return;
    }
    m_size = qint64(info.st_size);
    if (m_size > m_bound.bytes) {
        m_status = Status::failure(tooLargeText(m_path, m_size, m_bound) + u"; it is not read."_s);
        return;
    }
    m_text = std::make_unique<TextBytesReader>(fd, m_path, m_bound);
    m_text->keepMarks();
}

bool TextLineReader::fill()
{
    constexpr qint64 Block = 1 << 16;
    // Runs before the text still to be given are of no line to come: one just before it may have
    // cut the line before (the next one begins after it).
    const qint64 ahead = m_textRead - m_buffer.size() + m_at;
    lineAtNul(m_marks, m_markAt, ahead, ahead);
    m_marks.remove(0, m_markAt);
    m_markAt = 0;
    m_buffer.remove(0, m_at);
    m_scanned = std::max<qsizetype>(0, m_scanned - m_at);
    m_at = 0;
    m_windowBytes = 0;
    const qsizetype kept = m_buffer.size();
    // A line longer than a block is read on in larger blocks, as long as what it holds already
    // up to 1 MiB: a damaged line of millions of bytes costs a read per MiB, not one per 64 KiB.
    // The text reader leaves out runs of NUL bytes and reads no more than one byte past the bound.
    const qint64 block = std::clamp<qint64>(kept, Block, 16 * Block);
    m_buffer.resize(kept + block);
    const qint64 got = m_text->read(m_buffer.data() + kept, block);
    m_text->takeMarksInto(m_marks);
    m_buffer.resize(kept + got);
    m_textRead += got;
    m_read = m_text->position();
    if (!m_text->status()) {
        // A failed read, or a file that grew past the bound while it was read: no more of it is
        // given.
        m_buffer.resize(kept);
        m_status = m_text->status();
        return false;
    }
    m_atEnd = got == 0;
    return true;
}

qsizetype TextLineReader::lineEndFrom(qsizetype from)
{
    if (const qsizetype end = endAhead(from); end >= 0)
        return end;
    if (const quint64 offset = quint64(from - m_windowAt); offset < quint64(m_windowBytes))
        from = m_windowAt + m_windowBytes; // none in the rest of the window
    const char* data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    const qsizetype at = findLineEnd(data + from, data + size) - data;
    constexpr qsizetype Window = 64;
    if (size - at >= Window) {
        m_windowAt = at;
        m_windowBytes = Window;
        m_windowEnds = lineEndMask(data + at);
    }
    return at;
}

bool TextLineReader::next(QString& line)
{
    QByteArrayView bytes;
    if (!nextBytes(bytes))
        return false;
    line = decodeWindows1252(bytes);
    return true;
}

bool TextLineReader::scanLine(QByteArrayView& line)
{
    if (!m_status)
        return false;
    for (;;) {
        const qsizetype size = m_buffer.size();
        if (m_skipLf && m_at < size) {
            if (m_buffer.at(m_at) == '\n')
                ++m_at;
            m_skipLf = false;
        }
        // The bytes of an unfinished line were scanned before the last fill: go on after them, so
        // that a line of many blocks costs one pass, not one per block.
        const qsizetype end = lineEndFrom(std::max(m_at, m_scanned));
        if (end < size) {
            giveEndedLine(line, end);
            return true;
        }
        m_scanned = size;
        if (m_atEnd) {
            if (m_at >= size)
                return false;
            // Bytes after the last line end make one more line.
            giveLine(line, size);
            m_lastLineOpen = true;
            return true;
        }
        if (!fill())
            return false;
    }
}

qint64 TextLineReader::skipEmptyLines()
{
    qint64 skipped = 0;
    while (m_status) {
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        // The line ends from here on each end an empty line, but an LF that completes the CR LF
        // of the line before.
        const char* const run = skipLineEnds(data + m_at, data + size);
        skipped += countLineEnds(data + m_at, run, m_skipLf);
        m_at = run - data;
        if (m_at < size || m_atEnd || !fill())
            break;
    }
    return skipped;
}

Expected<qint64> countTextLines(int fd, const QString& path, const ReadBound& bound)
{
    struct stat info{};
    if (::fstat(fd, &info) == 0 && info.st_size > bound.bytes)
        return Expected<qint64>::failure(tooLargeText(path, info.st_size, bound) + u"; it is not read."_s);
    // CR, LF and CR LF each end a line; a CR at the end of one block may pair with an LF at the
    // start of the next. Bytes after the last line end make one more line. Runs of NUL bytes are
    // left out as the line reader leaves them out.
    TextBytesReader text(fd, path, bound);
    qint64 lines = 0;
    bool afterCr = false;
    bool open = false;
    char block[1 << 16];
    for (;;) {
        const qint64 got = text.read(block, sizeof block);
        if (!text.status())
            return text.status();
        if (got == 0)
            break;
        lines += countLineEnds(block, block + got, afterCr);
        const char last = block[got - 1];
        open = last != '\r' && last != '\n';
    }
    return open ? lines + 1 : lines;
}

Expected<qint64> countTextLines(const QString& path, const ReadBound& bound)
{
    const QString resolved = resolvePath(path);
    const OpenedFile opened = openFileForReading(resolved);
    if (opened.fd < 0)
        return opened.status;
    const Expected<qint64> lines = countTextLines(opened.fd, resolved, bound);
    ::close(opened.fd);
    return lines;
}

Status writeTextLines(const QString& path, const QStringList& lines)
{
    return writeFileBytes(path, textLinesBytes(lines));
}

Status appendTextLines(const QString& path, const QStringList& lines)
{
    return appendFileBytes(path, textLinesBytes(lines));
}

} // namespace qv
