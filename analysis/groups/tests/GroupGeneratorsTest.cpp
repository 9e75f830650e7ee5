/*
 * Drives the group report generators through the editor's View and Print commands on a
 * ShellNetwork with the shipped dictionary, the group Pair of users 1 and 2, and three work-minute
 * rows. SetUp registers the definition-grid setup with the group date choices and the SQL and SQLT
 * generators before starting the editor. Each test fills a definition grid and the Options page,
 * selects viewer tab 2 and a group sub-tab (0 activity, 1 time series), then calls cmdView_Click.
 * It reads the viewer grid, the graph, the prompter's messages and the files written. The last
 * test runs RunGroupBuild alone with a builder that records its thread.
 */
#include "groups/GroupGenerators.h"

#include "common/files/ReadBounds.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/report/tests/Screenshots.h"
#include "shell/DefinitionGrid.h"
#include "shell/DefinitionGrids.h"
#include "shell/frmOptions.h"
#include "shell/tests/ShellFixture.h"
#include "tests/support/DatabaseWriteFault.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HistoryRows.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/RefusedFiles.h"
#include "common/Strings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis::testing {

namespace {

// The editor on a network with history rows for users 1 and 2 (group "Pair"), the shipped
// dictionary and the group generators registered.
class GroupGeneratorsTest : public ShellNetwork
{
protected:
    void SetUp() override
    {
        ShellNetwork::SetUp();
        // The shipped dictionary goes into the program folder, where the editor's data-item
        // choices are read from.
        ASSERT_TRUE(QFile::copy(QStringLiteral(GROUPS_DATA_DIR "/PELLAXIS.DIR"),
                                network->programDir() + u"PELLAXIS.DIR"_s));
        ASSERT_TRUE(network->writeGroup(u"Pair"_s, {1, 2}).ok());
        // Removing the database first leaves only the three rows below: user 1 has 100 on 1 March
        // and 50 on 2 March, user 2 has 30 on 2 March, giving a Pair total of 180.
        QFile::remove(network->netDir() + u"TALYDATA.MDB"_s);
        ASSERT_TRUE(qv::writeHistoryRows(network->netDir(), {{1, 20240301, 0, {{u"Key_Work_Mins"_s, 100}}},
                                                             {1, 20240302, 0, {{u"Key_Work_Mins"_s, 50}}},
                                                             {2, 20240302, 0, {{u"Key_Work_Mins"_s, 30}}}})
                        .ok());
        services.setUpDefinitionGrids = [](frmPellaxis& e) {
            SetUpDefinitionGrids(e);
            LoadGroupDateChoices(e);
        };
        services.generators[Generator::SQL] = GenerateReportSQL;
        services.generators[Generator::SQLT] = GenerateReportSQLT;
        ASSERT_NE(start(), nullptr);
    }

    static int rowOf(const qv::ReportGrid& grid, int col, const QString& text)
    {
        // Rows are 1-based; the first row whose text in col matches is returned, or -1 when none
        // does.
        for (int row = 1; row <= grid.maxRows(); ++row) {
            if (grid.text(col, row) == text)
                return row;
        }
        return -1;
    }

