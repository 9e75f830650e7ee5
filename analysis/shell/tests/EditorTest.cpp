/*
 * Exercises the editor window and the dialogs it opens: paired day and group lists, handing back
 * to the manager or ending the program, the shared user list and its LASTUSER entry, the search
 * dialog, step frames that follow tabs and options, the options dialog and logo chooser, CSV and
 * TAB export, and printing to PDF. The Editor fixture adds a file reader, a reader for the
 * LASTUSER setting, and a group-report generator that fills a 3 by 3 grid and a graph and counts
 * builds. The build count lets export and print tests tell whether a report was built again or
 * refused before building. Prompts are answered from queues on the fixture's prompter, in the
 * order they are asked, except where a test installs real dialogs.
 */
#include "ShellFixture.h"
#include "tests/support/ReadValue.h"
#include "common/files/FileReplacement.h"
#include "common/IniFile.h"
#include "common/files/Paths.h"
#include "common/RestoreMarker.h"
#include "common/TextFile.h"
#include "common/report/GraphView.h"
#include "common/report/GridView.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "shell/frmDiskOp.h"
#include "shell/frmOptions.h"
#include "common/files/ReadBounds.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/PrintChoiceDriver.h"
#include "tests/support/SiteFiles.h"
#include "tests/support/StandingAtName.h"
#include "tests/support/StaleTemporary.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

class Editor : public ShellNetwork
{
protected:
    // Reads the whole file as Latin-1; a file that cannot be opened reads as an empty string, so
    // an absent file compares as empty.
    QString readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    QString lastUser() const
    {
        // The LASTUSER key of the MAIN section of QVNET.INI in the network's ini folder, unwrapped
        // to a string.
        return qv::test::valueOf(qv::IniFile(network->iniDir() + u"QVNET.INI"_s).read(u"MAIN"_s, u"LASTUSER"_s));
    }
    // A group generator that writes a small grid and graph, or fails.
    void registerGroupReport(bool fails = false)
    {
        // Only the SQL generator is replaced, so these tests build from the group page. The first
        // index of setText is the column and the second the row: the CSV export of this grid
        // starts 12,0,"Total".
        services.generators[Generator::SQL] = [this, fails](frmPellaxis& e) {
            // Counted before the failure check, so a failing build still counts as a build.
            ++builds;
            if (fails)
                return RunResult::failed(u"no data"_s);
            qv::ReportGrid& grid = e.viewerGrid();
            grid.setMaxRows(3);
            grid.setMaxCols(3);
            grid.setText(1, 1, u"12"_s);
            grid.setText(2, 1, u"0"_s);
            grid.setText(3, 1, u"Total"_s);
            grid.setText(1, 2, u"-3"_s);
            grid.setText(2, 2, u"9 Minute"_s);
            // One frozen column; the print test checks it is still set after printing.
            grid.setFrozenCols(1);
            qv::ReportGraph& graph = e.viewerGraph();
            graph.setTitle(u"Group"_s);
            // Two values for the graph, so the graph print has something to draw.
            graph.setValue(1, 1, 3);
            graph.setValue(1, 2, 5);
            return RunResult::ok();
        };
    }
    int builds = 0;
};

// Item texts in row order, for comparing a list with an expected QStringList.
QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->text());
    return result;
}

// Counts items whose check state is Qt::Checked; partly checked items do not count.
int checked(const QListWidget* list)
{
    int n = 0;
    for (int row = 0; row < list->count(); ++row)
        n += list->item(row)->checkState() == Qt::Checked ? 1 : 0;
    return n;
}

} // namespace

TEST_F(Editor, PairedListsMoveByButtonsClicksAndKeys)
{
    ASSERT_NE(start(), nullptr);
    // The summary page, whose available and chosen day lists are listLogs[1] and listLogs[2].
    editor->tabViewer->setCurrentIndex(1);
    QListWidget* available = editor->listLogs[1];
    QListWidget* selected = editor->listLogs[2];
    // The days keep their loader's order.
    available->addItems({u"01-03-14"_s, u"01-03-12"_s, u"01-03-13"_s});
    EXPECT_EQ(texts(available).first(), u"01-03-14"_s);
    available->item(0)->setSelected(true);
    available->item(2)->setSelected(true);
    // Adds the selected items in list order, giving 01-03-14 then 01-03-13.
    editor->cmdAddRemove[0]->click();
    EXPECT_EQ(texts(selected), (QStringList{u"01-03-14"_s, u"01-03-13"_s}));

    // Double-click in the available days adds; Delete in the chosen days removes the selected.
    available->clearSelection();
    available->item(1)->setSelected(true);
    // The double-click adds the one selected day, 01-03-12, making three chosen.
    editor->listEvent(ListArray::Logs, 1, ListEvent::DoubleClick);
    EXPECT_EQ(selected->count(), 3);
    selected->item(0)->setSelected(true);
    selected->setFocus();
    // Delete removes the selected first row, 01-03-14, and keeps the rest in order.
    QTest::keyClick(selected, Qt::Key_Delete);
    EXPECT_EQ(texts(selected), (QStringList{u"01-03-13"_s, u"01-03-12"_s}));
    // Removes every chosen day; the available list still holds all three, so adding copies rather
    // than moves.
    editor->cmdAddRemove[3]->click();
    EXPECT_EQ(selected->count(), 0);
    EXPECT_EQ(available->count(), 3);

    // Enter in a group list presses its Add button.
    editor->listGroup[0]->addItems({u"Accounts"_s, u"Design"_s});
    editor->listGroup[0]->item(1)->setSelected(true);
    editor->listGroup[0]->setFocus();
    // Return in the first group list copies its selected "Design" into the second.
    QTest::keyClick(editor->listGroup[0], Qt::Key_Return);
    EXPECT_EQ(texts(editor->listGroup[1]), QStringList{u"Design"_s});

    editor->cmdSelectAll[0]->click();
    editor->cmdSelectAll[1]->click();
    // Each Select All button checks every item of one data list.
    EXPECT_EQ(checked(editor->listDataItems[1]), 15);
    EXPECT_EQ(checked(editor->listDataItems[0]), 10);
    // cmdClearAll[0] clears listDataItems[1], the list Select All [0] filled, and leaves
    // listDataItems[0] checked.
    editor->cmdClearAll[0]->click();
    EXPECT_EQ(checked(editor->listDataItems[1]), 0);
    EXPECT_EQ(checked(editor->listDataItems[0]), 10);
}

