#include "HistoryLoader.h"

#include "ActivityHistory.h"
#include "AlertHistory.h"
#include "CheckedFile.h"
#include "LoadJob.h"
#include "LoadedLogs.h"
#include "common/DamageNotes.h"
#include "common/DayLogLines.h"
#include "common/HistoryDatabase.h"
#include "common/Strings.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <set>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// Lines passed over are listed up to this many; the count goes on.
constexpr int SkippedLinesListed = 1000;

int percentOf(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 100;
    return int(std::clamp<qint64>(part * 100 / whole, 0, 100));
}

using UserUpdate = std::function<void(int user, const qv::UserFolderToRead& folder,
                                      const QList<qv::LogFileEntry>& entries)>;

// The thousand folder a user's folder lies in (1000, 2000, ...), 0 for a user in NETDIR itself.
int thousandOf(int user)
{
    return user >= 1001 ? user / 1000 * 1000 : 0;
}

// Who reads the users' folders, as the words about them name it.
const QString JobReader = u"the job"_s;

// Whether a folder opened for reading lists a log of either kind.
bool holdsLogs(const qv::UserFolderToRead& folder)
{
    return !qv::listUserLogs(folder, qv::AlertLogExtension).logs.isEmpty() ||
           !qv::listUserLogs(folder, qv::ActivityLogExtension).logs.isEmpty();
}

// The user's folder for a pass, judged once for the job: the first pass notes what it finds and
// names a folder read for no user (a thousand folder once, its other users not opened); a later
// pass reads the folder only while it is the one judged (see FolderJudgement) and names one that
// is not, with the logs of the pass that were not loaded. A folder not there at the first look is
// no folder of the job's: one that came since is not read, only said when it holds logs.
qv::UserFolderToRead folderOfPass(LoadJob& job, bool firstPass, int user, const QString& extension)
{
    const auto judged = job.judgedFolders.constFind(user);
    if (!firstPass && judged != job.judgedFolders.constEnd() && judged->use != qv::UserFolderUse::Own)
        return qv::againAsJudged({}, *judged).read; // read for no user for the whole job
    if (const auto thousand = job.thousandsNotRead.find(thousandOf(user));
        firstPass && thousand != job.thousandsNotRead.end()) {
        qv::UserFolderToRead refused;
        refused.use = qv::UserFolderUse::ReadForNoUser;
        refused.refusal = refused.thousandRefusal = thousand->second.refusal;
        thousand->second.users << user;
        job.judgedFolders.insert(user, qv::judgementOf(refused));
        return refused;
    }
    qv::UserFolderToRead folder = job.folders.toRead(user);
    if (folder.thousandSeen != qv::ThousandSeen::NotInOne) {
        job.thousandLooks[thousandOf(user)].seen(folder.thousandSeen, folder.thousandIdentity);
        if (firstPass && folder.thousandSeen == qv::ThousandSeen::Missing)
            job.thousandMissing[thousandOf(user)] << user;
    }
    if (firstPass) {
        // A missing folder is noted by its absence: a site of many free slots keeps nothing for them.
        if (folder.exists || folder.use != qv::UserFolderUse::Own)
            job.judgedFolders.insert(user, qv::judgementOf(folder));
        if (folder.use == qv::UserFolderUse::ReadForNoUser) {
            if (!folder.thousandRefusal.isEmpty())
                job.thousandsNotRead.emplace(thousandOf(user), LoadJob::ThousandNotRead{folder.thousandRefusal, {user}});
            else
                job.report.foldersNotRead << u"user %1: %2"_s.arg(user).arg(folder.refusal);
        }
        return folder;
    }
    if (judged == job.judgedFolders.constEnd()) {
        if (folder.handle.isOpen() && holdsLogs(folder))
            job.report.foldersCome << u"user %1: "_s.arg(user) +
                                          qv::folderAppearedWords(folder.folder, JobReader,
                                                              u"its logs are loaded by the next update"_s);
        return {};
    }
    qv::UserFolderAgain again = qv::againAsJudged(std::move(folder), *judged);
    if (again.change != qv::FolderChange::None) {
        const QString logs = extension.compare(qv::AlertLogExtension, Qt::CaseInsensitive) == 0
                                 ? u"alert logs (QVL)"_s
                                 : u"activity logs (QVT)"_s;
        const QString named = again.folder.isEmpty()
                                  ? job.options.netDir + qv::UserDirPath(qv::subDirForNumber(user)).replace(u'\\', u'/')
                                  : again.folder;
        job.report.foldersChanged << u"user %1: "_s.arg(user) +
                                         qv::folderChangedWords(named, JobReader, again.how,
                                                                u"its %1 were not loaded"_s.arg(logs));
    }
    return std::move(again.read);
}

