/*
 * Tests the manager's analysis and batch operations end to end: each test saves analyses or
 * batches into the temporary network, starts the program and drives frmManager through
 * cmdOp_Click, double-clicks and the view button. Results are read from three places: the
 * prompter's recorded questions and messages, the fixture's list of built reports, and the files
 * left in NETDIR and Samples. Several tests return from the editor with sendPostedEvents and
 * cmdCancel_Click so that a freshly loaded manager takes part in the next case. Fault helpers
 * (write faults, file-size limits, links, permissions) make saves, previews and exports fail in a
 * known way, and the tests check that nothing earlier is left behind or replaced.
 */
#include "ManagerFixture.h"
#include "common/files/FileReplacement.h"
#include "common/HistoryDatabase.h"
#include "common/TextFile.h"
#include "common/report/GraphView.h"
#include "common/report/GridView.h"
#include "shell/ExportName.h"
#include "common/files/ReadBounds.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StaleTemporary.h"
#include "tests/support/TreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <cerrno>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

// Clears the selection first, so afterwards only the given rows are selected; each row must exist
// in the list.
void selectRows(QListWidget* list, std::initializer_list<int> rows)
{
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}

} // namespace

class ManagerOperations : public ManagerTest
{
protected:
    // Nothing of an operation stays set once it has ended.
    void expectGlobalsCleared()
    {
        // A View or Open unloads the manager, so BatchItemName is only checked while a window is
        // loaded; the state fields are checked either way.
        EXPECT_EQ(state.StatusReportName, QString());
        EXPECT_EQ(state.ReportName, QString());
        EXPECT_FALSE(state.BatchPrinting);
        EXPECT_FALSE(state.BatchExporting);
        if (manager()) {
            EXPECT_EQ(manager()->BatchItemName, QString());
        }
    }
};

TEST_F(ManagerOperations, ViewBuildsThroughTheEditorAndWritesThePreviews)
{
    saveGroupAnalysis(u"Weekly"_s);
    ASSERT_TRUE(start());
    // The double-click on the name field runs View, whose button the window hides.
    manager()->comboReports[0]->setText(u"Weekly"_s);
    manager()->comboReports_DblClick(0); // View, although its button is hidden
    EXPECT_EQ(built, QStringList{u"Weekly"_s});
    // A group activity analysis (tab 2, sub-tab 0) is built by the SQL generator.
    EXPECT_EQ(builtKinds, QList<Generator>{Generator::SQL});
    EXPECT_EQ(state.ReportTab, 2);
    EXPECT_EQ(state.ReportSubTab, 0);
    EXPECT_TRUE(editor->isVisible());
    // View lands on viewer tab 4, while Open lands on tab 2 without building anything.
    EXPECT_EQ(editor->tabViewer->currentIndex(), 4);
    EXPECT_EQ(editor->lblReportName->text(), u"Analysis: Weekly"_s);
    EXPECT_EQ(manager(), nullptr) << "the manager is unloaded";
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"Samples/Weekly.Rep"_s));
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"Samples/Weekly.gsp"_s));
    expectGlobalsCleared();
    EXPECT_EQ(state.LastAnalysisName[2][0], u"Weekly"_s);

    // Back from the editor the manager loads afresh and shows the new preview.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor->cmdCancel_Click();
    ASSERT_TRUE(manager());
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(manager()->comboReports[0]->text(), u"Weekly"_s);
    EXPECT_EQ(manager()->previewGrid().text(1, 2), u"Weekly"_s);
    EXPECT_FALSE(editor->isVisible());
}

