#include "GridFile.h"

#include "PreviewFiles.h"
#include "ReportGrid.h"
#include "common/files/FileOpen.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "common/files/ReadBounds.h"
#include "common/TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The file starts with these bytes and a 16-bit version; numbers are little-endian, counts and
// indexes unsigned LEB128 varints, texts UTF-8.
constexpr char Magic[8] = {'Q', 'V', 'R', 'e', 'p', '\r', '\n', '\x1a'};
constexpr quint16 Version = 1;
constexpr quint32 EndMark = 0x2e706552; // "Rep."
constexpr quint64 MaxRowsLimit = 1 << 24;
constexpr quint64 MaxColsLimit = 1 << 16;
constexpr qsizetype FlushSize = 1 << 20;

enum : quint8
{
    FlagColHeaders = 1,
    FlagRowHeaders = 2,
    FlagGridHoriz = 4,
    FlagGridVert = 8,
    FlagOverflow = 16,
    FlagReadOnly = 32
};

enum : quint8
{
    StyleForeground = 1,
    StyleBackground = 2,
    StyleBold = 4,
    StyleUnderline = 8,
    StyleThousands = 16
};

// Writes the file's values into a buffer that goes to the device in large pieces.
class ByteWriter
{
public:
    explicit ByteWriter(QIODevice& device) : m_device(device) { m_buffer.reserve(FlushSize + 4096); }

    void raw(const char* data, qsizetype size) { m_buffer.append(data, size); }
    void u8(quint8 v) { m_buffer.append(char(v)); }
    void u16(quint16 v) { fixed(v, 2); }
    void u32(quint32 v) { fixed(v, 4); }
    void f64(double v) { fixed(std::bit_cast<quint64>(v), 8); }
    void varint(quint64 v)
    {
        while (v >= 0x80) {
            m_buffer.append(char(v | 0x80));
            v >>= 7;
        }
        m_buffer.append(char(v));
    }
    void utf8(QStringView text)
    {
        // Length first, so the reader can check it against the file before it allocates.
        const QByteArray bytes = text.toUtf8();
        varint(quint64(bytes.size()));
        m_buffer.append(bytes);
    }
    // Ends a piece of the file: hands the buffer to the device when it is large.
    bool flush(bool force = false)
    {
        if (!force && m_buffer.size() < FlushSize)
            return true;
        const bool ok = m_device.write(m_buffer) == m_buffer.size();
        m_buffer.clear();
        return ok;
    }

private:
    void fixed(quint64 v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_buffer.append(char(v >> (8 * i)));
    }

    QIODevice& m_device;
    QByteArray m_buffer;
};

// Reads the values back from the open file piece by piece, from its start; any read past the end or
// out of range marks the file as damaged. Every count is checked against the bytes left in the
// file, by the size it had when it was opened, before anything is taken for it. At most the
// bound is read, and one byte more: a file over the bound is refused without a byte read, and one
// that grows past it while it is read is refused once that is seen (its size is looked at again
// when the bytes run out, and after its end mark), naming the file, its size and the bound.
class ByteReader
{
public:
    ByteReader(int fd, const QString& path, const ReadBound& bound) : m_fd(fd), m_path(path), m_bound(bound)
    {
        m_size = currentSize();
        if (m_size > m_bound.bytes)
            tooLarge(m_size);
        afterSizeLookedAt(m_path);
    }

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    // Fails with what the reader should be told instead of "damaged".
    void refuse(const QString& reason)
    {
        if (m_ok)
            m_reason = reason;
        m_ok = false;
    }
    const QString& reason() const { return m_reason; }
    // The refusal of a file over the bound, naming its size; empty else.
    const QString& tooLargeRefusal() const { return m_tooLarge; }
    qsizetype left() const { return qsizetype(m_window.size() - m_pos + (m_size - m_offset)); }

