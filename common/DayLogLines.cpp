/*
 * Decides, line by line, whether a line of a daily log's text is read, using the alert or activity
 * whole-line check according to the kind. Every entry point, whether it gets UTF-16 text, Latin-1
 * bytes or the last line of a TextLineReader, ends in isRead. dayLogLines and visitDayLogLines
 * pass that test as the filter to textLines and visitTextLines.
 */
#include "DayLogLines.h"

#include "ActivityLog.h"
#include "AlertLog.h"
#include "TextFile.h"

namespace qv {

bool isWholeLogLine(DayLogKind kind, QStringView line)
{
    return kind == DayLogKind::Alert ? isWholeAlertLine(line) : isWholeActivityLine(line);
}

bool isWholeLogLine(DayLogKind kind, QLatin1StringView line)
{
    return kind == DayLogKind::Alert ? isWholeAlertLine(line) : isWholeActivityLine(line);
}

namespace {

template <class View> bool isRead(DayLogKind kind, View line, bool beganAfterNul, bool endedAtNul)
{
    // A line that a run cut short is dropped before its form is checked, even if it also began
    // after a run.
    if (endedAtNul)
        return false;
    return !beganAfterNul || isWholeLogLine(kind, line);
}

} // namespace

bool isLogLineRead(DayLogKind kind, QStringView line, bool beganAfterNul, bool endedAtNul)
{
    return isRead(kind, line, beganAfterNul, endedAtNul);
}

bool isLogLineRead(DayLogKind kind, QLatin1StringView line, bool beganAfterNul, bool endedAtNul)
{
    return isRead(kind, line, beganAfterNul, endedAtNul);
}

bool isLogLineRead(DayLogKind kind, QStringView line, const TextLineReader& reader)
{
    return isLogLineRead(kind, line, reader.lineBeganAfterNul(), reader.lineEndedAtNul());
}

bool isLogLineRead(DayLogKind kind, QByteArrayView line, const TextLineReader& reader)
{
    // The bytes are viewed as Latin-1, with no copy and no decoding.
    return isLogLineRead(kind, QLatin1StringView(line.data(), line.size()), reader.lineBeganAfterNul(),
                         reader.lineEndedAtNul());
}

QStringList dayLogLines(const QByteArray& text, const NulMarks& marks, DayLogKind kind)
{
    return textLines(text, marks, [kind](QStringView line, bool beganAfterNul, bool endedAtNul) {
        return isLogLineRead(kind, line, beganAfterNul, endedAtNul);
    });
}

void visitDayLogLines(const QByteArray& text, const NulMarks& marks, DayLogKind kind,
                      const std::function<void(int number, QLatin1StringView line)>& visit)
{
    visitTextLines(
        text, marks,
        [kind](QLatin1StringView line, bool beganAfterNul, bool endedAtNul) {
            return isLogLineRead(kind, line, beganAfterNul, endedAtNul);
        },
        [&visit](qint64 number, QLatin1StringView line) { visit(int(number), line); });
}

} // namespace qv
