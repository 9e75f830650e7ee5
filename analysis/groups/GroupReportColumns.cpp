/*
 * Turns a group report request's definition cells into the report columns the builders query,
 * adding a warning for each column left out. A column is kept only when its data-item position
 * names a dictionary entry. An expression or qualifier that does not map to AlertSystem fails the
 * whole read. Kept columns take consecutive viewer columns from 4 in grid order, and the sort
 * column follows the same numbering. The file also converts "yy-mm-dd" texts to yyyymmdd database
 * days and tells whether any column asks for each summary row or a filter.
 */
#include "GroupReportColumns.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

using Row = int;
// Definition grid rows, counted from 1 as cells.text takes them.
constexpr Row DataItemRow = 1, PeriodRow = 2, FunctionRow = 3, GroupRow = 4, SortRow = 5, DateFromRow = 8,
              DateToRow = 9, FilterTypeRow = 10, FilterValueRow = 11, LegendRow = 20, FormatRow = 21,
              WidthRow = 22, TotalsRow = 23, AveragesRow = 24, CountRow = 25;
// An hour choice position outside 0 to 23 means no bound.
constexpr int HourChoices = 24;

// A column that cannot be read as asked: left out, with the reason.
QString leftOut(int gridColumn, const QString& item, const QString& why)
{
    // For example, column 3 with item " Calls " gives Column 3 ("Calls") is left out: …, and a
    // blank item drops the quoted part.
    const QString name = item.trimmed().isEmpty() ? QString() : u" (\"%1\")"_s.arg(item.trimmed());
    return u"Column %1%2 is left out: %3."_s.arg(gridColumn).arg(name, why);
}

} // namespace

