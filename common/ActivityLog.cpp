/*
 * Turns one day's activity log into an ActivityDay: key presses per hour and key code, the
 * Backspace and Delete rows, the notes and every name met in first-met order. The three parse
 * functions feed lines in file order to one ActivityParser. It reads data lines through
 * parseDataLine and keeps the current application, window, project and task from line to line.
 * finish must run after the last line, because only it fills the day total at hour index 0. The
 * same templates serve QStringView text and LineBytes bytes, and isWholeLine checks only a line's
 * form, keeping none of its values.
 */
#include "ActivityLog.h"

#include "AlertLog.h"
#include "LineForm.h"
#include "LogFiles.h"
#include "Numbers.h"
#include "TextFile.h"

#include <QSet>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Drops leading spaces only, not tabs; an all-blank view comes back empty.
template <class View> View skipBlanks(View text)
{
    qsizetype i = 0;
    while (i < text.size() && QChar(text[i]) == u' ')
        ++i;
    return text.mid(i);
}

// The sum is taken in 64 bits; when it falls outside the qint32 range the cell keeps its old value
// and false is returned, e.g. 2147483600 plus 100 is refused.
bool addChecked(qint32& cell, long long amount)
{
    const long long sum = cell + amount;
    if (sum > std::numeric_limits<qint32>::max() || sum < std::numeric_limits<qint32>::min())
        return false;
    cell = static_cast<qint32>(sum);
    return true;
}

// Reads the names at the start of the activity text; false when a name has no closing quote.
template <class View> bool readNames(View& t, ActivityLineState& state)
{
    // t starts at the first name's opening quote; dropping it makes q the index of that name's
    // closing quote.
    t = t.mid(1);
    qsizetype q = t.indexOf(QChar(u'"'));
    if (q < 0)
        return false;
    // The first name is both names unless a second one that is not blank follows it. Each is
    // decoded only where it is not the one it replaces.
    setText(state.windowName, t.left(q));
    t = skipBlanks(t.mid(q + 1));
    if (!t.startsWith(QChar(u','))) {
        state.appName = state.windowName;
        return true;
    }
    // Skips the comma and the one character after it, which is taken as the second name's opening
    // quote.
    t = t.mid(2);
    q = t.indexOf(QChar(u'"'));
    if (q < 0 || trimmedOf(t.left(q)).isEmpty())
        state.appName = state.windowName;
    else
        setText(state.appName, t.left(q));
    // Without a closing quote the application name has already fallen back to the window name, yet
    // the line is given up as unreadable.
    if (q < 0)
        return false;
    t = skipBlanks(t.mid(q + 1));
    return true;
}

// The text up to the next blank (or the end), and what follows it without leading blanks.
template <class View> View takeToken(View& t)
{
    const qsizetype blank = t.indexOf(QChar(u' '));
    const View token = blank < 0 ? t : t.left(blank);
    t = blank < 0 ? View() : skipBlanks(t.mid(blank + 1));
    return token;
}

// Clearing the counts and marking the line incomplete first means every early return leaves
// complete false, keeping only the pairs counted so far; "... 12 8,3 46,1" gives keyCounts[8] = 3
// and keyCounts[46] = 1.
template <class View> void parseDataLine(View line, const ActivityOptions& options, ActivityLineState& state)
{
    state.keyCounts.fill(0);
    state.complete = false;
    // Character 10 on, past the "nnn hhmm " head.
    View t = line.mid(9);
    if (options.useAppNames && t.startsWith(QChar(u'"'))) {
        if (!readNames(t, state))
            return;
    } else {
        // Both names become a single blank, which meet trims to nothing, so such lines list no
        // name.
        state.appName = state.windowName = u" "_s;
    }
    // The total has to be a number, but its value is not kept.
    if (!toInt32(logValue(takeToken(t))))
        return;
    int key = 0;
    // With the default limit of 260 no accepted code (at most 256) reaches it, so only the end of
    // the text or a bad pair ends the loop; a lower limit stops right after the pair whose code
    // reaches it.
    while (!t.isEmpty() && key < options.keyCodeLimit) {
        const qsizetype comma = t.indexOf(QChar(u','));
        if (comma < 0)
            return;
        const auto code = toInt16(logValue(t.left(comma)));
        t = skipBlanks(t.mid(comma + 1));
        const auto count = toInt16(logValue(takeToken(t)));
        if (!code || !count || *code < 0 || *code > MaxKeyCode)
            return;
        // A code given twice adds both counts into the same cell.
        key = *code;
        if (!addChecked(state.keyCounts[key], *count))
            return;
    }
    state.complete = true;
}

