/*
 * Tests the main window's wiring of the two definition grids on a test network. The fixture
 * installs SetUpDefinitionGrids as the start-up step and writes a two-item PELLAXIS.DIR into the
 * program folder and two empty group files into NETDIR. The window then prepares spreadData and
 * spreadTime in their frames. It fills the series grid's row 4 and some listGroup widgets from the
 * group files. It refills headings on user picks while the grid's chkAlter box is ticked, and
 * links the six cmdSpread buttons to each grid's clipboard actions. The tests also cover a missing
 * dictionary, which prompts once without stopping start-up, and the viewer's Home and End keys.
 */
#include "shell/DefinitionGrids.h"

#include "ShellFixture.h"
#include "common/Dates.h"
#include "common/report/GridView.h"
#include "common/report/ReportGrid.h"
#include "shell/DefinitionGrid.h"
#include "shell/DefinitionGridView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

// The editor started on a network whose program folder holds a dictionary of two items and
// whose NETDIR holds two group files.
class DefinitionGridsWindow : public ShellNetwork
{
protected:
    void SetUp() override
    {
        ShellNetwork::SetUp();
        // Without this hook, start-up would not set up the definition grids.
        services.setUpDefinitionGrids = SetUpDefinitionGrids;
        writeFile(
            network->programDir() + u"PELLAXIS.DIR"_s,
            "\"Keystrokes\",\"Keystrokes\",\"Key\",\"strokes\",\"typed\",\"\",\"#,##0\",\"\"\r\n"
            "\"Key Breaks\",\"Key_L1_Taken\",\"Key\",\"Breaks\",\"Taken\",\"Key_L1_Given\",\"0.0\",\"\"\r\n");
        // The groups appear without their extension and sorted ignoring case: "everyone" before
        // "Office", though 'O' comes before 'e' in plain character order.
        writeFile(network->netDir() + u"Office.GRP"_s, "");
        writeFile(network->netDir() + u"everyone.grp"_s, "");
    }

    frmPellaxis* startShown()
    {
        frmPellaxis* window = start();
        if (window) {
            window->show();
            window->tabViewer->setCurrentIndex(2);
        }
        return window;
    }

