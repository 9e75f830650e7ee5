#include "common/AlertLog.h"
#include "common/TextFile.h"
#include "common/files/FileOpen.h"

#include "TempFolder.h"

#include <QStringDecoder>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(Windows1252, RoundTripKeepsEuroAndAccents)
{
    const QString text = u"\u20AC\u00E9 caf\u00E9"_s;
    const QByteArray bytes = qv::encodeWindows1252(text);
    EXPECT_EQ(bytes, QByteArray("\x80\xE9 caf\xE9"));
    EXPECT_EQ(qv::decodeWindows1252(bytes), text);
}

TEST(Windows1252, DecodingGivesWhatTheCodePageDecoderGives)
{
    // The decoder widens ASCII thirty-two bytes at a time and looks up every other byte: each
    // byte of the code page, and a byte that is not ASCII at either edge of a block or of its
    // halves or in the bytes after the last whole block, must decode as the code page's own
    // decoder does.
    QByteArray everyByte(256, '\0');
    for (int i = 0; i < 256; ++i)
        everyByte[i] = char(i);
    const auto withByteAt = [](qsizetype size, qsizetype at, char byte) {
        QByteArray bytes(size, 'a');
        bytes[at] = byte;
        return bytes;
    };
    const QByteArray cases[] = {
        "",
        "a",
        everyByte,
        QByteArray(16, 'x'),
        QByteArray(33, '\0'),
        withByteAt(32, 0, '\x80'),
        withByteAt(32, 15, '\x9F'),
        withByteAt(32, 16, '\xFF'),
        withByteAt(32, 31, '\x81'),
        withByteAt(64, 32, '\x8D'),
        withByteAt(64, 63, '\x9D'),
        withByteAt(95, 94, '\xE9'),
        withByteAt(95, 64, '\x8F'),
        withByteAt(31, 30, '\x90'),
        QByteArray(70, '\x93'),
    };
    QStringDecoder decoder("windows-1252");
    for (const QByteArray& bytes : cases) {
        const QString expected = decoder.decode(bytes);
        EXPECT_EQ(qv::decodeWindows1252(bytes), expected) << bytes.toHex().left(80).toStdString();
    }
    EXPECT_EQ(qv::decodeWindows1252(everyByte).size(), 256);
}

TEST(TextFile, LinesEndInCrLfCrOrLf)
{
    const struct
    {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {u"a"_s, u"b"_s}},
        {"a\rb\r", {u"a"_s, u"b"_s}},
        {"a\nb", {u"a"_s, u"b"_s}},
        {"a\r\rb\n\r\nc", {u"a"_s, QString(), u"b"_s, QString(), u"c"_s}},
        {"\r\n", {QString()}},
        {"", {}},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const QString file = dir.write(u"t.txt"_s, c.bytes);
        const auto lines = qv::readTextLines(file, qv::DayLogBound);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        EXPECT_EQ(*lines, c.lines) << c.bytes.toStdString();
    }
}

TEST(TextFile, WriteIsWindows1252CrLfAndReplacesTheFile)
{
    TempFolder dir;
    const QString file = dir.write(u"out.txt"_s, "old contents that are longer\n");
    ASSERT_TRUE(qv::writeTextLines(file, {u"\u20AC1"_s, QString(), u"z"_s}).ok());
    EXPECT_EQ(dir.read(u"out.txt"_s), QByteArray("\x80"
                                                 "1\r\n\r\nz\r\n"));
    ASSERT_TRUE(qv::appendTextLines(file, {u"more"_s}).ok());
    EXPECT_EQ(dir.read(u"out.txt"_s), QByteArray("\x80"
                                                 "1\r\n\r\nz\r\nmore\r\n"));
    ASSERT_TRUE(qv::appendTextLines(dir.path(u"new.txt"_s), {u"x"_s}).ok());
    EXPECT_EQ(dir.read(u"new.txt"_s), QByteArray("x\r\n"));
    const auto first = qv::readFirstLine(file, qv::DayLogBound);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, u"\u20AC1"_s);
}

TEST(TextFile, FindsAnExistingFileWithoutRegardToCase)
{
    TempFolder dir;
    dir.write(u"Sub/Data.TXT"_s, "x\r\n");
    const auto lines = qv::readTextLines(dir.path(u"SUB\\data.txt"_s), qv::DayLogBound);
    ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
    EXPECT_EQ(*lines, QStringList{u"x"_s});
    ASSERT_TRUE(qv::writeTextLines(dir.path(u"sub/DATA.txt"_s), {u"y"_s}).ok());
    EXPECT_EQ(dir.read(u"Sub/Data.TXT"_s), QByteArray("y\r\n"));
}

