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

// Shown data lines of one verdict as the report's rows: the time, the verdict and the line, made
// from the log's own kept lines when read, so that a log of a million minutes costs the report a
// few bytes a row besides what the log holds.
class DataLines final : public qv::GridRowSource
{
public:
    DataLines(std::shared_ptr<const qv::TextLines> lines, QString verdict)
        : m_lines(std::move(lines)), m_verdict(std::move(verdict))
    {
    }
    int columns() const override { return 3; }
    QStringList row(int index) const override
    {
        const QStringView line = m_lines->at(m_shown[size_t(index)]);
        std::array<QStringView, 12> fields;
        qv::splitAlertFields(line, fields);
        return {reportTimeText(fields[1]), m_verdict, shownLogLine(line)};
    }
    // Adds the kept line at index as the next row; returns its index among the rows.
    int add(int index)
    {
        m_shown.push_back(index);
        return int(m_shown.size()) - 1;
    }

private:
    std::shared_ptr<const qv::TextLines> m_lines;
    QString m_verdict;
    std::vector<int> m_shown;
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
    // Rows go into the grid as runs, each appended after the rows before it: the row above the
    // first line row is made part of the grid, empty.
    grid.setText(1, FirstLineRow - 1, QString());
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
    // The data rows of one verdict written since the last other row, in the same way.
    const auto genuine = std::make_shared<DataLines>(log.lines, texts.verdictGenuine());
    const auto failing = std::make_shared<DataLines>(log.lines, texts.verdictFailed());
    std::shared_ptr<DataLines> dataSource;
    int dataFirst = 0;
    int pendingData = 0;
    const auto flushData = [&] {
        if (pendingData == 0)
            return;
        grid.appendRows(1, dataSource, dataFirst, pendingData);
        if (dataSource == failing) {
            const auto verdicts = qv::GridBlock{2, row - pendingData, 2, row - 1};
            grid.setBold(verdicts, true);
            grid.setBackground(verdicts, ReportColour::FailedLine);
        }
        pendingData = 0;
    };
    ProgressMeter meter(log.size(), progress);
    for (int i = 0; i < log.size(); ++i) {
        const QStringView line = log.line(i);
        meter.advance(1);
        if (!qv::isLogDataLine(line)) {
            if (shown) {
                flushData();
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
        if (log.beingWritten(i)) {
            flushData();
            std::array<QStringView, 12> fields;
            qv::splitAlertFields(line, fields);
            grid.setText(1, row, reportTimeText(fields[1]));
            grid.setText(3, row, shownLogLine(line));
            grid.setText(3, ++row, lastLineBeingWrittenText());
            ++row;
            continue;
        }
        // The verdict rests on the whole line, however much of it the report shows.
        const bool failed = CheckLogLine(line, key) != 0;
        const auto& source = failed ? failing : genuine;
        if (source != dataSource)
            flushData();
        dataSource = source;
        const int index = source->add(i);
        if (pendingData++ == 0)
            dataFirst = index;
        if (failed && !anyFailed)
            grid.setText(1, 3, texts.statusFailed());
        anyFailed = anyFailed || failed;
        ++row;
    }
    flushData();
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