    // Column 1 of a grid over "Keyboard Work Minutes" from the first to the last database day.
    void defineWorkMinutes(DefinitionGrid& grid)
    {
        // Index 0 of the choices is not this item, so a found item is always above 0.
        const int item = int(grid.choices(DefinitionGrid::DataItemRow).indexOf(u"Keyboard Work Minutes"_s));
        ASSERT_GT(item, 0);
        grid.userPick(1, DefinitionGrid::DataItemRow, item);
        // The date choices come from the database's days, so they hold exactly the two days
        // written in SetUp; picks 0 and 1 span both.
        ASSERT_EQ(grid.choices(DefinitionGrid::DateFromRow), (QStringList{u"24-03-01"_s, u"24-03-02"_s}));
        grid.userPick(1, DefinitionGrid::DateFromRow, 0);
        grid.userPick(1, DefinitionGrid::DateToRow, 1);
    }
};

TEST_F(GroupGeneratorsTest, ActivityReportThroughViewWritesTheResultGroupAndListsIt)
{
    defineWorkMinutes(editor->definitionGrids().dataGrid());
    DefinitionGrid& grid = editor->definitionGrids().dataGrid();
    grid.setText(1, DefinitionGrid::TotalsRow, u"Yes"_s);
    // A day-total column with a From hour: built without it, and named.
    grid.userPick(1, DefinitionGrid::TimeFromRow, 9);
    editor->listGroup[1]->addItem(u"Pair"_s);
    editor->options().txtResultGroup->setText(u"Survivors"_s);
    editor->options().chksummary[0]->setChecked(true);
    editor->options().chksummary[2]->setChecked(true);
    editor->options().optUniverse[0]->setChecked(true);
    editor->tabViewer->setCurrentIndex(2);
    editor->tabGroup->setCurrentIndex(0);

    const RunResult result = editor->cmdView_Click();
    ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
    const qv::ReportGrid& viewer = editor->viewerGrid();
    EXPECT_EQ(viewer.text(2, 1), u"Group Activity Analysis Report"_s);
    const int totals = rowOf(viewer, 3, u"Totals:"_s);
    const int heading = rowOf(viewer, 2, u"Group: Pair"_s);
    EXPECT_EQ(viewer.text(2, heading + 1), u"Anderson, Mary"_s);
    EXPECT_EQ(viewer.text(2, heading + 2), u"Baker, Thomas"_s);
    EXPECT_EQ(totals, heading + 3);
    // 100 + 50 + 30 = 180 work minutes.
    EXPECT_EQ(viewer.text(4, totals), u"180"_s);
    EXPECT_EQ(viewer.activeRow(), 4);
    EXPECT_EQ(editor->viewerGraph().value(1, 1), 180.0);
    // The result group is listed at once and the name is emptied.
    EXPECT_TRUE(editor->options().txtResultGroup->text().isEmpty());
    EXPECT_FALSE(editor->listGroup[0]->findItems(u"Survivors"_s, Qt::MatchExactly).isEmpty());
    editor->resize(1100, 760);
    qv::test::saveScreenshot(editor->grab().toImage(), u"group-activity"_s);
    const QStringList messages = prompter.messageTexts();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"Column 1 reads day totals"_s)) << messages[0].toStdString();
}

