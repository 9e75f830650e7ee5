#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// One state of a database file: which file it is (device and inode), its size, the time of its last
// write (in nanoseconds), the change counter SQLite moves on with every save (bytes 24 to 27 of its
// header) and the time of the inode's last status change (in nanoseconds). A save through SQLite
// changes the counter and the times; a file put in its place (a restore by mv, tar or rsync, a fresh
// create) is another inode; and anything that writes into the file or sets its times (cp, cp -p,
// rsync --inplace -t, a copy over a network share, a tool that writes bytes and sets the time back)
// moves its status time on, which only the kernel sets: no tool can set it back. So a copy of the
// very state noted, put back over the same inode with its times kept, is another state. The status
// time also moves with a change of mode, owner or access list (chmod, chown, a backup tool that sets
// attributes or puts the access time back): such a change cannot be told from a write whose time was
// set back, and counts as a change (the file is checked once and noted again). What this cannot
// see: bytes changed beneath the file system (a disk, the device written directly).
struct DatabaseFileState
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint32 changeCounter = 0;
    qint64 statusChangedNs = 0;

    bool operator==(const DatabaseFileState&) const = default;
    // The state as one line of text: "device inode size modified counter status-changed". A key of
    // an earlier form (the first five alone, written by a version that kept no status time) equals
    // no state's key: a note of that form is taken as one of another state.
    QString key() const;
};

// The state of the database file at path (a link to it followed), read from the file as opened;
// nullopt when it cannot be opened or is shorter than SQLite's header.
std::optional<DatabaseFileState> databaseFileState(const QString& path);

// A note kept beside a database about one state of it: its first line is that state's key, the
// lines after it what the note says. Tessaron's TALYDATA.CHK notes the state a load left sound, and
// a damage note the state a check found damaged.
struct StateNote
{
    QString path;
    QString key;
    QStringList lines;
};

// The note at notePath about the database at database. Only an ordinary file, read without
// following a link and within the bound of a settings file, and written by an account that may
// write the database (its owner, the super-user, a member of its group when it is group-writable,
// an account its access list lets write, anyone when it is world-writable) counts: workstation
// accounts write in the database's folder, and a note of theirs would force or spare checks and
// refusals. nullopt when there is none that counts.
std::optional<StateNote> readStateNote(const QString& notePath, const QString& database);

// Writes the note (the state's key, then lines), as a program writes its own files beside the
// site's databases: never through a link, nor into a named pipe or one of the site's databases. It
// is written only by an account that may write the database; for any other it would not count, and
// the failure says so.
Status writeStateNote(const QString& notePath, const QString& database, const DatabaseFileState& state,
                      const QStringList& lines = {});

// Removes the note at notePath (an ordinary file or a link there, as a name); nothing there is no
// failure.
void removeStateNote(const QString& notePath);

} // namespace qv