    // The next size bytes; valid until the next read.
    const char* raw(qsizetype size)
    {
        if (m_ok && size > left())
            measureAgain();
        if (!m_ok || size < 0 || size > left()) {
            m_ok = false;
            return nullptr;
        }
        if (m_window.size() - m_pos < size) {
            m_window.remove(0, m_pos);
            m_pos = 0;
            const qint64 want = std::min<qint64>(std::max(size - m_window.size(), FlushSize), m_size - m_offset);
            const qsizetype had = m_window.size();
            m_window.resize(had + qsizetype(want));
            const qint64 got = pull(m_window.data() + had, want);
            m_window.resize(had + qsizetype(std::max<qint64>(got, 0)));
            if (m_window.size() < size) {
                m_ok = false;
                return nullptr;
            }
        }
        const char* p = m_window.constData() + m_pos;
        m_pos += size;
        return p;
    }
    // After the end mark: the file ends there. One byte more is looked for; a file that holds it
    // grew while it was read, and is refused for its size when that is past the bound.
    void expectEnd()
    {
        if (!m_ok || left() != 0)
            return fail();
        char extra = 0;
        if (pull(&extra, 1) > 0) {
            const qint64 size = std::max(currentSize(), m_offset);
            if (size > m_bound.bytes)
                return tooLarge(size);
            fail();
        }
    }
    quint8 u8() { return quint8(fixed(1)); }
    quint16 u16() { return quint16(fixed(2)); }
    quint32 u32() { return quint32(fixed(4)); }
    double f64() { return std::bit_cast<double>(fixed(8)); }
    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const char* p = raw(1);
            if (!p)
                return 0;
            v |= quint64(quint8(*p) & 0x7f) << shift;
            if (!(quint8(*p) & 0x80))
                return v;
        }
        m_ok = false;
        return 0;
    }
    // A varint no greater than limit.
    quint64 count(quint64 limit)
    {
        const quint64 v = varint();
        if (v > limit)
            m_ok = false;
        return m_ok ? v : 0;
    }
    QString utf8()
    {
        const auto size = qsizetype(count(quint64(left())));
        const char* p = raw(size);
        return p ? QString::fromUtf8(p, size) : QString();
    }

private:
    quint64 fixed(int bytes)
    {
        const char* p = raw(bytes);
        quint64 v = 0;
        for (int i = 0; p && i < bytes; ++i)
            v |= quint64(quint8(p[i])) << (8 * i);
        return v;
    }
    qint64 currentSize() const
    {
        struct stat info{};
        return ::fstat(m_fd, &info) == 0 ? qint64(info.st_size) : 0;
    }
    void tooLarge(qint64 size)
    {
        m_tooLarge = tooLargeText(m_path, size, m_bound) + u"; it is not read."_s;
        m_ok = false;
    }
    // The bytes ran out before a value: the file may have grown since it was opened.
    void measureAgain()
    {
        const qint64 size = currentSize();
        if (size > m_bound.bytes)
            return tooLarge(size);
        m_size = std::max(m_size, size);
    }
    // Reads up to want bytes at the next offset, never past one byte beyond the bound.
    qint64 pull(char* into, qint64 want)
    {
        want = std::min(want, m_bound.bytes + 1 - m_offset);
        const qint64 got = readAt(m_fd, into, want, m_offset);
        m_offset += got;
        return got;
    }

    int m_fd;
    QString m_path;
    ReadBound m_bound;
    qint64 m_size = 0;   // the bytes the file holds, as far as is known
    qint64 m_offset = 0; // where the next piece is read
    QByteArray m_window;
    qsizetype m_pos = 0;
    bool m_ok = true;
    QString m_reason;
    QString m_tooLarge;
};

// The factor by which every picture is stored so that together they hold no more than
// MaxReportPicturePixels; 1 when they fit as they are.
class PictureFit
{
public:
    explicit PictureFit(const QList<QSize>& sizes)
    {
        // Rounding each size down keeps the sum under the bound, except that no picture goes
        // below one pixel; a few more rounds settle that.
        for (int round = 0; round < 64; ++round) {
            const long long total = pixels(sizes);
            if (total <= MaxReportPicturePixels)
                return;
            m_factor *= std::sqrt(double(MaxReportPicturePixels) / double(total));
        }
        m_factor = 0; // every picture a single pixel
    }

    QSize stored(QSize size) const
    {
        if (m_factor >= 1)
            return size;
        return {std::max(1, int(size.width() * m_factor)), std::max(1, int(size.height() * m_factor))};
    }

private:
    long long pixels(const QList<QSize>& sizes) const
    {
        long long total = 0;
        for (const QSize& size : sizes) {
            const QSize s = stored(size);
            total += (long long)s.width() * s.height();
        }
        return total;
    }

    double m_factor = 1;
};

// Every picture cell takes at least one pixel, so a sheet within the cell bound always fits.
static_assert(MaxReportCells <= MaxReportPicturePixels);

