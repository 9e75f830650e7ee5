#pragma once

#include "GroupReportRequest.h"
#include "common/HistoryGroupQueries.h"

#include <QList>
#include <QString>
#include <optional>

namespace pellaxis {

// The database day (yyyymmdd) of a "yy-mm-dd" date text: years 70 to 99 are 19yy, 00 to 69
// 20yy. nullopt for any other text or a day that does not exist.
std::optional<int> databaseDay(const QString& yymmdd);

// Which report reads the definition grid.
enum class GroupReportKind
{
    Activity,   // spreadData
    TimeSeries, // spreadTime
};

// One report column: a definition column whose data item is known (and, in a time series,
// whose group is named). Headings, values, formats and graph sets all follow these columns.
struct ReportColumn
{
    int gridColumn = 0;   // 1 to 20
    int viewerColumn = 0; // 4 onwards, in the order of the report columns
    QString itemName;     // row 1 text, for messages
    qv::GroupColumnQuery query;
    QString filterOperator; // row 10 text, trimmed; empty: none
    QString filterOperand;  // row 11 text, trimmed
    QString legend;         // row 20
    bool totals = false;    // rows 23 to 25 exactly "Yes"
    bool averages = false;
    bool count = false;
    int decimals = 0;       // row 21 holds ".": 2
    bool thousands = false; // row 21 holds ","
    double width = 0;       // row 22 when a number above 0
    QString group;          // row 4 of a time series
    QList<int> days;        // a time series' days from its date choices

    // Names the column in messages.
    QString title() const;
};

struct ReportColumns
{
    QList<ReportColumn> columns;
    int sortColumn = 2; // viewer column of the sort key: the names unless a column says "Up"/"Down"
    bool descending = false;
    QStringList warnings; // columns left out or built without a bound
    qv::Status status;    // a column whose data item cannot be read: the build stops

    bool anyTotals() const;
    bool anyAverages() const;
    bool anyCount() const;
    // Whether any column carries an operator or an operand.
    bool hasFilters() const;
};

// Reads the report columns of the definition grid. A column with a data item that the
// dictionary does not hold, a time-series column without group or without data item, a date
// that is not "yy-mm-dd" and, in a time series, a filter whose operator is not in the list or
// whose operand is not a number are left out and named in the warnings. Hour bounds come from
// the hour choices' positions and apply to hour rows only: a day-total column is built without
// them and named. An expression or qualifier outside AlertSystem's columns fails the read.
ReportColumns readReportColumns(const GroupReportRequest& request, GroupReportKind kind);

} // namespace pellaxis
