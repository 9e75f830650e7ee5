#pragma once

#include "common/Result.h"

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
// since it was counted is read whole. Fails, naming the file, when it is gone or unreadable.
qv::Expected<QStringList> LoadAlertLogLines(const QString& path, qint64 lineCount, bool includeIdle,
                                            const Progress& progress = {});

// Whether a stored line is an idle minute in short form, and the data line it stands for.
bool isIdleShortForm(const QString& stored);
QString expandIdleMinute(const QString& stored);

// percent of done out of total, kept within 0 to 100 (100 when total is 0).
int percentOf(qint64 done, qint64 total);

} // namespace pellaxis
