#pragma once

#include <QString>

namespace corvanta {

// A diskette path as the disk operations take it: the text with a closing separator, '/' added
// when it ends with neither '/' nor '\'; an empty text stays empty (it names no folder). Blanks around the
// text are kept (a folder may have them).
QString withClosingSeparator(const QString& path);

// The folder a typed path names on this machine: '\' taken as '/', and "~" or a path beginning
// with "~/" in the home folder (home when given, else this user's), as a Linux desktop takes them.
// Any other text is kept as it stands ("~name" and "a/~" included).
QString typedFolder(const QString& typed, const QString& home = {});

// The folder the disk operations propose when none was used before, with a closing '/': the
// user's folder of removable media (mediaRoot/userName) when it exists, else mediaRoot when it
// exists, else the home folder.
QString removableMediaFolder(const QString& mediaRoot, const QString& userName, const QString& home);
// The same for this machine's user: /media/$USER, /media, then the home folder.
QString removableMediaFolder();

} // namespace corvanta
