/*
 * Builds and runs the SQL that group reports read from the AlertSystem table. It turns a data
 * item's expression into checked SQL and maps function names to aggregates. It registers STDEV and
 * VAR as sample aggregates on the SQLite connection, and reads per-member column values and
 * per-day series sums. Member lists are bound as one JSON text that json_each reads back.
 * groupColumnValues registers the aggregates, then calls readGroupColumns for the day-total rows
 * and for the hour rows. Each of those two passes keeps one prepared statement and reuses it while
 * its SQL text stays the same.
 */
#include "HistoryGroupQueries.h"
#include "QueryRows.h"

#include "HistoryDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Built once on first use; the keys are upper case, so groupFunction upper-cases the cell's text
// before looking it up.
const QHash<QString, GroupFunction>& functionNames()
{
    static const QHash<QString, GroupFunction> names = {
        {u"SUM"_s, GroupFunction::Sum}, {u"AVG"_s, GroupFunction::Avg},     {u"MIN"_s, GroupFunction::Min},
        {u"MAX"_s, GroupFunction::Max}, {u"STDEV"_s, GroupFunction::StDev}, {u"VAR"_s, GroupFunction::Var},
    };
    return names;
}

// The SQL name of each function; STDEV and VAR only resolve on a connection after
// registerSampleAggregates has run on it.
QString functionSql(GroupFunction function)
{
    switch (function) {
    case GroupFunction::Sum:
        return u"SUM"_s;
    case GroupFunction::Avg:
        return u"AVG"_s;
    case GroupFunction::Min:
        return u"MIN"_s;
    case GroupFunction::Max:
        return u"MAX"_s;
    case GroupFunction::StDev:
        return u"STDEV"_s;
    case GroupFunction::Var:
        return u"VAR"_s;
    }
    // Reached only for a value outside the enumerators, which the switch does not cover.
    return u"SUM"_s;
}

// Sample variance over the non-null values, kept by Welford's steps.
struct SampleState
{
    qint64 n = 0;
    double mean = 0;
    double m2 = 0;
};

// Welford's update for one value: for 2 then 4, the first step gives n=1, mean=2, m2=0; the second
// gives delta=2, mean=3, m2=2*(4-3)=2, so VAR is 2/1=2 and STDEV is sqrt(2).
void sampleStep(sqlite3_context* context, int, sqlite3_value** values)
{
    // The first call allocates the zeroed state for the group; a null state or a NULL value leaves
    // the state unchanged.
    auto* state = static_cast<SampleState*>(sqlite3_aggregate_context(context, sizeof(SampleState)));
    if (!state || sqlite3_value_type(values[0]) == SQLITE_NULL)
        return;
    const double x = sqlite3_value_double(values[0]);
    ++state->n;
    const double delta = x - state->mean;
    state->mean += delta / double(state->n);
    state->m2 += delta * (x - state->mean);
}

template <bool Root> void sampleFinal(sqlite3_context* context)
{
    // With size 0 no state is allocated, so a group whose step never ran gets a null state and the
    // result is NULL.
    auto* state = static_cast<SampleState*>(sqlite3_aggregate_context(context, 0));
    if (!state || state->n < 2) {
        sqlite3_result_null(context);
        return;
    }
    // Divides by n-1 (sample variance); Root picks the square root for STDEV.
    const double variance = state->m2 / double(state->n - 1);
    sqlite3_result_double(context, Root ? std::sqrt(variance) : variance);
}

// The members as a JSON array of numbers, bound as one text and read back by json_each.
QString memberArray(const QList<int>& userNums)
{
    // The list {3, 7} becomes "[3,7]"; an empty list gives "[]", so the IN matches no row.
    QJsonArray array;
    for (int n : userNums)
        array.append(n);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The checked SQL of a column's expression and qualifier.
struct CheckedItem
{
    QString expression;
    QString qualifier;
};

// The qualifier is trimmed first, and a blank one means no qualifier; otherwise it must name an
// AlertSystem column, and the checked item holds the table's own spelling.
Expected<CheckedItem> checkItem(const QString& expression, const QString& qualifier)
{
    auto sql = alertExpressionSql(expression);
    if (!sql)
        return sql.status();
    CheckedItem item{*sql, {}};
    if (!qualifier.trimmed().isEmpty()) {
        const auto column = alertSystemColumn(qualifier.trimmed());
        if (!column)
            return Expected<CheckedItem>::failure(
                u"The qualifier \"%1\" is not a column of AlertSystem."_s.arg(qualifier.trimmed()));
        item.qualifier = *column;
    }
    return item;
}

} // namespace