// One pass over the users: opens each user's folder in turn (a linked one where it leads), lists
// the user's logs of the kind through it and has those of a user who has any loaded from it; what
// stands at a log's name and is no log of the folder is passed over and named, and so is a folder
// read for no user or not as the first pass judged it (folderOfPass). The folder is closed before
// the next user's is opened. The pass's progress moves after every user.
void forEachUser(LoadJob& job, int pass, int first, int last, qv::HistoryDayTable table,
                 const UserUpdate& update)
{
    const QString& extension =
        table == qv::HistoryDayTable::AlertSystem ? qv::AlertLogExtension : qv::ActivityLogExtension;
    const qint64 whole = job.options.userSlotCount > 0 ? job.options.userSlotCount : last;
    for (int user = first; user <= last && !job.stopped(); ++user) {
        job.progress.loadingLabel(u"Pass %1, User %2:"_s.arg(pass).arg(user));
        reachPoint(job.options.readPoint, ReadPoint::BeforeFolder, user);
        const qsizetype comeBefore = job.report.foldersCome.size();
        const qv::UserFolderToRead folder = folderOfPass(job, pass == 1, user, extension);
        // A user with no log of the kind left (none listed, or no folder for the job) has none to
        // load again.
        bool noLogs = pass == 1 ? folder.use == qv::UserFolderUse::Own && !folder.exists
                                : !job.judgedFolders.contains(user) && job.report.foldersCome.size() == comeBefore;
        if (folder.handle.isOpen()) {
            reachPoint(job.options.readPoint, ReadPoint::BeforeListing, user);
            const qv::UserLogs listed = qv::listUserLogs(folder, extension);
            for (const qv::PassedOverLog& log : listed.passedOver)
                passOver(job, user, log.entry, log.reason);
            reachPoint(job.options.readPoint, ReadPoint::BeforeReading, user);
            if (!listed.logs.isEmpty())
                update(user, folder, listed.logs);
            noLogs = listed.logs.isEmpty();
        }
        if (noLogs && !job.stopped())
            doneReloading(job, user, table);
        job.progress.databaseProgress(percentOf(user, whole));
    }
}

// What the job says when it finds TALYDATA.MDB damaged: the file, its note and what to do, with the
// engine's own words on the damage (which name the file again) as the details.
// A journal of a save cut short played back into it since the job began is named.
qv::Status damaged(const QString& path, const QString& failure)
{
    return qv::Status::failure(DamagedHistoryText(path, u"nothing more was written to it"_s), failure);
}

} // namespace

bool LoadJob::stopIfDamaged(const QString& failure)
{
    if (!db.isDamaged())
        return false;
    if (!stopped())
        stopReason = damaged(db.path(), failure);
    return true;
}

void LoadJob::failDay(const QString& name, const qv::Status& failure)
{
    report.failedDays.append(name + u": "_s + failure.error());
    if (!failure.details().isEmpty() && !report.failureDetails.contains(failure.details()))
        report.failureDetails.append(failure.details());
}

void LoadJob::skippedLines(int user, const QString& fileName, const QList<qv::SkippedLine>& lines)
{
    if (redoing)
        return;
    for (const qv::SkippedLine& line : lines) {
        if (report.skippedLines.size() < SkippedLinesListed)
            report.skippedLines.append(
                u"user %1, %2 line %3: %4"_s.arg(user).arg(fileName).arg(line.lineNumber).arg(line.reason));
        ++report.linesSkipped;
    }
}

QVariant LoadJob::idOf(qv::NameList list, const QString& name, int user, const QVariant& fallback)
{
    if (name.trimmed().isEmpty())
        return fallback;
    const auto id = lookups.find(list, name);
    if (id)
        return int(*id);
    // On a damaged file the day is rolled back rather than stored without the name.
    if (stopIfDamaged(id.error()) || redoing)
        return fallback;
    if (report.skippedLines.size() < SkippedLinesListed)
        report.skippedLines.append(u"user %1: %2"_s.arg(user).arg(id.error()));
    ++report.linesSkipped;
    return fallback;
}

void LoadJob::say(const QString& text)
{
    statusText = text;
    progress.status(text);
}

