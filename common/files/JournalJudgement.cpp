#include "JournalJudgement.h"

#include "ReadBounds.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

quint32 bigEndianAt(const unsigned char* bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

// Where a database's first page keeps what the judgement reads.
constexpr qint64 FirstPageHeaderSize = 100;
constexpr char DatabaseMagic[] = "SQLite format 3"; // with its terminating zero: 16 bytes
constexpr int PageSizeAt = 16;
constexpr int ChangeCounterAt = 24;
constexpr int PageCountAt = 28;
constexpr int SaveMarkAt = 60;
constexpr int IdentityAt = 68;
constexpr int PageCountValidForAt = 92;

bool powerOfTwo(quint32 n, quint32 low, quint32 high)
{
    return n >= low && n <= high && (n & (n - 1)) == 0;
}

// The first page's header in bytes (at least FirstPageHeaderSize); nullopt when it is no SQLite
// database's.
std::optional<FirstPage> firstPageOf(const unsigned char* bytes)
{
    if (std::memcmp(bytes, DatabaseMagic, sizeof DatabaseMagic) != 0)
        return std::nullopt;
    FirstPage page;
    const quint32 size = qFromBigEndian<quint16>(bytes + PageSizeAt);
    page.pageSize = size == 1 ? 65536 : size;
    page.changeCounter = bigEndianAt(bytes + ChangeCounterAt);
    const quint32 count = bigEndianAt(bytes + PageCountAt);
    if (count != 0 && bigEndianAt(bytes + PageCountValidForAt) == page.changeCounter)
        page.pages = count;
    page.saveMark = bigEndianAt(bytes + SaveMarkAt);
    page.identity = bigEndianAt(bytes + IdentityAt);
    return page;
}

// A journal's header: SQLite's magic, then the number of records (0xffffffff: every record to the
// end of the file), the seed of the records' checksums (drawn anew for every header), the
// database's page count when the save began, the sector size and the page size (these last three
// count in the first header only).
struct JournalHead
{
    quint32 records = 0;
    quint32 nonce = 0;
    quint32 pages = 0;
    quint32 sector = 0;
    quint32 pageSize = 0;
};
constexpr qint64 JournalHeadSize = 28;
constexpr quint32 ToTheEnd = 0xffffffff;

std::optional<JournalHead> headAt(int fd, qint64 at)
{
    unsigned char head[JournalHeadSize] = {};
    if (readAt(fd, reinterpret_cast<char*>(head), JournalHeadSize, at) != JournalHeadSize ||
        std::memcmp(head, JournalMagic, sizeof JournalMagic) != 0)
        return std::nullopt;
    return JournalHead{bigEndianAt(head + 8), bigEndianAt(head + 12), bigEndianAt(head + 16), bigEndianAt(head + 20),
                       bigEndianAt(head + 24)};
}

// What SQLite would play back of a journal: the highest page it would write (none above the
// first header's page count, which it skips) and the last copy of the first page it would write.
struct PlayedRecords
{
    quint32 highestPage = 0;
    std::optional<FirstPage> firstPage;
    bool firstPageMalformed = false; // a copy of the first page that is no database's
};

// SQLite's checksum of a record's page: the header's seed and every 200th byte from the end.
quint32 checksumOf(quint32 seed, const unsigned char* page, quint32 pageSize)
{
    quint32 sum = seed;
    for (qint64 i = qint64(pageSize) - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

// Reads the records of the journal open at fd (size bytes) that SQLite would play back, segment by
// segment, at most mostRecords of them. A record whose page number lies in a hole is page 0 and
// ends the play-back, so a hole is never read.
PlayedRecords playedRecords(int fd, qint64 size, const JournalHead& first, quint64 mostRecords)
{
    constexpr qint64 BlockBytes = qint64(1) << 20;
    constexpr int MostSegments = 1024;
    const qint64 recordSize = qint64(first.pageSize) + 8;
    const quint32 lockPage = quint32(0x40000000 / first.pageSize + 1);
    const qint64 perBlock = std::max<qint64>(1, BlockBytes / recordSize);
    PlayedRecords played;
    QByteArray block;
    qint64 header = 0;
    for (int segment = 0; segment < MostSegments && mostRecords > 0; ++segment) {
        const std::optional<JournalHead> head = segment == 0 ? first : headAt(fd, header);
        if (!head)
            break;
        const qint64 start = header + qint64(first.sector);
        const quint64 there = quint64(std::max<qint64>(0, (size - start) / recordSize));
        const quint64 records = head->records == ToTheEnd ? there : head->records;
        quint64 k = 0;
        while (k < records && mostRecords > 0) {
            const qint64 at = start + qint64(k) * recordSize;
            // A record cut off by the end of the file, or one whose page number lies in a hole,
            // ends the play-back.
            if (at + recordSize > size)
                return played;
            const off_t data = ::lseek(fd, off_t(at), SEEK_DATA);
            if (data < 0 ? errno == ENXIO : data >= at + 4)
                return played;
            const qint64 n = qint64(std::min<quint64>({quint64(perBlock), records - k, mostRecords}));
            block.resize(n * recordSize);
            const qint64 got = readAt(fd, block.data(), block.size(), at);
            for (qint64 j = 0; j < n; ++j) {
                if ((j + 1) * recordSize > got)
                    return played;
                const auto* record = reinterpret_cast<const unsigned char*>(block.constData() + j * recordSize);
                const quint32 page = bigEndianAt(record);
                if (page == 0 || page == lockPage ||
                    checksumOf(head->nonce, record + 4, first.pageSize) != bigEndianAt(record + 4 + first.pageSize))
                    return played;
                if (page <= first.pages) {
                    played.highestPage = std::max(played.highestPage, page);
                    if (page == 1) {
                        played.firstPage = firstPageOf(record + 4);
                        played.firstPageMalformed = !played.firstPage;
                    }
                }
            }
            k += quint64(n);
            mostRecords -= quint64(n);
        }
        if (head->records == ToTheEnd)
            break;
        const qint64 end = start + qint64(records) * recordSize;
        header = (end + qint64(first.sector) - 1) / qint64(first.sector) * qint64(first.sector);
        if (header + JournalHeadSize > size)
            break;
    }
    return played;
}

JournalJudgement misfit(const JournalMark& mark, const QString& why)
{
    return {JournalVerdict::Misfit, why, mark};
}

} // namespace

std::optional<DatabaseLook> lookAtDatabase(const QByteArray& database)
{
    unsigned char header[FirstPageHeaderSize] = {};
    struct stat file{};
    if (!readDatabaseBytes(QFile::decodeName(database), 0, reinterpret_cast<char*>(header), sizeof header, &file))
        return std::nullopt;
    const std::optional<FirstPage> first = firstPageOf(header);
    if (!first || !powerOfTwo(first->pageSize, 512, 65536))
        return std::nullopt;
    return DatabaseLook{*first, (quint64(file.st_size) + first->pageSize - 1) / first->pageSize};
}

std::optional<JournalJudgement> judgeJournal(int fd, qint64 size, const DatabaseLook& database)
{
    const std::optional<JournalHead> head = headAt(fd, 0);
    if (!head)
        return std::nullopt;
    JournalMark mark{head->nonce, head->pages, size, std::nullopt, database.first.changeCounter};
    if (!powerOfTwo(head->pageSize, 512, 65536) || !powerOfTwo(head->sector, 32, 65536))
        return misfit(mark, u"its header gives pages of %1 bytes in sectors of %2, which no SQLite database has"_s.arg(
                                head->pageSize)
                                .arg(head->sector));
    if (head->pages == 0)
        return misfit(mark, u"its header gives the database no pages when its save began, so played back it "
                            u"would leave no database"_s);
    // A save journals each page once, none above the count it began with, and that count is at
    // most what the first page recorded or the file held.
    const quint64 mostRecords = std::min<quint64>(
        head->pages, std::max<quint64>(database.pages, database.first.pages.value_or(0)));
    const PlayedRecords played = playedRecords(fd, size, *head, mostRecords);
    if (played.firstPageMalformed)
        return misfit(mark, u"its copy of the database's first page is not the first page of a database"_s);
    const std::optional<FirstPage>& copy = played.firstPage;
    if (copy)
        mark.savedCounter = copy->changeCounter;
    if (copy && copy->identity != database.first.identity)
        return misfit(mark, u"its copy of the database's first page is of another database file"_s);
    const FirstPage& began = copy ? *copy : database.first;
    const QString which = copy ? u"its copy of the database's first page"_s : u"the database's first page"_s;
    if (head->pageSize != began.pageSize)
        return misfit(mark, u"its pages are of %1 bytes, and %2 gives pages of %3 bytes"_s.arg(head->pageSize)
                                .arg(which)
                                .arg(began.pageSize));
    if (began.pages) {
        if (head->pages != *began.pages)
            return misfit(mark, u"its header gives the database %1 pages when its save began, and %2 gives %3"_s
                                    .arg(head->pages)
                                    .arg(which)
                                    .arg(*began.pages));
    } else if (!copy) {
        // A save that has not written the first page has not grown or cut the file either.
        if (head->pages != database.pages)
            return misfit(mark, u"its header gives the database %1 pages when its save began, and it holds %2"_s
                                    .arg(head->pages)
                                    .arg(database.pages));
    } else if (head->pages > std::max<quint64>(database.pages, played.highestPage)) {
        return misfit(mark, u"its header gives the database %1 pages when its save began, more than it holds "
                            u"(%2) or the journal holds (%3)"_s.arg(head->pages)
                                .arg(database.pages)
                                .arg(played.highestPage));
    }
    // Its age, told by its copy of the first page.
    if (copy) {
        const quint32 now = database.first.changeCounter;
        const bool unwritten = now == copy->changeCounter;
        const bool writtenByIt = now == quint32(copy->changeCounter + 1) &&
                                 (database.first.saveMark == head->nonce || database.first.saveMark == copy->saveMark);
        if (!unwritten && !writtenByIt)
            return JournalJudgement{JournalVerdict::Older, {}, mark};
    }
    return JournalJudgement{JournalVerdict::Fits, {}, mark};
}

quint32 newDatabaseIdentity()
{
    quint32 identity = 0;
    while (identity == 0)
        identity = QRandomGenerator::system()->generate();
    return identity;
}

std::optional<quint32> openJournalSeed(sqlite3* connection)
{
    sqlite3_file* journal = nullptr;
    if (!connection || sqlite3_file_control(connection, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK ||
        !journal || !journal->pMethods)
        return std::nullopt;
    unsigned char seed[4] = {};
    if (journal->pMethods->xRead(journal, seed, sizeof seed, 12) != SQLITE_OK)
        return std::nullopt;
    return bigEndianAt(seed);
}

} // namespace qv