TEST_F(Editor, HandBackToTheManager)
{
    RecordingManager manager(state);
    services.manager = &manager;
    ASSERT_NE(start(), nullptr);
    // The manager needs the editor to show it; calls made during start-up are dropped.
    manager.editor = editor.get();
    manager.calls.clear();

    // "Return to Manager" hides the options dialog with the editor.
    editor->show();
    // An entry that must survive the close box, showing nothing is unloaded.
    editor->listGroup[1]->addItem(u"kept"_s);
    editor->cmdOptions_Click();
    EXPECT_TRUE(editor->options().isVisible());
    // cmdCancel[0] hands back: the manager is shown and its New enabled, in that order.
    editor->cmdCancel[0]->click();
    EXPECT_EQ(manager.calls, (QStringList{u"show"_s, u"enableNew"_s}));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->options().isVisible());
    // No busy cursor may remain after handing back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The close box hands back too, but leaves the options dialog open; nothing is unloaded.
    manager.calls.clear();
    editor->show();
    editor->cmdOptions_Click();
    // close() returns false: the close is turned into a hand-back, and the editor is only hidden.
    EXPECT_FALSE(editor->close());
    EXPECT_EQ(manager.calls, (QStringList{u"show"_s, u"enableNew"_s}));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(editor->options().isVisible());
    EXPECT_EQ(texts(editor->listGroup[1]), QStringList{u"kept"_s});
    // Under a manager no restore marker is written and the program does not end.
    EXPECT_FALSE(QFile::exists(network->programDir() + qv::RestoreMarkerName));
    EXPECT_EQ(programEnds, 0);

    // An unload by the program goes ahead, enables the manager's New and goes back to the
    // program folder.
    manager.calls.clear();
    const QString before = QDir::currentPath();
    // The working folder is moved away first so Unload's return to the program folder can be seen.
    QDir::setCurrent(QDir::tempPath());
    editor->Unload();
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(network->programDir()).canonicalPath());
    // Restored so later tests start from the folder they expect.
    QDir::setCurrent(before);
    // Unload enables New but does not show the manager.
    EXPECT_EQ(manager.calls, QStringList{u"enableNew"_s});
    EXPECT_FALSE(editor->options().isVisible());
}

TEST_F(Editor, WithoutAManagerClosingLeavesTheRestoreMarkerAndEnds)
{
    ASSERT_NE(start(), nullptr);
    // Without a manager the close is accepted, the restore marker is written and the program's end
    // hook runs once.
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(QFile::exists(network->programDir() + qv::RestoreMarkerName));
    EXPECT_EQ(programEnds, 1);
}

TEST_F(Editor, TheUserListRowIsSharedAndRememberedAsLastUser)
{
    ASSERT_NE(start(), nullptr);
    // Start-up leaves LASTUSER at "Not Used".
    EXPECT_EQ(lastUser(), u"Not Used"_s) << "start-up writes nothing";
    const QString startUser = editor->lblUser->text();
    QTableView* grid = editor->spreadUsers[1];
    // Moving the current row of one user grid writes that user's subDir as LASTUSER.
    grid->setCurrentIndex(grid->model()->index(3, 0));
    const qv::UserRecord user = editor->users().users().at(3);
    EXPECT_EQ(lastUser(), user.subDir);
    // Every user grid follows the same row.
    for (QTableView* other : editor->spreadUsers)
        EXPECT_EQ(other->currentIndex().row(), 3);
    EXPECT_EQ(editor->lblSubDir->text(), user.subDir);
    EXPECT_EQ(editor->lblUser->text(), startUser) << "the editor's user changes with Change User only";
}

TEST_F(Editor, LastUserOntoAFullIniFolderLeavesEveryKeyAndSaysNothing)
{
    ASSERT_NE(start(), nullptr);
    const QString ini = network->iniDir() + u"QVNET.INI"_s;
    // Kept to compare byte for byte after the failed writes.
    const QByteArray old = qv::readFileBytes(ini, qv::SettingsBound).value();
    // The settings must hold keys before the test, or an unchanged file would prove nothing.
    ASSERT_TRUE(old.contains("NETDIR=")) << old.toStdString();
    QTableView* grid = editor->spreadUsers[1];
    // Two moves in the user list while no file may grow beyond a few bytes.
    const QString said = qv::test::runWithFileSizeLimit(8, [&] {
        grid->setCurrentIndex(grid->model()->index(3, 0));
        grid->setCurrentIndex(grid->model()->index(2, 0));
        return prompter.messageTexts().join(u'\n');
    });
    // A failed LASTUSER write shows no message, keeps the old file whole and leaves no temporary
    // file in the ini folder.
    EXPECT_EQ(said, QString());
    EXPECT_EQ(qv::readFileBytes(ini, qv::SettingsBound).value(), old);
    EXPECT_EQ(qv::test::temporaryFilesIn(network->iniDir()), QStringList());
}