// A view whose preview file cannot be replaced (a full disk) leaves no earlier run's preview
// under the analysis's name: the editor says so, and Analysis Samples shows "Sample not
// available..." for that view and this run's preview for the other.
TEST_F(ManagerOperations, APreviewThatCannotBeReplacedIsRemovedAndSamplesSaysNotAvailable)
{
    saveGroupAnalysis(u"Weekly"_s);
    const QString samples = network->netDir() + u"Samples/"_s;
    ASSERT_TRUE(start());
    const struct
    {
        const char* name;
        QString failing;
        bool gridShown;  // with the caption "Graph"
        bool graphShown; // with the caption "Report"
    } cases[] = {
        {"the report", u"Weekly.Rep"_s, false, true},
        {"the graph settings", u"Weekly.gsp"_s, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first puts an earlier run's grid and graph in Samples, so that the test can
        // see whether the failing file was replaced, removed or left alone.
        writeReportPreview(u"Weekly"_s); // an earlier run's: its first cell is the name
        qv::ReportGraph earlier;
        earlier.setTitle(u"earlier run"_s);
        ASSERT_TRUE(earlier.save(samples + u"Weekly.gsp"_s).ok());
        prompter.clear();
        manager()->comboReports[0]->setText(u"Weekly"_s);
        {
            // The fault is scoped: only this View's sync of the named file fails with ENOSPC, and
            // later writes work again.
            const qv::test::WriteFault full(qv::WriteStep::Sync, ENOSPC, c.failing);
            manager()->comboReports_DblClick(0); // View
        }
        ASSERT_FALSE(prompter.messageTexts().isEmpty());
        const QString told = prompter.messageTexts().last();
        EXPECT_TRUE(told.startsWith(u"The report is complete, but its preview could not be saved: "_s))
            << told.toStdString();
        EXPECT_TRUE(told.contains(samples + c.failing +
                                  u": No space left on device; the earlier preview was removed"_s))
            << told.toStdString();
        // The failing file is gone rather than left holding the earlier run's content.
        EXPECT_FALSE(QFileInfo::exists(samples + c.failing));

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        editor->cmdCancel_Click();
        ASSERT_TRUE(manager());
        frmManager& m = *manager();
        ASSERT_EQ(m.comboReports[0]->text(), u"Weekly"_s);
        // First the grid view is checked, then cmdView_Click switches to the graph view. Where the
        // Rep failed, the grid side shows the "Sample not available..." label; where the gsp
        // failed, the graph side does. The other side shows this run's content (title "Weekly",
        // not "earlier run").
        for (const bool gridView : {true, false}) {
            SCOPED_TRACE(gridView ? "grid view" : "graph view");
            if (!gridView)
                m.cmdView_Click();
            const bool shown = gridView ? c.gridShown : c.graphShown;
            EXPECT_EQ(m.Label16->isVisibleTo(m.pnlReport), !shown) << "Sample not available...";
            if (shown && gridView) {
                EXPECT_TRUE(m.spreadViewer->isVisibleTo(m.pnlReport));
                EXPECT_EQ(m.previewGrid().text(1, 1), u"Report"_s) << "this run's report";
            }
            if (shown && !gridView) {
                EXPECT_TRUE(m.Chart->isVisibleTo(m.pnlReport));
                EXPECT_EQ(m.previewGraph().title(), u"Weekly"_s) << "this run's graph";
            }
        }
        // Switches back, so the next case starts in the grid view.
        m.cmdView_Click();
    }
}

// Samples is written only as NETDIR's own folder: a link there (to NETDIR, where an analysis's own
// graph settings lie, to a user's folder, or elsewhere) is never written through. The report is
// shown all the same and the user is told the link and where it leads.
TEST_F(ManagerOperations, ASamplesFolderThatIsALinkIsNeverWrittenThrough)
{
    saveGroupAnalysis(u"Weekly"_s);
    const QString net = network->netDir();
    // A folder beside programDir, but still inside the tree that snapshotTree compares.
    const QString elsewhere = network->programDir() + u"../elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(net + u"QV000001.DIR"_s));
    // The analysis's own graph settings at the top of NETDIR: if Samples pointed at NETDIR, a
    // write of Samples/Weekly.gsp would land on this file.
    qv::writeFileBytes(net + u"Weekly.gsp"_s, "[Main]\r\nTitle=the analysis's own\r\n");
    ASSERT_TRUE(start());
    const struct
    {
        const char* name;
        QString target;
    } links[] = {{"NETDIR", net}, {"a user's folder", net + u"QV000001.DIR"_s}, {"a folder outside", elsewhere}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        // QFile::remove deletes a link itself and not its target; a real Samples folder left by
        // start() needs removeRecursively instead.
        if (QFileInfo(net + u"Samples"_s).isSymLink())
            QFile::remove(net + u"Samples"_s);
        else
            QDir(net + u"Samples"_s).removeRecursively();
        ASSERT_TRUE(QFile::link(link.target, net + u"Samples"_s));
        // The snapshot covers NETDIR, the user folder and the outside folder alike, so equality
        // afterwards shows nothing was written through any link.
        const auto before = qv::test::snapshotTree(network->programDir() + u".."_s);
        prompter.clear();
        manager()->comboReports[0]->setText(u"Weekly"_s);
        manager()->comboReports_DblClick(0); // View
        // The report is still built once per case, and built is cleared so the next link is
        // checked the same way.
        EXPECT_EQ(built, QStringList{u"Weekly"_s});
        built.clear();
        ASSERT_FALSE(prompter.messageTexts().isEmpty());
        const QString told = prompter.messageTexts().last();
        EXPECT_TRUE(told.startsWith(u"The report is complete, but its preview could not be saved: "_s + net +
                                    u"Samples is a link to "_s + QDir::cleanPath(link.target)))
            << told.toStdString();
        EXPECT_EQ(qv::test::snapshotTree(network->programDir() + u".."_s), before);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        editor->cmdCancel_Click();
        ASSERT_TRUE(manager());
    }
}

// The manager empties its names after each operation; the editor's printout is still named
// after the saved analysis last opened or viewed there, and a new analysis prints as Report.
TEST_F(ManagerOperations, PrintInTheEditorProposesThePdfOfTheAnalysisOpenedThere)
{
    saveGroupAnalysis(u"Weekly"_s);
    saveGroupAnalysis(u"Daily"_s);
    ASSERT_TRUE(start());
    // Cancels the printer dialog after recording the PDF it proposed, then returns to a fresh
    // manager so that the next case has a window to act on. An empty name means no prompt was
    // recorded.
    const auto proposedPdf = [this] {
        prompter.clear();
        prompter.queuePrinter(false); // cancelled: nothing is printed
        editor->cmdPrint_Click();
        EXPECT_EQ(prompter.prompts().size(), 1);
        const QString name = prompter.prompts().isEmpty()
                                 ? QString()
                                 : QFileInfo(prompter.prompts().last().printOptions.pdfFile).fileName();
        // Back to a manager loaded afresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        editor->cmdCancel_Click();
        return name;
    };
    const struct
    {
        const char* name;
        std::function<void(frmManager&)> operation;
        QString pdf;
    } cases[] = {
        {"View",
         [](frmManager& m) {
             m.comboReports[0]->setText(u"Weekly"_s);
             m.comboReports_DblClick(0);
         },
         u"Weekly.pdf"_s},
        {"Open",
         [](frmManager& m) {
             m.comboReports[0]->setText(u"Daily"_s);
             m.cmdOp_Click(1);
         },
         u"Daily.pdf"_s},
        {"New", [](frmManager& m) { m.cmdOp_Click(0); }, u"Report.pdf"_s},
    };
    // Only the New case pops the menu; it picks group activity.
    menuChoice = [](frmManager& m) { return m.mnuGroupActivity; };
    // The cases run in order, View then Open then New, each from the manager reloaded by the
    // previous proposedPdf. Each must print as the analysis it last brought into the editor, or as
    // Report for a new one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(manager());
        c.operation(*manager());
        expectGlobalsCleared();
        ASSERT_TRUE(editor->isVisible());
        EXPECT_EQ(proposedPdf(), c.pdf);
    }
}

