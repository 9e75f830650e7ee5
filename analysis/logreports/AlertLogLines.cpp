#include "AlertLogLines.h"

#include "common/AlertLog.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

const QString IdleCounters = u"0 0 0 0 0 0 0 0 0 0"_s;

bool isIdleMinute(const QString& line)
{
    return QStringView(line).mid(11, IdleCounters.size()) == IdleCounters;
}

} // namespace

int percentOf(qint64 done, qint64 total)
{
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

qv::Expected<QStringList> LoadAlertLogLines(const QString& path, qint64 lineCount, bool includeIdle,
                                            const Progress& progress)
{
    const auto read = qv::readLogLines(path);
    if (!read)
        return read.status();
    QStringList store;
    store.reserve(std::max<qsizetype>(read->size(), qsizetype(lineCount)) + 2);
    store.append(QString());
    qint64 dataLines = 0;
    for (const QString& line : *read) {
        if (!qv::isLogDataLine(line)) {
            store.append(line);
            continue;
        }
        if (line.contains(u"RECOV"_s))
            continue;
        ++dataLines;
        if (!isIdleMinute(line))
            store.append(line);
        else if (includeIdle)
            store.append(line.left(11) + u'~');
        if (progress && (store.size() - 1) % 5 == 0)
            progress(percentOf(dataLines, lineCount));
    }
    store.append(AlertLogEndMarker);
    return store;
}

} // namespace pellaxis