TEST(TextFile, FailuresAreReported)
{
    TempFolder dir;
    dir.mkdir(u"folder"_s);
    EXPECT_FALSE(qv::readTextLines(dir.path(u"missing.txt"_s), qv::DayLogBound).ok());
    EXPECT_FALSE(qv::readFirstLine(dir.path(u"folder"_s), qv::DayLogBound).ok());
    EXPECT_FALSE(qv::writeTextLines(dir.path(u"folder"_s), {u"x"_s}).ok());
    EXPECT_FALSE(qv::writeTextLines(dir.path(u"nofolder/x.txt"_s), {u"x"_s}).ok());
    EXPECT_FALSE(qv::appendTextLines(dir.path(u"nofolder/x.txt"_s), {u"x"_s}).ok());
}

TEST(TextFile, CountedLinesAreTheLinesReadTextLinesGives)
{
    QByteArray acrossBlocks(65535, 'x');
    acrossBlocks += "\r\ny\r"; // the CR LF pair straddles the counter's 64 KiB blocks
    const QByteArray cases[] = {"",           "a",        "a\r\n",         "a\rb",
                                "a\n\nb\r\n", "\r\n\r\n", "a\r\rb\n\r\nc", acrossBlocks};
    TempFolder dir;
    for (const QByteArray& bytes : cases) {
        const QString file = dir.write(u"t.txt"_s, bytes);
        const auto counted = qv::countTextLines(file, qv::DayLogBound);
        ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
        EXPECT_EQ(*counted, qv::readTextLines(file, qv::DayLogBound)->size()) << bytes.left(20).toStdString();
    }
    EXPECT_EQ(*qv::countTextLines(dir.write(u"t.txt"_s, acrossBlocks), qv::DayLogBound), 2);
    const auto missing = qv::countTextLines(dir.path(u"none.txt"_s), qv::DayLogBound);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(u"none.txt"_s));
}

TEST(TextFile, WriterThatFailsLeavesTheOldFile)
{
    TempFolder dir;
    const QString file = dir.write(u"big.out"_s, "old contents");
    const qv::Status failed = qv::writeFileWith(file, [](QIODevice& device) {
        device.write("half of the new contents");
        return qv::Status::failure(u"out of pictures"_s);
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(file)) << failed.error().toStdString();
    EXPECT_TRUE(failed.error().contains(u"out of pictures"_s));
    EXPECT_EQ(dir.read(u"big.out"_s), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path(u""_s)).entryList(QDir::Files), QStringList{u"big.out"_s});

    ASSERT_TRUE(qv::writeFileWith(file, [](QIODevice& device) {
                    device.write("new");
                    return qv::Status();
                }).ok());
    EXPECT_EQ(dir.read(u"big.out"_s), QByteArray("new"));
}

namespace {

// The lines of the file's text read whole, runs of NUL bytes left out.
QStringList wholeTextLines(const QString& file)
{
    const qv::OpenedFile opened = qv::openFileForReading(file);
    const auto text = qv::readTextBounded(opened.fd, file, qv::DayLogBound);
    ::close(opened.fd);
    return text ? qv::textLines(*text) : QStringList{u"(not read)"_s};
}

QStringList readByLines(const QString& file, qv::Status* status = nullptr)
{
    qv::TextLineReader reader(file, qv::DayLogBound);
    QStringList lines;
    QString line;
    while (reader.next(line))
        lines << line;
    if (status)
        *status = reader.status();
    return lines;
}

// The lines as nextBytes gives them, decoded, each checked against where the reader says it lies.
QStringList readByBytes(const QString& file)
{
    const QByteArray bytes = qv::readFileBytes(file, qv::DayLogBound).value();
    qv::TextLineReader reader(file, qv::DayLogBound);
    QStringList lines;
    QByteArrayView line;
    while (reader.nextBytes(line)) {
        EXPECT_EQ(line, QByteArrayView(bytes).sliced(reader.lineStart(), reader.lineBytes()));
        lines << qv::decodeWindows1252(line);
    }
    EXPECT_TRUE(reader.status().ok());
    return lines;
}

} // namespace

