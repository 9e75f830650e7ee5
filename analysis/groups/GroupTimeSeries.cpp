/*
 * Builds the group time-series report into a grid and, when asked, a graph. It reads the report
 * columns, writes the shared head, opens the history database and reads every column's group
 * members before writing any value. Each series then gets one day-sum query, whose results fill
 * its viewer column period by period. The stop lambda ends every early return: it records the
 * status and still lays out the tail over all period rows, but saves no preview and leaves
 * graphBuilt false. Progress counts group members, not series.
 */
#include "GroupTimeSeries.h"

#include "GroupReportColumns.h"
#include "GroupReportFrame.h"
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/files/UserFolders.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// The user numbers of a group's members, a member listed twice counting twice.
qv::Expected<QList<int>> groupUserNumbers(const QString& netDir, const QString& name)
{
    // A name with a separator or ".." is refused before a path in netDir is built from it.
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u".."_s))
        return qv::Expected<QList<int>>::failure(
            u"The group \"%1\" is not a plain file name in the network folder."_s.arg(name));
    auto file =
        qv::GroupFile::open(qv::databasePath(netDir, name + u".grp"_s), qv::Database::Access::ReadOnly);
    if (!file)
        return qv::Expected<QList<int>>::failure(
            u"The group \"%1\" could not be read: %2"_s.arg(name, file.error()));
    auto members = file.value().membersInTableOrder();
    if (!members)
        return qv::Expected<QList<int>>::failure(
            u"The group \"%1\" could not be read: %2"_s.arg(name, members.error()));
    QList<int> numbers;
    for (const qv::GroupMember& m : *members)
        numbers.append(qv::userNumberOfSubDir(m.subDir.trimmed()));
    return numbers;
}

} // namespace

GroupReportOutcome BuildSQLTReport(const GroupReportRequest& request, qv::ReportGrid& grid,
                                   qv::ReportGraph& graph, const GroupProgress& progress)
{
    GroupReportOutcome out;
    const qv::ReportGrid::Batch batch(grid);
    const ReportColumns cols = readReportColumns(request, GroupReportKind::TimeSeries);
    out.warnings = cols.warnings;
    const int headerRow =
        writeGroupHead(grid, request, u"Group Time Series Analysis Report"_s, cols, u"Period Number"_s);
    // One row stays empty after the column-header row: with headerRow 4 the periods start on row
    // 6.
    const int firstPeriodRow = headerRow + 2;
    qsizetype periods = 0;
    // The longest day list sets the period count: columns of 5 and 7 days give 7 period rows, and
    // the shorter column shows 0 in the last two.
    for (const ReportColumn& c : cols.columns)
        periods = std::max(periods, c.days.size());
    // The period numbers right-aligned from their first row: "Period Number" keeps its place.
    const qv::GridBlock aligned{3, 4, GroupViewerColumns, 4};
    const auto alignPeriods = [&] {
        grid.setAlignment({2, firstPeriodRow, 2, firstPeriodRow + int(periods)}, qv::HAlign::Right);
    };
    const auto stop = [&](const qv::Status& why) {
        out.status = why;
        finishGroupReport(grid, request, cols, headerRow, firstPeriodRow + int(periods), aligned);
        alignPeriods();
        return out;
    };
    if (!cols.status)
        return stop(cols.status);

    auto history = qv::HistoryReader::open(request.netDir);
    if (!history)
        return stop(qv::Status::failure(u"The history database %1 could not be opened: %2"_s.arg(
            QDir::toNativeSeparators(qv::databasePath(request.netDir, qv::HistoryDbFileName)),
            history.error())));
    QList<QList<int>> members;
    qsizetype total = 0;
    // All groups are read before the period numbers are written, so a bad group leaves only the
    // head in the grid.
    for (const ReportColumn& c : cols.columns) {
        auto numbers = groupUserNumbers(request.netDir, c.group);
        if (!numbers)
            return stop(qv::Status::failure(u"%1: %2"_s.arg(c.title(), numbers.error())));
        total += numbers->size();
        members.append(std::move(numbers).value());
    }

    for (int p = 1; p <= periods; ++p)
        grid.setNumber(2, firstPeriodRow + p - 1, p);
    const int seriesCount = int(cols.columns.size());
    if (request.graph) {
        graph.setTitle(request.graphTitle);
        graph.setBottomTitle(request.footNote);
        graph.setSetCount(seriesCount);
        graph.setPointCount(int(periods));
        for (int p = 1; p <= periods; ++p)
            graph.setPointLabel(p, QString::number(p));
    }

    qsizetype done = 0;
    for (int m = 0; m < seriesCount; ++m) {
        if (request.stopRequested())
            return stop(BuildStopped);
        const ReportColumn& c = cols.columns[m];
        if (request.graph && request.universeGroups)
            graph.setLegend(m + 1, c.legend);
        qv::SeriesQuery query;
        query.expression = c.query.expression;
        query.qualifier = c.query.qualifier;
        query.dateFrom = c.query.dateFrom;
        query.dateTo = c.query.dateTo;
        // The filter applies only when both operator and operand are given; an operand that is not
        // a number becomes 0.
        if (!c.filterOperator.isEmpty() && !c.filterOperand.isEmpty()) {
            query.filterOperator = c.filterOperator;
            query.filterValue = c.filterOperand.toDouble();
        }
        const auto sums = history.value().seriesDaySums(members[m], query);
        if (!sums)
            return stop(qv::Status::failure(
                u"The values of %1 could not be read: %2"_s.arg(c.title(), sums.error())));
        // A day outside the column's days (its date texts and choices disagree) has no period.
        QList<double> seriesSums(periods, 0.0);
        for (int p = 0; p < c.days.size(); ++p)
            seriesSums[p] = sums->value(c.days[p], 0.0);
        for (int p = 1; p <= periods; ++p) {
            grid.setNumber(c.viewerColumn, firstPeriodRow + p - 1, seriesSums[p - 1]);
            if (request.graph)
                graph.setValue(m + 1, p, seriesSums[p - 1]);
        }
        done += members[m].size();
        // Progress is by members done: groups of 30 and 10 members give 75% after the first
        // series.
        if (progress && total > 0)
            progress(int(done * 100 / total));
    }

    // A stop that arrives after the last series still returns BuildStopped, with no preview saved.
    if (request.stopRequested())
        return stop(BuildStopped);
    finishGroupReport(grid, request, cols, headerRow, firstPeriodRow + int(periods), aligned);
    alignPeriods();
    out.graphBuilt = request.graph;
    // A preview failure goes into out.preview; status stays ok because the report itself is whole.
    out.preview = saveGroupPreviews(request, grid, request.graph ? &graph : nullptr);
    return out;
}

} // namespace pellaxis