TEST_F(Editor, ChangeUserAndTheGridDoubleClickLoadTheUser)
{
    QStringList loaded;
    // Records the subDir label at the moment of each load, so the expected list shows which user
    // each action loaded.
    services.loadCurrentUser = [&](frmPellaxis& e) { loaded.append(e.lblSubDir->text()); };
    ASSERT_NE(start(), nullptr);
    // Loads made during start-up are dropped.
    loaded.clear();
    // Change User is expected to load user 0, and the double-click at (0, 2) user 2, in that
    // order.
    editor->cmdChgUser[3]->click();
    editor->spreadUsers_DblClick(0, 2);
    EXPECT_EQ(loaded,
              (QStringList{editor->users().users().at(0).subDir, editor->users().users().at(2).subDir}));
}

TEST_F(Editor, SearchMovesTheListByValue)
{
    ASSERT_NE(start(), nullptr);
    const struct
    {
        QString text;
        QString lastName; // the row afterwards; empty: no match, the row stays
    } cases[] = {
        {u"fis"_s, u"Fischer"_s},
        {u"O'B"_s, u"O'Brien"_s},
        {u"zzz"_s, {}},
        {QString(), u"Anderson"_s},
    };
    for (const auto& c : cases) {
        // Reset to row 5 each time, so a failed search can be compared with a known row.
        editor->users().setCurrentRow(5);
        const QString before = editor->users().currentUser()->lastName;
        QString status;
        // Queued before the click and run inside the modal dialog's event loop, because cmdSearch
        // blocks until the dialog closes. A failing ASSERT here only leaves the lambda.
        QTimer::singleShot(0, qApp, [&] {
            auto* dialog = qobject_cast<frmDiskOp*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), u"Search For a User by Name"_s);
            EXPECT_TRUE(dialog->txtSearch->text().isEmpty());
            dialog->txtSearch->setText(c.text);
            dialog->cmdOp->click();
            // Read right after the search, while the dialog still exists.
            status = dialog->lblStatus->text();
            // A successful search may close the dialog itself, so Close is pressed only when it is
            // still open.
            if (dialog->isVisible())
                dialog->cmdClose->click();
        });
        editor->cmdSearch[2]->click();
        const QString now = editor->users().currentUser()->lastName;
        if (c.lastName.isEmpty()) {
            EXPECT_EQ(now, before) << c.text.toStdString();
            // A search that finds nothing keeps the row and names the searched text in the status
            // line.
            EXPECT_TRUE(status.contains(c.text)) << status.toStdString();
        } else {
            EXPECT_EQ(now, c.lastName) << c.text.toStdString();
        }
    }
}

TEST_F(Editor, StepControlsFollowTheTabsAndOptions)
{
    ASSERT_NE(start(), nullptr);
    // On sub-tab 1 of the summary page, these step frames are all hidden.
    editor->tabViewer->setCurrentIndex(1);
    editor->tabSummary->setCurrentIndex(1);
    for (int frame : {6, 4, 5, 1})
        EXPECT_FALSE(editor->frameStep[frame]->isVisibleTo(editor.get())) << frame;
    editor->tabViewer->setCurrentIndex(2);
    EXPECT_EQ(state.ViewerTabIndex, 2);
    // The viewer tab, index 4, is not recorded in ViewerTabIndex; it keeps the last page tab, 2.
    editor->tabViewer->setCurrentIndex(4);
    EXPECT_EQ(state.ViewerTabIndex, 2);
    // Going back keeps sub-tab 1, so frame 6 is still hidden until sub-tab 0 is chosen.
    editor->tabViewer->setCurrentIndex(1);
    EXPECT_FALSE(editor->frameStep[6]->isVisibleTo(editor.get()));
    editor->tabSummary->setCurrentIndex(0);
    for (int frame : {6, 4, 5, 1})
        EXPECT_TRUE(editor->frameStep[frame]->isVisibleTo(editor.get())) << frame;

    // The second pace style enables frame 25; the first disables it together with the third
    // pace-report option.
    editor->optCustPaceStyle[1]->click();
    EXPECT_TRUE(editor->frameStep[25]->isEnabled());
    editor->optCustPaceStyle[0]->click();
    EXPECT_FALSE(editor->frameStep[25]->isEnabled());
    EXPECT_FALSE(editor->optCustPaceReport[2]->isEnabled());

    editor->optCustDistSort[1]->click();
    EXPECT_TRUE(editor->txtCustDisFilter->isEnabled());
    // The third sort option turns off both the filter box and the filter type list.
    editor->optCustDistSort[2]->click();
    EXPECT_FALSE(editor->chkCustDisFilter->isEnabled());
    EXPECT_FALSE(editor->listCustDisFilterType->isEnabled());

    // Options of one array clear each other; other arrays keep theirs.
    editor->optPeriod[1]->click();
    editor->optStyle[0]->click();
    editor->optPeriod[3]->click();
    EXPECT_FALSE(editor->optPeriod[1]->isChecked());
    EXPECT_TRUE(editor->optStyle[0]->isChecked());

    // Frames of the unseen page never show.
    for (int frame : {18, 19, 20, 21})
        EXPECT_FALSE(editor->frameStep[frame]->isVisible()) << frame;
}

