// The roster grid at a large site's size: every slot is one move away.
#include "ConsoleFixture.h"
#include "RosterQueries.h"
#include "common/Database.h"

#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

class RosterGridTest : public test::ConsoleFixture
{
protected:
    static constexpr int Slots = 10000;
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        // One slot with its folder, then the others as rows alone: the grid needs no folders, and
        // ten thousand of them take longer to make than the whole test.
        ASSERT_TRUE(network->writeUsers(qv::NetworkBuilder::numberedSlots(1), false).ok());
        auto db = qv::Database::open(network->masterPath());
        ASSERT_TRUE(db.ok());
        qv::Transaction t(db.value());
        for (int n = 2; n <= Slots; ++n) {
            const QString number = u"%1"_s.arg(n, 6, 10, QChar(u'0'));
            ASSERT_TRUE(
                db.value()
                    .exec(u"INSERT INTO Users (Last_Name, Middle_Init, First_Name, Sub_Dir, User_Id) "
                          u"VALUES (?, '', ?, ?, ?)"_s,
                          QVariantList{QString(u"Surname"_s + number), QString(u"Given"_s + number),
                                       QString(u"QV"_s + number + u".DIR"_s), QString(u"QV"_s + number)})
                    .ok());
        }
        ASSERT_TRUE(t.commit().ok());
    }
};

TEST_F(RosterGridTest, EndCtrlEndAndTheScrollBarReachTheLastSlotAtOnce)
{
    ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
    window->SSIndexTab1->setCurrentIndex(frmCenter::UsersTab);
    window->show();
    QTableView* grid = window->spreadUsers;
    const QString lastSubDir = window->Data1->text(Slots - 1, u"Sub_Dir"_s);
    EXPECT_EQ(window->Data1->rowCount(), Slots);
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row; // where one press lands
    } keys[] = {
        {"End", Qt::Key_End, Qt::NoModifier, Slots - 1},
        {"Home", Qt::Key_Home, Qt::NoModifier, 0},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, Slots - 1},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        window->setCurrentUserRow(Slots / 2);
        QTest::keyClick(grid, k.key, k.modifiers);
        EXPECT_EQ(grid->currentIndex().row(), k.row);
        EXPECT_EQ(window->lblSubDir->text(), window->Data1->text(k.row, u"Sub_Dir"_s))
            << "that user is current";
    }
    EXPECT_EQ(window->Data1->text(Slots - 1, u"Sub_Dir"_s), lastSubDir);

    // The scroll bar's end shows the last slot; a new sort fetches every row again.
    window->setCurrentUserRow(0);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 2), Slots - 1);
    window->cmdRefresh_Click();
    EXPECT_EQ(window->Data1->rowCount(), Slots);
}

} // namespace
} // namespace corvanta
