/*
 * Builds the discomfort report from the survey database into a report grid and, optionally, a
 * graph. BuildCustomDiscomfort checks the result-group name and the survey file, then writes the
 * head. It then hands each chosen group's members to a DiscomfortBuild, which reads each member's
 * responses and writes rows from the row number it is given, handing that number back advanced. In
 * the score style the build also applies the filter and collects passing members, which are
 * written as a result group after every group is done. The grid is sized and formatted before the
 * graph and previews.
 */
#include "DiscomfortReport.h"

#include "DiscomfortCheck.h"
#include "common/Dates.h"
#include "common/Numbers.h"
#include "common/SurveyDatabase.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"

#include <QDir>
#include <array>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

const QColor DarkRed(128, 0, 0);
// The column count the grid is set to, and also the right edge of the centred block.
constexpr int Columns = 23;

// Index into the three per-part slots of m_buckets and m_scores, counted from Beginning.
int partIndex(qv::SurveyPart part)
{
    return int(part) - int(qv::SurveyPart::Beginning);
}

// One build of the analysis: the request's derived values and the current row.
class DiscomfortBuild
{
public:
    DiscomfortBuild(const DiscomfortRequest& request, qv::ReportGrid& grid, QList<qv::GroupMember>& passed,
                    bool collect)
        : m_request(request), m_grid(grid), m_passed(passed), m_collect(collect)
    {
        // The filter only ever applies to the score style, whatever request.filter says.
        m_filterOn = request.filter && request.style == DiscomfortStyle::Scores;
        // A filter value that toInt16 does not give becomes 0.
        m_value = qv::toInt16(qv::Val(request.filterValue)).value_or(0);
    }

    // The grid row of the build, set by the caller before each group and read back after it. Score
    // and activity rows advance it before writing; response-time rows advance it after writing.
    int row = 0;

    void subject(std::optional<qv::SurveyDatabase>& survey, const qv::GroupMember& member)
    {
        // The survey is looked up by "First Last", while rows show "Last, First".
        const QString key = member.firstName + u' ' + member.lastName;
        const QString text = member.lastName + u", "_s + member.firstName;
        // A missing survey or a failed read leaves this member without rows and without an error.
        if (!survey)
            return;
        auto responses = survey->responses(key);
        if (!responses)
            return;
        if (m_request.style == DiscomfortStyle::Activities) {
            // The activity style writes one row per response, with no grouping into days.
            for (const qv::SurveyResponse& response : responses.value())
                activity(response, text);
            return;
        }
        // Consecutive rows of one UserName and Date text make a subject day.
        QString dayName, dayDate;
        bool running = false;
        // Starts at midnight for each member and is carried from row to row, across days as well.
        QTime time(0, 0);
        for (const qv::SurveyResponse& response : responses.value()) {
            if (!running || response.userName != dayName || response.date != dayDate) {
                // The previous day is flushed before the new day's fields are stored, so finishDay
                // still sees the old date.
                if (running)
                    finishDay(dayDate, text, member);
                running = true;
                dayName = response.userName;
                dayDate = response.date;
            }
            // A time that does not read keeps the previous row's.
            time = qv::surveyTime(response.time).value_or(time);
            const qv::SurveyPart part = qv::surveyPart(time);
            // A time outside every survey part gives no value.
            if (part == qv::SurveyPart::None)
                continue;
            if (m_request.style == DiscomfortStyle::ResponseTime) {
                // Minutes since the part's start; e.g. 95 minutes gives "01:35". A later response
                // in the same part replaces the earlier one's bucket.
                const int minutes = int(qv::surveyPartStart(part).secsTo(time) / 60);
                m_buckets[partIndex(part)] =
                    u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
            } else {
                // A later response in the same part overwrites the earlier score.
                m_scores[partIndex(part)] = qv::surveyScore(response.total);
            }
        }
        // Flushes the last day, which no change of key closes.
        if (running)
            finishDay(dayDate, text, member);
    }

private:
    bool inWindow(const QString& dateText) const
    {
        // A fromDay of 0 or below means no window, so even unreadable dates pass.
        if (m_request.fromDay <= 0)
            return true;
        const QDate day = qv::readShortDate(dateText);
        // With a window active, a date text that does not read is left out.
        if (!day.isValid())
            return false;
        const int serial = int(qv::dateSerial(day));
        return serial >= m_request.fromDay && serial <= m_request.toDay;
    }

