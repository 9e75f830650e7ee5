#pragma once

// The notes of damage beside the site's databases ("<name>.damaged", see WholeCheckProgress in
// Database.h), as a job that writes a database judges them before it begins.
#include "Database.h"

#include <QString>

namespace qv {

// What the damage found in the database at path says of a job that is to write it, as the start of
// every write judges it. Damaged, naming the note and what to do, while the file is in a state found
// damaged, without reading it. When a note names another state (a copy put back in whatever way, cp
// -p and rsync --inplace -t included, since each moves the inode's status time on), the file is
// checked whole once: the note goes when it is sound (checkedSound, when given, is then set, so that
// the caller need not check the file whole again), and is written for the present state when not.
DbStatus judgeDamageNote(const QString& path, bool* checkedSound = nullptr);

// The note of damage beside the database at path that counts (written by an account that may write
// the database), to be named; empty when there is none.
QString damageNoteOf(const QString& path);

} // namespace qv
