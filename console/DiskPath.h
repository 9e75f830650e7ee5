#pragma once

#include <QString>

namespace corvanta {

// A diskette path as the disk operations take it: the text with a closing separator, '/' added
// when it ends with neither '/' nor '\'; an empty text stays empty (it names no folder). Blanks around the
// text are kept (a folder may have them).
QString withClosingSeparator(const QString& path);

} // namespace corvanta
