#pragma once

// A save of a database cut short, as a kill or a power cut leaves it.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv::test {

// Runs sql as one save of the database at path, on SQLite's own connection, and leaves the
// database and its journal as a kill at the end of that save leaves them: the save's pages written
// into the database, and its journal (the header a finished save wipes put back) still beside it.
// Played back, the journal gives the database as it was before the save. The pages of the tables
// and indexes named in unwritten are left as they were before the save, as a kill after the other
// pages were written leaves them: the database then disagrees with itself (a table with its index)
// unless the journal is played back. A failure fails the running test.
// With markedAsThePrograms, the save carries the seed of its journal in the database's first page
// before it commits, as every save of the programs does (Transaction::commit).
void cutShortSave(const QString& path, const QByteArray& sql, const QStringList& unwritten = {},
                  bool markedAsThePrograms = false);

// A save that runs outside a transaction of its own (a VACUUM, which may change the page size) cut
// short the same way: its journal's header, which a finished save wipes, is made again as SQLite
// wrote it (the seed of the checksums taken from its first record).
void cutShortVacuum(const QString& path, const QByteArray& pragmas);

// The journal of cutShortSave without its copy of the database's first page (whose change counter
// tells a journal older than the database): records of the other pages alone, as a save cut short
// before it came to the first page leaves its journal.
void dropFirstPageCopy(const QString& journal);

// The database's change counter (bytes 24 to 27 of its header); 0 when it cannot be read.
quint32 changeCounterOf(const QString& path);

} // namespace qv::test
