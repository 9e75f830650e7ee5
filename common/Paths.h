#pragma once

#include "Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv {

// A stored path's text as the file system takes it: every '\' becomes '/'.
QString localPath(const QString& stored);

// A stored NETDIR as a folder of the file system: '/' separators, ending with '/' unless empty.
QString netDirFolder(const QString& netDir);

// The path of an existing file or folder ('\' taken as '/'): each component is found without
// regard to letter case when the exact name is missing. When some component does not exist,
// the rest is kept as given (so new files get the caller's spelling).
QString resolvePath(const QString& path);

// Hidden files are dot-files.
bool isHiddenName(const QString& fileName);
// An existing ordinary file (hidden ones count only when includeHidden).
bool fileExists(const QString& path, bool includeHidden = false);
bool folderExists(const QString& path);

// Copies a file keeping its last-write time and permission bits, replacing a file at the target
// through a FileReplacement: a copy that fails leaves the target as it was. Fails when source and
// target are the same file.
Status copyFileKeepTime(const QString& source, const QString& target);

// The names of a folder's entries: ordinary files (hidden ones too), or sub-folders, sorted by
// name without regard to case.
QStringList listFiles(const QString& folder);
QStringList listFolders(const QString& folder);

// True when path, once resolved (symbolic links followed), lies inside folder or is folder itself.
bool isInside(const QString& path, const QString& folder);

} // namespace qv
