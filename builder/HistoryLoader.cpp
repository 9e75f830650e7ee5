#include "HistoryLoader.h"

#include "ActivityHistory.h"
#include "AlertHistory.h"
#include "LoadJob.h"
#include "common/HistoryDatabase.h"
#include "common/UserFolders.h"

#include <QHash>
#include <algorithm>
#include <limits>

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
qv::Status recountErrorKeys(qv::Database& db, int user)
{
    qv::Transaction transaction(db);
    if (!transaction.begun())
        return transaction.begun();
    auto sums =
        db.select(u"SELECT Data_Date, Data_Hour, SUM(Key_Count) FROM ActivitySystem WHERE User_Num = ? "
                  "AND App_Id = -1 AND Key_Num IN (8, 46) GROUP BY Data_Date, Data_Hour"_s,
                  {user});
    if (!sums)
        return sums.status();
    QHash<std::pair<int, QString>, qint64> errorKeys;
    while (sums.value().next())
        errorKeys.insert({sums.value().value(0).toInt(), sums.value().value(1).toString()},
                         sums.value().value(2).toLongLong());

    auto rows = db.select(
        u"SELECT rowid, Data_Date, Data_Hour, Error_Keys FROM AlertSystem WHERE User_Num = ?"_s, {user});
    if (!rows)
        return rows.status();
    QList<std::pair<qint64, int>> changes;
    while (rows.value().next()) {
        const auto key = std::pair{rows.value().value(1).toInt(), rows.value().value(2).toString()};
        // The column holds 16 bits.
        const int wanted = int(std::min<qint64>(errorKeys.value(key, 0), std::numeric_limits<qint16>::max()));
        if (rows.value().value(3).isNull() || rows.value().value(3).toInt() != wanted)
            changes.append({rows.value().value(0).toLongLong(), wanted});
    }
    if (!changes.isEmpty()) {
        auto update = db.prepare(u"UPDATE AlertSystem SET Error_Keys = ? WHERE rowid = ?"_s);
        if (!update)
            return update.status();
        for (const auto& [rowid, wanted] : changes)
            if (const qv::DbStatus stored = qv::Database::run(update.value(), {wanted, rowid}); !stored)
                return stored;
    }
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

namespace {

// The distinct Data_Date values of a user in a table.
qv::Expected<QSet<int>> loadedDaysOf(qv::Database& db, const QString& table, int user)
{
    // The table name is one of the two fixed names of the callers, never data.
    auto rows = db.select(u"SELECT DISTINCT Data_Date FROM %1 WHERE User_Num = ?"_s.arg(table), {user});
    if (!rows)
        return rows.status();
    QSet<int> days;
    while (rows.value().next())
        days.insert(rows.value().value(0).toInt());
    return days;
}

} // namespace

void walkDays(LoadJob& job, int user, const QString& statusText, const QString& markTable,
              const QList<qv::LogFileEntry>& entries, const DayLoad& load)
{
    job.progress.status(statusText);
    auto marked = loadedDaysOf(job.db, markTable, user);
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
    qv::NameLookups lookups(db.value());
    LoadReport report;
    LoadJob job{options, progress, db.value(),
                lookups, report,   options.today.isValid() ? options.today : QDate::currentDate(),
                {}};
    const int first = options.allUsers ? 1 : options.firstUser;
    const int last = options.allUsers ? options.userSlotCount : options.lastUser;

    using qv::NameList;
    if (qv::Status opened =
            lookups.openLists({NameList::Tools, NameList::BodyParts, NameList::Discomforts, NameList::Notes});
        !opened)
        return opened;
    auto alerts = AlertHistoryWriter::prepare(db.value());
    if (!alerts)
        return alerts.status();
    forEachUser(job, 1, first, last, qv::AlertLogExtension,
                [&](int user, const QString& folder, const QList<qv::LogFileEntry>& entries) {
                    UpdateAlertHistory(job, alerts.value(), user, folder, entries);
                });

    if (qv::Status opened = lookups.openLists({NameList::Notes, NameList::Applications, NameList::Windows,
                                               NameList::Projects, NameList::Tasks});
        !opened)
        return opened;
    auto activities = ActivityHistoryWriter::prepare(db.value());
    if (!activities)
        return activities.status();
    forEachUser(job, 2, first, last, qv::ActivityLogExtension,
                [&](int user, const QString& folder, const QList<qv::LogFileEntry>& entries) {
                    UpdateActivityHistory(job, activities.value(), user, folder, entries);
                });

    // Every user of the range is shown; only the users who got new days are counted again, as
    // the error keys of the others are already their days' sums.
    for (int user = first; user <= last; ++user) {
        progress.loadingLabel(u"Pass 3, User %1:"_s.arg(user));
        if (!job.usersLoaded.contains(user))
            continue;
        if (qv::Status counted = recountErrorKeys(db.value(), user); !counted)
            report.failedDays.append(u"user %1, error keys: %2"_s.arg(user).arg(counted.error()));
    }
    return report;
}

} // namespace tessaron
