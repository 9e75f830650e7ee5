#pragma once

#include "LogLoading.h"
#include "ReportTexts.h"

#include <QList>
#include <QString>

namespace qv {
class ReportGrid;
struct GridBlock;
}

namespace vexlor {

// One Selected day of the summary and its verdict.
struct SummaryDay
{
    QString entry;
    DayVerdict verdict;
};

// The column count of the summary and all-users reports: 11 up to seven days, else days + 4.
int summaryColumnCount(int dayCount);

// The day rows the summary and the all-users report share, and their closing layout.
class DayRows
{
public:
    DayRows(qv::ReportGrid& grid, const ReportTexts& texts) : m_grid(grid), m_texts(texts) {}

    // The day's label in column 2 and its verdict in column 3 of row: a failing or unreadable
    // day bold dark red over columns 1 to 3, the first one turning the status line (row 3) to
    // the failure text.
    void write(int row, const QString& entry, bool failed, bool unreadable);
    // A user row whose folder was not read: why in column 4, the row bold dark red over columns
    // 1 to 4, the status line turned as by a failing day.
    void writeUnreadUser(int row, const QString& why);
    // The row count, the navy head rows (columns 1 to 3) and label columns (1 and 2 from row 3),
    // widths 2, 16 and 9 for every further column, and the status dark red after a failure.
    // Returns whether any day failed.
    bool finish(int rowCount);

private:
    // The block bold dark red, and the status line turned at the first failure.
    void fail(const qv::GridBlock& block);

    qv::ReportGrid& m_grid;
    const ReportTexts& m_texts;
    bool m_anyFailed = false;
};

// Writes the day summary into grid: head rows, then from row 6 one row per day with its label and
// verdict ("Cannot read" for a log that could not be read). Returns whether any day failed (the
// window beeps once).
bool BuildDaySummaryReport(qv::ReportGrid& grid, const QList<SummaryDay>& days, const ReportHeader& header);

} // namespace vexlor
