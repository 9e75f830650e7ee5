/*
 * Builds the group activity analysis report. For each chosen group it reads every member's column
 * values from the history database, applies each column's filter, and writes member rows, then
 * Totals, Averages and Count rows, into the grid. It can also fill a graph and write a result
 * group of the members that passed. readGroups loads the group files, and readSlices fetches
 * values 50 users per statement on parallel connections. frequencyClasses sorts the first group's
 * first-column values into classes when a frequency graph is asked for. Every failure goes through
 * stop, which still finishes the report frame and records the status in the outcome.
 */
#include "GroupActivityReport.h"

#include "GroupReportColumns.h"
#include "GroupReportFrame.h"
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/Numbers.h"
#include "common/files/UserFolders.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"

#include <QDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <future>
#include <vector>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// Colour of the rule under each group heading and above each group's first summary row.
const QColor Blue(0, 0, 255);
// Members whose values one statement reads.
constexpr int ReadSlice = 50;

// The threads that read slices at once.
int readThreads()
{
    // Never below one, whatever idealThreadCount reports.
    return std::max(1, QThread::idealThreadCount());
}

// The values of the members from first on, as many slices of them as there are read threads:
// the first slice through this thread's reader, each other on a connection of its own.
qv::Expected<qv::GroupColumnValues> readSlices(qv::HistoryReader& history, const QString& netDir,
                                               const QList<int>& userNums, qsizetype first,
                                               const QList<qv::GroupColumnQuery>& queries)
{
    // Futures for the slices after the first. For example, with first = 0, four threads and 230
    // users, this thread reads users 0–49 and the others read 50–99, 100–149 and 150–199; the
    // remaining 30 wait for the next wave.
    std::vector<std::future<qv::Expected<qv::GroupColumnValues>>> others;
    for (int t = 1; t < readThreads(); ++t) {
        const qsizetype start = first + qsizetype(t) * ReadSlice;
        if (start >= userNums.size())
            break;
        // netDir and queries are taken by reference. Every future is waited on with get() below,
        // before the function returns.
        others.push_back(std::async(std::launch::async,
                                    [&netDir, &queries, slice = userNums.mid(start, ReadSlice)]()
                                        -> qv::Expected<qv::GroupColumnValues> {
                                        // Each extra slice opens its own reader instead of sharing
                                        // this thread's history connection.
                                        auto reader = qv::HistoryReader::open(netDir);
                                        if (!reader)
                                            return reader.status();
                                        return reader.value().groupColumnValues(slice, queries);
                                    }));
    }
    auto values = history.groupColumnValues(userNums.mid(first, ReadSlice), queries);
    // The first failure is kept: this thread's own, otherwise the earliest failing future. Every
    // future is still drained so no thread outlives the call.
    qv::Status failure = values ? qv::Status() : values.status();
    for (auto& other : others) {
        auto more = other.get();
        if (!more && failure)
            failure = more.status();
        else if (more && values)
            values.value().insert(more.value());
    }
    if (!failure)
        return failure;
    return values;
}

struct GroupMembers
{
    QString name;
    QList<qv::GroupMember> members;
};

// The members of every chosen group, in table order; fails naming the group that cannot be read.
qv::Expected<QList<GroupMembers>> readGroups(const QString& netDir, const QStringList& names)
{
    QList<GroupMembers> groups;
    for (const QString& name : names) {
        // Names with a separator or ".." are refused before any path is built, so a group can only
        // be a file of the network folder.
        if (name.contains(u'/') || name.contains(u'\\') || name.contains(u".."_s))
            return qv::Expected<QList<GroupMembers>>::failure(
                u"The group \"%1\" is not a plain file name in the network folder."_s.arg(name));
        auto file =
            qv::GroupFile::open(qv::databasePath(netDir, name + u".grp"_s), qv::Database::Access::ReadOnly);
        if (!file)
            return qv::Expected<QList<GroupMembers>>::failure(
                u"The group \"%1\" could not be read: %2"_s.arg(name, file.error()));
        auto members = file.value().membersInTableOrder();
        if (!members)
            return qv::Expected<QList<GroupMembers>>::failure(
                u"The group \"%1\" could not be read: %2"_s.arg(name, members.error()));
        groups.append({name, std::move(members).value()});
    }
    return groups;
}

