/*
 * Builds the comparison style of the log-file summary report: one grid column per chosen day, then
 * optional Totals and Averages columns, and one row per selected summary item under Keyboard,
 * Mouse and Miscellaneous labels. SetComparisonHeadings fills the heading texts and row titles
 * that BuildSummaryComparisonReport then writes into the head rows. The build derives the break
 * and stress counters of each day row, fills the totals and averages rows and writes the cells.
 * The counts are changed in place, so the caller sees the derived values afterwards.
 */
#include "ComparisonReport.h"

#include "LogLists.h"
#include "LogReportFrame.h"
#include "common/Dates.h"
#include "common/Numbers.h"
#include "common/report/ReportGrid.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

const QColor Navy(0, 0, 128);
// The grid rows the head takes, all frozen. The first group label goes on row 8, and each later
// label leaves one empty row above it.
constexpr int HeadRows = 7;
// Summary item 6, the stress/fatigue indicator: derived from items 4 and 5 and shown with a
// percent sign.
constexpr int StressItem = 6;

// An item title: its English text and the number of its language text.
struct ItemTitle
{
    const char16_t* english;
    int number;
};

// Titles of summary items 0 to 14 in row order; the keyboard and mouse break items use the same
// three language texts.
constexpr std::array<ItemTitle, SummaryDataItemCount> ItemTitles{{
    {u"Breaks Offered", 85},
    {u"Breaks Taken", 86},
    {u"Breaks Skipped", 87},
    {u"Typing Minutes", 88},
    {u"Keystroke Count", 89},
    {u"Correction Count", 90},
    {u"Stress/Fatigue Ind.", 93},
    {u"Breaks Offered", 85},
    {u"Breaks Taken", 86},
    {u"Breaks Skipped", 87},
    {u"Mousing Minutes", 91},
    {u"Activity Seconds", 92},
    {u"StretchTimers", 94},
    {u"Restarts", 95},
    {u"Recycles", 96},
}};

// The groups of rows: the label, its language text (0: English in every language), the items.
struct Group
{
    const char16_t* label;
    int number;
    int first;
    int last;
};

// A group's label is written just before its first item, and only when at least one item from
// first to last is selected.
constexpr std::array<Group, 3> Groups{{
    {u"Keyboard", 192, 0, 6},
    {u"Mouse", 0, 7, 11},
    {u"Miscellaneous", 193, 12, 14},
}};

// The skipped breaks capped at those offered, the taken ones what is left.
void deriveBreaks(SummaryCounts& c, int row, int offered, int taken, int skipped)
{
    // With 10 offered and 12 skipped, skipped becomes 10 and taken 0; with 10 offered and 3
    // skipped, taken becomes 7 whatever the row held.
    c.at(row, skipped) = std::min(c.at(row, skipped), c.at(row, offered));
    c.at(row, taken) = c.at(row, offered) - c.at(row, skipped);
}

} // namespace

void SetComparisonHeadings(const LogReportRequest& r, SummaryHeadings& headings, QStringList& rowTitles)
{
    const qsizetype days = r.chosenDays.size();
    for (qsizetype n = 0; n < days; ++n) {
        const QString& e = r.chosenDays[n];
        const QString caption = LogEntryDateText(e);
        const QDate day = LogEntryDay(e);
        headings[n] = {QString(), QString(), caption.section(u' ', 0, 0),
                       day.isValid() ? qv::formatShortDate(day) : QString()};
    }
    headings[days] = {QString(), QString(), QString(), r.language.text(134, u"Totals"_s)};
    headings[days + 1] = {QString(), QString(), QString(), r.language.text(135, u"Averages"_s)};

    // Grows rowTitles to hold every item but never shrinks it, so any titles past the items are
    // kept.
    rowTitles.resize(std::max<qsizetype>(rowTitles.size(), SummaryDataItemCount));
    for (int k = 0; k < SummaryDataItemCount; ++k) {
        const QString english = QString::fromUtf16(ItemTitles[k].english);
        QString title = r.language.text(ItemTitles[k].number, english);
        // The two titles of their own fall back to English when the language file lacks them.
        if (title.isEmpty())
            title = english;
        rowTitles[k] = title;
    }
}

