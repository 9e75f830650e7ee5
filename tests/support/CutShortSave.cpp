/*
 * Makes the files that a save cut short leaves behind, for tests of recovery. Each function opens
 * the database on SQLite's own connection, runs the save with a persistent journal and unsynced
 * writes, then edits the bytes of the journal or the database through readBytes and writeBytes.
 * cutShortSave keeps the journal header it read while the transaction was open and puts it back
 * after the commit wiped it. cutShortVacuum rebuilds that header from the journal's first record.
 * Failures go through gtest assertions and fail the running test.
 */
#include "CutShortSave.h"

#include "FileBytes.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qv::test {

namespace {

// Runs one or more statements. A failure fails the test with SQLite's message and the statement
// text, and the message is freed either way.
void runSql(sqlite3* db, const QByteArray& sql)
{
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << sql.constData();
    sqlite3_free(message);
}

// The pages (from 1) that the named tables and indexes take.
QList<qint64> pagesOf(sqlite3* db, const QStringList& names)
{
    // Page numbers are as dbstat gives them, counted from 1, and cutShortSave turns them into file
    // offsets.
    QList<qint64> pages;
    for (const QString& name : names) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?", -1, &statement, nullptr),
                  SQLITE_OK);
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW)
            pages << sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        EXPECT_FALSE(pages.isEmpty()) << "no pages of " << name.toStdString();
    }
    return pages;
}

} // namespace

void cutShortSave(const QString& path, const QByteArray& sql, const QStringList& unwritten, bool markedAsThePrograms)
{
    const QString journal = path + QStringLiteral("-journal");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // PERSIST keeps the journal file after COMMIT, so its records stay on disk and only the header
    // is wiped.
    runSql(db, "PRAGMA journal_mode=PERSIST");
    // These are taken before the save, so they are the pages the named objects hold in the old
    // file.
    const QList<qint64> kept = pagesOf(db, unwritten);
    sqlite3_stmt* size = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &size, nullptr);
    sqlite3_step(size);
    const qint64 pageSize = sqlite3_column_int64(size, 0);
    sqlite3_finalize(size);
    // The whole file before the save is the source of the pages put back below.
    const QByteArray before = readBytes(path);
    // Unsynced, a journal is whole from its first page on; its header (with the seed of its
    // checksums) is written first, and wiped when the save ends.
    runSql(db, "PRAGMA synchronous=OFF; BEGIN; " + sql);
    // This is read while the transaction is still open, after SQLite has written the header. The
    // 28 bytes cover every header field up to the page size at offsets 24 to 27.
    const QByteArray header = readBytes(journal).left(28);
    ASSERT_EQ(header.size(), 28);
    if (markedAsThePrograms)
        runSql(db, "PRAGMA user_version = " + QByteArray::number(qFromBigEndian<qint32>(header.constData() + 12)));
    runSql(db, "COMMIT");
    sqlite3_close(db);
    QByteArray left = readBytes(journal);
    ASSERT_GT(left.size(), header.size());
    // Only the wiped header is restored; the records after it stay as the commit left them.
    left.replace(0, header.size(), header);
    writeBytes(journal, left);
    if (kept.isEmpty())
        return;
    QByteArray after = readBytes(path);
    for (const qint64 page : kept)
        after.replace((page - 1) * pageSize, pageSize, before.mid((page - 1) * pageSize, pageSize));
    writeBytes(path, after);
}

void cutShortVacuum(const QString& path, const QByteArray& pragmas)
{
    const QString journal = path + QStringLiteral("-journal");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    runSql(db, "PRAGMA journal_mode=PERSIST");
    sqlite3_stmt* size = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &size, nullptr);
    sqlite3_step(size);
    const quint32 pageSize = quint32(sqlite3_column_int64(size, 0));
    sqlite3_finalize(size);
    // This is the page count before the VACUUM, taken from the file size; it goes into the rebuilt
    // header at offset 16.
    const quint32 pages = quint32(readBytes(path).size() / pageSize);
    runSql(db, "PRAGMA synchronous=OFF; " + pragmas + "; VACUUM");
    sqlite3_close(db);
    QByteArray left = readBytes(journal);
    // The first record follows the header's sector: the one whose page number is 1, as a VACUUM
    // journals the first page first.
    for (quint32 sector = 512; sector <= 65536; sector *= 2) {
        if (left.size() < qsizetype(sector + 4 + pageSize + 4) || qFromBigEndian<quint32>(left.constData() + sector) != 1)
            continue;
        const auto* page = reinterpret_cast<const unsigned char*>(left.constData() + sector + 4);
        quint32 sum = 0;
        // The checksum is the seed plus every 200th byte, counting down from pageSize - 200 while
        // above 0. With 4096-byte pages these are bytes 3896, 3696 and so on down to 96, twenty in
        // all. Subtracting their sum from the stored checksum gives the seed, modulo 2^32.
        for (qint64 i = qint64(pageSize) - 200; i > 0; i -= 200)
            sum += page[i];
        const quint32 seed = qFromBigEndian<quint32>(left.constData() + sector + 4 + pageSize) - sum;
        QByteArray header = QByteArray::fromHex("d9d505f920a163d7ffffffff");
        // The resize gives 28 bytes, and the four fields below fill bytes 12 to 27.
        header.resize(28);
        qToBigEndian<quint32>(seed, header.data() + 12);
        qToBigEndian<quint32>(pages, header.data() + 16);
        qToBigEndian<quint32>(sector, header.data() + 20);
        qToBigEndian<quint32>(pageSize, header.data() + 24);
        left.replace(0, header.size(), header);
        writeBytes(journal, left);
        return;
    }
    ADD_FAILURE() << "the journal of the VACUUM holds no first record of the first page";
}

void dropFirstPageCopy(const QString& journal)
{
    QByteArray bytes = readBytes(journal);
    ASSERT_GE(bytes.size(), 28);
    // The sector and page sizes come from the journal's own header, so that header must be whole,
    // as cutShortSave leaves it.
    const quint32 sector = qFromBigEndian<quint32>(bytes.constData() + 20);
    const quint32 pageSize = qFromBigEndian<quint32>(bytes.constData() + 24);
    const qsizetype recordSize = qsizetype(pageSize) + 8;
    // Records start one sector in and are pageSize + 8 bytes each. Only the first record of page 1
    // is removed.
    for (qsizetype record = sector; record + recordSize <= bytes.size(); record += recordSize) {
        if (qFromBigEndian<quint32>(bytes.constData() + record) == 1) {
            bytes.remove(record, recordSize);
            // A header that counts its records counts one fewer; 0xffffffff counts to the end.
            if (const quint32 records = qFromBigEndian<quint32>(bytes.constData() + 8); records != 0xffffffff)
                qToBigEndian<quint32>(records - 1, bytes.data() + 8);
            writeBytes(journal, bytes);
            return;
        }
    }
    ADD_FAILURE() << "the journal holds no copy of the first page";
}

quint32 changeCounterOf(const QString& path)
{
    const QByteArray header = readBytes(path).left(28);
    // A file shorter than 28 bytes, an unreadable one included, gives 0.
    return header.size() == 28 ? qFromBigEndian<quint32>(header.constData() + 24) : 0;
}

} // namespace qv::test