// For example " avg " becomes "AVG" and then Avg; a blank cell is Sum; any other name gives
// nullopt.
std::optional<GroupFunction> groupFunction(const QString& text)
{
    const QString name = text.trimmed().toUpper();
    if (name.isEmpty())
        return GroupFunction::Sum;
    const auto it = functionNames().constFind(name);
    if (it == functionNames().constEnd())
        return std::nullopt;
    return *it;
}

// Searches the fields of the AlertSystem table definition; the match ignores case but returns the
// field's own name, so the SQL always carries the table's spelling.
std::optional<QString> alertSystemColumn(const QString& name)
{
    for (const HistoryTable& table : historyTables()) {
        if (table.name != u"AlertSystem"_s)
            continue;
        for (const FieldDef& field : table.fields) {
            if (field.name.compare(name, Qt::CaseInsensitive) == 0)
                return field.name;
        }
    }
    return std::nullopt;
}

// A one-pass tokenizer that rebuilds the expression as SQL. It tracks the parenthesis depth and
// whether the last token ended an operand, so two operands in a row, "*" or "/" with nothing
// before it, and ")" with nothing open are refused. For a column X, "X/2" becomes "(X * 1.0 / 2)".
Expected<QString> alertExpressionSql(const QString& expression)
{
    const auto fault = [&expression](const QString& what) {
        return Expected<QString>::failure(
            u"The data item's expression \"%1\" cannot be read: %2."_s.arg(expression, what));
    };
    QString sql;
    int depth = 0;
    bool operandLast = false; // the last token ends an operand (a name, number or ")")
    const qsizetype n = expression.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = expression[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            // A word runs over letters, digits and underscores; it must name a column and may not
            // directly follow a number, a name or ")", as in "X Y".
            while (j < n && (expression[j].isLetterOrNumber() || expression[j] == u'_'))
                ++j;
            const QString word = expression.mid(i, j - i);
            const auto column = alertSystemColumn(word);
            if (!column || operandLast)
                return fault(u"\"%1\" is not a column of AlertSystem in its place"_s.arg(word));
            sql += *column;
            operandLast = true;
            i = j;
            continue;
        }
        if (c.isDigit() || c == u'.') {
            qsizetype j = i;
            while (j < n && (expression[j].isDigit() || expression[j] == u'.'))
                ++j;
            const QString number = expression.mid(i, j - i);
            bool ok = false;
            number.toDouble(&ok);
            if (!ok || operandLast || number.count(u'.') > 1)
                return fault(u"\"%1\" is not a number in its place"_s.arg(number));
            sql += number;
            operandLast = true;
            i = j;
            continue;
        }
        switch (c.unicode()) {
        case u'(':
            if (operandLast)
                return fault(u"\"(\" follows a value"_s);
            ++depth;
            sql += u'(';
            break;
        case u')':
            if (!operandLast || depth == 0)
                return fault(u"\")\" is out of place"_s);
            --depth;
            sql += u')';
            break;
        // No operand check here, so a leading sign or two signs in a row pass; the blanks around
        // each sign keep "X--1" from becoming the SQL comment marker "--".
        case u'+':
        case u'-':
            // A sign before a value, or an operator after one.
            sql += u' ' + QString(c) + u' ';
            operandLast = false;
            break;
        // With real division, 7/2 gives 3.5 where integer division would give 3.
        case u'*':
        case u'/':
            if (!operandLast)
                return fault(u"\"%1\" follows no value"_s.arg(c));
            // Jet divides as real numbers; so does this, whatever the operands' types.
            sql += c == u'*' ? u" * "_s : u" * 1.0 / "_s;
            operandLast = false;
            break;
        default:
            return fault(u"the character \"%1\" is not allowed"_s.arg(c));
        }
        // The parentheses update operandLast after the switch, because their cases test its value
        // from before this token.
        if (c == u')')
            operandLast = true;
        else if (c == u'(')
            operandLast = false;
        ++i;
    }
    // An expression of blanks alone leaves sql empty.
    if (sql.trimmed().isEmpty())
        return fault(u"it is empty"_s);
    if (depth != 0)
        return fault(u"a \"(\" is not closed"_s);
    if (!operandLast)
        return fault(u"it ends without a value"_s);
    // The outer parentheses keep the expression one operand when it is placed inside SUM(...) or
    // before a comparison such as "> ?".
    return QString(u'(' + sql.trimmed() + u')');
}