TEST_F(Editor, OptionsDialogAndLogo)
{
    ASSERT_NE(start(), nullptr);
    frmOptions& options = editor->options();
    // Defaults after start-up: the second universe option and a resolution of 10.
    EXPECT_TRUE(options.optUniverse[1]->isChecked());
    EXPECT_EQ(options.txtResolution->text(), u"10"_s);
    options.optUniverse[0]->click();
    EXPECT_TRUE(options.frameData->isEnabled());
    options.optUniverse[1]->click();
    // The second universe option disables the data frame and the third group-data option.
    EXPECT_FALSE(options.frameData->isEnabled());
    EXPECT_FALSE(options.optGroupData[2]->isEnabled());

    const QString picture = root() + u"logo.png"_s;
    // A real 40 by 20 image, and a file with a picture extension that holds no picture.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    writeFile(root() + u"broken.gif"_s, "not a picture");
    // Three answers, used in order by the three clicks below: a picture, a cancelled dialog, the
    // broken file.
    prompter.queuePath(picture);
    prompter.queuePath(QString());
    prompter.queuePath(root() + u"broken.gif"_s);
    options.cmdLogo[0]->click();
    EXPECT_EQ(state.LogoPath, picture);
    // The chooser opens in NETDIR.
    EXPECT_EQ(prompter.prompts().last().folder, network->netDir());
    options.cmdLogo[0]->click(); // cancelled
    EXPECT_EQ(state.LogoPath, picture);
    options.cmdLogo[0]->click(); // not a picture
    EXPECT_EQ(state.LogoPath, picture);
    // Neither the cancel nor the broken file replaced the logo already chosen.
    EXPECT_FALSE(options.pctLogo->pixmap().isNull());
    // The second logo button clears the path and the preview.
    options.cmdLogo[1]->click();
    EXPECT_TRUE(state.LogoPath.isEmpty());
    EXPECT_TRUE(options.pctLogo->pixmap().isNull());

    options.txtRptTitle->setText(u"Weekly"_s);
    editor->cmdOptions_Click();
    // Close only hides the dialog, so the title typed earlier is still there when it reopens.
    options.cmdClose->click();
    EXPECT_FALSE(options.isVisible());
    editor->cmdOptions_Click();
    EXPECT_EQ(options.txtRptTitle->text(), u"Weekly"_s);
}

// The logo chooser opens the chosen file without waiting: a named pipe or a folder is named for
// what it is, and a sparse file of 12 GB for its size without being read; each is chosen as no
// logo, and the program goes on.
TEST_F(Editor, ALogoThatIsAPipeAFolderOrOverItsBoundIsNamedAndNotChosen)
{
    ASSERT_NE(start(), nullptr);
    frmOptions& options = editor->options();
    const QString pipe = root() + u"pipe.gif"_s;
    const QString folder = root() + u"folder.gif"_s;
    const QString huge = root() + u"huge.gif"_s;
    // 12 shifted left by 30 is 12 × 1,073,741,824 = 12,884,901,888 bytes.
    constexpr qint64 TwelveGb = qint64(12) << 30;
    qv::test::makePipe(pipe);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Sparse, so the 12 GB take almost no disk space.
    qv::test::writeSparse(huge, TwelveGb);
    const qv::test::PipeDeadline deadline({pipe});
    const struct
    {
        QString chosen;
        QString says;
    } cases[] = {
        {pipe, u"Cannot read "_s + pipe + u": it is a named pipe, not a file"_s},
        {folder, u"Cannot read "_s + folder + u": it is a folder"_s},
        {huge, qv::tooLargeText(huge, TwelveGb, qv::PictureBound) + u"; it is not read."_s},
    };
    for (const auto& c : cases) {
        prompter.clear();
        prompter.queuePath(c.chosen);
        // The byte counter must not move: each kind is named from its file information, not from
        // reading.
        const qint64 readBefore = qv::bytesReadFromFiles();
        options.cmdLogo[0]->click();
        EXPECT_EQ(qv::bytesReadFromFiles(), readBefore);
        EXPECT_EQ(prompter.messageTexts(), QStringList{c.says});
        // Each refusal leaves no logo chosen and no preview.
        EXPECT_TRUE(state.LogoPath.isEmpty());
        EXPECT_TRUE(options.pctLogo->pixmap().isNull());
    }
}

TEST_F(Editor, ExportWritesTheViewerGrid)
{
    registerGroupReport();
    ASSERT_NE(start(), nullptr);
    editor->tabViewer->setCurrentIndex(2);

    // A batch export is named after the analysis, in NETDIR, without a dialog.
    state.BatchExporting = true;
    state.StatusReportName = u" Weekly"_s;
    EXPECT_TRUE(editor->cmdExport_Click().succeeded());
    // Numbers are written bare and text quoted; empty cells are "" and the third row is empty;
    // lines end in CR LF.
    EXPECT_EQ(readFile(network->netDir() + u"Weekly.CSV"_s),
              u"12,0,\"Total\"\r\n\"-3\",\"9 Minute\",\"\"\r\n\"\",\"\",\"\"\r\n"_s);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);

    // A name that would leave NETDIR writes nothing and names the analysis.
    state.StatusReportName = u" ..\\..\\x"_s;
    EXPECT_EQ(editor->cmdExport_Click().outcome, RunOutcome::Failed);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().at(0).contains(u"..\\..\\x"_s));
    EXPECT_FALSE(QFile::exists(root() + u"x.CSV"_s));
    state.BatchExporting = false;
    state.StatusReportName.clear();
    prompter.clear();

    // The save dialog: the name is settled (".CSV"), then an existing file is asked about once;
    // No keeps the dialog open.
    writeFile(network->netDir() + u"report.CSV"_s, "old");
    // Given without an extension, the name becomes report.CSV, which exists, so the replace
    // question is asked.
    prompter.queuePath(network->netDir() + u"report"_s);
    prompter.queueAnswer(qv::AnswerNo);
    prompter.queuePath(QString());
    // No to the question, then an empty path from the reopened dialog, ends as Cancelled with the
    // old file intact.
    EXPECT_EQ(editor->cmdExport_Click().outcome, RunOutcome::Cancelled);
    EXPECT_EQ(readFile(network->netDir() + u"report.CSV"_s), u"old"_s);
    // One save dialog, with overwrite questions left to the program, and one replace question
    // naming the settled file.
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts().at(0).overwrite, qv::OverwriteQuestion::Ask);
    EXPECT_EQ(prompter.prompts().at(0).title, u"Export Log File Report"_s);
    EXPECT_TRUE(prompter.prompts().at(1).text.contains(network->netDir() + u"report.CSV"_s));
    prompter.queuePath(network->netDir() + u"report"_s);
    // Yes replaces the old file with the grid.
    prompter.queueAnswer(qv::AnswerYes);
    EXPECT_TRUE(editor->cmdExport_Click().succeeded());
    EXPECT_TRUE(readFile(network->netDir() + u"report.CSV"_s).startsWith(u"12,0"_s));

    // TAB by the name; a cancelled dialog stays silent.
    prompter.clear();
    // A .tab name selects tab-separated output.
    prompter.queuePath(network->netDir() + u"report.tab"_s);
    EXPECT_TRUE(editor->cmdExport_Click().succeeded());
    EXPECT_TRUE(readFile(network->netDir() + u"report.tab"_s).startsWith(u"12\t0\t\"Total\""_s));
    prompter.queuePath(QString());
    EXPECT_EQ(editor->cmdExport_Click().outcome, RunOutcome::Cancelled);
    // A cancelled save dialog shows no message.
    EXPECT_TRUE(prompter.messages().isEmpty());

    // A file that cannot be written: the report layer's error is shown.
    prompter.queuePath(root() + u"missing/folder/report.csv"_s);
    EXPECT_EQ(editor->cmdExport_Click().outcome, RunOutcome::Failed);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().at(0).contains(u"report.csv"_s));
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
}