// Compares by the operator's text. The six operators are the only ones recognised.
bool passes(double value, const QString& op, double operand)
{
    if (op == u"<"_s)
        return value < operand;
    if (op == u"<="_s)
        return value <= operand;
    if (op == u"="_s)
        return value == operand;
    if (op == u">"_s)
        return value > operand;
    if (op == u">="_s)
        return value >= operand;
    if (op == u"<>"_s)
        return value != operand;
    return false; // an operator outside the list passes nobody
}

// The group accumulators of one report column: double sums, 32-bit counts.
struct Accumulator
{
    double total = 0;
    qint32 count = 0;
};

} // namespace

// The resolution sets the number of classes. A resolution that is not a number in (0, 101) becomes
// 10. The class count is rounded, but the class width uses the unrounded number: "2.5" gives 2
// classes, each a 2.5th of the range. The range is the mean ± 2 sample deviations. Values below it
// fall in class 1, and values at or above its top fall in the last class.
FrequencyClasses frequencyClasses(const QList<double>& values, const QString& resolution)
{
    double typed = qv::Val(resolution);
    if (!(typed > 0 && typed < 101))
        typed = 10;
    const int classes = int(std::nearbyint(typed)); // halves to even
    const qsizetype m = values.size();
    double mean = 0;
    for (double v : values)
        mean += v;
    mean = m > 0 ? mean / double(m) : 0;
    double deviation = 0;
    // One value or none leaves the deviation 0 and so the width 0. Every value then passes the
    // whole loop and lands in the last class.
    if (m > 1) {
        double squares = 0;
        for (double v : values)
            squares += (v - mean) * (v - mean);
        deviation = std::sqrt(squares / double(m - 1));
    }
    const double low = mean - 2 * deviation;
    const double high = mean + 2 * deviation;
    const double width = (high - low) / typed;

    FrequencyClasses result;
    result.counts.fill(0, std::max(classes, 0));
    for (double v : values) {
        if (classes <= 0)
            break;
        int k = 1;
        // Finds the first class whose upper edge lies above v. For {1, 2, 3} the mean is 2, the
        // deviation 1 and the range 0 to 4; with 10 classes the width is 0.4, so 1 goes to class
        // 3, whose upper edge is 1.2.
        while (k <= classes && !(low + k * width > v))
            ++k;
        // A value at or above the top edge belongs to the last class.
        result.counts[std::min(k, classes) - 1] += 1;
    }
    // Class edges are shown rounded to two decimals.
    const auto edge = [](double x) { return qv::Str(std::round(x * 100) / 100); };
    for (int k = 1; k <= classes; ++k)
        result.labels.append(edge(low + (k - 1) * width) + u" to "_s + edge(low + k * width));
    return result;
}

