#include "shell/DefinitionGridView.h"

#include "shell/DataItemDictionary.h"
#include "shell/DefinitionGrid.h"
#include "shell/DefinitionGridSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using pellaxis::DataItemDictionary;
using pellaxis::DefinitionGrid;
using pellaxis::DefinitionGridFrame;
using pellaxis::DefinitionGridKind;
using pellaxis::DefinitionGridView;

namespace {

// Two items of the same name with different headers, and a third.
DataItemDictionary dictionary()
{
    DataItemDictionary d;
    d.count = 3;
    d.choiceList = u"\tBreaks\tBreaks\tKeystrokes"_s;
    const QStringList headers[] = {{u"Breaks"_s, u"Level"_s, u"One"_s},
                                   {u"Breaks"_s, u"Level"_s, u"Two"_s},
                                   {u"Key"_s, u"strokes"_s, u""_s}};
    for (int i = 0; i < 3; ++i) {
        for (int h = 0; h < 3; ++h)
            d.DataItemHeader[h][i] = headers[i].at(h);
        d.DataItemFormat[i] = u"#,##0"_s;
    }
    return d;
}

// A prepared grid in its frame, shown offscreen.
struct Shown
{
    explicit Shown(DefinitionGridKind kind) : grid(kind), frame(grid, dict)
    {
        pellaxis::PrepareDefinitionGrid(grid, dict);
        pellaxis::SetFromHourChoices(grid, [](const QTime& t) { return t.toString(u"hh:mm AP"_s); });
        pellaxis::SetToHourChoices(grid, [](const QTime& t) { return t.toString(u"hh:mm AP"_s); });
        pellaxis::ColourDefinitionHeadings(grid);
        frame.resize(900, 600);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    QModelIndex cell(int col, int row) const { return grid.index(row - 1, col - 1); }

    // The open cell editor of the given kind, or null.
    template <class Editor> Editor* editor() const { return frame.spread->viewport()->findChild<Editor*>(); }

    // Opens the cell's editor and picks the entry at position from its list.
    void pickThroughEditor(int col, int row, int position)
    {
        frame.spread->setActiveCell(col, row);
        frame.spread->edit(cell(col, row));
        auto* combo = editor<QComboBox>();
        ASSERT_NE(combo, nullptr);
        combo->hidePopup();
        combo->setCurrentIndex(position);
        Q_EMIT combo->activated(position);
        settle();
    }

    // Lets closed editors go.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void select(int col1, int row1, int col2, int row2)
    {
        frame.spread->selectionModel()->select(QItemSelection(cell(col1, row1), cell(col2, row2)),
                                               QItemSelectionModel::Select);
    }

    DataItemDictionary dict = dictionary();
    DefinitionGrid grid;
    DefinitionGridFrame frame;
};

} // namespace

TEST(DefinitionGridFrame, PickingAnItemRefillsTheHeadingsAProgramWriteDoesNot)
{
    for (const auto kind : {DefinitionGridKind::Data, DefinitionGridKind::Time}) {
        SCOPED_TRACE(kind == DefinitionGridKind::Data ? "spreadData" : "spreadTime");
        Shown s(kind);
        // The second "Breaks", item 1.
        s.pickThroughEditor(2, 1, 2);
        EXPECT_EQ(s.grid.text(2, 1), u"Breaks"_s);
        EXPECT_EQ(s.grid.listPosition(2, 1), 2);
        EXPECT_EQ(s.grid.text(2, 15), u"Two"_s);
        EXPECT_EQ(s.grid.text(2, 20), u"Breaks Level Two"_s);
        EXPECT_EQ(s.grid.text(2, 16), u" Sum"_s);

        // A typed value in a definition row refills as well.
        s.frame.spread->setActiveCell(2, 11);
        s.frame.spread->edit(s.cell(2, 11));
        auto* typed = s.editor<QLineEdit>();
        ASSERT_NE(typed, nullptr);
        QTest::keyClicks(typed, u"7"_s);
        QTest::keyClick(typed, Qt::Key_Return);
        Shown::settle();
        EXPECT_EQ(s.grid.text(2, 11), u"7"_s);
        EXPECT_EQ(s.grid.text(2, 17), u"Filter: 7"_s);

        // Program writes (an analysis restore) leave the headings alone.
        s.grid.setText(2, 2, u"Daily"_s);
        s.grid.setText(2, 1, u"Keystrokes"_s);
        EXPECT_EQ(s.grid.text(2, 16), u" Sum"_s);
        EXPECT_EQ(s.grid.text(2, 13), u"Breaks"_s);

        // With the box unticked a pick changes nothing below.
        s.frame.chkAlter->setChecked(false);
        s.pickThroughEditor(3, 1, 3);
        EXPECT_EQ(s.grid.text(3, 1), u"Keystrokes"_s);
        EXPECT_EQ(s.grid.text(3, 13), QString());
    }
}

TEST(DefinitionGridFrame, DeleteClearsEverySelectedBlockOrTheActiveCell)
{
    Shown s(DefinitionGridKind::Data);
    for (int col = 1; col <= 6; ++col) {
        for (int row = 13; row <= 16; ++row)
            s.grid.setText(col, row, u"x"_s);
    }
    // Two blocks: columns 1-2 of rows 13-14, and column 5 of rows 15-16.
    s.frame.spread->setActiveCell(1, 13);
    s.select(1, 13, 2, 14);
    s.select(5, 15, 5, 16);
    QTest::keyClick(s.frame.spread, Qt::Key_Delete);
    EXPECT_EQ(s.grid.blockText({1, 13, 6, 16}), u"\t\tx\tx\tx\tx\r\n"
                                                u"\t\tx\tx\tx\tx\r\n"
                                                u"x\tx\tx\tx\t\tx\r\n"
                                                u"x\tx\tx\tx\t\tx\r\n"_s);

    // Nothing selected: the active cell alone.
    s.frame.spread->selectionModel()->clearSelection();
    s.frame.spread->selectionModel()->setCurrentIndex(s.cell(3, 15), QItemSelectionModel::NoUpdate);
    QTest::keyClick(s.frame.spread, Qt::Key_Delete);
    EXPECT_EQ(s.grid.text(3, 15), QString());
    EXPECT_EQ(s.grid.text(3, 16), u"x"_s);
    EXPECT_EQ(s.grid.text(4, 15), u"x"_s);

    // spreadTime has no Delete handling.
    Shown t(DefinitionGridKind::Time);
    t.grid.setText(1, 13, u"kept"_s);
    t.frame.spread->setActiveCell(1, 13);
    QTest::keyClick(t.frame.spread, Qt::Key_Delete);
    EXPECT_EQ(t.grid.text(1, 13), u"kept"_s);
}

TEST(DefinitionGridFrame, CopyPasteReproducesABlockAndCutEmptiesIt)
{
    for (const auto kind : {DefinitionGridKind::Data, DefinitionGridKind::Time}) {
        const bool data = kind == DefinitionGridKind::Data;
        SCOPED_TRACE(data ? "spreadData" : "spreadTime");
        Shown s(kind);
        const int first = s.frame.firstButtonIndex();
        const int copy = data ? 0 : 5;
        const int paste = data ? 1 : 4;
        const int cut = data ? 2 : 3;
        EXPECT_EQ(s.frame.cmdSpread[copy - first]->text(), u"Copy"_s);
        EXPECT_EQ(s.frame.cmdSpread[paste - first]->text(), u"Paste"_s);
        EXPECT_EQ(s.frame.cmdSpread[cut - first]->text(), u"Cut"_s);

        s.grid.pasteText(1, 13, u"a\tb\r\nc\td\r\n"_s);
        s.frame.spread->setActiveCell(1, 13);
        s.select(1, 13, 2, 14);
        s.frame.cmdSpread[copy - first]->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\tb\r\nc\td\r\n"_s);

        s.frame.spread->selectionModel()->clearSelection();
        s.frame.spread->setActiveCell(4, 16);
        s.frame.cmdSpread[paste - first]->click();
        EXPECT_EQ(s.grid.blockText({4, 16, 5, 17}), u"a\tb\r\nc\td\r\n"_s);

        // A paste at the right edge is cut there.
        s.frame.spread->setActiveCell(20, 24);
        s.frame.cmdSpread[paste - first]->click();
        EXPECT_EQ(s.grid.blockText({20, 24, 20, 25}), u"a\r\nc\r\n"_s);

        s.frame.spread->setActiveCell(1, 13);
        s.select(1, 13, 2, 14);
        s.frame.cmdSpread[cut - first]->click();
        EXPECT_EQ(s.grid.blockText({1, 13, 2, 14}), u"\t\r\n\t\r\n"_s);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\tb\r\nc\td\r\n"_s);
        // No heading refill from block actions.
        EXPECT_EQ(s.grid.text(4, 20), QString());
    }
}

TEST(DefinitionGridFrame, EditorsFollowTheRowsChoiceLists)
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
        s.frame.spread->setActiveCell(1, c.row);
        s.frame.spread->edit(s.cell(1, c.row));
        auto* combo = s.editor<QComboBox>();
        if (c.firstEntries.isEmpty()) {
            EXPECT_EQ(combo, nullptr);
        } else {
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < c.firstEntries.size(); ++i)
                EXPECT_EQ(combo->itemText(i), c.firstEntries.at(i));
            EXPECT_EQ(combo->count(), s.grid.choices(c.row).size());
            combo->hidePopup();
        }
        QWidget* open = combo ? static_cast<QWidget*>(combo) : s.editor<QLineEdit>();
        ASSERT_NE(open, nullptr);
        QTest::keyClick(open, Qt::Key_Escape);
        Shown::settle();
    }
}
