/*
 * Checks that View on the editor runs the report generator picked by the main tab and its sub-tab,
 * colours the report panel for that tab, and moves to the viewer tab only when a report was built.
 * ReportDispatch replaces the service's generator map with lambdas that record each call and
 * report whether the strip was enabled while they ran. Each case resets the fixture state (calls,
 * prompter, viewer grid), picks the tabs, fills or empties the day lists, presses View and
 * compares result, generator, colour, tab and message. Other tests cover the Step 1 hour check,
 * switching between grid and graph on the viewer, and a manager-driven run that keeps the editor
 * hidden.
 */
#include "ShellFixture.h"
#include "common/report/ReportGrid.h"
#include "shell/frmOptions.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

// Selects what registerGenerators installs: Ok builds a one-cell grid, Failing returns a failed
// result with a reason, and Absent leaves the map empty so no generator exists for any tab.
enum class Behaviour
{
    Ok,
    Failing,
    Absent,
};

class ReportDispatch : public ShellNetwork
{
protected:
    // Every generator records its call, leaves the busy window up as a real one does while it
    // builds, and writes one cell.
    void registerGenerators(Behaviour behaviour)
    {
        // Cleared first so each table case sees only the generators of its own behaviour. With
        // Absent the map stays empty, which the "absent summary" case expects to produce the "not
        // available yet" message.
        services.generators.clear();
        if (behaviour == Behaviour::Absent)
            return;
        // All nine generators share one lambda body, so whichever one the dispatcher picks records
        // itself in calls.
        for (Generator g : {Generator::QVL0, Generator::QVT, Generator::QVL1, Generator::SQL, Generator::SQLT,
                            Generator::CustomPosture, Generator::CustomDiscomfort, Generator::CustomSystem,
                            Generator::CustomSystemNew}) {
            // g is captured by value so each lambda records its own generator; this is captured so
            // calls and stripEnabledDuringRun land on the fixture.
            services.generators[g] = [this, g, behaviour](frmPellaxis& e) {
                calls.append(g);
                // Taken while the generator runs; the table expects false whenever a generator
                // ran, and panelReport enabled again afterwards.
                stripEnabledDuringRun = e.panelReport->isEnabled();
                // With StatusReportName " Weekly" this reads "Building Weekly report..."; with an
                // empty name it reads "Building report...".
                QString busy = u"Building"_s + e.program().StatusReportName + u" report..."_s;
                e.ShowBusyMessage(busy);
                // Returns before touching the grid, so cell (1, 1) stays empty after the reset the
                // table loop does.
                if (behaviour == Behaviour::Failing)
                    return RunResult::failed(u"the history database is locked"_s);
                // A 4 by 2 grid is enough to hold cell (1, 1), the one cell the table reads back.
                e.viewerGrid().setMaxRows(4);
                e.viewerGrid().setMaxCols(2);
                e.viewerGrid().setText(1, 1, u"built"_s);
                return RunResult::ok();
            };
        }
    }

    // Generators in the order they ran; the table loop clears it before each case.
    QList<Generator> calls;
    // Starts true and is only read when a generator was called, so cases that run none cannot fail
    // on it.
    bool stripEnabledDuringRun = true;
};

// Reads the Window role of pnlReport's palette, which the table expects to follow the main tab:
// detailed, summary, group or additional colour.
QColor panelColour(const frmPellaxis& window)
{
    return window.pnlReport->palette().color(QPalette::Window);
}

} // namespace