qv::Status LoadJob::runUnit(KeptUnit unit)
{
    const auto failed = [this, &unit](const qv::Status& failure) {
        if (!stopped())
            failDay(unit.name, failure);
        return stopped() ? stopReason : failure;
    };
    const qv::DbStatus begun = batch.isOpen()
                                   ? batch.beginUnit()
                                   : waitForLock(u"writing to"_s, [this] { return batch.beginUnit(); });
    if (!begun) {
        stopIfDamaged(begun.error());
        return failed(begun);
    }
    // Another job's commit, or a rollback of this one, may have changed the lists since they
    // were read: the ids of new names are taken from the lists as the lock now keeps them.
    if (namesGeneration != batch.generation()) {
        if (const qv::Status reloaded = lookups.reloadAll(); !reloaded) {
            batch.dropUnit();
            if (stopIfDamaged(reloaded.error())) {
                batch.rollback();
                kept.clear();
            } else if (!batch.isOpen()) {
                loseKept(reloaded);
            }
            return failed(reloaded);
        }
        namesGeneration = batch.generation();
    }

    const qint64 rowsBefore = history.rowsWritten();
    history.startLog();
    const qv::Expected<UnitCounts> counts = unit.work();
    qv::Status done = counts.status();
    if (done && stopped()) {
        // A name look-up found the file damaged: nothing of the transaction is kept.
        batch.rollback();
        kept.clear();
        return stopReason;
    }
    if (done)
        done = batch.keepUnit(history.rowsWritten() - rowsBefore);
    else
        batch.dropUnit();
    if (done) {
        unit.counts = *counts;
        report.daysLoaded += unit.counts.loaded;
        report.daysSkipped += unit.counts.skipped;
        report.daysReloaded += unit.counts.reloaded;
        // A day found loaded already wrote nothing that a lost commit could take.
        if (unit.day == 0 || unit.counts.loaded > 0)
            kept.append(std::move(unit));
        return done;
    }
    if (stopIfDamaged(done.error())) {
        batch.rollback();
        kept.clear();
        return done;
    }
    // The failed unit took the whole transaction with it: the units kept in it are lost too.
    if (!batch.isOpen())
        loseKept(done);
    return failed(done);
}

void LoadJob::loseKept(const qv::Status& failure)
{
    for (const KeptUnit& unit : std::as_const(kept)) {
        failDay(unit.name, failure);
        report.daysLoaded -= unit.counts.loaded;
        report.daysSkipped -= unit.counts.skipped;
        report.daysReloaded -= unit.counts.reloaded;
    }
    kept.clear();
}

bool LoadJob::claimHolds()
{
    if (stopped())
        return false;
    if (!options.claimCheck)
        return true;
    const qv::Status held = options.claimCheck();
    if (!held)
        stopReason = held;
    return held.ok();
}

qv::DbStatus LoadJob::waitForLock(const QString& waitingFor, const std::function<qv::DbStatus()>& attempt)
{
    qv::DbStatus result = attempt();
    if (result || !batch.metBusyLock())
        return result;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (waited.elapsed() >= options.lockWaitMs) {
            result = qv::DbStatus::failure(
                qv::DbErrorKind::Failed,
                u"another program kept the history database locked for more than %1; the next run loads the day"_s
                    .arg(LockWaitText(options.lockWaitMs)));
            break;
        }
        // The wait holds no lock: readers come and go while the status line counts the time.
        progress.status(u"Waiting for another program %1 the history database (%2 s)."_s.arg(waitingFor)
                            .arg(waited.elapsed() / 1000));
        QThread::msleep(std::max(1, options.lockPauseMs));
        if (!claimHolds()) {
            result = qv::DbStatus::failure(qv::DbErrorKind::Failed, stopReason.error());
            break;
        }
        result = attempt();
        if (result || !batch.metBusyLock())
            break;
    }
    report.longestLockWaitMs = std::max(report.longestLockWaitMs, waited.elapsed());
    progress.status(statusText);
    return result;
}

qv::DbStatus LoadJob::redoAfterBusyCommit()
{
    QList<KeptUnit> units = std::exchange(kept, {});
    // Readers are kept out from the begin to the commit, which then cannot meet one; the units
    // take about as long as they took the first time.
    const qv::DbStatus begun = waitForLock(u"reading"_s, [this] { return batch.beginExclusive(); });
    if (!begun) {
        kept = std::move(units);
        return begun;
    }
    redoing = true;
    for (KeptUnit& unit : units) {
        report.daysLoaded -= unit.counts.loaded;
        report.daysSkipped -= unit.counts.skipped;
        report.daysReloaded -= unit.counts.reloaded;
        runUnit(std::move(unit));
        if (stopped())
            break;
    }
    redoing = false;
    if (stopped() || !claimHolds()) {
        batch.rollback();
        return qv::DbStatus::failure(qv::DbErrorKind::Failed, stopReason.error());
    }
    return batch.commit();
}

