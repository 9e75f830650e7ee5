#pragma once

#include <QtGlobal>

namespace qv {

// Scans of text bytes for their line ends (CR, LF and CR LF each end a line), sixteen bytes at a
// time where the processor allows: a damaged file may be millions of bytes without a line end, or
// nothing but line ends, and a reader looking at one byte at a time spends most of its time here.

// The first CR or LF in [from, to), or to when there is none.
const char* findLineEnd(const char* from, const char* to);
// Just after the first line end in [from, to), a CR LF taken as one, or nullptr when there is
// none: where the first whole line of a part cut out of a text begins.
const char* afterFirstLineEnd(const char* from, const char* to);
// The first byte in [from, to) that is neither CR nor LF, or to when there is none.
const char* skipLineEnds(const char* from, const char* to);
// How many lines the line ends in [from, to) end: each CR, and each LF but one right after a CR.
// afterCr tells whether the byte before from was a CR (a first LF then belongs to it), and is left
// telling whether the last byte was one.
qint64 countLineEnds(const char* from, const char* to, bool& afterCr);
// The line ends among the 64 bytes from at (all of them readable): bit i is set when byte i is a
// CR or an LF. A reader of many short lines takes their ends from it one bit at a time instead of
// scanning again for each line.
quint64 lineEndMask(const char* at);

} // namespace qv
