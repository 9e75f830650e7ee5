#include "HistoryLoader.h"

#include "ActivityHistory.h"
#include "AlertHistory.h"
#include "CheckedFile.h"
#include "LoadJob.h"
#include "LoadedLogs.h"
#include "common/HistoryDatabase.h"
#include "common/TextFile.h"
#include "common/files/UserFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <algorithm>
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

// The user's folder for a pass, judged once for the job: the first pass notes what it finds and
// names a folder read for no user; a later pass reads the folder only while it is the one judged
// (see FolderJudgement) and names one that is not, with the logs of the pass that were not loaded.
qv::UserFolderToRead folderOfPass(LoadJob& job, bool firstPass, int user, const QString& extension)
{
    qv::UserFolderToRead folder = job.folders.toRead(user);
    if (firstPass) {
        // A missing folder is noted by its absence: a site of many free slots keeps nothing for them.
        if (folder.exists || folder.use != qv::UserFolderUse::Own)
            job.judgedFolders.insert(user, qv::judgementOf(folder));
        if (folder.use == qv::UserFolderUse::ReadForNoUser)
            job.report.foldersNotRead << u"user %1: %2"_s.arg(user).arg(folder.refusal);
        return folder;
    }
    const qv::FolderJudgement missing{qv::UserFolderUse::Own, {}, false, {}, {}};
    qv::UserFolderAgain again = qv::againAsJudged(std::move(folder), job.judgedFolders.value(user, missing));
    if (again.change != qv::FolderChange::None) {
        const QString logs = extension.compare(qv::AlertLogExtension, Qt::CaseInsensitive) == 0
                                 ? u"alert logs (QVL)"_s
                                 : u"activity logs (QVT)"_s;
        const QString named = again.folder.isEmpty()
                                  ? job.options.netDir + qv::UserDirPath(qv::subDirForNumber(user)).replace(u'\\', u'/')
                                  : again.folder;
        job.report.foldersChanged << u"user %1: %2 changed while the job read it (%3): its %4 were not loaded."_s
                                         .arg(user)
                                         .arg(named, again.how, logs);
    }
    return std::move(again.read);
}

// One pass over the users: opens each user's folder in turn (a linked one where it leads), lists
// the user's logs of the kind through it and has those of a user who has any loaded from it; what
// stands at a log's name and is no log of the folder is passed over and named, and so is a folder
// read for no user or not as the first pass judged it (folderOfPass). The folder is closed before
// the next user's is opened. The pass's progress moves after every user.
void forEachUser(LoadJob& job, int pass, int first, int last, const QString& extension,
                 const UserUpdate& update)
{
    const qint64 whole = job.options.userSlotCount > 0 ? job.options.userSlotCount : last;
    for (int user = first; user <= last && !job.stopped(); ++user) {
        job.progress.loadingLabel(u"Pass %1, User %2:"_s.arg(pass).arg(user));
        reachPoint(job.options.readPoint, ReadPoint::BeforeFolder, user);
        const qv::UserFolderToRead folder = folderOfPass(job, pass == 1, user, extension);
        if (folder.handle.isOpen()) {
            reachPoint(job.options.readPoint, ReadPoint::BeforeListing, user);
            const qv::UserLogs listed = qv::listUserLogs(folder, extension);
            for (const qv::PassedOverLog& log : listed.passedOver)
                passOver(job, user, log.entry, log.reason);
            reachPoint(job.options.readPoint, ReadPoint::BeforeReading, user);
            if (!listed.logs.isEmpty())
                update(user, folder, listed.logs);
        }
        job.progress.databaseProgress(percentOf(user, whole));
    }
}

// What the job says when it finds TALYDATA.MDB damaged: the file and what to do, with the
// engine's own words on the damage (which name the file again) as the details.
qv::Status damaged(const QString& path, const QString& failure)
{
    return qv::Status::failure(
        u"The history database %1 is damaged; nothing more was written to it. "
        "Restore it from a backup, or create it afresh (\"Create fresh database\")."_s.arg(
            QDir::toNativeSeparators(path)),
        failure);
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
};

