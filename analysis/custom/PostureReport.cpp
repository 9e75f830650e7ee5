/*
 * Builds the posture comparison. For each chosen member it shows the first subject score and the
 * first evaluator score from two posture databases, side by side with their difference. Both
 * databases are opened and probed before the grid is touched. Each group's rows are then filtered,
 * sorted in descending order by the chosen column and written under a group line. Passing members
 * can be written as a result group, and every written row feeds the optional graph of differences
 * by subject name.
 */
#include "PostureReport.h"

#include "DiscomfortCheck.h"
#include "common/Database.h"
#include "common/Dates.h"
#include "common/Numbers.h"
#include "common/PostureScores.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// Shown for a missing evaluator score and its difference; cellValue turns it into no value.
const QString NotAvailable = u"na"_s;

struct PostureRow
{
    // Date, subject name, subject score, evaluator score and difference, in that order.
    QStringList cells; // columns 2 to 6
    // Kept apart from the date text so the date sort compares real dates.
    QDateTime date;
};

// A score database opened and read once: one that is missing or cannot be read stops the run
// before anything is built, naming the file.
qv::Expected<qv::PostureScores> openScores(const QString& netDir, const QString& fileName)
{
    const QString path = qv::databasePath(qv::PostureScores::folder(netDir), fileName);
    const auto refused = [&path](const QString& why) {
        return qv::Expected<qv::PostureScores>::failure(
            u"The posture database %1 cannot be read, so no report is built.\r%2"_s.arg(
                QDir::toNativeSeparators(path), why));
    };
    auto scores = qv::PostureScores::open(path);
    if (!scores)
        return refused(scores.error());
    // One read is attempted, so a file that opens but cannot be read also fails here.
    if (const auto probe = scores.value().firstScore(QString()); !probe)
        return refused(probe.error());
    return scores;
}

struct ScoreFiles
{
    qv::PostureScores subjects;
    qv::PostureScores evaluators;
};

// Both score databases, each checked whole as it is opened, the build's progress showing how far.
qv::Expected<ScoreFiles> openScoreFiles(const QString& netDir, const CustomProgress& progress)
{
    const qv::WholeCheckProgress checking = checksShownAs(progress);
    // A subjects file that fails stops the run before the evaluators file is opened.
    auto subjects = openScores(netDir, qv::PostureSubjectsFileName);
    if (!subjects)
        return subjects.status();
    auto evaluators = openScores(netDir, qv::PostureEvaluatorFileName);
    if (!evaluators)
        return evaluators.status();
    return ScoreFiles{std::move(subjects).value(), std::move(evaluators).value()};
}

// No database and a failed read both count as no score.
std::optional<qv::PostureScore> firstScore(std::optional<qv::PostureScores>& scores, const QString& userId)
{
    if (!scores)
        return std::nullopt;
    auto row = scores->firstScore(userId);
    return row ? row.value() : std::nullopt;
}

// The value a sort or filter takes from a cell; nullopt for "na".
std::optional<double> cellValue(const QString& text)
{
    if (text.trimmed() == NotAvailable)
        return std::nullopt;
    return qv::Val(text);
}

// Descending order of the sort column: numbers (or dates) from the largest, "na" last.
bool descending(const PostureRow& a, const PostureRow& b, int sortColumn)
{
    // Sort column 2 orders by date: valid dates first, newest first.
    if (sortColumn == 2) {
        if (a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        return a.date > b.date;
    }
    // Sort columns 4, 5 and 6 map to cells 2, 3 and 4: subject score, evaluator score and
    // difference.
    const std::optional<double> x = cellValue(a.cells.value(sortColumn - 2));
    const std::optional<double> y = cellValue(b.cells.value(sortColumn - 2));
    if (x.has_value() != y.has_value())
        return x.has_value();
    // Two "na" cells compare as equal, so stable_sort keeps their order.
    return x && *x > *y;
}

} // namespace

QString postureGraphTitle(const QString& graphTitle)
{
    // Only the exact default text is replaced; any other title, an empty one included, stays as
    // given.
    return graphTitle == u"Analysis Graph" ? PostureTitle : graphTitle;
}