void LoadJob::commitUnits(bool always)
{
    if (batch.isOpen() && (always || batch.due())) {
        // A job whose claim another job has taken over writes nothing more.
        qv::DbStatus committed = claimHolds()
                                     ? batch.commit()
                                     : qv::DbStatus::failure(qv::DbErrorKind::Failed, stopReason.error());
        if (!committed && batch.metBusyLock() && !stopped())
            committed = redoAfterBusyCommit();
        if (!committed) {
            batch.rollback();
            if (stopIfDamaged(committed.error()) || stopped())
                kept.clear();
            else
                loseKept(committed);
        }
        kept.clear();
    }
    report.longestLockHoldMs = batch.longestHoldMs();
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString LockWaitText(int milliseconds)
{
    if (milliseconds >= 60000 && milliseconds % 60000 == 0)
        return u"%1 minute(s)"_s.arg(milliseconds / 60000);
    return u"%1 s"_s.arg(QString::number(milliseconds / 1000.0));
}

namespace {

// A log of a day to load, read already.
struct DayLog
{
    qv::LogFileEntry entry;
    ReadLog read;
    // The spellings its notes of the day are stored under: its own, and those of another spelling
    // of its name that are its notes too (see placeLogs).
    QStringList notedAs;
};

// Whether two lists of a day's notes, both as LoadedLogs stores them, are of the same logs with the
// same bytes (a new time noted since does not count).
bool sameNotes(QList<qv::LoadedLog> a, QList<qv::LoadedLog> b)
{
    // Spelling: each note is kept apart by the spelling it is stored under.
    const auto key = [](const qv::LoadedLog& log) {
        return std::tuple(log.fileName, log.identity.size, log.identity.checksum);
    };
    const auto byKey = [&key](const qv::LoadedLog& x, const qv::LoadedLog& y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), byKey);
    std::sort(b.begin(), b.end(), byKey);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&key](const qv::LoadedLog& x, const qv::LoadedLog& y) { return key(x) == key(y); });
}

// Loads the logs of one user's day inside the unit's savepoint, once the database, read under the
// lock, notes the day as the walk found it (another job may have loaded it since): the rows the
// earlier loads of these logs wrote go first, whatever their dates, and so do the day's rows no
// log wrote; the notes of the day's other logs (not listed now, or not read) and their rows stay.
// A log after one that marked the day as loaded is left out as that day's. Every log is noted with
// the rows it wrote, and the day's error keys are counted afresh.
qv::Expected<UnitCounts> loadDay(LoadJob& job, int user, qv::HistoryDayTable table, int day,
                                 const QList<DayLog>& logs, const DayLoad& load,
                                 const QList<qv::LoadedLog>& walkedNotes, bool reloadAll)
{
    UnitCounts counts;
    auto noted = job.history.loadedLogsOfDay(table, user, day);
    if (!noted)
        return noted.status();
    const auto unowned = job.history.unownedDay(table, user, day);
    if (!unowned)
        return unowned.status();
    // A day of rows and no notes was loaded before logs were noted, unless every log is loaded again.
    if (!sameNotes(*noted, walkedNotes) || (noted->isEmpty() && unowned->value_or(false) && !reloadAll)) {
        counts.skipped = int(logs.size());
        return counts;
    }
    QSet<QString> notedAs;
    for (const DayLog& log : logs)
        notedAs.unite(QSet<QString>(log.notedAs.cbegin(), log.notedAs.cend()));
    bool again = false;
    bool others = false;
    for (const qv::LoadedLog& note : std::as_const(*noted)) {
        // Spelling: the notes of these logs as the walk found them stored.
        if (!notedAs.contains(note.fileName)) {
            others = true;
            continue;
        }
        if (const qv::DbStatus removed = job.history.removeLoadedLog(table, user, note); !removed)
            return qv::Status(removed);
        again = true;
    }
    if (unowned->has_value()) {
        if (const qv::DbStatus removed = job.history.removeUnownedRows(table, user, day); !removed)
            return qv::Status(removed);
    }
    bool marked = false;
    if (others) {
        const auto rows = job.history.hasDayRows(table, user, day);
        if (!rows)
            return rows.status();
        marked = *rows;
    }
    // The other days the logs' rows carry (a tool used after midnight), each table's once.
    QList<qv::HistoryWriter::TableDate> otherDays;
    for (const DayLog& log : logs) {
        job.history.startLog();
        if (marked) {
            ++counts.skipped;
        } else {
            const qv::Expected<LogRows> rows = load(log.entry, log.read.bytes, log.read.nulMarks);
            if (!rows)
                return rows.status();
            if (rows->notLoaded.isEmpty()) {
                marked = rows->marked;
                ++counts.loaded;
            } else if (!job.redoing) {
                passOver(job, user, log.entry, u"%1 %2: it is not loaded."_s.arg(log.read.path, rows->notLoaded));
            }
        }
        for (const qv::HistoryWriter::TableDate& at : job.history.takeLogDates()) {
            if (at.date != day && !otherDays.contains(at))
                otherDays.append(at);
        }
        if (const qv::DbStatus written =
                job.history.noteLoadedLog(table, user, {day, log.entry.fileName, log.read.identity});
            !written)
            return qv::Status(written);
    }
    // Rows of those days that no log wrote (from before the rows of each log were noted) are the
    // ones these logs wrote again, as the day's own were.
    for (const qv::HistoryWriter::TableDate& at : std::as_const(otherDays)) {
        if (const qv::DbStatus removed = job.history.removeUnownedRows(at, user); !removed)
            return qv::Status(removed);
    }
    if (again)
        counts.reloaded = counts.loaded;
    // The day's error keys as its alert and activity rows now stand, kept with the rows.
    if (const auto recounted = job.history.recountDayErrorKeys(user, day); !recounted)
        return recounted.status();
    return counts;
}

