#pragma once

#include <QString>
#include <QStringView>

namespace qv {

// Searches of a text for one character, thirty-two characters at a time where the processor
// allows: several times faster than QStringView::indexOf on the millions of characters of a
// damaged log line, which the log readers search once or twice each.

// Where c first stands in text at or after from, or -1.
qsizetype findChar(QStringView text, char16_t c, qsizetype from = 0);
// Where the run of c that begins at from ends: the first other character, or the text's size.
qsizetype endOfRun(QStringView text, char16_t c, qsizetype from);
// The same in a line's bytes (LineBytes, TextFile.h), for an ASCII c.
qsizetype findChar(QLatin1StringView bytes, char16_t c, qsizetype from = 0);
qsizetype endOfRun(QLatin1StringView bytes, char16_t c, qsizetype from);

} // namespace qv
