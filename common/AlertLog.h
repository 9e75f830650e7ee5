#pragma once

#include "DayLogLines.h"
#include "LogFiles.h"
#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>

namespace qv {

// The alert log (*.QVL): one text file per user and day. A line whose first three characters
// have a numeric value above 0 is a data line (one a minute):
//   "nnn hhmmss c0 c1 c2 c3 c4 c5 c6 c7 c8 c9 check"
// with ten counters: keystrokes, keyboard alert level, keyboard work-minute counter, keyboard
// rest-minute counter, mouse seconds, mouse alert level, mouse work-minute counter, mouse
// rest-minute counter, stretch-timer work and inactivity minutes. Every other line is an event
// line: "STA..." (a restart), "CYCLED", "Stretch Alert", "Mouse Warning ... level n",
// "Keyboard Warning ... level n", "User Action: tool*yymmdd hh", "User Entry: discomfort -- body
// part" and "User Notes: text" (a note to the entry just before it). Data lines holding "RECOV"
// are skipped.

// Each test of a line below is given for its text and for its windows-1252 bytes (LineBytes,
// TextFile.h), which the loader reads undecoded; the two agree.

// Fields 0 to 11 of a data line: the leading number, the six time digits and the ten counters.
using AlertFields = std::array<QString, 12>;

// Cuts a data line at single blanks into fields 0 to 11 and leaves in line what follows the
// twelfth blank (the check value). A field that has no blank behind it reads "0", and so does
// every later one; the line is then left as it was from that point.
void SplitAlertDataLine(QString& line, AlertFields& fields);
// The same on a view, without copies: returns the rest (the check value).
QStringView splitAlertFields(QStringView line, std::array<QStringView, 12>& fields);
QLatin1StringView splitAlertFields(QLatin1StringView line, std::array<QLatin1StringView, 12>& fields);
// Fields 0 to 11 of a data line as SplitAlertDataLine cuts them, for a reader that has no use for
// the rest (which a damaged line may make millions of characters long).
AlertFields alertDataFields(QStringView line);
// Whether a line holds "RECOV" (a data line holding it is no minute record).
bool holdsRecoveryMark(QStringView line);
bool holdsRecoveryMark(QLatin1StringView line);

// Whether a line of either daily log is a data line: characters 1 to 3 worth more than 0.
bool isLogDataLine(QStringView line);
bool isLogDataLine(QLatin1StringView line);

// Whether a line has the form of a whole line of the alert log, every field its kind has: a data
// line "nnn hhmmss" (hour 00 to 23, minute 00 to 59), ten counters and the check value, each after
// one blank, and nothing more; "STA...", "CYCLED", "Stretch Alert"; a warning with its level; a
// user action with its tool, date and hour; a user entry with its discomfort and body part; user
// notes with their text. What follows a run of NUL bytes is read only in this form (DayLogLines.h).
bool isWholeAlertLine(QStringView line);
bool isWholeAlertLine(QLatin1StringView line);

// The level a "Mouse Warning" or "Keyboard Warning" line names: the whole number after its first
// "level", else read from its fifth character on (0 for those two lines).
int logWarningLevel(QStringView line);
int logWarningLevel(QLatin1StringView line);

// The per-hour counters of one day: cell (hour index, item, level). Hour index 0 is the day
// total, 1 to 24 the clock hours 0 to 23.
class AlertCounters
{
public:
    enum Item
    {
        KeyGiven,
        KeyTaken,
        KeySkipped,
        KeyWorkMinutes,
        Keystrokes,
        MouseGiven,
        MouseTaken,
        MouseSkipped,
        MouseWorkMinutes,
        MouseSeconds,
        StretchTimers,
        Restarts,
        SettingsCycled,
    };
    static constexpr int HourCount = 25;
    static constexpr int ItemCount = 13;
    static constexpr int LevelCount = 7;

