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

constexpr int FieldCount = 12;

std::optional<int> wholeNumber(QStringView text)
{
    return toInt32(logValue(text));
}

// The level and work-minute state of one keyboard or mouse channel while a file is read.
struct Channel
{
    int level = 0;
    int workCount = 0;
    bool levelDropped = false;
};

// One data line's effect on a channel: alerts given at a rise, the old level skipped when no
// fall came since the last rise, a work minute when the counter rose.
void countChannel(AlertCounters& c, int hour, Channel& ch, std::optional<int> level, std::optional<int> work,
                  int givenItem, int skippedItem, int workItem)
{
    const int k = level.value_or(ch.level);
    if (k < ch.level)
        ch.levelDropped = true;
    if (k > ch.level) {
        c.add(hour, givenItem, k, 1);
        if (!ch.levelDropped)
            c.add(hour, skippedItem, ch.level, 1);
        ch.levelDropped = false;
    }
    const int w = work.value_or(ch.workCount);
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
                if (c.at(h, skipped, level) > c.at(h, given, level))
                    c.at(h, skipped, level) = c.at(h, given, level);
                c.at(h, taken, level) = c.at(h, given, level) - c.at(h, skipped, level);
            }
        }
        for (int i = 0; i < A::ItemCount; ++i)
            for (int level = 0; level < A::LevelCount; ++level)
                c.add(0, i, level, c.at(h, i, level));
    }
}

class AlertParser
{
public:
    AlertDay day;

    void line(int number, const QString& text)
    {
        if (text.isEmpty())
            return;
        const bool noteMayFollow = m_pendingNote;
        m_pendingNote = false;
        if (isLogDataLine(text)) {
            if (!holdsRecoveryMark(text))
                dataLine(text);
        } else if (text.size() > 12 && text.startsWith(u"User Action:"_s)) {
            userAction(number, text);
        } else if (text.size() > 11 && text.startsWith(u"User Entry:"_s)) {
            userEntry(number, text);
        } else if (text.size() > 11 && text.startsWith(u"User Notes:"_s)) {
            userNotes(number, text, noteMayFollow);
        } else if (text == u"Stretch Alert"_s) {
            day.counters.add(m_hour, AlertCounters::StretchTimers, 0, 1);
        } else if (text == u"CYCLED"_s) {
            day.counters.add(m_hour, AlertCounters::SettingsCycled, 0, 1);
        } else if (text.startsWith(u"STA"_s)) {
            day.counters.add(m_hour, AlertCounters::Restarts, 0, 1);
        } else if (text.size() > 20 && text.startsWith(u"Mouse Warning"_s)) {
            warning(text, m_mouse, AlertCounters::MouseGiven, AlertCounters::MouseSkipped);
        } else if (text.size() > 20 && text.startsWith(u"Keyboard Warning"_s)) {
            warning(text, m_key, AlertCounters::KeyGiven, AlertCounters::KeySkipped);
        }
    }

    void finish() { closeDay(day.counters); }

private:
    void dataLine(const QString& text)
    {
        m_hour = wholeNumber(QStringView(text).mid(4, 2)).value_or(0) + 1;
        m_minute = text.mid(6, 2);
        std::array<QStringView, FieldCount> f;
        splitAlertFields(text, f);
        AlertCounters& c = day.counters;
        c.add(m_hour, AlertCounters::Keystrokes, 0, wholeNumber(f[2]).value_or(0));
        c.add(m_hour, AlertCounters::MouseSeconds, 0, wholeNumber(f[6]).value_or(0));
        countChannel(c, m_hour, m_key, wholeNumber(f[3]), wholeNumber(f[4]), AlertCounters::KeyGiven,
                     AlertCounters::KeySkipped, AlertCounters::KeyWorkMinutes);
        countChannel(c, m_hour, m_mouse, wholeNumber(f[7]), wholeNumber(f[8]), AlertCounters::MouseGiven,
                     AlertCounters::MouseSkipped, AlertCounters::MouseWorkMinutes);
    }

    void userAction(int number, const QString& text)
    {
        const QString action = text.mid(12).trimmed();
        const qsizetype star = action.indexOf(u'*');
        if (star < 0) {
            day.skipped.append({number, u"user action without \"*\""_s});
            return;
        }
        ToolUsage use;
        use.toolName = action.left(star).trimmed();
        if (use.toolName.isEmpty())
            return;
        const QString when = action.mid(star + 1).trimmed();
        const QStringView date = QStringView(when).left(6);
        bool digits = date.size() == 6;
        for (QChar ch : date)
            digits = digits && ch.isDigit();
        if (!digits) {
            day.skipped.append({number, u"user action without its date"_s});
            return;
        }
        use.dataDate = ExpandYear(date.left(2).toInt()) * 10000 + date.mid(2).toInt();
        use.dataHour = when.mid(7, 2);
        day.toolUsage.append(use);
    }

    void userEntry(int number, const QString& text)
    {
        const QString entry = text.mid(11).trimmed();
        const qsizetype dashes = entry.indexOf(u"--"_s);
        if (dashes < 0) {
            day.skipped.append({number, u"user entry without \"--\""_s});
            return;
        }
        UserNoteEntry row;
        row.discomfort = entry.left(dashes).trimmed();
        row.bodyPart = entry.mid(dashes + 2).trimmed();
        if (row.bodyPart.isEmpty())
            return;
        row.dataHour = clockHourText(m_hour);
        row.dataMinute = m_minute;
        day.userNotes.append(row);
        m_pendingNote = true;
    }

    void userNotes(int number, const QString& text, bool noteMayFollow)
    {
        const QString note = text.mid(12).trimmed();
        if (note.isEmpty())
            return;
        if (!noteMayFollow) {
            day.skipped.append({number, u"user notes without a user entry just before them"_s});
            return;
        }
        day.userNotes.last().note = note;
    }