TEST_F(Editor, ExportFromTheDialogRefusesTheSitesFilesAndStaysOpen)
{
    registerGroupReport();
    ASSERT_NE(start(), nullptr);
    editor->tabViewer->setCurrentIndex(2);
    const QString net = network->netDir();
    // Begins with the SQLite header, so the file reads as a database.
    const QByteArray history = QByteArray("SQLite format 3") + '\0' + QByteArray(200, 'h');
    writeFile(net + u"TALYDATA.MDB"_s, history);
    // Makes Office.GRP, which the "group file" case expects to be named as an SQLite database.
    ASSERT_TRUE(network->writeGroup(u"Office"_s, {1}).ok());
    const QString posture = root() + u"Vintrelo/Vintrelo.MDB"_s;
    ASSERT_TRUE(QDir().mkpath(root() + u"Vintrelo"_s));
    writeFile(posture, QByteArray("SQLite format 3") + '\0' + QByteArray(200, 'p'));
    const struct
    {
        const char* name;
        QString chosen; // the dialog's path
        QString target; // the name settled
        QString what;
    } cases[] = {
        {"history database", net + u"TALYDATA.MDB"_s, net + u"TALYDATA.MDB"_s,
         u"the site's history database"_s},
        {"user database in other letter case", net + u"master.mdb"_s, net + u"master.mdb"_s,
         u"the site's user database"_s},
        {"survey database not there yet", net + u"SURVEY.MDB"_s, net + u"SURVEY.MDB"_s,
         u"the site's survey database"_s},
        {"posture database", posture, posture, u"the site's posture database"_s},
        {"group file", net + u"Office.GRP"_s, net + u"Office.GRP"_s, u"an SQLite database"_s},
        {"network settings", network->iniDir() + u"qvnet.ini"_s, network->iniDir() + u"qvnet.ini"_s,
         u"the network settings file"_s},
        {"CSV named as an analysis", net + u"x.RPT"_s, net + u"x.RPT"_s, u"an analysis"_s},
        {"batch", net + u"Monday.rpb"_s, net + u"Monday.rpb"_s, u"a batch"_s},
        {"graph settings", net + u"Samples/Weekly.gsp"_s, net + u"Samples/Weekly.gsp"_s, u"graph settings"_s},
        {"the history database once .CSV is added", net + u"Linked"_s, net + u"Linked.CSV"_s,
         u"the site's history database"_s},
    };
    // Linked.CSV points at the history database, so the name "Linked", settled to Linked.CSV, is
    // refused as that database.
    ASSERT_TRUE(QFile::link(net + u"TALYDATA.MDB"_s, net + u"Linked.CSV"_s));
    const QString next = root() + u"next.csv"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        QFile::remove(next);
        // The stored path and its bytes are taken first, to show the refusal neither makes nor
        // changes the file.
        const QString stored = qv::resolvePath(c.target);
        const bool existed = QFileInfo::exists(stored);
        const QByteArray before = qv::test::readBytes(stored);
        // The dialog stays open for the next name, which is exported.
        prompter.queuePath(c.chosen);
        prompter.queuePath(next);
        EXPECT_TRUE(editor->cmdExport_Click().succeeded());
        // No question about replacing it: the refusal alone.
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{c.target + u" is "_s + c.what + u"; choose another name."_s});
        EXPECT_EQ(prompter.messages().value(0).kind, qv::PromptKind::Exclamation);
        EXPECT_EQ(prompter.prompts().size(), 2) << "one dialog, kept open";
        // A refused file that did not exist, such as SURVEY.MDB, is not created.
        EXPECT_EQ(QFileInfo::exists(stored), existed);
        if (existed) {
            EXPECT_EQ(qv::test::readBytes(stored), before);
        }
        EXPECT_TRUE(readFile(next).startsWith(u"12,0"_s));
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    }
    // After every case, the history database still holds its first bytes.
    EXPECT_EQ(qv::test::readBytes(net + u"TALYDATA.MDB"_s), history);

    // An earlier export is replaced after the dialog's question.
    prompter.clear();
    // A file that reads as an earlier export may be replaced once the question is answered Yes.
    writeFile(net + u"old.csv"_s, "\"old\",1\r\n");
    prompter.queuePath(net + u"old.csv"_s);
    prompter.queueAnswer(qv::AnswerYes);
    EXPECT_TRUE(editor->cmdExport_Click().succeeded());
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{net + u"old.csv already exists."_s + QChar(13) + u"Do you want to replace it?"_s});
    EXPECT_EQ(prompter.messages().value(0).title, u"Export Log File Report"_s);
    EXPECT_TRUE(readFile(net + u"old.csv"_s).startsWith(u"12,0"_s));
}