void writeSizes(ByteWriter& out, const QHash<int, double>& sizes)
{
    QList<int> keys = sizes.keys();
    std::sort(keys.begin(), keys.end());
    out.varint(quint64(keys.size()));
    for (int k : keys) {
        out.varint(quint64(k));
        out.f64(sizes.value(k));
    }
}

void readSizes(ByteReader& in, QHash<int, double>& sizes, quint64 limit)
{
    const quint64 count = in.count(limit);
    for (quint64 i = 0; i < count && in.ok(); ++i) {
        const quint64 index = in.count(limit);
        const double size = in.f64();
        if (index < 1 || !(size >= 0))
            in.fail();
        sizes.insert(int(index), size);
    }
}

} // namespace

// Reads and writes the grid's storage directly, so that a large grid is saved and loaded fast.
class GridFileAccess
{
public:
    static Status write(const ReportGrid& grid, QIODevice& device);
    // Reads a whole grid from the file open at fd; grid changes only when all of it was read. On
    // failure, the refusal for the file's size, else the reason when the file is refused for
    // something other than damage, else nothing.
    static bool load(int fd, const QString& path, ReportGrid& grid, QString& refusal, QString& reason)
    {
        ReportGrid::Sheet sheet;
        ByteReader in(fd, path, ReportFileBound);
        read(in, sheet);
        refusal = in.tooLargeRefusal();
        reason = in.reason();
        if (!in.ok())
            return false;
        grid.replaceSheet(std::move(sheet));
        return true;
    }

private:
    static void read(ByteReader& in, ReportGrid::Sheet& sheet);
};

Status GridFileAccess::write(const ReportGrid& grid, QIODevice& device)
{
    const ReportGrid::Sheet& m = grid.m;
    ByteWriter out(device);
    out.raw(Magic, sizeof Magic);
    out.u16(Version);
    // Panes and the active cell as far as they lie inside the sheet: a reader refuses others.
    for (int v : {m.maxRows, m.maxCols, std::min(m.frozenRows, m.maxRows), std::min(m.frozenCols, m.maxCols),
                  std::clamp(m.activeCol, 1, std::max(m.maxCols, 1)),
                  std::clamp(m.activeRow, 1, std::max(m.maxRows, 1)), m.defaultEditLength})
        out.varint(quint64(v));
    out.u8(quint8((m.colHeaders ? FlagColHeaders : 0) | (m.rowHeaders ? FlagRowHeaders : 0) |
                  (m.gridHoriz ? FlagGridHoriz : 0) | (m.gridVert ? FlagGridVert : 0) |
                  (m.overflow ? FlagOverflow : 0) | (m.readOnly ? FlagReadOnly : 0)));
    out.utf8(m.font.toString());

    out.varint(m.styles.size());
    for (const CellStyle& s : m.styles) {
        out.u8(quint8((s.foreground ? StyleForeground : 0) | (s.background ? StyleBackground : 0) |
                      (s.bold ? StyleBold : 0) | (s.underline ? StyleUnderline : 0) |
                      (s.thousands ? StyleThousands : 0)));
        out.u32(s.foreground ? s.foreground->rgba() : 0);
        out.u32(s.background ? s.background->rgba() : 0);
        out.u8(quint8(s.align));
        out.u8(s.borders);
        out.u32(s.borderColour.rgba());
        out.u8(quint8(s.decimals + 1));
        out.varint(quint64(s.editLength));
    }
    writeSizes(out, m.colWidths);
    writeSizes(out, m.rowHeights);

    // Rows: the number of cells, the row's texts in cell order as one UTF-8 piece, then each
    // cell's style and kind, with a text's length in characters, a number's value or a picture.
    // Run rows are written as ordinary rows, each fetched as it is written.
    QList<QSize> pictureSizes;
    pictureSizes.reserve(m.pictures.size());
    for (const ReportGrid::Picture& picture : m.pictures)
        pictureSizes.append(picture.image.size());
    const PictureFit fit(pictureSizes);

    const int rowCount = grid.usedRows();
    out.varint(quint64(rowCount));
    QString live;
    ReportGrid::Row fetched;
    for (size_t r = 0; r < size_t(rowCount); ++r) {
        const ReportGrid::Row* stored = grid.rowAt(int(r) + 1);
        if (!stored)
            fetched = grid.lineRow(*grid.runAt(int(r) + 1), int(r) + 1);
        const ReportGrid::Row& row = stored ? *stored : fetched;
        out.varint(row.cells.size());
        if (row.cells.empty())
            continue;
        live.clear();
        for (const ReportGrid::Cell& cell : row.cells)
            if (cell.kind() == CellKind::Text)
                live.append(QStringView(row.chars).mid(qsizetype(cell.lo), qsizetype(cell.hi)));
        out.utf8(live);
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const ReportGrid::Cell& cell = row.cells[c];
            out.varint((quint64(cell.style()) << 2) | quint64(cell.kind()));
            switch (cell.kind()) {
            case CellKind::Empty:
                break;
            case CellKind::Text:
                out.varint(cell.hi);
                break;
            case CellKind::Number:
                out.f64(cell.number());
                break;
            case CellKind::Picture: {
                const ReportGrid::Picture picture = m.pictures.value(ReportGrid::key(int(c) + 1, int(r) + 1));
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                const QSize kept = fit.stored(picture.image.size());
                const QImage image = kept == picture.image.size()
                                         ? picture.image
                                         : picture.image.scaled(kept, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation);
                if (!image.save(&buffer, "PNG"))
                    return Status::failure(
                        u"the picture of cell (%1, %2) cannot be stored"_s.arg(c + 1).arg(r + 1));
                out.u8(quint8(picture.align));
                out.varint(quint64(png.size()));
                out.raw(png.constData(), png.size());
                break;
            }
            }
        }
        if (!out.flush())
            return Status::failure(device.errorString());
    }
    out.u32(EndMark);
    if (!out.flush(true))
        return Status::failure(device.errorString());
    return {};
}

