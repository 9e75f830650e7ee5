/*
 * Reads one day's alert log into an AlertDay: counters per hour, item and level, tool usage, user
 * notes and skipped lines, and also offers the field splitting, data-line tests and line reading
 * that the activity log uses. The parse functions feed lines in file order to one AlertParser,
 * whose data lines drive a keyboard and a mouse Channel through countChannel. finish must come
 * after the last line, since closeDay fills level 0, the taken counts and the day total. The
 * templates serve both QStringView text and LineBytes bytes; visitLogLines and readLogLines check
 * the name with logThere before reading.
 */
#include "AlertLog.h"

#include "CharScan.h"
#include "Dates.h"
#include "LineForm.h"
#include "common/files/FileOpen.h"
#include "LogFiles.h"
#include "Numbers.h"
#include "common/files/Paths.h"
#include "TextFile.h"

#include <QFile>
#include <cerrno>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// A data line's blank-separated fields; whatever follows the twelfth blank is left over.
constexpr int FieldCount = 12;

// Empty when the text does not read as a 32-bit number.
template <class View> std::optional<int> wholeNumber(View text)
{
    return toInt32(logValue(text));
}

// The level and work-minute state of one keyboard or mouse channel while a file is read.
struct Channel
{
    // The level read from the last data line.
    int level = 0;
    // The work counter last read, compared with the next line's.
    int workCount = 0;
    // Set by a fall, cleared at each rise.
    bool levelDropped = false;
};

// One data line's effect on a channel: alerts given at a rise, the old level skipped when no
// fall came since the last rise, a work minute when the counter rose.
void countChannel(AlertCounters& c, int hour, Channel& ch, std::optional<int> level, std::optional<int> work,
                  int givenItem, int skippedItem, int workItem)
{
    // An unreadable level or counter keeps the channel's own value, so it changes nothing.
    const int k = level.value_or(ch.level);
    if (k < ch.level)
        ch.levelDropped = true;
    // Levels 0, 1, 2, 0, 1 give: alert at 1 and skip at 0; alert at 2 and skip at 1, no fall
    // between; a fall; alert at 1 with no skip.
    if (k > ch.level) {
        c.add(hour, givenItem, k, 1);
        // The first rise from level 0 adds a skip at level 0, which closeDay clears.
        if (!ch.levelDropped)
            c.add(hour, skippedItem, ch.level, 1);
        ch.levelDropped = false;
    }
    const int w = work.value_or(ch.workCount);
    // One work minute per line whose counter rose, however far it rose.
    if (w > ch.workCount)
        c.add(hour, workItem, 0, 1);
    ch.workCount = w;
    ch.level = k;
}

// Per hour: level 0 of the given and skipped items holds their sum over the levels, skips are
// capped at the alerts given and the rest taken; then every hour is added into the day total.
void closeDay(AlertCounters& c)
{
    using A = AlertCounters;
    for (int h = 1; h < A::HourCount; ++h) {
        for (int i = 0; i < A::ItemCount; ++i) {
            // Only these six items have level 0 cleared before the sum, so the level-0 skips
            // countChannel adds are dropped; every other item keeps its level-0 value and gets
            // levels 1 to 5 added to it.
            if (i == A::KeyGiven || i == A::KeyTaken || i == A::KeySkipped || i == A::MouseGiven ||
                i == A::MouseTaken || i == A::MouseSkipped)
                c.at(h, i, 0) = 0;
            for (int level = 1; level <= 5; ++level)
                c.add(h, i, 0, c.at(h, i, level));
        }
        for (int level = 1; level <= 5; ++level) {
            for (const auto& [given, taken, skipped] :
                 {std::array{A::KeyGiven, A::KeyTaken, A::KeySkipped},
                  std::array{A::MouseGiven, A::MouseTaken, A::MouseSkipped}}) {
                // Example: 3 alerts given and 5 skipped at level 2 leave 3 skipped and 0 taken.
                if (c.at(h, skipped, level) > c.at(h, given, level))
                    c.at(h, skipped, level) = c.at(h, given, level);
                c.at(h, taken, level) = c.at(h, given, level) - c.at(h, skipped, level);
            }
        }
        // Hour 0 is never cleared: counts put there before the first data line stay, and add
        // leaves a cell as it was when the sum would overflow.
        for (int i = 0; i < A::ItemCount; ++i)
            for (int level = 0; level < A::LevelCount; ++level)
                c.add(0, i, level, c.at(h, i, level));
    }
}

