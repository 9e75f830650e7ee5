// The file layer's copy: a file over the bound of its kind is not copied and is named, and what is
// copied takes the disk of the data it holds, its holes and blocks of NUL bytes kept as holes.
#include "common/files/FileCopy.h"

#include "TempFolder.h"
#include "common/files/FolderWalk.h"
#include "common/files/Paths.h"
#include "tests/support/ProgramSources.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using qv::test::FilePiece;

namespace {

constexpr qint64 MB = qv::MegaByte;

struct stat statOf(const QString& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// The disk a file takes, in bytes.
qint64 diskOf(const QString& path)
{
    return qint64(statOf(path).st_blocks) * 512;
}

} // namespace

TEST(FileCopy, HolesAndNulBlocksStayHolesInTheCopy)
{
    const struct
    {
        const char* name;
        QList<FilePiece> pieces;
    } cases[] = {
        {"a hole between two lines", {{"first\r\n"}, {{}, 40 * MB}, {"last\r\n"}}},
        {"a hole at the end", {{"first\r\n"}, {{}, 40 * MB}}},
        {"a hole at the start", {{{}, 40 * MB}, {"last\r\n"}}},
        {"written NUL blocks", {{"first\r\n" + QByteArray(8 * MB, '\0') + "last\r\n"}}},
        {"no hole", {{QByteArray(100000, 'x')}}},
    };
    TempFolder dir;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = qv::test::writePieces(dir.path(u"from/%1.QVL"_s.arg(++round)), c.pieces);
        const QString target = dir.mkdir(u"to"_s) + u"/%1.QVL"_s.arg(round);
        const qv::Status copied =
            qv::copyFileKeepTime(source, target, qv::CopySource::OrdinaryOnly, qv::DayLogBound);
        ASSERT_TRUE(copied.ok()) << copied.error().toStdString();
        EXPECT_EQ(qv::test::readBytes(target), qv::test::readBytes(source));
        EXPECT_EQ(statOf(target).st_mtim.tv_sec, statOf(source).st_mtim.tv_sec);
        // No more disk than the data takes: a block on either side of each hole.
        const qint64 data = qint64(c.pieces.size() + 1) * 8 * 1024 + (round == 5 ? 100000 : 0);
        EXPECT_LE(diskOf(target), data) << diskOf(source);
    }
}

TEST(FileCopy, AFileOverItsBoundIsNotCopiedAndNamed)
{
    TempFolder dir;
    const QString user = dir.mkdir(u"user"_s);
    const qv::FolderHandle folder(::open(QFile::encodeName(user).constData(), O_RDONLY | O_DIRECTORY));
    const QString target = dir.mkdir(u"copy"_s) + u'/';
    const struct
    {
        const char* name;
        QString file;
        qint64 size;
        QString refusal; // empty: copied
    } cases[] = {
        {"a day log of 12 GB", u"20261201.QVL"_s, qint64(12) << 30,
         u" is 12 GB, more than the 64 MB a day log may hold here; it is not copied."_s},
        {"a day log at its bound", u"20261202.QVT"_s, 64 * MB, {}},
        {"a settings file over its bound", u"LAST.INI"_s, 16 * MB + 1,
         u" is 16777217 bytes, more than the 16 MB a settings file may hold here; it is not copied."_s},
        {"a notes log over its bound", u"prnotes.txt"_s, 64 * MB + 1,
         u" is 67108865 bytes, more than the 64 MB a notes log may hold here; it is not copied."_s},
        {"a file of no kind over the day-log bound", u"Office.QVP"_s, 65 * MB,
         u" is 65 MB, more than the 64 MB a day log may hold here; it is not copied."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = qv::test::writeSparse(user + u'/' + c.file, c.size);
        const qv::Status copied = qv::copyFileKeepTimeAt(folder.fd(), QFile::encodeName(c.file), path,
                                                         target + c.file, qv::userFileBound(c.file));
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(copied.ok()) << copied.error().toStdString();
            EXPECT_EQ(QFileInfo(target + c.file).size(), c.size);
            EXPECT_LE(diskOf(target + c.file), 8 * 1024);
        } else {
            EXPECT_EQ(copied.error(), path + c.refusal);
            EXPECT_FALSE(QFileInfo::exists(target + c.file));
        }
    }
    // Nothing of the refused copies was left behind, not even a temporary file.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{u"20261202.QVT"_s});
}

// Every copy of a file's bytes is the file layer's one routine: no program copies a file by another
// way (which would take a planted file of any size whole, and write every byte of its holes).
TEST(FileCopy, NoOtherCopyOfAFilesBytesInThePrograms)
{
    const QStringList calls{u"QFile::copy("_s, u"copy_file_range("_s, u"sendfile("_s, u"FICLONE"_s};
    const QList<qv::test::SourceFile> sources =
        qv::test::programSources(QStringLiteral(QV_SOURCE_DIR), qv::test::SourceFolders::Programs, true);
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList found;
    for (const qv::test::SourceFile& source : sources) {
        EXPECT_TRUE(source.read) << source.path.toStdString();
        for (const QString& call : calls) {
            if (source.text.contains(call) && source.path != u"common/files/FileCopy.cpp"_s)
                found << source.path + u": "_s + call;
        }
    }
    EXPECT_EQ(found, QStringList());
}
