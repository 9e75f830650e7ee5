#include "LogLoading.h"

#include "common/AlertLog.h"

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int LineEndSize = 2; // CR LF, as the workstation program writes them

bool isRecoveryLine(QStringView line)
{
    return line.contains(u"RECOV"_s);
}

} // namespace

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

qv::Expected<QStringList> LoadLogFile(const QString& path, const LogCheckKey& key, const ProgressFn& progress)
{
    auto read = qv::readLogLines(path);
    if (!read)
        return read.status();
    const QStringList& lines = *read;
    QStringList kept{QString()};
    kept.reserve(lines.size() + 2);
    ProgressMeter meter(lines.size(), progress);
    for (const QString& line : lines) {
        meter.advance(1);
        if (qv::isLogDataLine(line)) {
            if (isRecoveryLine(line))
                continue;
            if (isIdleMinuteLine(line) && CheckLogLine(line, key) == 0)
                continue;
        }
        kept.append(line);
    }
    kept.append(u"   "_s);
    return kept;
}

DayVerdict LoadCompLogs(const QString& path, const LogCheckKey& key, ProgressMeter* progress)
{
    DayVerdict verdict;
    const auto lines = qv::readLogLines(path);
    if (!lines) {
        verdict.error = lines.error();
        return verdict;
    }
    for (const QString& line : *lines) {
        if (progress)
            progress->advance(line.size() + LineEndSize);
        // Lines holding "RECOV" are no minute records; looked for only in a line that fails.
        if (qv::isLogDataLine(line)) {
            verdict.result = CheckLogLine(line, key);
            if (verdict.result != 0 && isRecoveryLine(line))
                verdict.result = 0;
            if (verdict.result != 0)
                break;
        }
    }
    return verdict;
}

LogOutcome CheckWholeLog(const QString& path, const LogCheckKey& key, int keepDetails)
{
    LogOutcome outcome;
    const auto addDetail = [&](const QString& line) {
        if (keepDetails < 0 || outcome.detailCount < keepDetails)
            outcome.details.append(line);
        ++outcome.detailCount;
    };
    const auto lines = qv::readLogLines(path);
    if (!lines) {
        outcome.error = lines.error();
        return outcome;
    }
    for (const QString& line : *lines) {
        if (qv::isLogDataLine(line)) {
            ++outcome.dataLines;
            // Lines holding "RECOV" are no minute records; looked for only in a line that fails.
            if (CheckLogLine(line, key) != 0 && !isRecoveryLine(line)) {
                outcome.genuine = false;
                addDetail(line);
            }
        } else if (isRestartLine(line)) {
            addDetail(line);
        }
    }
    return outcome;
}

} // namespace vexlor
