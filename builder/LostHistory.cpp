/*
 * Counts the user-days of the history database's AlertSystem and ActivitySystem tables that no
 * listed log could rebuild. CountLostHistory first reads, for each table, the days each user
 * number has rows for. It then maps user numbers to rows of the user database and, for each user
 * in ascending order, opens the folder the load would open and lists its logs of each kind. A day
 * with rows of a kind but no listed log of that kind counts once. A failure to read either
 * database stops the count and puts the reason in unreadable. Folders read for no user go into
 * foldersNotRead and their days are not counted.
 */
#include "LostHistory.h"

#include "HistoryLoader.h"
#include "common/HistoryDatabase.h"
#include "common/LogFiles.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// The days (yyyymmdd) for which a user's folder, opened for reading, lists a log of the kind that
// a load reads: what it passes over (a link, what is no file, a log over its bound) stands for no day.
QSet<int> listedDays(const qv::UserFolderToRead& folder, const QString& extension)
{
    QSet<int> days;
    // Only the day each listed log is dated by is kept, so several logs of one day stand for that
    // day once.
    for (const qv::LogFileEntry& entry : qv::listUserLogs(folder, extension).logs)
        days.insert(entry.dataDate());
    return days;
}

} // namespace

LostHistory CountLostHistory(const QString& netDir, const ReadPointHook& readPoint)
{
    LostHistory lost;
    // With no history database there is nothing to lose: userDays stays 0 and unreadable stays
    // empty.
    if (!qv::HistoryReader::exists(netDir))
        return lost;
    QHash<int, QSet<int>> alertDays;
    QHash<int, QSet<int>> activityDays;
    {
        // The history handle lives only in this block; only the two day tables are kept from it.
        auto history = qv::Database::openReadOnly(qv::databasePath(netDir, qv::HistoryDbFileName));
        if (!history) {
            lost.unreadable = history.error();
            return lost;
        }
        // A file of another kind at the name (a group file) is named for what it holds, as the job
        // names it.
        if (const qv::DbStatus kind = qv::checkDatabaseKind(history.value(), qv::DatabaseKind::History);
            !kind) {
            lost.unreadable = kind.error();
            return lost;
        }
        auto alert = qv::historyUserDays(history.value(), qv::HistoryDayTable::AlertSystem);
        // The activity table is read only when the alert table was read; otherwise the alert
        // failure is carried forward, so the single check below reports the first error.
        auto activity = alert ? qv::historyUserDays(history.value(), qv::HistoryDayTable::ActivitySystem)
                              : qv::Expected<QHash<int, QSet<int>>>(alert.status());
        if (!activity) {
            lost.unreadable = activity.error();
            return lost;
        }
        alertDays = std::move(alert).value();
        activityDays = std::move(activity).value();
    }

    auto users = qv::UserDatabase::open(qv::databasePath(netDir, qv::MasterDbFileName),
                                        qv::Database::Access::ReadOnly);
    auto rows = users ? users.value().users(qv::UserOrder::SubDir)
                      : qv::Expected<QList<qv::UserRecord>>(users.status());
    if (!rows) {
        lost.unreadable = rows.error();
        return lost;
    }
    QHash<int, qv::UserRecord> byNumber;
    // Rows come in Sub_Dir order, so the first row with a valid Sub_Dir wins for a user number; a
    // number whose rows all have invalid Sub_Dirs is treated as having no row.
    for (const qv::UserRecord& row : *rows) {
        if (qv::isValidSubDir(row.subDir) && !byNumber.contains(row.userNumber()))
            byNumber.insert(row.userNumber(), row);
    }

    QSet<int> userNumbers;
    // User numbers from both tables are united and sorted, so users are visited in ascending order
    // whatever the hash order.
    for (const QHash<int, QSet<int>>* days : {&alertDays, &activityDays}) {
        for (auto it = days->cbegin(); it != days->cend(); ++it)
            userNumbers.insert(it.key());
    }
    QList<int> ordered(userNumbers.cbegin(), userNumbers.cend());
    std::sort(ordered.begin(), ordered.end());
    const qv::UserFolders folders(netDir);
    // A thousand folder read for no user is named once, with the users whose folders lie in it.
    QStringList thousandRefusals;
    QHash<QString, QList<int>> usersOfThousand;
    for (const int user : std::as_const(ordered)) {
        const QSet<int> alert = alertDays.value(user);
        const QSet<int> activity = activityDays.value(user);
        const auto row = byNumber.constFind(user);
        // A number without a row, or whose row is a free slot, gets no folder opened, so all of
        // its days are counted below.
        const bool real = row != byNumber.cend() && !row->isFree();
        if (real)
            reachPoint(readPoint, ReadPoint::BeforeFolder, user);
        const qv::UserFolderToRead folder = real ? folders.toRead(row->subDir) : qv::UserFolderToRead();
        if (folder.use == qv::UserFolderUse::ReadForNoUser) {
            // A plain refusal is named per user. A thousand-folder refusal is kept once, in the
            // order first seen, with the users it blocked.
            if (folder.thousandRefusal.isEmpty()) {
                lost.foldersNotRead << folder.refusal;
            } else {
                if (!usersOfThousand.contains(folder.thousandRefusal))
                    thousandRefusals << folder.thousandRefusal;
                usersOfThousand[folder.thousandRefusal] << user;
            }
            continue;
        }
        if (!folder.handle.isOpen()) {
            // Example: alert days {1,2} and activity days {2,3} give three lost user-days, because
            // the union is counted.
            lost.userDays += int((alert | activity).size());
            continue;
        }
        reachPoint(readPoint, ReadPoint::BeforeListing, user);
        const QSet<int> alertLogs = listedDays(folder, qv::AlertLogExtension);
        const QSet<int> activityLogs = listedDays(folder, qv::ActivityLogExtension);
        // A day missing logs of both kinds still counts once. Example: a day in both tables with
        // neither kind listed adds 1, not 2.
        for (const int day : alert | activity) {
            if ((alert.contains(day) && !alertLogs.contains(day)) ||
                (activity.contains(day) && !activityLogs.contains(day)))
                ++lost.userDays;
        }
    }
    // Each thousand refusal is named after all users are walked, so its list holds every user it
    // blocked.
    for (const QString& refusal : std::as_const(thousandRefusals))
        lost.foldersNotRead << qv::thousandFolderWords(refusal, {}, {}, false, usersOfThousand.value(refusal),
                                                       qv::RosterOrder::HistoryFirst);
    return lost;
}

} // namespace tessaron
