#pragma once

#include "common/files/FileReplacement.h"

#include <QString>

namespace qv::test {

// While it lives, SQLite's writes to every database file or journal whose path contains pathPart
// fail at step as the system makes them fail on a full disk: a Write as SQLite's own file layer
// reports a write the system refused with error (SQLITE_FULL for ENOSPC, else an I/O error), a
// Sync or Truncate as an I/O error whose system error is error. One may live at a time. Its file
// layer becomes SQLite's default when the first is made, and passes everything else through to
// the system's; connections opened before then are not reached. For tests.
class DatabaseWriteFault
{
public:
    DatabaseWriteFault(WriteStep step, int error, const QString& pathPart);
    ~DatabaseWriteFault();
    DatabaseWriteFault(const DatabaseWriteFault&) = delete;
    DatabaseWriteFault& operator=(const DatabaseWriteFault&) = delete;

    // How many writes it has failed so far.
    int failed() const;
};

} // namespace qv::test
