#include "ActivityReport.h"

#include "LogLists.h"
#include "LogReportFrame.h"
#include "UserLogFolder.h"
#include "common/DayLogLines.h"
#include "common/Numbers.h"
#include "common/TextFile.h"
#include "common/TextLines.h"
#include "common/report/ReportGrid.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

constexpr int GridColumns = 20;

// Characters 5 to 8 of a line (its time field), or as many of them as it holds.
QByteArrayView timeField(QByteArrayView line)
{
    return line.size() <= 4 ? QByteArrayView() : line.sliced(4, std::min<qsizetype>(4, line.size() - 4));
}

// Whether a line shows a time: its characters 5 to 8 are digits.
bool hasTime(QStringView line)
{
    const QStringView time = line.size() < 8 ? QStringView() : line.sliced(4, 4);
    return time.size() == 4 && std::all_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); });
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

// The time a line with one shows: its hhmm in the report's time format.
QString shownTime(const DateTexts& dates, QStringView hhmm)
{
    return withoutLeadingZero(dates.formatTime(hhmm.left(2) + u':' + hhmm.mid(2, 2)));
}

// The report's rows, kept as the lines the build read: a view, printer or export gives the rows
// as built, whatever happens to the log afterwards, and a log of millions of lines costs a few
// bytes a line besides their text. A line with a time shows its time and its activity; a line
// without one (the user's project or notes) shows whole as the activity.
class ActivityRows final : public qv::GridRowSource
{
public:
    explicit ActivityRows(const DateTexts& dates) : m_dates(dates) {}

    void add(QByteArrayView line) { m_lines.appendWindows1252(line); }
    int count() const { return m_lines.size(); }

    int columns() const override { return 2; }
    QStringList row(int index) const override
    {
        if (index < 0 || index >= count())
            return {};
        const QStringView line = m_lines.at(index);
        if (!hasTime(line))
            return {QString(), line.trimmed().toString()};
        // A day holds at most 1,440 times: each is formatted once, not once per row shown.
        const QString hhmm = line.sliced(4, 4).toString();
        auto shown = m_shownTimes.constFind(hhmm);
        if (shown == m_shownTimes.cend())
            shown = m_shownTimes.insert(hhmm, shownTime(m_dates, hhmm));
        return {*shown, line.mid(9).trimmed().toString()};
    }

private:
    const DateTexts m_dates;
    mutable QHash<QString, QString> m_shownTimes;
    qv::TextLines m_lines;
};

} // namespace

qv::Status BuildDetailReportQVT(const LogReportRequest& r, qv::OpenedLog& log, qint64 totalLines,
                                qv::ReportGrid& grid, const BusyReport& busy, QStringList* notices)
{
    // The log is read as the report is built, never held whole.
    if (!log.ok())
        return log.status;
    qv::TextLineReader lines(log.release(), log.path, qv::DayLogBound);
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

    // Every line shown is a row of one run, kept as the build read it.
    const auto rows = std::make_shared<ActivityRows>(r.dates);
    qint64 n = 0;
    QByteArrayView line;
    while (lines.nextBytes(line)) {
        ++n;
        if (n % 5 == 0 && busy.progress) // the bar's value worked out only for a bar
            busy.at(percentOf(n, totalLines));
        const int v = timeValue(line);
        if (v != NoTime && v >= from && v <= to && qv::isLogLineRead(qv::DayLogKind::Activity, line, lines))
            rows->add(line);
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
    qv::OpenedLog log = openChosenLog(r, r.entry, qv::ActivityLogExtension);
    if (!log.ok())
        return log.status;
    const auto totalLines = qv::countTextLines(log.fd(), log.path, qv::DayLogBound);
    if (!totalLines)
        return totalLines.status();
    busy.at(0);
    if (qv::Status built = BuildDetailReportQVT(r, log, *totalLines, grid, busy, notices); !built)
        return built;
    grid.setActiveCell(1, 4);
    return {};
}

} // namespace pellaxis
