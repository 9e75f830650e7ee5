#pragma once

#include <QString>

namespace qv {

// Removes leading and trailing blanks (spaces only; tabs and other white space stay).
QString trimBlanks(const QString& text);
// Cuts text at its first NUL and removes leading and trailing blanks (spaces only).
QString StripNull(const QString& text);
// As StripNull, and removes the first ':' when it stands at position 3 or later
// (SRV\VOL1:DATA\ gives SRV\VOL1DATA\; F:\DATA\ stays).
QString StripNullAndColon(const QString& text);

} // namespace qv