TEST(TextFile, TheLineReaderGivesTheLinesReadTextLinesGives)
{
    // Line ends of every kind, also where a block of the reader ends: a CR as the last byte of
    // one block with its LF the first of the next, and lines longer than a block.
    const QByteArray block((1 << 16) - 2, 'x');
    const QByteArray cases[] = {
        "a\r\nb\r\n",
        "a\rb\r",
        "a\nb",
        "a\r\rb\n\r\nc",
        "\r\n",
        "",
        "caf\xE9\r\n\x80",
        block + "\r\nnext\r\n",
        block + "y\r\nnext",
        block + "\r\r\n",
        QByteArray(3 * (1 << 16) + 5, 'z') + "\nend",
    };
    TempFolder dir;
    for (const QByteArray& bytes : cases) {
        const QString file = dir.write(u"t.txt"_s, bytes);
        qv::Status status;
        EXPECT_EQ(readByLines(file, &status), *qv::readTextLines(file, qv::DayLogBound)) << bytes.left(20).toStdString();
        EXPECT_TRUE(status.ok());
    }
}

TEST(TextFile, TheLineReaderTellsALastLineWithoutItsLineEnd)
{
    // Only the last line of a file that does not end with a line end is open, also when the file
    // ends right at a block of the reader or its last line spans blocks.
    constexpr qsizetype Block = 1 << 16;
    const struct
    {
        QByteArray bytes;
        QList<bool> ended; // per line
    } cases[] = {
        {"a\r\nb\r\n", {true, true}},
        {"a\r\nb", {true, false}},
        {"a\rb\r", {true, true}},
        {"a\nb\n\n", {true, true, true}},
        {"201 111900 4", {false}},
        {"", {}},
        {QByteArray(Block - 2, 'x') + "\r\n", {true}},
        {QByteArray(Block - 1, 'x') + "\r", {true}},
        {QByteArray(Block, 'x'), {false}},
        {"a\r\n" + QByteArray(3 * Block, 'x'), {true, false}},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        qv::TextLineReader reader(dir.write(u"t.txt"_s, c.bytes), qv::DayLogBound);
        QList<bool> ended;
        QString line;
        while (reader.next(line))
            ended << reader.lineEnded();
        EXPECT_EQ(ended, c.ended) << c.bytes.left(20).toStdString();
        EXPECT_TRUE(reader.status().ok());
    }
}

TEST(TextFile, TheLineReaderNamesAFileItCannotRead)
{
    TempFolder dir;
    qv::Status status;
    EXPECT_TRUE(readByLines(dir.path(u"missing.txt"_s), &status).isEmpty());
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().contains(u"missing.txt"_s)) << status.error().toStdString();
}

TEST(TextFile, TheLineReaderReadsALineOfManyBlocksWhole)
{
    // The reader reads the file in blocks of 64 KiB and goes on scanning an unfinished line
    // where the last block ended: a line end on either side of a block boundary, right after a
    // long line, or none at all must still cut the lines where readTextLines cuts them.
    constexpr qsizetype Block = 1 << 16;
    const QByteArray nuls(20 * Block, '\0');
    const QByteArray run(5 * Block - 1, 'x');
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"NUL bytes without a line end", nuls},
        {"CR ends a block, its LF starts the next", run + "\r\nafter"},
        {"LF as the first byte of a block", run + "x\nafter\n"},
        {"CR as the last byte of the file", run + "\r"},
        {"a long line, short lines, a long line", run + "\r\na\rb\n\n" + run + "y\r\nz"},
        {"windows-1252 and NULs to the end of the file", QByteArray(3 * Block + 7, '\x80') + '\0' + run},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const QString file = dir.write(u"t.txt"_s, c.bytes);
        qv::Status status;
        const QStringList lines = readByLines(file, &status);
        EXPECT_TRUE(status.ok()) << c.name;
        // The lines of the file's text, runs of NUL bytes left out, as the whole-text reader cuts it.
        EXPECT_EQ(lines, wholeTextLines(file)) << c.name;
    }
    // NUL bytes are no line (see TextBytes.h).
    EXPECT_EQ(readByLines(dir.write(u"t.txt"_s, nuls)), QStringList());
    EXPECT_EQ(readByLines(dir.write(u"t.txt"_s, QByteArray(3 * Block + 7, 'a') + '\0' + run)),
              (QStringList{QString(3 * Block + 7, u'a'), QString(run.size(), u'x')}));
    EXPECT_EQ(readByLines(dir.write(u"t.txt"_s, run + "\r\nafter")),
              (QStringList{QString(run.size(), u'x'), u"after"_s}));
}

