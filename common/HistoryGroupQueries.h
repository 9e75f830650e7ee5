#pragma once

#include "Result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class QSqlDatabase;
struct sqlite3;

namespace qv {

// The aggregates a group report column may ask for; an empty "Function" cell means Sum.
enum class GroupFunction
{
    Sum,
    Avg,
    Min,
    Max,
    StDev,
    Var,
};

// The function named by a "Function" cell (letter case ignored, blanks trimmed; empty is Sum);
// nullopt for any other text.
std::optional<GroupFunction> groupFunction(const QString& text);

// The AlertSystem column of that name (letter case ignored) as the table spells it; nullopt
// when the table has no such column.
std::optional<QString> alertSystemColumn(const QString& name);

// The SQL text of a data item's value expression: AlertSystem column names, numbers, the
// operators + - * / and parentheses, nothing else; '/' divides as real numbers. Fails, naming
// the expression and what is wrong in it, for any other character or word, unbalanced
// parentheses or an empty expression.
Expected<QString> alertExpressionSql(const QString& expression);

// Registers STDEV and VAR on an open SQLite connection as sample aggregates: divided by the
// number of values minus 1, NULLs skipped, NULL over fewer than two values.
Status registerSampleAggregates(const QSqlDatabase& connection);
// The same on a connection opened through the SQLite library itself.
Status registerSampleAggregates(sqlite3* db);

// One report column of a group activity report, read on AlertSystem for a set of members.
struct GroupColumnQuery
{
    QString expression; // the data item's value expression (checked by alertExpressionSql)
    QString qualifier;  // an AlertSystem column that must be > 0 for a row to count; empty: none
    GroupFunction function = GroupFunction::Sum;
    bool hourly = false;          // hour rows ("01".."24"); else the day-total rows ("00")
    std::optional<int> hourAbove; // only hour indexes above this one
    std::optional<int> hourUpTo;  // only hour indexes up to this one
    std::optional<int> dateFrom;  // yyyymmdd, first day
    std::optional<int> dateTo;    // yyyymmdd, last day
};

// A member's value in one column: no row in the column's windows (the report shows 0), or the
// aggregate, which is null (an empty cell) where the engine gives none.
struct GroupColumnValue
{
    bool hasRows = false;
    QVariant value;
};

// Per user number, the values of the columns in the order asked.
using GroupColumnValues = QHash<int, QList<GroupColumnValue>>;

// One series of a group time series: the day totals of a data item summed over members.
struct SeriesQuery
{
    QString expression;
    QString qualifier;
    std::optional<int> dateFrom;
    std::optional<int> dateTo;
    QString filterOperator;            // one of < <= = > >= <>, or empty for no filter
    std::optional<double> filterValue; // the operand, with the operator
};

// The operator of a "Filter Type" cell when it is one of < <= = > >= <> (blanks trimmed).
std::optional<QString> filterOperator(const QString& text);

} // namespace qv
