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

// A refusal ("Cannot read <path>: it is a folder") ends without a full stop, so that it can stand
// inside another sentence. Where a message goes on after one with a sentence of its own, first is
// ended (a full stop added unless it ends with '.', '?' or '!') and then followed by a blank and
// next: "Cannot read …: it is a folder. Corvanta is shown in English."
QString thenSentence(const QString& first, const QString& next);

} // namespace qv
