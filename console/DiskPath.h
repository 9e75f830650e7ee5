#pragma once

#include <QString>

namespace corvanta {

// A diskette path as the disk operations take it: the text with a closing separator, '/' added
// when it ends with neither '/' nor '\'; an empty text stays empty (it names no folder). Blanks around the
// text are kept (a folder may have them).
QString withClosingSeparator(const QString& path);

// The folder the disk operations propose when none was used before, with a closing '/': the
// user's folder of removable media (mediaRoot/userName) when it exists, else mediaRoot when it
// exists, else the home folder.
QString removableMediaFolder(const QString& mediaRoot, const QString& userName, const QString& home);
// The same for this machine's user: /media/$USER, /media, then the home folder.
QString removableMediaFolder();

} // namespace corvanta