template <class View> bool isWholeLine(View line)
{
    if (isLogDataLine(line)) {
        LineFormOf<View> form(line);
        if (!(form.digits(3) && form.take(u' ') && form.clockTime() && form.take(u' ')))
            return false;
        if (form.take(u'"')) {
            if (!form.through(u'"'))
                return false;
            form.blanks();
            if (form.take(u',') && !(form.take(u'"') && form.through(u'"')))
                return false;
            form.blanks();
        }
        if (!form.number()) // the total
            return false;
        for (;;) {
            // The blanks are counted before the end test, so trailing blanks still leave the line
            // whole, while every pair must follow at least one blank.
            const bool blank = form.blanks() > 0;
            if (form.atEnd())
                return true;
            if (!(blank && form.number() && form.take(u',') && form.number()))
                return false;
        }
    }
    if (line.size() > 13 && line.startsWith("User Project:"_L1)) {
        const View rest = line.sliced(13);
        const qsizetype open = rest.indexOf(QChar(u'('));
        // Needs a non-blank project before "(" and at least one character between "(" and the
        // first ")" after it.
        return open >= 0 && !trimmedOf(rest.first(open)).isEmpty() && rest.indexOf(QChar(u')'), open + 1) > open + 1;
    }
    if (line.size() >= 12 && line.startsWith("User Notes:"_L1))
        return !trimmedOf(line.sliced(11)).isEmpty();
    return false;
}

