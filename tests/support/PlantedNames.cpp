/*
 * Test helpers that put a link, hard link, named pipe or folder at a name with plant, take it away
 * with unplant, and inspect it with kindAt and inodeOf; plant's ASSERT macros fail the running
 * test and return at once.
 */
#include "PlantedNames.h"

#include "PipeDeadline.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {

void plant(AtName at, const QString& path, const QString& master, const QString& text)
{
    switch (at) {
    case AtName::SymlinkToMaster:
        ASSERT_TRUE(QFile::link(master, path)) << path.toStdString();
        break;
    case AtName::HardLinkToMaster:
        // A hard link leaves path sharing the master's inode, so inodeOf on both gives the same
        // number.
        ASSERT_EQ(::link(QFile::encodeName(master).constData(), QFile::encodeName(path).constData()), 0)
            << path.toStdString();
        break;
    case AtName::SymlinkToText:
        ASSERT_TRUE(QFile::link(text, path)) << path.toStdString();
        break;
    case AtName::Pipe:
        makePipe(path);
        break;
    case AtName::Folder:
        ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
        break;
    }
}

void unplant(AtName at, const QString& path)
{
    if (at == AtName::Folder)
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
}

mode_t kindAt(const QString& path)
{
    struct stat info
    {
    };
    // EXPECT, not ASSERT, because the function returns a value; when lstat fails, the zeroed info
    // gives kind 0.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & S_IFMT;
}

ino_t inodeOf(const QString& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_ino;
}

} // namespace qv::test
