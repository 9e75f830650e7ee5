#include "ActivityReport.h"

#include "LogLists.h"
#include "LogReportFrame.h"
#include "common/AlertLog.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "common/report/ReportGrid.h"

#include <QFile>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

constexpr int GridColumns = 20;

bool hasTime(QStringView line)
{
    const QStringView time = line.mid(4, 4);
    return time.size() == 4 && std::all_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); });
}

// The lines without a time the report shows, read again from the log when a view, printer or
// export asks for one: a damaged log of millions of such lines keeps where each lies, not its text.
class UntimedLines final : public qv::GridLineSource
{
public:
    explicit UntimedLines(const QString& path) : m_file(path) {}

    void add(qint64 start, qsizetype bytes) { m_lines.push_back({start, bytes}); }
    int count() const { return int(m_lines.size()); }

    QString line(int index) const override
    {
        if (index < 0 || index >= count() || (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly)))
            return {};
        const Place& place = m_lines[size_t(index)];
        if (!m_file.seek(place.start))
            return {};
        return qv::decodeWindows1252(m_file.read(place.bytes)).trimmed();
    }

private:
    struct Place
    {
        qint64 start;
        qsizetype bytes;
    };
    mutable QFile m_file;
    std::vector<Place> m_lines;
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

    int row = headings + 1;
    qint64 n = 0;
    QString line;
    // The lines without a time since the last row with one, appended together.
    const auto untimed = std::make_shared<UntimedLines>(path);
    int firstPending = 0;
    const auto appendPending = [&] {
        const int pending = untimed->count() - firstPending;
        if (pending > 0)
            grid.appendLines(2, untimed, firstPending, pending);
        firstPending = untimed->count();
    };
    while (lines.next(line)) {
        ++n;
        if (n % 5 == 0)
            busy.at(percentOf(n, totalLines));
        // An empty line has nothing to show: a damaged log of millions of line ends makes no rows.
        if (line.trimmed().isEmpty())
            continue;
        const bool timed = hasTime(line);
        const int v = int(qv::Val(line.mid(4, 4)));
        if (v >= from && v <= to) {
            if (timed) {
                appendPending();
                grid.setText(1, row,
                             withoutLeadingZero(r.dates.formatTime(line.mid(4, 2) + u':' + line.mid(6, 2))));
                grid.setText(2, row, line.mid(9).trimmed());
            } else {
                // A line without a time (the user's project or notes) shows whole.
                untimed->add(lines.lineStart(), lines.lineBytes());
            }
            ++row;
        }
    }
    appendPending();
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