TEST_F(ReportDispatch, ViewRunsTheGeneratorOfTheChosenTabs)
{
    const struct
    {
        const char* name;
        int tab, subTab;
        bool storage;   // optCustPaceStyle(0)
        bool dayChosen; // the day list holds an entry
        Behaviour behaviour;
        // nullopt means View must run no generator, as when no day is chosen or the generator is
        // absent.
        std::optional<Generator> called;
        QColor colour;
        QString messagePart; // empty: no message
        // 4 after every successful case; a refused or failed case keeps the main tab it started
        // on.
        int tabAfter;
    } cases[] = {
        {"alert detail", 0, 0, true, true, Behaviour::Ok, Generator::QVL0, DetailedColour, {}, 4},
        {"alert detail, no day", 0, 0, true, false, Behaviour::Ok, std::nullopt, DetailedColour,
         u"You have not selected any dates for your report."_s, 0},
        {"activity detail", 0, 1, true, true, Behaviour::Ok, Generator::QVT, DetailedColour, {}, 4},
        {"summary", 1, 0, true, true, Behaviour::Ok, Generator::QVL1, SummaryColour, {}, 4},
        {"summary, no day", 1, 0, true, false, Behaviour::Ok, std::nullopt, SummaryColour,
         u"You have not selected any dates"_s, 1},
        {"applications", 1, 1, true, false, Behaviour::Ok, std::nullopt, SummaryColour, {}, 4},
        {"group activity", 2, 0, true, false, Behaviour::Ok, Generator::SQL, GroupColour, {}, 4},
        {"time series", 2, 1, true, false, Behaviour::Ok, Generator::SQLT, GroupColour, {}, 4},
        {"posture", 3, 0, true, false, Behaviour::Ok, Generator::CustomPosture, AdditionalColour, {}, 4},
        {"discomfort",
         3,
         1,
         true,
         false,
         Behaviour::Ok,
         Generator::CustomDiscomfort,
         AdditionalColour,
         {},
         4},
        {"system storage",
         3,
         2,
         true,
         false,
         Behaviour::Ok,
         Generator::CustomSystem,
         AdditionalColour,
         {},
         4},
        {"system deployment",
         3,
         2,
         false,
         false,
         Behaviour::Ok,
         Generator::CustomSystemNew,
         AdditionalColour,
         {},
         4},
        {"failing group", 2, 0, true, false, Behaviour::Failing, Generator::SQL, GroupColour,
         u"The group activity report could not be built."_s + QChar(13) + u"the history database is locked"_s,
         2},
        {"absent summary", 1, 0, true, true, Behaviour::Absent, std::nullopt, SummaryColour,
         u"The log file summary analysis is not available yet."_s, 1},
    };
    // Every case reuses the one editor created here.
    ASSERT_NE(start(), nullptr);
    for (const auto& c : cases) {
        // Re-registered per case because the behaviour differs between rows of the table.
        registerGenerators(c.behaviour);
        calls.clear();
        prompter.clear();
        // Without the reset a "built" cell left by an earlier case would hide a failing generator
        // that wrote nothing.
        editor->viewerGrid().reset();
        // Indexed by the main tab so that c.subTab selects a page inside it.
        QTabWidget* pages[] = {editor->tabDetail, editor->tabSummary, editor->tabGroup, editor->tabCustom};
        editor->tabViewer->setCurrentIndex(c.tab);
        pages[c.tab]->setCurrentIndex(c.subTab);
        editor->optCustPaceStyle[c.storage ? 0 : 1]->setChecked(true);
        // The three day lists are filled or emptied together, so the day check gives the same
        // answer on every page.
        for (int list : {0, 2, 3}) {
            editor->listLogs[list]->clear();
            if (c.dayChosen)
                editor->listLogs[list]->addItem(u"01-03-12 Monday" + QString(40, u' ') + u"071");
        }
        // The generator runs inside this call, so calls and stripEnabledDuringRun are filled when
        // it returns.
        const RunResult result = editor->cmdView_Click();
        EXPECT_EQ(result.succeeded(), c.messagePart.isEmpty()) << c.name;
        // Only the first call is compared; an empty list reads as nullopt, matching cases where no
        // generator should run.
        EXPECT_EQ(calls.isEmpty() ? std::nullopt : std::optional<Generator>(calls.first()), c.called)
            << c.name;
        EXPECT_EQ(panelColour(*editor), c.colour) << c.name;
        EXPECT_EQ(editor->tabViewer->currentIndex(), c.tabAfter) << c.name;
        if (c.messagePart.isEmpty()) {
            EXPECT_TRUE(prompter.messages().isEmpty()) << c.name;
        } else {
            // Exactly one message: a refusal or failure must not be followed by a second prompt.
            ASSERT_EQ(prompter.messageTexts().size(), 1) << c.name;
            EXPECT_TRUE(prompter.messageTexts().at(0).contains(c.messagePart))
                << c.name << ": " << prompter.messageTexts().at(0).toStdString();
            EXPECT_EQ(prompter.messages().at(0).title, u"Pellaxis"_s);
        }
        if (c.called) {
            // The strip is disabled during a build, whether the generator then fails or not.
            EXPECT_FALSE(stripEnabledDuringRun) << c.name;
            // Ok leaves "built"; Failing leaves the cell empty, because the grid was reset before
            // the case.
            EXPECT_EQ(editor->viewerGrid().text(1, 1), c.behaviour == Behaviour::Ok ? u"built"_s : QString())
                << c.name;
        }
        // After every case, refused or failed ones included, the strip is enabled, the wait window
        // is gone, no override cursor remains and the editor stays visible.
        EXPECT_TRUE(editor->panelReport->isEnabled()) << c.name;
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr) << c.name;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.name;
        EXPECT_TRUE(editor->isVisible()) << c.name;
    }
}

