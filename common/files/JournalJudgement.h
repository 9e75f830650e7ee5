#pragma once

#include "DatabaseFiles.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

struct sqlite3;

namespace qv {

// A rollback journal judged against the database it lies beside, before SQLite may play it back.
// The rules in SQLite's file layer (DatabaseFiles.h) judge who owns a journal and what stands at
// its name; this is what the journal itself says, read as SQLite would play it back, cheapest test
// first. A journal fits its database only when all of these hold:
//
// - Its header is SQLite's, with a page size and a sector size SQLite takes.
// - It is of this very file: the programs draw an identity for every database they make and keep
//   it in its first page (application_id); the journal's copy of the first page, when it holds
//   one, must give the same. Files made by earlier versions have none (0) and match only each
//   other, so their journals are judged by the other tests alone.
// - Its page size is the one the first page gave when the save began: the journal's copy of it
//   when it holds one (a save that changed the page size journals the old page), else the
//   database's own first page (a save that has not journaled that page has not written it either).
// - The page count its header gives for the database when the save began is the one that same
//   first page recorded (bytes 28 to 31, which count only while bytes 92 to 95 equal the change
//   counter and they are not 0). Where they do not count, SQLite took the count from the file's
//   length: without a copy of the first page nothing was added or cut, so the count is the
//   database's length now; with one, it lies between the highest page the journal plays back and
//   the larger of that and the database's length now. No count is 0: played back, a journal cuts
//   or extends the database to it, also when it holds no records at all.
// - It is no older than the database's last save: its copy of the first page holds the change
//   counter the database has now (the save had not written it) or one less (it had, first page
//   first). In the latter case the first page must also carry the mark of that very save: every
//   save the programs complete writes the seed of its own journal's checksums (header bytes 12 to
//   15) into the first page (user_version), so a journal whose save another save of the programs
//   followed is told even when the change counter alone cannot tell it (a journal played back by
//   another program, put back after one save of the programs). A save of another program leaves
//   the mark as it was.
//
// What is read of a journal is what SQLite would play back of it: records stop at one of page 0
// (what a hole reads as), of SQLite's lock page, one whose checksum fails or one cut off by the end
// of the file, and at most as many records are looked through as the database can have had pages.

// SQLite's journal magic: the first eight bytes of a journal's header, and the last of the record
// that names a journal of several databases.
inline constexpr unsigned char JournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// What the first 100 bytes of a database's first page say, in the database or a journal's copy.
struct FirstPage
{
    quint32 pageSize = 0;
    quint32 changeCounter = 0;
    std::optional<quint32> pages; // the page count it records, when that counts
    quint32 saveMark = 0;         // the seed of the journal of the last save the programs completed
    quint32 identity = 0;         // drawn when the programs made the file; 0 for earlier files
};

// What the judgement reads of the database: its first page, and how many pages its length holds
// in its own page size.
struct DatabaseLook
{
    FirstPage first;
    quint64 pages = 0;
};

// The database at path as it is now (a link to it followed); nullopt when it is no SQLite database
// or cannot be read.
std::optional<DatabaseLook> lookAtDatabase(const QByteArray& database);

// Why a journal is not played back into its database, when it is not.
enum class JournalVerdict
{
    Fits,
    Misfit, // not this database's, or not as the database was when its save began
    Older,  // written before the database's last save
};

struct JournalJudgement
{
    JournalVerdict verdict = JournalVerdict::Fits;
    QString why; // for a misfit: "its header gives the database 5 pages when its save began, ..."
    JournalMark mark;
};

// Judges the journal open at fd (size bytes) against the database as looked at; nullopt when its
// first header is not SQLite's, so that SQLite plays nothing of it.
std::optional<JournalJudgement> judgeJournal(int fd, qint64 size, const DatabaseLook& database);

// The identity a database made by the programs carries in its first page: random, never 0.
quint32 newDatabaseIdentity();

// The seed of the checksums in the first header of the journal of the save open on the connection
// (its main database); nullopt when the save has journaled nothing yet.
std::optional<quint32> openJournalSeed(sqlite3* connection);

} // namespace qv
