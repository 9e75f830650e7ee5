// The text of a file with its runs of NUL bytes left out, as every line reader takes it: each run
// ends the line before it and is no line itself, holes are passed over unread, and the bound is on
// the file's bytes, NUL bytes included.
#include "common/TextFile.h"
#include "common/files/FileOpen.h"
#include "common/files/TextBytes.h"

#include "TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qv::test::FilePiece;

namespace {

constexpr qint64 MB = qv::MegaByte;

QByteArray nuls(qsizetype n)
{
    return QByteArray(n, '\0');
}

// What the readers give for a file: the whole-text reader, the line reader and the line count.
struct Read
{
    QByteArray text;
    qv::NulRuns nul;
    QStringList lines;
    qint64 counted = -1;
    qint64 bytesRead = 0; // what the readers read of the file, all three together
};

Read readAll(const QString& path, const qv::ReadBound& bound = qv::DayLogBound)
{
    Read read;
    const qint64 before = qv::bytesReadFromFiles();
    const qv::OpenedFile opened = qv::openFileForReading(path);
    EXPECT_GE(opened.fd, 0) << path.toStdString();
    const auto text = qv::readTextBounded(opened.fd, path, bound, &read.nul);
    EXPECT_TRUE(text.ok()) << text.error().toStdString();
    read.text = text ? *text : QByteArray();
    const auto counted = qv::countTextLines(opened.fd, path, bound);
    EXPECT_TRUE(counted.ok()) << counted.error().toStdString();
    read.counted = counted ? *counted : -1;
    ::close(opened.fd);
    qv::TextLineReader reader(path, bound);
    for (QString line; reader.next(line);)
        read.lines << line;
    EXPECT_TRUE(reader.status().ok()) << reader.status().error().toStdString();
    EXPECT_EQ(reader.nulRuns().bytes, read.nul.bytes);
    read.bytesRead = qv::bytesReadFromFiles() - before;
    return read;
}

} // namespace

TEST(TextBytes, RunsOfNulBytesAreNoLinesAndEndTheLineBeforeThem)
{
    const struct
    {
        const char* name;
        QList<FilePiece> pieces;
        QByteArray text;
        qint64 nulBytes;
        qint64 runs;
    } cases[] = {
        {"no NUL byte: the bytes as they are", {{"a\r\nb\rc\n"}}, "a\r\nb\rc\n", 0, 0},
        {"a hole between whole lines", {{"a\r\n"}, {{}, MB}, {"b\r\n"}}, "a\r\nb\r\n", MB, 1},
        {"a hole that cuts a line", {{"a\r\n001 09"}, {{}, MB}, {"b\r\n"}}, "a\r\n001 09\nb\r\n", MB, 1},
        {"written NUL bytes that cut a line", {{"x" + nuls(70000) + "y\r\n"}}, "x\ny\r\n", 70000, 1},
        {"one NUL byte inside a line", {{QByteArray("ab\0cd", 5)}}, "ab\ncd", 1, 1},
        {"a hole at the start", {{{}, MB}, {"a\r\n"}}, "a\r\n", MB, 1},
        {"a hole at the end of an unfinished line", {{"a\r\nb"}, {{}, MB}}, "a\r\nb\n", MB, 1},
        {"NUL bytes between the CR and LF of one line end", {{"a\r" + nuls(10) + "\nb"}}, "a\r\nb", 10, 1},
        {"written NUL bytes next to a hole are one run", {{"a" + nuls(5000)}, {{}, MB}, {nuls(3) + "b"}}, "a\nb",
         MB + 5003, 1},
        {"nothing but a hole", {{{}, MB}}, "", MB, 1},
    };
    TempFolder dir;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = qv::test::writePieces(dir.path(u"log%1.QVL"_s.arg(++round)), c.pieces);
        const Read read = readAll(path);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.nul.bytes, c.nulBytes);
        EXPECT_EQ(read.nul.runs, c.runs);
        EXPECT_EQ(read.lines, qv::textLines(c.text));
        EXPECT_EQ(read.counted, read.lines.size());
    }
}

// A log of 63 MB that holds a few lines around a hole costs the reading of those lines, not of its
// size; a crashed workstation's NUL block before later good lines does not stop the reading.
TEST(TextBytes, AHoleIsPassedOverUnreadAndTheLinesAfterItAreRead)
{
    TempFolder dir;
    const QByteArray before = "001 090000 5 0 0 0 0 0 0 0 0 0 0\r\n";
    const QByteArray after = "STA 2.1\r\n001 091000 7 0 0 0 0 0 0 0 0 0 0\r\n";
    const qint64 hole = 63 * MB - before.size() - after.size();
    const QString path = qv::test::writePieces(dir.path(u"20261201.QVL"_s), {{before}, {{}, hole}, {after}});
    ASSERT_EQ(QFileInfo(path).size(), 63 * MB);
    const Read read = readAll(path);
    EXPECT_EQ(read.text, before + after);
    EXPECT_EQ(read.lines.size(), 3);
    EXPECT_EQ(read.nul.bytes, hole);
    // Three readers, each reading at most a file system block on either side of the hole.
    EXPECT_LT(read.bytesRead, 3 * 64 * 1024);
    EXPECT_EQ(qv::nulRunsText(path, read.nul),
              path + u" holds 63 MB of NUL bytes in 1 run, which are no lines: they were passed over and the "
                     u"lines around them read."_s);
}

// The bound is on the file's bytes, holes and NUL bytes included: a sparse file one byte over it is
// refused unread by every reader, and so is one that reaches past it by a hole while it is read.
TEST(TextBytes, TheBoundCountsTheNulBytes)
{
    constexpr qv::ReadBound Bound{1000, u"a test file"};
    TempFolder dir;
    const QString atBound = qv::test::writePieces(dir.path(u"at"_s), {{"a\r\n"}, {{}, 994}, {"b\r\n"}});
    EXPECT_EQ(readAll(atBound, Bound).text, "a\r\nb\r\n");

    const QString over = qv::test::writePieces(dir.path(u"over"_s), {{"a\r\n"}, {{}, 995}, {"b\r\n"}});
    const QString refusal = over + u" is 1001 bytes, more than the 1000 bytes a test file may hold here; it is not read."_s;
    const qint64 before = qv::bytesReadFromFiles();
    const qv::OpenedFile opened = qv::openFileForReading(over);
    EXPECT_EQ(qv::readTextBounded(opened.fd, over, Bound).error(), refusal);
    EXPECT_EQ(qv::countTextLines(opened.fd, over, Bound).error(), refusal);
    ::close(opened.fd);
    qv::TextLineReader reader(over, Bound);
    QString line;
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(reader.status().error(), refusal);
    EXPECT_EQ(qv::bytesReadFromFiles(), before);

    // Grown by a hole past the bound once its size was looked at: the text ends there, refused.
    const QString grows = qv::test::writePieces(dir.path(u"grows"_s), {{"a\r\n"}});
    qv::setAfterSizeLookedAt([&grows](const QString&) { QFile(grows).resize(5000); });
    const qv::OpenedFile growing = qv::openFileForReading(grows);
    int error = 0;
    const auto grown = qv::readTextBounded(growing.fd, grows, Bound, nullptr, &error);
    qv::setAfterSizeLookedAt({});
    ::close(growing.fd);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(grown.error().toStdString(),
              QString(grows + u" is 4.9 KB, more than the 1000 bytes a test file may hold here; it is not read."_s).toStdString());
}