void GridFileAccess::read(ByteReader& in, ReportGrid::Sheet& m)
{
    const char* magic = in.raw(sizeof Magic);
    if (!magic || !std::equal(magic, magic + sizeof Magic, Magic) || in.u16() != Version)
        return in.fail();
    m.maxRows = int(in.count(MaxRowsLimit));
    m.maxCols = int(in.count(MaxColsLimit));
    // A sheet larger than any report, or panes and an active cell outside it, mark a damaged file.
    if (quint64(m.maxRows) * quint64(m.maxCols) > quint64(MaxReportCells))
        return in.fail();
    m.frozenRows = int(in.count(quint64(m.maxRows)));
    m.frozenCols = int(in.count(quint64(m.maxCols)));
    m.activeCol = int(in.count(quint64(std::max(m.maxCols, 1))));
    m.activeRow = int(in.count(quint64(std::max(m.maxRows, 1))));
    m.defaultEditLength = int(in.count(INT_MAX));
    const quint8 flags = in.u8();
    m.colHeaders = flags & FlagColHeaders;
    m.rowHeaders = flags & FlagRowHeaders;
    m.gridHoriz = flags & FlagGridHoriz;
    m.gridVert = flags & FlagGridVert;
    m.overflow = flags & FlagOverflow;
    m.readOnly = flags & FlagReadOnly;
    if (!in.ok() || m.activeCol < 1 || m.activeRow < 1 || !m.font.fromString(in.utf8()))
        return in.fail();

    const quint64 styleCount = in.count(ReportGrid::Cell::StyleMask);
    if (styleCount < 1)
        return in.fail();
    m.styles.clear();
    m.styleIds.clear();
    for (quint64 i = 0; i < styleCount && in.ok(); ++i) {
        CellStyle s;
        const quint8 bits = in.u8();
        const quint32 foreground = in.u32();
        const quint32 background = in.u32();
        const quint8 align = in.u8();
        s.borders = in.u8() & 15;
        s.borderColour = QColor::fromRgba(in.u32());
        const quint8 decimals = in.u8();
        s.editLength = int(in.count(INT_MAX));
        if (align > quint8(HAlign::Right) || decimals > 16)
            return in.fail();
        if (bits & StyleForeground)
            s.foreground = QColor::fromRgba(foreground);
        if (bits & StyleBackground)
            s.background = QColor::fromRgba(background);
        s.bold = bits & StyleBold;
        s.underline = bits & StyleUnderline;
        s.thousands = bits & StyleThousands;
        s.align = HAlign(align);
        s.decimals = std::int8_t(int(decimals) - 1);
        m.styles.push_back(s);
        m.styleIds.insert(s, std::uint32_t(i)); // the first of equal styles is the one reused
    }
    if (!in.ok() || m.styles.front() != CellStyle{})
        return in.fail();
    readSizes(in, m.colWidths, quint64(m.maxCols));
    readSizes(in, m.rowHeights, quint64(m.maxRows));

    long long picturePixels = 0; // of the pictures read so far, by their headers
    const quint64 rowCount = in.count(quint64(m.maxRows));
    for (quint64 r = 0; r < rowCount && in.ok(); ++r) {
        ReportGrid::Row& row = m.rows.emplace_back();
        const quint64 cellCount = in.count(quint64(m.maxCols));
        if (cellCount == 0)
            continue;
        row.chars = in.utf8();
        row.cells.resize(cellCount);
        quint32 offset = 0;
        for (quint64 c = 0; c < cellCount && in.ok(); ++c) {
            ReportGrid::Cell& cell = row.cells[c];
            const quint64 tag = in.varint();
            if ((tag >> 2) >= styleCount)
                return in.fail();
            cell.setStyle(std::uint32_t(tag >> 2));
            cell.setKind(CellKind(tag & 3));
            switch (cell.kind()) {
            case CellKind::Empty:
                break;
            case CellKind::Text:
                cell.lo = offset;
                cell.hi = std::uint32_t(in.count(quint64(row.chars.size() - offset)));
                if (cell.hi == 0)
                    return in.fail();
                offset += cell.hi;
                break;
            case CellKind::Number:
                cell.setNumber(in.f64());
                break;
            case CellKind::Picture: {
                const quint8 align = in.u8();
                const auto size = qsizetype(in.count(quint64(in.left())));
                const char* png = in.raw(size);
                if (!png || align > quint8(PictureAlign::Center))
                    return in.fail();
                // The size comes from the picture's header: a file past the budget is refused
                // before any of its pictures takes memory.
                QByteArray bytes = QByteArray::fromRawData(png, size);
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer, "PNG");
                const QSize pictureSize = reader.size();
                if (!pictureSize.isValid() || pictureSize.isEmpty())
                    return in.fail();
                picturePixels += (long long)pictureSize.width() * pictureSize.height();
                if (picturePixels > MaxReportPicturePixels)
                    return in.refuse(
                        u"its pictures hold more than %1 pixels together, more than a report may show"_s.arg(
                            QLocale(QLocale::English).toString(MaxReportPicturePixels)));
                QImage image;
                if (!reader.read(&image) || image.size() != pictureSize)
                    return in.fail();
                m.pictures.insert(ReportGrid::key(int(c) + 1, int(r) + 1),
                                  ReportGrid::Picture{image, PictureAlign(align)});
                break;
            }
            }
        }
        if (offset != quint32(row.chars.size()))
            return in.fail();
    }
    if (in.u32() != EndMark)
        return in.fail();
    in.expectEnd();
}

