// Measures Tessaron's history job through its window against the same job without it, on one
// generated network: the window (offscreen) runs a fresh create of every user's logs as Execute
// runs it, with the progress the window shows; then the job the window ran, with the same request,
// runs without a window and without progress. The rounds take turns, each from a network without
// a history database; each one's quickest run counts. The window's start is not timed: only from
// Execute to the job's end.
//
// usage: qv-bench-window [--users N] [--days N] [--lines N] [--rounds N] [--folder DIR]
#include "BenchSupport.h"
#include "GeneratedNetwork.h"
#include "builder/BuilderJob.h"
#include "builder/frmPellaxis.h"
#include "common/HistoryDatabase.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/TestPrompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using qv::bench::say;

class QuietProgress : public tessaron::LoadProgress
{
public:
    void status(const QString&) override {}
    void databaseProgress(int) override {}
    void executeProgress(int) override {}
};

// Removes what a job wrote, so that the next one creates the history database afresh.
void removeHistory(const qv::NetworkBuilder& network)
{
    QDir net(network.netDir());
    for (const QString& name : net.entryList({u"TALYDATA.*"_s, u"UPDATED.DAT"_s}, QDir::Files))
        net.remove(name);
    QFile::remove(network.programDir() + u"UPDATED.DAT"_s);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace qv::bench;
    CommandLine line(u"qv-bench-window"_s,
                     u"Measures Tessaron's history job through its window against the same job without it."_s,
                     {UsersOption, DaysOption, LinesOption, RoundsOption, FolderOption});
    Settings s;
    s.users = 1000;
    s.days = 20;
    if (const std::optional<int> end = readSettings(line, argc, argv, s))
        return *end;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::optional<QTemporaryDir> temporary;
    QString root = s.folder;
    if (root.isEmpty()) {
        temporary.emplace();
        root = temporary->path();
    }
    qv::NetworkBuilder network(root);
    const QString marker = network.netDir() + u"generated-%1x%2x%3"_s.arg(s.users).arg(s.days).arg(s.lines);
    if (!QFile::exists(marker)) {
        if (const qv::Status written = network.writeIniFiles(); !written) {
            say(written.error());
            return 1;
        }
        if (const qv::Status written = network.writeUsers(qv::NetworkBuilder::numberedSlots(s.users)); !written) {
            say(written.error());
            return 1;
        }
        say(u"writing %1 users x %2 days, %3 lines a log..."_s.arg(s.users).arg(s.days).arg(s.lines));
        qv::bench::generateNetwork(s, network.netDir());
        QFile(marker).open(QIODevice::WriteOnly);
    }

    double windowBest = 1e9;
    double headlessBest = 1e9;
    for (int round = 1; round <= s.rounds; ++round) {
        // Through the window, as Execute runs it.
        removeHistory(network);
        qv::TestPrompter prompter;
        for (int i = 0; i < 4; ++i)
            prompter.queueAnswer(qv::AnswerYes);
        qv::AppContext context;
        context.programDir = network.programDir();
        context.prompter = &prompter;
        std::optional<tessaron::JobRequest> ran;
        double windowSeconds = 0;
        {
            tessaron::frmPellaxis window(context, [&ran](const tessaron::JobRequest& request,
                                                         tessaron::LoadProgress& progress) {
                ran = request;
                return tessaron::RunBuilderJob(request, progress);
            });
            window.show();
            window.optFresh[0]->setChecked(true); // Create fresh database
            QEventLoop loop;
            QObject::connect(&window, &tessaron::frmPellaxis::jobFinished, &loop, &QEventLoop::quit);
            QElapsedTimer clock;
            clock.start();
            QTimer::singleShot(0, &window, [&window, &loop] {
                window.cmdExecute->click();
                if (!window.JobRunning())
                    loop.quit(); // refused before it started: said below
            });
            loop.exec();
            windowSeconds = clock.nsecsElapsed() / 1e9;
            window.close();
        }
        if (!ran) {
            say(u"the window ran no job: "_s + prompter.messageTexts().join(u" / "_s));
            return 1;
        }

        // The same job without a window.
        removeHistory(network);
        QuietProgress quiet;
        QElapsedTimer clock;
        clock.start();
        const tessaron::JobResult result = tessaron::RunBuilderJob(*ran, quiet);
        const double headlessSeconds = clock.nsecsElapsed() / 1e9;
        if (result.outcome == tessaron::JobResult::Outcome::Failed) {
            say(u"the job failed: "_s + result.error);
            return 1;
        }
        say(u"round %1: through the window %2 s, without it %3 s"_s.arg(round)
                .arg(windowSeconds, 0, 'f', 2)
                .arg(headlessSeconds, 0, 'f', 2));
        windowBest = std::min(windowBest, windowSeconds);
        headlessBest = std::min(headlessBest, headlessSeconds);
    }
    say(u"history job of %1 users x %2 days: through the window %3 s, without it %4 s, %5 x"_s.arg(s.users)
            .arg(s.days)
            .arg(windowBest, 0, 'f', 2)
            .arg(headlessBest, 0, 'f', 2)
            .arg(windowBest / headlessBest, 0, 'f', 2));
    return 0;
}