GroupReportOutcome BuildSQLReport(const GroupReportRequest& request, qv::ReportGrid& grid,
                                  qv::ReportGraph& graph, const GroupProgress& progress)
{
    GroupReportOutcome out;
    const qv::ReportGrid::Batch batch(grid);
    const ReportColumns cols = readReportColumns(request, GroupReportKind::Activity);
    out.warnings = cols.warnings;
    const int n = int(cols.columns.size());
    // writeGroupHead returns the header row; groups start on the row below it.
    const int headerRow = writeGroupHead(grid, request, u"Group Activity Analysis Report"_s, cols, u"Name"_s);
    int row = headerRow + 1;
    // Every early return still finishes the report frame, two rows below wherever the rows have
    // reached, so a stopped build shows what was written.
    const auto stop = [&](const qv::Status& why) {
        out.status = why;
        finishGroupReport(grid, request, cols, headerRow, row + 2, {3, 1, GroupViewerColumns, 1});
        return out;
    };
    if (!cols.status)
        return stop(cols.status);
    const QString resultGroup = request.resultGroup.trimmed();
    if (!resultGroup.isEmpty()) {
        // The result group's name is checked before anything is read, so a bad name stops the
        // build at once.
        if (auto path = qv::resultGroupPath(request.netDir, resultGroup); !path)
            return stop(path.status());
    }

    auto history = qv::HistoryReader::open(request.netDir);
    if (!history)
        return stop(qv::Status::failure(u"The history database %1 could not be opened: %2"_s.arg(
            QDir::toNativeSeparators(qv::databasePath(request.netDir, qv::HistoryDbFileName)),
            history.error())));
    const auto groups = readGroups(request.netDir, request.groups);
    if (!groups)
        return stop(groups.status());

    // No columns means no graph. Without universeGroups the graph shows the first group's members;
    // with it, the graph has one set per group, filled from the chosen summary row.
    bool graphOn = request.graph && n > 0;
    const bool firstGroupGraph = !request.universeGroups;
    if (graphOn) {
        graph.setTitle(request.graphTitle);
        graph.setBottomTitle(request.footNote);
        if (!firstGroupGraph) {
            graph.setSetCount(int(groups->size()));
            for (int g = 0; g < groups->size(); ++g)
                graph.setLegend(g + 1, (*groups)[g].name);
        }
        graph.setPointCount(n);
        for (int k = 0; k < n; ++k)
            graph.setPointLabel(k + 1, cols.columns[k].legend);
    }

    QList<qv::GroupColumnQuery> queries;
    for (const ReportColumn& c : cols.columns)
        queries.append(c.query);
    // The sum of all groups' members is the denominator of the progress percentage.
    qsizetype total = 0;
    for (const GroupMembers& g : *groups)
        total += g.members.size();
    qsizetype done = 0;
    QList<qv::GroupMember> passing;

    for (int g = 0; g < groups->size(); ++g) {
        if (request.stopRequested())
            return stop(BuildStopped);
        const GroupMembers& group = (*groups)[g];
        const int heading = row + 1;
        grid.setText(2, heading, u"Group: "_s + group.name);
        if (request.boldHeaders)
            grid.setBold(qv::GridBlock::cell(2, heading), true);
        grid.setBorders({2, heading, 3 + n, heading}, qv::BorderBottom, Blue);

        QList<int> userNums;
        for (const qv::GroupMember& m : group.members)
            userNums.append(qv::userNumberOfSubDir(m.subDir.trimmed()));
        QList<Accumulator> sums(n);
        row = heading;
        // The members' values are read a few slices at a time, the slices side by side on
        // several threads, so that the bar moves while a large group is read and only those
        // slices' values are held.
        qv::GroupColumnValues values;
        // Values are read only when i is a multiple of wave, and each read covers exactly wave
        // members, so the map always holds the current wave. With four threads, i = 0 reads
        // members 0–199 and i = 200 reads 200–399. When there are no columns, nothing is read.
        const qsizetype wave = qsizetype(ReadSlice) * readThreads();
        for (int i = 0; i < group.members.size(); ++i) {
            if (i % wave == 0 && n > 0) {
                auto slice = readSlices(history.value(), request.netDir, userNums, i, queries);
                if (!slice)
                    return stop(
                        qv::Status::failure(u"The values of the group \"%1\" could not be read: %2"_s.arg(
                            group.name, slice.error())));
                values = std::move(slice).value();
            }
            const qv::GroupMember& member = group.members[i];
            // A user missing from the map gives an empty list, and each column then takes a
            // default-constructed value.
            const QList<qv::GroupColumnValue> memberValues = values.value(userNums[i]);
            QList<std::optional<double>> cells(n);
            bool failed = false;
            for (int k = 0; k < n; ++k) {
                const ReportColumn& c = cols.columns[k];
                const qv::GroupColumnValue v =
                    k < memberValues.size() ? memberValues[k] : qv::GroupColumnValue();
                // No history rows counts as 0. Rows whose value is null leave the cell empty.
                if (!v.hasRows)
                    cells[k] = 0.0;
                else if (!v.value.isNull())
                    cells[k] = v.value.toDouble();
                if (c.filterOperator.isEmpty())
                    continue;
                if (c.filterOperand.isEmpty()) {
                    failed = true; // an operator without an operand passes nobody
                    continue;
                }
                bool numeric = false;
                const double operand = c.filterOperand.toDouble(&numeric);
                // An empty cell or an operand that is not a number fails the filter too. A failing
                // cell is cleared, so it shows nothing.
                if (!numeric || !cells[k] || !passes(*cells[k], c.filterOperator, operand)) {
                    cells[k].reset();
                    failed = true;
                }
            }
            ++done;
            if (progress && total > 0)
                progress(int(done * 100 / total));
            // Failing members are hidden unless showFailing is set. Hidden members add nothing to
            // the sums. Shown failing members add 0 for each cleared cell.
            if (failed && !request.showFailing)
                continue; // hidden: takes no row
            for (int k = 0; k < n; ++k) {
                sums[k].total += cells[k].value_or(0);
                sums[k].count += 1;
            }
            // Only members passing every filter go to the result group, whether or not member rows
            // are shown.
            if (!failed)
                passing.append(member);
            if (!request.showMembers)
                continue; // counted, but without a row
            ++row;
            grid.setText(2, row, member.lastName + u", "_s + member.firstName);
            for (int k = 0; k < n; ++k) {
                if (cells[k])
                    grid.setNumber(cols.columns[k].viewerColumn, row, *cells[k]);
            }
        }
        const int firstMember = heading + 1;
        const int lastMember = row;
        // Sorting is skipped when the group wrote no member rows.
        if (lastMember >= firstMember)
            grid.sortRows({2, firstMember, GroupViewerColumns, lastMember}, cols.sortColumn,
                          cols.descending ? qv::SortOrder::Descending : qv::SortOrder::Ascending);
        ++row;

        // The graph is taken from the grid after sorting, so its bars follow the shown order. It
        // needs member rows, and rows without a number in column 4 are left out.
        if (graphOn && firstGroupGraph && g == 0) {
            // The members as the report shows them; an empty first-column cell stays out.
            graph.resetData();
            graph.setSetCount(1);
            QStringList names;
            QList<double> firstValues;
            for (int r = firstMember; r <= lastMember; ++r) {
                if (const auto v = grid.number(4, r)) {
                    names.append(grid.text(2, r));
                    firstValues.append(*v);
                }
            }
            if (request.frequency) {
                const FrequencyClasses classes = frequencyClasses(firstValues, request.resolution);
                graph.setPointCount(int(classes.counts.size()));
                for (int k = 0; k < classes.counts.size(); ++k) {
                    graph.setPointLabel(k + 1, classes.labels[k]);
                    graph.setValue(1, k + 1, classes.counts[k]);
                }
            } else {
                graph.setPointCount(int(firstValues.size()));
                for (int k = 0; k < firstValues.size(); ++k) {
                    graph.setPointLabel(k + 1, names[k]);
                    graph.setValue(1, k + 1, firstValues[k]);
                }
            }
        }

        // Summary rows; the first gets a blue rule above it.
        bool first = true;
        // flag is a pointer to the ReportColumn member that enables this summary for a column.
        // dataIndex (0 totals, 1 averages, 2 count) picks which summary feeds the per-group graph.
        // first is declared per group, so each group's first summary row gets the rule.
        const auto summary = [&](bool any, const QString& label, int dataIndex, auto flag, auto value) {
            if (!any)
                return;
            grid.setText(3, row, label);
            if (first)
                grid.setBorders({2, row, 3 + n, row}, qv::BorderTop, Blue);
            first = false;
            for (int k = 0; k < n; ++k) {
                const ReportColumn& c = cols.columns[k];
                if (!(c.*flag))
                    continue;
                const std::optional<double> v = value(sums[k]);
                if (!v)
                    continue;
                grid.setNumber(c.viewerColumn, row, *v);
                if (graphOn && !firstGroupGraph && request.groupData == dataIndex)
                    graph.setValue(g + 1, k + 1, *v);
            }
            ++row;
        };
        summary(cols.anyTotals(), u"Totals:"_s, 0, &ReportColumn::totals,
                [](const Accumulator& a) -> std::optional<double> { return a.total; });
        summary(cols.anyAverages(), u"Averages:"_s, 1, &ReportColumn::averages,
                [](const Accumulator& a) -> std::optional<double> {
                    // A group with no counted member gets no average cell rather than a division
                    // by zero.
                    return a.count > 0 ? std::optional<double>(a.total / a.count) : std::nullopt;
                });
        summary(cols.anyCount(), u"Count:"_s, 2, &ReportColumn::count,
                [](const Accumulator& a) -> std::optional<double> { return double(a.count); });
    }

    // The stop request is checked again after the last group, before the result group is written.
    if (request.stopRequested())
        return stop(BuildStopped);
    if (!resultGroup.isEmpty()) {
        // Written once, after all groups, with the passing members of every group together.
        if (qv::Status written = qv::CreateResultGroupFile(request.netDir, resultGroup, passing); !written)
            return stop(written);
        out.resultGroupWritten = true;
    }
    finishGroupReport(grid, request, cols, headerRow, row + 2, {3, 1, GroupViewerColumns, 1});
    out.graphBuilt = graphOn;
    // The graph is passed for preview only when it was built.
    out.preview = saveGroupPreviews(request, grid, graphOn ? &graph : nullptr);
    return out;
}

} // namespace pellaxis