// Names the logs of a day not over yet that are dated after tomorrow: a workstation's clock a year
// ahead would keep them out of the history for a year without a word.
void nameLogsAhead(LoadJob& job, int user, const qv::UserFolderToRead& folder, const PlacedLogs& placed,
                   const QList<qsizetype>& logs)
{
    for (const qsizetype i : logs) {
        const qv::LogFileEntry& log = placed.logs[i].entry;
        if (log.day > job.today.addDays(1))
            job.report.logsAhead << u"user %1: %2/%3 is dated %4 (by its %5)"_s.arg(user).arg(
                folder.folder, log.fileName, log.day.toString(Qt::ISODate),
                log.isNewForm() ? u"name"_s : u"last-write time"_s);
    }
}

// The walk of walkDays: each day of the listed logs given its fate, and loaded when it is to be.
void walkPlacedDays(LoadJob& job, int user, qv::HistoryDayTable markTable, const qv::UserFolderToRead& folder,
                    const QList<qv::LogFileEntry>& entries, const DayLoad& load)
{
    const bool reloadAll = job.history.reloadsAll(markTable, user);
    PlacedLogs placed = placeLogs(job, user, markTable, folder, entries);
    reachPoint(job.options.readPoint, ReadPoint::BeforeLoading, user);
    if (job.stopped())
        return;
    // The logs of each day, the days in the order they first come in the list.
    QList<int> order;
    QHash<int, QList<qsizetype>> logsOf;
    for (qsizetype i = 0; i < placed.logs.size(); ++i) {
        QList<qsizetype>& logs = logsOf[placed.logs[i].entry.dataDate()];
        if (logs.isEmpty())
            order.append(placed.logs[i].entry.dataDate());
        logs.append(i);
    }
    // The days whose rows no noted log wrote: loaded before the rows of each log were noted.
    const auto unowned = job.history.unownedDays(markTable, user);
    if (!unowned) {
        if (!job.stopIfDamaged(unowned.error()))
            job.failDay(u"user %1"_s.arg(user), unowned.status());
        return;
    }
    qsizetype walked = 0;
    for (const int day : order) {
        const QList<qsizetype> logs = logsOf.value(day);
        walked += logs.size();
        QList<LogFate> fates;
        for (const qsizetype i : logs)
            fates.append(placed.logs[i].fate);
        const QList<qv::LoadedLog> notes = placed.notes.value(day);
        switch (dayFate(fates, !notes.isEmpty(), unowned->value(day, false),
                        placed.logs[logs.first()].entry.day < job.today, reloadAll)) {
        case DayFate::Kept:
            job.report.daysSkipped += int(logs.size());
            break;
        case DayFate::NotYet:
            job.report.daysNotYet += int(logs.size());
            nameLogsAhead(job, user, folder, placed, logs);
            break;
        case DayFate::Load: {
            // Read before the unit, which may be run again once the folder is closed; a log that
            // cannot be read is passed over, and the day's next log is loaded.
            QList<DayLog> dayLogs;
            QStringList files;
            for (const qsizetype i : logs) {
                WalkLog& log = placed.logs[i];
                std::optional<ReadLog> read = readWalkLog(job, user, folder, log);
                if (!read)
                    continue;
                nameNulRuns(job, user, *read);
                QStringList notedAs{log.entry.fileName};
                for (const qv::LoadedLog& note : std::as_const(log.alsoNoted)) {
                    if (note.date == day)
                        notedAs << note.fileName;
                }
                dayLogs.append({log.entry, std::move(*read), notedAs});
                files << log.entry.fileName;
            }
            if (dayLogs.isEmpty())
                break;
            job.runUnit({user,
                         day,
                         markTable,
                         u"user %1, %2 (%3)"_s.arg(user).arg(day).arg(files.join(u", "_s)),
                         [&job, user, markTable, day, dayLogs, load, notes, reloadAll] {
                             return loadDay(job, user, markTable, day, dayLogs, load, notes, reloadAll);
                         },
                         {}});
            if (job.stopped())
                return;
            job.commitUnits(false);
            if (job.stopped())
                return;
            break;
        }
        }
        job.progress.executeProgress(percentOf(walked, placed.logs.size()));
    }
}

} // namespace

