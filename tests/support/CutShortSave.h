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
void cutShortSave(const QString& path, const QByteArray& sql, const QStringList& unwritten = {});

// The journal of cutShortSave without its copy of the database's first page (whose change counter
// tells a journal older than the database): records of the other pages alone, as a save cut short
// before it came to the first page leaves its journal.
void dropFirstPageCopy(const QString& journal);

// The database's change counter (bytes 24 to 27 of its header); 0 when it cannot be read.
quint32 changeCounterOf(const QString& path);

} // namespace qv::test
