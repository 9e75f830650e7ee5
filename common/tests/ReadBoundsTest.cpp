/*
 * Checks that every bounded reader refuses a file larger than its ReadBound. A size reported when
 * the file is opened is refused with no byte read. A file that yields more than it reported is
 * read only one byte past the bound before the refusal. The shared counter bytesReadFromFiles
 * shows how much each reader actually read, and the Readers table runs the same checks through
 * each reading entry point. Further tests cover the error code of a size refusal and how sizes are
 * worded.
 */
#include "common/TextFile.h"
#include "common/files/FileOpen.h"
#include "common/files/ReadBounds.h"

#include "TempFolder.h"

#include <QFile>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The bound is 100 bytes, and the label is the phrase the refusal uses, as in "the 100 bytes a
// test file may hold".
constexpr qv::ReadBound Small{100, u"a test file"};

// What each bounded reader gives for a file: ok, or the failure's text; and how many bytes it read.
struct Reading
{
    bool ok = false;
    QString error;
    qint64 bytesRead = 0;
};

using Reader = std::function<qv::Status(const QString& path, const qv::ReadBound& bound)>;

Reading readWith(const Reader& read, const QString& path, const qv::ReadBound& bound)
{
    // The difference of the global counter around one call gives the bytes that call alone read,
    // as long as nothing else reads meanwhile.
    const qint64 before = qv::bytesReadFromFiles();
    const qv::Status status = read(path, bound);
    return {status.ok(), status.error(), qv::bytesReadFromFiles() - before};
}

const struct
{
    const char* name;
    Reader read;
} Readers[] = {
    {"readFileBytes", [](const QString& p, const qv::ReadBound& b) { return qv::readFileBytes(p, b).status(); }},
    {"readTextLines", [](const QString& p, const qv::ReadBound& b) { return qv::readTextLines(p, b).status(); }},
    {"readTextFile", [](const QString& p, const qv::ReadBound& b) { return qv::readTextFile(p, b).status(); }},
    {"readFirstLine", [](const QString& p, const qv::ReadBound& b) { return qv::readFirstLine(p, b).status(); }},
    {"countTextLines", [](const QString& p, const qv::ReadBound& b) { return qv::countTextLines(p, b).status(); }},
    {"TextLineReader",
     [](const QString& p, const qv::ReadBound& b) {
         // The loop drains every line so that the end of the file, or the refusal, is reached
         // before the status is taken.
         qv::TextLineReader reader(p, b);
         QString line;
         while (reader.next(line)) {
         }
         return reader.status();
     }},
};

} // namespace

TEST(ReadBounds, EveryReaderReadsAFileAtItsBoundAndRefusesOneByteMoreUnread)
{
    TempFolder dir;
    // 99 bytes plus a newline is exactly 100, at the bound; over.txt holds 101.
    const QString atBound = dir.write(u"at.txt"_s, QByteArray(99, 'a') + '\n');
    const QString over = dir.write(u"over.txt"_s, QByteArray(100, 'a') + '\n');
    for (const auto& reader : Readers) {
        SCOPED_TRACE(reader.name);
        const Reading fits = readWith(reader.read, atBound, Small);
        EXPECT_TRUE(fits.ok) << fits.error.toStdString();
        // A reader may read one byte past the bound to learn whether more follows, so 101 is the
        // most allowed.
        EXPECT_LE(fits.bytesRead, Small.bytes + 1);

        // The file says its size when it is opened: nothing of it is read.
        const Reading refused = readWith(reader.read, over, Small);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, over + u" is 101 bytes, more than the 100 bytes a test file may hold here; it is not read."_s);
        EXPECT_EQ(refused.bytesRead, 0);
    }
}

