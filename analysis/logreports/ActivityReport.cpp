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

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

constexpr int GridColumns = 20;

bool hasTime(QStringView line)
{
    const QStringView time = line.mid(4, 4);
    return time.size() == 4 && std::all_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); });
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

    void add(qint64 start, qsizetype bytes) { m_lines.push_back({start, bytes}); }
    int count() const { return int(m_lines.size()); }

    int columns() const override { return 2; }
    QStringList row(int index) const override
    {
        if (index < 0 || index >= count() || (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly)))
            return {};
        const Place& place = m_lines[size_t(index)];
        if (!m_file.seek(place.start))
            return {};
        const QString line = qv::decodeWindows1252(m_file.read(place.bytes));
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
    struct Place
    {
        qint64 start;
        qsizetype bytes;
    };
    mutable QFile m_file;
    const DateTexts m_dates;
    mutable QHash<QString, QString> m_shownTimes;
    // Grows block by block: millions of places are never copied to a larger array as they come.
    std::deque<Place> m_lines;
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
        const int v = int(qv::Val(line.mid(4, 4)));
        if (v >= from && v <= to)
            rows->add(lines.lineStart(), lines.lineBytes());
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
