// The manager while a report it asked for is being built: a group build is held on its worker
// thread, and the user presses the manager's buttons meanwhile.
#include "ManagerFixture.h"
#include "common/RestoreMarker.h"
#include "common/report/tests/Screenshots.h"
#include "groups/GroupGenerators.h"
#include "groups/GroupReportFrame.h"

#include <QThread>
#include <QTimer>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

// Shared between the worker running heldBuild and the test's timer on the GUI thread, hence
// atomic; the timer acts only once this is true.
std::atomic_bool buildRunning{false};
// Set by the test to let a waiting build finish; stays false when the build should end only by a
// stop request.
std::atomic_bool buildReleased{false};

// A group build that waits on its worker until the test lets it go or it is asked to stop, then
// ends as the real builders do: a stopped build writes nothing, a finished one its previews.
GroupReportOutcome heldBuild(const GroupReportRequest& request, qv::ReportGrid& grid, qv::ReportGraph&,
                             const GroupProgress&)
{
    // Set before waiting, so the timer sees the build as running while it is held.
    buildRunning = true;
    // Polls every 2 ms, leaving once the test releases the build or a stop is requested.
    while (!buildReleased && !request.stopRequested())
        QThread::msleep(2);
    GroupReportOutcome out;
    // Checked again because the loop ends for either reason; a stop wins even if the build was
    // released too.
    if (request.stopRequested()) {
        out.status = BuildStopped;
    } else {
        // A one-row, two-column grid with "new" in cell (1, 1), the value the tests look for in
        // the saved preview and the viewer.
        grid.setMaxRows(1);
        grid.setMaxCols(2);
        grid.setText(1, 1, u"new"_s);
        out.status = saveGroupPreviews(request, grid, nullptr);
    }
    buildRunning = false;
    return out;
}

} // namespace

// Replaces the SQL generator with a counting one that builds through heldBuild, and saves the
// Weekly analysis with a preview before start, so an old preview exists to be kept or replaced.
class BuildInProgress : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        buildRunning = false;
        buildReleased = false;
        services.generators[Generator::SQL] = [this](frmPellaxis& e) {
            ++builds;
            return GenerateGroupReport(e, GroupReportKind::Activity, heldBuild);
        };
        saveGroupAnalysis(u"Weekly"_s);
        writeReportPreview(u"Weekly"_s);
        ASSERT_TRUE(start());
        manager()->comboReports[0]->setText(u"Weekly"_s);
    }

    // Runs act once the build is running on its worker, then lets the build finish unless the
    // act is to stop it.
    void whileBuilding(std::function<void()> act, bool release)
    {
        // The timer fires only while an event loop runs, so act runs during the build started by
        // the call that follows whileBuilding.
        auto* timer = new QTimer;
        timer->setInterval(2);
        QObject::connect(timer, &QTimer::timeout, [this, timer, act, release] {
            if (!buildRunning)
                return;
            // Stopped and deleted at the first tick that sees the build running, so act runs once.
            timer->stop();
            timer->deleteLater();
            // The manager and its button states are captured at this moment because the manager is
            // unloaded once the report is done.
            managerDuringBuild = manager();
            viewEnabledDuringBuild = manager()->cmdOp[12]->isEnabled();
            closeEnabledDuringBuild = manager()->cmdClose[0]->isEnabled();
            qv::test::saveScreenshot(manager()->grab().toImage(), u"manager-during-build"_s);
            act();
            // Released only after act, so act always meets a running build.
            if (release)
                buildReleased = true;
        });
        timer->start();
    }

    // First cell of the saved Weekly preview, or empty if the grid cannot be loaded.
    QString previewFirstCell() const
    {
        qv::ReportGrid grid;
        if (!qv::loadGrid(grid, network->netDir() + u"Samples/Weekly.Rep"_s))
            return {};
        return grid.text(1, 1);
    }

    bool analysisExists() const
    {
        const FileResult<QString> path = AnalysisFilePath(network->netDir(), u"Weekly"_s);
        return path && QFileInfo::exists(*path);
    }

    // Counts calls of the SQL generator, to show that no second report starts inside the first.
    int builds = 0;
    frmManager* managerDuringBuild = nullptr;
    bool viewEnabledDuringBuild = true;
    bool closeEnabledDuringBuild = false;
};