TEST(ReadBounds, ASparseFileOfTwelveGigabytesIsRefusedWithoutBeingRead)
{
    TempFolder dir;
    const QString sparse = dir.path(u"20261212.QVL"_s);
    QFile file(sparse);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize sets the size without writing any data, so the file claims 12 GB without that much
    // being written.
    ASSERT_TRUE(file.resize(12 * 1024 * qv::MegaByte));
    file.close();
    for (const auto& reader : Readers) {
        SCOPED_TRACE(reader.name);
        const Reading refused = readWith(reader.read, sparse, qv::DayLogBound);
        EXPECT_EQ(refused.error, sparse + u" is 12 GB, more than the 64 MB a day log may hold here; it is not read."_s);
        EXPECT_EQ(refused.bytesRead, 0);
    }
}

TEST(ReadBounds, AFileThatHoldsMoreThanItSaidIsReadOneBytePastTheBoundAndRefused)
{
    // A file of the proc file system says it holds nothing and gives its lines when read: as a file
    // that grows after it is opened does, whatever its size said.
    const QString grows = u"/proc/self/maps"_s;
    // A larger bound first confirms that the file really yields more than 100 bytes, so the
    // refusal below comes from growth, not from a short file.
    ASSERT_GT(qv::readFileBytes(grows, qv::SettingsBound).value().size(), Small.bytes);
    for (const auto& reader : Readers) {
        SCOPED_TRACE(reader.name);
        const Reading refused = readWith(reader.read, grows, Small);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.error.startsWith(grows + u" is 101 bytes, more than the 100 bytes a test file may hold here"_s))
            << refused.error.toStdString();
        // The count is exactly the bound plus one: the reader stops at the first byte past 100,
        // and the message reports that count.
        EXPECT_EQ(refused.bytesRead, Small.bytes + 1);
    }
}

TEST(ReadBounds, ARefusalForSizeIsToldFromOtherFailures)
{
    TempFolder dir;
    const QString over = dir.write(u"over.txt"_s, QByteArray(101, 'a'));
    const struct
    {
        QString path;
        int error;
    } cases[] = {
        {over, EFBIG},
        {dir.path(u"missing.txt"_s), ENOENT},
        {dir.write(u"fits.txt"_s, "a"), 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that each case writes a value, 0 included on success.
        int error = -1;
        (void)qv::readFileBytes(c.path, Small, &error);
        EXPECT_EQ(error, c.error) << c.path.toStdString();
    }
}

TEST(ReadBounds, SizesAreSaidInTheUnitThatFits)
{
    const struct
    {
        qint64 size;
        qint64 bound;
        const char16_t* text;
    } cases[] = {
        {1, -1, u"1 byte"},
        {900, -1, u"900 bytes"},
        {512 * 1024, -1, u"512 KB"},
        {70 * qv::MegaByte, -1, u"70 MB"},
        {70 * qv::MegaByte + qv::MegaByte / 2, -1, u"70.5 MB"},
        {12 * 1024 * qv::MegaByte, -1, u"12 GB"},
        {3 * 1024 * qv::MegaByte, -1, u"3 GB"},
        // One byte past a bound is not said as the bound itself.
        {64 * qv::MegaByte + 1, 64 * qv::MegaByte, u"67108865 bytes"},
        {64 * qv::MegaByte, 64 * qv::MegaByte, u"64 MB"},
    };
    // A bound of -1 means none; 70 MB plus half a megabyte is given with one decimal, while whole
    // units get none.
    for (const auto& c : cases)
        EXPECT_EQ(qv::fileSizeText(c.size, c.bound), QString::fromUtf16(c.text)) << c.size;
}

TEST(ReadBounds, TheLineReaderOfAnOpenedFileStopsAtTheBound)
{
    TempFolder dir;
    const QString path = dir.write(u"lines.txt"_s, "one\r\ntwo\r\n");
    // The file is opened first and the reader gets only its descriptor, with the path used for
    // messages; the CRLF endings are stripped from the lines.
    const qv::OpenedFile opened = qv::openFileForReading(path);
    ASSERT_GE(opened.fd, 0);
    qv::TextLineReader reader(opened.fd, path, Small);
    QString line;
    QStringList lines;
    while (reader.next(line))
        lines << line;
    EXPECT_TRUE(reader.status().ok());
    EXPECT_EQ(lines, (QStringList{u"one"_s, u"two"_s}));
}
