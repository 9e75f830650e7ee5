#pragma once

#include "LogCheck.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <functional>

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

// The kept lines of one day's log for the detail report: index 0 empty, then the log's lines in
// order, then the closing entry "   ". Data lines holding "RECOV" are left out, and so are idle
// minutes that pass the check; an idle minute that fails stays, so the report shows it. Every
// other line is kept as read. Fails, naming the file, when it cannot be read.
qv::Expected<QStringList> LoadLogFile(const QString& path, const LogCheckKey& key,
                                      const ProgressFn& progress = {});

// The verdict of one day for the summary: 0 when every data line (idle minutes included, "RECOV"
// lines left out) is genuine, else the check result of the first failing line; reading stops
// there. error holds why the log could not be read; such a day counts as failed.
struct DayVerdict
{
    int result = 0;
    QString error;

    bool failed() const { return result != 0 || !error.isEmpty(); }
};
DayVerdict LoadCompLogs(const QString& path, const LogCheckKey& key, ProgressMeter* progress = nullptr);

// One log read to its end for the all-users report: whether it is genuine and its detail lines,
// every failing data line and every restart line in file order. error holds why the log could not
// be read; such a log counts as failed.
struct LogOutcome
{
    bool genuine = true;
    QString error;
    QStringList details; // the first keepDetails of them
    int detailCount = 0; // all of them
    int dataLines = 0;   // data lines read, RECOV lines included: none means nothing was checked

    bool failed() const { return !genuine || !error.isEmpty(); }
};
// Keeps the first keepDetails detail lines (all by default) and counts every one.
LogOutcome CheckWholeLog(const QString& path, const LogCheckKey& key, int keepDetails = -1);

} // namespace vexlor