    static bool inRange(int hour, int item, int level)
    {
        return hour >= 0 && hour < HourCount && item >= 0 && item < ItemCount && level >= 0 &&
               level < LevelCount;
    }
    qint32 at(int hour, int item, int level = 0) const { return m_cells[index(hour, item, level)]; }
    qint32& at(int hour, int item, int level = 0) { return m_cells[index(hour, item, level)]; }
    // Adds to a cell when it exists and the sum stays within 32 bits; false otherwise.
    bool add(int hour, int item, int level, long long amount);
    // Whether every cell of an hour index is 0.
    bool hourIsEmpty(int hour) const;
    void clear() { m_cells.fill(0); }

private:
    static int index(int hour, int item, int level) { return (hour * ItemCount + item) * LevelCount + level; }
    std::array<qint32, HourCount * ItemCount * LevelCount> m_cells{};
};

// A line the parser passed over because it is outside the format, and why.
struct SkippedLine
{
    int lineNumber = 0;
    QString reason;
};

// A "User Action:" line: one use of a workstation tool, dated by the line itself.
struct ToolUsage
{
    int dataDate = 0; // yyyymmdd
    QString dataHour; // the two characters after the date and a blank, as written
    QString toolName;
};

// A "User Entry:" line, with the note of a "User Notes:" line that follows it.
struct UserNoteEntry
{
    QString dataHour;   // clock hour of the last data line: " 9", "13"; "-1" before the first
    QString dataMinute; // its minute, empty before the first data line
    QString discomfort;
    QString bodyPart;
    QString note; // empty when no note follows
};

// What one day's alert log says, names not yet turned into ids.
struct AlertDay
{
    AlertCounters counters;
    QList<ToolUsage> toolUsage;
    QList<UserNoteEntry> userNotes;
    QList<SkippedLine> skipped;
};

// Counts the lines of one day into an AlertDay: alerts given at every rise of a level, the old
// level's alert skipped when the level climbed on without a fall since the last rise, skips
// capped per hour at the alerts given and the rest taken; a level-5 warning while the level
// stands at 5 counts one more given and skipped alert; a work minute for every rise of a
// work-minute counter. Empty lines are passed over.
AlertDay parseAlertLines(const QStringList& lines);
// The same for a log's text as readUserLog gives it, with the marks of its runs of NUL bytes: its
// lines read one at a time (visitDayLogLines), none of them kept.
AlertDay parseAlertText(const QByteArray& text, const NulMarks& marks);
// Reads and counts one alert log; fails when the file is missing or cannot be read.
Expected<AlertDay> ParseAlertLog(const QString& path);

// Reads a daily log's lines (windows-1252, CR LF or CR) up to the day-log bound; fails when the
// file is missing, cannot be read or is over the bound, naming it. A log of a user's folder is read
// through the log opened there (see openUserLog); the path form is for a folder chosen by hand.
// Runs of NUL bytes are no lines (see TextBytes.h), and the lines they cut are not read: they are
// given empty (see DayLogLines.h); nul, when given, gets what was left out.
Expected<QStringList> readLogLines(const QString& path, DayLogKind kind, NulRuns* nul = nullptr);
Expected<QStringList> readLogLines(const OpenedLog& log, DayLogKind kind, NulRuns* nul = nullptr);
// Fails, naming the log, when it is not there (hidden files count) or something else than a file
// stands at its name ("<path>: the log is a named pipe, not a file", a folder, a socket: see
// notAFileKind): what the readers below say.
Status logThere(const QString& path);
// The same lines handed to visit one at a time, numbered from 1, holding one block of the file at
// a time: a damaged log of millions of lines takes no more memory than a line. Empty lines, in
// which the log's readers find nothing, and lines not read (DayLogLines.h) are counted in the
// numbers but not handed to visit.
Status visitLogLines(const QString& path, DayLogKind kind,
                     const std::function<void(int number, const QString& line)>& visit);
// The same for a log opened already, which the reader takes over (log is left closed).
Status visitLogLines(OpenedLog& log, DayLogKind kind,
                     const std::function<void(int number, const QString& line)>& visit);

} // namespace qv
