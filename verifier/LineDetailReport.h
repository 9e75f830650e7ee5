#pragma once

#include "LogCheck.h"
#include "LogLoading.h"
#include "ReportTexts.h"

#include <QString>
#include <QStringList>
#include <array>

namespace qv {
class ReportGrid;
}

namespace vexlor {

// Rows of heading texts by column: rows 0 to 3, columns 0 to 11.
using ReportHeadings = std::array<std::array<QString, 12>, 4>;

// Mode 1: rows 0 to 2 of columns 0 to 2 empty, row 3 the three column headings of the detail
// report. Any other mode leaves the headings as they are.
void SetLineDetailHeadings(ReportHeadings& headings, int mode, const qv::Language& language);

struct LineDetailRequest
{
    QString entry;    // the day entry of the log shown
    int fromHour = 9; // first hour shown (0 to 23)
    int toHour = 17;  // last hour shown, up to and including its minute 00 (1 to 24)
    ReportHeader header;
};

// A log line as the detail report shows it: whole up to ShownLineLength characters; a longer one
// (a damaged log) as how long it is and its first ShownLineLength characters.
inline constexpr int ShownLineLength = 1000;
QString shownLogLine(QStringView line);

// Writes the detail report of one day into grid from the lines LoadLogFile kept: head rows, then
// from row 7 every data line from fromHour:00 to toHour:00 with its time, verdict and text, and
// the event lines that follow a shown data line. A last line still being written gets no verdict
// and a row below it that says so. Returns whether any shown line failed (the window beeps once).
bool BuildLineDetailReport(qv::ReportGrid& grid, const DetailLog& log, const LineDetailRequest& request,
                           const LogCheckKey& key, const ProgressFn& progress = {});

} // namespace vexlor