TEST_F(ManagerOperations, RunsStopAtAnAnalysisThatCannotBeRead)
{
    saveGroupAnalysis(u"good"_s);
    ASSERT_TRUE(start());
    // Each file is written to fail in the one way its case is named after; the saved "good"
    // analysis is there so that the lists are not empty.
    writeFile(network->netDir() + u"newer.RPT"_s, "2\r\n2,0\r\n");
    writeFile(network->netDir() + u"cut.RPT"_s, "1\r\n2,0\r\n\"Office\"\r\n");
    writeFile(network->netDir() + u"locked.RPT"_s, "1\r\n2,0\r\n");
    writeFile(network->netDir() + u"nokind.RPT"_s, "1\r\n");
    writeFile(network->netDir() + u"strange.RPT"_s, "1\r\n9,9\r\n");
    // A 12 GiB file (12 << 30 = 12,884,901,888 bytes), above AnalysisFileBound, so the reader
    // refuses it by size.
    const QString huge = qv::test::writeSparse(network->netDir() + u"huge.RPT"_s, qint64(12) << 30);
    QFile::setPermissions(network->netDir() + u"locked.RPT"_s, QFileDevice::Permissions());
    // Removing every permission only blocks a user who is bound by file permissions; if the file
    // still opens, the locked case is skipped.
    const bool lockable = !QFile(network->netDir() + u"locked.RPT"_s).open(QIODevice::ReadOnly);
    const struct
    {
        const char* name;
        QString analysis;
        QString message; // start of the message
    } cases[] = {
        {"other version", u"newer"_s, u"This analysis was created with an older version.  Cannot load."_s},
        {"missing", u"gone"_s, u"gone cannot be found."_s},
        {"cut short", u"cut"_s, network->netDir()},
        {"no kind line", u"nokind"_s, u"nokind cannot be read."_s},
        {"unknown kind", u"strange"_s, u""_s},
        {"unreadable", u"locked"_s, u"locked cannot be read."_s},
        // The reader's own words: the file, its size and the bound.
        {"over its bound", u"huge"_s,
         u"huge cannot be read."_s + QChar(13) +
             qv::tooLargeText(huge, qint64(12) << 30, qv::AnalysisFileBound) + u"; it is not read."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.analysis == u"locked"_s && !lockable)
            continue; // running as a user who reads every file
        // Both operation indexes read the analysis, and both must stop in the same way with
        // exactly one plain message.
        for (int index : {1, 12}) {
            prompter.clear();
            built.clear();
            manager()->comboReports[0]->setText(c.analysis);
            manager()->cmdOp_Click(index);
            ASSERT_EQ(prompter.messages().size(), 1);
            EXPECT_TRUE(prompter.messages().at(0).text.startsWith(c.message))
                << prompter.messages().at(0).text.toStdString();
            EXPECT_EQ(prompter.messages().at(0).kind, qv::PromptKind::Plain);
            EXPECT_TRUE(built.isEmpty()) << "nothing is built from half-read controls";
            ASSERT_TRUE(manager()) << "the manager stays";
            EXPECT_FALSE(editor->isVisible());
            // A failed read leaves ReportTab and ReportSubTab at 0, which is how start() left
            // them.
            EXPECT_EQ(state.ReportTab, 0) << "the kind stays";
            EXPECT_EQ(state.ReportSubTab, 0);
        }
    }
    // Reloads the lists after the cases; the check that follows only needs a blank name.
    manager()->LoadBoxes();
    // An empty name is refused before anything is read.
    prompter.clear();
    // Blanks alone count as an empty name.
    manager()->comboReports[0]->setText(u"  "_s);
    manager()->cmdOp_Click(1);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"You have not selected an analysis."_s});
}

TEST_F(ManagerOperations, OpenHandsTheAnalysisToTheEditor)
{
    saveGroupAnalysis(u"Weekly"_s);
    ASSERT_TRUE(start());
    manager()->comboReports[0]->setText(u"Weekly"_s);
    manager()->cmdOp_Click(1);
    EXPECT_TRUE(built.isEmpty());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->tabViewer->currentIndex(), 2);
    EXPECT_EQ(editor->lblReportName->text(), u"Analysis: Weekly"_s);
    EXPECT_EQ(manager(), nullptr);
    expectGlobalsCleared();
}

