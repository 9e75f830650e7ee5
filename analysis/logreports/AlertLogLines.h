#pragma once

#include "common/LogFiles.h"
#include "common/Result.h"
#include "common/TextFile.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace pellaxis {

// Percent of a long job done, 0 to 100.
using Progress = std::function<void(int percent)>;

// The end marker after the last kept line of a day's alert log.
inline const QString AlertLogEndMarker = QStringLiteral("   ");

// The lines of one day's alert log in the form the detail report walks: entry 0 empty, then
// every line in file order (event, note and empty lines as read) except data lines holding
// "RECOV", then the end marker. An idle minute (all ten counters 0) is kept short, as its first
// 11 characters and "~", and only with includeIdle. lineCount (the file's line count, counted
// beforehand) scales the progress, which moves every fifth store index; a log that has grown
// since it was counted is read whole, up to the day-log bound. Fails, naming the file, when it
// is not open, unreadable or over the bound.
qv::Expected<QStringList> LoadAlertLogLines(const qv::OpenedLog& log, qint64 lineCount, bool includeIdle,
                                            const Progress& progress = {});

// The same entries read one at a time, holding no more than a block of the file, for a log too
// large to hold whole: entry 0 (empty), the kept lines in file order, then the end marker. The
// reader takes the opened log over (log is left closed) and reads it up to the day-log bound; a log
// not open gives no entry and a status naming it.
class AlertLogLineReader
{
public:
    AlertLogLineReader(qv::OpenedLog& log, bool includeIdle);

    // The next entry; false after the end marker, or when the file cannot be read (status()
    // then fails, naming it, and no end marker is given).
    bool next(QString& entry);
    // Whether the entry last given is the end marker.
    bool atEndMarker() const { return m_stage == Stage::Done; }
    // The store index of the entry last given (0 for the first).
    qint64 index() const { return m_index; }
    // The percent of the file's bytes read so far.
    int percentRead() const;
    const qv::Status& status() const { return m_lines.status(); }

private:
    enum class Stage
    {
        First,
        Lines,
        Done,
    };
    qv::TextLineReader m_lines;
    bool m_includeIdle;
    Stage m_stage = Stage::First;
    qint64 m_index = -1;
};

// Whether a stored line is an idle minute in short form, and the data line it stands for.
bool isIdleShortForm(const QString& stored);
QString expandIdleMinute(const QString& stored);

// percent of done out of total, kept within 0 to 100 (100 when total is 0).
int percentOf(qint64 done, qint64 total);

} // namespace pellaxis
