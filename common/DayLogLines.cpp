#include "DayLogLines.h"

#include "ActivityLog.h"
#include "AlertLog.h"
#include "TextFile.h"

namespace qv {

bool isWholeLogLine(DayLogKind kind, QStringView line)
{
    return kind == DayLogKind::Alert ? isWholeAlertLine(line) : isWholeActivityLine(line);
}

bool isLogLineRead(DayLogKind kind, QStringView line, bool beganAfterNul, bool endedAtNul)
{
    if (endedAtNul)
        return false;
    return !beganAfterNul || isWholeLogLine(kind, line);
}

bool isLogLineRead(DayLogKind kind, QStringView line, const TextLineReader& reader)
{
    return isLogLineRead(kind, line, reader.lineBeganAfterNul(), reader.lineEndedAtNul());
}

bool isLogLineRead(DayLogKind kind, QByteArrayView line, const TextLineReader& reader)
{
    // Only a line next to a run is decoded to be looked at.
    if (!reader.lineBeganAfterNul() && !reader.lineEndedAtNul())
        return true;
    return isLogLineRead(kind, decodeWindows1252(line), reader);
}

QStringList dayLogLines(const QByteArray& text, const NulMarks& marks, DayLogKind kind)
{
    return textLines(text, marks, [kind](QStringView line, bool beganAfterNul, bool endedAtNul) {
        return isLogLineRead(kind, line, beganAfterNul, endedAtNul);
    });
}

void visitDayLogLines(const QByteArray& text, const NulMarks& marks, DayLogKind kind,
                      const std::function<void(int number, const QString& line)>& visit)
{
    visitTextLines(
        text, marks,
        [kind](QStringView line, bool beganAfterNul, bool endedAtNul) {
            return isLogLineRead(kind, line, beganAfterNul, endedAtNul);
        },
        [&visit](qint64 number, const QString& line) { visit(int(number), line); });
}

} // namespace qv