TEST_F(ManagerOperations, NewOpensTheChosenKindOrNothing)
{
    ASSERT_TRUE(start());
    menuChoice = [](frmManager&) { return nullptr; };
    // With a nullptr menu choice the manager stays loaded and NewAnalysis stays false.
    manager()->cmdOp_Click(0);
    ASSERT_TRUE(manager()) << "a dismissed menu changes nothing";
    EXPECT_FALSE(manager()->NewAnalysis);
    EXPECT_FALSE(editor->isVisible());

    menuChoice = [](frmManager& m) { return m.mnuGroupTimeSeries; };
    // Choosing group time series sets tab 2, sub-tab 1 and an empty analysis name in the editor.
    manager()->cmdOp_Click(0);
    EXPECT_EQ(manager(), nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(state.ReportTab, 2);
    EXPECT_EQ(state.ReportSubTab, 1);
    EXPECT_EQ(editor->tabViewer->currentIndex(), 2);
    EXPECT_EQ(editor->tabGroup->currentIndex(), 1);
    EXPECT_EQ(editor->lblReportName->text(), u"Analysis: "_s);
}

TEST_F(ManagerOperations, SaveRefusesAndAsksBeforeReplacing)
{
    saveGroupAnalysis(u"Weekly"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    const QString file = network->netDir() + u"Weekly.RPT"_s;
    // The cases depend on their order. "existing, Yes" replaces the Weekly file made before
    // start(), and " Daily " is then saved as a new name. The file check below expects a file
    // exactly when the case writes one, or when the name is "Weekly", which already exists.
    const struct
    {
        const char* name;
        int tab, subTab;
        QString analysis;
        std::optional<int> answer;
        QStringList messages;
        bool written;
    } cases[] = {
        {"system usage",
         3,
         2,
         u"Weekly"_s,
         std::nullopt,
         {u"System usage reports cannot be saved."_s},
         false},
        {"empty", 2, 0, u"   "_s, std::nullopt, {u"You have not selected an analysis."_s}, false},
        {"blank inside",
         2,
         0,
         u"two words"_s,
         std::nullopt,
         {u"The analysis name should not have spaces in it.  Please remove the spaces and try again."_s},
         false},
        {"existing, No",
         2,
         0,
         u"Weekly"_s,
         qv::AnswerNo,
         {u"Weekly already exists.  Do you wish to overwrite?"_s},
         false},
        {"existing in another letter case, No",
         2,
         0,
         u"weekly"_s,
         qv::AnswerNo,
         {u"Weekly already exists.  Do you wish to overwrite?"_s},
         false},
        // A batch lists analyses by name in a windows-1252 file: a name it cannot hold is refused.
        {"outside windows-1252",
         2,
         0,
         u"\u65e5\u672c"_s,
         std::nullopt,
         {u"The name \"\u65e5\u672c\" cannot be used: it holds the character \"\u65e5\" (U+65E5), which a "
          u"batch file cannot hold."_s},
         false},
        {"existing, Yes",
         2,
         0,
         u"Weekly"_s,
         qv::AnswerYes,
         {u"Weekly already exists.  Do you wish to overwrite?"_s,
          u"Your group activity analysis was saved."_s},
         true},
        {"new, blanks around it",
         2,
         0,
         u" Daily "_s,
         std::nullopt,
         {u"Your group activity analysis was saved."_s},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        state.ReportTab = c.tab;
        state.ReportSubTab = c.subTab;
        m.comboReports[0]->setText(c.analysis);
        // An answer is queued only for the cases where the overwrite question is asked.
        if (c.answer)
            prompter.queueAnswer(*c.answer);
        // Index 11 is Save for the current tab and sub-tab.
        m.cmdOp_Click(11);
        EXPECT_EQ(prompter.messageTexts(), c.messages);
        for (const qv::RecordedPrompt& prompt : prompter.messages()) {
            EXPECT_EQ(prompt.kind, qv::PromptKind::Plain);
            EXPECT_EQ(prompt.title, u"Pellaxis"_s);
        }
        EXPECT_EQ(QFileInfo::exists(network->netDir() + c.analysis + u".RPT"_s),
                  c.written || c.analysis == u"Weekly"_s);
    }
    // The refused name left no graph settings file of its own.
    EXPECT_FALSE(QFileInfo::exists(network->netDir() + u"\u65e5\u672c.gsp"_s)) << "nothing written";
    EXPECT_NE(qv::readFileBytes(file, qv::AnalysisFileBound).value(), QByteArray()) << "replaced whole";
    // The new name joins both lists once.
    EXPECT_EQ(entries(m.comboReports[0]->list()), (QStringList{u" Daily "_s, u"Weekly"_s}));
    EXPECT_EQ(entries(m.listReports[1]), (QStringList{u" Daily "_s, u"Weekly"_s}));
    // Saving the same name again with Yes keeps the list at two entries: no duplicate is added.
    prompter.clear();
    prompter.queueAnswer(qv::AnswerYes);
    m.cmdOp_Click(11);
    EXPECT_EQ(entries(m.comboReports[0]->list()).size(), 2);
}

TEST_F(ManagerOperations, FailedSaveSaysWhatFailed)
{
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    state.ReportTab = 2;
    state.ReportSubTab = 0;
    // A folder in place of Blocked.RPT makes the write fail; the name with quotes fails in its own
    // way. Either way exactly one message is shown, and it is not the saved message.
    QDir().mkpath(network->netDir() + u"Blocked.RPT"_s); // a folder where the file should go
    for (const QString& name : {u"Blocked"_s, u"say\"hi\""_s}) {
        SCOPED_TRACE(name.toStdString());
        prompter.clear();
        m.comboReports[0]->setText(name);
        m.cmdOp_Click(11);
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_NE(prompter.messages().at(0).text, u"Your group activity analysis was saved."_s);
        // A failed save adds the name to neither list; no analyses exist, so the available list
        // stays empty.
        EXPECT_FALSE(m.comboReports[0]->contains(name));
        EXPECT_EQ(m.listReports[1]->count(), 0);
    }
}

TEST_F(ManagerOperations, SavesOntoAFullDiskLeaveTheOldFileAndSayWhy)
{
    saveDetailAnalysis(u"KeyboardAlerts"_s);
    ASSERT_TRUE(
        WriteBatchReport(network->netDir(), u"Monday"_s, {u"KeyboardAlerts"_s}, network->site()).ok());
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    state.ReportTab = 0;
    state.ReportSubTab = 0;
    m.comboReports[0]->setText(u"KeyboardAlerts"_s);
    m.comboReports[1]->setText(u"Monday"_s);
    // Batch contents for the batch Save, so that case has something to write.
    m.listReports[0]->addItems({u"KeyboardAlerts"_s, u"KeyboardAlerts"_s});
    const struct
    {
        const char* name;
        int operation;
        QString asked;
        QString file;
    } cases[] = {
        {"analysis", 11, u"KeyboardAlerts"_s, network->netDir() + u"KeyboardAlerts.RPT"_s},
        {"batch", 5, u"Monday"_s, network->netDir() + u"Monday.RPB"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes before the save, to compare with after the failed replacement.
        const QByteArray old = qv::readFileBytes(c.file, qv::AnalysisFileBound).value();
        prompter.clear();
        prompter.queueAnswer(qv::AnswerYes);
        // Every file may grow to a few bytes only, as on a full disk.
        const QString said = qv::test::runWithFileSizeLimit(8, [&] {
            m.cmdOp_Click(c.operation);
            return prompter.messageTexts().join(u'\n');
        });
        EXPECT_EQ(said, c.asked + u" already exists.  Do you wish to overwrite?\nCannot write "_s + c.file +
                            u": File too large"_s);
        EXPECT_EQ(qv::readFileBytes(c.file, qv::AnalysisFileBound).value(), old);
        // The failed replacement leaves no temporary file behind in NETDIR.
        EXPECT_EQ(qv::test::temporaryFilesIn(network->netDir()), QStringList());
    }
}

TEST_F(ManagerOperations, DeleteRemovesTheAnalysisWithItsPreviewsAndGraph)
{
    saveGroupAnalysis(u"Weekly"_s);
    saveGroupAnalysis(u"Other"_s);
    writeReportPreview(u"Weekly"_s);
    writeGraphPreview(u"Weekly"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    const QString net = network->netDir();
    // saveGroupAnalysis wrote graph settings beside the RPT; Delete must remove them too.
    ASSERT_TRUE(QFileInfo::exists(net + u"Weekly.gsp"_s)) << "the analysis's graph settings";
    m.comboReports[0]->setText(u"Weekly"_s);
    prompter.queueAnswer(qv::AnswerNo);
    // Index 15 deletes an analysis; after the No answer the file stays.
    m.cmdOp_Click(15);
    EXPECT_TRUE(QFileInfo::exists(net + u"Weekly.RPT"_s));
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Are you sure you wish to delete the Weekly report?"_s});

    prompter.queueAnswer(qv::AnswerYes);
    m.cmdOp_Click(15);
    for (const QString& gone :
         {u"Weekly.RPT"_s, u"Weekly.gsp"_s, u"Samples/Weekly.Rep"_s, u"Samples/Weekly.gsp"_s})
        EXPECT_FALSE(QFileInfo::exists(net + gone)) << gone.toStdString();
    EXPECT_TRUE(QFileInfo::exists(net + u"Other.RPT"_s));
    EXPECT_EQ(entries(m.comboReports[0]->list()), QStringList{u"Other"_s});
    EXPECT_EQ(entries(m.listReports[1]), QStringList{u"Other"_s});

    // A name without a file: asked, then nothing happens and nothing is said.
    prompter.clear();
    m.comboReports[0]->setText(u"gone"_s);
    prompter.queueAnswer(qv::AnswerYes);
    m.cmdOp_Click(15);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Are you sure you wish to delete the gone report?"_s});

    // A batch.
    ASSERT_TRUE(WriteBatchReport(net, u"Monday"_s, {u"Other"_s}, network->site()).ok());
    // Reloads the lists so the batch just written is offered in comboReports[1].
    m.LoadBoxes();
    m.comboReports[1]->setText(u"Monday"_s);
    prompter.clear();
    prompter.queueAnswer(qv::AnswerYes);
    // Index 16 deletes a batch; afterwards its file is gone and the combo is empty.
    m.cmdOp_Click(16);
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"Are you sure you wish to delete the Monday report batch?"_s});
    EXPECT_FALSE(QFileInfo::exists(net + u"Monday.RPB"_s));
    EXPECT_EQ(m.comboReports[1]->count(), 0);
}

TEST_F(ManagerOperations, BatchContentsAreEditedInTheList)
{
    for (const char* name : {"a", "b", "c"})
        saveDetailAnalysis(QString::fromLatin1(name));
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    QListWidget* available = m.listReports[1];
    QListWidget* contents = m.listReports[0];
    ASSERT_EQ(entries(available), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // The available list now reads a, B, b, c, so the rows below index into that order.
    available->insertItem(1, u"B"_s); // a name that differs only in letter case

    // Rows 0 and 3 are a and c; Add appends them.
    selectRows(available, {0, 3});
    m.cmdOp_Click(7); // Add
    EXPECT_EQ(entries(contents), (QStringList{u"a"_s, u"c"_s}));
    selectRows(available, {0, 1, 2});
    // Rows 0 to 2 are a, B and b. The duplicate check matches exact text only: a is skipped, while
    // B and b are both appended.
    m.cmdOp_Click(7); // "a" is there already; "B" and "b" are both kept
    EXPECT_EQ(entries(contents), (QStringList{u"a"_s, u"c"_s, u"B"_s, u"b"_s}));

    m.cmdOp_Click(9); // Clear All
    EXPECT_TRUE(entries(contents).isEmpty());
    selectRows(available, {1, 3});
    // Rows 1 and 3 are B and c; with no current entry they are appended, giving B, c.
    m.cmdOp_Click(6); // Insert into a list without a current entry appends
    EXPECT_EQ(entries(contents), (QStringList{u"B"_s, u"c"_s}));
    // Makes c current without selecting it, so Insert has a position to go before.
    contents->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    selectRows(available, {0, 2});
    // Rows 0 and 2 are a and b; both go before c in list order, giving B, a, b, c.
    m.cmdOp_Click(6); // before the current entry, in list order
    EXPECT_EQ(entries(contents), (QStringList{u"B"_s, u"a"_s, u"b"_s, u"c"_s}));

    // Rows 0 and 2 (B and b) are removed, leaving a, c.
    selectRows(contents, {0, 2});
    m.cmdOp_Click(8); // Remove
    EXPECT_EQ(entries(contents), (QStringList{u"a"_s, u"c"_s}));
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"b.RPT"_s)) << "only the list changes";
}

TEST_F(ManagerOperations, BatchNewOpenAndSave)
{
    saveDetailAnalysis(u"a"_s);
    saveDetailAnalysis(u"b"_s);
    ASSERT_TRUE(WriteBatchReport(network->netDir(), u"Monday"_s, {u"b"_s, u"a"_s}, network->site()).ok());
    writeFile(network->netDir() + u"newer.RPB"_s, "2\r\n0\r\n");
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    SimpleCombo* batch = m.comboReports[1];

    // Indexes 3, 4 and 5 are batch New, Open and Save; each refuses a blank name before anything
    // else.
    for (int index : {3, 4, 5}) {
        prompter.clear();
        batch->setText(u" "_s);
        m.cmdOp_Click(index);
        EXPECT_EQ(prompter.messageTexts(), QStringList{u"You have not selected an analysis."_s});
    }

    batch->setText(u"Monday"_s);
    // Open lists the entries in the file's order, b then a, not sorted.
    m.cmdOp_Click(4);
    EXPECT_EQ(entries(m.listReports[0]), (QStringList{u"b"_s, u"a"_s}));
    EXPECT_EQ(m.Label2[1]->text(), u"Contents of: Monday"_s);
    EXPECT_EQ(batch->text(), u"Monday"_s);

    // Another version leaves the contents as they were.
    prompter.clear();
    batch->setText(u"newer"_s);
    m.cmdOp_Click(4);
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"This analysis was created with an older version.  Cannot load."_s});
    EXPECT_EQ(entries(m.listReports[0]), (QStringList{u"b"_s, u"a"_s}));

    // New needs an existing batch's name, then empties contents and name.
    prompter.clear();
    batch->setText(u"nothing"_s);
    // New needs a batch that exists: an unknown name leaves the two entries, while Monday empties
    // the contents and the name.
    m.cmdOp_Click(3);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"File cannot be found."_s});
    EXPECT_EQ(entries(m.listReports[0]).size(), 2);
    batch->setText(u"Monday"_s);
    m.cmdOp_Click(3);
    EXPECT_TRUE(entries(m.listReports[0]).isEmpty());
    EXPECT_EQ(batch->text(), QString());
    EXPECT_EQ(m.Label2[1]->text(), u"Contents of: "_s);

    // Save: a new batch, then the overwrite question.
    prompter.clear();
    m.listReports[0]->addItems({u"a"_s});
    batch->setText(u"Tuesday"_s);
    // A new batch name is saved without a question and joins the combo.
    m.cmdOp_Click(5);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Your analysis batch was saved."_s});
    EXPECT_EQ(ReadBatchReport(network->netDir(), u"Tuesday"_s).value(), QStringList{u"a"_s});
    EXPECT_TRUE(batch->contains(u"Tuesday"_s));
    prompter.clear();
    m.listReports[0]->clear();
    // With No the old contents stay on disk; with Yes the empty list is written.
    prompter.queueAnswer(qv::AnswerNo);
    m.cmdOp_Click(5);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Tuesday already exists.  Do you wish to overwrite?"_s});
    EXPECT_EQ(ReadBatchReport(network->netDir(), u"Tuesday"_s).value(), QStringList{u"a"_s});
    prompter.queueAnswer(qv::AnswerYes);
    m.cmdOp_Click(5);
    EXPECT_EQ(qv::readFileBytes(network->netDir() + u"Tuesday.RPB"_s, qv::AnalysisFileBound).value(), QByteArray("1\r\n0\r\n"));
    expectGlobalsCleared();
}