    void finishDay(const QString& date, const QString& text, const qv::GroupMember& member)
    {
        if (m_request.style == DiscomfortStyle::ResponseTime)
            finishResponseDay(date, text);
        else
            finishScoreDay(date, text, member);
        // Cleared after each day, so a part without a response on the next day shows empty or "-"
        // rather than this day's value.
        m_buckets = {};
        m_scores = {};
    }

    void finishResponseDay(const QString& date, const QString& text)
    {
        if (!inWindow(date))
            return;
        m_grid.setText(2, row, date);
        m_grid.setText(3, row, text);
        for (int i = 0; i < 3; ++i) {
            QString bucket = m_buckets[size_t(i)];
            // A part with no response leaves its cell blank.
            if (bucket.isEmpty())
                continue;
            const qv::GridBlock cell = qv::GridBlock::cell(4 + i, row);
            // A response an hour or more after the part's start is shown in dark red, and in bold
            // too when the options ask for bold headers.
            if (bucket.left(2).toInt() >= 1) {
                m_grid.setForeground(cell, DarkRed);
                if (m_request.options.boldHeaders)
                    m_grid.setBold(cell, true);
            }
            // One leading zero is dropped: "01:35" shows as "1:35", and "00:42" as "0:42".
            if (bucket.startsWith(u'0'))
                bucket.remove(0, 1);
            m_grid.setText(4 + i, row, bucket);
        }
        ++row;
    }

    void finishScoreDay(const QString& date, const QString& text, const qv::GroupMember& member)
    {
        if (!inWindow(date))
            return;
        // With the filter on but no operator chosen, every day is shown and no member is
        // collected.
        if (m_filterOn && !m_request.filterOp.isEmpty()) {
            if (!CheckDiscomfort(m_scores[0], m_scores[1], m_scores[2], m_request.filterType,
                                 m_request.filterOp, m_value))
                return;
            // A passing member goes to the result-group list only when a result group is being
            // written.
            if (m_collect)
                m_passed.append(member);
        }
        ++row;
        m_grid.setText(2, row, date);
        m_grid.setText(3, row, text);
        for (int i = 0; i < 3; ++i) {
            const SurveyScore score = m_scores[size_t(i)];
            // A missing survey shows "-", not 0.
            m_grid.setText(4 + i, row, score ? qv::Str(qint64(*score)) : u"-"_s);
        }
        // The End of Day cell turns dark red when its score is above Beginning, e.g. 2 then 5. A
        // missing score on either side leaves it plain.
        if (m_scores[0] && m_scores[2] && *m_scores[2] > *m_scores[0]) {
            const qv::GridBlock cell = qv::GridBlock::cell(6, row);
            m_grid.setForeground(cell, DarkRed);
            if (m_request.options.boldHeaders)
                m_grid.setBold(cell, true);
        }
    }

    void activity(const qv::SurveyResponse& response, const QString& text)
    {
        // Responses outside the date window, or whose score is 0, are left out.
        if (!inWindow(response.date) || qv::surveyScore(response.total.trimmed()) == 0)
            return;
        // Only responses that name at least one other task are listed.
        if (response.otherTask1Name.trimmed().isEmpty() && response.otherTask2Name.trimmed().isEmpty())
            return;
        ++row;
        // Eight cells are laid out from column 2, matching the activity headings.
        const QStringList cells{response.date,
                                response.time,
                                text,
                                response.total,
                                response.otherTask1Name,
                                taskDurationText(response.otherTask1Time),
                                response.otherTask2Name,
                                taskDurationText(response.otherTask2Time)};
        for (int i = 0; i < cells.size(); ++i)
            m_grid.setText(2 + i, row, cells[i]);
    }