Status registerSampleAggregates(const QSqlDatabase& connection)
{
    // The driver's handle is a QVariant; its type name "sqlite3*" confirms an SQLite connection
    // before the cast.
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return Status::failure(u"The database connection is not an SQLite connection."_s);
    // The QVariant stores the sqlite3 pointer itself, so constData points at that pointer.
    return registerSampleAggregates(*static_cast<sqlite3* const*>(handle.constData()));
}

Status registerSampleAggregates(sqlite3* db)
{
    if (!db)
        return Status::failure(u"The database connection is not open."_s);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Both aggregates share sampleStep and differ only in the final step: STDEV takes the square
    // root, VAR does not.
    if (sqlite3_create_function_v2(db, "STDEV", 1, flags, nullptr, nullptr, sampleStep, sampleFinal<true>,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "VAR", 1, flags, nullptr, nullptr, sampleStep, sampleFinal<false>,
                                   nullptr) != SQLITE_OK)
        return Status::failure(u"STDEV and VAR could not be added to the database connection: %1"_s.arg(
            QString::fromUtf8(sqlite3_errmsg(db))));
    return {};
}

std::optional<QString> filterOperator(const QString& text)
{
    // An exact match after trimming, so "=>" or "==" is refused; the result is pasted into SQL
    // text, so only these six may come back.
    static const QStringList operators = {u"<"_s, u"<="_s, u"="_s, u">"_s, u">="_s, u"<>"_s};
    const QString op = text.trimmed();
    if (operators.contains(op))
        return op;
    return std::nullopt;
}

// --- HistoryReader: the group analyses' queries ---

Status HistoryReader::sampleAggregates()
{
    // Registered once per reader; the flag is set only after success, so a failed registration is
    // tried again on the next call.
    if (m_sampleAggregates)
        return {};
    if (Status added = registerSampleAggregates(m_db.connection()); !added)
        return added;
    m_sampleAggregates = true;
    return {};
}

Expected<QList<int>> HistoryReader::allDays()
{
    if (!m_allDays) {
        // With the index of the days, each day is found from the one before it by one step
        // down the index, so the list costs one step a day, not a read of every row. A file
        // without it (made before it was added) is read whole.
        const auto indexed =
            m_db.value(u"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"_s,
                       {u"AlertSystem_Data_Date_Ix"_s});
        if (!indexed)
            return indexed.status();
        // The recursive query starts at the lowest date and steps to the next higher one until
        // none is left: for dates 5 and 9 it yields 5, 9, then NULL, which ends it and is filtered
        // out. Both forms return the days in ascending order.
        const QString sql =
            indexed->toInt() > 0
                ? u"WITH RECURSIVE Day(d) AS (SELECT min(Data_Date) FROM AlertSystem UNION ALL "
                  u"SELECT (SELECT min(Data_Date) FROM AlertSystem WHERE Data_Date > d) FROM Day "
                  u"WHERE d IS NOT NULL) SELECT d FROM Day WHERE d IS NOT NULL"_s
                : u"SELECT DISTINCT Data_Date FROM AlertSystem WHERE Data_Date IS NOT NULL ORDER BY Data_Date"_s;
        // The statement is prepared once and kept in m_allDays for later calls.
        if (Status ready = prepared(m_allDays, sql); !ready)
            return ready;
    }
    QSqlQuery& q = *m_allDays;
    if (DbStatus ran = Database::run(q); !ran)
        return Status(ran);
    QList<int> days;
    if (const DbStatus read = readRows(q, [&](const QSqlQuery& row) { days.append(row.value(0).toInt()); });
        !read)
        return Status(read);
    return days;
}