qv::Status BuildCustomPosture(const PostureRequest& request, qv::ReportGrid& grid, qv::ReportGraph& graph,
                              const CustomProgress& progress, CustomRun* run)
{
    const CustomFrameOptions& options = request.options;
    const auto resultGroup =
        checkedResultGroup(options.netDir, request.filter ? options.resultGroup : QString());
    if (!resultGroup)
        return resultGroup.status();
    auto scoreFiles = openScoreFiles(options.netDir, progress);
    if (!scoreFiles)
        return scoreFiles.status();
    // An empty operator turns the filter off below, so every row passes.
    const QString filterOp = request.filter ? request.filterOp : QString();
    // A threshold that toInt16 does not give becomes 0.
    const qint16 threshold = qv::toInt16(qv::Val(request.threshold)).value_or(0);
    const bool window = request.fromDay > 0;

    CustomFrame frame(grid, options, progress);
    qv::ReportGrid::Batch batch(grid);
    const int columns = 23;
    grid.setMaxCols(columns);

    int row = frame.headLogo(false);
    frame.writeTitle(row, PostureTitle);
    frame.writeHeadLine(row + 1);
    // The headings sit three rows below the title, leaving one blank row under the head line.
    const int headRow = row + 3;
    const QStringList headings{u"Date"_s, u"Subject Name"_s, u"Subject Score"_s, u"Evaluator Score"_s,
                               u"Difference"_s};
    for (int i = 0; i < headings.size(); ++i)
        grid.setText(2 + i, headRow, headings[i]);
    grid.setFrozenRows(headRow + 1);

    std::optional<qv::PostureScores> subjects = std::move(scoreFiles.value().subjects);
    std::optional<qv::PostureScores> evaluator = std::move(scoreFiles.value().evaluators);
    const auto chosen = readChosenGroups(options.netDir, options.groups);
    if (!chosen)
        return chosen.status();
    const QList<ChosenGroup>& groups = chosen.value();
    const int total = memberTotal(groups);
    if (progress)
        progress(0);

    QList<qv::GroupMember> passed;
    QList<PostureRow> plotted;
    // Each group line goes one row below the last written row or gap.
    row = headRow + 1;
    for (const ChosenGroup& group : groups) {
        ++row;
        frame.writeGroupLine(row, group.name);
        QList<PostureRow> rows;
        for (const qv::GroupMember& member : group.members.value_or(QList<qv::GroupMember>())) {
            frame.memberDone(total);
            // Members without a subject score get no row and never enter the result group.
            const std::optional<qv::PostureScore> subject = firstScore(subjects, member.userId);
            if (!subject)
                continue;
            if (window) {
                // An undated score counts as day 0, which a window starting at day 1 or later
                // always excludes.
                const int day = subject->date.isValid() ? int(qv::dateSerial(subject->date.date())) : 0;
                if (day < request.fromDay || day > request.toDay)
                    continue;
            }
            const std::optional<qv::PostureScore> observed = firstScore(evaluator, member.userId);
            const QString evaluatorScore = observed ? observed->scoreText : NotAvailable;
            const QString difference =
                observed ? qv::Str(qv::Val(subject->scoreText) - qv::Val(evaluatorScore)) : NotAvailable;

            bool pass = true;
            if (!filterOp.isEmpty()) {
                const QStringList tested{subject->scoreText, evaluatorScore, difference};
                // The filter tests the sort column's value: 4 for the subject score, 5 for the
                // evaluator's and 6 for the difference.
                const int index = request.sortColumn - 4;
                // For sort column 0 or 2 the index misses the list and 0 is compared. With ">" and
                // threshold 1 every member fails; with "<" every member passes.
                std::optional<double> value = 0.0;
                if (index >= 0 && index < tested.size())
                    value = cellValue(tested[index]);
                // "na" has no value to compare: it fails every filter.
                const std::optional<qint16> whole = value ? qv::toInt16(*value) : std::nullopt;
                // Values outside the int16 range also fail.
                pass = whole && compareWith(filterOp, *whole, threshold).value_or(false);
            }
            if (pass && !resultGroup->isEmpty())
                passed.append(member);
            // Failing rows are still shown when failShow is set, but they are not collected.
            if (pass || request.failShow) {
                rows.append({{subject->dateText, member.lastName + u", "_s + member.firstName,
                              subject->scoreText, evaluatorScore, difference},
                             subject->date});
            }
        }
        if (request.sortColumn != 0) {
            const int sortColumn = request.sortColumn;
            // Rows are sorted within the group only; the sort is stable, so ties keep the members'
            // order.
            std::stable_sort(rows.begin(), rows.end(),
                             [sortColumn](const PostureRow& a, const PostureRow& b) {
                                 return descending(a, b, sortColumn);
                             });
        }
        for (const PostureRow& written : rows) {
            ++row;
            for (int i = 0; i < written.cells.size(); ++i)
                grid.setText(2 + i, row, written.cells[i]);
        }
        // Every written row, failing ones included, becomes a graph point.
        plotted.append(rows);
        // With the ++row of the next group line, this leaves two blank rows between groups.
        row += 2;
    }

    qv::Status status;
    if (!resultGroup->isEmpty()) {
        // This status is what the build returns.
        status = qv::CreateResultGroupFile(options.netDir, *resultGroup, passed);
        if (status && run)
            run->resultGroupWritten = true;
    }

    if (request.graph) {
        graph.resetData();
        graph.setTitle(postureGraphTitle(request.graphTitle));
        graph.setBottomTitle(request.graphBottomTitle);
        graph.setType(qv::ReportGraph::LabelledSeries);
        graph.setSetCount(1);
        graph.setLegend(1, QString());
        // Points are numbered from 1 and labelled by subject name; an "na" difference gets a label
        // but no value.
        for (int i = 0; i < plotted.size(); ++i) {
            graph.setPointLabel(i + 1, plotted[i].cells.value(1));
            if (const std::optional<double> value = cellValue(plotted[i].cells.value(4)))
                graph.setValue(1, i + 1, *value);
        }
        graph.setPointCount(int(plotted.size()));
    }

    ++row;
    // Leaves two spare rows below the last row.
    const int rowCount = row + 2;
    grid.setMaxRows(rowCount);
    frame.formatHead(headRow, columns);
    const QList<double> widths{3, 15, 20, 10, 12, 12};
    for (int col = 0; col < widths.size(); ++col)
        grid.setColWidth(col + 1, widths[col]);
    // Centres from column 4, the score columns, onward.
    grid.setAlignment({4, 1, columns, rowCount}, qv::HAlign::Center);
    batch.close();

    const qv::Status preview = frame.savePreviews(request.graph ? &graph : nullptr);
    if (run)
        run->preview = preview;
    // The graph is drawn after the previews are saved.
    if (request.graph)
        graph.draw();
    frame.endLogos();
    return status;
}

} // namespace pellaxis