TEST_F(Editor, BatchExportNeverReplacesAFileThatIsNotAnExport)
{
    registerGroupReport();
    ASSERT_NE(start(), nullptr);
    editor->tabViewer->setCurrentIndex(2);
    const QString net = network->netDir();
    const QByteArray database = QByteArray("SQLite format 3") + '\0' + QByteArray(100, 'x');
    const struct
    {
        const char* name;
        QString analysis;
        // A file or folder put at the export's place before the case; empty means none.
        QString existing;         // a file or folder there before the export; empty: none
        QByteArray existingBytes; // empty with a name: a folder
        QString written;          // the export's file; empty: refused
    } cases[] = {
        {"named like the history database", u"TALYDATA.MDB"_s, u"TALYDATA.MDB"_s, database,
         u"TALYDATA.MDB.CSV"_s},
        {"named like the user database", u"MASTER.MDB"_s, {}, {}, u"MASTER.MDB.CSV"_s},
        {"named like a group file", u"Office.GRP"_s, u"Office.GRP"_s, database, u"Office.GRP.CSV"_s},
        {"an earlier export is replaced", u"Weekly"_s, u"Weekly.CSV"_s, "\"old\",1\r\n", u"Weekly.CSV"_s},
        {"its own extension kept", u"Weekly.tab"_s, {}, {}, u"Weekly.tab"_s},
        {"a database under the export's name", u"Weekly"_s, u"Weekly.CSV"_s, database, {}},
        {"a binary file under the export's name",
         u"Daily.tab"_s,
         u"Daily.tab"_s,
         QByteArray("MZ\0\1", 4),
         {}},
        {"a folder under the export's name", u"Monthly"_s, u"Monthly.CSV"_s, {}, {}},
    };
    // The user database must stay unchanged, though an analysis is named after it.
    const QByteArray masterBefore = qv::test::readBytes(net + u"MASTER.MDB"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        if (!c.existing.isEmpty()) {
            // Both file and folder are removed so each case starts from exactly the thing it
            // lists.
            QFile::remove(net + c.existing);
            QDir(net + c.existing).removeRecursively();
            if (c.existingBytes.isEmpty())
                ASSERT_TRUE(QDir().mkpath(net + c.existing));
            else
                writeFile(net + c.existing, c.existingBytes);
        }
        state.BatchExporting = true;
        state.KeepBusyMessage = true; // the busy window stays up to be read
        // Leading space as in the program's own report names, so the message and the busy text use
        // the bare name.
        state.StatusReportName = u" "_s + c.analysis;
        const RunResult result = editor->cmdExport_Click();
        if (c.written.isEmpty()) {
            EXPECT_EQ(result.outcome, RunOutcome::Failed);
            ASSERT_EQ(prompter.messageTexts().size(), 1);
            EXPECT_TRUE(prompter.messageTexts().at(0).contains(net + c.existing))
                << prompter.messageTexts().at(0).toStdString();
        } else {
            EXPECT_TRUE(result.succeeded());
            EXPECT_TRUE(prompter.messages().isEmpty());
            EXPECT_EQ(editor->lastExportPath(), net + c.written);
            EXPECT_TRUE(readFile(net + c.written).startsWith(u"12"_s));
            ASSERT_NE(qv::WaitMessageWindow(), nullptr);
            // For "Weekly" the busy window reads "Exporting Weekly report to Weekly.CSV...".
            EXPECT_EQ(qv::WaitMessageWindow()->lblLoading->text(),
                      u"Exporting "_s + c.analysis + u" report to "_s + c.written + u"..."_s);
        }
        // Where the export went elsewhere, the file or folder already there is left exactly as it
        // was.
        if (!c.existing.isEmpty() && c.existing != c.written) {
            if (c.existingBytes.isEmpty())
                EXPECT_TRUE(QFileInfo(net + c.existing).isDir());
            else
                EXPECT_EQ(qv::test::readBytes(net + c.existing), c.existingBytes);
        }
        state.KeepBusyMessage = false;
        // The busy window kept up for reading is taken down before the next case.
        qv::HideBusyMessage(false);
    }
    EXPECT_EQ(qv::test::readBytes(net + u"MASTER.MDB"_s), masterBefore);
    state.BatchExporting = false;
    state.StatusReportName.clear();
}

TEST_F(Editor, AFailedBuildIsNeitherExportedNorPrinted)
{
    // A generator that fails: export and print must both stop before writing.
    registerGroupReport(true);
    ASSERT_NE(start(), nullptr);
    editor->tabViewer->setCurrentIndex(2);
    state.BatchExporting = true;
    state.StatusReportName = u" Weekly"_s;
    EXPECT_EQ(editor->cmdExport_Click().outcome, RunOutcome::Failed);
    // No CSV is written, and the one message names the analysis.
    EXPECT_FALSE(QFile::exists(network->netDir() + u"Weekly.CSV"_s));
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().at(0).contains(u"Weekly"_s));

    prompter.clear();
    const QString pdf = root() + u"failed.pdf"_s;
    // The printer dialog is accepted with a PDF path; the failed build must keep that file from
    // being made.
    prompter.queuePrinter(true, pdf);
    EXPECT_EQ(editor->cmdPrint_Click().outcome, RunOutcome::Failed);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
}

