// Two consoles on one user database: a roster write or deletion that finds its row changed by the
// other console since it was read changes nothing and says so.
#include "ConsoleFixture.h"
#include "Roster.h"
#include "RosterQueries.h"
#include "common/files/Paths.h"
#include "common/report/tests/Screenshots.h"
#include "common/UserDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

using Entries = std::map<QString, QString>; // field -> value entered

// One console's roster on its own connection to the user database.
struct OtherConsole
{
    explicit OtherConsole(const QString& masterPath)
    {
        auto opened = qv::UserDatabase::open(masterPath);
        EXPECT_TRUE(opened.ok()) << opened.error().toStdString();
        db.emplace(std::move(opened).value());
        roster = std::make_unique<RosterModel>(nullptr, *db);
        EXPECT_TRUE(roster->select());
        QObject::connect(roster.get(), &RosterModel::writeFailed,
                         [this](const qv::DbStatus& failure, const QStringList& unsaved) {
                             failures << failure;
                             unsavedEntries << unsaved;
                         });
    }

    // Enters the values into the row of the slot and writes it, as a move to another row does.
    bool write(const QString& subDir, const Entries& entries)
    {
        const int row = roster->findSubDir(subDir);
        EXPECT_GE(row, 0) << subDir.toStdString();
        for (const auto& [field, value] : entries)
            EXPECT_TRUE(roster->setData(roster->index(row, roster->fieldIndex(field)), value));
        return roster->submit();
    }

    QString shown(const QString& subDir, const QString& field)
    {
        return roster->text(roster->findSubDir(subDir), field);
    }

    std::optional<qv::UserDatabase> db;
    std::unique_ptr<RosterModel> roster;
    QList<qv::DbStatus> failures;
    QList<QStringList> unsavedEntries;
};

class RosterConflictTest : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        // User01, User02, and the free slots 3 and 4.
        ASSERT_TRUE(network->writeUsers(users(4, {3, 4})).ok());
    }

    // The value stored in the user database now.
    QString stored(const QString& subDir, const QString& field) const
    {
        auto db = qv::Database::open(network->masterPath(), qv::Database::Access::ReadOnly);
        EXPECT_TRUE(db.ok());
        const auto value = db.value().value(u"SELECT "_s + field + u" FROM Users WHERE Sub_Dir = ?"_s, {subDir});
        return value ? value->toString() : u"<unreadable>"_s;
    }

    OtherConsole other() const { return OtherConsole(network->masterPath()); }
};