void walkDays(LoadJob& job, int user, const QString& statusText, qv::HistoryDayTable markTable,
              const qv::UserFolderToRead& folder, const QList<qv::LogFileEntry>& entries, const DayLoad& load)
{
    // A user of a history whose rows belong to no log has every log loaded again, once.
    const bool reloadAll = job.history.reloadsAll(markTable, user);
    const qsizetype failuresBefore = job.report.failedDays.size() + job.logsNotRead;
    job.say(reloadAll
                ? u"Loading every log of user %1 again, once: the history holds rows of an earlier version "
                  u"that belong to no log..."_s.arg(user)
                : statusText);
    walkPlacedDays(job, user, markTable, folder, entries, load);
    if (reloadAll && !job.stopped() && job.report.failedDays.size() + job.logsNotRead == failuresBefore)
        doneReloading(job, user, markTable);
}

void doneReloading(LoadJob& job, int user, qv::HistoryDayTable table)
{
    if (!job.history.reloadsAll(table, user))
        return;
    job.runUnit({user,
                 0,
                 table,
                 u"user %1, every log loaded again"_s.arg(user),
                 [&job, user, table]() -> qv::Expected<UnitCounts> {
                     if (const qv::DbStatus done = job.history.reloadedAll(table, user); !done)
                         return qv::Status(done);
                     return UnitCounts{};
                 },
                 {}});
    if (!job.stopped())
        job.commitUnits(false);
}

