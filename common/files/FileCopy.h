#pragma once

#include "ReadBounds.h"
#include "common/Result.h"

#include <QString>

namespace qv {

// The one copy of a file's bytes (every copy of the file layer comes here: copyFileKeepTime,
// copyFileKeepTimeAt in Paths.h).
//
// A copy reads no more than the bound of its file's kind: a file over it is not copied, and the
// refusal names the file, its size and the bound ("<path> is 12 GB, more than the 64 MB a day log
// may hold here; it is not copied."), as every reader refuses it. And a copy costs the disk of the
// data it holds: the holes of a sparse file (SEEK_DATA, SEEK_HOLE), and blocks of NUL bytes read
// where the file system does not say where its holes are, stay holes in the copy.

// The bound of a file in a user's folder by its name, letter case aside: LAST.INI and the
// instruction files of the install disks (QVSETUP.DEF, QVNET.DEF) are settings, PRNOTES.TXT a notes
// log; the logs, and every file that has no bound of its own, take the day-log bound.
ReadBound userFileBound(const QString& fileName);

// Copies the file open at fd (the copy closes it) to the file at to through a FileReplacement
// (what stands at the target is judged by the one rule of saves, WriteTarget in FolderWalk.h), giving it the source's last-write time and
// permission bits. from names the source in messages. A failure leaves the target as it was:
// "Cannot copy <from>: <why>".
Status copyOpenFile(int fd, const QString& from, const QString& to, const ReadBound& bound);

} // namespace qv
