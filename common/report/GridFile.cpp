#include "GridFile.h"

#include "ReportGrid.h"
#include "common/Paths.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The file starts with these bytes, then a 16-bit version; everything is little-endian.
constexpr char Magic[8] = {'Q', 'V', 'R', 'e', 'p', '\r', '\n', '\x1a'};
constexpr quint16 Version = 1;
constexpr quint32 EndMark = 0x2e706552; // "Rep." read as little-endian
constexpr int MaxRowsLimit = 1 << 24;
constexpr int MaxColsLimit = 1 << 16;

enum : quint8
{
    FlagColHeaders = 1,
    FlagRowHeaders = 2,
    FlagGridHoriz = 4,
    FlagGridVert = 8,
    FlagOverflow = 16,
    FlagReadOnly = 32
};

void writeChars(QDataStream& out, QStringView chars)
{
    out << quint32(chars.size());
    out.writeRawData(reinterpret_cast<const char*>(chars.utf16()), int(chars.size() * 2));
}

bool readChars(QDataStream& in, QString& chars)
{
    quint32 size = 0;
    in >> size;
    if (in.status() != QDataStream::Ok || qint64(size) * 2 > in.device()->bytesAvailable())
        return false;
    chars.resize(size);
    return in.readRawData(reinterpret_cast<char*>(chars.data()), int(size * 2)) == int(size * 2);
}

bool readBytes(QDataStream& in, QByteArray& bytes)
{
    quint32 size = 0;
    in >> size;
    if (in.status() != QDataStream::Ok || qint64(size) > in.device()->bytesAvailable())
        return false;
    bytes.resize(size);
    return in.readRawData(bytes.data(), int(size)) == int(size);
}

void writeColour(QDataStream& out, const std::optional<QColor>& colour)
{
    out << quint8(colour.has_value()) << quint32(colour ? colour->rgba() : 0);
}

std::optional<QColor> readColour(QDataStream& in)
{
    quint8 set = 0;
    quint32 rgba = 0;
    in >> set >> rgba;
    return set ? std::optional<QColor>(QColor::fromRgba(rgba)) : std::nullopt;
}

void writeSizes(QDataStream& out, const QHash<int, double>& sizes)
{
    QList<int> keys = sizes.keys();
    std::sort(keys.begin(), keys.end());
    out << quint32(keys.size());
    for (int k : keys)
        out << qint32(k) << sizes.value(k);
}