namespace {

// The passes over the users of the range, alert logs then activity logs (each day's error keys are
// counted by the unit that writes the day); a failure that ends the job early is returned (or
// job.stopped() says so).
qv::Status runPasses(LoadJob& job)
{
    const LoadOptions& options = job.options;
    const int first = options.allUsers ? 1 : options.firstUser;
    const int last = options.allUsers ? options.userSlotCount : options.lastUser;
    const auto stoppedOr = [&job](const qv::Status& failure) {
        job.stopIfDamaged(failure.error());
        return job.stopped() ? job.stopReason : failure;
    };

    using qv::NameList;
    if (qv::Status opened = job.lookups.openLists(
            {NameList::Tools, NameList::BodyParts, NameList::Discomforts, NameList::Notes});
        !opened)
        return stoppedOr(opened);
    forEachUser(job, 1, first, last, qv::HistoryDayTable::AlertSystem,
                [&](int user, const qv::UserFolderToRead& folder, const QList<qv::LogFileEntry>& entries) {
                    UpdateAlertHistory(job, user, folder, entries);
                });
    job.commitUnits(true);
    if (job.stopped())
        return {};

    if (qv::Status opened = job.lookups.openLists({NameList::Notes, NameList::Applications, NameList::Windows,
                                                   NameList::Projects, NameList::Tasks});
        !opened)
        return stoppedOr(opened);
    forEachUser(job, 2, first, last, qv::HistoryDayTable::ActivitySystem,
                [&](int user, const qv::UserFolderToRead& folder, const QList<qv::LogFileEntry>& entries) {
                    UpdateActivityHistory(job, user, folder, entries);
                });
    job.commitUnits(true);
    return {};
}

// The roster's users: the user numbers of the Users rows that hold a user (free slots left out);
// nullopt when the user database cannot be read.
std::optional<QSet<int>> rosterUsers(const QString& netDir)
{
    auto users = qv::UserDatabase::open(qv::databasePath(netDir, qv::MasterDbFileName), qv::Database::Access::ReadOnly);
    auto roster = users ? users.value().rosterUsers() : qv::Expected<QSet<int>>(users.status());
    if (!roster)
        return std::nullopt;
    return std::move(roster).value();
}

// Whether the history holds rows of the user, of either kind.
bool hasHistory(LoadJob& job, int user)
{
    const auto rows = job.history.hasRows(user);
    return rows && *rows;
}

// What the job says of the users once it has run: each thousand folder read for no user once, with
// the roster's users it kept from being read; and, for each user of the range deleted from the
// roster meanwhile, one line in place of what the job could not read of that user.
void finishReport(LoadJob& job, int first, int last)
{
    // A thousand folder read for no user, or one that changed while the job ran: named once, with
    // every roster user of it whose folder the job did not read (for a changed one, those whose
    // folder was not there to read too: the thousand folder stood aside when it was opened).
    // A thousand folder that was not there whenever the job looked may stand there now: a last look
    // at its users tells a thousand folder that came back or was swapped in at the wrong moments
    // (named as changed below) from one that never was, and names a folder that came holding logs
    // (a new thousand's first login) as any folder that came while the job ran.
    for (const auto& [thousand, missing] : job.thousandMissing) {
        for (const int user : missing) {
            qv::UserFolderToRead now = job.folders.toRead(user);
            job.thousandLooks[thousand].seen(now.thousandSeen, now.thousandIdentity);
            const QString named = u"user %1: "_s.arg(user);
            if (now.handle.isOpen() && holdsLogs(now) &&
                std::none_of(job.report.foldersCome.cbegin(), job.report.foldersCome.cend(),
                             [&named](const QString& line) { return line.startsWith(named); }))
                job.report.foldersCome << named + qv::folderAppearedWords(now.folder, JobReader,
                                                                           u"its logs are loaded by the next update"_s);
        }
    }
    std::set<int> thousands;
    for (const auto& entry : job.thousandsNotRead)
        thousands.insert(entry.first);
    for (const auto& [thousand, looks] : job.thousandLooks) {
        if (looks.changed())
            thousands.insert(thousand);
    }
    for (const int thousand : thousands) {
        const auto refused = job.thousandsNotRead.find(thousand);
        const auto looks = job.thousandLooks.find(thousand);
        const bool changed = looks != job.thousandLooks.end() && looks->second.changed();
        QList<int> unread = refused != job.thousandsNotRead.end() ? refused->second.users : QList<int>();
        if (changed)
            unread += job.thousandMissing[thousand];
        std::sort(unread.begin(), unread.end());
        std::optional<QList<int>> users;
        if (job.roster) {
            QList<int> withDays;
            QList<int> others;
            for (const int user : std::as_const(unread)) {
                if (job.roster->contains(user))
                    (hasHistory(job, user) ? withDays : others) << user;
            }
            users = withDays + others;
        }
        // A changed one whose users were all read (or are named with what was not) says nothing more.
        if (refused == job.thousandsNotRead.end() && (unread.isEmpty() || (users && users->isEmpty())))
            continue;
        // Its users are named here, not as folders made while the job ran.
        job.report.foldersCome.removeIf([&unread](const QString& line) {
            return std::any_of(unread.cbegin(), unread.cend(),
                               [&line](int user) { return line.startsWith(u"user %1: "_s.arg(user)); });
        });
        job.report.thousandFoldersNotRead << qv::thousandFolderWords(
            refused != job.thousandsNotRead.end() ? refused->second.refusal : QString(),
            job.folders.thousandPath(thousand), JobReader, changed, users, qv::RosterOrder::HistoryFirst);
    }

    const std::optional<QSet<int>> rosterNow = job.roster ? rosterUsers(job.options.netDir) : std::nullopt;
    if (!rosterNow)
        return;
    QList<int> deleted;
    for (const int user : std::as_const(*job.roster)) {
        if (user >= first && user <= last && !rosterNow->contains(user))
            deleted << user;
    }
    std::sort(deleted.begin(), deleted.end());
    LoadReport& report = job.report;
    for (const int user : std::as_const(deleted)) {
        const QString named = u"user %1:"_s.arg(user);
        const QString logNamed = u"user %1,"_s.arg(user);
        qsizetype removed = 0;
        for (QStringList* lines : {&report.foldersChanged, &report.passedOverLogs, &report.foldersCome,
                                   &report.foldersNotRead, &report.logsAhead}) {
            removed += lines->removeIf([&](const QString& line) {
                return line.startsWith(named) || line.startsWith(logNamed);
            });
        }
        if (removed > 0)
            report.usersDeleted << u"user %1: %2"_s.arg(user).arg(
                job.options.netDir + qv::UserDirPath(qv::subDirForNumber(user)).replace(u'\\', u'/'));
    }
}

} // namespace

qv::Status upgradeNotes(qv::Database& db, LoadProgress& progress)
{
    const auto present = qv::hasLoadedLogsTable(db);
    if (!present)
        return present.status();
    if (*present)
        return {};
    progress.status(u"Upgrading the notes of loaded logs in the history database."_s);
    return qv::AddLoadedLogsTable(db, [&progress](int percent) { progress.databaseProgress(percent); });
}