Expected<GroupColumnValues> HistoryReader::groupColumnValues(const QList<int>& userNums,
                                                             const QList<GroupColumnQuery>& columns)
{
    if (Status ready = sampleAggregates(); !ready)
        return ready;
    // The day-total columns and the hourly ones are read apart: the day totals through their
    // own index, which holds every counter, so that they never read the hour rows; the hour
    // rows in a second pass over the members' rows.
    GroupColumnValues values;
    // The day-total pass runs first, then the hourly pass; a pass with no columns of its kind is
    // skipped.
    for (const bool hourly : {false, true}) {
        QList<int> positions;
        for (int k = 0; k < columns.size(); ++k) {
            if (columns[k].hourly == hourly)
                positions << k;
        }
        if (positions.isEmpty())
            continue;
        // Both passes fill the same values, each into its own column positions.
        if (Status read = readGroupColumns(userNums, columns, positions, hourly, values); !read)
            return read;
    }
    return values;
}

Status HistoryReader::readGroupColumns(const QList<int>& userNums, const QList<GroupColumnQuery>& columns,
                                       const QList<int>& positions, bool hourly, GroupColumnValues& values)
{
    // Rows outside the windows of every column are left out before the CASEs: the widest hour
    // and date bounds that all columns share.
    const auto widest = [&](std::optional<int> GroupColumnQuery::*bound, bool lowest) {
        // A column without the bound means no bound is shared, so the lambda returns nullopt. With
        // hourAbove 3 and 5 the lowest (3) is kept; with hourUpTo 10 and 20 the highest (20) is
        // kept.
        std::optional<int> widestBound;
        for (int k : positions) {
            const std::optional<int> b = columns[k].*bound;
            if (!b)
                return std::optional<int>();
            widestBound = !widestBound ? *b
                          : lowest     ? std::min(*widestBound, *b)
                                       : std::max(*widestBound, *b);
        }
        return widestBound;
    };
    // The lower bounds take the lowest value and the upper bounds the highest, so the WHERE clause
    // keeps every row that any column needs.
    const std::optional<int> hourAbove = widest(&GroupColumnQuery::hourAbove, true);
    const std::optional<int> hourUpTo = widest(&GroupColumnQuery::hourUpTo, false);
    const std::optional<int> dateFrom = widest(&GroupColumnQuery::dateFrom, true);
    const std::optional<int> dateTo = widest(&GroupColumnQuery::dateTo, false);

    // One aggregate per column over the rows in its windows (CASE leaves the others out), and a
    // count of those rows beside it, so that "no row" stays apart from a null aggregate. A bound
    // that the statement's own holds already is left out of the CASE.
    QStringList selected{u"User_Num"_s};
    QVariantList params;
    for (int k : positions) {
        const GroupColumnQuery& column = columns[k];
        auto item = checkItem(column.expression, column.qualifier);
        if (!item)
            return item.status();
        QStringList condition;
        QVariantList bound;
        const auto add = [&](const std::optional<int>& own, const std::optional<int>& shared,
                             const QString& term, const QVariant& value) {
            // A bound equal to the shared one is already in the WHERE clause; a lone column always
            // matches it, so its CASE needs no bound.
            if (own && own != shared) {
                condition << term;
                bound << value;
            }
        };
        add(column.hourAbove, hourAbove, u"Data_Hour > ?"_s, dataHour(column.hourAbove.value_or(0)));
        add(column.hourUpTo, hourUpTo, u"Data_Hour <= ?"_s, dataHour(column.hourUpTo.value_or(0)));
        add(column.dateFrom, dateFrom, u"Data_Date >= ?"_s, column.dateFrom.value_or(0));
        add(column.dateTo, dateTo, u"Data_Date <= ?"_s, column.dateTo.value_or(0));
        if (!item->qualifier.isEmpty())
            condition << item->qualifier + u" > 0"_s;
        // With no condition of its own, the column counts and aggregates all of the member's rows
        // that pass the WHERE clause.
        if (condition.isEmpty()) {
            selected << u"COUNT(*)"_s << u"%1(%2)"_s.arg(functionSql(column.function), item->expression);
            continue;
        }
        const QString when = condition.join(u" AND "_s);
        // The condition appears twice, once in the COUNT and once in the aggregate, so its
        // parameters are added twice in the same order.
        selected << u"COUNT(CASE WHEN %1 THEN 1 END)"_s.arg(when)
                 << u"%1(CASE WHEN %2 THEN %3 END)"_s.arg(functionSql(column.function), when,
                                                          item->expression);
        params << bound << bound;
    }
    // The parameters follow the placeholder order of the SQL text: the CASE bounds, then the
    // member array, then the shared bounds.
    params << memberArray(userNums);
    QString bounds;
    if (hourAbove) {
        bounds += u" AND Data_Hour > ?"_s;
        params << dataHour(*hourAbove);
    }
    if (hourUpTo) {
        bounds += u" AND Data_Hour <= ?"_s;
        params << dataHour(*hourUpTo);
    }
    if (dateFrom) {
        bounds += u" AND Data_Date >= ?"_s;
        params << *dateFrom;
    }
    if (dateTo) {
        bounds += u" AND Data_Date <= ?"_s;
        params << *dateTo;
    }
    // Data_Hour is compared as text: day-total rows are '00', and every other value is an hour
    // row.
    const QString sql = u"SELECT %1 FROM AlertSystem WHERE User_Num IN (SELECT value FROM json_each(?)) "
                        u"AND Data_Hour %2 '00'%3 GROUP BY User_Num"_s.arg(selected.join(u", "_s),
                                                                           hourly ? u"<>"_s : u"="_s, bounds);
    // Every group of a report asks with the same columns: each statement is prepared once.
    GroupStatement& statement = m_groupStatements[hourly ? 1 : 0];
    // A new SQL text, such as one for other columns, replaces the kept statement; an unchanged one
    // reuses it.
    if (sql != statement.sql) {
        auto prepared = m_db.prepare(sql);
        if (!prepared)
            return prepared.status();
        statement.query = std::move(prepared).value();
        statement.sql = sql;
    }
    QSqlQuery& q = statement.query;
    if (DbStatus ran = Database::run(q, params); !ran)
        return Status(ran);
    return readRows(q, [&](const QSqlQuery& read) {
        // A member's row is created on first use and sized to all columns, so the second pass
        // keeps what the first pass wrote.
        QList<GroupColumnValue>& row = values[read.value(0).toInt()];
        row.resize(columns.size());
        for (int i = 0; i < positions.size(); ++i) {
            // User_Num is at 0, and column i has its row count at 1+2i and its aggregate at 2+2i.
            const bool hasRows = read.value(1 + 2 * i).toLongLong() > 0;
            row[positions[i]] = {hasRows, hasRows ? read.value(2 + 2 * i) : QVariant()};
        }
    });
}

