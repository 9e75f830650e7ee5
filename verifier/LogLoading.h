#pragma once

#include "LogCheck.h"
#include "ReadFolder.h"
#include "common/Result.h"
#include "common/TextLines.h"
#include "common/files/TextBytes.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace vexlor {

// Whole percentages of a long step, 0 to 100. May be called from a worker thread.
using ProgressFn = std::function<void(int percent)>;

// Progress over several files measured in bytes (file sizes stand in for line counts): reports
// each whole percentage once.
class ProgressMeter
{
public:
    ProgressMeter(qint64 total, ProgressFn report) : m_total(total), m_report(std::move(report)) {}
    void advance(qint64 amount);

private:
    qint64 m_total;
    qint64 m_done = 0;
    int m_percent = -1;
    ProgressFn m_report;
};

// The workstation program may be writing the last line of a user's newest log while it is read.
// When that log's last line has no line end, the log is read again after a short pause; a last
// line that still has none is being written, not altered, and is not judged: the day's verdict
// rests on its complete lines. Every other line, and the last line of an older log, is judged.
inline constexpr std::chrono::milliseconds RereadPause{1000};
// Waits before a log is read again; the reports take it as a setting, so a window can keep
// painting and tests need not wait.
using PauseFn = std::function<void()>;
PauseFn sleepFor(std::chrono::milliseconds pause);

struct LastLineRule
{
    bool newest = false; // the log is its user's newest
    PauseFn pause;       // none: read again at once
};

// What the detail report and the all-users report say of a last line that was not judged.
QString lastLineBeingWrittenText();

// The kept lines of one day's log for the detail report: index 0 empty, then the log's lines in
// order, then the closing entry "   ". Data lines holding "RECOV" are left out, and so are idle
// minutes that pass the check; an idle minute that fails stays, so the report shows it. Every
// other line is kept as read. When the last line was still being written, it stays before the
// closing entry, unjudged.
struct DetailLog
{
    // Kept in a few bytes a line besides their text, and shared with the report rows that show
    // them: a damaged log may hold millions of empty lines.
    std::shared_ptr<qv::TextLines> lines = std::make_shared<qv::TextLines>();
    bool lastLineBeingWritten = false;

    int size() const { return lines->size(); }
    QStringView line(int index) const { return lines->at(index); }
    // Whether line(index) is the data line still being written.
    bool beingWritten(int index) const { return lastLineBeingWritten && index == size() - 2; }
};
// The log name of folder. Fails, naming the file, when it cannot be read (not there, no file, a
// link in a user's folder, over the day-log bound).
qv::Expected<DetailLog> LoadLogFile(const ReadFolder& folder, const QString& name, const LogCheckKey& key,
                                    const LastLineRule& rule = {}, const ProgressFn& progress = {});

// The verdict of one day for the summary: 0 when every data line (idle minutes included, "RECOV"
// lines left out) is genuine, else the check result of the first failing line; reading stops
// there. error holds why the log could not be read; such a day counts as failed.
struct DayVerdict
{
    int result = 0;
    QString error;

    bool failed() const { return result != 0 || !error.isEmpty(); }
};
DayVerdict LoadCompLogs(const ReadFolder& folder, const QString& name, const LogCheckKey& key,
                        const LastLineRule& rule = {}, ProgressMeter* progress = nullptr);

// One log read to its end for the all-users report: whether it is genuine and its detail lines,
// every failing data line and every restart line in file order, and at their end the note that
// the last line was still being written when it was not judged. error holds why the log could not
// be read; such a log counts as failed.
struct LogOutcome
{
    bool genuine = true;
    QString error;
    QStringList details;       // the first keepDetails of them
    int detailCount = 0;       // all of them
    int dataLines = 0;         // data lines checked, RECOV lines included: none means nothing was checked
    bool lastLineOpen = false; // the last line read had no line end
    bool lastLineBeingWritten = false; // ... and was therefore not judged
    // The runs of NUL bytes passed over (no lines; the lines after them are checked): the report
    // names such a log on its day's row.
    qv::NulRuns nulRuns;

    bool failed() const { return !genuine || !error.isEmpty(); }
    static LogOutcome unreadable(const QString& why)
    {
        LogOutcome outcome;
        outcome.error = why;
        return outcome;
    }
};
// Reads the opened log (which it takes over) up to the day-log bound. Keeps the first keepDetails
// detail lines (all by default) and counts every one. With lastLineBeingWritten a last line
// without its line end is not judged (the caller has read the newest log again after the pause);
// otherwise every line is judged.
LogOutcome CheckWholeLog(qv::OpenedLog log, const LogCheckKey& key, int keepDetails = -1,
                         bool lastLineBeingWritten = false);
} // namespace vexlor
