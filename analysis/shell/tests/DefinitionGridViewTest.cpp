/*
 * Tests DefinitionGridView, the widget showing a DefinitionGrid, through real cell editors in an
 * offscreen window. The Shown fixture prepares a grid from a dictionary with two equal names,
 * fills the hour lists and shows its view. Its helpers open an editor on a cell, pick a list entry
 * as the user would, and let closed editors be deleted. The tests check that editor writes are
 * user changes that keep the picked position. They also check that Delete clears the selected
 * blocks only where setDeleteClearsSelection was turned on, that the clipboard actions copy, paste
 * and cut blocks, and that the editor type follows the row's choice list.
 */
#include "shell/DefinitionGridView.h"

#include "shell/DataItemDictionary.h"
#include "shell/DefinitionGrid.h"
#include "shell/DefinitionGridSetup.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using pellaxis::DataItemDictionary;
using pellaxis::DefinitionGrid;
using pellaxis::DefinitionGridKind;
using pellaxis::DefinitionGridView;

namespace {

// A prepared grid in its view, shown offscreen: two data items of the same name and a third.
struct Shown
{
    // grid is declared before view, so it is built first and can be handed to the view.
    explicit Shown(DefinitionGridKind kind) : grid(kind), view(grid)
    {
        DataItemDictionary dictionary;
        dictionary.count = 3;
        // count is set by hand and only choiceList is filled, which is all PrepareDefinitionGrid
        // needs for row 1's list.
        dictionary.choiceList = u"\tBreaks\tBreaks\tKeystrokes"_s;
        pellaxis::PrepareDefinitionGrid(grid, dictionary);
        pellaxis::SetFromHourChoices(grid, [](const QTime& t) { return t.toString(u"hh:mm AP"_s); });
        pellaxis::SetToHourChoices(grid, [](const QTime& t) { return t.toString(u"hh:mm AP"_s); });
        // Only the data grid has Delete clear the selection.
        view.setDeleteClearsSelection(kind == DefinitionGridKind::Data);
        view.resize(900, 600);
        view.show();
        // edit() opens an editor only once the view is shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Turns the grid's 1-based column and row into the model index (row − 1, col − 1).
    QModelIndex cell(int col, int row) const { return grid.index(row - 1, col - 1); }

    // The open cell editor of the given kind, or null.
    template <class Editor> Editor* editor() const { return view.viewport()->findChild<Editor*>(); }

    // Opens the cell's editor and picks the entry at position from its list.
    void pickThroughEditor(int col, int row, int position)
    {
        view.setActiveCell(col, row);
        view.edit(cell(col, row));
        auto* combo = editor<QComboBox>();
        ASSERT_NE(combo, nullptr);
        // The list is closed, and the pick is made by setting the index and emitting activated,
        // since setCurrentIndex alone does not emit activated.
        combo->hidePopup();
        combo->setCurrentIndex(position);
        Q_EMIT combo->activated(position);
        // Without settling, the next editor<>() call could find this closed editor.
        settle();
    }

    // Lets closed editors go.
    static void settle()
    {
        QApplication::processEvents();
        // Editors closed with deleteLater go only when deferred deletes are sent, which
        // processEvents alone does not do.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void select(int col1, int row1, int col2, int row2)
    {
        view.selectionModel()->select(QItemSelection(cell(col1, row1), cell(col2, row2)),
                                      QItemSelectionModel::Select);
    }

    DefinitionGrid grid;
    DefinitionGridView view;
};

} // namespace

TEST(DefinitionGridView, EditorChangesAreTheUsersAndKeepThePickedPosition)
{
    Shown s(DefinitionGridKind::Time);
    QSignalSpy changes(&s.grid, &DefinitionGrid::cellChanged);
    // The second "Breaks" stays the second.
    s.pickThroughEditor(2, 1, 2);
    EXPECT_EQ(s.grid.text(2, 1), u"Breaks"_s);
    EXPECT_EQ(s.grid.listPosition(2, 1), 2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0), (QList<QVariant>{2, 1}));

    // A typed value where the row has no list.
    s.view.setActiveCell(2, 11);
    s.view.edit(s.cell(2, 11));
    auto* typed = s.editor<QLineEdit>();
    ASSERT_NE(typed, nullptr);
    QTest::keyClicks(typed, u"7"_s);
    // Return commits the typed text, and that counts as a user change of (2, 11).
    QTest::keyClick(typed, Qt::Key_Return);
    Shown::settle();
    EXPECT_EQ(s.grid.text(2, 11), u"7"_s);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1), (QList<QVariant>{2, 11}));

    // Picking what the cell holds already is no change.
    s.pickThroughEditor(2, 1, 2);
    EXPECT_EQ(changes.count(), 2);
}