TEST_F(ManagerOperations, BatchExportStopsAtAMissingAnalysis)
{
    saveGroupAnalysis(u"alpha"_s);
    saveGroupAnalysis(u"beta"_s);
    ASSERT_TRUE(WriteBatchReport(network->netDir(), u"Monday"_s,
                                 {u"alpha"_s, u"beta"_s, u"gone"_s, u"alpha"_s}, network->site())
                    .ok());
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    m.comboReports[1]->setText(u"Monday"_s);
    bool disabledDuringRun = false;
    QStringList busyTexts; // the busy window as each build starts
    // Replaces only the SQL generator so the test can watch the window while each build runs; it
    // then builds as usual.
    services.generators[Generator::SQL] = [this, &disabledDuringRun, &busyTexts](frmPellaxis& e) {
        disabledDuringRun = !manager()->SSIndexTab1->isEnabled() && manager()->batchRunning();
        busyTexts.append(qv::WaitMessageWindow() ? qv::WaitMessageWindow()->lblLoading->text() : QString());
        return build(Generator::SQL, e);
    };
    // Index 14 exports the batch. The run stops at "gone", so alpha and beta are built and the
    // second alpha never is.
    m.cmdOp_Click(14); // empty contents: the batch is loaded first
    EXPECT_EQ(m.Label2[1]->text(), u"Contents of: Monday"_s);
    EXPECT_EQ(built, (QStringList{u"alpha"_s, u"beta"_s}));
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_EQ(busyTexts, (QStringList{u"Exporting alpha report..."_s, u"Exporting beta report..."_s}));
    for (const char* name : {"alpha", "beta"}) {
        const qv::Expected<QByteArray> csv =
            qv::readFileBytes(network->netDir() + QString::fromLatin1(name) + u".CSV"_s, qv::ListFileBound);
        ASSERT_TRUE(csv.ok()) << name;
        // Each CSV is the fixture grid: the caption row, then the name with 12.
        EXPECT_EQ(csv.value(), "\"Report\",\"\"\r\n\"" + QByteArray(name) + "\",12\r\n");
    }
    // The missing analysis is reported first, then the summary lists only the exports written.
    EXPECT_EQ(prompter.messageTexts(),
              (QStringList{u"gone cannot be found."_s, u"The batch exported 2 reports into the folder "_s +
                                                           network->netDir() + u": alpha.CSV, beta.CSV."_s}));
    EXPECT_FALSE(QFileInfo::exists(network->netDir() + u"Samples/alpha.Rep"_s))
        << "a batch writes no preview";
    EXPECT_FALSE(editor->isVisible());
    ASSERT_TRUE(manager());
    // After the run the tab is enabled again and no busy window is left.
    EXPECT_TRUE(m.SSIndexTab1->isEnabled());
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    expectGlobalsCleared();
}