// Reads the lines of one day, as text (QStringView) or as bytes (LineBytes); the characters a
// line gives are decoded from the bytes only where they are kept.
template <class View> class AlertParser
{
public:
    AlertDay day;

    void line(int number, View text)
    {
        if (text.isEmpty())
            return;
        // Read before any branch and cleared on every non-empty line, so notes count only on the
        // line right after a user entry; empty lines between them return early and change nothing.
        const bool noteMayFollow = m_pendingNote;
        m_pendingNote = false;
        if (isLogDataLine(text)) {
            // A data line holding "RECOV" is passed over whole: hour, minute and both channels
            // stay as they were.
            if (!holdsRecoveryMark(text))
                dataLine(text);
        } else if (text.size() > 12 && text.startsWith("User Action:"_L1)) {
            userAction(number, text);
        } else if (text.size() > 11 && text.startsWith("User Entry:"_L1)) {
            userEntry(number, text);
        } else if (text.size() > 11 && text.startsWith("User Notes:"_L1)) {
            userNotes(number, text, noteMayFollow);
        } else if (text == "Stretch Alert"_L1) {
            // Before the first data line m_hour is 0, so these counts go straight into index 0,
            // the day total.
            day.counters.add(m_hour, AlertCounters::StretchTimers, 0, 1);
        } else if (text == "CYCLED"_L1) {
            day.counters.add(m_hour, AlertCounters::SettingsCycled, 0, 1);
        } else if (text.startsWith("STA"_L1)) {
            day.counters.add(m_hour, AlertCounters::Restarts, 0, 1);
        } else if (text.size() > 20 && text.startsWith("Mouse Warning"_L1)) {
            warning(text, m_mouse, AlertCounters::MouseGiven, AlertCounters::MouseSkipped);
        } else if (text.size() > 20 && text.startsWith("Keyboard Warning"_L1)) {
            warning(text, m_key, AlertCounters::KeyGiven, AlertCounters::KeySkipped);
        }
    }

    void finish() { closeDay(day.counters); }

private:
    void dataLine(View text)
    {
        // An unreadable hour counts as 0, index 1; no range is checked here, and add refuses any
        // index inRange rejects.
        m_hour = wholeNumber(text.mid(4, 2)).value_or(0) + 1;
        m_minute.hold(text.mid(6, 2));
        // Fields the line lacks read as "0", so a short line gives level 0 and counter 0, a fall
        // rather than a kept value.
        std::array<View, FieldCount> f;
        splitAlertFields(text, f);
        AlertCounters& c = day.counters;
        // Fields by position: 2 keystrokes, 3 and 4 keyboard level and work counter, 6 mouse
        // seconds, 7 and 8 mouse level and work counter.
        c.add(m_hour, AlertCounters::Keystrokes, 0, wholeNumber(f[2]).value_or(0));
        c.add(m_hour, AlertCounters::MouseSeconds, 0, wholeNumber(f[6]).value_or(0));
        countChannel(c, m_hour, m_key, wholeNumber(f[3]), wholeNumber(f[4]), AlertCounters::KeyGiven,
                     AlertCounters::KeySkipped, AlertCounters::KeyWorkMinutes);
        countChannel(c, m_hour, m_mouse, wholeNumber(f[7]), wholeNumber(f[8]), AlertCounters::MouseGiven,
                     AlertCounters::MouseSkipped, AlertCounters::MouseWorkMinutes);
    }

    void userAction(int number, View text)
    {
        const View action = trimmedOf(text.mid(12));
        const qsizetype star = action.indexOf(QChar(u'*'));
        if (star < 0) {
            day.skipped.append({number, u"user action without \"*\""_s});
            return;
        }
        ToolUsage use;
        // An entry with an empty tool name is dropped without being listed as skipped.
        use.toolName = textOf(trimmedOf(action.left(star)));
        if (use.toolName.isEmpty())
            return;
        const View when = trimmedOf(action.mid(star + 1));
        const QString date = textOf(when.left(6));
        bool digits = date.size() == 6;
        for (QChar ch : date)
            digits = digits && ch.isDigit();
        if (!digits) {
            day.skipped.append({number, u"user action without its date"_s});
            return;
        }
        // Digits yymmdd: "240315" gives ExpandYear(24) * 10000 + 315.
        use.dataDate = ExpandYear(QStringView(date).left(2).toInt()) * 10000 + QStringView(date).mid(2).toInt();
        // Skips the one character after the date and takes the next two.
        use.dataHour = textOf(when.mid(7, 2));
        day.toolUsage.append(use);
    }

    void userEntry(int number, View text)
    {
        const View entry = trimmedOf(text.mid(11));
        const qsizetype dashes = entry.indexOf("--"_L1);
        if (dashes < 0) {
            day.skipped.append({number, u"user entry without \"--\""_s});
            return;
        }
        UserNoteEntry row;
        row.discomfort = textOf(trimmedOf(entry.left(dashes)));
        row.bodyPart = textOf(trimmedOf(entry.mid(dashes + 2)));
        // Only the body part must be non-empty; an entry without one is dropped silently and no
        // note may follow it.
        if (row.bodyPart.isEmpty())
            return;
        row.dataHour = clockHourText(m_hour);
        row.dataMinute = m_minute.text();
        day.userNotes.append(row);
        // userNotes depends on this: when it is true, day.userNotes.last() is the entry just
        // added.
        m_pendingNote = true;
    }

    void userNotes(int number, View text, bool noteMayFollow)
    {
        const QString note = textOf(trimmedOf(text.mid(12)));
        if (note.isEmpty())
            return;
        if (!noteMayFollow) {
            day.skipped.append({number, u"user notes without a user entry just before them"_s});
            return;
        }
        // Any earlier note on that entry is replaced.
        day.userNotes.last().note = note;
    }

    void warning(View text, const Channel& ch, int givenItem, int skippedItem)
    {
        // A level-5 warning while the channel is already at 5, which countChannel sees as no rise,
        // still counts one alert given and one skipped at level 5.
        if (logWarningLevel(text) == 5 && ch.level == 5) {
            day.counters.add(m_hour, givenItem, 5, 1);
            day.counters.add(m_hour, skippedItem, 5, 1);
        }
    }

    int m_hour = 0;
    LinePiece<View, 2> m_minute;
    Channel m_key;
    Channel m_mouse;
    bool m_pendingNote = false;
};

} // namespace

