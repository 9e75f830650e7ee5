#include "ActivityReport.h"

#include "LineStarts.h"
#include "LogLists.h"
#include "LogReportFrame.h"
#include "common/AlertLog.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "common/report/ReportGrid.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

constexpr int GridColumns = 20;

// Which bytes of the log decode to a digit (QChar::isDigit): the report looks at a few bytes of
// each of millions of lines, and decoding a line to text only to look at them costs more than the
// rest of its reading. The code page gives one character per byte, so the decoder itself tells
// each byte's class.
struct ByteClasses
{
    bool digit[256];
};

const ByteClasses& byteClasses()
{
    static const ByteClasses classes = [] {
        QByteArray bytes(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        const QString text = qv::decodeWindows1252(bytes);
        ByteClasses c;
        for (int i = 0; i < 256; ++i)
            c.digit[i] = text.at(i).isDigit();
        return c;
    }();
    return classes;
}

// Characters 5 to 8 of a line (its time field), or as many of them as it holds.
QByteArrayView timeField(QByteArrayView line)
{
    return line.size() <= 4 ? QByteArrayView() : line.sliced(4, std::min<qsizetype>(4, line.size() - 4));
}

bool hasTime(QByteArrayView line)
{
    const QByteArrayView time = timeField(line);
    const ByteClasses& classes = byteClasses();
    return time.size() == 4 &&
           std::all_of(time.begin(), time.end(), [&classes](char c) { return classes.digit[uchar(c)]; });
}

// What timeValue gives for a time far outside any day: not an std::optional, which the compiler
// hands back through memory at a cost larger than the rest of the question.
constexpr int NoTime = std::numeric_limits<int>::min();

// A time field holding other than digits, read as Val reads it: rare, and out of line so that the
// common case stays small in the report's loop.
Q_NEVER_INLINE int valOfTime(QByteArrayView field)
{
    const double value = qv::Val(qv::decodeWindows1252(field));
    return std::abs(value) < 1e9 ? int(value) : NoTime;
}

// The value of a line's time field (see activityLineTime), or NoTime: the question the report asks
// of each of millions of lines, inlined in its loop, where the call costs more than the answer.
Q_ALWAYS_INLINE int timeValue(QByteArrayView line)
{
    // Nothing but ASCII digits (four in a time, none in a short line) read as Val reads them,
    // without its general parse: nearly every line holds one or the other.
    const QByteArrayView field = timeField(line);
    int value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return valOfTime(field);
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<int> activityLineTime(QByteArrayView line)
{
    const int value = timeValue(line);
    return value == NoTime ? std::nullopt : std::optional<int>(value);
}

namespace {

// Lines of a file read again by where they begin, through one block of it held at a time: rows
// read in order (a view scrolling either way, a printout, an export, a preview saved) cost one
// read per block, not one per line.
class LinesByStart
{
public:
    // Opens the file at once and keeps it open: a log moved away or archived after the report was
    // built still gives the lines it held.
    explicit LinesByStart(const QString& path) : m_file(path) { open(); }

    // The bytes of the line that begins at start, without its line end (CR or LF): up to the
    // file's end for its last line. Empty when the file cannot be read there.
    QByteArray line(qint64 start)
    {
        if (const std::optional<QByteArray> line = inBlock(start))
            return *line;
        // Not wholly in the block: a block from the line on, twice as large while the line is longer.
        for (qint64 size = BlockSize;; size *= 2) {
            if (!load(start, size))
                return {};
            if (const std::optional<QByteArray> line = inBlock(start))
                return *line;
        }
    }

private:
    static constexpr qint64 BlockSize = 64 * 1024;
    // A block begins this far before the line asked for, so that lines read backwards are
    // mostly found in it too.
    static constexpr qint64 Behind = 16 * 1024;

    std::optional<QByteArray> inBlock(qint64 start) const
    {
        const qint64 at = start - m_blockStart;
        if (!m_loaded || at < 0 || at > m_block.size())
            return std::nullopt;
        const char* begin = m_block.constData() + at;
        const char* end = m_block.constData() + m_block.size();
        const char* found = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        if (found == end && !m_blockAtEnd)
            return std::nullopt;
        return QByteArray(begin, found - begin);
    }

    // Reads size bytes from start, and the bytes before it up to Behind.
    bool load(qint64 start, qint64 size)
    {
        m_loaded = false;
        if (!m_file.isOpen() && !open())
            return false;
        const qint64 from = std::max<qint64>(0, start - Behind);
        const qint64 wanted = start - from + size;
        if (!m_file.seek(from))
            return false;
        m_block = m_file.read(wanted);
        m_blockStart = from;
        // A short read is the file's end, or a failure that leaves the rest unread alike.
        m_blockAtEnd = m_block.size() < wanted;
        m_loaded = true;
        return true;
    }

    bool open() { return m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    QFile m_file;
    QByteArray m_block;
    qint64 m_blockStart = 0;
    bool m_blockAtEnd = false;
    bool m_loaded = false;
};

// The time a line with one shows: its hhmm in the report's time format.
QString shownTime(const DateTexts& dates, QStringView hhmm)
{
    return withoutLeadingZero(dates.formatTime(hhmm.left(2) + u':' + hhmm.mid(2, 2)));
}

// The report's rows, read again from the log when a view, printer or export asks for one: a log
// of millions of lines keeps where each lies, not its text. A line with a time shows its time and
// its activity; a line without one (the user's project or notes) shows whole as the activity.
class ActivityRows final : public qv::GridRowSource
{
public:
    ActivityRows(const QString& path, const DateTexts& dates) : m_lines(path), m_dates(dates) {}

    void add(qint64 start) { m_starts.add(start); }
    int count() const { return m_starts.count(); }

    int columns() const override { return 2; }
    QStringList row(int index) const override
    {
        if (index < 0 || index >= count())
            return {};
        const QByteArray bytes = m_lines.line(m_starts.at(index));
        const QString line = qv::decodeWindows1252(bytes);
        if (!hasTime(bytes))
            return {QString(), line.trimmed()};
        // A day holds at most 1,440 times: each is formatted once, not once per row shown.
        const QString hhmm = line.mid(4, 4);
        auto shown = m_shownTimes.constFind(hhmm);
        if (shown == m_shownTimes.cend())
            shown = m_shownTimes.insert(hhmm, shownTime(m_dates, hhmm));
        return {*shown, line.mid(9).trimmed()};
    }

private:
    mutable LinesByStart m_lines;
    const DateTexts m_dates;
    mutable QHash<QString, QString> m_shownTimes;
    // Where each line begins; its end is the first line end after.
    LineStarts m_starts;
};

} // namespace

qv::Status BuildDetailReportQVT(const LogReportRequest& r, const QString& path, qint64 totalLines,
                                qv::ReportGrid& grid, const BusyReport& busy, QStringList* notices)
{
    // The log is read as the report is built, never held whole.
    if (const qv::Status there = qv::logThere(path); !there)
        return there;
    qv::TextLineReader lines(path);
    if (!lines.status())
        return lines.status();
    const int from = r.fromHour * 100;
    const int to = r.toHour * 100;

    const QString date = LogEntryDateText(r.entry);
    const QString title = r.language.active() ? QString(r.language.text(63, QString()) + u' ' + date)
                                              : QString(u"Application Activity Detail for "_s + date);
    qv::ReportFrameRequest head = logReportFrame(r, GridColumns, title);
    head.frozenCols = 1;
    qv::ReportFrame frame(grid, std::move(head));
    const int headings = frame.head() + 3;
    grid.setText(1, headings, u"  Time"_s);
    grid.setText(2, headings, u"Activity Data"_s);
    frame.request().frozenRows = headings;
    // The head block ends with the headings (row 5 below a logo): the first line stays black.
    frame.request().lastHeadRow = headings;

    // Every line shown is a row of one run, each read again from the log when shown.
    const auto rows = std::make_shared<ActivityRows>(path, r.dates);
    qint64 n = 0;
    QByteArrayView line;
    while (lines.nextBytes(line)) {
        ++n;
        if (n % 5 == 0 && busy.progress) // the bar's value worked out only for a bar
            busy.at(percentOf(n, totalLines));
        const int v = timeValue(line);
        if (v != NoTime && v >= from && v <= to)
            rows->add(lines.lineStart());
    }
    // The rows follow the headings, whatever the grid held below them before.
    if (grid.usedRows() > headings)
        grid.setMaxRows(headings);
    grid.appendRows(1, rows, 0, rows->count());
    const int row = headings + 1 + rows->count();
    if (!lines.status())
        return lines.status();
    // A preview that cannot be written leaves the report on screen as it is.
    if (const qv::Status preview = frame.tail(row + 2); !preview && notices)
        notices->append(preview.error());
    return {};
}

qv::Status GenerateReportQVT(const LogReportRequest& r, qv::ReportGrid& grid, const BusyReport& busy,
                             QStringList* notices)
{
    busy.show(loadingText(r));
    busy.show(buildingText(r));
    const qv::ReportGrid::Batch painting(grid);
    resetLogReportViewer(grid);
    const QString path = qv::resolvePath(r.userFolder + u'/' + LogFileNameFromEntry(r.entry, u"QVT"_s));
    const auto totalLines = qv::countTextLines(path);
    if (!totalLines)
        return totalLines.status();
    busy.at(0);
    if (qv::Status built = BuildDetailReportQVT(r, path, *totalLines, grid, busy, notices); !built)
        return built;
    grid.setActiveCell(1, 4);
    return {};
}

} // namespace pellaxis
