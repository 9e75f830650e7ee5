#include "LoadedLogs.h"

#include "LoadJob.h"
#include "common/Dates.h"
#include "common/files/UserFolders.h"

#include <QDateTime>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tessaron {

LogChange compareWithLoaded(const qv::LogIdentity& loaded, const QByteArray& now)
{
    if (now.size() < loaded.size ||
        qv::logChecksum(QByteArrayView(now).first(loaded.size)) != loaded.checksum)
        return LogChange::Changed;
    return now.size() == loaded.size ? LogChange::Unchanged : LogChange::Grown;
}

DayFate dayFate(const QList<LogFate>& logs, bool noted, bool rowsWithoutNotes, bool over)
{
    const auto any = [&logs](LogFate fate) { return logs.contains(fate); };
    if (any(LogFate::Changed) || (!any(LogFate::New) && !any(LogFate::Grown)) || (!noted && rowsWithoutNotes))
        return DayFate::Kept;
    return over ? DayFate::Load : DayFate::NotYet;
}

void nameNulRuns(LoadJob& job, int user, const ReadLog& log)
{
    if (!log.nulRuns.any() || job.nulRunsNamed.contains(log.path))
        return;
    job.nulRunsNamed.insert(log.path);
    job.report.logsWithNulRuns.append(u"user %1: %2"_s.arg(user).arg(qv::nulRunsText(log.path, log.nulRuns)));
}

std::optional<ReadLog> readWalkLog(LoadJob& job, int user, const qv::UserFolderToRead& folder, const WalkLog& log)
{
    const qv::LogFileEntry& listed = log.listed;
    const qv::OpenedLog opened = qv::openUserLog(folder, listed.fileName);
    if (!opened.ok()) {
        passOver(job, user, listed,
                 opened.error == ENOENT ? u"%1 changed while it was read: it is no longer there."_s.arg(opened.path)
                                        : opened.status.error());
        return std::nullopt;
    }
    if (!listed.isNewForm()) {
        // The day the listing gave an old-form log came from its time: the file read must give it too.
        const QDate day =
            qv::oldFormLogDay(listed.fileName, QDateTime::fromMSecsSinceEpoch(opened.stamp.modifiedMs));
        if (day != listed.day || (log.asNoted && opened.stamp != listed.stamp)) {
            passOver(job, user, listed,
                     u"%1 changed while it was read: its time now dates it %2; the next run loads it."_s.arg(
                         opened.path, day.toString(Qt::ISODate)));
            return std::nullopt;
        }
    }
    qv::NulRuns nul;
    auto bytes = qv::readUserLog(opened, &nul);
    if (!log.readAs)
        ++job.report.logsRead; // a log read again for its day was counted when it was placed
    if (!bytes) {
        passOver(job, user, listed, bytes.error());
        return std::nullopt;
    }
    ReadLog read;
    read.identity = {bytes->size(), opened.stamp.modifiedMs, qv::logChecksum(*bytes)};
    read.path = opened.path;
    if (log.readAs && (read.identity.size != log.readAs->size || read.identity.checksum != log.readAs->checksum)) {
        passOver(job, user, listed,
                 u"%1 changed while it was read: it no longer holds what it held when it was first read, and "
                 u"is not loaded this run."_s.arg(opened.path));
        return std::nullopt;
    }
    read.bytes = std::move(bytes).value();
    read.path = opened.path;
    read.nulRuns = nul;
    return read;
}

