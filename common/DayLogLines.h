#pragma once

#include "common/files/TextBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace qv {

class TextLineReader;

// The two daily logs a user's folder holds: the alert log (*.QVL) and the activity log (*.QVT).
enum class DayLogKind
{
    Alert,
    Activity,
};

// Which lines of a daily log its readers read, where runs of NUL bytes stood in it.
//
// A workstation that stopped while it wrote its log leaves NUL bytes where the file system had
// made room for text never written, from wherever the last write stopped, often inside a line; it
// then appends whole lines after them, often with no line end between. The text readers give a
// run as a line end (TextBytes.h), so a line holding one comes out as two pieces, neither of them
// a line as written: a number cut in two reads as two numbers, and the second piece as a line of
// its own made up a minute of another hour. So:
//   - a line a run ended (cut short) is not read: what followed it is lost;
//   - the text after a run is read only when it has a whole line's form for its kind, every field
//     its format has (isWholeAlertLine, isWholeActivityLine): a line written whole after the run
//     is read, the rest of a line whose middle is lost is not;
//   - every other line is read as it stands.
// Every reader of daily logs (Tessaron's load, Vexlor's checks, Pellaxis's log reports) asks here;
// the programs name a log that held runs once, as before (NulRuns).

// Whether a line with the form of a whole line of its kind.
bool isWholeLogLine(DayLogKind kind, QStringView line);
bool isWholeLogLine(DayLogKind kind, QLatin1StringView line);
// Whether a line is read as one of the log's lines, by the rules above.
bool isLogLineRead(DayLogKind kind, QStringView line, bool beganAfterNul, bool endedAtNul);
bool isLogLineRead(DayLogKind kind, QLatin1StringView line, bool beganAfterNul, bool endedAtNul);
// The same for the line the reader gave last (as text, or as its bytes from nextBytes()).
bool isLogLineRead(DayLogKind kind, QStringView line, const TextLineReader& reader);
bool isLogLineRead(DayLogKind kind, QByteArrayView line, const TextLineReader& reader);

// The lines of a log's text as readTextBounded (readUserLog) gives it, with the runs it marked:
// the lines textLines gives, each line not read left empty, so that every line keeps its number
// (empty lines are passed over by every reader).
QStringList dayLogLines(const QByteArray& text, const NulMarks& marks, DayLogKind kind);
// The same lines handed to visit one at a time, numbered from 1, without a string for each: the
// empty lines and the lines not read are counted in the numbers but not handed on, as
// visitLogLines (AlertLog.h) hands on a file's. A log of millions of empty or tiny lines costs
// no more memory than its text.
// The lines are handed on as their bytes, undecoded (LineBytes, TextFile.h): a log of one line
// of millions of bytes costs no more memory than its text either.
void visitDayLogLines(const QByteArray& text, const NulMarks& marks, DayLogKind kind,
                      const std::function<void(int number, QLatin1StringView line)>& visit);

} // namespace qv