Status saveGrid(const ReportGrid& grid, const QString& path)
{
    return writeFileWith(path, [&grid](QIODevice& device) { return GridFileAccess::write(grid, device); });
}

Status loadGrid(ReportGrid& grid, const QString& path)
{
    const QString resolved = resolvePath(path);
    const OpenedFile opened = openFileForReading(resolved);
    if (opened.fd < 0)
        return opened.status;
    QString refusal;
    QString reason;
    const bool loaded = GridFileAccess::load(opened.fd, resolved, grid, refusal, reason);
    ::close(opened.fd);
    if (!loaded) {
        if (!refusal.isEmpty())
            return Status::failure(refusal);
        if (!reason.isEmpty())
            return Status::failure(u"%1 cannot be shown: %2"_s.arg(resolved, reason));
        return Status::failure(
            u"%1 is not a report file this program can read, or it is damaged"_s.arg(resolved));
    }
    return {};
}

QString previewPath(const QString& netDir, const QString& name)
{
    return samplesFilePath(netDir, name, u".Rep"_s);
}

Status savePreview(const QString& netDir, const QString& name, const ReportGrid& grid,
                   const SiteDatabases& site)
{
    if (!isPreviewName(name))
        return Status::failure(u"Cannot save a preview under the name \"%1\""_s.arg(name));
    const QString path = previewPath(netDir, name);
    return replacePreviewFile(path, site, [&] {
        return writeOwnFileWith(path, site,
                                [&grid](QIODevice& device) { return GridFileAccess::write(grid, device); });
    });
}

} // namespace qv
