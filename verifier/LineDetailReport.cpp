#include "LineDetailReport.h"

#include "DateWords.h"
#include "common/AlertLog.h"
#include "common/LogFiles.h"
#include "common/report/ReportGrid.h"

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int ColumnCount = 11;
constexpr int FirstLineRow = 7;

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

QString shownLogLine(const QString& line)
{
    if (line.size() <= ShownLineLength)
        return line;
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
    const QStringList& logLines = log.lines;
    ProgressMeter meter(logLines.size(), progress);
    for (qsizetype i = 0; i < logLines.size(); ++i) {
        const QString& line = logLines.at(i);
        meter.advance(1);
        if (!qv::isLogDataLine(line)) {
            if (shown) {
                grid.setText(1, row, u' ' + shownLogLine(line));
                const auto wholeRow = qv::GridBlock{1, row, ColumnCount, row};
                grid.setBold(wholeRow, true);
                grid.setForeground(wholeRow, ReportColour::EventLine);
                ++row;
            }
            continue;
        }
        const double time = qv::logValue(QStringView(line).mid(4, 4));
        shown = from <= time && time <= to;
        if (!shown)
            continue;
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

    grid.setMaxRows(row);
    grid.setForeground({1, 1, ColumnCount, 5}, ReportColour::Heading);
    grid.setColWidth(1, 10);
    grid.setColWidth(3, 50);
    if (anyFailed)
        grid.setForeground(qv::GridBlock::cell(1, 3), ReportColour::Failure);
    return anyFailed;
}

} // namespace vexlor