    const DiscomfortRequest& m_request;
    qv::ReportGrid& m_grid;
    QList<qv::GroupMember>& m_passed;
    bool m_collect = false;
    bool m_filterOn = false;
    qint16 m_value = 0;
    std::array<QString, 3> m_buckets{};
    std::array<SurveyScore, 3> m_scores{};
};

// Writes two heading rows: group titles on upper and column names on lower, over the columns that
// each style's rows use.
void writeHeadings(qv::ReportGrid& grid, DiscomfortStyle style, int upper, int lower)
{
    if (style == DiscomfortStyle::Activities) {
        // "First" and "Second" head the activity-and-time column pairs at columns 6 to 9.
        const QStringList top{u"First"_s, u"First"_s, u"Second"_s, u"Second"_s};
        for (int i = 0; i < top.size(); ++i)
            grid.setText(6 + i, upper, top[i]);
        const QStringList bottom{u"Date"_s,     u"Time"_s, u"Subject Name"_s, u"Score"_s,
                                 u"Activity"_s, u"Time"_s, u"Activity"_s,     u"Time"_s};
        for (int i = 0; i < bottom.size(); ++i)
            grid.setText(2 + i, lower, bottom[i]);
        return;
    }
    // The part names sit above the three Survey columns, 4 to 6.
    const QStringList top{u"Beginning"_s, u"Before Lunch"_s, u"End of Day"_s};
    for (int i = 0; i < top.size(); ++i)
        grid.setText(4 + i, upper, top[i]);
    const QStringList bottom{u"Date"_s, u"Subject Name"_s, u"Survey"_s, u"Survey"_s, u"Survey"_s};
    for (int i = 0; i < bottom.size(); ++i)
        grid.setText(2 + i, lower, bottom[i]);
}

} // namespace

// The response-time caption is also returned for any value outside the three cases.
QString discomfortStyleCaption(DiscomfortStyle style)
{
    switch (style) {
    case DiscomfortStyle::Scores:
        return u"Increase in Discomfort from Beginning of Shift (Enables Filtering)"_s;
    case DiscomfortStyle::Activities:
        return u"Indicating Discomfort and Non-Keying or Mousing Activites"_s;
    case DiscomfortStyle::ResponseTime:
        break;
    }
    return u"Survey Response Time Analysis"_s;
}

// "-1" gives "< 1 Hr.", and a single digit 1 to 5 such as "3" gives "3+ Hrs.". Anything else, like
// "6" or "12", gives empty text.
QString taskDurationText(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed == u"-1")
        return u"< 1 Hr."_s;
    if (trimmed.size() == 1 && trimmed[0] >= u'1' && trimmed[0] <= u'5')
        return trimmed + u"+ Hrs."_s;
    return {};
}

