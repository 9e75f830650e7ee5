#pragma once

#include "common/Result.h"

#include <QString>
#include <optional>

namespace tessaron {

// Beside TALYDATA.MDB: what the file looked like when a load last ended with it sound.
inline const QString CheckedStateFileName = QStringLiteral("TALYDATA.CHK");

// A database file as the file system and SQLite's header describe it: its size, the time of its
// last change, the time its inode last changed and the change counter SQLite raises with every
// commit. Any write to the file, by SQLite or by anything else, changes at least one of them; a
// copy or a restore that keeps the time of change (cp -p, tar, rsync) still gets an inode change
// time of its own.
struct FileState
{
    qint64 size = 0;
    qint64 modifiedMs = 0;
    qint64 inodeChangedMs = 0;
    quint32 changeCounter = 0;

    bool operator==(const FileState&) const = default;
};

// The state of the database file at path; nullopt when it cannot be read.
std::optional<FileState> ReadFileState(const QString& path);

// Whether the database file at path is as the last load left it, as noted beside it by
// NoteCheckedState (so that its whole-file check can be spared). A note that cannot be read, or is
// no ordinary file, is no note.
bool UnchangedSinceChecked(const QString& path);
// Notes the file's present state beside it, by the rules of the files a program writes on its own
// (a link, a folder, a named pipe or one of the site's databases at the note's name is left as it
// is); a note that could not be written (the failure names it) only means that the next load
// checks the whole file.
qv::Status NoteCheckedState(const QString& path);
// Removes the note: the next load checks the whole file.
void ForgetCheckedState(const QString& path);

} // namespace tessaron
