#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

} // namespace qv::test