    void warning(const QString& text, const Channel& ch, int givenItem, int skippedItem)
    {
        if (logWarningLevel(text) == 5 && ch.level == 5) {
            day.counters.add(m_hour, givenItem, 5, 1);
            day.counters.add(m_hour, skippedItem, 5, 1);
        }
    }

    int m_hour = 0;
    QString m_minute;
    Channel m_key;
    Channel m_mouse;
    bool m_pendingNote = false;
};

} // namespace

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

bool AlertCounters::hourIsEmpty(int hour) const
{
    for (int i = 0; i < ItemCount; ++i)
        for (int level = 0; level < LevelCount; ++level)
            if (at(hour, i, level) != 0)
                return false;
    return true;
}

QStringView splitAlertFields(QStringView line, std::array<QStringView, 12>& fields)
{
    fields.fill(u"0");
    for (int i = 0; i < FieldCount; ++i) {
        const qsizetype blank = findChar(line, u' ');
        if (blank < 0)
            break;
        fields[i] = line.left(blank);
        line = line.mid(blank + 1);
    }
    return line;
}

namespace {

AlertFields fieldTexts(const std::array<QStringView, FieldCount>& views)
{
    AlertFields fields;
    for (int i = 0; i < FieldCount; ++i)
        fields[i] = views[i].toString();
    return fields;
}

} // namespace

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
    // Each "R" is found by the search for one character, many times faster on a long damaged
    // line than the search for a whole text, which looks at every position.
    constexpr QStringView Mark = u"RECOV";
    for (qsizetype at = findChar(line, u'R'); at >= 0; at = findChar(line, u'R', at + 1)) {
        if (line.sliced(at).startsWith(Mark))
            return true;
    }
    return false;
}

bool isLogDataLine(QStringView line)
{
    return logValue(line.left(3)) > 0;
}

bool isWholeAlertLine(QStringView line)
{
    if (isLogDataLine(line)) {
        LineForm form(line);
        if (!(form.digits(3) && form.take(u' ') && form.clockTime() && form.digits(2)))
            return false;
        // The ten counters and the check value.
        for (int field = 0; field < 11; ++field) {
            if (!(form.take(u' ') && form.number()))
                return false;
        }
        return form.atEnd();
    }
    if (line == u"Stretch Alert"_s || line == u"CYCLED"_s || line.startsWith(u"STA"_s))
        return true;
    if (line.size() > 12 && line.startsWith(u"User Action:"_s)) {
        const QStringView action = line.sliced(12).trimmed();
        const qsizetype star = action.indexOf(u'*');
        if (star < 0 || action.first(star).trimmed().isEmpty())
            return false;
        LineForm form(action.sliced(star + 1));
        form.blanks();
        return form.digits(6) && !form.atEnd() && LineForm(form.rest().sliced(1)).digits(2);
    }
    if (line.size() > 11 && line.startsWith(u"User Entry:"_s)) {
        const QStringView entry = line.sliced(11);
        const qsizetype dashes = entry.indexOf(u"--"_s);
        return dashes >= 0 && !entry.first(dashes).trimmed().isEmpty() &&
               !entry.sliced(dashes + 2).trimmed().isEmpty();
    }
    if (line.size() > 11 && line.startsWith(u"User Notes:"_s))
        return !line.sliced(11).trimmed().isEmpty();
    if (line.size() > 20 && (line.startsWith(u"Mouse Warning"_s) || line.startsWith(u"Keyboard Warning"_s))) {
        const qsizetype level = line.indexOf(u"level"_s);
        if (level < 0)
            return false;
        LineForm form(line.sliced(level + 5));
        form.blanks();
        return form.digits(1);
    }
    return false;
}

int logWarningLevel(QStringView line)
{
    const qsizetype at = line.indexOf(u"level");
    const QStringView rest = at >= 0 ? line.mid(at + 5) : line.mid(4);
    return wholeNumber(rest).value_or(0);
}

Status logThere(const QString& path)
{
    // Only what stands at the name is looked at: a named pipe there is never opened here.
    const NameLook look = lookAtName(path);
    if (look.nothing() || look.error == ENOTDIR)
        return Status::failure(u"%1: the log is not there."_s.arg(path));
    if (look.file())
        return {};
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
    const Expected<QByteArray> bytes = readTextBounded(opened.fd, resolved, DayLogBound, nul, nullptr, &marks);
    ::close(opened.fd);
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
        number += int(reader.skipEmptyLines());
        if (!reader.next(line))
            break;
        if (isLogLineRead(kind, line, reader))
            visit(number, line);
        ++number;
    }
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
    TextLineReader reader(log.release(), log.path, DayLogBound);
    return visitLines(reader, kind, visit);
}

AlertDay parseAlertLines(const QStringList& lines)
{
    AlertParser parser;
    for (int i = 0; i < lines.size(); ++i)
        parser.line(i + 1, lines[i]);
    parser.finish();
    return std::move(parser.day);
}

AlertDay parseAlertText(const QByteArray& text, const NulMarks& marks)
{
    AlertParser parser;
    visitDayLogLines(text, marks, DayLogKind::Alert,
                     [&parser](int number, const QString& line) { parser.line(number, line); });
    parser.finish();
    return std::move(parser.day);
}

Expected<AlertDay> ParseAlertLog(const QString& path)
{
    AlertParser parser;
    if (const Status read = visitLogLines(path, DayLogKind::Alert,
                                          [&parser](int number, const QString& line) { parser.line(number, line); });
        !read)
        return read;
    parser.finish();
    return std::move(parser.day);
}

} // namespace qv