namespace {

// The logs of the table's kind noted as loaded for the user; nullopt when they could not be read
// (the failure is reported, or stops the job on a damaged file).
std::optional<QList<qv::LoadedLog>> notedLogs(LoadJob& job, int user, qv::HistoryDayTable table)
{
    auto noted = job.history.loadedLogs(table, user);
    if (!noted) {
        if (!job.stopIfDamaged(noted.error()))
            job.failDay(u"user %1"_s.arg(user), noted.status());
        return std::nullopt;
    }
    return std::move(noted).value();
}

QString logName(int user, int date, const QString& fileName)
{
    return u"user %1, %2 (%3)"_s.arg(user).arg(date).arg(fileName);
}

// The entry dated by the day date (yyyymmdd); an old-form key stays.
void placeUnder(qv::LogFileEntry& entry, int date)
{
    entry.day = qv::fromDataDate(date);
    entry.entry = qv::formatYyMmDd(entry.day) + entry.entry.mid(8);
}

// The note whose log bytes are: they start with its bytes. Of two such notes (one log may begin
// with another's bytes) the longer counts, and of two alike the one of the listed day. A note of
// no bytes is no log's.
const qv::LoadedLog* noteOf(const QList<qv::LoadedLog>& notes, const QByteArray& bytes, int listedDate)
{
    const qv::LoadedLog* found = nullptr;
    for (const qv::LoadedLog& note : notes) {
        if (note.identity.size == 0 || compareWithLoaded(note.identity, bytes) == LogChange::Changed)
            continue;
        if (!found || note.identity.size > found->identity.size ||
            (note.identity.size == found->identity.size && note.date == listedDate))
            found = &note;
    }
    return found;
}

// Notes the new time of a log found with the bytes it was loaded with (a copy made again), in a
// unit of the job's transaction, so that the next run does not read it again.
void noteNewTime(LoadJob& job, int user, qv::HistoryDayTable table, const qv::LoadedLog& log)
{
    job.runUnit({user,
                 0,
                 table,
                 logName(user, log.date, log.fileName),
                 [&job, table, user, log]() -> qv::Expected<UnitCounts> {
                     if (const qv::DbStatus written = job.history.noteLoadedLog(table, user, log); !written)
                         return qv::Status(written);
                     return UnitCounts{};
                 },
                 {}});
}

} // namespace

void passOver(LoadJob& job, int user, const qv::LogFileEntry& log, const QString& why)
{
    job.report.passedOverLogs.append(logName(user, log.dataDate(), log.fileName) + u": "_s + why);
}

PlacedLogs placeLogs(LoadJob& job, int user, qv::HistoryDayTable table, const qv::UserFolderToRead& folder,
                     const QList<qv::LogFileEntry>& entries)
{
    PlacedLogs placed;
    placed.logs.reserve(entries.size());
    for (const qv::LogFileEntry& entry : entries)
        placed.logs.append({entry, entry, false, std::nullopt, LogFate::New});
    const auto noted = notedLogs(job, user, table);
    if (!noted || noted->isEmpty())
        return placed;
    QHash<QString, QList<qv::LoadedLog>> notesOf;
    for (const qv::LoadedLog& log : *noted) {
        notesOf[log.fileName].append(log);
        placed.notes[log.date].append(log);
    }

    QList<WalkLog> kept;
    kept.reserve(placed.logs.size());
    for (WalkLog& log : placed.logs) {
        const qv::LogFileEntry& listed = log.listed;
        const int listedDate = listed.dataDate();
        QList<qv::LoadedLog> notes = notesOf.value(listed.fileName);
        // A new-form name stands for its day alone.
        if (listed.isNewForm())
            notes.removeIf([listedDate](const qv::LoadedLog& note) { return note.date != listedDate; });
        const auto asNoted = std::find_if(notes.cbegin(), notes.cend(), [&listed](const qv::LoadedLog& note) {
            return note.identity.size == listed.stamp.size && note.identity.modifiedMs == listed.stamp.modifiedMs;
        });
        if (asNoted != notes.cend()) {
            placeUnder(log.entry, asNoted->date);
            log.asNoted = true;
            log.fate = LogFate::Unchanged;
        }
        // A log no note knows is loaded whole with its day, and a day not over yet waits.
        if (notes.isEmpty() || log.asNoted || (listed.isNewForm() && listed.day >= job.today)) {
            kept.append(std::move(log));
            continue;
        }
        std::optional<ReadLog> now = readWalkLog(job, user, folder, log);
        if (!now)
            continue;
        log.readAs = now->identity;
        const qv::LoadedLog* note = noteOf(notes, now->bytes, listedDate);
        if (!note) {
            // A log of a day loaded from it that no longer starts with what was loaded keeps that
            // day's rows; an old-form log of another day under a reused name loads under its own.
            const bool ownDayNoted = std::any_of(notes.cbegin(), notes.cend(), [listedDate](const qv::LoadedLog& n) {
                return n.date == listedDate;
            });
            if (ownDayNoted) {
                log.fate = LogFate::Changed;
                job.report.changedLogs.append(logName(user, listedDate, listed.fileName));
            }
            kept.append(std::move(log));
            continue;
        }
        placeUnder(log.entry, note->date);
        if (compareWithLoaded(note->identity, now->bytes) == LogChange::Unchanged) {
            log.fate = LogFate::Unchanged;
            noteNewTime(job, user, table, {note->date, listed.fileName, now->identity});
            if (job.stopped())
                return placed;
        } else {
            log.fate = LogFate::Grown;
        }
        kept.append(std::move(log));
    }
    placed.logs = std::move(kept);
    return placed;
}

} // namespace tessaron