// A result group that the disk cannot take: the message names the group's file and the system's
// reason, the engine's words only in its details; the group of that name stays as it was.
TEST_F(GroupGeneratorsTest, AResultGroupOnAFullDiskNamesTheFileAndTheSystemsReason)
{
    ASSERT_TRUE(network->writeGroup(u"Survivors"_s, {1}).ok());
    const QString group = network->netDir() + u"Survivors.GRP"_s;
    const auto bytes = [&group] {
        QFile file(group);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    defineWorkMinutes(editor->definitionGrids().dataGrid());
    editor->listGroup[1]->addItem(u"Pair"_s);
    editor->options().txtResultGroup->setText(u"Survivors"_s);
    editor->options().optUniverse[0]->setChecked(true);
    editor->tabViewer->setCurrentIndex(2);
    editor->tabGroup->setCurrentIndex(0);

    RunResult result;
    {
        // Only while this object lives, writes for Survivors fail with ENOSPC; failed() shows the
        // fault was hit at least once.
        const qv::test::DatabaseWriteFault full(qv::WriteStep::Write, ENOSPC, u"Survivors"_s);
        result = editor->cmdView_Click();
        EXPECT_GT(full.failed(), 0);
    }
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    ASSERT_EQ(prompter.messages().size(), 1);
    const qv::RecordedPrompt told = prompter.messages()[0];
    EXPECT_EQ(told.kind, qv::PromptKind::Critical);
    EXPECT_TRUE(told.text.endsWith(u"\rThe result group could not be written: Cannot write "_s + group +
                                   u": No space left on device"_s))
        << told.text.toStdString();
    for (const QString& engine : {u"database or disk is full"_s, u"Unable to fetch row"_s}) {
        EXPECT_FALSE(told.text.contains(engine)) << told.text.toStdString();
        EXPECT_TRUE(told.details.contains(engine)) << told.details.toStdString();
    }
    // The group file keeps its earlier bytes and the name stays in the field; a successful run
    // empties it.
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(editor->options().txtResultGroup->text(), u"Survivors"_s);
}

TEST_F(GroupGeneratorsTest, TimeSeriesThroughViewAndAFailureNamed)
{
    DefinitionGrid& grid = editor->definitionGrids().timeGrid();
    defineWorkMinutes(grid);
    grid.userPick(1, DefinitionGrid::HideOrGroupRow,
                  int(grid.choices(DefinitionGrid::HideOrGroupRow).indexOf(u"Pair"_s)));
    editor->tabViewer->setCurrentIndex(2);
    editor->tabGroup->setCurrentIndex(1);
    RunResult result = editor->cmdView_Click();
    ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
    const int first = rowOf(editor->viewerGrid(), 2, u"Period Number"_s) + 2;
    // The first period, 1 March, has user 1's 100; the second has 50 + 30 = 80.
    EXPECT_EQ(editor->viewerGrid().text(4, first), u"100"_s);
    EXPECT_EQ(editor->viewerGrid().text(4, first + 1), u"80"_s);
    editor->resize(1100, 760);
    qv::test::saveScreenshot(editor->grab().toImage(), u"group-time-series"_s);

    // With the group file gone, the same request fails and the message names the group in quotes.
    QFile::remove(network->netDir() + u"Pair.GRP"_s);
    editor->tabViewer->setCurrentIndex(2);
    editor->tabGroup->setCurrentIndex(1);
    result = editor->cmdView_Click();
    EXPECT_FALSE(result.succeeded());
    ASSERT_FALSE(prompter.messageTexts().isEmpty());
    EXPECT_TRUE(prompter.messageTexts().last().contains(u"\"Pair\""_s))
        << prompter.messageTexts().last().toStdString();
}

// A report built whole whose preview or graph settings cannot be saved (a folder or a link at
// the name) is shown on the Finished Report page, its result group written, and the user is told
// that the report is complete but its preview, named, was not saved.
TEST_F(GroupGeneratorsTest, AWholeReportWhosePreviewCannotBeSavedIsShownAndSaysSo)
{
    const struct
    {
        const char* name;
        int subTab; // 0 activity, 1 time series
        QString blocked;
        bool link;
    } cases[] = {
        {"activity, a folder at the preview", 0, u"Weekly.Rep"_s, false},
        {"activity, a link at the graph settings", 0, u"Weekly.gsp"_s, true},
        {"time series, a folder at the graph settings", 1, u"Weekly.gsp"_s, false},
        {"time series, a link at the preview", 1, u"Weekly.Rep"_s, true},
    };
    DefinitionGrid& time = editor->definitionGrids().timeGrid();
    defineWorkMinutes(editor->definitionGrids().dataGrid());
    defineWorkMinutes(time);
    time.userPick(1, DefinitionGrid::HideOrGroupRow, int(time.choices(DefinitionGrid::HideOrGroupRow).indexOf(u"Pair"_s)));
    editor->listGroup[1]->addItem(u"Pair"_s);
    editor->options().chksummary[0]->setChecked(true);
    editor->options().chksummary[2]->setChecked(true);
    editor->options().optUniverse[0]->setChecked(true);
    const QString samples = network->netDir() + u"Samples/"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Samples is emptied and recreated for each case, so only the one folder or link planted
        // below blocks a file.
        QDir(samples).removeRecursively();
        QDir().mkpath(samples);
        const QString blocked = samples + c.blocked;
        if (c.link) {
            ASSERT_TRUE(QFile::link(network->netDir() + u"elsewhere"_s, blocked));
        } else {
            ASSERT_TRUE(QDir().mkpath(blocked));
        }
        // A separate result group per sub-tab keeps the time-series case from meeting the activity
        // case's group.
        const QString resultGroup = u"Survivors%1"_s.arg(c.subTab);
        editor->options().txtResultGroup->setText(resultGroup);
        editor->program().ReportName = u"Weekly"_s;
        editor->tabViewer->setCurrentIndex(2);
        editor->tabGroup->setCurrentIndex(c.subTab);
        prompter.clear();

        const RunResult result = editor->cmdView_Click();
        // The report name is cleared straight after the run, so it is set only for that build.
        editor->program().ReportName.clear();
        expectShownWithPreviewNotSaved(result, blocked);
        EXPECT_EQ(editor->viewerGrid().text(2, 1), c.subTab == 0 ? u"Group Activity Analysis Report"_s
                                                                 : u"Group Time Series Analysis Report"_s);
        if (c.subTab == 0) {
            EXPECT_FALSE(editor->listGroup[0]->findItems(resultGroup, Qt::MatchExactly).isEmpty());
        }
    }
}