bool readSizes(QDataStream& in, QHash<int, double>& sizes, int limit)
{
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 index = 0;
        double size = 0;
        in >> index >> size;
        if (index < 1 || index > limit || !(size >= 0))
            return false;
        sizes.insert(index, size);
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

// Reads and writes the grid's storage directly, so that a large grid is saved and loaded fast.
class GridFileAccess
{
public:
    static Status write(const ReportGrid& grid, QDataStream& out);
    // Reads a whole grid; grid changes only when all of it was read.
    static bool load(QDataStream& in, ReportGrid& grid)
    {
        ReportGrid::Sheet sheet;
        if (!read(in, sheet))
            return false;
        grid.replaceSheet(std::move(sheet));
        return true;
    }

private:
    static bool read(QDataStream& in, ReportGrid::Sheet& sheet);
};

Status GridFileAccess::write(const ReportGrid& grid, QDataStream& out)
{
    const ReportGrid::Sheet& m = grid.m;
    out.writeRawData(Magic, sizeof Magic);
    out << Version;
    out << qint32(m.maxRows) << qint32(m.maxCols) << qint32(m.frozenRows) << qint32(m.frozenCols)
        << qint32(m.activeCol) << qint32(m.activeRow) << qint32(m.defaultEditLength);
    out << quint8((m.colHeaders ? FlagColHeaders : 0) | (m.rowHeaders ? FlagRowHeaders : 0) |
                  (m.gridHoriz ? FlagGridHoriz : 0) | (m.gridVert ? FlagGridVert : 0) |
                  (m.overflow ? FlagOverflow : 0) | (m.readOnly ? FlagReadOnly : 0));
    writeChars(out, m.font.toString());

    out << quint32(m.styles.size());
    for (const CellStyle& s : m.styles) {
        writeColour(out, s.foreground);
        writeColour(out, s.background);
        out << quint8(s.bold) << quint8(s.underline) << quint8(s.align) << quint8(s.borders)
            << quint32(s.borderColour.rgba()) << qint8(s.decimals) << quint8(s.thousands)
            << qint32(s.editLength);
    }
    writeSizes(out, m.colWidths);
    writeSizes(out, m.rowHeights);

    out << quint32(m.rows.size());
    QString live;
    for (size_t r = 0; r < m.rows.size(); ++r) {
        const ReportGrid::Row& row = m.rows[r];
        out << quint32(row.cells.size());
        if (row.cells.empty())
            continue;
        // The row's texts without the ones that were overwritten.
        const bool whole = row.garbage == 0;
        if (!whole) {
            live.clear();
            for (const ReportGrid::Cell& cell : row.cells)
                if (cell.kind == CellKind::Text)
                    live.append(QStringView(row.chars).mid(qsizetype(cell.data & 0xffffffffu),
                                                           qsizetype(cell.data >> 32)));
        }
        writeChars(out, whole ? QStringView(row.chars) : QStringView(live));
        quint32 next = 0;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const ReportGrid::Cell& cell = row.cells[c];
            out << quint8(cell.kind) << quint32(cell.style);
            switch (cell.kind) {
            case CellKind::Empty:
                break;
            case CellKind::Text: {
                const auto length = quint32(cell.data >> 32);
                out << (whole ? quint32(cell.data & 0xffffffffu) : next) << length;
                next += length;
                break;
            }
            case CellKind::Number:
                out << std::bit_cast<double>(cell.data);
                break;
            case CellKind::Picture: {
                const ReportGrid::Picture picture = m.pictures.value(ReportGrid::key(int(c) + 1, int(r) + 1));
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                if (!picture.image.save(&buffer, "PNG"))
                    return Status::failure(
                        u"Cannot store the picture of cell (%1, %2)"_s.arg(c + 1).arg(r + 1));
                out << quint8(picture.align) << quint32(png.size());
                out.writeRawData(png.constData(), int(png.size()));
                break;
            }
            }
        }
    }
    out << EndMark;
    return {};
}

