#include "LineDetailReport.h"

#include "DateWords.h"
#include "common/AlertLog.h"
#include "common/LogFiles.h"
#include "common/report/ReportGrid.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int ColumnCount = 11;
constexpr int FirstLineRow = 7;

// The event lines of a log as the report's rows show them, after a blank: each run of them after a
// shown data line is a run of grid rows over the log's own kept lines, so that a damaged log's
// millions of empty lines cost the report no more than the log already holds.
class EventLines final : public qv::GridLineSource
{
public:
    explicit EventLines(std::shared_ptr<const qv::TextLines> lines) : m_lines(std::move(lines)) {}
    QString line(int index) const override { return u' ' + shownLogLine(m_lines->at(index)); }

private:
    std::shared_ptr<const qv::TextLines> m_lines;
};

} // namespace

void SetLineDetailHeadings(ReportHeadings& headings, int mode, const qv::Language& language)
{
    if (mode != 1)
        return;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            headings[row][col].clear();
    }
    const ReportTexts texts(language);
    headings[3][0] = texts.timeHeading();
    headings[3][1] = texts.validHeading();
    headings[3][2] = texts.contentsHeading();
}

QString shownLogLine(QStringView line)
{
    if (line.size() <= ShownLineLength)
        return line.toString();
    // Said first: the end of so long a text runs past the last column.
    return u"[%1 characters, the first %2 shown] "_s.arg(line.size()).arg(ShownLineLength) +
           line.left(ShownLineLength);
}

bool BuildLineDetailReport(qv::ReportGrid& grid, const DetailLog& log, const LineDetailRequest& request,
                           const LogCheckKey& key, const ProgressFn& progress)
{
    const ReportTexts texts(request.header.language);
    const ReportHeader& header = request.header;
    qv::ReportGrid::Batch batch(grid);
    grid.setMaxCols(ColumnCount);

    grid.setText(1, 1, texts.detailTitle(request.entry.mid(11, 50).trimmed()));
    ReportHeadings headings;
    SetLineDetailHeadings(headings, 1, header.language);
    grid.setText(1, 2, texts.printedLine(header.today, header.userName, header.company));
    grid.setText(1, 3, texts.statusOk());
    for (int heading = 2; heading <= 3; ++heading) {
        for (int col = 0; col < 3; ++col)
            grid.setText(col + 1, heading + 2, headings[heading][col]);
    }

    const double from = request.fromHour * 100;
    const double to = request.toHour * 100;
    bool shown = false;
    bool anyFailed = false;
    int row = FirstLineRow;
    // The event rows written since the last data row: the rows before row, showing the lines from
    // eventsFirst on; they go into the grid as one run before the next row.
    const auto events = std::make_shared<EventLines>(log.lines);
    int eventsFirst = 0;
    int pendingEvents = 0;
    const auto flushEvents = [&] {
        if (pendingEvents == 0)
            return;
        const int first = row - pendingEvents;
        grid.appendLines(1, events, eventsFirst, pendingEvents);
        const auto rows = qv::GridBlock{1, first, ColumnCount, row - 1};
        grid.setBold(rows, true);
        grid.setForeground(rows, ReportColour::EventLine);
        pendingEvents = 0;
    };
    ProgressMeter meter(log.size(), progress);
    for (int i = 0; i < log.size(); ++i) {
        const QStringView line = log.line(i);
        meter.advance(1);
        if (!qv::isLogDataLine(line)) {
            if (shown) {
                if (pendingEvents++ == 0)
                    eventsFirst = i;
                ++row;
            }
            continue;
        }
        const double time = qv::logValue(line.mid(4, 4));
        shown = from <= time && time <= to;
        if (!shown)
            continue;
        flushEvents();
        std::array<QStringView, 12> fields;
        qv::splitAlertFields(line, fields);
        grid.setText(1, row, reportTimeText(fields[1]));
        grid.setText(3, row, shownLogLine(line));
        if (log.beingWritten(i)) {
            grid.setText(3, ++row, lastLineBeingWrittenText());
            ++row;
            continue;
        }
        // The verdict rests on the whole line, however much of it the report shows.
        const bool failed = CheckLogLine(line, key) != 0;
        grid.setText(2, row, failed ? texts.verdictFailed() : texts.verdictGenuine());
        if (failed) {
            const auto verdict = qv::GridBlock::cell(2, row);
            grid.setBold(verdict, true);
            grid.setBackground(verdict, ReportColour::FailedLine);
            if (!anyFailed)
                grid.setText(1, 3, texts.statusFailed());
            anyFailed = true;
        }
        ++row;
    }
    flushEvents();

    grid.setMaxRows(row);
    grid.setForeground({1, 1, ColumnCount, 5}, ReportColour::Heading);
    grid.setColWidth(1, 10);
    grid.setColWidth(3, 50);
    if (anyFailed)
        grid.setForeground(qv::GridBlock::cell(1, 3), ReportColour::Failure);
    return anyFailed;
}

} // namespace vexlor
