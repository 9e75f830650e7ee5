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

DayFate dayFate(const QList<LogFate>& logs, bool noted, bool rowsWithoutNotes, bool over, bool reloadAll)
{
    const auto any = [&logs](LogFate fate) { return logs.contains(fate); };
    if (any(LogFate::Changed))
        return DayFate::Kept;
    if (!reloadAll && ((!any(LogFate::New) && !any(LogFate::Grown)) || (!noted && rowsWithoutNotes)))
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
    const auto notRead = [&job, user, &listed](const QString& why) {
        passOver(job, user, listed, why);
        ++job.logsNotRead;
        return std::nullopt;
    };
    const qv::OpenedLog opened = qv::openUserLog(folder, listed.fileName);
    if (!opened.ok())
        return notRead(opened.error == ENOENT
                           ? u"%1 changed while it was read: it is no longer there."_s.arg(opened.path)
                           : opened.status.error());
    if (!listed.isNewForm()) {
        // The day the listing gave an old-form log came from its time: the file read must give it too.
        const QDate day =
            qv::oldFormLogDay(listed.fileName, QDateTime::fromMSecsSinceEpoch(opened.stamp.modifiedMs));
        if (day != listed.day || (log.asNoted && opened.stamp != listed.stamp))
            return notRead(
                u"%1 changed while it was read: its time now dates it %2; the next run loads it."_s.arg(
                    opened.path, day.toString(Qt::ISODate)));
    }
    qv::NulRuns nul;
    qv::NulMarks marks;
    auto bytes = qv::readUserLog(opened, &nul, &marks);
    if (!log.readAs)
        ++job.report.logsRead; // a log read again for its day was counted when it was placed
    if (!bytes)
        return notRead(bytes.error());
    ReadLog read;
    read.identity = {bytes->size(), opened.stamp.modifiedMs, qv::logChecksum(*bytes)};
    read.path = opened.path;
    if (log.readAs &&
        (read.identity.size != log.readAs->size || read.identity.checksum != log.readAs->checksum))
        return notRead(
            u"%1 changed while it was read: it no longer holds what it held when it was first read, and "
            u"is not loaded this run."_s.arg(opened.path));
    read.bytes = std::move(bytes).value();
    read.path = opened.path;
    read.nulRuns = nul;
    read.nulMarks = std::move(marks);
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

// Changes notes (and nothing else) in a unit of the job's transaction, named for the log.
qv::Status changeNotes(LoadJob& job, int user, qv::HistoryDayTable table, const QString& name,
                       std::function<qv::DbStatus()> change)
{
    return job.runUnit({user,
                        0,
                        table,
                        name,
                        [change = std::move(change)]() -> qv::Expected<UnitCounts> {
                            if (const qv::DbStatus changed = change(); !changed)
                                return qv::Status(changed);
                            return UnitCounts{};
                        },
                        {}});
}

// Notes the new time of a log found with the bytes it was loaded with (a copy made again), so that
// the next run does not read it again.
void noteNewTime(LoadJob& job, int user, qv::HistoryDayTable table, const qv::LoadedLog& log)
{
    changeNotes(job, user, table, logName(user, log.date, log.fileName),
                [&job, table, user, log] { return job.history.noteLoadedLog(table, user, log); });
}

// The notes that are one listed log's.
struct NotesOfLog
{
    QList<qv::LoadedLog> notes;     // of its spelling, those of renamed among them spelt as it is now
    QList<qv::LoadedLog> renamed;   // notes of its former spelling, as stored, that move to its own
    QList<qv::LoadedLog> alsoNoted; // notes of another spelling, of a day its spelling has a note of
    // Notes of another spelling no longer listed, of other days: its own only as the same log noted
    // under two days (they hold the bytes it is placed by); they stay as they are otherwise.
    QList<qv::LoadedLog> otherDays;
};

// The notes of the listed log fileName among the notes of its name (by logNameKey). Those of a
// spelling no longer listed are a renamed log's: they go whole to the listed spelling that was
// renamed (renamedHere; see renamedSpellings), which loses them from named. A listed spelling with
// notes of its own was not renamed: of another spelling no longer listed it takes, when no spelling
// of its name was renamed, the notes of its own days (one log noted under two spellings), and it is
// offered those of other days (otherDays). A note of a spelling still listed is never taken.
NotesOfLog notesOfLog(QList<qv::LoadedLog>& named, const QSet<QString>& listed, const QString& fileName,
                      bool renamedHere, bool renamedElsewhere)
{
    NotesOfLog of;
    QList<qv::LoadedLog> gone;
    for (const qv::LoadedLog& note : std::as_const(named)) {
        // Spelling: a note of this very name, of a name gone from the folder, or of another log listed.
        if (note.fileName == fileName)
            of.notes.append(note);
        else if (!listed.contains(note.fileName)) // Spelling: gone from the folder
            gone.append(note);
    }
    if (renamedHere) {
        named.removeIf([&gone](const qv::LoadedLog& note) { return gone.contains(note); });
        for (const qv::LoadedLog& note : std::as_const(gone)) {
            of.renamed.append(note);
            of.notes.append({note.date, fileName, note.identity});
        }
        return of;
    }
    if (of.notes.isEmpty() || renamedElsewhere)
        return of;
    for (const qv::LoadedLog& note : std::as_const(gone)) {
        const bool ownDay = std::any_of(of.notes.cbegin(), of.notes.cend(),
                                        [&note](const qv::LoadedLog& own) { return own.date == note.date; });
        (ownDay ? of.alsoNoted : of.otherDays).append(note);
    }
    named.removeIf([&of](const qv::LoadedLog& note) { return of.alsoNoted.contains(note); });
    return of;
}

// The listed spelling of each name (by logNameKey) that takes the notes of the name's spellings no
// longer listed, as the log renamed from one of them: a spelling with no note of its own, the one
// whose size and time are as such a note gives them before the others, else the first listed. A
// name whose every listed spelling has notes of its own has none: none of them was renamed.
QHash<QString, QString> renamedSpellings(const QList<WalkLog>& logs,
                                         const QHash<QString, QList<qv::LoadedLog>>& notesOf,
                                         const QSet<QString>& listed)
{
    QHash<QString, QString> renamed;
    QSet<QString> asNoted; // names whose spelling is taken by its size and time
    for (const WalkLog& log : logs) {
        const QString key = qv::logNameKey(log.listed.fileName);
        const QList<qv::LoadedLog> named = notesOf.value(key);
        bool own = false;
        bool stamped = false;
        bool anyGone = false;
        for (const qv::LoadedLog& note : named) {
            // Spelling: whether the listed spelling has notes of its own, and those of spellings gone.
            if (note.fileName == log.listed.fileName) {
                own = true;
            } else if (!listed.contains(note.fileName)) { // Spelling: gone from the folder
                anyGone = true;
                stamped = stamped || (note.identity.size == log.listed.stamp.size &&
                                      note.identity.modifiedMs == log.listed.stamp.modifiedMs);
            }
        }
        if (own || !anyGone || asNoted.contains(key) || (renamed.contains(key) && !stamped))
            continue;
        renamed.insert(key, log.listed.fileName);
        if (stamped)
            asNoted.insert(key);
    }
    return renamed;
}

// Moves the notes of a log renamed in letter case to its spelling, and removes those that note it
// again under another day with the bytes of its note (placedBy; an earlier version took the renamed
// log for a new one, or a copy in another spelling was noted beside it) with every row they wrote:
// the rows of that day no listed log wrote too, and the error keys of the day counted afresh from
// the activity rows that stay. The walk's notes follow. Returns the notes removed.
QList<qv::LoadedLog> takeRenamedNotes(LoadJob& job, int user, qv::HistoryDayTable table, const WalkLog& log,
                                      const NotesOfLog& of, const qv::LoadedLog* placedBy, PlacedLogs& placed)
{
    if (of.renamed.isEmpty() && of.alsoNoted.isEmpty() && of.otherDays.isEmpty())
        return {};
    QList<qv::LoadedLog> twice;
    if (placedBy && placedBy->identity.size > 0) {
        for (const QList<qv::LoadedLog>* notes : {&of.notes, &of.otherDays}) {
            for (const qv::LoadedLog& note : *notes) {
                if (note.date != placedBy->date && note.identity.size == placedBy->identity.size &&
                    note.identity.checksum == placedBy->identity.checksum)
                    twice.append(note);
            }
        }
    }
    if (of.renamed.isEmpty() && twice.isEmpty())
        return {};
    const QString spelling = log.listed.fileName;
    const qv::Status changed = changeNotes(
        job, user, table, logName(user, log.entry.dataDate(), spelling),
        [&job, table, user, spelling, renamed = of.renamed, twice]() -> qv::DbStatus {
            for (const qv::LoadedLog& note : renamed) {
                if (const qv::DbStatus moved = job.history.renameLoadedLog(table, user, note, spelling);
                    !moved)
                    return moved;
            }
            for (const qv::LoadedLog& note : twice) {
                if (const qv::DbStatus removed = job.history.removeLoadedLog(table, user, note); !removed)
                    return removed;
                if (const qv::DbStatus removed = job.history.removeUnownedRows(table, user, note.date);
                    !removed)
                    return removed;
                if (const auto recounted = job.history.recountDayErrorKeys(user, note.date); !recounted)
                    return qv::DbStatus::failure(qv::DbErrorKind::Failed, recounted.error());
            }
            return {};
        });
    // Failed (and named), the notes stay as they were until the next run.
    if (!changed || job.stopped())
        return {};
    for (const qv::LoadedLog& note : of.renamed) {
        for (qv::LoadedLog& walked : placed.notes[note.date]) {
            if (walked == note)
                walked.fileName = spelling;
        }
    }
    for (const qv::LoadedLog& note : std::as_const(twice))
        placed.notes[note.date].removeOne(note);
    return twice;
}

// Whether renaming changed the order of a day's logs (listed in the order the folder's logs are
// listed in, each with the spelling its note of the day was stored under): the day's first log,
// the one whose rows count, may then be another.
bool renameReorders(const QList<const WalkLog*>& dayLogs)
{
    QStringList noted;
    bool renamed = false;
    for (const WalkLog* log : dayLogs) {
        renamed = renamed || !log->renamedFrom.isEmpty();
        noted << (log->renamedFrom.isEmpty() ? log->listed.fileName : log->renamedFrom);
    }
    return renamed && !std::is_sorted(noted.cbegin(), noted.cend(), qv::logNameOrder);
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
    QSet<QString> spellings;
    for (const qv::LogFileEntry& entry : entries) {
        placed.logs.append({entry, entry, false, std::nullopt, LogFate::New});
        spellings.insert(entry.fileName); // Spelling: the names in the folder, as they stand
    }
    const auto noted = notedLogs(job, user, table);
    if (!noted || noted->isEmpty())
        return placed;
    QHash<QString, QList<qv::LoadedLog>> notesOf;
    for (const qv::LoadedLog& log : *noted) {
        notesOf[qv::logNameKey(log.fileName)].append(log);
        placed.notes[log.date].append(log);
    }
    const QHash<QString, QString> renamedTo = renamedSpellings(placed.logs, notesOf, spellings);

    QList<WalkLog> kept;
    kept.reserve(placed.logs.size());
    for (WalkLog& log : placed.logs) {
        const qv::LogFileEntry& listed = log.listed;
        const int listedDate = listed.dataDate();
        const QString key = qv::logNameKey(listed.fileName);
        const auto renamedSpelling = renamedTo.constFind(key);
        QList<qv::LoadedLog>& named = notesOf[key];
        // Spelling: the listed spelling that was renamed, and whether it is this one.
        const bool renamedHere = renamedSpelling != renamedTo.cend() && *renamedSpelling == listed.fileName;
        NotesOfLog of = notesOfLog(named, spellings, listed.fileName, renamedHere,
                                   renamedSpelling != renamedTo.cend() && !renamedHere);
        // A new-form name stands for its day alone.
        if (listed.isNewForm()) {
            const auto otherDay = [listedDate](const qv::LoadedLog& note) { return note.date != listedDate; };
            of.notes.removeIf(otherDay);
            of.alsoNoted.removeIf(otherDay);
            of.otherDays.clear();
        }
        log.alsoNoted = of.alsoNoted;
        const QList<qv::LoadedLog>& notes = of.notes;
        const auto asNoted = std::find_if(notes.cbegin(), notes.cend(), [&listed](const qv::LoadedLog& note) {
            return note.identity.size == listed.stamp.size && note.identity.modifiedMs == listed.stamp.modifiedMs;
        });
        // Kept with the spelling its note of the day it is placed under had before a rename.
        const auto keep = [&kept, &of](WalkLog& placedLog) {
            for (const qv::LoadedLog& note : std::as_const(of.renamed)) {
                if (note.date == placedLog.entry.dataDate())
                    placedLog.renamedFrom = note.fileName;
            }
            kept.append(std::move(placedLog));
        };
        // Of the notes it is offered, those noted twice go; the others of other days stay for the
        // next listed spelling of the name.
        const auto take = [&](const qv::LoadedLog* placedBy) {
            const QList<qv::LoadedLog> removed =
                takeRenamedNotes(job, user, table, log, of, placedBy, placed);
            named.removeIf([&removed](const qv::LoadedLog& note) { return removed.contains(note); });
        };
        if (asNoted != notes.cend()) {
            placeUnder(log.entry, asNoted->date);
            log.asNoted = true;
            log.fate = LogFate::Unchanged;
        }
        // A log no note knows is loaded whole with its day, and a day not over yet waits.
        if (notes.isEmpty() || log.asNoted || (listed.isNewForm() && listed.day >= job.today)) {
            take(log.asNoted ? &*asNoted : nullptr);
            if (job.stopped())
                return placed;
            keep(log);
            continue;
        }
        std::optional<ReadLog> now = readWalkLog(job, user, folder, log);
        if (!now)
            continue;
        log.readAs = now->identity;
        const qv::LoadedLog* note = noteOf(notes, now->bytes, listedDate);
        take(note);
        if (job.stopped())
            return placed;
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
            keep(log);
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
        keep(log);
    }
    // A log noted again under another spelling of one day, and a day whose logs a rename put in
    // another order (another of them may be the one whose rows count), have that day loaded
    // again, so that it keeps one note per log and the rows a fresh load writes.
    QHash<int, QList<const WalkLog*>> byDay;
    for (const WalkLog& log : std::as_const(kept))
        byDay[log.entry.dataDate()].append(&log);
    QSet<int> reordered;
    for (auto day = byDay.cbegin(); day != byDay.cend(); ++day) {
        if (renameReorders(day.value()))
            reordered.insert(day.key());
    }
    for (WalkLog& log : kept) {
        const int day = log.entry.dataDate();
        if (log.fate == LogFate::Unchanged &&
            (reordered.contains(day) ||
             std::any_of(log.alsoNoted.cbegin(), log.alsoNoted.cend(),
                         [day](const qv::LoadedLog& note) { return note.date == day; })))
            log.fate = LogFate::Grown;
    }
    placed.logs = std::move(kept);
    return placed;
}

} // namespace tessaron
