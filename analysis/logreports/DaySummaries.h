#pragma once

#include "LogReportRequest.h"
#include "common/HistoryDatabase.h"
#include "common/Result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace pellaxis {

// SummaryCounts: 64-bit counters of a summary, by row and item. The comparison style has one
// row per chosen day, then the totals and the averages row (rows 0 to n + 2, items 0 to 16); the
// alert-level style has one row per level (0 to 6, items 0 to 14). Items follow the summary data
// items; the alert-level style numbers them as AlertCounters does.
class SummaryCounts
{
public:
    SummaryCounts() = default;
    SummaryCounts(int rows, int items) : m_items(items), m_cells(size_t(rows) * size_t(items), 0) {}

    int rows() const { return m_items > 0 ? int(m_cells.size() / size_t(m_items)) : 0; }
    int items() const { return m_items; }
    qint64& at(int row, int item) { return m_cells[size_t(row) * size_t(m_items) + size_t(item)]; }
    qint64 at(int row, int item) const { return m_cells[size_t(row) * size_t(m_items) + size_t(item)]; }

private:
    int m_items = 0;
    std::vector<qint64> m_cells;
};

// The shapes of SummaryCounts and SummaryRowTitles the driver makes for each style.
inline constexpr int ComparisonItemSlots = 17;
inline constexpr int LevelRows = 7;
inline constexpr int LevelItemSlots = 15;

// What a summary run measured, read and built: TotalLines, LinesRead, SummaryCounts and
// SummaryRowTitles, and what the user should be told besides the report: days whose totals had
// empty counters and logs with lines passed over (notices), a preview that was not saved.
struct SummaryRun
{
    qint64 totalLines = 0;
    qint64 linesRead = 0;
    SummaryCounts summaryCounts;
    QStringList summaryRowTitles;
    QStringList notices;
    qv::Status preview;
};

// For each entry, the position (from 1) of its day among the user's database days: the first
// UserDbDates equal to the entry's first 8 characters; 0 when the database does not hold it.
QList<int> FindDatabaseDays(const QStringList& entries, const QStringList& userDbDates);

// ReadDaySummaryFromDatabase: one day-total row into row `row` of the comparison counters:
// items 0 to 14 of the summary data items, the level columns summed, item 6 left 0. Returns
// whether a counter was empty (NULL, read as 0).
bool ReadDaySummaryFromDatabase(const qv::DayTotals& totals, SummaryCounts& counts, int row);

// ReadDayLevelsFromDatabase: adds one day-total row to the alert-level counters: the level
// columns at their levels, work minutes, keystrokes, mouse seconds and the three event counters
// at level 0. Error_Keys is not read. Returns whether a counter it reads was empty (read as 0).
bool ReadDayLevelsFromDatabase(const qv::DayTotals& totals, SummaryCounts& counts);

// The day-total rows of the chosen days that the database holds for the user (databaseDays:
// FindDatabaseDays of the chosen days), read from TALYDATA.MDB in netDir, opened read-only once,
// with one statement for all of them: by the entry's position in chosenDays. Nothing is opened
// when no chosen day is a database day. Fails, naming the file, when the database cannot be
// opened or read, or a day key is no date.
qv::Expected<QHash<int, qv::DayTotals>> ReadChosenDayTotals(const LogReportRequest& request,
                                                            const QList<int>& databaseDays);

} // namespace pellaxis
