#include "HistoryLoader.h"

#include "ActivityHistory.h"
#include "AlertHistory.h"
#include "LoadJob.h"
#include "common/HistoryDatabase.h"
#include "common/UserFolders.h"

#include <algorithm>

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
    for (int user = first; user <= last; ++user) {
        job.progress.loadingLabel(u"Pass %1, User %2:"_s.arg(pass).arg(user));
        if (const auto folder = qv::userFolder(job.options.netDir, qv::subDirForNumber(user))) {
            const QList<qv::LogFileEntry> entries = qv::ListLogFiles(*folder, extension);
            if (!entries.isEmpty())
                update(user, *folder, entries);
        }
        job.progress.databaseProgress(percentOf(user, whole));
    }
}

// Sets Error_Keys of every AlertSystem row of the user to the Backspace and Delete presses of
// its day and hour over all applications.
qv::Status recountErrorKeys(LoadJob& job, int user)
{
    qv::Transaction transaction(job.db);
    if (!transaction.begun())
        return transaction.begun();
    auto totals = job.history.errorKeyTotals(user);
    if (!totals)
        return totals.status();
    if (const qv::DbStatus set = job.history.setErrorKeys(user, *totals); !set)
        return set;
    return transaction.commit();
}

} // namespace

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
    if (report.skippedLines.size() < SkippedLinesListed)
        report.skippedLines.append(u"user %1: %2"_s.arg(user).arg(id.error()));
    ++report.linesSkipped;
    return fallback;
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void walkDays(LoadJob& job, int user, const QString& statusText, qv::HistoryDayTable markTable,
              const QList<qv::LogFileEntry>& entries, const DayLoad& load)
{
    job.progress.status(statusText);
    auto marked = job.history.loadedDays(markTable, user);
    if (!marked) {
        job.report.failedDays.append(u"user %1: %2"_s.arg(user).arg(marked.error()));
        return;
    }
    QSet<int>& loadedDays = marked.value();
    // Days whose earlier rows this run has replaced already: a second log of the same day adds
    // to the first.
    QSet<int> replaced;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qv::LogFileEntry& entry = entries[i];
        const int day = entry.dataDate();
        if (loadedDays.contains(day)) {
            ++job.report.daysSkipped;
        } else if (entry.day >= job.today) {
            ++job.report.daysNotYet;
        } else {
            qv::Transaction transaction(job.db);
            qv::Expected<bool> loaded = transaction.begun().ok()
                                            ? load(entry, !replaced.contains(day))
                                            : qv::Expected<bool>(qv::Status(transaction.begun()));
            if (loaded) {
                if (const qv::DbStatus committed = transaction.commit(); !committed)
                    loaded = qv::Expected<bool>(qv::Status(committed));
            }
            if (loaded) {
                replaced.insert(day);
                if (*loaded) {
                    loadedDays.insert(day);
                    job.usersLoaded.insert(user);
                }
                ++job.report.daysLoaded;
            } else {
                transaction.rollback();
                // Names appended in the rolled-back day are gone from the lists again.
                job.lookups.reloadAll();
                job.report.failedDays.append(
                    u"user %1, %2 (%3): %4"_s.arg(user).arg(day).arg(entry.fileName, loaded.error()));
            }
        }
        job.progress.executeProgress(percentOf(i + 1, entries.size()));
    }
}

qv::Expected<LoadReport> LoadHistoryDatabase(const LoadOptions& options, LoadProgress& progress)
{
    auto db = qv::Database::open(options.netDir + qv::HistoryDbFileName);
    if (!db)
        return db.status();
    auto history = qv::HistoryWriter::open(db.value());
    if (!history)
        return history.status();
    qv::NameLookups lookups(db.value());
    LoadReport report;
    LoadJob job{options,
                progress,
                db.value(),
                history.value(),
                lookups,
                report,
                options.today.isValid() ? options.today : QDate::currentDate(),
                {}};
    const int first = options.allUsers ? 1 : options.firstUser;
    const int last = options.allUsers ? options.userSlotCount : options.lastUser;

    using qv::NameList;
    if (qv::Status opened =
            lookups.openLists({NameList::Tools, NameList::BodyParts, NameList::Discomforts, NameList::Notes});
        !opened)
        return opened;
    forEachUser(job, 1, first, last, qv::AlertLogExtension,
                [&](int user, const QString& folder, const QList<qv::LogFileEntry>& entries) {
                    UpdateAlertHistory(job, user, folder, entries);
                });

    if (qv::Status opened = lookups.openLists({NameList::Notes, NameList::Applications, NameList::Windows,
                                               NameList::Projects, NameList::Tasks});
        !opened)
        return opened;
    forEachUser(job, 2, first, last, qv::ActivityLogExtension,
                [&](int user, const QString& folder, const QList<qv::LogFileEntry>& entries) {
                    UpdateActivityHistory(job, user, folder, entries);
                });

    // Every user of the range is shown; only the users who got new days are counted again, as
    // the error keys of the others are already their days' sums.
    for (int user = first; user <= last; ++user) {
        progress.loadingLabel(u"Pass 3, User %1:"_s.arg(user));
        if (!job.usersLoaded.contains(user))
            continue;
        if (qv::Status counted = recountErrorKeys(job, user); !counted)
            report.failedDays.append(u"user %1, error keys: %2"_s.arg(user).arg(counted.error()));
    }
    return report;
}

} // namespace tessaron