TEST_F(ReportDispatch, StepOneHoursAreCheckedOnTheAlertDetailPageOnly)
{
    // Registered so a View that got past the hour check would show up in calls.
    registerGenerators(Behaviour::Ok);
    ASSERT_NE(start(), nullptr);
    editor->listLogs[0]->addItem(u"day"_s);
    editor->listLogs[3]->addItem(u"day"_s);
    editor->listTimeRange[0]->setCurrentRow(8); // 8 am
    editor->listTimeRange[1]->setCurrentRow(7); // 8 am
    // Equal From and To hours are refused with a critical message before any generator runs.
    editor->cmdView_Click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().at(0).startsWith(u"In Step 1, the 'From' time is equal"_s));
    EXPECT_EQ(prompter.messages().at(0).kind, qv::PromptKind::Critical);
    // A From hour later than the To hour is refused with the second, differently worded message.
    editor->listTimeRange[0]->setCurrentRow(10);
    editor->listTimeRange[1]->setCurrentRow(8); // 9 am
    editor->cmdView_Click();
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messageTexts().at(1).startsWith(u"In Step 1, the 'From' time is later"_s));
    // Neither refused View reached a generator.
    EXPECT_TRUE(calls.isEmpty());

    // The activity page does not look at the hours.
    editor->tabDetail->setCurrentIndex(1);
    // The same reversed rows in the activity page's own time lists pass, and its generator runs.
    editor->listTimeRange[2]->setCurrentRow(10);
    editor->listTimeRange[3]->setCurrentRow(8);
    EXPECT_TRUE(editor->cmdView_Click().succeeded());
    EXPECT_EQ(calls, QList<Generator>{Generator::QVT});
}

TEST_F(ReportDispatch, ViewOnTheFinishedReportSwitchesGridAndGraph)
{
    registerGenerators(Behaviour::Ok);
    ASSERT_NE(start(), nullptr);
    // Graphs are switched on; the last part of this test shows that with them off View does not
    // switch to the graph.
    editor->options().chksummary[2]->setChecked(true);
    editor->tabViewer->setCurrentIndex(2);
    // From the group page View builds the report, moves to the viewer tab and shows the grid,
    // offering "&Graph".
    editor->cmdView_Click();
    EXPECT_EQ(editor->tabViewer->currentIndex(), 4);
    EXPECT_FALSE(editor->chartVisible());
    EXPECT_EQ(editor->cmdView[0]->text(), u"&Graph"_s);
    // Pressed on the viewer, View builds nothing and brings the graph to the front, the caption
    // now offering "&Report".
    editor->cmdView_Click();
    EXPECT_TRUE(editor->chartVisible());
    EXPECT_EQ(editor->cmdView[0]->text(), u"&Report"_s);
    // A refresh keeps a group report's graph in front.
    editor->RefreshStepControls();
    EXPECT_TRUE(editor->chartVisible());

    // After a report from the summary page View on the viewer does nothing and reads "&View".
    editor->tabViewer->setCurrentIndex(1);
    // A day is chosen so the summary report passes the day check and is built.
    editor->listLogs[2]->addItem(u"day"_s);
    editor->cmdView_Click();
    EXPECT_EQ(editor->cmdView[0]->text(), u"&View"_s);
    // With no graph for a summary report, this View neither shows a chart nor builds anything.
    editor->cmdView_Click();
    EXPECT_FALSE(editor->chartVisible());
    // Only the two reports from the group and summary pages were built; the presses on the viewer
    // built nothing.
    EXPECT_EQ(calls, (QList<Generator>{Generator::SQL, Generator::QVL1}));

    // With graphs off the viewer keeps the grid and the caption.
    editor->options().chksummary[2]->setChecked(false);
    editor->tabViewer->setCurrentIndex(2);
    // Builds the group report again with graphs off; the View that follows changes neither the
    // display nor the caption.
    editor->cmdView_Click();
    const QString caption = editor->cmdView[0]->text();
    editor->cmdView_Click();
    EXPECT_FALSE(editor->chartVisible());
    EXPECT_EQ(editor->cmdView[0]->text(), caption);
}

TEST_F(ReportDispatch, AReportForTheManagerLeavesTheEditorHidden)
{
    registerGenerators(Behaviour::Ok);
    // A manager present makes the editor start hidden.
    RecordingManager manager(state);
    services.manager = &manager;
    ASSERT_NE(start(), nullptr);
    ASSERT_FALSE(editor->isVisible());
    editor->tabViewer->setCurrentIndex(2);
    // A non-empty StatusReportName marks a run started for the manager; ExecuteReport builds it
    // without showing the editor.
    state.StatusReportName = u" Weekly"_s;
    EXPECT_TRUE(editor->ExecuteReport().succeeded());
    EXPECT_FALSE(editor->isVisible());
    // Once the name is cleared, an interactive View shows the editor.
    state.StatusReportName.clear();
    editor->tabViewer->setCurrentIndex(2);
    EXPECT_TRUE(editor->cmdView_Click().succeeded());
    EXPECT_TRUE(editor->isVisible());
}