qv::Status BuildSummaryComparisonReport(const LogReportRequest& r, SummaryCounts& c, QStringList& rowTitles,
                                        qv::ReportGrid& grid)
{
    const int days = int(r.chosenDays.size());
    // At least 11 columns, else four more than the days; headings gets one extra so every index up
    // to maxCols is valid, covering the days + 2 that SetComparisonHeadings fills.
    const int maxCols = std::max(days + 4, 11);
    qv::ReportFrame frame(
        grid, logReportFrame(r, maxCols, r.language.text(190, u"Log File Summary - Comparison Analysis"_s)));
    const int titleRow = frame.head();

    SummaryHeadings headings(maxCols + 1);
    SetComparisonHeadings(r, headings, rowTitles);
    for (int line = 0; line < 4; ++line) {
        const int row = titleRow + 2 + line;
        int col = 3;
        const auto write = [&](int column) {
            if (!headings[column][line].isEmpty())
                grid.setText(col, row, headings[column][line]);
            ++col;
        };
        for (int n = 0; n < days; ++n)
            write(n);
        if (r.showTotals)
            write(days);
        if (r.showAverages)
            write(days + 1);
    }
    frame.request().frozenRows = HeadRows;
    frame.request().lastHeadRow = HeadRows;

    // Derived before any totals are summed, so the totals and averages cover the capped and
    // derived values; a day with no keystrokes keeps the stress value it held.
    for (int n = 0; n < days; ++n) {
        deriveBreaks(c, n, 0, 1, 2);
        deriveBreaks(c, n, 7, 8, 9);
        if (c.at(n, 4) != 0)
            c.at(n, StressItem) = qv::divideHalfEven(c.at(n, 5) * 100, c.at(n, 4));
    }

    // A zero cell shows a dash or 0 as summaryDashes asks; only the stress item gets a percent
    // sign, on its totals and averages as well.
    const auto cellText = [&r](qint64 value, int item) {
        if (value == 0)
            return r.summaryDashes ? u"-"_s : u"0"_s;
        QString text = QString::number(value);
        if (item == StressItem)
            text += u'%';
        return text;
    };
    const auto anySelected = [&r](const Group& g) {
        return std::any_of(r.summaryItems.begin() + g.first, r.summaryItems.begin() + g.last + 1,
                           [](bool selected) { return selected; });
    };

    const int totalsRow = days;
    const int averagesRow = days + 1;
    int row = HeadRows;
    for (int k = 0; k < SummaryDataItemCount; ++k) {
        for (const Group& g : Groups) {
            if (g.first != k || !anySelected(g))
                continue;
            ++row;
            const QString label = QString::fromUtf16(g.label);
            grid.setText(1, row, g.number > 0 ? r.language.text(g.number, label) : label);
            grid.setAlignment(qv::GridBlock::cell(1, row), qv::HAlign::Right);
            ++row;
        }
        // Totals and averages are stored for every item, selected or not, before the selection is
        // checked.
        qint64 total = 0;
        for (int n = 0; n < days; ++n)
            total += c.at(n, k);
        c.at(totalsRow, k) = total;
        c.at(averagesRow, k) = qv::divideHalfEven(total, days);
        if (!r.summaryItems[size_t(k)])
            continue;
        grid.setText(2, row, rowTitles.value(k));
        int col = 3;
        for (int n = 0; n < days; ++n)
            grid.setText(col++, row, cellText(c.at(n, k), k));
        if (r.showTotals)
            grid.setText(col++, row, cellText(c.at(totalsRow, k), k));
        if (r.showAverages)
            grid.setText(col++, row, cellText(c.at(averagesRow, k), k));
        ++row;
    }

    // row is now one past the last item row, which becomes the grid's row count.
    grid.setMaxRows(row);
    const qv::GridBlock labels{1, 3, 2, row};
    grid.setForeground(labels, Navy);
    grid.setEditLength(labels, 200);
    grid.setColWidth(2, 16);
    for (int col = 3; col <= maxCols; ++col)
        grid.setColWidth(col, 9);
    return frame.tail(row);
}

} // namespace pellaxis
