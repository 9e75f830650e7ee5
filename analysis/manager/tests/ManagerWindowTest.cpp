/*
 * Tests of the analysis manager window, run through the ManagerTest fixture. Each test first lays
 * out files in network->netDir() with touch or the preview writers, then calls start() and reads
 * the manager() window. It drives the window's controls and handlers directly (comboReports,
 * cmdNav_Click, cmdView_Click, cmdExport_Click, cmdPrint_Click) and checks the widgets' text,
 * visibility and enabled state. The prompter fixture answers dialogs from queues filled beforehand
 * (paths, answers, printers) and records every prompt and message for later checks. Tests that
 * need a fresh load rebuild host, point services.manager at it and re-hook program end before
 * calling start() again.
 */
#include "ManagerFixture.h"
#include "common/RestoreMarker.h"
#include "common/TextFile.h"
#include "common/report/GraphView.h"
#include "common/report/GridView.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/ReportPictures.h"
#include "tests/support/SiteFiles.h"
#include "tests/support/StaleTemporary.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPdfWriter>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

// Creates or replaces the file at path with the given bytes; the default is a single "x". This is
// enough for listing tests, which look only at names. Because ASSERT_TRUE sits in a void helper, a
// failed open returns from touch alone: the calling test records the failure, with the path, and
// then keeps running.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    // WriteOnly truncates an existing file, so touching a path twice leaves only the second
    // content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

TEST_F(ManagerTest, StartUpShowsTheManagerAndHidesTheEditor)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(manager());
    EXPECT_TRUE(manager()->isVisible());
    EXPECT_FALSE(editor->isVisible());
    // New (cmdOp[0]) is expected enabled right after start, even though no analysis or batch has
    // been named yet.
    EXPECT_TRUE(manager()->cmdOp[0]->isEnabled()) << "the editor enables New";
    EXPECT_FALSE(state.KeepBusyMessage);
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    // Only the system-usage steps of the additional page stay; the New menu offers them.
    for (int frame = 13; frame <= 29; ++frame) {
        if (frame != 14) {
            EXPECT_EQ(!editor->frameStep[frame]->isHidden(), frame >= 22 && frame <= 25) << frame;
        }
    }
    EXPECT_EQ(editor->tabCustom->currentIndex(), 2);
    EXPECT_EQ(editor->tabCustom->tabText(2), u"System Usage"_s);
    EXPECT_TRUE(manager()->mnuCustomPacing->isVisible());
    // View, cmdOp[13] and cmdOp[2] are all expected hidden on start, while the custom pacing menu
    // is visible.
    EXPECT_FALSE(manager()->cmdOp[12]->isVisible()) << "View is reached by double-click only";
    EXPECT_FALSE(manager()->cmdOp[13]->isVisible());
    EXPECT_FALSE(manager()->cmdOp[2]->isVisible());
}

