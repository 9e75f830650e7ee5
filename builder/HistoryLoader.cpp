#include "HistoryLoader.h"

#include "ActivityHistory.h"
#include "AlertHistory.h"
#include "CheckedFile.h"
#include "LoadJob.h"
#include "LoadedLogs.h"
#include "common/HistoryDatabase.h"
#include "common/TextFile.h"
#include "common/UserFolders.h"

#include <QDir>
#include <algorithm>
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

using UserUpdate =
    std::function<void(int user, const QString& folder, const QList<qv::LogFileEntry>& entries)>;

// One pass over the users: lists each user's logs of the kind and has those of a user who has
// any loaded; the pass's progress moves after every user.
void forEachUser(LoadJob& job, int pass, int first, int last, const QString& extension,
                 const UserUpdate& update)
{
    const qint64 whole = job.options.userSlotCount > 0 ? job.options.userSlotCount : last;
    for (int user = first; user <= last && !job.stopped(); ++user) {
        job.progress.loadingLabel(u"Pass %1, User %2:"_s.arg(pass).arg(user));
        if (const auto folder = qv::userFolder(job.options.netDir, qv::subDirForNumber(user))) {
            const QList<qv::LogFileEntry> entries = qv::ListLogFiles(*folder, extension);
            if (!entries.isEmpty())
                update(user, *folder, entries);
        }
        job.progress.databaseProgress(percentOf(user, whole));
    }
}

// What the job says when it finds TALYDATA.MDB damaged.
QString damagedMessage(const QString& path, const QString& failure)
{
    return u"The history database %1 is damaged (%2). The job stopped and wrote nothing more to it. "
           "Restore %3 from a backup, or create it afresh (\"Create fresh database\")."_s.arg(
               QDir::toNativeSeparators(path), failure, qv::HistoryDbFileName);
}

} // namespace

bool LoadJob::stopIfDamaged(const QString& failure)
{
    if (!db.isDamaged())
        return false;
    if (!stopped())
        stopReason = damagedMessage(db.path(), failure);
    return true;
}

void LoadJob::skippedLines(int user, const QString& fileName, const QList<qv::SkippedLine>& lines)
{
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
    if (stopIfDamaged(id.error()))
        return fallback;
    if (report.skippedLines.size() < SkippedLinesListed)
        report.skippedLines.append(u"user %1: %2"_s.arg(user).arg(id.error()));
    ++report.linesSkipped;
    return fallback;
}

qv::Status LoadJob::runUnit(const KeptUnit& unit, const std::function<qv::Status()>& work)
{
    const qint64 rowsBefore = history.rowsWritten();
    qv::Status done = batch.beginUnit();
    if (done) {
        done = work();
        if (done && stopped()) {
            // A name look-up found the file damaged: nothing of the transaction is kept.
            batch.rollback();
            kept.clear();
            return qv::Status::failure(stopReason);
        }
        if (done)
            done = batch.keepUnit(history.rowsWritten() - rowsBefore);
        else
            batch.dropUnit();
    }
    if (done) {
        kept.append(unit);
        return done;
    }
    if (stopIfDamaged(done.error())) {
        batch.rollback();
        kept.clear();
        return done;
    }
    // The failed unit took the whole transaction with it: the units kept in it are lost too.
    if (!batch.isOpen())
        loseKept(done.error());
    // Names appended in the rolled-back unit are gone from the lists again.
    lookups.reloadAll();
    return done;
}

void LoadJob::loseKept(const QString& failure)
{
    for (const KeptUnit& unit : std::as_const(kept)) {
        report.failedDays.append(unit.name + u": "_s + failure);
        if (unit.day != 0)
            --report.daysLoaded;
        if (unit.reload)
            --report.daysReloaded;
    }
    lost.append(kept);
    kept.clear();
}