// Analyses named like the databases and a group file: their exports lie beside them, and an
// export name already taken by a database stops the batch there.
TEST_F(ManagerOperations, BatchExportLeavesTheDatabasesAlone)
{
    const QString net = network->netDir();
    // Analyses named like the site's databases and group file; each exports to its name plus
    // ".CSV", beside the original.
    for (const char* name : {"TALYDATA.MDB", "MASTER.MDB", "Office.GRP", "beta", "gamma"})
        saveGroupAnalysis(QString::fromLatin1(name));
    // Bytes starting with the SQLite file header, used both for TALYDATA.MDB and for the beta.CSV
    // that takes beta's export name.
    const QByteArray database = QByteArray("SQLite format 3") + '\0' + QByteArray(64, 'd');
    writeFile(net + u"TALYDATA.MDB"_s, database);
    writeFile(net + u"beta.CSV"_s, database);
    // The real MASTER.MDB and Office.GRP, read before the run to prove they are unchanged.
    const QByteArray master = qv::test::readBytes(net + u"MASTER.MDB"_s);
    const QByteArray group = qv::test::readBytes(net + u"Office.GRP"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    m.listReports[0]->addItems({u"TALYDATA.MDB"_s, u"MASTER.MDB"_s, u"Office.GRP"_s, u"beta"_s, u"gamma"_s});
    // The contents are filled in directly, so the export runs with no batch name.
    m.cmdOp_Click(14);

    EXPECT_EQ(qv::test::readBytes(net + u"TALYDATA.MDB"_s), database);
    EXPECT_EQ(qv::test::readBytes(net + u"MASTER.MDB"_s), master);
    EXPECT_EQ(qv::test::readBytes(net + u"Office.GRP"_s), group);
    EXPECT_EQ(qv::readFileBytes(net + u"beta.CSV"_s, qv::ListFileBound).value(), database);
    for (const char* written : {"TALYDATA.MDB.CSV", "MASTER.MDB.CSV", "Office.GRP.CSV"})
        EXPECT_TRUE(qv::readFileBytes(net + QString::fromLatin1(written), qv::ListFileBound).value().startsWith("\"Report\""))
            << written;
    // The export refuses beta.CSV because it holds a database, and the batch stops there, so gamma
    // is never exported.
    EXPECT_FALSE(QFileInfo::exists(net + u"gamma.CSV"_s)) << "the batch stopped at beta";
    const QStringList texts = prompter.messageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.at(0).startsWith(net + u"beta.CSV already exists and is a database"_s))
        << texts.at(0).toStdString();
    EXPECT_EQ(texts.at(1), u"The batch exported 3 reports into the folder "_s + net +
                               u": TALYDATA.MDB.CSV, MASTER.MDB.CSV, Office.GRP.CSV."_s);
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    expectGlobalsCleared();
}

