/*
 * Turns an alert log into the list of entries the reports step through, all at once
 * (LoadAlertLogLines) or one at a time (AlertLogLineReader), by the same rules: an empty entry
 * first, data lines holding the recovery mark left out, idle minutes kept in a short form ending
 * in '~' only when asked, and AlertLogEndMarker last.
 */
#include "AlertLogLines.h"

#include "common/AlertLog.h"
#include "common/DayLogLines.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

const QString IdleCounters = u"0 0 0 0 0 0 0 0 0 0"_s;

// Idle when, from character 12 on, the line holds these ten zero counters.
bool isIdleMinute(const QString& line)
{
    return QStringView(line).mid(11, IdleCounters.size()) == IdleCounters;
}

// How a line of the log is kept: a data line with RECOV not at all, an idle minute in short
// form and only with includeIdle, every other line as read. Counts the data lines taken.
bool keep(QString& line, bool includeIdle, qint64& dataLines)
{
    if (!qv::isLogDataLine(line))
        return true;
    if (qv::holdsRecoveryMark(line))
        return false;
    ++dataLines;
    if (!isIdleMinute(line))
        return true;
    if (!includeIdle)
        return false;
    // The short form is the first 11 characters and '~', which isIdleShortForm recognises and
    // expandIdleMinute widens back with the zero counters.
    line = line.left(11) + u'~';
    return true;
}

} // namespace

int percentOf(qint64 done, qint64 total)
{
    // A total of zero or less counts as done, so an empty log shows a full bar; a log grown since
    // it was counted stays at 100.
    if (total <= 0)
        return 100;
    return int(std::clamp<qint64>(done * 100 / total, 0, 100));
}

bool isIdleShortForm(const QString& stored)
{
    return stored.endsWith(u'~');
}

QString expandIdleMinute(const QString& stored)
{
    return stored.left(11) + IdleCounters + u' ';
}

qv::Expected<QStringList> LoadAlertLogLines(const qv::OpenedLog& log, qint64 lineCount, bool includeIdle,
                                            const Progress& progress)
{
    const auto read = qv::readLogLines(log, qv::DayLogKind::Alert);
    if (!read)
        return read.status();
    QStringList store;
    // Room for the lines plus the leading empty entry and the end marker.
    store.reserve(std::max<qsizetype>(read->size(), qsizetype(lineCount)) + 2);
    store.append(QString());
    qint64 dataLines = 0;
    for (QString line : *read) {
        // Taken before keep, which may shorten the line.
        const bool data = qv::isLogDataLine(line);
        if (keep(line, includeIdle, dataLines))
            store.append(line);
        // Every data line taken, stored or dropped as idle, may move the bar.
        else if (!data || qv::holdsRecoveryMark(line))
            continue;
        // The bar moves when the number of stored lines is a multiple of 5, showing the data lines
        // taken out of lineCount.
        if (data && progress && (store.size() - 1) % 5 == 0)
            progress(percentOf(dataLines, lineCount));
    }
    store.append(AlertLogEndMarker);
    return store;
}

AlertLogLineReader::AlertLogLineReader(qv::OpenedLog& log, bool includeIdle)
    : m_lines(log.release(), log.path, qv::DayLogBound), m_includeIdle(includeIdle)
{
}

bool AlertLogLineReader::next(QString& entry)
{
    // Stages run First, Lines, Done: an empty entry, the kept lines, then the end marker once; a
    // read failure returns false without the marker.
    switch (m_stage) {
    case Stage::First:
        if (!m_lines.status())
            return false;
        m_stage = Stage::Lines;
        entry.clear();
        ++m_index;
        return true;
    case Stage::Lines: {
        qint64 dataLines = 0;
        while (m_lines.next(entry)) {
            if (qv::isLogLineRead(qv::DayLogKind::Alert, entry, m_lines) && keep(entry, m_includeIdle, dataLines)) {
                ++m_index;
                return true;
            }
        }
        if (!m_lines.status())
            return false;
        m_stage = Stage::Done;
        entry = AlertLogEndMarker;
        ++m_index;
        return true;
    }
    case Stage::Done:
        break;
    }
    return false;
}

int AlertLogLineReader::percentRead() const
{
    // Measured in bytes read out of the file's size, not in lines.
    return percentOf(m_lines.bytesRead(), m_lines.size());
}

} // namespace pellaxis
