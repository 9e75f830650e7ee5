/*
 * Brings a history file of an earlier version up to this one before a load, and counts what a
 * reload will cost. UpgradeHistoryFile first asks what the file already has: the reload list,
 * LoadedLogs in its present form and the read indexes. It returns at once when none is missing;
 * otherwise it checks the file for damage and adds the reload list, then the notes' new form, then
 * the indexes, in that order. UsersToReload counts the listed users of the request's range, and
 * ReloadNotice words the question about them.
 */
#include "JobStart.h"

#include "BuilderJob.h"
#include "HistoryLoader.h"
#include "common/DamageNotes.h"
#include "common/HistoryDatabase.h"
#include "common/UserDatabase.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tessaron {

qv::Status UpgradeHistoryFile(const QString& netDir, LoadProgress& progress)
{
    auto db = qv::openHistoryForWriting(qv::databasePath(netDir, qv::HistoryDbFileName));
    // A file that cannot be opened gives success here, so that the failure is named by the loading
    // job, not by this step.
    if (!db)
        return {};
    const auto noted = qv::hasLoadedLogsTable(db.value());
    if (!noted)
        return noted.status();
    const auto listed =
        db.value().value(u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"_s,
                         {qv::LogsToReloadTableName});
    if (!listed)
        return listed.status();
    const auto missing = qv::missingHistoryReadIndexes(db.value());
    if (!missing)
        return missing.status();
    // The damage check, which can read the whole file, runs only when something is to be written.
    if (*noted && listed->toInt() > 0 && missing->isEmpty())
        return {};
    // Nothing is written into a damaged file: the loading job names it. A file in the state a note
    // of damage names is not read again; one checked whole against its note just now is not checked
    // twice.
    bool checkedSound = false;
    if (!qv::judgeDamageNote(db.value().path(), &checkedSound))
        return {};
    if (!checkedSound && !db.value().checkIntact())
        return {};
    // The users are listed from the notes as they stand, before these are brought to their present
    // form.
    if (listed->toInt() == 0) {
        progress.status(u"Listing the users whose logs are loaded again once."_s);
        if (const qv::Status added = qv::AddLogsToReload(db.value()); !added)
            return added;
    }
    if (!*noted) {
        if (const qv::Status added = upgradeNotes(db.value(), progress); !added)
            return added;
    }
    if (missing->isEmpty())
        return {};
    int shown = 0;
    return qv::AddHistoryReadIndexes(db.value(), [&progress, &shown](int done, int total, int percent) {
        // The callback's done starts at 0, so a call with done 0 of 3 shows "1 of 3", and min
        // keeps a last call with done equal to total at "3 of 3". The status line changes only
        // when that number does, while the percentage is passed on at every call.
        const int current = std::min(done + 1, total);
        if (current != shown) {
            shown = current;
            progress.status(u"Adding indexes to the history database (%1 of %2)."_s.arg(current).arg(total));
        }
        progress.databaseProgress(percent);
    });
}

qv::Expected<int> UsersToReload(const JobRequest& request)
{
    if (request.createFresh)
        return 0;
    int first = request.firstUser();
    int last = request.lastUser();
    // Outside a Range request the range becomes users 1 to the highest user number of the master
    // user database.
    if (request.universe != Universe::Range) {
        auto users =
            qv::UserDatabase::open(request.netDir + qv::MasterDbFileName, qv::Database::Access::ReadOnly);
        if (!users)
            return users.status();
        const auto highest = users.value().highestUserNumber();
        if (!highest)
            return highest.status();
        first = 1;
        last = *highest;
    }
    auto db = qv::Database::openReadOnly(qv::databasePath(request.netDir, qv::HistoryDbFileName));
    if (!db)
        return db.status();
    // A set is used so that a user listed for both alert and activity logs counts once: lists {3,
    // 8} and {8, 20} with range 1 to 10 give 2.
    QSet<int> users;
    for (const qv::HistoryDayTable table :
         {qv::HistoryDayTable::AlertSystem, qv::HistoryDayTable::ActivitySystem}) {
        auto listed = qv::usersToReload(db.value(), table);
        if (!listed)
            return listed.status();
        users.unite(*listed);
    }
    return int(std::count_if(users.cbegin(), users.cend(),
                             [first, last](int user) { return user >= first && user <= last; }));
}

QString ReloadNotice(int users)
{
    return u"The history database holds rows of an earlier version of Tessaron that belong to no log, some "
           u"of them counted twice. This update therefore reads every log of %1 user(s) once more and loads "
           u"it again, which takes about as long as creating the history database afresh; the rows of logs "
           u"no longer in the user folders (archived or removed) are kept. Later updates read only what "
           u"changed."_s.arg(users);
}

} // namespace tessaron
