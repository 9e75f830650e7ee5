// Loads a network's logs into a history database created afresh in it (or, with --update, into the
// one it holds) with the history builder's job, or writes the generated network the loader benchmark
// reads (with a user database of its users). tools/compare-loads builds it from two versions of the
// loader and compares the databases they write.
//
// usage: qv-load-network NETDIR [--update] [--users N] [--today yyyy-MM-dd]
//        qv-load-network --generate NETDIR [--users N] [--days N] [--lines N] [--site]
// Without --users every user of NETDIR's user database is loaded, else users 1 to N; --today
// defaults to the clock's day. An option of the other form is refused. NETDIR is found as the
// programs find the one QVNET.INI names ('\' taken as '/', a folder of another letter case where
// the name given is missing).
//
// A tree whose builder gathers a job's findings (builder/JobFindings.h) runs the job Tessaron's
// window runs (RunBuilderJob: its checks, the claim, the upgrade of the user and history databases,
// the load, UPDATED.DAT in NETDIR), so that the command line loads as the window does, and prints
// what the window's closing box says, every line of it (TellFindings). compare-loads also builds
// this driver inside older trees, which run their loading job alone.
#include "GeneratedNetwork.h"
#include "builder/HistoryLoader.h"
#include "common/HistoryDatabase.h"
#include "common/UserDatabase.h"

#if __has_include("builder/JobFindings.h")
#include "builder/BuilderJob.h"
#include "builder/JobStart.h"
#include "common/files/Paths.h"
#define QV_LOADER_RUNS_THE_JOB 1
#endif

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