// Each case presses a command during the build; only one build must run, no question is asked, the
// analysis survives even Delete, and the new report opens in the editor.
TEST_F(BuildInProgress, CommandsThatWouldStartAnotherAnalysisWaitForTheReport)
{
    struct Case
    {
        const char* what;
        std::function<void(frmManager&)> press;
    };
    const Case cases[] = {
        {"double click on the name", [](frmManager& m) { m.comboReports_DblClick(0); }},
        {"View button", [](frmManager& m) { m.cmdOp[12]->click(); }},
        {"View operation", [](frmManager& m) { m.cmdOp_Click(12); }},
        {"Open operation", [](frmManager& m) { m.cmdOp_Click(1); }},
        {"New operation", [](frmManager& m) { m.cmdOp_Click(0); }},
        {"Delete operation",
         [this](frmManager& m) {
             prompter.queueAnswer(qv::AnswerYes);
             m.cmdOp_Click(15);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case unloaded the manager; pending deletions are flushed and Cancel in the
        // editor brings the manager back.
        if (!manager()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            editor->cmdCancel_Click();
            manager()->comboReports[0]->setText(u"Weekly"_s);
        }
        builds = 0;
        buildReleased = false;
        prompter.clear();
        whileBuilding([this, &c] { c.press(*managerDuringBuild); }, true);
        manager()->comboReports_DblClick(0);

        EXPECT_FALSE(viewEnabledDuringBuild);
        EXPECT_TRUE(closeEnabledDuringBuild);
        EXPECT_EQ(builds, 1) << "no second report inside the first";
        EXPECT_EQ(prompter.messageTexts(), QStringList()) << "no question was asked";
        EXPECT_TRUE(analysisExists());
        EXPECT_EQ(previewFirstCell(), u"new"_s);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->tabViewer->currentIndex(), 4);
        EXPECT_EQ(editor->viewerGrid().text(1, 1), u"new"_s);
        EXPECT_EQ(manager(), nullptr) << "the manager is unloaded once, after the report";
        EXPECT_EQ(managerEnds, 0);
        EXPECT_FALSE(state.Build.running());
    }
}

// Closing during a build stops the worker before the program end runs, keeps the old preview and
// leaves the restore marker.
TEST_F(BuildInProgress, CloseStopsTheBuildAndEndsTheProgramKeepingTheOldPreview)
{
    struct Case
    {
        const char* what;
        std::function<void(frmManager&)> close;
    };
    const Case cases[] = {
        {"Close button", [](frmManager& m) { m.cmdClose[0]->click(); }},
        {"window closed", [](frmManager& m) { m.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The editor is reset at the end of each case, so every later case builds a new host and
        // starts again.
        if (!editor) {
            host = std::make_unique<ManagerHost>(context, state);
            services.manager = host.get();
            host->setOnLoad([this](frmManager& w) { w.setProgramEnd([this] { ++managerEnds; }); });
            ASSERT_TRUE(start());
            manager()->comboReports[0]->setText(u"Weekly"_s);
        }
        managerEnds = 0;
        // Removed first, so finding the marker afterwards shows that this close wrote it.
        QFile::remove(context.programDir + qv::RestoreMarkerName);
        bool workerEndedBeforeProgram = false;
        frmManager* m = manager();
        // Records whether the worker had already finished when the program end was called.
        m->setProgramEnd([this, &workerEndedBeforeProgram] {
            ++managerEnds;
            workerEndedBeforeProgram = !buildRunning;
        });
        // Not released: the build may end only through the stop request that closing sends.
        whileBuilding([this, &c] { c.close(*managerDuringBuild); }, false);
        manager()->comboReports_DblClick(0);

        EXPECT_EQ(managerEnds, 1);
        EXPECT_TRUE(workerEndedBeforeProgram) << "the worker is stopped, not abandoned";
        EXPECT_FALSE(buildRunning);
        EXPECT_FALSE(editor->isVisible()) << "the editor is not shown on the way out";
        EXPECT_EQ(previewFirstCell(), u"Weekly"_s) << "the old preview stays";
        EXPECT_EQ(editor->viewerGrid().text(1, 1), QString());
        EXPECT_TRUE(QFileInfo::exists(context.programDir + qv::RestoreMarkerName));
        EXPECT_EQ(prompter.messageTexts(), QStringList());
        EXPECT_FALSE(state.Build.running());
        editor.reset();
        host.reset();
    }
}
