#include "ActivityReport.h"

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
#include <deque>
#include <memory>
#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

constexpr int GridColumns = 20;

bool hasTime(QStringView line)
{
    const QStringView time = line.mid(4, 4);
    return time.size() == 4 && std::all_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); });
}

// The value of a line's time field (characters 5 to 8) that the hour window is compared with: its
// whole part as Val reads it, or nothing when it lies far outside any day.
std::optional<int> timeValue(const QString& line)
{
    // Four ASCII digits, as nearly every line holds, read as Val would without its general parse.
    const QStringView field = QStringView(line).mid(4, 4);
    if (field.size() == 4 && std::all_of(field.begin(), field.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::accumulate(field.begin(), field.end(), 0, [](int v, QChar c) { return v * 10 + (c.unicode() - u'0'); });
    const double value = qv::Val(line.mid(4, 4));
    if (!(std::abs(value) < 1e9))
        return std::nullopt;
    return int(value);
}

// The bytes of the line that begins at start in file, without its line end (CR or LF): up to the
// file's end for its last line. Empty when the file cannot be read there.
QByteArray lineAt(QFile& file, qint64 start)
{
    QByteArray line;
    if (!file.seek(start))
        return line;
    // A short read first, as lines are; a long line in ever larger reads.
    for (qint64 chunk = 256;; chunk = std::min<qint64>(chunk * 2, 1 << 20)) {
        const QByteArray bytes = file.read(chunk);
        const auto end = std::find_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
        line.append(QByteArrayView(bytes.begin(), end));
        if (end != bytes.end() || bytes.size() < chunk)
            return line;
    }
}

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
    ActivityRows(const QString& path, const DateTexts& dates) : m_file(path), m_dates(dates) {}

    void add(qint64 start) { m_starts.push_back(start); }
    int count() const { return int(m_starts.size()); }

    int columns() const override { return 2; }
    QStringList row(int index) const override
    {
        if (index < 0 || index >= count() || (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly)))
            return {};
        const QString line = qv::decodeWindows1252(lineAt(m_file, m_starts[size_t(index)]));
        if (!hasTime(line))
            return {QString(), line.trimmed()};
        // A day holds at most 1,440 times: each is formatted once, not once per row shown.
        const QString hhmm = line.mid(4, 4);
        auto shown = m_shownTimes.constFind(hhmm);
        if (shown == m_shownTimes.cend())
            shown = m_shownTimes.insert(hhmm, shownTime(m_dates, hhmm));
        return {*shown, line.mid(9).trimmed()};
    }

private:
    mutable QFile m_file;
    const DateTexts m_dates;
    mutable QHash<QString, QString> m_shownTimes;
    // Where each line begins (its end is the first line end after): a log of millions of lines
    // takes 8 bytes a line. Grows block by block, never copied to a larger array as lines come.
    std::deque<qint64> m_starts;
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
    QString line;
    while (lines.next(line)) {
        ++n;
        if (n % 5 == 0)
            busy.at(percentOf(n, totalLines));
        // An empty line has nothing to show: a damaged log of millions of line ends makes no rows.
        if (QStringView(line).trimmed().isEmpty())
            continue;
        const std::optional<int> v = timeValue(line);
        if (v && *v >= from && *v <= to)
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