#ifdef QV_LOADER_RUNS_THE_JOB
// What a load did, then every finding the window's closing box tells; 0 when the box would be no
// warning.
int said(const tessaron::JobResult& result, int users, double seconds)
{
    const tessaron::LoadReport& loaded = result.load;
    std::printf("loaded %d days (%d failed, %d lines passed over, %d log names passed over; %d logs read) of %d "
                "users in %.2f s\n",
                loaded.daysLoaded, int(loaded.failedDays.size()), loaded.linesSkipped,
                int(loaded.passedOverLogs.size()), loaded.logsRead, users, seconds);
    const QString findings = tessaron::TellFindings(result.findings(), tessaron::FindingsDoor::CommandLine).text;
    if (!findings.isEmpty())
        std::printf("\n%s\n", qPrintable(findings));
    return result.problemKind() == qv::PromptKind::Information ? 0 : 1;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(
        u"qv-load-network"_s,
        u"Loads NETDIR's logs into a history database created afresh there (or, with --update, into the one it "
        u"holds) with the history builder's loading job; with --generate, writes the loader benchmark's "
        u"generated network into NETDIR instead."_s,
        {{u"--generate"_s, QString(), u"write the generated network"_s},
         {u"--update"_s, QString(), u"load into the history database NETDIR holds"_s},
         {u"--site"_s, QString(),
          u"with --generate, logs shaped as a site's: alert logs of about 280 lines, activity logs of about 150, "
          u"weekdays only (--lines is not used)"_s},
         {u"--users"_s, u"N"_s, u"users (default: the highest user number of NETDIR's user database)"_s},
         qv::bench::DaysOption, qv::bench::LinesOption,
         {u"--today"_s, QString(qv::bench::CommandLine::DateValue), u"the day taken for today (default: the clock's)"_s}},
        u"NETDIR"_s, 1, 1);
    qv::bench::Settings s;
    s.users = 1;
    if (const std::optional<int> end = qv::bench::readSettings(line, argc, argv, s))
        return *end;
    const bool generate = line.isSet(u"--generate"_s);
    const bool update = line.isSet(u"--update"_s);
    const bool usersGiven = line.isSet(u"--users"_s);
    // Each form takes its own options only: one of the other form would be passed over.
    const QStringList otherForm = generate ? QStringList{u"--update"_s, u"--today"_s}
                                           : QStringList{qv::bench::DaysOption.name, qv::bench::LinesOption.name};
    for (const QString& option : otherForm) {
        if (line.isSet(option))
            return line.refuse(generate ? u"%1 is not taken with --generate"_s.arg(option)
                                        : u"%1 is taken with --generate only"_s.arg(option));
    }
    QDate today = QDate::fromString(line.text(u"--today"_s), Qt::ISODate);
    QCoreApplication app(argc, argv);
    QString netDir = QDir(line.arguments().constFirst()).absolutePath() + u'/';
#ifdef QV_LOADER_RUNS_THE_JOB
    // NETDIR as the programs take the one QVNET.INI names: '\' as '/', empty steps as the system
    // takes them, and a folder of another letter case where the name given is missing.
    if (!generate)
        netDir = qv::resolvePath(QDir(qv::localPath(line.arguments().constFirst())).absolutePath()) + u'/';
#endif

    if (generate) {
        QDir().mkpath(netDir);
        QList<qv::UserRecord> slots;
        for (int user = 1; user <= s.users; ++user) {
            qv::UserRecord slot;
            slot.lastName = u"User"_s;
            slot.firstName = QString::number(user);
            slot.userId = u"QV%1"_s.arg(user, 6, 10, QChar(u'0'));
            slots.append(slot);
        }
        if (const qv::Status users = qv::createMasterDatabase(netDir, slots); !users)
            return fail(users.error());
        const qint64 lines = qv::bench::generateNetwork(s, netDir, line.isSet(u"--site"_s));
        std::printf("wrote %d users x %d days, %lld lines\n", s.users, s.days, static_cast<long long>(lines));
        return 0;
    }
    if (!today.isValid())
        today = QDate::currentDate();
    // The users loaded: 1 to N, or every user of the user database (read once the job has checked it).
    const auto userCount = [&]() -> qv::Expected<int> {
        if (usersGiven)
            return s.users;
        auto database = qv::UserDatabase::open(netDir + qv::MasterDbFileName, qv::Database::Access::ReadOnly);
        if (!database)
            return database.status();
        return database.value().highestUserNumber();
    };
    QuietProgress progress;
    QElapsedTimer clock;
    clock.start();

#ifdef QV_LOADER_RUNS_THE_JOB
    tessaron::JobRequest request;
    request.netDir = netDir;
    request.createFresh = !update;
    request.updateMaster = false;
    if (usersGiven) {
        request.universe = tessaron::Universe::Range;
        request.startText = u"1"_s;
        request.endText = QString::number(s.users);
    }
    request.now = [today] { return QDateTime(today, QTime(12, 0)); };
    // An update that reads every log of some users again says so before it starts, as the window asks.
    if (const auto reloaded = tessaron::UsersToReload(request); reloaded && *reloaded > 0)
        std::printf("%s\n", qPrintable(tessaron::ReloadNotice(*reloaded)));
    const tessaron::JobResult result = tessaron::RunBuilderJob(request, progress);
    if (result.outcome == tessaron::JobResult::Outcome::Failed)
        return fail(tessaron::TellFindings(result.findings(), tessaron::FindingsDoor::CommandLine).text);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const auto users = userCount();
    if (!users)
        return fail(users.error());
    return said(result, *users, seconds);
#else
    const auto users = userCount();
    if (!users)
        return fail(users.error());
    tessaron::LoadOptions options;
    options.netDir = netDir;
    options.today = today;
    options.userSlotCount = *users;
    if (!update) {
        if (const qv::Status created = qv::CreateHistoryDatabase(netDir + qv::HistoryDbFileName); !created)
            return fail(created.error());
    }
    const auto loaded = tessaron::LoadHistoryDatabase(options, progress);
    if (!loaded)
        return fail(loaded.error());
    // What every older loading job reports.
    std::printf("loaded %d days (%d failed, %d lines passed over) of %d users in %.2f s\n", loaded->daysLoaded,
                int(loaded->failedDays.size()), loaded->linesSkipped, options.userSlotCount,
                clock.nsecsElapsed() / 1e9);
    return loaded->failedDays.isEmpty() ? 0 : 1;
#endif
}
