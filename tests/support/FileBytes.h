#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace qv::test {

// The bytes of a file, or nothing when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Writes a file whole, creating its folder; a failure fails the running test. Returns the path.
inline QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

// Makes a sparse file of size bytes (all of them zero, hardly any on disk), as a workstation makes
// one of gigabytes in a second; a failure fails the running test. Returns the path.
inline QString writeSparse(const QString& path, qint64 size)
{
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.resize(size)) << path.toStdString();
    return path;
}

// One piece of a file that writePieces writes: its bytes, or a hole of that many NUL bytes made by
// seeking past them, which takes no disk.
struct FilePiece
{
    QByteArray bytes;
    qint64 hole = 0;
};

// Writes the pieces one after another, creating the folder; a failure fails the running test.
inline QString writePieces(const QString& path, const QList<FilePiece>& pieces)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
    qint64 at = 0;
    for (const FilePiece& piece : pieces) {
        if (piece.hole > 0) {
            at += piece.hole;
            EXPECT_TRUE(out.resize(at) && out.seek(at)) << path.toStdString();
        } else {
            EXPECT_EQ(out.write(piece.bytes), piece.bytes.size()) << path.toStdString();
            at += piece.bytes.size();
        }
    }
    return path;
}

} // namespace qv::test
