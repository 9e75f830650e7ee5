/*
 * Writes the day summary into a report grid: BuildDaySummaryReport sets the head rows, then a
 * DayRows object writes one row per day and closes the layout with finish. DayRows remembers
 * whether any row failed, so the status line in row 3 starts as the ok text and is overwritten
 * once, at the first failure. finish must come after every row.
 */
#include "DaySummaryReport.h"

#include "DayLists.h"
#include "common/report/ReportGrid.h"

namespace vexlor {

namespace {

// Day rows start here, below the head rows 1 to 5.
constexpr int FirstDayRow = 6;

} // namespace

int summaryColumnCount(int dayCount)
{
    // Seven or fewer days keep a fixed 11 columns; 10 days give 14.
    return dayCount <= 7 ? 11 : dayCount + 4;
}

void DayRows::write(int row, const QString& entry, bool failed, bool unreadable)
{
    m_grid.setText(2, row, DayLabel(entry));
    if (!failed) {
        m_grid.setText(3, row, m_texts.verdictGenuine());
        return;
    }
    m_grid.setText(3, row, unreadable ? m_texts.verdictUnreadable() : m_texts.verdictFailed());
    fail({1, row, 3, row});
}

void DayRows::writeUnreadUser(int row, const QString& why)
{
    m_grid.setText(4, row, why);
    fail({1, row, 4, row});
}

void DayRows::fail(const qv::GridBlock& block)
{
    m_grid.setBold(block, true);
    m_grid.setForeground(block, ReportColour::Failure);
    if (!m_anyFailed)
        m_grid.setText(1, 3, m_texts.statusFailed());
    m_anyFailed = true;
}

bool DayRows::finish(int rowCount)
{
    // rowCount is the row after the last one written: three days written from row 6 pass 9.
    m_grid.setMaxRows(rowCount);
    m_grid.setForeground({1, 1, 3, 5}, ReportColour::Heading);
    m_grid.setForeground({1, 3, 2, rowCount}, ReportColour::Heading);
    m_grid.setColWidth(1, 2);
    m_grid.setColWidth(2, 16);
    for (int col = 3; col <= m_grid.maxCols(); ++col)
        m_grid.setColWidth(col, 9);
    if (m_anyFailed)
        m_grid.setForeground(qv::GridBlock::cell(1, 3), ReportColour::Failure);
    return m_anyFailed;
}

bool BuildDaySummaryReport(qv::ReportGrid& grid, const QList<SummaryDay>& days, const ReportHeader& header)
{
    const ReportTexts texts(header.language);
    qv::ReportGrid::Batch batch(grid);
    grid.setMaxCols(summaryColumnCount(int(days.size())));

    grid.setText(1, 1, texts.summaryTitle());
    grid.setText(1, 2, texts.printedLine(header.today, header.userName, header.company));
    grid.setText(3, 4, texts.confirmedHeading());
    grid.setText(1, 3, texts.statusOk());

    DayRows rows(grid, texts);
    int row = FirstDayRow;
    for (const SummaryDay& day : days)
        rows.write(row++, day.entry, day.verdict.failed(), !day.verdict.error.isEmpty());
    return rows.finish(row);
}

} // namespace vexlor
