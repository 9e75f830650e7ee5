#pragma once

#include "common/Result.h"

#include <QString>

class QFile;

namespace qv {

// What stands at a name when it is no ordinary file, as messages word it: "a folder", "a named
// pipe, not a file", "a device, not a file", "a socket, not a file"; empty for an ordinary file.
// mode is a stat() st_mode. Messages read "Cannot read <path>: it is a folder" or "<path> is a
// folder".
QString notAFileKind(unsigned mode);

// An existing file opened for reading, or why it could not be.
struct OpenedFile
{
    int fd = -1;   // blocking again once open; the caller closes it
    int error = 0; // the system's error number when the open failed (ENOENT: nothing there); 0 else
    Status status; // names the path and the reason when fd is -1
};

// Opens the file at path (as given; callers resolve letter case) for reading. Workstations can put
// a named pipe or a device where a file is expected, and an ordinary open of a pipe waits for a
// writer that may never come: the file is opened without waiting (O_NONBLOCK) and then looked at
// through the open descriptor (fstat), so that nothing can be swapped in between; anything but an
// ordinary file is closed at once and refused, "Cannot read <path>: it is a named pipe, not a
// file". With followLink false, a symbolic link at the name is refused as well (ELOOP).
// Anything that cannot be opened but is there (a socket, a pipe without a writer) is named for
// what it is, never as missing: "Cannot read <path>: it is a socket, not a file".
OpenedFile openFileForReading(const QString& path, bool followLink = true);
// The same for the entry name of the folder open at dirFd (AT_FDCWD: name is a path), path naming
// it in messages.
OpenedFile openFileForReadingAt(int dirFd, const QByteArray& name, const QString& path, bool followLink);

// The same, opening file on the descriptor (file then owns it). On failure file stays closed and
// *error, when given, gets the system's error number.
Status openForReading(QFile& file, const QString& path, int* error = nullptr);

} // namespace qv
