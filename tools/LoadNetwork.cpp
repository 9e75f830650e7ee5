// Loads a network's logs into a history database created afresh in it (or, with --update, into the
// one it holds) with the history builder's loading job, or writes the generated network the loader benchmark reads. tools/compare-loads
// builds it from two versions of the loader and compares the databases they write.
//
// usage: qv-load-network NETDIR [--update] [--users N] [--today yyyy-MM-dd]
//        qv-load-network --generate NETDIR [--users N] [--days N] [--lines N]
// Without --users the highest user number of NETDIR's user database is loaded; --today defaults
// to the day after the generated network's last day, so that every generated day is over.
#include "GeneratedNetwork.h"
#include "builder/HistoryLoader.h"
#include "common/HistoryDatabase.h"
#include "common/UserDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class QuietProgress : public tessaron::LoadProgress
{
public:
    void status(const QString&) override {}
    void databaseProgress(int) override {}
    void executeProgress(int) override {}
};

int fail(const QString& message)
{
    std::fprintf(stderr, "qv-load-network: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool generate = args.removeAll(u"--generate"_s) > 0;
    const bool update = args.removeAll(u"--update"_s) > 0;
    if (args.size() < 2 || args[1].startsWith(u"--"_s))
        return fail(u"usage: qv-load-network [--generate | --update] NETDIR [--users N] [--days N] [--lines N] "
                    "[--today yyyy-MM-dd]"_s);
    const QString netDir = QDir(args[1]).absolutePath() + u'/';
    args.removeAt(1);
    const qsizetype todayAt = args.indexOf(u"--today"_s);
    QDate today;
    if (todayAt > 0 && todayAt + 1 < args.size()) {
        today = QDate::fromString(args[todayAt + 1], Qt::ISODate);
        args.remove(todayAt, 2);
    }
    qv::bench::Settings s;
    s.users = 0;
    const bool usersGiven = args.contains(u"--users"_s);
    if (usersGiven && !qv::bench::readSettings(args, "qv-load-network", s))
        return 2;
    if (!usersGiven)
        qv::bench::readSettings(args + QStringList{u"--users"_s, u"1"_s}, "qv-load-network", s);

    if (generate) {
        QDir().mkpath(netDir);
        const qint64 lines = qv::bench::generateNetwork(s, netDir);
        std::printf("wrote %d users x %d days, %lld lines\n", s.users, s.days, static_cast<long long>(lines));
        return 0;
    }

    tessaron::LoadOptions options;
    options.netDir = netDir;
    options.today = today.isValid() ? today : qv::bench::GeneratedFirstDay.addDays(s.days);
    if (usersGiven) {
        options.userSlotCount = s.users;
    } else {
        auto users = qv::UserDatabase::open(netDir + qv::MasterDbFileName, qv::Database::Access::ReadOnly);
        if (!users)
            return fail(users.error());
        const auto highest = users.value().highestUserNumber();
        if (!highest)
            return fail(highest.error());
        options.userSlotCount = *highest;
    }
    if (!update) {
        if (const qv::Status created = qv::CreateHistoryDatabase(netDir + qv::HistoryDbFileName); !created)
            return fail(created.error());
    }
    QuietProgress progress;
    QElapsedTimer clock;
    clock.start();
    const auto loaded = tessaron::LoadHistoryDatabase(options, progress);
    if (!loaded)
        return fail(loaded.error());
    std::printf("loaded %d days (%d failed, %d lines passed over, %d log names passed over; %d logs read) of %d "
                "users in %.2f s\n",
                loaded->daysLoaded, int(loaded->failedDays.size()), loaded->linesSkipped,
                int(loaded->passedOverLogs.size()), loaded->logsRead, options.userSlotCount,
                clock.nsecsElapsed() / 1e9);
    for (const QString& name : loaded->passedOverLogs)
        std::printf("passed over: %s\n", qPrintable(name));
    // A user left out is said, as the window's closing box says it.
    for (const QString& folder : loaded->foldersNotRead)
        std::printf("folder not read: %s\n", qPrintable(folder));
    for (const QString& folder : loaded->thousandFoldersNotRead)
        std::printf("thousand folder not read: %s\n", qPrintable(folder));
    for (const QString& folder : loaded->foldersChanged)
        std::printf("folder changed: %s\n", qPrintable(folder));
    for (const QString& folder : loaded->foldersCome)
        std::printf("folder made during the load, left to the next: %s\n", qPrintable(folder));
    for (const QString& user : loaded->usersDeleted)
        std::printf("user deleted during the load: %s\n", qPrintable(user));
    for (const QString& log : loaded->logsAhead)
        std::printf("dated after tomorrow, not loaded: %s\n", qPrintable(log));
    return loaded->failedDays.isEmpty() && loaded->foldersNotRead.isEmpty() &&
                   loaded->thousandFoldersNotRead.isEmpty() && loaded->foldersChanged.isEmpty()
               ? 0
               : 1;
}
