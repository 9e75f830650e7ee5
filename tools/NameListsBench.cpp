// Speed of the name lookups the history loader makes for every log line: names met again (the
// common case) and new names appended, on a history database in a temporary folder.
#include "common/HistoryDatabase.h"
#include "common/NameLists.h"
#include "tests/support/BenchmarkMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct History
{
    QTemporaryDir dir;
    qv::Database db = [this] {
        const QString path = dir.filePath(u"TALYDATA.MDB"_s);
        qv::CreateHistoryDatabase(path);
        return std::move(qv::Database::open(path)).value();
    }();
};

void knownNames(benchmark::State& state)
{
    History history;
    qv::NameLookups lookups(history.db);
    lookups.openLists({qv::NameList::Windows});
    QStringList names;
    for (int i = 0; i < 500; ++i)
        names << u"  Document %1 - Editor "_s.arg(i);
    for (const QString& name : names)
        lookups.LookupWindowId(name);
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lookups.LookupWindowId(names.at(i++ % names.size())));
    state.SetItemsProcessed(state.iterations());
}

void newNames(benchmark::State& state)
{
    History history;
    qv::NameLookups lookups(history.db);
    lookups.openLists({qv::NameList::Notes});
    // The loader writes one user-day per transaction.
    auto day = std::make_unique<qv::Transaction>(history.db);
    int n = 0;
    for (auto _ : state) {
        if (n == 32000) {
            state.PauseTiming();
            day->commit();
            history.db.exec(u"DELETE FROM NotesList"_s);
            lookups.reloadAll();
            day = std::make_unique<qv::Transaction>(history.db);
            n = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(lookups.LookupNoteId(u"note number %1"_s.arg(++n)));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(knownNames);
BENCHMARK(newNames);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return qv::bench::runBenchmarks(argc, argv);
}