// A name typed in another letter case than its file's: the questions and the batch export's
// summary name each file as it is on disk.
TEST_F(ManagerOperations, MessagesNameTheFilesAsTheyAreOnDisk)
{
    saveGroupAnalysis(u"DesignBreaks"_s);
    saveGroupAnalysis(u"KeyboardAlerts"_s);
    ASSERT_TRUE(WriteBatchReport(network->netDir(), u"Monday"_s, {u"DesignBreaks"_s}, network->site()).ok());
    // An earlier export under the on-disk name, which the lower-case item below must replace
    // rather than sit beside.
    writeFile(network->netDir() + u"KeyboardAlerts.CSV"_s, "\"an earlier export\"\r\n");
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    state.ReportTab = 2;
    state.ReportSubTab = 0;
    const struct
    {
        const char* name;
        int operation;
        int combo; // the name typed into comboReports(combo)
        QString typed;
        QString asked;
    } cases[] = {
        {"save an analysis", 11, 0, u"designbreaks"_s,
         u"DesignBreaks already exists.  Do you wish to overwrite?"_s},
        {"delete an analysis", 15, 0, u"designbreaks"_s,
         u"Are you sure you wish to delete the DesignBreaks report?"_s},
        {"save a batch", 5, 1, u"monday"_s, u"Monday already exists.  Do you wish to overwrite?"_s},
        {"delete a batch", 16, 1, u"monday"_s, u"Are you sure you wish to delete the Monday report batch?"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        m.comboReports[c.combo]->setText(c.typed);
        // Each question is answered No, so only its wording is checked and no file changes.
        prompter.queueAnswer(qv::AnswerNo);
        m.cmdOp_Click(c.operation);
        EXPECT_EQ(prompter.messageTexts(), QStringList{c.asked});
    }

    prompter.clear();
    m.listReports[0]->clear();
    m.listReports[0]->addItems({u"keyboardalerts"_s});
    m.cmdOp_Click(14);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"The batch exported 1 report into the folder "_s +
                                                   network->netDir() + u": KeyboardAlerts.CSV."_s});
    EXPECT_EQ(editor->lastExportPath(), network->netDir() + u"KeyboardAlerts.CSV"_s);
    EXPECT_TRUE(
        qv::readFileBytes(network->netDir() + u"KeyboardAlerts.CSV"_s, qv::ListFileBound).value().startsWith("\"Report\""));
    // QDir name filters match without regard to letter case unless CaseSensitive is given, so a
    // single entry shows that no second CSV was made in the typed case.
    EXPECT_EQ(QDir(network->netDir()).entryList({u"*.csv"_s}, QDir::Files),
              QStringList{u"KeyboardAlerts.CSV"_s});
}

