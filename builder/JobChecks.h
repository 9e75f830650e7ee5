#pragma once

#include "common/Database.h"
#include "common/Result.h"

#include <QString>

namespace tessaron {

// The checks a job makes on the databases it needs before it changes anything. Each failure
// names the file and the reason and ends "Nothing was changed.".

// A failed check's message as the job shows it: the failure, and that nothing was changed, or,
// when a journal of a save cut short was played back since the job's checks began
// (qv::journalsPlayedBack), that it was and nothing else.
qv::Status nothingChanged(const qv::Status& failure);

// The user database at path opens (for writing with ReadWrite: the engine grants writing, and the
// file is a file of its own, see qv::UserDatabase::open), is the user database and not another
// kind of database, and every page of it can be read (PRAGMA quick_check).
qv::Status CheckUserDatabase(const QString& path, qv::Database::Access access);

// The history database of netDir that an update loads into: there, opening for writing, and
// holding a history database's table. A missing one is named with the choice that makes it.
qv::Status CheckHistoryForUpdate(const QString& netDir);

} // namespace tessaron
