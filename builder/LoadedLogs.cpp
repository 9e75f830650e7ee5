#include "LoadedLogs.h"

#include "LoadJob.h"
#include "common/Dates.h"
#include "common/files/FileIdentity.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tessaron {

qv::Expected<ReadLog> readLog(const QString& path)
{
    const std::optional<qv::FileStamp> stamp = qv::fileStamp(path);
    if (!stamp)
        return qv::Expected<ReadLog>::failure(
            u"%1: the log is not there."_s.arg(QDir::toNativeSeparators(path)));
    auto bytes = qv::readFileBytes(path, qv::DayLogBound);
    if (!bytes)
        return bytes.status();
    ReadLog log;
    log.bytes = std::move(bytes).value();
    log.identity = {log.bytes.size(), stamp->modifiedMs, qv::logChecksum(log.bytes)};
    return log;
}

std::optional<qv::Status> whyNotALog(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return qv::Status::failure(u"Cannot read %1: it is a link to %2, which is not there"_s.arg(
            QDir::toNativeSeparators(path), info.symLinkTarget()));
    const auto read = readLog(path);
    if (read)
        return std::nullopt;
    return read.status();
}

LogChange compareWithLoaded(const qv::LogIdentity& loaded, const QByteArray& now)
{
    if (now.size() < loaded.size ||
        qv::logChecksum(QByteArrayView(now).first(loaded.size)) != loaded.checksum)
        return LogChange::Changed;
    return now.size() == loaded.size ? LogChange::Unchanged : LogChange::Grown;
}

namespace {

// The logs of the table's kind noted as loaded for the user; nullopt when the file keeps no notes,
// or when they could not be read (the failure is reported, or stops the job on a damaged file).
std::optional<QList<qv::LoadedLog>> notedLogs(LoadJob& job, int user, qv::HistoryDayTable table)
{
    if (!job.history.notesLoadedLogs())
        return std::nullopt;
    auto noted = job.history.loadedLogs(table, user);
    if (!noted) {
        if (!job.stopIfDamaged(noted.error()))
            job.failDay(u"user %1"_s.arg(user), noted.status());
        return std::nullopt;
    }
    return std::move(noted).value();
}

} // namespace

QList<qv::LogFileEntry> placeNotedLogs(LoadJob& job, int user, qv::HistoryDayTable table,
                                       const QString& folder, const QList<qv::LogFileEntry>& entries,
                                       QList<MovedLog>& moved)
{
    const bool oldForm =
        std::any_of(entries.begin(), entries.end(), [](const qv::LogFileEntry& e) { return !e.isNewForm(); });
    if (!oldForm)
        return entries;
    const auto noted = notedLogs(job, user, table);
    if (!noted)
        return entries;
    QHash<QString, QList<qv::LoadedLog>> notesOf;
    for (const qv::LoadedLog& log : *noted)
        notesOf[log.fileName].append(log);
    if (notesOf.isEmpty())
        return entries;

    QList<qv::LogFileEntry> placed = entries;
    const qv::FolderFiles files(folder);
    for (qv::LogFileEntry& entry : placed) {
        if (entry.isNewForm())
            continue;
        for (const qv::LoadedLog& log : notesOf.value(entry.fileName)) {
            // The same log, noted where another time zone read its time: its noted time gives the
            // day it is listed under now.
            if (log.date == entry.dataDate() ||
                qv::oldFormLogDay(entry.fileName, QDateTime::fromMSecsSinceEpoch(log.identity.modifiedMs)) !=
                    entry.day)
                continue;
            const std::optional<qv::FileStamp> stamp = files.stamp(entry.fileName);
            if (stamp && stamp->size == log.identity.size && stamp->modifiedMs == log.identity.modifiedMs) {
                entry.day = qv::fromDataDate(log.date);
                entry.entry = qv::formatYyMmDd(entry.day) + entry.entry.mid(8);
            } else {
                moved.append({entry.fileName, log});
            }
            break;
        }
    }
    return placed;
}

void removeMovedDay(LoadJob& job, int user, qv::HistoryDayTable table, const MovedLog& log)
{
    job.runUnit({user,
                 0,
                 table,
                 u"user %1, %2 (%3)"_s.arg(user).arg(log.noted.date).arg(log.fileName),
                 [&job, user, table, log]() -> qv::Expected<UnitCounts> {
                     // Another job may have moved it already.
                     const auto noted = job.history.loadedLogs(table, user);
                     if (!noted)
                         return noted.status();
                     if (!noted->contains(log.noted))
                         return UnitCounts{};
                     if (const qv::DbStatus removed = job.history.removeDay(table, user, log.noted.date);
                         !removed)
                         return qv::Status(removed);
                     if (const auto days = job.daysOf(table, user)) {
                         days.value()->loaded.remove(log.noted.date);
                         days.value()->side.remove(log.noted.date);
                     }
                     return UnitCounts{};
                 },
                 {}});
}

GrownLogs findGrownLogs(LoadJob& job, int user, qv::HistoryDayTable table, const QString& folder,
                        const QList<qv::LogFileEntry>& entries, const QSet<int>& loadedDays)
{
    GrownLogs grown;
    const auto noted = notedLogs(job, user, table);
    if (!noted || noted->isEmpty())
        return grown;
    const qv::FolderFiles files(folder);
    QHash<std::pair<int, QString>, qv::LogIdentity> loaded;
    for (const qv::LoadedLog& log : *noted)
        loaded.insert({log.date, log.fileName}, log.identity);

    for (const qv::LogFileEntry& entry : entries) {
        const int day = entry.dataDate();
        if (!loadedDays.contains(day) || entry.day >= job.today)
            continue;
        const auto found = loaded.constFind({day, entry.fileName});
        if (found == loaded.constEnd())
            continue;
        const std::optional<qv::FileStamp> stamp = files.stamp(entry.fileName);
        // A log that is gone leaves its day as it was loaded.
        if (!stamp || (stamp->size == found->size && stamp->modifiedMs == found->modifiedMs))
            continue;
        const QString name = u"user %1, %2 (%3)"_s.arg(user).arg(day).arg(entry.fileName);
        auto now = readLog(folder + u'/' + entry.fileName);
        ++job.report.logsRead;
        if (!now) {
            job.report.changedLogs.append(name + u": "_s + now.error());
            continue;
        }
        switch (compareWithLoaded(*found, now->bytes)) {
        case LogChange::Grown:
            grown[day].insert(entry.fileName, {std::move(now).value(), *found});
            break;
        case LogChange::Changed:
            job.report.changedLogs.append(name);
            break;
        case LogChange::Unchanged: {
            // The same bytes under another time (a copy made again): the new time is noted, so
            // that the next run does not read the log again.
            const qv::LoadedLog log{day, entry.fileName, now->identity};
            job.runUnit({user,
                         0,
                         table,
                         name,
                         [&job, table, user, log]() -> qv::Expected<UnitCounts> {
                             if (const qv::DbStatus written = job.history.noteLoadedLog(table, user, log);
                                 !written)
                                 return qv::Status(written);
                             return UnitCounts{};
                         },
                         {}});
            if (job.stopped())
                return grown;
            break;
        }
        }
    }
    return grown;
}

} // namespace tessaron