Expected<QHash<int, double>> HistoryReader::seriesDaySums(const QList<int>& userNums,
                                                          const SeriesQuery& series)
{
    auto item = checkItem(series.expression, series.qualifier);
    if (!item)
        return item.status();
    // Only day-total rows are summed, per date, over the members in the JSON array.
    QString sql = u"SELECT Data_Date, SUM(%1) FROM json_each(?) AS Member "
                  u"JOIN AlertSystem ON AlertSystem.User_Num = Member.value WHERE Data_Hour = '00'"_s.arg(
                      item->expression);
    QVariantList params{memberArray(userNums)};
    if (series.dateFrom) {
        sql += u" AND Data_Date >= ?"_s;
        params << *series.dateFrom;
    }
    if (series.dateTo) {
        sql += u" AND Data_Date <= ?"_s;
        params << *series.dateTo;
    }
    if (!series.filterOperator.isEmpty()) {
        const auto op = filterOperator(series.filterOperator);
        if (!op || !series.filterValue)
            return Expected<QHash<int, double>>::failure(
                u"The filter \"%1\" is not an operator with a number."_s.arg(series.filterOperator));
        // The operator comes from the fixed list and the value is bound, so only the checked
        // expression enters the text.
        sql += u" AND %1 %2 ?"_s.arg(item->expression, *op);
        params << *series.filterValue;
    }
    if (!item->qualifier.isEmpty())
        sql += u" AND "_s + item->qualifier + u" > 0"_s;
    sql += u" GROUP BY Data_Date"_s;
    QHash<int, double> sums;
    const DbStatus read = selectRows(m_db, sql, params, [&](const QSqlQuery& q) {
        // A date whose sum is NULL, because every value was null, is left out of the result.
        if (!q.value(1).isNull())
            sums.insert(q.value(0).toInt(), q.value(1).toDouble());
    });
    if (!read)
        return Status(read);
    return sums;
}

} // namespace qv