QList<KeptUnit> LoadJob::commitUnits(bool always)
{
    if (batch.isOpen() && (always || batch.due())) {
        if (const qv::DbStatus committed = batch.commit(); !committed) {
            if (stopIfDamaged(committed.error())) {
                lost.append(kept);
            } else {
                loseKept(committed.error());
                lookups.reloadAll();
            }
        }
        kept.clear();
    }
    return std::exchange(lost, {});
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void walkDays(LoadJob& job, int user, const QString& statusText, qv::HistoryDayTable markTable,
              const QString& folder, const QList<qv::LogFileEntry>& entries, const DayLoad& load)
{
    job.progress.status(statusText);
    auto marked = job.history.loadedDays(markTable, user);
    if (!marked) {
        if (!job.stopIfDamaged(marked.error()))
            job.report.failedDays.append(u"user %1: %2"_s.arg(user).arg(marked.error()));
        return;
    }
    QSet<int>& loadedDays = marked.value();
    // The days whose side rows an earlier run wrote, read once: a day without any has nothing to
    // remove before it is loaded (rather than a search of the user's side rows for every day).
    const auto sideDays = job.history.sideDays(markTable, user);
    if (!sideDays) {
        if (!job.stopIfDamaged(sideDays.error()))
            job.report.failedDays.append(u"user %1: %2"_s.arg(user).arg(sideDays.error()));
        return;
    }
    // Loaded days whose log grew since: loaded again, their earlier rows replaced.
    GrownLogs grown = findGrownLogs(job, user, markTable, folder, entries, loadedDays);
    if (job.stopped())
        return;
    // Days whose earlier rows this run has replaced already: a second log of the same day adds
    // to the first.
    QSet<int> replaced;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qv::LogFileEntry& entry = entries[i];
        const int day = entry.dataDate();
        const bool again = grown.days.contains(day) && !replaced.contains(day);
        if (loadedDays.contains(day) && !again) {
            ++job.report.daysSkipped;
        } else if (entry.day >= job.today) {
            ++job.report.daysNotYet;
        } else {
            KeptUnit unit{user, day, markTable, u"user %1, %2 (%3)"_s.arg(user).arg(day).arg(entry.fileName)};
            unit.reload = again;
            bool wroteMarks = false;
            const qv::Status loaded = job.runUnit(unit, [&]() -> qv::Status {
                // A grown log is loaded from the bytes it was compared in.
                const bool compared = grown.read.contains(entry.fileName);
                const auto read = compared ? qv::Expected<ReadLog>(grown.read.take(entry.fileName))
                                           : readLog(folder + u'/' + entry.fileName);
                if (!compared)
                    ++job.report.logsRead;
                if (!read)
                    return read.status();
                if (!replaced.contains(day)) {
                    const qv::DbStatus removed = again
                                                     ? job.history.removeDay(markTable, user, day)
                                                     : (sideDays.value().contains(day)
                                                            ? job.history.removeSideRows(markTable, user, day)
                                                            : qv::DbStatus());
                    if (!removed)
                        return removed;
                }
                const qv::Expected<bool> rows = load(entry, qv::textLines(read->bytes));
                if (!rows)
                    return rows.status();
                wroteMarks = *rows;
                return job.history.noteLoadedLog(markTable, user, {day, entry.fileName, read->identity});
            });
            if (job.stopped())
                return;
            if (loaded) {
                replaced.insert(day);
                if (wroteMarks)
                    loadedDays.insert(day);
                ++job.report.daysLoaded;
                if (again)
                    ++job.report.daysReloaded;
            } else {
                job.report.failedDays.append(unit.name + u": "_s + loaded.error());
            }
            // Days of this walk lost with a failed commit are to be loaded afresh by later logs of
            // the same day.
            for (const KeptUnit& lost : job.commitUnits(false)) {
                if (lost.user == user && lost.table == markTable) {
                    replaced.remove(lost.day);
                    loadedDays.remove(lost.day);
                }
            }
            if (job.stopped())
                return;
        }
        job.progress.executeProgress(percentOf(i + 1, entries.size()));
    }
}

namespace {

// The three passes over the users of the range; a failure that ends the job early is returned (or
// job.stopped() says so).
qv::Status runPasses(LoadJob& job)
{
    const LoadOptions& options = job.options;
    const int first = options.allUsers ? 1 : options.firstUser;
    const int last = options.allUsers ? options.userSlotCount : options.lastUser;
    const auto stoppedOr = [&job](const qv::Status& failure) {
        job.stopIfDamaged(failure.error());
        return job.stopped() ? qv::Status::failure(job.stopReason) : failure;
    };

    using qv::NameList;
    if (qv::Status opened = job.lookups.openLists(
            {NameList::Tools, NameList::BodyParts, NameList::Discomforts, NameList::Notes});
        !opened)
        return stoppedOr(opened);
    forEachUser(job, 1, first, last, qv::AlertLogExtension,
                [&](int user, const QString& folder, const QList<qv::LogFileEntry>& entries) {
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
                [&](int user, const QString& folder, const QList<qv::LogFileEntry>& entries) {
                    UpdateActivityHistory(job, user, folder, entries);
                });
    job.commitUnits(true);
    if (job.stopped())
        return {};

    // Error keys are set afresh for every user of the range, not only for those who got a day in
    // this run: a run stopped before this pass, or a day whose alert log came after its activity
    // log, leaves values that this pass puts right. Several users' counts share a transaction.
    for (int user = first; user <= last && !job.stopped(); ++user) {
        job.progress.loadingLabel(u"Pass 3, User %1:"_s.arg(user));
        const KeptUnit unit{user, 0, qv::HistoryDayTable::AlertSystem, u"user %1, error keys"_s.arg(user)};
        const qv::Status counted =
            job.runUnit(unit, [&job, user] { return job.history.recountErrorKeys(user).status(); });
        if (!counted && !job.stopped())
            job.report.failedDays.append(unit.name + u": "_s + counted.error());
        job.commitUnits(false);
    }
    job.commitUnits(true);
    return {};
}

} // namespace

qv::Expected<LoadReport> LoadHistoryDatabase(const LoadOptions& options, LoadProgress& progress)
{
    const QString path = qv::databasePath(options.netDir, qv::HistoryDbFileName);
    qv::DbErrorKind openFailure = qv::DbErrorKind::None;
    auto db = qv::Database::open(path, qv::Database::Access::ReadWrite, &openFailure);
    if (!db) {
        if (openFailure == qv::DbErrorKind::Damaged) {
            ForgetCheckedState(path);
            return qv::Status::failure(damagedMessage(path, db.error()));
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
                return qv::Status::failure(damagedMessage(path, intact.error()));
            return qv::Status(intact);
        }
    }
    auto history = qv::HistoryWriter::open(db.value());
    if (!history)
        return history.status();
    qv::NameLookups lookups(db.value());
    DayBatch batch(db.value(), options.transaction);
    if (const qv::DbStatus prepared = batch.prepare(); !prepared)
        return qv::Status(prepared);
    LoadReport report;
    LoadJob job{options, progress, db.value(), history.value(),
                lookups, report,   batch,      options.today.isValid() ? options.today : QDate::currentDate(),
                {},      {},       {}};
    const qv::Status ran = runPasses(job);
    if (job.stopped()) {
        ForgetCheckedState(path);
        return qv::Status::failure(job.stopReason);
    }
    if (!ran)
        return ran;
    NoteCheckedState(path);
    return report;
}

} // namespace tessaron