bool GridFileAccess::read(QDataStream& in, ReportGrid::Sheet& m)
{
    char magic[sizeof Magic];
    quint16 version = 0;
    if (in.readRawData(magic, sizeof magic) != sizeof magic ||
        !std::equal(magic, magic + sizeof magic, Magic))
        return false;
    in >> version;
    if (version != Version)
        return false;
    qint32 maxRows, maxCols, frozenRows, frozenCols, activeCol, activeRow, editLength;
    quint8 flags;
    in >> maxRows >> maxCols >> frozenRows >> frozenCols >> activeCol >> activeRow >> editLength >> flags;
    if (in.status() != QDataStream::Ok || maxRows < 0 || maxRows > MaxRowsLimit || maxCols < 0 ||
        maxCols > MaxColsLimit || frozenRows < 0 || frozenCols < 0 || activeCol < 1 || activeRow < 1 ||
        editLength < 0)
        return false;
    m.maxRows = maxRows;
    m.maxCols = maxCols;
    m.frozenRows = frozenRows;
    m.frozenCols = frozenCols;
    m.activeCol = activeCol;
    m.activeRow = activeRow;
    m.defaultEditLength = editLength;
    m.colHeaders = flags & FlagColHeaders;
    m.rowHeaders = flags & FlagRowHeaders;
    m.gridHoriz = flags & FlagGridHoriz;
    m.gridVert = flags & FlagGridVert;
    m.overflow = flags & FlagOverflow;
    m.readOnly = flags & FlagReadOnly;
    QString font;
    if (!readChars(in, font) || !m.font.fromString(font))
        return false;

    quint32 styleCount = 0;
    in >> styleCount;
    if (styleCount < 1 || styleCount > in.device()->bytesAvailable())
        return false;
    m.styles.clear();
    m.styleIds.clear();
    for (quint32 i = 0; i < styleCount; ++i) {
        CellStyle s;
        s.foreground = readColour(in);
        s.background = readColour(in);
        quint8 bold, underline, align, borders, thousands;
        quint32 borderColour;
        qint8 decimals;
        qint32 length;
        in >> bold >> underline >> align >> borders >> borderColour >> decimals >> thousands >> length;
        if (in.status() != QDataStream::Ok || align > quint8(HAlign::Right) || decimals < -1 ||
            decimals > 15 || length < 0)
            return false;
        s.bold = bold;
        s.underline = underline;
        s.align = HAlign(align);
        s.borders = borders & 15;
        s.borderColour = QColor::fromRgba(borderColour);
        s.decimals = decimals;
        s.thousands = thousands;
        s.editLength = length;
        m.styles.push_back(s);
        m.styleIds.insert(s, i); // keeps the first of equal styles
    }
    if (m.styles.front() != CellStyle{})
        return false;
    if (!readSizes(in, m.colWidths, MaxColsLimit) || !readSizes(in, m.rowHeights, MaxRowsLimit))
        return false;

    quint32 rowCount = 0;
    in >> rowCount;
    if (in.status() != QDataStream::Ok || rowCount > quint32(maxRows))
        return false;
    for (quint32 r = 0; r < rowCount; ++r) {
        ReportGrid::Row& row = m.rows.emplace_back();
        quint32 cellCount = 0;
        in >> cellCount;
        if (in.status() != QDataStream::Ok || cellCount > quint32(maxCols))
            return false;
        if (cellCount == 0)
            continue;
        if (!readChars(in, row.chars))
            return false;
        row.cells.resize(cellCount);
        quint64 used = 0;
        for (quint32 c = 0; c < cellCount; ++c) {
            ReportGrid::Cell& cell = row.cells[c];
            quint8 kind = 0;
            in >> kind >> cell.style;
            if (in.status() != QDataStream::Ok || kind > quint8(CellKind::Picture) ||
                cell.style >= styleCount)
                return false;
            cell.kind = CellKind(kind);
            if (cell.kind == CellKind::Text) {
                quint32 offset = 0, length = 0;
                in >> offset >> length;
                if (quint64(offset) + length > quint64(row.chars.size()) || length == 0)
                    return false;
                cell.data = offset | (quint64(length) << 32);
                used += length;
            } else if (cell.kind == CellKind::Number) {
                double value = 0;
                in >> value;
                cell.data = std::bit_cast<quint64>(value);
            } else if (cell.kind == CellKind::Picture) {
                quint8 align = 0;
                QByteArray png;
                in >> align;
                QImage image;
                if (!readBytes(in, png) || align > quint8(PictureAlign::Center) ||
                    !image.loadFromData(png, "PNG"))
                    return false;
                m.pictures.insert(ReportGrid::key(int(c) + 1, int(r) + 1),
                                  ReportGrid::Picture{image, PictureAlign(align)});
            }
        }
        row.garbage = quint32(std::max<qint64>(0, row.chars.size() - qint64(used)));
    }
    quint32 end = 0;
    in >> end;
    return in.status() == QDataStream::Ok && end == EndMark;
}

Status saveGrid(const ReportGrid& grid, const QString& path)
{
    QSaveFile file(resolvePath(path));
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(u"Cannot write %1: %2"_s.arg(file.fileName(), file.errorString()));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    if (const Status written = GridFileAccess::write(grid, out); !written) {
        file.cancelWriting();
        return Status::failure(u"Cannot write %1: %2"_s.arg(file.fileName(), written.error()));
    }
    if (out.status() != QDataStream::Ok || !file.commit())
        return Status::failure(u"Cannot write %1: %2"_s.arg(file.fileName(), file.errorString()));
    return {};
}

Status loadGrid(ReportGrid& grid, const QString& path)
{
    QFile file(resolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(u"Cannot read %1: %2"_s.arg(file.fileName(), file.errorString()));
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    if (!GridFileAccess::load(in, grid))
        return Status::failure(
            u"%1 is not a report file this program can read, or it is damaged"_s.arg(file.fileName()));
    return {};
}

QString previewPath(const QString& netDir, const QString& name)
{
    QString folder = localPath(netDir);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return resolvePath(folder + u"Samples/"_s + name + u".Rep"_s);
}

Status savePreview(const QString& netDir, const QString& name, const ReportGrid& grid)
{
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(u".."_s))
        return Status::failure(u"Cannot save a preview under the name \"%1\""_s.arg(name));
    const QString path = previewPath(netDir, name);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    const Status saved = saveGrid(grid, path);
    if (!saved && QFileInfo(path).isFile())
        QFile::remove(path);
    return saved;
}

} // namespace qv