std::optional<int> databaseDay(const QString& yymmdd)
{
    // The pattern is anchored, so after trimming the whole text must be exactly two digits, dash,
    // two digits, dash, two digits.
    static const QRegularExpression form(u"^(\\d\\d)-(\\d\\d)-(\\d\\d)$"_s);
    const auto match = form.match(yymmdd.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int yy = match.captured(1).toInt();
    // The pivot is at 70: "69-12-31" is 2069 and "70-01-01" is 1970.
    const int year = (yy >= 70 ? 1900 : 2000) + yy;
    const QDate day(year, match.captured(2).toInt(), match.captured(3).toInt());
    // Days that do not exist, such as "23-02-30", are rejected here.
    if (!day.isValid())
        return std::nullopt;
    // For example, "24-03-05" gives 20240305.
    return year * 10000 + day.month() * 100 + day.day();
}

QString ReportColumn::title() const
{
    return itemName.trimmed().isEmpty() ? u"column %1"_s.arg(gridColumn)
                                        : u"column %1 (\"%2\")"_s.arg(gridColumn).arg(itemName.trimmed());
}

bool ReportColumns::anyTotals() const
{
    // On an empty column list this and the checks below are false.
    return std::any_of(columns.begin(), columns.end(), [](const ReportColumn& c) { return c.totals; });
}

bool ReportColumns::anyAverages() const
{
    return std::any_of(columns.begin(), columns.end(), [](const ReportColumn& c) { return c.averages; });
}

bool ReportColumns::anyCount() const
{
    return std::any_of(columns.begin(), columns.end(), [](const ReportColumn& c) { return c.count; });
}

bool ReportColumns::hasFilters() const
{
    return std::any_of(columns.begin(), columns.end(), [](const ReportColumn& c) {
        // A column with only an operand still counts as filtered.
        return !c.filterOperator.isEmpty() || !c.filterOperand.isEmpty();
    });
}

ReportColumns readReportColumns(const GroupReportRequest& request, GroupReportKind kind)
{
    const bool series = kind == GroupReportKind::TimeSeries;
    ReportColumns result;
    for (int c = 1; c <= GroupReportRequest::Columns; ++c) {
        const DefinitionColumnCells& cells = request.columns[size_t(c - 1)];
        const QString item = cells.text(DataItemRow);
        const int k = cells.itemPosition;
        // A position of 0 or below means no item was chosen; a blank item text also makes the
        // column unknown, whatever its position.
        const bool itemKnown = k > 0 && k <= request.dictionary.size() && !item.trimmed().isEmpty();
        const QString group = cells.text(GroupRow).trimmed();
        if (!itemKnown) {
            // A fully blank column is skipped silently, except for a time-series column that names
            // a group.
            if (!item.trimmed().isEmpty() || k > 0)
                result.warnings << leftOut(c, item, u"its data item is not in the data-item dictionary"_s);
            else if (series && !group.isEmpty())
                result.warnings << leftOut(c, item,
                                           u"it names the group \"%1\" but no data item"_s.arg(group));
            continue;
        }
        if (series && group.isEmpty()) {
            result.warnings << leftOut(c, item, u"it names no group"_s);
            continue;
        }

        ReportColumn col;
        col.gridColumn = c;
        col.itemName = item;
        col.group = group;
        // Positions count from 1.
        const DataItem& record = request.dictionary[k - 1];
        col.query.expression = record.expression;
        col.query.qualifier = record.qualifier.trimmed();
        // This stops the whole read, not just the column: status is set and the columns kept so
        // far are returned.
        if (auto sql = qv::alertExpressionSql(col.query.expression); !sql) {
            result.status =
                qv::Status::failure(u"The report cannot be built: %1: %2"_s.arg(col.title(), sql.error()));
            return result;
        }
        if (!col.query.qualifier.isEmpty() && !qv::alertSystemColumn(col.query.qualifier)) {
            result.status = qv::Status::failure(
                u"The report cannot be built: %1: its qualifier \"%2\" is not a column of AlertSystem."_s.arg(
                    col.title(), col.query.qualifier));
            return result;
        }

        if (!series) {
            // Only the activity report reads a function and a period; time-series columns keep the
            // query's defaults.
            const auto function = qv::groupFunction(cells.text(FunctionRow));
            if (!function) {
                result.warnings << leftOut(
                    c, item,
                    u"the function \"%1\" is none of Sum, Avg, Min, Max, StDev, Var"_s.arg(
                        cells.text(FunctionRow).trimmed()));
                continue;
            }
            col.query.function = *function;
            // Only the exact text "Hourly" (after trimming) reads hour rows; any other period
            // reads day totals.
            col.query.hourly = cells.text(PeriodRow).trimmed() == u"Hourly"_s;
        }

        // Dates: each bound from its own "yy-mm-dd" text.
        bool datesOk = true;
        // Each bound is independent, and an empty text leaves it unset. The first bad date leaves
        // out the column and skips the other bound.
        for (const auto& [row, bound] :
             {std::pair{DateFromRow, &col.query.dateFrom}, {DateToRow, &col.query.dateTo}}) {
            const QString text = cells.text(row).trimmed();
            if (text.isEmpty())
                continue;
            *bound = databaseDay(text);
            if (!*bound) {
                result.warnings << leftOut(c, item,
                                           u"the date \"%1\" is not a date of the form yy-mm-dd"_s.arg(text));
                datesOk = false;
                break;
            }
        }
        if (!datesOk)
            continue;

        // Hours: From position i keeps the hour indexes above i, To position j those up to j + 1.
        const bool fromSet = cells.fromHourPosition >= 0 && cells.fromHourPosition < HourChoices;
        const bool toSet = cells.toHourPosition >= 0 && cells.toHourPosition < HourChoices;
        if (fromSet || toSet) {
            if (col.query.hourly) {
                if (fromSet)
                    col.query.hourAbove = cells.fromHourPosition;
                if (toSet)
                    col.query.hourUpTo = cells.toHourPosition + 1;
            } else {
                // The column is still kept; only the bounds are dropped.
                result.warnings
                    << u"Column %1 reads day totals, which have no hours: its time bounds are not applied."_s
                           .arg(c);
            }
        }

        col.filterOperator = cells.text(FilterTypeRow).trimmed();
        col.filterOperand = cells.text(FilterValueRow).trimmed();
        // In the activity report the column is kept with its unknown operator, and only a warning
        // is added.
        if (!series && !col.filterOperator.isEmpty() && !qv::filterOperator(col.filterOperator))
            result.warnings
                << u"Column %1: the filter type \"%2\" is none of < <= = > >= <>, so no member passes it."_s
                       .arg(c)
                       .arg(col.filterOperator);
        // In a time series the filter is checked only when both operator and operand are given; a
        // bad one then leaves the column out.
        if (series && !col.filterOperator.isEmpty() && !col.filterOperand.isEmpty()) {
            bool numeric = false;
            // Only the success flag is used; the number itself is discarded.
            col.filterOperand.toDouble(&numeric);
            if (!qv::filterOperator(col.filterOperator)) {
                result.warnings << leftOut(
                    c, item, u"the filter type \"%1\" is none of < <= = > >= <>"_s.arg(col.filterOperator));
                continue;
            }
            if (!numeric) {
                result.warnings << leftOut(
                    c, item, u"the filter value \"%1\" is not a number"_s.arg(col.filterOperand));
                continue;
            }
        }

        col.legend = cells.text(LegendRow);
        // Only the exact text "Yes" counts; "yes" or " Yes" count as no.
        col.totals = cells.text(TotalsRow) == u"Yes"_s;
        col.averages = cells.text(AveragesRow) == u"Yes"_s;
        col.count = cells.text(CountRow) == u"Yes"_s;
        const QString format = cells.text(FormatRow);
        col.thousands = format.contains(u',');
        // For example, "#,##0.0" gives thousands separators and 2 decimals.
        col.decimals = format.contains(u'.') ? 2 : 0;
        bool widthOk = false;
        const double width = cells.text(WidthRow).trimmed().toDouble(&widthOk);
        // A non-numeric, zero or negative width gives 0.
        col.width = widthOk && width > 0 ? width : 0;

        if (series) {
            const int f = cells.dateFromPosition;
            const int t = cells.dateToPosition;
            // The days are the slice of date choices from the From position to the To position,
            // inclusive: positions 2 and 4 give three days. Reversed or out-of-range positions
            // leave the column without days.
            if (f >= 0 && t >= f && t < request.allDbDates.size())
                col.days = request.allDbDates.mid(f, t - f + 1);
        } else {
            const QString sort = cells.text(SortRow).trimmed();
            if (!sort.isEmpty()) {
                // This is the viewer column this column is about to get. A later column with sort
                // text overrides an earlier one.
                result.sortColumn = 4 + int(result.columns.size());
                // Any sort text other than "Down" sorts ascending.
                result.descending = sort == u"Down"_s;
            }
        }
        // The number is taken from the count before appending, so kept columns get 4, 5, 6… with
        // no gaps for the grid columns left out.
        col.viewerColumn = 4 + int(result.columns.size());
        result.columns.append(col);
    }
    return result;
}

} // namespace pellaxis
