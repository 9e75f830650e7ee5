#pragma once

// Changes a site makes to a database file over the same inode with its times kept, which leave its
// device, inode, size, time of the last write and change counter as they were: a backup put back
// byte for byte (cp -p, rsync --inplace -t, a copy over a network share that keeps the time), and
// bytes damaged in place by something that sets the time back.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {

// The access and write times of a file, as a backup keeps them.
struct FileTimes
{
    timespec accessed{};
    timespec modified{};
};

inline FileTimes fileTimes(const QString& path)
{
    struct stat at{};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &at), 0) << path.toStdString();
    return {at.st_atim, at.st_mtim};
}

// Sets the write time (and, with accessToo, the access time) of the file at path to times.
inline void setFileTimes(const QString& path, const FileTimes& times, bool accessToo = true)
{
    const timespec set[2] = {accessToo ? times.accessed : timespec{0, UTIME_OMIT}, times.modified};
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), set, 0), 0) << path.toStdString();
}

// How the bytes go back over the file: cut and written whole, then both times set (cp -p, a copy
// over a share), or written over the file's own bytes without cutting it, then the write time set
// (rsync --inplace -t).
enum class InPlace
{
    CopyKeepingTimes,
    RsyncInPlaceTimes,
};

inline const char* inPlaceName(InPlace how)
{
    return how == InPlace::CopyKeepingTimes ? "cp -p" : "rsync --inplace -t";
}

// Puts bytes back over the file at path, the same inode, with times. A restore comes a while after
// what it mends: the file system's status time moves in ticks of its clock.
inline void restoreInPlace(const QString& path, const QByteArray& bytes, const FileTimes& times, InPlace how)
{
    QThread::msleep(20);
    QFile file(path);
    const QIODevice::OpenMode mode =
        how == InPlace::CopyKeepingTimes ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite;
    ASSERT_TRUE(file.open(mode)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    if (how == InPlace::RsyncInPlaceTimes) {
        ASSERT_TRUE(file.resize(bytes.size()));
    }
    file.close();
    setFileTimes(path, times, how == InPlace::CopyKeepingTimes);
}

// Damages the file at path in place with damage (which writes into it), then sets its times back
// to what they were, as a tool that keeps a file's time does.
template <class Damage> void damageKeepingTimes(const QString& path, Damage damage)
{
    const FileTimes before = fileTimes(path);
    QThread::msleep(20);
    damage(path);
    setFileTimes(path, before);
}

} // namespace qv::test