TEST(DefinitionGridView, DeleteClearsEverySelectedBlockOrTheActiveCell)
{
    Shown s(DefinitionGridKind::Data);
    for (int col = 1; col <= 6; ++col) {
        for (int row = 13; row <= 16; ++row)
            s.grid.setText(col, row, u"x"_s);
    }
    // Two blocks: columns 1-2 of rows 13-14, and column 5 of rows 15-16.
    s.view.setActiveCell(1, 13);
    s.select(1, 13, 2, 14);
    s.select(5, 15, 5, 16);
    // Each selected block is cleared, and the cells between the blocks keep their "x".
    QTest::keyClick(&s.view, Qt::Key_Delete);
    EXPECT_EQ(s.grid.blockText({1, 13, 6, 16}), u"\t\tx\tx\tx\tx\r\n"
                                                u"\t\tx\tx\tx\tx\r\n"
                                                u"x\tx\tx\tx\t\tx\r\n"
                                                u"x\tx\tx\tx\t\tx\r\n"_s);

    // Nothing selected: the active cell alone.
    s.view.selectionModel()->clearSelection();
    // NoUpdate moves the active cell without selecting it, so Delete falls back to that one cell.
    s.view.selectionModel()->setCurrentIndex(s.cell(3, 15), QItemSelectionModel::NoUpdate);
    QTest::keyClick(&s.view, Qt::Key_Delete);
    EXPECT_EQ(s.grid.text(3, 15), QString());
    EXPECT_EQ(s.grid.text(3, 16), u"x"_s);
    EXPECT_EQ(s.grid.text(4, 15), u"x"_s);

    // spreadTime has no Delete handling.
    Shown t(DefinitionGridKind::Time);
    t.grid.setText(1, 13, u"kept"_s);
    t.view.setActiveCell(1, 13);
    // The series grid never had setDeleteClearsSelection turned on, so Delete leaves the cell.
    QTest::keyClick(&t.view, Qt::Key_Delete);
    EXPECT_EQ(t.grid.text(1, 13), u"kept"_s);
}

TEST(DefinitionGridView, CopyPasteReproducesABlockAndCutEmptiesIt)
{
    Shown s(DefinitionGridKind::Data);
    QSignalSpy changes(&s.grid, &DefinitionGrid::cellChanged);
    s.grid.pasteText(1, 13, u"a\tb\r\nc\td\r\n"_s);
    s.view.setActiveCell(1, 13);
    s.select(1, 13, 2, 14);
    // Of two selected blocks, only the one holding the active cell is copied.
    s.select(6, 20, 6, 20); // another block: the one holding the active cell is copied
    s.view.copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\tb\r\nc\td\r\n"_s);

    s.view.selectionModel()->clearSelection();
    s.view.setActiveCell(4, 16);
    // With nothing selected, the paste goes in at the active cell.
    s.view.pasteFromClipboard();
    EXPECT_EQ(s.grid.blockText({4, 16, 5, 17}), u"a\tb\r\nc\td\r\n"_s);

    // A paste at the grid's edge is cut there.
    s.view.setActiveCell(20, 25);
    // At (20, 25) only the top-left cell fits, so only "a" is written.
    s.view.pasteFromClipboard();
    EXPECT_EQ(s.grid.text(20, 25), u"a"_s);

    s.view.setActiveCell(1, 13);
    s.select(1, 13, 2, 14);
    s.view.cutToClipboard();
    EXPECT_EQ(s.grid.blockText({1, 13, 2, 14}), u"\t\r\n\t\r\n"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\tb\r\nc\td\r\n"_s);
    // Copy, paste and cut are program writes, so cellChanged is never raised.
    EXPECT_EQ(changes.count(), 0); // block actions are no user changes
}

TEST(DefinitionGridView, EditorsFollowTheRowsChoiceLists)
{
    Shown s(DefinitionGridKind::Data);
    s.grid.setChoiceList(8, u"05-10-12\t05-12-31"_s);
    const struct
    {
        int row;
        QStringList firstEntries; // empty: a text editor
    } cases[] = {
        {4, {u"Yes"_s}},
        {6, {u" 12:00 AM"_s, u" 01:00 AM"_s}},
        {7, {u" 01:00 AM"_s}},
        {8, {u"05-10-12"_s, u"05-12-31"_s}},
        {11, {}},
        {13, {}},
        {23, {QString(), u"Yes"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        s.view.setActiveCell(1, c.row);
        s.view.edit(s.cell(1, c.row));
        auto* combo = s.editor<QComboBox>();
        if (c.firstEntries.isEmpty()) {
            EXPECT_EQ(combo, nullptr);
        } else {
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < c.firstEntries.size(); ++i)
                EXPECT_EQ(combo->itemText(i), c.firstEntries.at(i));
            // The editor shows the whole list. Row 23 starts with the empty entry, while the data
            // grid's row 4 list and the hour and date lists have none.
            EXPECT_EQ(combo->count(), s.grid.choices(c.row).size());
            combo->hidePopup();
        }
        QWidget* open = combo ? static_cast<QWidget*>(combo) : s.editor<QLineEdit>();
        ASSERT_NE(open, nullptr);
        // Escape closes the editor without writing, before the next row is tried.
        QTest::keyClick(open, Qt::Key_Escape);
        Shown::settle();
    }
}