// Returns false and leaves the cell as it was when inRange rejects the index or the sum leaves the
// qint32 range.
bool AlertCounters::add(int hour, int item, int level, long long amount)
{
    if (!inRange(hour, item, level))
        return false;
    qint32& cell = at(hour, item, level);
    const long long sum = cell + amount;
    if (sum > std::numeric_limits<qint32>::max() || sum < std::numeric_limits<qint32>::min())
        return false;
    cell = static_cast<qint32>(sum);
    return true;
}

// True only when every item at every level of that hour is 0.
bool AlertCounters::hourIsEmpty(int hour) const
{
    for (int i = 0; i < ItemCount; ++i)
        for (int level = 0; level < LevelCount; ++level)
            if (at(hour, i, level) != 0)
                return false;
    return true;
}

namespace {

// The text a missing field gets, which reads as 0.
template <class View> View zeroField();
template <> QStringView zeroField()
{
    return u"0";
}
template <> QLatin1StringView zeroField()
{
    return "0"_L1;
}

// "a b c" gives fields "a" and "b", returns "c", and leaves field 2 at "0"; two blanks in a row
// give an empty field, which wholeNumber cannot read.
template <class View> View splitFields(View line, std::array<View, FieldCount>& fields)
{
    fields.fill(zeroField<View>());
    for (int i = 0; i < FieldCount; ++i) {
        const qsizetype blank = findChar(line, u' ');
        if (blank < 0)
            break;
        fields[i] = line.left(blank);
        line = line.mid(blank + 1);
    }
    return line;
}

// Copies each view into its own string.
AlertFields fieldTexts(const std::array<QStringView, FieldCount>& views)
{
    AlertFields fields;
    for (int i = 0; i < FieldCount; ++i)
        fields[i] = views[i].toString();
    return fields;
}

template <class View> bool holdsMark(View line)
{
    // Each "R" is found by the search for one character, many times faster on a long damaged
    // line than the search for a whole text, which looks at every position.
    for (qsizetype at = findChar(line, u'R'); at >= 0; at = findChar(line, u'R', at + 1)) {
        if (line.sliced(at).startsWith("RECOV"_L1))
            return true;
    }
    return false;
}

template <class View> bool isDataLine(View line)
{
    return logValue(line.left(3)) > 0;
}

template <class View> bool isWholeLine(View line)
{
    using Form = LineFormOf<View>;
    if (isDataLine(line)) {
        Form form(line);
        // "nnn ", a clock time, then two more digits, with no blank between them.
        if (!(form.digits(3) && form.take(u' ') && form.clockTime() && form.digits(2)))
            return false;
        // The ten counters and the check value.
        for (int field = 0; field < 11; ++field) {
            if (!(form.take(u' ') && form.number()))
                return false;
        }
        // Nothing may follow the check value, not even a blank.
        return form.atEnd();
    }
    if (line == "Stretch Alert"_L1 || line == "CYCLED"_L1 || line.startsWith("STA"_L1))
        return true;
    if (line.size() > 12 && line.startsWith("User Action:"_L1)) {
        const View action = trimmedOf(line.sliced(12));
        const qsizetype star = action.indexOf(QChar(u'*'));
        if (star < 0 || trimmedOf(action.first(star)).isEmpty())
            return false;
        Form form(action.sliced(star + 1));
        form.blanks();
        // After the star and any blanks: six digits, any one character, then two digits, the
        // positions userAction reads.
        return form.digits(6) && !form.atEnd() && Form(form.rest().sliced(1)).digits(2);
    }
    if (line.size() > 11 && line.startsWith("User Entry:"_L1)) {
        const View entry = line.sliced(11);
        const qsizetype dashes = entry.indexOf("--"_L1);
        // Stricter than userEntry, which accepts an empty text before "--".
        return dashes >= 0 && !trimmedOf(entry.first(dashes)).isEmpty() &&
               !trimmedOf(entry.sliced(dashes + 2)).isEmpty();
    }
    if (line.size() > 11 && line.startsWith("User Notes:"_L1))
        return !trimmedOf(line.sliced(11)).isEmpty();
    if (line.size() > 20 && (line.startsWith("Mouse Warning"_L1) || line.startsWith("Keyboard Warning"_L1))) {
        // Only the one digit after "level" and its blanks is checked.
        const qsizetype level = line.indexOf("level"_L1);
        if (level < 0)
            return false;
        Form form(line.sliced(level + 5));
        form.blanks();
        return form.digits(1);
    }
    return false;
}

template <class View> int warningLevel(View line)
{
    // Without "level" the number is read from the fifth character on; an unreadable one gives 0.
    const qsizetype at = line.indexOf("level"_L1);
    const View rest = at >= 0 ? line.mid(at + 5) : line.mid(4);
    return wholeNumber(rest).value_or(0);
}

} // namespace