// A logo of gigabytes (a sparse file a workstation makes in a second) is refused by its size
// without being read: the report is built whole without it, and the refusal is shown with it.
TEST_F(GroupGeneratorsTest, ALogoOfGigabytesIsRefusedAtOnceAndTheReportBuiltWithoutIt)
{
    defineWorkMinutes(editor->definitionGrids().dataGrid());
    editor->definitionGrids().dataGrid().setText(1, DefinitionGrid::TotalsRow, u"Yes"_s);
    editor->listGroup[1]->addItem(u"Pair"_s);
    editor->options().chksummary[0]->setChecked(true);
    editor->options().chksummary[4]->setChecked(true);
    editor->options().optUniverse[0]->setChecked(true);
    const QString logo = network->netDir() + u"Logo.Bmp"_s;
    editor->program().LogoPath = logo;
    // gigabytes << 30 turns gigabytes into bytes; 3 and 12 give sizes past 32-bit range.
    for (const qint64 gigabytes : {3, 12}) {
        SCOPED_TRACE(gigabytes);
        editor->tabViewer->setCurrentIndex(2);
        editor->tabGroup->setCurrentIndex(0);
        qv::test::writeSparse(logo, gigabytes << 30);
        prompter.clear();
        const qint64 readBefore = qv::bytesReadFromFiles();

        const RunResult result = editor->cmdView_Click();

        ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
        // Less than a megabyte read during the build shows that the logo's contents were not read.
        EXPECT_LT(qv::bytesReadFromFiles() - readBefore, qv::MegaByte);
        const qv::ReportGrid& viewer = editor->viewerGrid();
        EXPECT_TRUE(viewer.picture(2, 1).isNull());
        EXPECT_EQ(viewer.text(2, 2), u"Group Activity Analysis Report"_s);
        const int totals = rowOf(viewer, 3, u"Totals:"_s);
        ASSERT_GT(totals, 0);
        EXPECT_EQ(viewer.text(4, totals), u"180"_s);
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{qv::tooLargeText(logo, gigabytes << 30, qv::PictureBound) +
                              u"; it is not read. The report is shown without it."_s});
    }
    // A logo that is no file is said the same way (the file the account may not read is in the
    // table of every reader, FileBoundsTest).
    for (const qv::test::NotAFile& shape : qv::test::notFiles()) {
        // Shapes the account may not read are left out here.
        if (shape.unreadable)
            continue;
        SCOPED_TRACE(shape.name);
        editor->tabViewer->setCurrentIndex(2);
        editor->tabGroup->setCurrentIndex(0);
        const QString refusal = shape.plant(logo, true);
        prompter.clear();
        RunResult result;
        {
            // The deadline is held only while the build runs over the planted logo.
            const qv::test::PipeDeadline deadline({logo});
            result = editor->cmdView_Click();
        }
        ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
        EXPECT_TRUE(editor->viewerGrid().picture(2, 1).isNull());
        EXPECT_EQ(prompter.messageTexts(), QStringList{qv::thenSentence(refusal, u"The report is shown without it."_s)});
        qv::test::NotAFile::remove(logo);
    }
}

