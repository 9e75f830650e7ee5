#pragma once

#include "AlertLogLines.h"
#include "DaySummaries.h"
#include "common/LogFiles.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>

namespace pellaxis {

// The progress of a summary's log reading: LinesRead out of TotalLines, shown every fifth line
// (kept within 0 to 100 when a log has grown since it was counted).
struct LineProgress
{
    qint64 totalLines = 0;
    qint64 linesRead = 0;
    Progress bar;

    void advance();
};

// Counts one day's alert-log lines into the alert-level counters (levels by items, numbered as
// AlertCounters): every rise of a channel's alert level from p to n offers a break at n and
// skips one at p (level 0 included); a level-5 warning of 21 characters or more while the
// channel stands at 5 offers and skips one more at 5; work minutes at every rise of a
// work-minute counter; keystrokes and mouse seconds summed; "Stretch Alert", "CYCLED" and lines
// beginning "STA" counted. Data lines holding "RECOV" only advance the progress. A level field
// that is not a whole number from 0 to 5 counts nothing and leaves its channel's level as it
// was; the rest of the line counts. Returns how many lines had such a level.
qint64 countAlertLevels(const QStringList& lines, SummaryCounts& counts, LineProgress& progress);

// ParseAlertLogLevels: reads the opened alert log line by line (it takes the log over), up to the
// day-log bound, holding one block of it at a time, and counts it as countAlertLevels does. Fails,
// naming the file, when it is not open, cannot be read or is (or grows) over the bound; nothing is
// counted then. Runs of NUL bytes are no lines (see TextBytes.h): nul, when given, gets what was
// passed over.
qv::Expected<qint64> ParseAlertLogLevels(qv::OpenedLog& log, SummaryCounts& counts, LineProgress& progress,
                                         qv::NulRuns* nul = nullptr);

} // namespace pellaxis
