/*
 * Lays out the alert-level summary report in a grid: a frame titled with the chosen days, four
 * heading lines over the level columns, then one row per selected summary item under its group
 * title. SetAlertLevelHeadings supplies both the column headings and the row titles, in the
 * request's language where a numbered text exists. BuildAlertLevelReport first evens out the break
 * counters and then fills level 6 of each break item, so counts comes back changed.
 */
#include "AlertLevelReport.h"

#include "LogLists.h"
#include "LogReportFrame.h"
#include "common/AlertLog.h"
#include "common/Dates.h"
#include "common/report/ReportGrid.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

using A = qv::AlertCounters;

const QColor Navy(0, 0, 128);
constexpr int GridColumns = 10;
constexpr int HeadRows = 7;
constexpr int ReportItems = 13;

// One row of the report in the order of its index; that index is also the counter item read from
// the counts, while dataItem picks the flag in summaryItems that shows the row.
struct RowTitle
{
    const char16_t* english;
    int number;
    int dataItem; // the summary data item whose selection shows the row
};

constexpr std::array<RowTitle, ReportItems> RowTitles{{
    {u"Breaks Offered", 85, 0},
    {u"Breaks Taken", 86, 1},
    {u"Breaks Skipped", 87, 2},
    {u"Typing Minutes", 88, 3},
    {u"Keystroke Count", 89, 4},
    {u"Breaks Offered", 85, 7},
    {u"Breaks Taken", 86, 8},
    {u"Breaks Skipped", 87, 9},
    {u"Mousing Minutes", 91, 10},
    {u"Activity Seconds", 92, 11},
    {u"StretchTimers", 94, 12},
    {u"Restarts", 95, 13},
    {u"Recycles", 96, 14},
}};

// A title row over items first to last (inclusive), written only when at least one of them is
// selected.
struct Group
{
    const char16_t* title;
    int number; // 0: English in every language
    int first;
    int last;
};

constexpr std::array<Group, 3> Groups{{
    {u"Keyboard", 192, 0, 4},
    {u"Mouse", 0, 5, 9},
    {u"Miscellaneous", 193, 10, 12},
}};

// Items counted by level: their rows show levels One to Five and All instead of a single General
// value.
bool isBreakItem(int item)
{
    return item == A::KeyGiven || item == A::KeyTaken || item == A::KeySkipped || item == A::MouseGiven ||
           item == A::MouseTaken || item == A::MouseSkipped;
}

} // namespace

void SetAlertLevelHeadings(const qv::Language& language, SummaryHeadings& headings, QStringList& rowTitles)
{
    const auto text = [&language](int number, const QString& english) {
        return language.text(number, english);
    };
    headings[0] = {QString(), QString(), QString(), text(166, u"General"_s)};
    const std::pair<int, const char16_t*> levels[] = {
        {173, u"One"}, {174, u"Two"}, {175, u"Three"}, {176, u"Four"}, {177, u"Five"}};
    for (int n = 1; n <= 5; ++n) {
        const auto& [number, english] = levels[n - 1];
        headings[n] = {QString(), text(167, u"Alert"_s), text(161, u"Level"_s),
                       text(number, QString::fromUtf16(english))};
    }
    headings[6] = {QString(), QString(), text(116, u"All"_s), text(178, u"Alerts"_s)};

    // Grown to hold the 13 titles but never shrunk, so titles a caller put beyond them stay.
    rowTitles.resize(std::max<qsizetype>(rowTitles.size(), ReportItems));
    for (int k = 0; k < ReportItems; ++k)
        rowTitles[k] = text(RowTitles[k].number, QString::fromUtf16(RowTitles[k].english));
}

QString alertLevelTitle(const LogReportRequest& r)
{
    QStringList dates;
    for (const QString& entry : r.chosenDays) {
        const QDate day = LogEntryDay(entry);
        dates << (day.isValid() ? qv::formatShortDate(day) : QString());
    }
    return r.language.text(191, u"Log File Summary - Alert Level Analysis for: "_s) + dates.join(u", "_s);
}

qv::Status BuildAlertLevelReport(const LogReportRequest& r, SummaryCounts& c, QStringList& rowTitles,
                                 qv::ReportGrid& grid)
{
    qv::ReportFrame frame(grid, logReportFrame(r, GridColumns, alertLevelTitle(r)));
    int row = frame.head() + 2;

    SummaryHeadings headings(7);
    SetAlertLevelHeadings(r.language, headings, rowTitles);
    for (int line = 0; line < 4; ++line, ++row) {
        for (int col = 0; col < 7; ++col) {
            if (!headings[col][line].isEmpty())
                grid.setText(col + 3, row, headings[col][line]);
        }
    }
    // The frozen rows take the headings and the blank row below them.
    frame.request().frozenRows = row + 1;
    frame.request().lastHeadRow = HeadRows;
    frame.request().frozenCols = 2;

    for (int level = 0; level <= 6; ++level) {
        for (const auto& [offered, taken, skipped] :
             {std::array{A::KeyGiven, A::KeyTaken, A::KeySkipped},
              std::array{A::MouseGiven, A::MouseTaken, A::MouseSkipped}}) {
            // At level 2, offered 3 and skipped 5 give skipped 3 and taken 0; level 6 is evened
            // out here too, and the row loop then replaces its break values with sums.
            c.at(level, skipped) = std::min(c.at(level, skipped), c.at(level, offered));
            c.at(level, taken) = c.at(level, offered) - c.at(level, skipped);
        }
    }

    const auto selected = [&r](int item) { return r.summaryItems[size_t(RowTitles[item].dataItem)]; };
    // With summaryDashes a zero shows as a dash; any other value shows as its number.
    const auto value = [&r](qint64 v) { return v == 0 && r.summaryDashes ? u"-"_s : QString::number(v); };
    ++row;
    for (int item = 0; item < ReportItems; ++item) {
        // A group's title, with a blank row before it, goes just above its first item, and only
        // when any of its items is selected; a group with none selected adds no rows.
        for (const Group& g : Groups) {
            if (g.first != item)
                continue;
            bool any = false;
            for (int k = g.first; k <= g.last; ++k)
                any = any || selected(k);
            if (!any)
                continue;
            ++row;
            const QString title = QString::fromUtf16(g.title);
            grid.setText(1, row, g.number > 0 ? r.language.text(g.number, title) : title);
            grid.setAlignment(qv::GridBlock::cell(1, row), qv::HAlign::Right);
            ++row;
        }
        const bool shown = selected(item);
        if (shown)
            grid.setText(2, row, rowTitles.value(item));
        if (isBreakItem(item)) {
            // Level 6 is summed for every break item, shown or not, so counts holds the totals for
            // the caller as well; level 0 of these items is never shown.
            qint64 all = 0;
            for (int level = 1; level <= 5; ++level)
                all += c.at(level, item);
            c.at(6, item) = all;
            for (int level = 1; shown && level <= 6; ++level)
                grid.setText(level + 3, row, value(c.at(level, item)));
        } else if (shown) {
            grid.setText(3, row, value(c.at(0, item)));
        }
        if (shown)
            ++row;
    }

    grid.setMaxRows(row);
    const qv::GridBlock labels{1, 3, 2, row};
    grid.setForeground(labels, Navy);
    grid.setEditLength(labels, 200);
    grid.setColWidth(2, 16);
    return frame.tail(row);
}

} // namespace pellaxis
