#pragma once

#include "AlertLog.h"
#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <vector>

namespace qv {

// The activity log (*.QVT): one text file per user and day. A data line (characters 1 to 3
// worth more than 0) carries the hour in characters 5-6, the minute in 7-8 and from character
// 10 the activity text:
//   ["window"[,"application"]] total code,count code,count ...
// Other lines: "User Project: project (task)" switches the project and task, "User Notes: text"
// is a note under them.

inline constexpr int MaxKeyCode = 256;
inline constexpr int DefaultKeyCodeLimit = 260;
inline constexpr int BackspaceKey = 8;
inline constexpr int DeleteKey = 46;

struct ActivityOptions
{
    // Pairs are read until one whose key code is this or more has been read (it still counts).
    int keyCodeLimit = DefaultKeyCodeLimit;
    // False when the logs carry no names (APPS.NO): the activity text begins with the total.
    bool useAppNames = true;
};

// What one data line says. The names keep their values from the line before when a line's
// names cannot be read; the counts are cleared for every line.
struct ActivityLineState
{
    QString appName;    // the second name when given and not blank, else the first
    QString windowName; // the first name
    std::array<qint32, MaxKeyCode + 1> keyCounts{};
    bool complete = true; // false when the line could not be read to its end
};

// Cuts one data line: names, the total (read past) and the key-code pairs. A pair with a code
// outside 0..256, a pair without a comma, a number beyond 16 bits or a count that overflows
// ends the line; what was counted before stays.
void ParseActivityDataLine(QStringView line, const ActivityOptions& options, ActivityLineState& state);
// The same for the line's windows-1252 bytes (LineBytes, TextFile.h), the names decoded.
void ParseActivityDataLine(QLatin1StringView line, const ActivityOptions& options, ActivityLineState& state);

// Backspace and Delete presses of one data line, under the names current at that line. An empty
// name means that no name of its kind has been met in the file yet.
struct ProjectActivityRow
{
    int hourIndex = 0; // clock hour + 1
    QString appName;
    QString windowName;
    QString projectName;
    QString taskName;
    qint32 backspaces = 0;
    qint32 deletes = 0;
};

// A "User Notes:" line under the project and task current at it.
struct ProjectNoteEntry
{
    QString dataHour;   // clock hour of the last data line: " 9", "13"; "-1" before the first
    QString dataMinute; // its minute, empty before the first data line
    QString projectName;
    QString taskName;
    QString note;
};

// What one day's activity log says, names not yet turned into ids.
struct ActivityDay
{
    static constexpr int HourCount = 25;
    // Presses per hour index (0 the day total, 1 to 24 the clock hours) and key code.
    std::vector<qint32> counts = std::vector<qint32>(HourCount * (MaxKeyCode + 1), 0);
    qint32 count(int hourIndex, int keyCode) const { return counts[hourIndex * (MaxKeyCode + 1) + keyCode]; }
    qint32& count(int hourIndex, int keyCode) { return counts[hourIndex * (MaxKeyCode + 1) + keyCode]; }

    QList<ProjectActivityRow> projectRows;
    QList<ProjectNoteEntry> notes;
    // Every name met, in the order first met, so that the lists give ids in that order.
    QStringList appNames;
    QStringList windowNames;
    QStringList projectNames;
    QStringList taskNames;
    QList<SkippedLine> skipped;
};

// Reads the lines of one day. Each data line's rows carry the names of the data line before it
// (the first line of a file its own); a data line whose hour is not 00 to 23 is passed over, and
// so is a project line without "(" and ")".
ActivityDay parseActivityLines(const QStringList& lines, const ActivityOptions& options);
// The same for a log's text as readUserLog gives it, with the marks of its runs of NUL bytes: its
// lines read one at a time (visitDayLogLines), none of them kept.
ActivityDay parseActivityText(const QByteArray& text, const NulMarks& marks, const ActivityOptions& options);
// Whether a line has the form of a whole line of the activity log, every field its kind has: a
// data line "nnn hhmm " (hour 00 to 23, minute 00 to 59) with its names when it has any (each
// closed by its quote), the total and code,count pairs, each after blanks; a project line with its
// project and "(task)"; a notes line with its text. What follows a run of NUL bytes is read only
// in this form (DayLogLines.h).
bool isWholeActivityLine(QStringView line);
bool isWholeActivityLine(QLatin1StringView line);
Expected<ActivityDay> ParseActivityLog(const QString& path, const ActivityOptions& options);

} // namespace qv
