#pragma once

// Report files holding pictures the report writer would never store: for tests of the reader's
// pixel budget. Header-only, for the test programs that link the report library.

#include "common/report/GridFile.h"
#include "common/report/ReportGrid.h"
#include "tests/support/FileBytes.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace qv::test {

inline QByteArray pngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const auto big32 = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    const QByteArray body = QByteArray(type, 4) + data;
    quint32 crc = 0xffffffff;
    for (const char byte : body) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return big32(quint32(data.size())) + body + big32(~crc);
}

// A PNG whose header claims 20,000 x 20,000 pixels and whose picture data is not compressed
// data at all: its size can be read, its pixels cannot.
inline QByteArray hugePngHeader()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           pngChunk("IHDR", QByteArray("\0\0\x4e\x20\0\0\x4e\x20\x08\x02\0\0\0", 13)) +
           pngChunk("IDAT", QByteArray(64, 'x'));
}

inline QImage uniformPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0, 100, 0));
    return image;
}

// Writes to path a report file with a title and `count` picture cells that hold `png` as stored:
// a grid of small stand-in pictures is saved, and each stand-in's bytes and length are replaced.
// False when the file cannot be written.
inline bool reportWithPictures(const QString& path, int count, const QByteArray& png)
{
    const QImage standIn = uniformPicture(1, 1);
    ReportGrid grid;
    grid.setMaxRows(count + 1);
    grid.setMaxCols(3);
    grid.setText(1, 1, QStringLiteral("Title"));
    for (int r = 2; r <= count + 1; ++r)
        grid.setPicture(2, r, standIn);
    if (!saveGrid(grid, path))
        return false;
    const auto varint = [](quint64 v) {
        QByteArray out;
        for (; v >= 0x80; v >>= 7)
            out.append(char(v | 0x80));
        out.append(char(v));
        return out;
    };
    const QByteArray stored = pngBytes(standIn);
    const QByteArray from = varint(quint64(stored.size())) + stored;
    const QByteArray to = varint(quint64(png.size())) + png;
    QByteArray bytes = readBytes(path);
    if (bytes.count(from) != count)
        return false;
    QFile out(path);
    bytes.replace(from, to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The same in a test: a failure fails the running test.
inline void writeReportWithPictures(const QString& path, int count, const QByteArray& png)
{
    ASSERT_TRUE(reportWithPictures(path, count, png)) << path.toStdString();
}

} // namespace qv::test
