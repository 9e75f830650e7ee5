// A builder job in a process of its own, for tests that kill it (SIGKILL) at a chosen moment:
// it runs the update job on a network and, at the stop point, says so on stdout and waits to be
// killed.
//
// usage: tessaron_job_child NETDIR PROGRAMDIR TODAY(yyyy-MM-dd) STOP VALUE [ROWS]
//   STOP "label": stop when the loading label or the status line reads VALUE
//   STOP "pause": at that label or status, say so and wait for a line on stdin, then go on
//   STOP "write": stop inside the VALUEth row that the job writes to the history database, saying
//                 which unit (user-day, or user of the last pass) of which transaction of the pass
//                 it is in
//   STOP "percent": stop when the database bar reaches VALUE percent while indexes are added to the
//                 history (the whole checks before move the bar too)
//   STOP "none":  run to the end; print the number of rows written before each pass and in all,
//                 and the final status
//   ROWS: the rows after which the job commits a transaction (its own bound when not given)
// The environment variable QV_CLAIM_TIMES="REFRESH,STALE" (milliseconds) sets the claim's times.
#include "BuilderJob.h"
#include "HistoryLoader.h"
#include "common/HistoryDatabase.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Stop
{
    QString kind;
    QString label;
    qint64 write = 0;
    qint64 written = 0;
    QString lastLabel;      // the pass and user being loaded
    QStringList passStarts; // "pass N after W": the rows written before pass N began
    int transactions = 0;   // begun in the pass
    int units = 0;          // savepoints begun in the open transaction
};

[[noreturn]] void stopHere(const QString& where)
{
    std::printf("stopped %s\n", qPrintable(where));
    std::fflush(stdout);
    for (;;)
        pause();
}

// Counts every row inserted, changed or deleted on the history database's connection.
void onRowWritten(void* context, int, const char*, const char*, sqlite3_int64)
{
    auto* stop = static_cast<Stop*>(context);
    ++stop->written;
    if (stop->kind == u"write"_s && stop->written == stop->write)
        stopHere(u"at write %1 in %2 unit %3 of transaction %4"_s.arg(stop->written)
                     .arg(stop->lastLabel)
                     .arg(stop->units)
                     .arg(stop->transactions));
}

// Follows the transactions and the savepoints of their units as the job runs them.
int onStatement(unsigned, void* context, void* statement, void*)
{
    auto* stop = static_cast<Stop*>(context);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (!sql)
        return 0;
    if (qstrncmp(sql, "BEGIN", 5) == 0) {
        ++stop->transactions;
        stop->units = 0;
    } else if (qstrncmp(sql, "SAVEPOINT", 9) == 0) {
        ++stop->units;
    }
    return 0;
}

class ChildProgress : public tessaron::LoadProgress
{
public:
    explicit ChildProgress(Stop& stop) : m_stop(stop) {}

    void status(const QString& text) override
    {
        m_addingIndexes = text.startsWith(u"Adding indexes"_s);
        reached(text);
    }
    void databaseProgress(int percent) override
    {
        if (m_stop.kind == u"percent"_s && m_addingIndexes && percent >= m_stop.write)
            stopHere(u"at %1 %"_s.arg(percent));
    }
    void executeProgress(int) override {}
    void loadingLabel(const QString& text) override
    {
        // The history database is open from the first label on: count its writes from there.
        if (!m_hooked)
            m_hooked = hookHistoryConnection();
        if (text.left(6) != m_stop.lastLabel.left(6)) {
            m_stop.passStarts << u"%1 after %2"_s.arg(text.left(6).toLower()).arg(m_stop.written);
            m_stop.transactions = 0;
        }
        m_stop.lastLabel = text;
        reached(text);
    }

private:
    void reached(const QString& text)
    {
        if (text != m_stop.label)
            return;
        if (m_stop.kind == u"label"_s)
            stopHere(u"at "_s + text);
        if (m_stop.kind == u"pause"_s) {
            std::printf("paused at %s\n", qPrintable(text));
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                std::exit(3);
        }
    }

    bool hookHistoryConnection()
    {
        for (const QString& name : QSqlDatabase::connectionNames()) {
            const QSqlDatabase connection = QSqlDatabase::database(name, false);
            if (!connection.isOpen() || !connection.databaseName().contains(qv::HistoryDbFileName))
                continue;
            const QVariant handle = connection.driver()->handle();
            if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
                continue;
            sqlite3* db = *static_cast<sqlite3* const*>(handle.data());
            sqlite3_update_hook(db, onRowWritten, &m_stop);
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, &m_stop);
            return true;
        }
        return false;
    }

    Stop& m_stop;
    bool m_hooked = false;
    bool m_addingIndexes = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 && args.size() != 7) {
        std::fprintf(stderr, "usage: tessaron_job_child NETDIR PROGRAMDIR TODAY STOP VALUE [ROWS]\n");
        return 2;
    }
    Stop stop;
    stop.kind = args[4];
    stop.label = args[5];
    stop.write = args[5].toLongLong();
    ChildProgress progress(stop);

    tessaron::JobRequest request;
    request.netDir = args[1];
    request.programDir = args[2];
    request.universe = tessaron::Universe::Full;
    request.createFresh = false;
    request.updateMaster = false;
    const QDateTime now(QDate::fromString(args[3], Qt::ISODate), QTime(12, 0));
    request.now = [now] { return now; };
    if (args.size() == 7) {
        const qint64 rows = args[6].toLongLong();
        request.load = [rows](tessaron::LoadOptions options, tessaron::LoadProgress& loadProgress) {
            options.transaction.rows = rows;
            return tessaron::LoadHistoryDatabase(options, loadProgress);
        };
    }
    if (const QStringList times = qEnvironmentVariable("QV_CLAIM_TIMES").split(u','); times.size() == 2) {
        request.claimTimes.refreshMs = times[0].toInt();
        request.claimTimes.staleAfterMs = times[1].toInt();
        request.claimTimes.watchPauseMs = std::max(1, request.claimTimes.refreshMs / 4);
    }
    const tessaron::JobResult result = tessaron::RunBuilderJob(request, progress);
    for (const QString& start : stop.passStarts)
        std::printf("%s\n", qPrintable(start));
    std::printf("written %lld\nstatus %s\n", static_cast<long long>(stop.written),
                qPrintable(result.finalStatus()));
    return result.completed() ? 0 : 1;
}