    // Picks entry position of the cell's list through the cell editor, as the user does.
    static void pick(DefinitionGridView* spread, int col, int row, int position)
    {
        // Column and row are counted from 1, so the model index is (row − 1, col − 1).
        const QModelIndex cell = spread->grid().index(row - 1, col - 1);
        spread->setCurrentIndex(cell);
        spread->edit(cell);
        auto* combo = spread->viewport()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        combo->hidePopup();
        combo->setCurrentIndex(position);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user pick
        // would.
        Q_EMIT combo->activated(position);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(DefinitionGridsWindow, StartUpPreparesBothGridsInTheirFrames)
{
    frmPellaxis* window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(prompter.prompts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
    // spreadData sits in frameStep[14] and spreadTime in frameStep[12], and both alter boxes start
    // ticked.
    EXPECT_TRUE(window->frameStep[14]->isAncestorOf(window->spreadData));
    EXPECT_TRUE(window->frameStep[12]->isAncestorOf(window->spreadTime));
    EXPECT_TRUE(window->chkAlter[0]->isChecked());
    EXPECT_TRUE(window->chkAlter[1]->isChecked());
    EXPECT_EQ(window->definitionGrids().dictionary().count, 2);

    // Hour entries are a blank before the time in the state's TimeFormat. Noon is entry 12 of the
    // from-list and entry 11 of the to-list, which ends with midnight.
    const QString noon = u' ' + qv::formatTimeWith(QTime(12, 0), state.TimeFormat);
    for (DefinitionGridView* spread : {window->spreadData, window->spreadTime}) {
        const DefinitionGrid& grid = spread->grid();
        EXPECT_EQ(grid.choices(1), (QStringList{QString(), u"Keystrokes"_s, u"Key Breaks"_s}));
        EXPECT_EQ(grid.choices(6).size(), 24);
        EXPECT_EQ(grid.choices(6).at(12), noon);
        EXPECT_EQ(grid.choices(7).at(11), noon);
        EXPECT_EQ(grid.choices(7).last(), u' ' + qv::formatTimeWith(QTime(0, 0), state.TimeFormat));
        EXPECT_EQ(grid.headingColour(), QColor(0, 0, 128));
    }
    EXPECT_EQ(window->spreadData->grid().text(3, 0), u"Report Column 3"_s);
    EXPECT_EQ(window->spreadTime->grid().text(3, 0), u"Time Series 3"_s);
    // The group lists of start-up.
    EXPECT_EQ(window->spreadTime->grid().choices(4), (QStringList{u"everyone"_s, u"Office"_s}));
    // listGroup[0] and listGroup[11] get the groups, but listGroup[2] stays empty.
    EXPECT_EQ(window->listGroup[0]->count(), 2);
    EXPECT_EQ(window->listGroup[11]->count(), 2);
    EXPECT_EQ(window->listGroup[2]->count(), 0);

    // A group file written later is offered after the next call.
    writeFile(network->netDir() + u"Result.GRP"_s, "");
    // LoadGroupLists reads NETDIR again, so the new group file is offered and Result sorts last.
    ASSERT_TRUE(window->definitionGrids().LoadGroupLists().ok());
    EXPECT_EQ(window->spreadTime->grid().choices(4), (QStringList{u"everyone"_s, u"Office"_s, u"Result"_s}));
    EXPECT_EQ(window->listGroup[4]->count(), 3);
}

TEST_F(DefinitionGridsWindow, APickRefillsTheHeadingsWhileTheBoxIsTicked)
{
    frmPellaxis* window = startShown();
    ASSERT_NE(window, nullptr);
    DefinitionGrid& data = window->spreadData->grid();
    DefinitionGrid& time = window->spreadTime->grid();

    // Position 2 is "Key Breaks", so rows 13 to 15 take its headers, row 16 becomes " Sum" and row
    // 21 takes its format, "0.0".
    pick(window->spreadData, 1, 1, 2);
    EXPECT_EQ(data.text(1, 13), u"Key"_s);
    EXPECT_EQ(data.text(1, 15), u"Taken"_s);
    EXPECT_EQ(data.text(1, 16), u" Sum"_s);
    EXPECT_EQ(data.text(1, 21), u"0.0"_s);
    // Picking "Daily" in row 2 refills row 16 with the period before the function.
    pick(window->spreadData, 1, 2, 2);
    EXPECT_EQ(data.text(1, 16), u"Daily Sum"_s);

    // An analysis restore writes as the program: nothing is refilled.
    data.setText(1, 3, u"Avg"_s);
    data.setText(1, 1, u"Keystrokes"_s);
    EXPECT_EQ(data.text(1, 16), u"Daily Sum"_s);
    EXPECT_EQ(data.text(1, 15), u"Taken"_s);

    // Each box governs its own grid.
    window->chkAlter[0]->setChecked(false);
    pick(window->spreadData, 2, 1, 1);
    EXPECT_EQ(data.text(2, 13), QString());
    pick(window->spreadTime, 2, 1, 1);
    EXPECT_EQ(time.text(2, 14), u"strokes"_s);
    EXPECT_EQ(time.text(2, 22), u"12"_s);
}

TEST_F(DefinitionGridsWindow, TheSixClipboardButtons)
{
    frmPellaxis* window = startShown();
    ASSERT_NE(window, nullptr);
    const struct
    {
        DefinitionGridView* spread;
        int copy, paste, cut;
    } grids[] = {{window->spreadData, 0, 1, 2}, {window->spreadTime, 5, 4, 3}};
    for (const auto& g : grids) {
        SCOPED_TRACE(g.copy);
        EXPECT_EQ(window->cmdSpread[g.copy]->text(), u"Copy"_s);
        EXPECT_EQ(window->cmdSpread[g.paste]->text(), u"Paste"_s);
        EXPECT_EQ(window->cmdSpread[g.cut]->text(), u"Cut"_s);
        DefinitionGrid& grid = g.spread->grid();
        grid.pasteText(1, 13, u"a\tb\r\n"_s);
        g.spread->setActiveCell(1, 13);
        // Model indices (12, 0) and (12, 1) are row 13, columns 1 and 2.
        g.spread->selectionModel()->select(QItemSelection(grid.index(12, 0), grid.index(12, 1)),
                                           QItemSelectionModel::Select);
        window->cmdSpread[g.copy]->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\tb\r\n"_s);
        window->cmdSpread[g.cut]->click();
        EXPECT_EQ(grid.blockText({1, 13, 2, 13}), u"\t\r\n"_s);
        g.spread->selectionModel()->clearSelection();
        g.spread->setActiveCell(5, 20);
        window->cmdSpread[g.paste]->click();
        EXPECT_EQ(grid.blockText({5, 20, 6, 20}), u"a\tb\r\n"_s);
    }
}

TEST_F(DefinitionGridsWindow, AMissingDictionaryIsShownOnceAndStartUpGoesOn)
{
    QFile::remove(network->programDir() + u"PELLAXIS.DIR"_s);
    frmPellaxis* window = start();
    ASSERT_NE(window, nullptr);
    const QList<qv::RecordedPrompt> messages = prompter.messages();
    // The missing dictionary gives exactly one Exclamation message, which names the file.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).kind, qv::PromptKind::Exclamation);
    EXPECT_TRUE(messages.at(0).text.contains(u"PELLAXIS.DIR"_s)) << messages.at(0).text.toStdString();
    EXPECT_TRUE(window->isVisible());
    // The window still opens, with the fixed lists and the groups but no data-item list.
    EXPECT_FALSE(window->spreadData->grid().hasChoices(1));
    EXPECT_EQ(window->spreadData->grid().choices(2), (QStringList{QString(), u"Hourly"_s, u"Daily"_s}));
    EXPECT_EQ(window->spreadTime->grid().choices(4).size(), 2);
}

TEST_F(DefinitionGridsWindow, ViewerHomeAndEndKeys)
{
    frmPellaxis* window = startShown();
    ASSERT_NE(window, nullptr);
    window->tabViewer->setCurrentIndex(4);
    qv::ReportGrid& viewer = window->viewerGrid();
    viewer.setMaxRows(1500);
    viewer.setMaxCols(23);
    const auto active = [&viewer] { return std::pair(viewer.activeCol(), viewer.activeRow()); };

    viewer.setActiveCell(5, 40);
    QTest::keyClick(window->spreadViewer, Qt::Key_Home);
    // Home moves to column 2, row 9, and End to column 2, row 1500, the last row set by
    // setMaxRows.
    EXPECT_EQ(active(), std::pair(2, 9));
    QTest::keyClick(window->spreadViewer, Qt::Key_End);
    EXPECT_EQ(active(), std::pair(2, 1500));

    // With Shift held Home is the grid's own key: it never jumps to row 9.
    viewer.setActiveCell(5, 40);
    QTest::keyClick(window->spreadViewer, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(viewer.activeRow(), 40);
}