// A group report whose total has seven digits shows it whole, and its 6 columns print on one
// page at full size although the viewer's navy head block reaches its 23 columns.
TEST_F(GroupGeneratorsTest, ASevenDigitTotalShowsWholeAndSixColumnsPrintOnOnePage)
{
    QFile::remove(network->netDir() + u"TALYDATA.MDB"_s);
    const auto keys = [](int count) {
        return QList<QPair<QString, qint64>>{{u"Key_Work_Mins"_s, 60}, {u"Keystrokes"_s, count}};
    };
    // Keystrokes add to 1234567 + 1000000 + 122679 = 2357246, a seven-digit total.
    ASSERT_TRUE(qv::writeHistoryRows(network->netDir(), {{1, 20240301, 0, keys(1234567)},
                                                         {1, 20240302, 0, keys(1000000)},
                                                         {2, 20240302, 0, keys(122679)}})
                    .ok());
    DefinitionGrid& grid = editor->definitionGrids().dataGrid();
    defineWorkMinutes(grid);
    // Three columns of keystrokes: with the name columns the report has 6.
    for (int c = 1; c <= 3; ++c) {
        grid.userPick(c, DefinitionGrid::DataItemRow,
                      int(grid.choices(DefinitionGrid::DataItemRow).indexOf(u"Keystrokes"_s)));
        grid.userPick(c, DefinitionGrid::DateFromRow, 0);
        grid.userPick(c, DefinitionGrid::DateToRow, 1);
        grid.setText(c, DefinitionGrid::TotalsRow, u"Yes"_s);
    }
    editor->listGroup[1]->addItem(u"Pair"_s);
    editor->tabViewer->setCurrentIndex(2);
    editor->tabGroup->setCurrentIndex(0);
    const RunResult built = editor->cmdView_Click();
    ASSERT_TRUE(built.succeeded()) << built.error.toStdString();
    const qv::ReportGrid& viewer = editor->viewerGrid();
    const int totals = rowOf(viewer, 3, u"Totals:"_s);
    ASSERT_GT(totals, 0);
    for (int col = 4; col <= 6; ++col)
        EXPECT_EQ(viewer.text(col, totals).remove(u','), u"2357246"_s) << col;
    editor->resize(1100, 760);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    qv::test::saveScreenshot(editor->grab().toImage(), u"group-seven-digit-total"_s);

    const QString pdf = network->netDir() + u"group.pdf"_s;
    prompter.queuePrinter(true, pdf);
    ASSERT_TRUE(editor->cmdPrint_Click().succeeded());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A page object is "/Type /Page" followed by a newline, a carriage return or a space, which
    // leaves "/Type /Pages" uncounted; exactly one page is expected.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty())
        QFile::copy(pdf, folder + u"/group-six-columns.pdf"_s);
}

} // namespace

} // namespace pellaxis::testing

namespace pellaxis::testing {

namespace {

// Set by recordingBuilder on the thread that runs it, and read after RunGroupBuild returns.
QThread* builderThread = nullptr;

// Writes one cell, reports 50 then 100, and returns one warning, so the test can see each of these
// reach the caller.
GroupReportOutcome recordingBuilder(const GroupReportRequest&, qv::ReportGrid& grid, qv::ReportGraph&,
                                    const GroupProgress& progress)
{
    builderThread = QThread::currentThread();
    grid.setText(2, 1, u"built"_s);
    progress(50);
    progress(100);
    GroupReportOutcome outcome;
    outcome.warnings << u"named"_s;
    return outcome;
}

// The progress reaches the caller's thread, the latest at most every interval (the 50 that the 100
// follows at once may be left out), and the last one always.
TEST(GroupBuildRun, BuildsOnAWorkerAndReportsItsLatestProgressOnTheCallersThread)
{
    qv::ReportGrid grid;
    qv::ReportGraph graph;
    QList<int> seen;
    QList<QThread*> threads;
    const GroupReportOutcome outcome =
        RunGroupBuild(recordingBuilder, GroupReportRequest(), grid, graph, [&](int percent) {
            seen << percent;
            threads << QThread::currentThread();
        });
    EXPECT_NE(builderThread, QThread::currentThread());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(threads, QList<QThread*>(seen.size(), QThread::currentThread()));
    EXPECT_EQ(grid.text(2, 1), u"built"_s);
    EXPECT_EQ(outcome.warnings, QStringList{u"named"_s});
}

} // namespace

} // namespace pellaxis::testing