TEST_F(ManagerOperations, BatchStopsAtTheFirstFailingItem)
{
    saveGroupAnalysis(u"alpha"_s);
    saveGroupAnalysis(u"beta"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    const struct
    {
        const char* name;
        QStringList contents;
        bool buildFails;
        bool exportBlocked; // alpha.CSV is a folder
        QString message;    // start of the one message shown
        QStringList built;
    } cases[] = {
        {"build fails",
         {u"alpha"_s, u"beta"_s},
         true,
         false,
         u"The report alpha could not be built."_s,
         {u"alpha"_s}},
        {"export name taken by a folder: refused before building",
         {u"alpha"_s, u"beta"_s},
         false,
         true,
         network->netDir() + u"alpha.CSV already exists and is a folder"_s,
         {}},
        {"item outside the network folder",
         {u"..\\..\\x"_s, u"alpha"_s},
         false,
         false,
         u"..\\..\\x cannot be read."_s,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        built.clear();
        // Set in every case, so the first case's failing builds do not carry into the next.
        failBuild = c.buildFails;
        if (c.exportBlocked)
            QDir().mkpath(network->netDir() + u"alpha.CSV"_s);
        m.listReports[0]->clear();
        m.listReports[0]->addItems(c.contents);
        m.cmdOp_Click(14);
        // The batch adds no summary or second message of its own once an item fails.
        ASSERT_EQ(prompter.messages().size(), 1) << "the editor's message alone";
        EXPECT_TRUE(prompter.messages().at(0).text.startsWith(c.message))
            << prompter.messages().at(0).text.toStdString();
        // A refused export name and an item outside NETDIR both stop the run before any build, so
        // built stays empty.
        EXPECT_EQ(built, c.built);
        EXPECT_FALSE(QFileInfo::exists(network->netDir() + u"beta.CSV"_s));
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
        expectGlobalsCleared();
        // Clears the folder of the blocked case so that later cases can export alpha.
        QDir(network->netDir() + u"alpha.CSV"_s).removeRecursively();
    }
}

// A later item's PDF, named after the first, may not replace a file of the site either (here a link
// to the history database has its name): the batch stops there.
TEST_F(ManagerOperations, BatchPrintToFilesStopsAtAFileOfTheSite)
{
    for (const char* name : {"alpha", "beta", "gamma"})
        saveGroupAnalysis(QString::fromLatin1(name));
    const QString history = network->netDir() + u"TALYDATA.MDB"_s;
    // The network's history database is replaced by one that CreateHistoryDatabase makes, whose
    // bytes are kept to prove it unchanged.
    ASSERT_TRUE(QFile::remove(history));
    ASSERT_TRUE(qv::CreateHistoryDatabase(history).ok());
    const QByteArray database = qv::test::readBytes(history);
    // The PDF name the second item would get, taken by a link to the history database.
    ASSERT_TRUE(QFile::link(history, root() + u"batch-beta.pdf"_s));
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    m.listReports[0]->addItems({u"alpha"_s, u"beta"_s, u"gamma"_s});
    // The one printer prompt is accepted with batch.pdf; later items are named batch-<item>.pdf
    // beside it.
    prompter.queuePrinter(true, root() + u"batch.pdf"_s);
    m.cmdOp_Click(10);
    // Only alpha is built: beta's file is refused before its build, and gamma never runs.
    EXPECT_EQ(built, (QStringList{u"alpha"_s}));
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{root() + u"batch-beta.pdf is the site's history database; choose another name."_s});
    EXPECT_EQ(qv::test::readBytes(history), database);
    // The link is left as it was, not replaced by a PDF.
    EXPECT_TRUE(QFileInfo(root() + u"batch-beta.pdf"_s).isSymLink());
    EXPECT_GT(QFileInfo(root() + u"batch.pdf"_s).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(root() + u"batch-gamma.pdf"_s));
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    expectGlobalsCleared();
}

TEST_F(ManagerOperations, BatchPrintAsksForThePrinterOnce)
{
    for (const char* name : {"alpha", "beta", "gamma"})
        saveGroupAnalysis(QString::fromLatin1(name));
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    m.listReports[0]->addItems({u"alpha"_s, u"beta"_s, u"gamma"_s});
    QStringList busyTexts; // the busy window as each build starts: none over the printer dialog
    services.generators[Generator::SQL] = [this, &busyTexts](frmPellaxis& e) {
        busyTexts.append(qv::WaitMessageWindow() ? qv::WaitMessageWindow()->lblLoading->text() : QString());
        return build(Generator::SQL, e);
    };
    const QString pdf = root() + u"batch.pdf"_s;
    prompter.queuePrinter(true, pdf);
    m.cmdOp_Click(10);
    EXPECT_EQ(built, (QStringList{u"alpha"_s, u"beta"_s, u"gamma"_s}));
    int printerDialogs = 0;
    for (const qv::RecordedPrompt& prompt : prompter.prompts())
        printerDialogs += prompt.type == qv::RecordedPrompt::Type::Printer ? 1 : 0;
    EXPECT_EQ(printerDialogs, 1);
    // The first build runs with no busy window; beta and gamma each get one with their own text.
    EXPECT_EQ(busyTexts,
              (QStringList{QString(), u"Printing beta report..."_s, u"Printing gamma report..."_s}));
    EXPECT_TRUE(prompter.messages().isEmpty());
    // The first PDF takes the chosen name and each later one adds its item's name; each must be
    // non-empty.
    for (const QString& file : QStringList{pdf, root() + u"batch-beta.pdf"_s, root() + u"batch-gamma.pdf"_s})
        EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
    expectGlobalsCleared();

    // Cancel in the printer dialog ends the batch.
    built.clear();
    // A cancelled printer dialog ends the batch before any build and shows no message.
    prompter.queuePrinter(false);
    m.cmdOp_Click(10);
    EXPECT_TRUE(built.isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty());
    expectGlobalsCleared();
}