QStringView splitAlertFields(QStringView line, std::array<QStringView, 12>& fields)
{
    return splitFields(line, fields);
}

QLatin1StringView splitAlertFields(QLatin1StringView line, std::array<QLatin1StringView, 12>& fields)
{
    return splitFields(line, fields);
}

// The line is replaced by what follows its twelfth blank.
void SplitAlertDataLine(QString& line, AlertFields& fields)
{
    std::array<QStringView, FieldCount> views;
    const QStringView rest = splitAlertFields(line, views);
    fields = fieldTexts(views);
    line = rest.toString();
}

AlertFields alertDataFields(QStringView line)
{
    std::array<QStringView, FieldCount> views;
    splitAlertFields(line, views);
    return fieldTexts(views);
}

bool holdsRecoveryMark(QStringView line)
{
    return holdsMark(line);
}

bool holdsRecoveryMark(QLatin1StringView line)
{
    return holdsMark(line);
}

bool isLogDataLine(QStringView line)
{
    return isDataLine(line);
}

bool isLogDataLine(QLatin1StringView line)
{
    return isDataLine(line);
}

bool isWholeAlertLine(QStringView line)
{
    return isWholeLine(line);
}

bool isWholeAlertLine(QLatin1StringView line)
{
    return isWholeLine(line);
}