TEST_F(ManagerTest, CaptionCarriesTheHistoryStamp)
{
    // Each case states what UPDATED.DAT holds, or nullopt for no file, and the caption expected
    // after a fresh load.
    const struct
    {
        const char* name;
        std::optional<QByteArray> file; // UPDATED.DAT, none when absent
        QString caption;
    } cases[] = {
        {"no file", std::nullopt, u"Morlaine Analyzer"_s},
        {"stamp", QByteArray("\"        DB Updated Last: 12-05-2026 10:15\"\r\n"),
         u"Morlaine Analyzer        DB Updated Last: 12-05-2026 10:15"_s},
        {"empty file", QByteArray(""), u"Morlaine Analyzer"_s},
        {"unclosed quote", QByteArray("\"        DB Updated"), u"Morlaine Analyzer"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed first so that a case without a file never sees the previous case's
        // stamp.
        QFile::remove(network->netDir() + u"UPDATED.DAT"_s);
        if (c.file)
            touch(network->netDir() + u"UPDATED.DAT"_s, *c.file);
        // A new host and a cleared editor make start() load a new manager window, which reads
        // UPDATED.DAT again. services.manager must follow the new host, and the load hook is set
        // again so that managerEnds still counts program ends.
        host = std::make_unique<ManagerHost>(context, state);
        services.manager = host.get();
        host->setOnLoad([this](frmManager& w) { w.setProgramEnd([this] { ++managerEnds; }); });
        editor.reset();
        ASSERT_TRUE(start());
        EXPECT_EQ(manager()->windowTitle(), c.caption);
    }
}

TEST_F(ManagerTest, ListsAnalysesAndBatchesWithoutRegardToCase)
{
    // Extensions are matched in any letter case, and names are sorted without regard to case.
    // "notes.txt" and the bare "RPT", which has no dot, are left out. ".hidden.RPT" is kept and
    // sorts first as ".hidden".
    for (const char* file :
         {"beta.RPT", "Alpha.rpt", "gamma.Rpt", ".hidden.RPT", "notes.txt", "RPT", "Weekly.rpb", "daily.RPB"})
        touch(network->netDir() + QString::fromLatin1(file));
    // A directory named like an analysis must not be listed; "folder" is absent from the expected
    // list.
    QDir().mkpath(network->netDir() + u"folder.RPT"_s);
    ASSERT_TRUE(start());
    const QStringList analyses = {u".hidden"_s, u"Alpha"_s, u"beta"_s, u"gamma"_s};
    // The analysis combo and the second report list must hold the same names. The .RPB files fill
    // the batch combo instead.
    EXPECT_EQ(entries(manager()->comboReports[0]), analyses);
    EXPECT_EQ(entries(manager()->listReports[1]), analyses);
    EXPECT_EQ(entries(manager()->comboReports[1]), (QStringList{u"daily"_s, u"Weekly"_s}));
    // The first analysis is chosen; the batch name starts empty.
    EXPECT_EQ(manager()->comboReports[0]->text(), u".hidden"_s);
    EXPECT_EQ(manager()->comboReports[0]->listIndex(), 0);
    EXPECT_EQ(manager()->lblReportName->text(), u"Analysis: .hidden"_s);
    EXPECT_EQ(manager()->comboReports[1]->text(), QString());
}

TEST_F(ManagerTest, CleanControlsWordsBothFields)
{
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    // Labels that describe each action on the analysis, in the order that the expected lists below
    // use.
    const auto analysisLabels = [&] {
        return QStringList{m.Label4->text(), m.Label7->text(), m.Label8->text(),
                           m.Label5->text(), m.Label6->text(), m.Label17->text()};
    };
    const auto batchLabels = [&] {
        return QStringList{m.Label12->text(), m.Label13->text(), m.Label14->text(), m.Label15->text(),
                           m.Label18->text()};
    };
    // Returns the enabled state of each cmdOp index in the order given, so one list comparison
    // checks all eleven buttons.
    const auto enabled = [&](std::initializer_list<int> ops) {
        QList<bool> states;
        for (int i : ops)
            states.append(m.cmdOp[i]->isEnabled());
        return states;
    };
    // An empty network: nothing is named.
    EXPECT_EQ(analysisLabels(),
              (QStringList{u"Edit an analysis."_s, u"View an analysis."_s, u"Print an analysis."_s,
                           u"Export an analysis."_s, u"Save an analysis."_s, u"Delete an analysis."_s}));
    EXPECT_EQ(batchLabels(), (QStringList{u"Open an analysis batch."_s, u"Save an analysis batch."_s,
                                          u"Print analyses in a batch."_s, u"Export analyses in a batch."_s,
                                          u"Delete an analysis batch."_s}));
    // With nothing named, every one of the eleven actions that needs a name is disabled.
    EXPECT_EQ(enabled({1, 12, 13, 2, 11, 15, 4, 5, 10, 14, 16}), QList<bool>(11, false));
    EXPECT_EQ(m.lblReportName->text(), u"Analysis: "_s);
    EXPECT_TRUE(m.Label16->isVisibleTo(m.pnlReport)) << "Sample not available...";

    // Setting the combo text and the batch list index rewords the labels and enables the actions,
    // with no explicit CleanControls call. Note the "Save to the" wording, which differs from the
    // other analysis labels.
    m.comboReports[0]->setText(u"Weekly"_s);
    m.comboReports[1]->list()->addItem(u"Monday"_s);
    m.comboReports[1]->setListIndex(0);
    EXPECT_EQ(analysisLabels(),
              (QStringList{u"Edit the Weekly analysis."_s, u"View the Weekly analysis."_s,
                           u"Print the Weekly analysis."_s, u"Export the Weekly analysis."_s,
                           u"Save to the Weekly analysis."_s, u"Delete the Weekly analysis."_s}));
    EXPECT_EQ(batchLabels(),
              (QStringList{u"Open the Monday analysis batch."_s, u"Save the Monday analysis batch."_s,
                           u"Print reports in the Monday analysis batch."_s,
                           u"Export reports in the Monday analysis batch."_s,
                           u"Delete the Monday analysis batch."_s}));
    EXPECT_EQ(enabled({1, 12, 13, 2, 11, 15, 4, 5, 10, 14, 16}), QList<bool>(11, true));
    EXPECT_EQ(m.lblReportName->text(), u"Analysis: Weekly"_s);

    // A batch name of blanks counts as a name until the next key press in either field.
    m.Label2[1]->setText(u"Contents of: Monday"_s);
    // CleanControls counts three blanks as a name, so cmdOp[4] stays enabled. Typing into the
    // analysis field then empties the batch field, disables cmdOp[4] and drops the name from the
    // Label2[1] text.
    m.comboReports[1]->setText(u"   "_s);
    m.CleanControls();
    EXPECT_TRUE(m.cmdOp[4]->isEnabled());
    type(0, u"x"_s);
    EXPECT_EQ(m.comboReports[1]->text(), QString());
    EXPECT_FALSE(m.cmdOp[4]->isEnabled());
    EXPECT_EQ(m.Label2[1]->text(), u"Contents of: "_s);
}

TEST_F(ManagerTest, TypedNamesKeepToTwentyCharacters)
{
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    QLineEdit* edit = m.comboReports[0]->edit();
    edit->setFocus();
    // The limit counts trimmed text: 21 characters in the field, but 19 after trimming, so no
    // message is shown.
    type(0, u"  abcdefghijklmnopqrs"_s); // 19 characters after two blanks
    EXPECT_EQ(edit->text(), u"  abcdefghijklmnopqrs"_s);
    EXPECT_TRUE(prompter.messages().isEmpty());
    type(0, u"t"_s); // the 20th is taken
    EXPECT_EQ(edit->text().trimmed().size(), 20);
    EXPECT_TRUE(prompter.messages().isEmpty());

    // A 21st trimmed character is refused: the text stays as it was and exactly one Plain message
    // appears, titled "Pellaxis".
    type(0, u"u"_s); // the 21st is refused with the message
    EXPECT_EQ(edit->text(), u"  abcdefghijklmnopqrst"_s);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().at(0).text, u"Please keep the report name to 20 characters or less."_s);
    EXPECT_EQ(prompter.messages().at(0).kind, qv::PromptKind::Plain);
    EXPECT_EQ(prompter.messages().at(0).title, u"Pellaxis"_s);

    // Editing keys still work at the limit; a character over a selection that keeps the length
    // is taken.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), u"  abcdefghijklmnopqrs"_s);
    type(0, u"t"_s);
    // Selecting the single "a" at offset 2 and typing "A" replaces one character with one, so the
    // trimmed length stays 20 and no second message is added.
    edit->setSelection(2, 1);
    type(0, u"A"_s);
    EXPECT_EQ(edit->text(), u"  Abcdefghijklmnopqrst"_s);
    EXPECT_EQ(prompter.messages().size(), 1);

    // A paste is cut to twenty trimmed characters.
    edit->clear();
    // After trimming, the pasted text is cut to its first 20 characters, "a name that is far l".
    // The paste shows no message, so the count stays at 1.
    QGuiApplication::clipboard()->setText(u"   a name that is far longer than twenty   "_s);
    edit->paste();
    EXPECT_EQ(edit->text(), u"a name that is far l"_s);
    EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(ManagerTest, PriorAndNextStepThroughTheAnalyses)
{
    for (const char* name : {"a", "b", "c"})
        touch(network->netDir() + QString::fromLatin1(name) + u".RPT"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    EXPECT_EQ(m.comboReports[0]->text(), u"a"_s);
    // cmdNav_Click(0) is Prior and cmdNav_Click(1) is Next. Both stop at the ends of the list
    // rather than wrap around.
    m.cmdNav_Click(0); // Prior on the first does nothing
    EXPECT_EQ(m.comboReports[0]->text(), u"a"_s);
    m.cmdNav_Click(1);
    m.cmdNav_Click(1);
    EXPECT_EQ(m.comboReports[0]->text(), u"c"_s);
    EXPECT_EQ(m.lblReportName->text(), u"Analysis: c"_s);
    m.cmdNav_Click(1); // Next on the last does nothing
    EXPECT_EQ(m.comboReports[0]->text(), u"c"_s);
    m.cmdNav_Click(0);
    EXPECT_EQ(m.comboReports[0]->text(), u"b"_s);
    // A typed name has no entry chosen: Next takes the first, Prior does nothing.
    m.comboReports[0]->setText(u"typed"_s);
    m.cmdNav_Click(0);
    EXPECT_EQ(m.comboReports[0]->text(), u"typed"_s);
    m.cmdNav_Click(1);
    EXPECT_EQ(m.comboReports[0]->text(), u"a"_s);
}

TEST_F(ManagerTest, TabKeepsTheTypedNameAndKeysInTheListChoose)
{
    for (const char* name : {"a", "b", "c"})
        touch(network->netDir() + QString::fromLatin1(name) + u".RPT"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    // The window must really be active before focus is checked; otherwise hasFocus below could
    // fail for reasons that have nothing to do with the manager.
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    QLineEdit* edit = m.comboReports[0]->edit();
    QListWidget* list = m.comboReports[0]->list();
    edit->setFocus();
    edit->clear();
    type(0, u"Weekly"_s);
    // Tab must keep the typed name rather than complete it from the list. The list index stays -1
    // and the labels already use "Weekly".
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus()) << "Tab moves on to the list";
    EXPECT_EQ(m.comboReports[0]->text(), u"Weekly"_s);
    EXPECT_EQ(m.comboReports[0]->listIndex(), -1);
    EXPECT_EQ(m.Label4->text(), u"Edit the Weekly analysis."_s);

    // A key that moves through the list chooses the entry it reaches.
    list->setFocus();
    // Down in the list chooses the entry it lands on, and the combo text must match that entry.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_GE(m.comboReports[0]->listIndex(), 0);
    EXPECT_EQ(m.comboReports[0]->text(), m.comboReports[0]->item(m.comboReports[0]->listIndex()));
}

TEST_F(ManagerTest, StartUpRestoresTheLastAnalysisOfTheEditorsKind)
{
    for (const char* name : {"a", "b"})
        touch(network->netDir() + QString::fromLatin1(name) + u".RPT"_s);
    ASSERT_TRUE(start());
    // The editor's group page, time-series tab, was chosen last; its last analysis was "gone".
    state.LastAnalysisName[2][1] = u"gone"_s;
    editor->tabGroup->setCurrentIndex(1);
    state.ViewerTabIndex = 2;
    // The manager window still exists at this point, so cancelling the editor reuses it and loads
    // stays at 1.
    editor->cmdCancel_Click(); // back to the manager: it is still loaded
    EXPECT_EQ(loads, 1);
    // The unload callback is cleared before the window is deleted, so the deletion runs none. The
    // next cancel must then build a new manager, which makes loads 2.
    host->window()->setUnload({});
    delete host->window();
    editor->cmdCancel_Click(); // now it loads afresh
    EXPECT_EQ(loads, 2);
    // On a fresh load, ReportTab and ReportSubTab come from the editor's tabs. The restored name
    // "gone" is kept with no list entry chosen, so Next goes to the first entry, "a".
    EXPECT_EQ(state.ReportTab, 2);
    EXPECT_EQ(state.ReportSubTab, 1);
    EXPECT_EQ(manager()->comboReports[0]->text(), u"gone"_s);
    EXPECT_EQ(manager()->comboReports[0]->listIndex(), -1);
    manager()->cmdNav_Click(1);
    EXPECT_EQ(manager()->comboReports[0]->text(), u"a"_s);
}

TEST_F(ManagerTest, CloseWritesTheRestoreMarkerAndEnds)
{
    // Rounds 0 to 2 press each of the three close buttons; round 3 sends a window close event
    // instead. Every way must end the program exactly once and write the marker.
    for (int how = 0; how < 4; ++how) {
        SCOPED_TRACE(how);
        // The marker is removed first, so finding it afterwards proves that this round's close
        // wrote it.
        QFile::remove(context.programDir + qv::RestoreMarkerName);
        managerEnds = 0;
        if (!editor) {
            ASSERT_TRUE(start());
        }
        frmManager& m = *manager();
        if (how < 3) {
            m.cmdClose_Click(how);
        } else {
            QCloseEvent close;
            QCoreApplication::sendEvent(&m, &close);
        }
        EXPECT_EQ(managerEnds, 1);
        // The marker must hold exactly CRLF. It is read within SettingsBound, so an oversized file
        // reads as an error rather than a value.
        const qv::Expected<QByteArray> marker = qv::readFileBytes(context.programDir + qv::RestoreMarkerName, qv::SettingsBound);
        ASSERT_TRUE(marker.ok());
        EXPECT_EQ(marker.value(), QByteArray("\r\n"));
        // The editor is cleared and the host rebuilt, so the next round finds no editor and calls
        // start() on a new manager.
        editor.reset();
        host = std::make_unique<ManagerHost>(context, state);
        services.manager = host.get();
        host->setOnLoad([this](frmManager& w) { w.setProgramEnd([this] { ++managerEnds; }); });
    }
}

// ---------------------------------------------------------------- previews

TEST_F(ManagerTest, PreviewShowsTheFilesThatExist)
{
    // "both" gets a report and a graph preview, "grid" only a report, and "graph" only a graph.
    // "nothing", used below, has no preview at all.
    writeReportPreview(u"both"_s);
    writeGraphPreview(u"both"_s);
    writeReportPreview(u"grid"_s);
    writeGraphPreview(u"graph"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    enum Shown
    {
        None,
        Grid,
        Graph
    };
    // Also checks that "Sample not available..." is shown exactly when neither viewer is visible,
    // then reports which view is showing.
    const auto shown = [&] {
        EXPECT_EQ(m.Label16->isVisibleTo(m.pnlReport),
                  !m.spreadViewer->isVisibleTo(m.pnlReport) && !m.Chart->isVisibleTo(m.pnlReport));
        return m.spreadViewer->isVisibleTo(m.pnlReport) ? Grid
               : m.Chart->isVisibleTo(m.pnlReport)      ? Graph
                                                        : None;
    };
    const struct
    {
        const char* name;
        QString analysis;
        bool pressView; // toggles the view before looking
        Shown expected;
        QString caption; // of cmdView afterwards
        bool viewEnabled;
    } cases[] = {
        {"both, grid view", u"both"_s, false, Grid, u"Graph"_s, true},
        {"both, graph view", u"both"_s, true, Graph, u"Report"_s, true},
        {"only graph, graph view", u"graph"_s, false, Graph, u"Report"_s, true},
        {"only graph, grid view", u"graph"_s, true, None, u"Graph"_s, true},
        {"only grid, grid view", u"grid"_s, false, Grid, u"Graph"_s, true},
        {"only grid, graph view: can switch back", u"grid"_s, true, None, u"Report"_s, true},
        {"neither", u"nothing"_s, false, None, u"Report"_s, false},
        {"neither, back to grid view", u"nothing"_s, true, None, u"Graph"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.comboReports[0]->setText(c.analysis);
        if (c.pressView)
            m.cmdView_Click();
        EXPECT_EQ(shown(), c.expected);
        EXPECT_EQ(m.cmdView->text(), c.caption);
        EXPECT_EQ(m.cmdView->isEnabled(), c.viewEnabled);
        if (c.expected == Grid) {
            // The preview is expected to carry the analysis name in grid cell (1,1) and in the
            // graph title, which ties what is shown to the chosen analysis.
            EXPECT_EQ(m.previewGrid().text(1, 1), c.analysis);
        }
        if (c.expected == Graph) {
            EXPECT_EQ(m.previewGraph().title(), c.analysis);
        }
    }
    // Only a graph while the grid is the view: cmdView keeps its state from before.
    m.comboReports[0]->setText(u"graph"_s);
    EXPECT_EQ(shown(), None);
    EXPECT_FALSE(m.cmdView->isEnabled());
}

TEST_F(ManagerTest, PreviewIsReadAgainOnlyWhenItsFileChanged)
{
    writeReportPreview(u"one"_s);
    writeReportPreview(u"two"_s);
    // The .RPT files put both names in the list, so that Next moves from "one" to "two".
    touch(network->netDir() + u"one.RPT"_s);
    touch(network->netDir() + u"two.RPT"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    EXPECT_EQ(m.previewGrid().text(1, 1), u"one"_s);
    m.cmdNav_Click(1);
    EXPECT_EQ(m.previewGrid().text(1, 1), u"two"_s);
    // The same name again keeps the grid; a rewritten file is read.
    const_cast<qv::ReportGrid&>(m.previewGrid()).setText(3, 3, u"kept"_s);
    m.UpdateReport();
    EXPECT_EQ(m.previewGrid().text(3, 3), u"kept"_s);
    // The short wait before the rewrite keeps the new file's time apart from the earlier write's.
    // The new file has 5 rows, and reading it clears the marker.
    QTest::qWait(20);
    writeReportPreview(u"two"_s, 5);
    m.UpdateReport();
    EXPECT_EQ(m.previewGrid().text(3, 3), QString());
    EXPECT_EQ(m.previewGrid().maxRows(), 5);
}

TEST_F(ManagerTest, UnreadablePreviewShowsNone)
{
    writeReportPreview(u"good"_s);
    touch(network->netDir() + u"good.RPT"_s);
    ASSERT_TRUE(start());
    // These files are written after start, with no .RPT, and are still previewed once their names
    // are typed into the combo.
    touch(network->netDir() + u"Samples/bad.Rep"_s, "not a report");
    // Twenty pictures of a million pixels: more than a preview may hold.
    qv::test::writeReportWithPictures(network->netDir() + u"Samples/pictures.Rep"_s, 20,
                                      qv::test::pngBytes(qv::test::uniformPicture(1000, 1000)));
    frmManager& m = *manager();
    const struct
    {
        QString name;
        QString reason;
    } cases[] = {
        {u"bad"_s, u"damaged"_s},
        {u"pictures"_s, u"16,000,000 pixels"_s},
    };
    // Every round starts with "good" shown, switches to the unreadable preview, and then returns
    // to "good", which must hide the label and empty the reason again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_TRUE(m.spreadViewer->isVisibleTo(m.pnlReport));
        m.comboReports[0]->setText(c.name);
        EXPECT_FALSE(m.spreadViewer->isVisibleTo(m.pnlReport)) << "the previous analysis's report stays hidden";
        EXPECT_TRUE(m.Label16->isVisibleTo(m.pnlReport));
        EXPECT_EQ(m.Label16->text(), u"Sample not available..."_s);
        // Beneath the label, why the preview could not be read, naming its file.
        EXPECT_TRUE(m.lblPreviewReason->isVisibleTo(m.pnlReport));
        EXPECT_TRUE(m.lblPreviewReason->text().contains(c.name + u".Rep"_s))
            << m.lblPreviewReason->text().toStdString();
        EXPECT_TRUE(m.lblPreviewReason->text().contains(c.reason)) << m.lblPreviewReason->text().toStdString();
        m.comboReports[0]->setText(u"good"_s);
        EXPECT_TRUE(m.spreadViewer->isVisibleTo(m.pnlReport));
        EXPECT_FALSE(m.Label16->isVisibleTo(m.pnlReport));
        EXPECT_TRUE(m.lblPreviewReason->text().isEmpty());
    }
}

// Named pipes where the previews belong are no previews: the page says "Sample not available..."
// in both views at once, without waiting on them.
TEST_F(ManagerTest, PreviewsThatAreNamedPipesShowNoneWithoutWaiting)
{
    writeReportPreview(u"good"_s);
    touch(network->netDir() + u"good.RPT"_s);
    touch(network->netDir() + u"piped.RPT"_s);
    const QStringList pipes = {network->netDir() + u"Samples/piped.Rep"_s,
                               network->netDir() + u"Samples/piped.gsp"_s};
    for (const QString& pipe : pipes)
        qv::test::makePipe(pipe);
    // Created after the pipes exist and kept to the end of the test, with the pipe paths passed
    // in.
    const qv::test::PipeDeadline deadline(pipes);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    m.comboReports[0]->setText(u"piped"_s);
    // cmdView is pressed only when its caption differs, so both views are checked whatever view
    // start left showing.
    for (const QString& caption : {u"Graph"_s, u"Report"_s}) {
        SCOPED_TRACE(caption.toStdString());
        if (m.cmdView->text() != caption)
            m.cmdView_Click();
        EXPECT_FALSE(m.spreadViewer->isVisibleTo(m.pnlReport));
        EXPECT_FALSE(m.Chart->isVisibleTo(m.pnlReport));
        EXPECT_TRUE(m.Label16->isVisibleTo(m.pnlReport));
    }
}

TEST_F(ManagerTest, PreviewExportSettlesTheNameThenAsksOnce)
{
    writeReportPreview(u"sample"_s);
    touch(network->netDir() + u"sample.RPT"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    const QString folder = network->netDir();
    touch(folder + u"existing.CSV"_s, "old");
    QDir().mkpath(folder + u"dotted.dir"_s);
    const struct
    {
        const char* name;
        QString chosen;
        std::optional<int> answer; // to the overwrite question
        QString written;           // empty: nothing written
        QByteArray firstLine;
    } cases[] = {
        {"no dot gets .CSV", folder + u"plain"_s, std::nullopt, folder + u"plain.CSV"_s,
         "\"sample\",\"\",\"\"\r\n"},
        {"tab", folder + u"report.TaB"_s, std::nullopt, folder + u"report.TaB"_s,
         "\"sample\"\t\"\"\t\"\"\r\n"},
        {"dot in the folder only", folder + u"dotted.dir/name"_s, std::nullopt,
         folder + u"dotted.dir/name.CSV"_s, "\"sample\",\"\",\"\"\r\n"},
        {"existing after the extension: No", folder + u"existing"_s, qv::AnswerNo, {}, {}},
        {"existing after the extension: Yes", folder + u"existing"_s, qv::AnswerYes,
         folder + u"existing.CSV"_s, "\"sample\",\"\",\"\"\r\n"},
        {"cancelled", QString(), std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        prompter.queuePath(c.chosen);
        if (c.answer)
            prompter.queueAnswer(*c.answer);
        if (c.answer == qv::AnswerNo)
            prompter.queuePath(QString()); // the dialog stayed open: cancelled
        m.cmdExport_Click();
        // Every queued answer must be used, which proves the overwrite question was asked exactly
        // when a case expected it.
        EXPECT_EQ(prompter.unusedAnswers(), 0);
        ASSERT_GE(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.prompts().at(0).title, u"Export Log File Report"_s);
        EXPECT_EQ(prompter.prompts().at(0).overwrite, qv::OverwriteQuestion::Ask);
        EXPECT_EQ(prompter.messages().size(), c.answer ? 1 : 0);
        if (c.answer) {
            // The question names the final file, with a bare \r between its two sentences.
            EXPECT_EQ(prompter.messages().at(0).text,
                      c.chosen + u".CSV already exists.\rDo you want to replace it?"_s);
            EXPECT_EQ(prompter.messages().at(0).title, u"Export Log File Report"_s);
        }
        if (!c.written.isEmpty()) {
            const qv::Expected<QByteArray> bytes = qv::readFileBytes(c.written, qv::ListFileBound);
            ASSERT_TRUE(bytes.ok());
            EXPECT_TRUE(bytes.value().startsWith(c.firstLine)) << bytes.value().toStdString();
        }
    }
    // After all cases, existing.CSV holds the "Yes" export, not "old": the "No" case left it alone
    // and the "Yes" case replaced it.
    EXPECT_EQ(qv::readFileBytes(folder + u"existing.CSV"_s, qv::ListFileBound).value().left(3), QByteArray("\"sa"));
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
}

TEST_F(ManagerTest, FailedPreviewExportIsReported)
{
    writeReportPreview(u"sample"_s);
    touch(network->netDir() + u"sample.RPT"_s);
    ASSERT_TRUE(start());
    // The chosen folder does not exist, so writing fails. Exactly one message must name the file,
    // and the wait window must be gone.
    prompter.queuePath(network->netDir() + u"missing/folder/out.csv"_s);
    manager()->cmdExport_Click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().at(0).text.contains(u"out.csv"_s))
        << prompter.messages().at(0).text.toStdString();
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
}

TEST_F(ManagerTest, PreviewExportNeverWritesOverAFileOfTheSite)
{
    writeReportPreview(u"sample"_s);
    touch(network->netDir() + u"sample.RPT"_s);
    ASSERT_TRUE(start());
    // Queues the refused choice and then the next path. Each refused choice must produce one
    // message and must leave no wait window behind.
    const auto exportAs = [&](const QString& chosen, const QString& next) {
        prompter.queuePath(chosen);
        prompter.queuePath(next);
        manager()->cmdExport_Click();
        EXPECT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    };
    qv::test::expectSiteFilesRefused(
        *network, prompter,
        {.icon = qv::PromptKind::Plain, .next = root() + u"next.CSV"_s, .extension = u".CSV"_s}, exportAs);
    // The path given after the refusals is written, starting with the analysis name.
    EXPECT_TRUE(qv::readFileBytes(root() + u"next.CSV"_s, qv::ListFileBound).value().startsWith("\"sample\""));
}

TEST_F(ManagerTest, PreviewExportOntoAFullDiskLeavesTheOldFileAndSaysWhy)
{
    // 200 rows make the export far larger than the 64 bytes allowed below.
    writeReportPreview(u"sample"_s, 200);
    touch(network->netDir() + u"sample.RPT"_s);
    ASSERT_TRUE(start());
    const QString file = network->netDir() + u"existing.CSV"_s;
    touch(file, "an earlier export\r\n");
    prompter.queuePath(network->netDir() + u"existing"_s);
    prompter.queueAnswer(qv::AnswerYes);
    // Every file may grow to 64 bytes only, as on a full disk; the report is larger. The export
    // shows its progress while it writes, so it runs in this process.
    const QString said = qv::test::runHereWithFileSizeLimit(64, [&] {
        manager()->cmdExport_Click();
        return prompter.messages().isEmpty() ? QString() : prompter.messages().last().text;
    });
    // Together these expect an exact error message, the earlier export unchanged byte for byte,
    // and no temporary file left in the folder.
    EXPECT_EQ(said, u"Cannot write "_s + file + u": File too large"_s);
    EXPECT_EQ(qv::readFileBytes(file, qv::ListFileBound).value(), QByteArray("an earlier export\r\n"));
    EXPECT_EQ(qv::test::temporaryFilesIn(network->netDir()), QStringList());
}

TEST_F(ManagerTest, TemporaryFilesOfSavesAreNeverListed)
{
    saveDetailAnalysis(u"Weekly"_s);
    ASSERT_TRUE(WriteBatchReport(network->netDir(), u"Monday"_s, {u"Weekly"_s}, network->site()).ok());
    // What saves killed on this machine and on another one left behind.
    for (const QString& name : {u"Weekly.RPT"_s, u"Daily.RPT"_s, u"Monday.RPB"_s, u"Friday.RPB"_s})
        touch(qv::test::killedSaveTemporary(network->netDir() + name));
    touch(network->netDir() + u".Daily.RPT~otherhost~pellaxis~12~1.qvpart"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    EXPECT_EQ(entries(m.comboReports[0]), QStringList{u"Weekly"_s});
    EXPECT_EQ(entries(m.listReports[1]), QStringList{u"Weekly"_s});
    EXPECT_EQ(entries(m.comboReports[1]), QStringList{u"Monday"_s});
}

TEST_F(ManagerTest, PreviewPrintToAFileNeverReplacesAFileOfTheSite)
{
    writeReportPreview(u"both"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    m.comboReports[0]->setText(u"both"_s);
    // Accepts the printer dialog with the chosen file, and queues a second accepted dialog only
    // when a next path is given.
    const auto print = [&](const QString& chosen, const QString& next) {
        prompter.queuePrinter(true, chosen);
        if (!next.isEmpty())
            prompter.queuePrinter(true, next);
        m.cmdPrint_Click();
    };
    qv::test::expectSiteFilesRefused(*network, prompter,
                                     {.icon = qv::PromptKind::Plain, .next = root() + u"next.pdf"_s}, print);
    qv::test::expectEarlierPdfReplaced(prompter, root() + u"both.pdf"_s,
                                       [&](const QString& chosen) { print(chosen, {}); });
}

TEST_F(ManagerTest, PreviewPrintsTheShownViewToTheChosenPrinter)
{
    writeReportPreview(u"both"_s);
    writeGraphPreview(u"both"_s);
    ASSERT_TRUE(start());
    frmManager& m = *manager();
    const QString gridPdf = root() + u"grid.pdf"_s;
    const QString graphPdf = root() + u"graph.pdf"_s;
    m.comboReports[0]->setText(u"both"_s);
    prompter.queuePrinter(true, gridPdf);
    m.cmdPrint_Click();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().at(0).type, qv::RecordedPrompt::Type::Printer);
    // The printer dialog offers neither a page range nor a selection.
    EXPECT_FALSE(prompter.prompts().at(0).printOptions.pageRange);
    EXPECT_FALSE(prompter.prompts().at(0).printOptions.selection);
    // The dialog proposes a PDF named after the analysis, not after the print job.
    EXPECT_EQ(QFileInfo(prompter.prompts().at(0).printOptions.pdfFile).fileName(), u"both.pdf"_s);
    EXPECT_GT(QFileInfo(gridPdf).size(), 0);
    // Switching to the graph view makes the second printout come from the chart.
    m.cmdView_Click();
    prompter.queuePrinter(true, graphPdf);
    m.cmdPrint_Click();
    EXPECT_GT(QFileInfo(graphPdf).size(), 0);
    // Cancel prints nothing and says nothing; a printout that fails is reported.
    prompter.queuePrinter(false);
    m.cmdPrint_Click();
    prompter.queuePrinter(true, root() + u"no/such/folder/x.pdf"_s);
    m.cmdView_Click();
    m.cmdPrint_Click();
    EXPECT_EQ(prompter.messages().size(), 1);
}
