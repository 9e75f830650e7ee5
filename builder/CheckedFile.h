#pragma once

#include "common/Result.h"

#include <QString>

namespace tessaron {

// Beside TALYDATA.MDB: what the file looked like when a load last ended with it sound.
inline const QString CheckedStateFileName = QStringLiteral("TALYDATA.CHK");

// The note holds the file's state (qv::DatabaseFileState: device, inode, size, time of the last
// write and SQLite's change counter). Any save through SQLite moves the counter on, and a copy or a
// restore into the file or in its place changes the inode or the time; a change of mode or owner
// alone (chmod, a backup tool) does not count as a change.

// Whether the database file at path is as the last load left it, as noted beside it by
// NoteCheckedState (so that its whole-file check can be spared). A note that cannot be read, is no
// ordinary file, or was written by an account that may not write the database is no note.
bool UnchangedSinceChecked(const QString& path);
// Notes the file's present state beside it, by the rules of the files a program writes on its own
// (a link, a folder, a named pipe or one of the site's databases at the note's name is left as it
// is); a note that could not be written (the failure names it) only means that the next load
// checks the whole file.
qv::Status NoteCheckedState(const QString& path);
// Removes the note: the next load checks the whole file.
void ForgetCheckedState(const QString& path);

} // namespace tessaron
