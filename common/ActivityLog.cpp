#include "ActivityLog.h"

#include "LineForm.h"
#include "LogFiles.h"
#include "Numbers.h"

#include <QSet>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QStringView skipBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

bool addChecked(qint32& cell, long long amount)
{
    const long long sum = cell + amount;
    if (sum > std::numeric_limits<qint32>::max() || sum < std::numeric_limits<qint32>::min())
        return false;
    cell = static_cast<qint32>(sum);
    return true;
}

// Reads the names at the start of the activity text; false when a name has no closing quote.
bool readNames(QStringView& t, ActivityLineState& state)
{
    t = t.mid(1);
    qsizetype q = t.indexOf(u'"');
    if (q < 0)
        return false;
    state.windowName = state.appName = t.left(q).toString();
    t = skipBlanks(t.mid(q + 1));
    if (!t.startsWith(u','))
        return true;
    t = t.mid(2);
    q = t.indexOf(u'"');
    if (q < 0)
        return false;
    if (!t.left(q).trimmed().isEmpty())
        state.appName = t.left(q).toString();
    t = skipBlanks(t.mid(q + 1));
    return true;
}

// The text up to the next blank (or the end), and what follows it without leading blanks.
QStringView takeToken(QStringView& t)
{
    const qsizetype blank = t.indexOf(u' ');
    const QStringView token = blank < 0 ? t : t.left(blank);
    t = blank < 0 ? QStringView() : skipBlanks(t.mid(blank + 1));
    return token;
}

class ActivityParser
{
public:
    explicit ActivityParser(const ActivityOptions& options) : m_options(options) {}

    ActivityDay day;

    void line(int number, const QString& text)
    {
        if (text.isEmpty())
            return;
        if (isLogDataLine(text))
            dataLine(number, text);
        else if (text.size() > 13 && text.startsWith(u"User Project:"_s))
            projectLine(number, text);
        else if (text.size() >= 12 && text.startsWith(u"User Notes:"_s))
            notesLine(text);
    }

    void finish()
    {
        for (int k = 0; k <= MaxKeyCode; ++k) {
            long long total = 0;
            for (int h = 1; h < ActivityDay::HourCount; ++h)
                total += day.count(h, k);
            addChecked(day.count(0, k), total);
        }
    }

private:
    void dataLine(int number, const QString& text)
    {
        const auto hour = toInt32(logValue(QStringView(text).mid(4, 2)));
        if (!hour || *hour < 0 || *hour > 23) {
            day.skipped.append({number, u"hour outside 00 to 23"_s});
            return;
        }
        const int h = *hour + 1;
        m_hour = h;
        m_minute = text.mid(6, 2);
        ParseActivityDataLine(text, m_options, m_line);
        if (m_currentApp.isEmpty())
            m_currentApp = m_line.appName;
        if (m_currentWindow.isEmpty())
            m_currentWindow = m_line.windowName;
        meet(m_currentApp, m_app, day.appNames, m_seenApps);
        meet(m_currentWindow, m_window, day.windowNames, m_seenWindows);

        const qint32 backspaces = m_line.keyCounts[BackspaceKey];
        const qint32 deletes = m_line.keyCounts[DeleteKey];
        if (qint64(backspaces) + deletes > 0)
            day.projectRows.append({h, m_app, m_window, m_project, m_task, backspaces, deletes});
        for (int k = 1; k <= MaxKeyCode; ++k)
            addChecked(day.count(h, k), m_line.keyCounts[k]);

        m_currentApp = m_line.appName;
        m_currentWindow = m_line.windowName;
    }

    void projectLine(int number, const QString& text)
    {
        const QString rest = text.mid(13).trimmed();
        const qsizetype open = rest.indexOf(u'(');
        const qsizetype close = open < 0 ? -1 : rest.indexOf(u')', open + 1);
        if (close < 0) {
            day.skipped.append({number, u"user project without \"(\" and \")\""_s});
            return;
        }
        meet(rest.left(open), m_project, day.projectNames, m_seenProjects);
        meet(rest.mid(open + 1, close - open - 1), m_task, day.taskNames, m_seenTasks);
    }

    void notesLine(const QString& text)
    {
        const QString note = text.mid(12).trimmed();
        if (note.isEmpty())
            return;
        day.notes.append({clockHourText(m_hour), m_minute, m_project, m_task, note});
    }

    // A name that is not blank becomes the current one of its kind and is listed once.
    static void meet(const QString& name, QString& current, QStringList& list, QSet<QString>& seen)
    {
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
    QString m_minute;
};

} // namespace

void ParseActivityDataLine(QStringView line, const ActivityOptions& options, ActivityLineState& state)
{
    state.keyCounts.fill(0);
    state.complete = false;
    QStringView t = line.mid(9);
    if (options.useAppNames && t.startsWith(u'"')) {
        if (!readNames(t, state))
            return;
    } else {
        state.appName = state.windowName = u" "_s;
    }
    if (!toInt32(logValue(takeToken(t))))
        return;
    int key = 0;
    while (!t.isEmpty() && key < options.keyCodeLimit) {
        const qsizetype comma = t.indexOf(u',');
        if (comma < 0)
            return;
        const auto code = toInt16(logValue(t.left(comma)));
        t = skipBlanks(t.mid(comma + 1));
        const auto count = toInt16(logValue(takeToken(t)));
        if (!code || !count || *code < 0 || *code > MaxKeyCode)
            return;
        key = *code;
        if (!addChecked(state.keyCounts[key], *count))
            return;
    }
    state.complete = true;
}

bool isWholeActivityLine(QStringView line)
{
    if (isLogDataLine(line)) {
        LineForm form(line);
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
            const bool blank = form.blanks() > 0;
            if (form.atEnd())
                return true;
            if (!(blank && form.number() && form.take(u',') && form.number()))
                return false;
        }
    }
    if (line.size() > 13 && line.startsWith(u"User Project:"_s)) {
        const QStringView rest = line.sliced(13);
        const qsizetype open = rest.indexOf(u'(');
        return open >= 0 && !rest.first(open).trimmed().isEmpty() && rest.indexOf(u')', open + 1) > open + 1;
    }
    if (line.size() >= 12 && line.startsWith(u"User Notes:"_s))
        return !line.sliced(11).trimmed().isEmpty();
    return false;
}

ActivityDay parseActivityLines(const QStringList& lines, const ActivityOptions& options)
{
    ActivityParser parser(options);
    for (int i = 0; i < lines.size(); ++i)
        parser.line(i + 1, lines[i]);
    parser.finish();
    return std::move(parser.day);
}

ActivityDay parseActivityText(const QByteArray& text, const NulMarks& marks, const ActivityOptions& options)
{
    ActivityParser parser(options);
    visitDayLogLines(text, marks, DayLogKind::Activity,
                     [&parser](int number, const QString& line) { parser.line(number, line); });
    parser.finish();
    return std::move(parser.day);
}

Expected<ActivityDay> ParseActivityLog(const QString& path, const ActivityOptions& options)
{
    ActivityParser parser(options);
    if (const Status read = visitLogLines(path, DayLogKind::Activity,
                                          [&parser](int number, const QString& line) { parser.line(number, line); });
        !read)
        return read;
    parser.finish();
    return std::move(parser.day);
}

} // namespace qv
