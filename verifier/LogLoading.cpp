#include "LogLoading.h"

#include "common/AlertLog.h"
#include "common/DayLogLines.h"
#include "common/TextFile.h"

#include <thread>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int LineEndSize = 2; // CR LF, as the workstation program writes them

// Hands the lines of the opened log to visit in file order, each with whether it is a last line
// without its line end, until visit returns false. Fails, naming the file, when the log was not
// opened, cannot be read or holds more than the day-log bound. Runs of NUL bytes are no lines, and
// the lines they cut are not read (see DayLogLines.h): nul, when given, gets what was passed over.
qv::Status readLog(qv::OpenedLog log, const std::function<bool(const QString& line, bool open)>& visit,
                   qv::NulRuns* nul = nullptr)
{
    if (!log.ok())
        return log.status;
    qv::TextLineReader reader(log.release(), log.path, qv::DayLogBound);
    QString line;
    while (reader.next(line)) {
        if (!qv::isLogLineRead(qv::DayLogKind::Alert, line, reader))
            continue;
        if (!visit(line, !reader.lineEnded()))
            break;
    }
    if (nul)
        *nul = reader.nulRuns();
    return reader.status();
}

// read(beingWritten, open) reads the log once, judging a last line without its line end unless
// beingWritten, and sets open when it met such a line. The user's newest log is read again after
// the pause when it had one, with beingWritten: a last line still open then is being written.
template <typename Read> auto readUnderRule(const LastLineRule& rule, const Read& read)
{
    bool open = false;
    auto result = read(false, open);
    if (rule.newest && open) {
        if (rule.pause)
            rule.pause();
        result = read(true, open);
    }
    return result;
}

} // namespace

PauseFn sleepFor(std::chrono::milliseconds pause)
{
    return [pause] { std::this_thread::sleep_for(pause); };
}

QString lastLineBeingWrittenText()
{
    return u"The last line was still being written: it is not checked."_s;
}

void ProgressMeter::advance(qint64 amount)
{
    m_done += amount;
    if (!m_report)
        return;
    const int percent = m_total > 0 ? int(std::min<qint64>(100, m_done * 100 / m_total)) : 100;
    if (percent != m_percent) {
        m_percent = percent;
        m_report(percent);
    }
}

qv::Expected<DetailLog> LoadLogFile(const ReadFolder& folder, const QString& name, const LogCheckKey& key,
                                    const LastLineRule& rule, const ProgressFn& progress)
{
    return readUnderRule(rule, [&](bool beingWritten, bool& open) -> qv::Expected<DetailLog> {
        DetailLog log;
        log.lines->append(QString());
        qv::OpenedLog opened = folder.open(name);
        // A log read again counts once on the bar.
        ProgressMeter meter(opened.stamp.size, beingWritten ? ProgressFn() : progress);
        const qv::Status read = readLog(std::move(opened), [&](const QString& line, bool lineOpen) {
            meter.advance(line.size() + LineEndSize);
            open = lineOpen;
            if (qv::isLogDataLine(line)) {
                if (qv::holdsRecoveryMark(line))
                    return true;
                log.lastLineBeingWritten = lineOpen && beingWritten;
                if (!log.lastLineBeingWritten && isIdleMinuteLine(line) && CheckLogLine(line, key) == 0)
                    return true;
            }
            log.lines->append(line);
            return true;
        });
        if (!read)
            return read;
        log.lines->append(u"   "_s);
        return log;
    });
}

DayVerdict LoadCompLogs(const ReadFolder& folder, const QString& name, const LogCheckKey& key,
                        const LastLineRule& rule, ProgressMeter* progress)
{
    return readUnderRule(rule, [&](bool beingWritten, bool& open) {
        ProgressMeter* meter = beingWritten ? nullptr : progress;
        DayVerdict verdict;
        const qv::Status read = readLog(folder.open(name), [&](const QString& line, bool lineOpen) {
            if (meter)
                meter->advance(line.size() + LineEndSize);
            open = lineOpen;
            // Lines holding "RECOV" are no minute records; looked for only in a line that fails.
            if (qv::isLogDataLine(line) && !(lineOpen && beingWritten)) {
                verdict.result = CheckLogLine(line, key);
                if (verdict.result != 0 && qv::holdsRecoveryMark(line))
                    verdict.result = 0;
            }
            return verdict.result == 0;
        });
        if (!read)
            verdict.error = read.error();
        return verdict;
    });
}

LogOutcome CheckWholeLog(qv::OpenedLog log, const LogCheckKey& key, int keepDetails,
                         bool lastLineBeingWritten)
{
    LogOutcome outcome;
    const auto addDetail = [&](const QString& line) {
        if (keepDetails < 0 || outcome.detailCount < keepDetails)
            outcome.details.append(line);
        ++outcome.detailCount;
    };
    qv::NulRuns nul;
    const qv::Status read = readLog(std::move(log), [&](const QString& line, bool open) {
        outcome.lastLineOpen = open;
        if (qv::isLogDataLine(line)) {
            if (open && lastLineBeingWritten) {
                outcome.lastLineBeingWritten = true;
                addDetail(lastLineBeingWrittenText());
                return true;
            }
            ++outcome.dataLines;
            // Lines holding "RECOV" are no minute records; looked for only in a line that fails.
            if (CheckLogLine(line, key) != 0 && !qv::holdsRecoveryMark(line)) {
                outcome.genuine = false;
                addDetail(line);
            }
        } else if (isRestartLine(line)) {
            addDetail(line);
        }
        return true;
    }, &nul);
    if (!read)
        outcome = LogOutcome::unreadable(read.error());
    else
        outcome.nulRuns = nul;
    return outcome;
}

} // namespace vexlor