namespace {

// The lines of bytes cut one byte at a time, each with its number (from 1).
struct NumberedLine
{
    int number;
    QString text;
    bool operator==(const NumberedLine&) const = default;
};

QList<NumberedLine> plainLines(const QByteArray& bytes)
{
    QList<NumberedLine> lines;
    QByteArray line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        lines.append({int(lines.size()) + 1, QStringDecoder("windows-1252").decode(line)});
        line.clear();
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    if (!line.isEmpty())
        lines.append({int(lines.size()) + 1, QStringDecoder("windows-1252").decode(line)});
    return lines;
}

QStringList texts(const QList<NumberedLine>& lines)
{
    QStringList out;
    for (const NumberedLine& line : lines)
        out << line.text;
    return out;
}

void PrintTo(const NumberedLine& line, std::ostream* os)
{
    *os << line.number << ": " << line.text.left(20).toStdString();
}

} // namespace

TEST(TextFile, EveryReaderCutsTheLinesAByteByByteSplitCuts)
{
    // The readers look for line ends many bytes at a time and pass over runs of them whole: line
    // ends at either edge of the line reader's blocks, a CR LF pair split by one, runs of line
    // ends across blocks and at the end of the file.
    constexpr qsizetype Block = 1 << 16;
    const QByteArray x(Block - 1, 'x');
    QByteArray mixed;
    quint32 seed = 99;
    const char alphabet[] = {'a', '\r', '\n', '\r', '\n', '\xE9'};
    while (mixed.size() < 3 * Block) {
        seed = seed * 1103515245u + 12345u;
        mixed += alphabet[(seed >> 16) % sizeof alphabet];
    }
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"only line ends", "\n\r\n\r\r\n\n"},
        {"line ends around text", "\r\n\na\r\r\nb\n\n"},
        {"a run of LFs across blocks", QByteArray(3 * Block + 5, '\n') + "end"},
        {"a run of CR LFs across blocks", QByteArray("\r\n").repeated(Block + 3) + "end\r\n"},
        {"CR ends a block, LF starts the next", x + "\r\n\n\nafter"},
        {"CR ends a block, a run of CRs follows", x + "\r\r\r\nafter"},
        // A long line is read on in blocks as large as what it holds: 64 KiB, 128 KiB and more.
        {"a long line's CR ends a larger block, its LF starts the next",
         QByteArray(4 * Block - 1, 'x') + "\r\nafter"},
        {"a long line's LF starts a larger block", QByteArray(8 * Block, 'x') + "\nafter\r\n"},
        {"a line longer than the largest block", QByteArray(40 * Block + 3, 'x') + "\r\r\nz"},
        {"a run of line ends to the end of the file", "a" + QByteArray(2 * Block, '\r')},
        {"text, line ends and windows-1252 mixed", mixed},
        // Short lines have their ends taken from a mask of the 64 bytes after a line end: lines
        // ending on either side of its edge, a CR LF split by it, and masks cut by a block's end.
        {"short lines across blocks", QByteArray("x\nx\r\nx\rx\n001 0930 y\r\n").repeated(3 * Block / 20)},
        {"lines of 62 to 66 bytes", QByteArray(62, 'a') + "\r\n" + QByteArray(63, 'b') + "\r\n" +
                                        QByteArray(64, 'c') + "\n" + QByteArray(65, 'd') + "\r" +
                                        QByteArray(66, 'e') + "\r\n" + QByteArray(63, 'f') + "\rg"},
        {"a CR LF split by the mask's edge",
         "a\n" + QByteArray(62, 'x') + "\r\ny\n" + QByteArray(61, 'z') + "\r\n\r\n"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const QString file = dir.write(u"t.txt"_s, c.bytes);
        const QList<NumberedLine> expected = plainLines(c.bytes);
        EXPECT_EQ(*qv::readTextLines(file, qv::DayLogBound), texts(expected)) << c.name;
        EXPECT_EQ(qv::textLines(c.bytes), texts(expected)) << c.name;
        EXPECT_EQ(readByLines(file), texts(expected)) << c.name;
        EXPECT_EQ(readByBytes(file), texts(expected)) << c.name;
        EXPECT_EQ(*qv::countTextLines(file, qv::DayLogBound), expected.size()) << c.name;

        // Empty lines passed over whole, the others given with their numbers.
        QList<NumberedLine> withText;
        for (const NumberedLine& line : expected)
            if (!line.text.isEmpty())
                withText << line;
        qv::TextLineReader reader(file, qv::DayLogBound);
        QList<NumberedLine> read;
        QString line;
        qint64 number = 1;
        for (;;) {
            number += reader.skipEmptyLines();
            if (!reader.next(line))
                break;
            read.append({int(number++), line});
        }
        EXPECT_TRUE(reader.status().ok()) << c.name;
        EXPECT_EQ(read, withText) << c.name;
        EXPECT_EQ(number - 1, expected.size()) << c.name;
    }
}
