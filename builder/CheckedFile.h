#pragma once

#include "common/Result.h"

#include <QString>

namespace tessaron {

// Beside TALYDATA.MDB: what the file looked like when a load last ended with it sound.
inline const QString CheckedStateFileName = QStringLiteral("TALYDATA.CHK");

// The note holds the file's state (qv::DatabaseFileState: device, inode, size, time of the last
// write, SQLite's change counter and the time of the inode's last status change). Any save through
// SQLite moves the counter on, a restore in the file's place changes the inode, and anything that
// writes into the file moves its status time on, its time of the last write set back or not (bytes
// damaged in place by a tool that keeps the time, cp -p, rsync --inplace -t). A change of mode or
// owner (chmod, chown, a backup tool that sets attributes) moves the status time too, and cannot be
// told from such a write: the next load checks the file whole once. A note of an earlier version,
// without the status time, spares no check.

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
