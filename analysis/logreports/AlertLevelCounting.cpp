#include "AlertLevelCounting.h"

#include "common/AlertLog.h"
#include "common/DayLogLines.h"
#include "common/LogFiles.h"
#include "common/Numbers.h"
#include "common/TextFile.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

using A = qv::AlertCounters;

// A counter field as a whole number, halves to the even neighbour.
qint64 whole(QStringView field)
{
    return qv::toInt32(qv::logValue(field)).value_or(0);
}

// A level field that is a whole number from 0 to 5; nothing for any other text.
std::optional<int> alertLevel(QStringView field)
{
    if (std::none_of(field.begin(), field.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const double value = qv::logValue(field);
    if (value < 0 || value > 5 || value != std::floor(value))
        return std::nullopt;
    return int(value);
}

// The previous data line's alert level and work-minute counter of the keyboard or the mouse.
struct Channel
{
    int level = 0;
    qint64 work = 0;
    int given = 0;
    int skipped = 0;
    int workItem = 0;
};

class LevelCounter
{
public:
    explicit LevelCounter(SummaryCounts& counts) : m_counts(counts) {}

    // Counts one line; false when a level of it was passed over.
    bool line(const QString& text)
    {
        if (qv::isLogDataLine(text)) {
            if (qv::holdsRecoveryMark(text))
                return true;
            return dataLine(text);
        }
        eventLine(text);
        return true;
    }

private:
    bool dataLine(const QString& text)
    {
        std::array<QStringView, 12> f;
        qv::splitAlertFields(text, f);
        m_counts.at(0, A::Keystrokes) += whole(f[2]);
        m_counts.at(0, A::MouseSeconds) += whole(f[6]);
        const std::optional<int> keyLevel = alertLevel(f[3]);
        const std::optional<int> mouseLevel = alertLevel(f[7]);
        rise(m_key, keyLevel);
        rise(m_mouse, mouseLevel);
        work(m_key, f[4]);
        work(m_mouse, f[8]);
        return keyLevel && mouseLevel;
    }

    // A rise from p to n: a break offered at n, the one at p skipped.
    void rise(Channel& ch, std::optional<int> level)
    {
        if (!level)
            return;
        if (*level > ch.level) {
            ++m_counts.at(*level, ch.given);
            ++m_counts.at(ch.level, ch.skipped);
        }
        ch.level = *level;
    }

    void work(Channel& ch, QStringView field)
    {
        if (qv::logValue(field) > double(ch.work))
            ++m_counts.at(0, ch.workItem);
        ch.work = whole(field);
    }

    void eventLine(const QString& text)
    {
        if (text == u"Stretch Alert"_s)
            ++m_counts.at(0, A::StretchTimers);
        if (text == u"CYCLED"_s)
            ++m_counts.at(0, A::SettingsCycled);
        if (text.startsWith(u"STA"_s))
            ++m_counts.at(0, A::Restarts);
        if (text.size() < 21)
            return;
        if (text.startsWith(u"Mouse Warning"_s))
            warning(m_mouse, text);
        if (text.startsWith(u"Keyboard Warning"_s))
            warning(m_key, text);
    }

    // Level 5 cannot rise: a further level-5 warning there is one more break offered and skipped.
    void warning(const Channel& ch, const QString& text)
    {
        if (qv::logWarningLevel(text) == 5 && ch.level == 5) {
            ++m_counts.at(5, ch.given);
            ++m_counts.at(5, ch.skipped);
        }
    }

    SummaryCounts& m_counts;
    Channel m_key{0, 0, A::KeyGiven, A::KeySkipped, A::KeyWorkMinutes};
    Channel m_mouse{0, 0, A::MouseGiven, A::MouseSkipped, A::MouseWorkMinutes};
};

} // namespace

void LineProgress::advance()
{
    ++linesRead;
    if (bar && linesRead % 5 == 0)
        bar(percentOf(linesRead, totalLines));
}

qint64 countAlertLevels(const QStringList& lines, SummaryCounts& counts, LineProgress& progress)
{
    LevelCounter counter(counts);
    qint64 passedOver = 0;
    for (const QString& line : lines) {
        progress.advance();
        if (!counter.line(line))
            ++passedOver;
    }
    return passedOver;
}

qv::Expected<qint64> ParseAlertLogLevels(qv::OpenedLog& log, SummaryCounts& counts, LineProgress& progress,
                                         qv::NulRuns* nul)
{
    if (!log.ok())
        return log.status;
    qv::TextLineReader lines(log.release(), log.path, qv::DayLogBound);
    // Counted aside, so that a log that cannot be read to its end counts nothing.
    SummaryCounts day = counts;
    LevelCounter counter(day);
    qint64 passedOver = 0;
    QString line;
    while (lines.next(line)) {
        progress.advance();
        if (!qv::isLogLineRead(qv::DayLogKind::Alert, line, lines))
            continue;
        if (!counter.line(line))
            ++passedOver;
    }
    if (!lines.status())
        return lines.status();
    counts = std::move(day);
    if (nul)
        *nul = lines.nulRuns();
    return passedOver;
}

} // namespace pellaxis