// Reads the lines of one day, as text (QStringView) or as bytes (LineBytes); the characters a
// line gives are decoded from the bytes only where they are kept.
template <class View> class ActivityParser
{
public:
    explicit ActivityParser(const ActivityOptions& options) : m_options(options) {}

    ActivityDay day;

    void line(int number, View text)
    {
        // Empty lines are dropped but keep their number, so numbers follow the file.
        if (text.isEmpty())
            return;
        if (isLogDataLine(text))
            dataLine(number, text);
        else if (text.size() > 13 && text.startsWith("User Project:"_L1))
            projectLine(number, text);
        else if (text.size() >= 12 && text.startsWith("User Notes:"_L1))
            notesLine(text);
    }

    void finish()
    {
        // Adds hour indexes 1 to 24 into index 0 for each key code; dataLine never writes index 0,
        // and a total past qint32 leaves that cell unchanged.
        for (int k = 0; k <= MaxKeyCode; ++k) {
            long long total = 0;
            for (int h = 1; h < ActivityDay::HourCount; ++h)
                total += day.count(h, k);
            addChecked(day.count(0, k), total);
        }
    }

private:
    void dataLine(int number, View text)
    {
        // An unreadable hour, or one outside 0 to 23, passes over the whole line: names, minute
        // and counts stay as they were.
        const auto hour = toInt32(logValue(text.mid(4, 2)));
        if (!hour || *hour < 0 || *hour > 23) {
            day.skipped.append({number, u"hour outside 00 to 23"_s});
            return;
        }
        // Index 1 is clock hour 0, so "13" gives index 14.
        const int h = *hour + 1;
        m_hour = h;
        m_minute.hold(text.mid(6, 2));
        // m_line keeps the previous line's names when this line's names cannot be read.
        parseDataLine(text, m_options, m_line);
        // On the first data line the current names are still empty, so its rows carry its own
        // names.
        if (m_currentApp.isEmpty())
            m_currentApp = m_line.appName;
        if (m_currentWindow.isEmpty())
            m_currentWindow = m_line.windowName;
        // The names of the data line before become current here, so this line's rows and notes
        // carry them.
        meet(m_currentApp, m_app, day.appNames, m_seenApps);
        meet(m_currentWindow, m_window, day.windowNames, m_seenWindows);

        const qint32 backspaces = m_line.keyCounts[BackspaceKey];
        const qint32 deletes = m_line.keyCounts[DeleteKey];
        // Summed in 64 bits so that two large counts cannot overflow the test.
        if (qint64(backspaces) + deletes > 0)
            day.projectRows.append({h, m_app, m_window, m_project, m_task, backspaces, deletes});
        // Key code 0 is never added to the hour counts.
        for (int k = 1; k <= MaxKeyCode; ++k)
            addChecked(day.count(h, k), m_line.keyCounts[k]);

        // This line's names wait here until the next data line meets them.
        m_currentApp = m_line.appName;
        m_currentWindow = m_line.windowName;
    }

    void projectLine(int number, View text)
    {
        // The project is the text before the first "(", the task the text up to the first ")"
        // after it.
        const View rest = trimmedOf(text.mid(13));
        const qsizetype open = rest.indexOf(QChar(u'('));
        const qsizetype close = open < 0 ? -1 : rest.indexOf(QChar(u')'), open + 1);
        if (close < 0) {
            day.skipped.append({number, u"user project without \"(\" and \")\""_s});
            return;
        }
        // A blank project or task leaves the current one in place.
        meet(textOf(rest.left(open)), m_project, day.projectNames, m_seenProjects);
        meet(textOf(rest.mid(open + 1, close - open - 1)), m_task, day.taskNames, m_seenTasks);
    }

    void notesLine(View text)
    {
        // Skips twelve characters, the label and one more; a note blank after trimming is dropped.
        const QString note = textOf(trimmedOf(text.mid(12)));
        if (note.isEmpty())
            return;
        // m_hour is 0 until the first data line, and m_minute is empty until then.
        day.notes.append({clockHourText(m_hour), m_minute.text(), m_project, m_task, note});
    }

    // A name that is not blank becomes the current one of its kind and is listed once.
    static void meet(const QString& name, QString& current, QStringList& list, QSet<QString>& seen)
    {
        // Names A, B, A make the current name A, then B, then A again, while the list holds A then
        // B.
        const QString key = name.trimmed();
        // The current name has been listed already (most lines keep their names).
        if (key.isEmpty() || key == current)
            return;
        current = key;
        if (!seen.contains(key)) {
            seen.insert(key);
            list.append(key);
        }
    }

    const ActivityOptions& m_options;
    ActivityLineState m_line;
    QString m_currentApp;
    QString m_currentWindow;
    // The names whose ids the next rows carry; empty until one is met in the file.
    QString m_app;
    QString m_window;
    QString m_project;
    QString m_task;
    QSet<QString> m_seenApps;
    QSet<QString> m_seenWindows;
    QSet<QString> m_seenProjects;
    QSet<QString> m_seenTasks;
    int m_hour = 0;
    LinePiece<View, 2> m_minute;
};

} // namespace

void ParseActivityDataLine(QStringView line, const ActivityOptions& options, ActivityLineState& state)
{
    parseDataLine(line, options, state);
}

void ParseActivityDataLine(QLatin1StringView line, const ActivityOptions& options, ActivityLineState& state)
{
    parseDataLine(line, options, state);
}

bool isWholeActivityLine(QStringView line)
{
    return isWholeLine(line);
}

bool isWholeActivityLine(QLatin1StringView line)
{
    return isWholeLine(line);
}

ActivityDay parseActivityLines(const QStringList& lines, const ActivityOptions& options)
{
    ActivityParser<QStringView> parser(options);
    // Numbers start at 1 and count the empty strings too.
    for (int i = 0; i < lines.size(); ++i)
        parser.line(i + 1, lines[i]);
    parser.finish();
    return std::move(parser.day);
}

ActivityDay parseActivityText(const QByteArray& text, const NulMarks& marks, const ActivityOptions& options)
{
    ActivityParser<LineBytes> parser(options);
    // Lines come one at a time with their numbers and are not collected.
    visitDayLogLines(text, marks, DayLogKind::Activity,
                     [&parser](int number, LineBytes line) { parser.line(number, line); });
    parser.finish();
    return std::move(parser.day);
}

Expected<ActivityDay> ParseActivityLog(const QString& path, const ActivityOptions& options)
{
    ActivityParser<QStringView> parser(options);
    // A read failure returns its status and drops whatever was parsed before it.
    if (const Status read = visitLogLines(path, DayLogKind::Activity,
                                          [&parser](int number, const QString& line) { parser.line(number, line); });
        !read)
        return read;
    parser.finish();
    return std::move(parser.day);
}

} // namespace qv