// Whether two lists of a day's notes are of the same logs with the same bytes (a new time noted
// since does not count).
bool sameNotes(QList<qv::LoadedLog> a, QList<qv::LoadedLog> b)
{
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
                                 const QList<qv::LoadedLog>& walkedNotes)
{
    UnitCounts counts;
    auto noted = job.history.loadedLogsOfDay(table, user, day);
    if (!noted)
        return noted.status();
    const auto unowned = job.history.unownedDay(table, user, day);
    if (!unowned)
        return unowned.status();
    if (!sameNotes(*noted, walkedNotes) || (noted->isEmpty() && unowned->value_or(false))) {
        counts.skipped = int(logs.size());
        return counts;
    }
    QSet<QString> files;
    for (const DayLog& log : logs)
        files.insert(log.entry.fileName);
    bool again = false;
    bool others = false;
    for (const qv::LoadedLog& note : std::as_const(*noted)) {
        if (!files.contains(note.fileName)) {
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
    for (const DayLog& log : logs) {
        job.history.startLog();
        if (marked) {
            ++counts.skipped;
        } else {
            const qv::Expected<LogRows> rows = load(log.entry, qv::textLines(log.read.bytes));
            if (!rows)
                return rows.status();
            if (rows->notLoaded.isEmpty()) {
                marked = rows->marked;
                ++counts.loaded;
            } else if (!job.redoing) {
                passOver(job, user, log.entry, u"%1 %2: it is not loaded."_s.arg(log.read.path, rows->notLoaded));
            }
        }
        if (const qv::DbStatus written =
                job.history.noteLoadedLog(table, user, {day, log.entry.fileName, log.read.identity});
            !written)
            return qv::Status(written);
    }
    if (again)
        counts.reloaded = counts.loaded;
    // The day's error keys as its alert and activity rows now stand, kept with the rows.
    if (const auto recounted = job.history.recountDayErrorKeys(user, day); !recounted)
        return recounted.status();
    return counts;
}

} // namespace

void walkDays(LoadJob& job, int user, const QString& statusText, qv::HistoryDayTable markTable,
              const qv::UserFolderToRead& folder, const QList<qv::LogFileEntry>& entries, const DayLoad& load)
{
    job.say(statusText);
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
                        placed.logs[logs.first()].entry.day < job.today)) {
        case DayFate::Kept:
            job.report.daysSkipped += int(logs.size());
            break;
        case DayFate::NotYet:
            job.report.daysNotYet += int(logs.size());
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
                dayLogs.append({log.entry, std::move(*read)});
                files << log.entry.fileName;
            }
            if (dayLogs.isEmpty())
                break;
            job.runUnit({user,
                         day,
                         markTable,
                         u"user %1, %2 (%3)"_s.arg(user).arg(day).arg(files.join(u", "_s)),
                         [&job, user, markTable, day, dayLogs, load, notes] {
                             return loadDay(job, user, markTable, day, dayLogs, load, notes);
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
    forEachUser(job, 1, first, last, qv::AlertLogExtension,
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
    forEachUser(job, 2, first, last, qv::ActivityLogExtension,
                [&](int user, const qv::UserFolderToRead& folder, const QList<qv::LogFileEntry>& entries) {
                    UpdateActivityHistory(job, user, folder, entries);
                });
    job.commitUnits(true);
    return {};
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
    // A file damaged further in is caught before anything is written to it. The whole file is
    // checked unless it is as the last load left it: that load began on a sound file and changed
    // it only through SQLite, which finds damage in every page it reads or writes.
    if (!UnchangedSinceChecked(path)) {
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
    const qv::Status ran = runPasses(job);
    if (job.stopped()) {
        if (db.value().isDamaged())
            ForgetCheckedState(path);
        return job.stopReason;
    }
    if (!ran)
        return ran;
    if (const qv::Status noted = NoteCheckedState(path); !noted)
        report.checkNoteError = noted.error();
    return report;
}

} // namespace tessaron