qv::Status BuildCustomDiscomfort(const DiscomfortRequest& request, qv::ReportGrid& grid,
                                 qv::ReportGraph& graph, const CustomProgress& progress, CustomRun* run)
{
    const CustomFrameOptions& options = request.options;
    const bool filterOn = request.filter && request.style == DiscomfortStyle::Scores;
    // An empty name is checked when the filter is off, so no result group is written then.
    const auto resultGroup = checkedResultGroup(options.netDir, filterOn ? options.resultGroup : QString());
    if (!resultGroup)
        return resultGroup.status();

    // The survey file is opened and read once before anything is built: one that is missing or
    // cannot be read stops the run, naming it, and no result group is written.
    const QString surveyPath = qv::databasePath(options.netDir, qv::SurveyDbFileName);
    std::optional<qv::SurveyDatabase> survey;
    {
        const qv::WholeCheckProgress checking = checksShownAs(progress);
        auto opened = qv::SurveyDatabase::open(surveyPath);
        qv::Status readable = opened.status();
        if (opened)
            readable = opened.value().responses(QString()).status();
        if (!readable)
            return qv::Status::failure(
                u"The survey database %1 cannot be read, so no report is built.\r%2"_s.arg(
                    QDir::toNativeSeparators(surveyPath), readable.error()));
        survey = std::move(opened).value();
    }

    CustomFrame frame(grid, options, progress);
    qv::ReportGrid::Batch batch(grid);
    grid.setMaxCols(Columns);

    // The title, head line and two heading rows follow the logo. E.g. a logo ending at row 5 puts
    // the title on 5, the head line on 6, the headings on 7 and 8, and headRow at 8.
    int row = frame.headLogo(false);
    frame.writeTitle(row, discomfortStyleCaption(request.style));
    ++row;
    frame.writeHeadLine(row);
    ++row;
    writeHeadings(grid, request.style, row, row + 1);
    ++row;
    const int headRow = row;
    grid.setFrozenRows(headRow);

    const auto chosen = readChosenGroups(options.netDir, options.groups);
    // A failure here returns before any member is read.
    if (!chosen)
        return chosen.status();
    const QList<ChosenGroup>& groups = chosen.value();
    const int total = memberTotal(groups);
    // Progress starts at 0 only after the groups are read; memberDone then advances it against the
    // total member count.
    if (progress)
        progress(0);
    ++row;

    QList<qv::GroupMember> passed;
    // Members are collected only when a result-group name came through the check.
    DiscomfortBuild build(request, grid, passed, !resultGroup->isEmpty());
    for (const ChosenGroup& group : groups) {
        ++row;
        frame.writeGroupLine(row, group.name);
        build.row = row + 1;
        // A group whose members were not read contributes only its group line.
        for (const qv::GroupMember& member : group.members.value_or(QList<qv::GroupMember>())) {
            build.subject(survey, member);
            frame.memberDone(total);
        }
        row = build.row + 1;
    }
    // The survey database is released before the result group is written and the grid is
    // formatted.
    survey.reset();

    qv::Status status;
    if (!resultGroup->isEmpty()) {
        // This status becomes the build's result; the preview status only goes to run.
        status = qv::CreateResultGroupFile(options.netDir, *resultGroup, passed);
        if (status && run)
            run->resultGroupWritten = true;
    }

    // Leaves two spare rows below the last row.
    const int rowCount = row + 2;
    grid.setMaxRows(rowCount);
    frame.formatHead(headRow, Columns);
    // The activity widths cover nine columns and the others eight.
    const QList<double> widths = request.style == DiscomfortStyle::Activities
                                     ? QList<double>{3, 10, 5, 20, 10, 20, 12, 20, 12}
                                     : QList<double>{3, 10, 20, 10, 12, 12, 12, 12};
    for (int col = 0; col < widths.size(); ++col)
        grid.setColWidth(col + 1, widths[col]);
    // Activity reports centre only the last column; the other styles centre from column 4, the
    // survey columns, onward.
    const int centreFrom = request.style == DiscomfortStyle::Activities ? Columns : 4;
    grid.setAlignment({centreFrom, 2, Columns, rowCount}, qv::HAlign::Center);
    batch.close();

    if (request.graph) {
        // The graph holds this analysis's titles, not what the last report left in it.
        graph.resetData();
        // An empty graph title falls back to the style's caption.
        graph.setTitle(request.graphTitle.isEmpty() ? discomfortStyleCaption(request.style)
                                                    : request.graphTitle);
        graph.setBottomTitle(request.graphBottomTitle);
        // The graph is drawn before savePreviews receives it.
        graph.draw();
    }
    const qv::Status preview = frame.savePreviews(request.graph ? &graph : nullptr);
    if (run)
        run->preview = preview;
    frame.endLogos();
    if (request.style == DiscomfortStyle::Activities)
        grid.setColWidth(3, 15);
    return status;
}

} // namespace pellaxis