QString DamagedHistoryText(const QString& path, const QString& written)
{
    const QString note = qv::damageNoteOf(path);
    QString text = u"The history database %1 is damaged"_s.arg(QDir::toNativeSeparators(path));
    if (!note.isEmpty())
        text += u", as %1 notes"_s.arg(QDir::toNativeSeparators(note));
    text += u"; %1. Restore it from a backup, or create it afresh (\"Create fresh database\")."_s.arg(written);
    if (!note.isEmpty())
        text += u" The next Update checks a restored copy whole once, takes it when it is sound and removes "
                u"the note."_s;
    // A journal of a save cut short played back into it since the job began is named.
    for (const QString& played : qv::journalsPlayedBack()) {
        if (played.endsWith(u" into "_s + QDir::toNativeSeparators(path)))
            text += u" It was found so after %1 (a save cut short had left it)."_s.arg(played);
    }
    return text;
}

qv::WholeCheckProgress::Report wholeCheckShownAs(LoadProgress& progress)
{
    return [&progress](const QString& file, int percent) {
        if (percent == 0) {
            progress.status(u"Checking %1"_s.arg(file));
            progress.loadingLabel(u"Checking the database:"_s);
        }
        progress.databaseProgress(percent);
    };
}

qv::Expected<LoadReport> LoadHistoryDatabase(const LoadOptions& options, LoadProgress& progress)
{
#ifdef __GLIBC__
    // The lists of each user's logs are freed before the next user's are made: memory freed is kept
    // for them rather than handed back to the system every time, which made every processor drop
    // its address cache once a user and cost more than listing the logs.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    const QString path = qv::databasePath(options.netDir, qv::HistoryDbFileName);
    // A history database whose save was cut short is checked whole before the job writes to it;
    // on a large file that takes a while, shown as the job's progress.
    const qv::WholeCheckProgress checking(wholeCheckShownAs(progress));
    qv::DbErrorKind openFailure = qv::DbErrorKind::None;
    auto db = qv::openHistoryForWriting(path, &openFailure);
    if (!db) {
        if (openFailure == qv::DbErrorKind::Damaged) {
            ForgetCheckedState(path);
            return damaged(path, db.error());
        }
        return db.status();
    }
    // A file found damaged is refused, unread, while it is as it was found; one put back since (in
    // whatever way) is checked whole once here, and the note goes when it is sound.
    bool checkedSound = false;
    if (const qv::DbStatus noted = qv::judgeDamageNote(path, &checkedSound); !noted) {
        ForgetCheckedState(path);
        if (noted.kind() == qv::DbErrorKind::Damaged)
            return damaged(path, noted.details());
        return qv::Status(noted);
    }
    // A file damaged further in is caught before anything is written to it. The whole file is
    // checked unless it is as the last load left it (that load began on a sound file and changed
    // it only through SQLite, which finds damage in every page it reads or writes) or was checked
    // whole just now.
    if (!checkedSound && !UnchangedSinceChecked(path)) {
        if (const qv::DbStatus intact = db.value().checkIntact(); !intact) {
            ForgetCheckedState(path);
            if (intact.kind() == qv::DbErrorKind::Damaged)
                return damaged(path, intact.error());
            return qv::Status(intact);
        }
    }
    // A file whose notes of loaded logs are of an earlier form gets them in the present one (the
    // window's job has done so already; this load may be the command-line loader's).
    if (const qv::Status upgraded = upgradeNotes(db.value(), progress); !upgraded) {
        if (db.value().isDamaged()) {
            ForgetCheckedState(path);
            return damaged(path, upgraded.error());
        }
        return upgraded;
    }
    auto history = qv::HistoryWriter::open(db.value());
    if (!history)
        return history.status();
    qv::NameLookups lookups(db.value());
    DayBatch batch(db.value(), options.transaction);
    if (const qv::DbStatus prepared = batch.prepare(); !prepared)
        return qv::Status(prepared);
    LoadReport report;
    const qv::UserFolders folders(options.netDir, options.levelStep);
    LoadJob job{options, progress, db.value(), history.value(),
                lookups, report,   batch,      options.today.isValid() ? options.today : QDate::currentDate(),
                folders};
    job.roster = rosterUsers(options.netDir);
    // The thousand folders as they stand at the start: one renamed away before the job first opens
    // it is then seen to have changed.
    for (const auto& [thousand, found] : folders.thousandFoldersNow())
        job.thousandLooks[thousand].seen(found.first, found.second);
    const qv::Status ran = runPasses(job);
    if (job.stopped()) {
        if (db.value().isDamaged())
            ForgetCheckedState(path);
        return job.stopReason;
    }
    if (!ran)
        return ran;
    finishReport(job, options.allUsers ? 1 : options.firstUser, options.allUsers ? options.userSlotCount : options.lastUser);
    if (const qv::Status noted = NoteCheckedState(path); !noted)
        report.checkNoteError = noted.error();
    return report;
}

} // namespace tessaron