TEST_F(RosterConflictTest, AWriteToARowChangedElsewhereIsRefusedWithItsUnsavedEntries)
{
    struct Case // each on a slot of its own
    {
        const char* name;
        QString subDir;
        Entries first;  // written by the console that writes first
        Entries second; // entered by the console that still shows the row as it was
        QStringList unsaved;
    };
    const Case cases[] = {
        {"a new user into a free slot the other console filled", u"QV000003.DIR"_s,
         {{u"Last_Name"_s, u"Newcomer-A"_s}}, {{u"Last_Name"_s, u"Newcomer-B"_s}}, {u"Newcomer-B"_s}},
        {"two columns of one row", u"QV000001.DIR"_s, {{u"First_Name"_s, u"Anna"_s}},
         {{u"Last_Name"_s, u"Olsen"_s}, {u"Middle_Init"_s, u"Q"_s}}, {u"Olsen"_s, u"Q"_s}},
        {"a user freed by the other console", u"QV000002.DIR"_s, {{u"Last_Name"_s, qv::FreeSlotLastName}},
         {{u"First_Name"_s, u"Bea"_s}}, {u"Bea"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtherConsole first = other();
        OtherConsole second = other();
        ASSERT_TRUE(first.write(c.subDir, c.first));
        EXPECT_FALSE(second.write(c.subDir, c.second));
        ASSERT_EQ(second.failures.size(), 1);
        EXPECT_EQ(second.failures[0].kind(), qv::DbErrorKind::RowChanged);
        EXPECT_EQ(second.unsavedEntries[0], c.unsaved);
        EXPECT_TRUE(second.roster->isStale());
        // The database keeps the first console's values, and the second shows them once read again.
        EXPECT_TRUE(second.roster->select());
        EXPECT_FALSE(second.roster->isStale());
        for (const auto& [field, value] : c.first) {
            EXPECT_EQ(stored(c.subDir, field), value);
            EXPECT_EQ(second.shown(c.subDir, field), value);
        }
        for (const auto& [field, value] : c.second)
            EXPECT_NE(stored(c.subDir, field), value);
    }
}

TEST_F(RosterConflictTest, UsersAddedIntoTwoFreeSlotsAtOnceBothExist)
{
    OtherConsole first = other();
    OtherConsole second = other();
    EXPECT_TRUE(first.write(u"QV000003.DIR"_s, {{u"Last_Name"_s, u"Newcomer-A"_s}}));
    EXPECT_TRUE(second.write(u"QV000004.DIR"_s, {{u"Last_Name"_s, u"Newcomer-B"_s}}));
    EXPECT_TRUE(second.failures.isEmpty());
    EXPECT_EQ(stored(u"QV000003.DIR"_s, u"Last_Name"_s), u"Newcomer-A"_s);
    EXPECT_EQ(stored(u"QV000004.DIR"_s, u"Last_Name"_s), u"Newcomer-B"_s);
}

TEST_F(RosterConflictTest, TheConsoleSaysWhichEntryWasNotSavedAndShowsWhatIsStored)
{
    ASSERT_NE(start(), nullptr);
    OtherConsole first = other();
    ASSERT_TRUE(first.write(u"QV000003.DIR"_s, {{u"Last_Name"_s, u"Newcomer-A"_s}}));

    // Typed into the grid's editor on the free slot the console still shows, then another row
    // is chosen, which writes the row.
    RosterModel* roster = window->Data1;
    const int slot = roster->findSubDir(u"QV000003.DIR"_s);
    const QModelIndex cell = roster->index(slot, roster->fieldIndex(u"Last_Name"_s));
    window->spreadUsers->setCurrentIndex(cell);
    window->spreadUsers->edit(cell);
    auto* editor = window->spreadUsers->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(u"Newcomer-B"_s);
    window->setCurrentUserRow(0);
    QCoreApplication::processEvents();

    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"This user was changed on another workstation; the list now shows what is stored; "
                          u"your entry \"Newcomer-B\" was not saved."_s});
    EXPECT_EQ(stored(u"QV000003.DIR"_s, u"Last_Name"_s), u"Newcomer-A"_s);
    EXPECT_EQ(roster->text(roster->findSubDir(u"QV000003.DIR"_s), u"Last_Name"_s), u"Newcomer-A"_s);
    EXPECT_EQ(window->lblSubDir->text(), u"QV000001.DIR"_s); // the row chosen stays current
    EXPECT_EQ(window->lblLastName->text(), u"User01"_s);
    EXPECT_FALSE(roster->isStale());
    window->SSIndexTab1->setCurrentIndex(frmCenter::UsersTab);
    qv::test::saveScreenshot(window->grab().toImage(), u"console-roster-after-conflict"_s);

    // The same when the console closes with such an entry: it is said before the window goes.
    ASSERT_TRUE(first.write(u"QV000001.DIR"_s, {{u"First_Name"_s, u"Anna"_s}}));
    ASSERT_TRUE(roster->setData(roster->index(window->currentUserRow(), roster->fieldIndex(u"First_Name"_s)),
                                u"Cleo"_s));
    prompter.clear();
    window->close();
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"This user was changed on another workstation; the list now shows what is stored; "
                          u"your entry \"Cleo\" was not saved."_s});
    EXPECT_EQ(stored(u"QV000001.DIR"_s, u"First_Name"_s), u"Anna"_s);
}

TEST_F(RosterConflictTest, AStaleDeletionOfASlotGivenToANewUserChangesNothing)
{
    ASSERT_NE(start(), nullptr);
    window->setCurrentUserRow(window->Data1->findSubDir(u"QV000002.DIR"_s));
    ASSERT_EQ(window->lblLastName->text(), u"User02"_s);

    // The other console deletes User02 and gives the slot to a new user, who has a file.
    OtherConsole first = other();
    const int row = first.roster->findSubDir(u"QV000002.DIR"_s);
    ASSERT_TRUE(first.roster->writeFreeSlot(row, qv::UserRecord::freeSlot(2)));
    ASSERT_TRUE(first.write(u"QV000002.DIR"_s, {{u"Last_Name"_s, u"Newcomer-A"_s}}));
    writeFile(network->userFolder(2) + u"LAST.INI"_s, {u"[MAIN]"_s});

    prompter.queueAnswer(qv::AnswerYes);
    window->cmdDelete_Click();
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messageTexts().at(1), u"This user was changed on another workstation; the list now "
                                              u"shows what is stored; nothing was deleted."_s);
    EXPECT_EQ(stored(u"QV000002.DIR"_s, u"Last_Name"_s), u"Newcomer-A"_s);
    EXPECT_TRUE(QFileInfo::exists(network->userFolder(2) + u"LAST.INI"_s));
    EXPECT_FALSE(QFileInfo::exists(network->netDir() + u"QVNOTES.TXT"_s));
    // The roster shows the new user in the slot.
    EXPECT_EQ(window->lblSubDir->text(), u"QV000002.DIR"_s);
    EXPECT_EQ(window->lblLastName->text(), u"Newcomer-A"_s);
}

} // namespace
} // namespace corvanta