int logWarningLevel(QStringView line)
{
    return warningLevel(line);
}

int logWarningLevel(QLatin1StringView line)
{
    return warningLevel(line);
}

Status logThere(const QString& path)
{
    // Only what stands at the name is looked at: a named pipe there is never opened here.
    const NameLook look = lookAtName(path);
    // ENOTDIR, a part of the path that is not a directory, is reported as the log not being there.
    if (look.nothing() || look.error == ENOTDIR)
        return Status::failure(u"%1: the log is not there."_s.arg(path));
    if (look.file())
        return {};
    // A reason of the form "it is X" is reported as "the log is X.".
    if (look.why.startsWith(u"it is "_s))
        return Status::failure(u"%1: the log is %2."_s.arg(path, look.why.mid(6)));
    return Status::failure(u"Cannot read %1: %2"_s.arg(path, look.why));
}

Expected<QStringList> readLogLines(const QString& path, DayLogKind kind, NulRuns* nul)
{
    if (const Status there = logThere(path); !there)
        return there;
    const QString resolved = resolvePath(path);
    const OpenedFile opened = openFileForReading(resolved);
    if (opened.fd < 0)
        return opened.status;
    NulMarks marks;
    // The read is bounded by DayLogBound and collects the NUL marks that dayLogLines needs.
    const Expected<QByteArray> bytes = readTextBounded(opened.fd, resolved, DayLogBound, nul, nullptr, &marks);
    ::close(opened.fd);
    // The descriptor was closed whatever the read gave.
    if (!bytes)
        return bytes.status();
    return dayLogLines(*bytes, marks, kind);
}

Expected<QStringList> readLogLines(const OpenedLog& log, DayLogKind kind, NulRuns* nul)
{
    NulMarks marks;
    const Expected<QByteArray> bytes = readUserLog(log, nul, &marks);
    if (!bytes)
        return bytes.status();
    return dayLogLines(*bytes, marks, kind);
}

namespace {

Status visitLines(TextLineReader& reader, DayLogKind kind,
                  const std::function<void(int number, const QString& line)>& visit)
{
    QString line;
    int number = 1;
    for (;;) {
        // skipEmptyLines returns how many empty lines it passed; adding them keeps numbers equal
        // to the file's lines.
        number += int(reader.skipEmptyLines());
        if (!reader.next(line))
            break;
        // Lines that isLogLineRead rejects are not visited but are still numbered.
        if (isLogLineRead(kind, line, reader))
            visit(number, line);
        ++number;
    }
    // A read error ends the loop and is returned; lines visited before it stay visited.
    return reader.status();
}

} // namespace

Status visitLogLines(const QString& path, DayLogKind kind,
                     const std::function<void(int number, const QString& line)>& visit)
{
    if (const Status there = logThere(path); !there)
        return there;
    TextLineReader reader(path, DayLogBound);
    return visitLines(reader, kind, visit);
}

Status visitLogLines(OpenedLog& log, DayLogKind kind,
                     const std::function<void(int number, const QString& line)>& visit)
{
    if (!log.ok())
        return log.status;
    // log.release() passes the log's descriptor on to the reader.
    TextLineReader reader(log.release(), log.path, DayLogBound);
    return visitLines(reader, kind, visit);
}

AlertDay parseAlertLines(const QStringList& lines)
{
    AlertParser<QStringView> parser;
    for (int i = 0; i < lines.size(); ++i)
        parser.line(i + 1, lines[i]);
    parser.finish();
    return std::move(parser.day);
}

AlertDay parseAlertText(const QByteArray& text, const NulMarks& marks)
{
    AlertParser<LineBytes> parser;
    visitDayLogLines(text, marks, DayLogKind::Alert,
                     [&parser](int number, LineBytes line) { parser.line(number, line); });
    parser.finish();
    return std::move(parser.day);
}

Expected<AlertDay> ParseAlertLog(const QString& path)
{
    AlertParser<QStringView> parser;
    // A read failure returns its status and drops what was parsed before it.
    if (const Status read = visitLogLines(path, DayLogKind::Alert,
                                          [&parser](int number, const QString& line) { parser.line(number, line); });
        !read)
        return read;
    parser.finish();
    return std::move(parser.day);
}

} // namespace qv