TEST_F(Editor, PrintsTheGridOrTheGraphToPdf)
{
    registerGroupReport();
    ASSERT_NE(start(), nullptr);
    editor->options().chksummary[2]->setChecked(true);
    editor->tabViewer->setCurrentIndex(2);

    const QString gridPdf = root() + u"grid.pdf"_s;
    // Accepted printer dialog with a PDF file.
    prompter.queuePrinter(true, gridPdf);
    EXPECT_TRUE(editor->cmdPrint_Click().succeeded());
    // Printing from the group page built the report once.
    EXPECT_EQ(builds, 1);
    EXPECT_GT(QFileInfo(gridPdf).size(), 0);
    // The dialog offers neither a page range nor a selection.
    EXPECT_FALSE(prompter.prompts().at(0).printOptions.pageRange);
    EXPECT_FALSE(prompter.prompts().at(0).printOptions.selection);
    // The dialog proposes a PDF named after the analysis, not after the print job.
    EXPECT_EQ(QFileInfo(prompter.prompts().at(0).printOptions.pdfFile).fileName(), u"Report.pdf"_s);
    // The frozen column set by the generator is still in place after printing.
    EXPECT_EQ(editor->viewerGrid().frozenCols(), 1);
    EXPECT_FALSE(editor->chartVisible());

    // On the viewer with the graph in front, Print prints the graph without building again.
    editor->cmdView_Click();
    ASSERT_TRUE(editor->chartVisible());
    const QString graphPdf = root() + u"graph.pdf"_s;
    prompter.queuePrinter(true, graphPdf);
    EXPECT_TRUE(editor->cmdPrint_Click().succeeded());
    // Still one build: the graph was printed without building again.
    EXPECT_EQ(builds, 1);
    EXPECT_GT(QFileInfo(graphPdf).size(), 0);

    // A print the report layer cannot carry out is reported.
    prompter.clear();
    // A PDF in a missing folder fails with one message and no busy cursor left.
    prompter.queuePrinter(true, root() + u"missing/folder/x.pdf"_s);
    EXPECT_EQ(editor->cmdPrint_Click().outcome, RunOutcome::Failed);
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A cancelled printer dialog prints nothing and says nothing.
    prompter.clear();
    // A cancelled printer dialog ends as Cancelled with no message.
    prompter.queuePrinter(false);
    EXPECT_EQ(editor->cmdPrint_Click().outcome, RunOutcome::Cancelled);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// Printed through the real printer dialog: it offers printers alone, and its "PDF File..." opens the
// program's save dialog. What stands at NETDIR's Report.pdf that the rule of saves refuses (a
// workstation's pipe, a link to a device, a link to nothing, ...) is named while the dialog is open;
// nothing there is opened, made or waited on, nothing is built, and a cancel prints nothing. A
// name without an extension prints into that name with ".pdf".
TEST_F(Editor, APdfFileIsChosenInTheSaveDialogWhichRefusesWhatStandsAtTheName)
{
    registerGroupReport();
    // Real dialogs replace the queued prompter, so the printer dialog and the save dialog actually
    // open.
    qv::QtPrompter dialogs;
    context.prompter = &dialogs;
    ASSERT_NE(start(), nullptr);
    editor->tabViewer->setCurrentIndex(2);
    const QString pdf = network->netDir() + u"Report.pdf"_s;
    for (const qv::test::StandingCase& c : qv::test::standingCases()) {
        SCOPED_TRACE(c.name);
        // Puts this case's thing at NETDIR's Report.pdf, pointing elsewhere where the case needs a
        // target.
        const qv::test::StandingAtName standing(c.at, pdf, root() + u"elsewhere"_s);
        const qv::test::PrintChoiceDriver driver({pdf});
        RunOutcome outcome = RunOutcome::Ok;
        {
            const qv::test::PipeDeadline deadline(standing.pipes());
            // Only the print runs while the pipe deadline is held.
            outcome = editor->cmdPrint_Click().outcome;
        }
        EXPECT_EQ(outcome, RunOutcome::Cancelled);
        // Each refusal ends as Cancelled before anything is built.
        EXPECT_EQ(builds, 0);
        qv::test::expectPdfChoiceRefused(driver, c.at, standing, pdf);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    // A name without an extension prints into Checked.pdf.
    const qv::test::PrintChoiceDriver driver({network->netDir() + u"Checked"_s});
    EXPECT_TRUE(editor->cmdPrint_Click().succeeded());
    EXPECT_EQ(driver.printerDialogs, 1);
    // One printer dialog and no message box on a good choice.
    EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join(u'|').toStdString();
    EXPECT_GT(QFileInfo(network->netDir() + u"Checked.pdf"_s).size(), 0);
}

// A PDF file chosen in the printer dialog may not replace a file of the site: the dialog opens
// again before the report is built, and prints into the next file chosen; an earlier PDF is still
// replaced.
TEST_F(Editor, PrintToAFileNeverReplacesAFileOfTheSite)
{
    registerGroupReport();
    ASSERT_NE(start(), nullptr);
    editor->tabViewer->setCurrentIndex(2);
    // Cancelled when it opens again: nothing is built or printed.
    prompter.queuePrinter(true, network->masterPath());
    prompter.queuePrinter(false);
    EXPECT_EQ(editor->cmdPrint_Click().outcome, RunOutcome::Cancelled);
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(prompter.messages().size(), 1);

    QList<RunOutcome> outcomes;
    // Queues the chosen file and, when given, the next file for the reopened dialog, then records
    // the outcome and checks that no busy cursor is left.
    const auto print = [&](const QString& chosen, const QString& next) {
        prompter.queuePrinter(true, chosen);
        if (!next.isEmpty())
            prompter.queuePrinter(true, next);
        outcomes.append(editor->cmdPrint_Click().outcome);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    };
    qv::test::expectSiteFilesRefused(*network, prompter, {.next = root() + u"next.pdf"_s}, print);
    // Each of the five refusals ends Ok by printing into the next file, with one build in all.
    EXPECT_EQ(outcomes, QList<RunOutcome>(5, RunOutcome::Ok));
    EXPECT_EQ(builds, 1);

    outcomes.clear();
    // An earlier PDF of the same name is replaced, with one Ok print.
    qv::test::expectEarlierPdfReplaced(prompter, root() + u"Report.pdf"_s,
                                       [&](const QString& chosen) { print(chosen, {}); });
    EXPECT_EQ(outcomes, QList<RunOutcome>{RunOutcome::Ok});
}

// A print to a PDF file that the disk cannot take names the file and the system's reason, guessing
// nothing; an earlier file of that name stays as it was.
TEST_F(Editor, APdfOnAFullDiskNamesTheFileAndTheSystemsReason)
{
    registerGroupReport();
    ASSERT_NE(start(), nullptr);
    editor->options().chksummary[2]->setChecked(true);
    editor->tabViewer->setCurrentIndex(2);
    const QString pdf = root() + u"Report.pdf"_s;
    // Content that must survive both failed prints.
    const QByteArray old = "%PDF-1.4 printed yesterday\n%%EOF\n";
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // The grid, and the graph on screen: each written whole only when the commit writes it out.
    for (const bool graph : {false, true}) {
        SCOPED_TRACE(graph ? "graph" : "grid");
        if (graph) {
            editor->cmdView_Click();
            ASSERT_TRUE(editor->chartVisible());
        }
        prompter.clear();
        prompter.queuePrinter(true, pdf);
        RunResult printed;
        {
            // Flushing Report.pdf fails with ENOSPC, only during this print.
            const qv::test::WriteFault full(qv::WriteStep::Flush, ENOSPC, u"Report.pdf"_s);
            printed = editor->cmdPrint_Click();
        }
        EXPECT_EQ(printed.outcome, RunOutcome::Failed);
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages()[0].kind, qv::PromptKind::Critical);
        // The message names the file and the system's text for ENOSPC.
        EXPECT_EQ(prompter.messages()[0].text, u"Cannot write "_s + pdf + u": No space left on device"_s);
        // The old PDF keeps its bytes, and no temporary file is left in the folder.
        EXPECT_EQ(readFile(pdf).toLatin1(), old);
        EXPECT_EQ(qv::test::temporaryFilesIn(root()), QStringList());
    }
}

TEST_F(Editor, LayoutKeepsTheStripOrderAndTheGraphOverTheGrid)
{
    ASSERT_NE(start(), nullptr);
    // Usable on a laptop screen, never smaller than the design size.
    const QSize minimum = editor->minimumSizeHint();
    EXPECT_LE(minimum.width(), 1366);
    EXPECT_LE(minimum.height(), 740);
    editor->resize(1200, 760);
    editor->tabViewer->setCurrentIndex(4);
    QCoreApplication::processEvents();
    QList<int> lefts;
    // The strip's buttons from Options to Cancel must stand left to right in this order.
    for (QPushButton* button : {editor->cmdOptions, editor->cmdView[0], editor->cmdPrint[0],
                                editor->cmdExport[0], editor->cmdGroups[0], editor->cmdCancel[0]})
        lefts.append(button->geometry().left());
    EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()));
    // Cancel reaches to within 20 pixels of the panel's right edge.
    EXPECT_GT(editor->cmdCancel[0]->geometry().right(), editor->panelReport->width() - 20);
    const QRect grid = editor->spreadViewer->geometry();
    editor->options().chksummary[2]->setChecked(true);
    // With graphs on, the chart replaces the grid and takes exactly the grid's rectangle.
    editor->SetGraph(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->Chart->isVisible());
    EXPECT_FALSE(editor->spreadViewer->isVisible());
    EXPECT_EQ(editor->Chart->geometry(), grid);

    // Taller window, taller frames: each keeps its share of its page.
    editor->tabViewer->setCurrentIndex(2);
    QCoreApplication::processEvents();
    // Height of frame 14 in the 760-pixel window, to compare after growing it to 900.
    const int before = editor->frameStep[14]->height();
    editor->resize(1200, 900);
    QCoreApplication::processEvents();
    EXPECT_GT(editor->frameStep[14]->height(), before);
    // Frame 14 grows and stays more than twice the height of frame 10.
    EXPECT_GT(editor->frameStep[14]->height(), 2 * editor->frameStep[10]->height());
}

TEST_F(Editor, EnterInTheSearchTextSearches)
{
    ASSERT_NE(start(), nullptr);
    QString found;
    // The callback gets the search text and returns true to report a match.
    frmDiskOp dialog(state.language, [&](const QString& text) {
        found = text;
        return true;
    });
    dialog.show();
    dialog.txtSearch->setText(u"  Gar "_s);
    dialog.txtSearch->setFocus();
    QTest::keyClick(dialog.txtSearch, Qt::Key_Return);
    // Enter searches with the text trimmed of spaces, and a match closes the dialog.
    EXPECT_EQ(found, u"Gar"_s);
    EXPECT_FALSE(dialog.isVisible());
}
