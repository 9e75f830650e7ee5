/*
 * Tests name lookups in the history database. A NameLookup is opened on one list and gives each
 * name its stored id, or a new one counting up from the highest id read when it was opened.
 * NameLookups holds one lookup per list and opens, reloads and forwards to them. The fixture
 * creates a fresh TALYDATA.MDB and keeps one connection open through the test. The helpers open a
 * lookup, fetch one id, and read a table's rows in insertion order.
 */
#include "common/NameLists.h"

#include "common/HistoryDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::Database;
using qv::NameList;
using qv::NameLookup;

namespace {

class NameListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qv::CreateHistoryDatabase(m_dir.filePath(u"TALYDATA.MDB"_s)));
        auto db = Database::open(m_dir.filePath(u"TALYDATA.MDB"_s));
        ASSERT_TRUE(db.ok());
        // The connection is opened in SetUp and lives as long as the fixture.
        m_db = std::make_unique<Database>(std::move(db).value());
    }

    NameLookup open(NameList list)
    {
        auto lookup = NameLookup::open(*m_db, list);
        EXPECT_TRUE(lookup.ok()) << lookup.error().toStdString();
        return std::move(lookup).value();
    }

    qint16 id(NameLookup& lookup, const QString& name)
    {
        auto found = lookup.lookup(name);
        EXPECT_TRUE(found.ok()) << found.error().toStdString();
        // -999 matches none of the ids these tests expect, so a failed lookup always fails the
        // comparison too.
        return found.ok() ? found.value() : qint16(-999);
    }

    QStringList rows(const QString& table)
    {
        // rowid order is insertion order, so rows show the order names were added in, not their
        // ids.
        auto q = m_db->select(u"SELECT * FROM "_s + table + u" ORDER BY rowid"_s);
        QStringList result;
        while (q.value().next())
            result << q.value().value(0).toString() + u'=' + q.value().value(1).toString();
        return result;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

TEST_F(NameListsTest, IdsCountUpFromTheHighestStored)
{
    NameLookup tools = open(NameList::Tools);
    // The counter is the highest id read at opening, 0 for an empty list. After a row with id 57
    // is stored, "New" gets 58 and "old" finds 57 whatever its case.
    EXPECT_EQ(tools.counter(), 0);
    EXPECT_EQ(id(tools, u"Stretch Guide"_s), 1);
    EXPECT_EQ(id(tools, u"Timer"_s), 2);
    EXPECT_EQ(id(tools, u"Stretch Guide"_s), 1);

    ASSERT_TRUE(m_db->exec(u"INSERT INTO ProjectsList (Proj_Id, Proj_Name) VALUES (57, 'Old')"_s));
    NameLookup projects = open(NameList::Projects);
    EXPECT_EQ(projects.counter(), 57);
    EXPECT_EQ(id(projects, u"New"_s), 58);
    EXPECT_EQ(id(projects, u"old"_s), 57);
}

TEST_F(NameListsTest, NamesAreTrimmedAndComparedAsTheDatabaseDoes)
{
    NameLookup apps = open(NameList::Applications);
    const struct
    {
        QString name;
        qint16 id;
    } cases[] = {
        {u"  Notepad "_s, 1},
        {u"NOTEPAD"_s, 1},
        {u"Notepad"_s, 1},
        {u"Note pad"_s, 2},
        {u"\tNotepad"_s, 3}, // only blanks are trimmed
        {u"O'Brien's notes"_s, 4},
        {u"café"_s, 5},
        {u"CAFÉ"_s, 6}, // the database folds A to Z only
        {u"CAFé"_s, 5},
    };
    // "  Notepad " is stored trimmed with id 1. A TAB is not trimmed, so "\tNotepad" is a new
    // name. Folding covers A to Z only, so "CAFÉ" is new while "CAFé" matches "café".
    for (const auto& c : cases)
        EXPECT_EQ(id(apps, c.name), c.id) << c.name.toStdString();
    EXPECT_EQ(rows(u"ApplicationsList"_s).first(), u"1=Notepad"_s);
    EXPECT_EQ(rows(u"ApplicationsList"_s).size(), 6);

    // A later job finds what this one stored, the apostrophe included.
    NameLookup again = open(NameList::Applications);
    // The apostrophes are stored as they are, and a fresh lookup reads 6 back as its counter.
    EXPECT_EQ(id(again, u"o'brien's NOTES"_s), 4);
    EXPECT_EQ(id(again, u"CAFÉ"_s), 6);
    EXPECT_EQ(again.counter(), 6);
}

TEST_F(NameListsTest, ARefusedNameUsesUpNoId)
{
    NameLookup notes = open(NameList::Notes);
    EXPECT_EQ(id(notes, u"first"_s), 1);
    // A 300-character name, a blank name and an empty name each fail with a message and leave the
    // counter at 1, so "second" still gets 2.
    for (const QString& refused : {QString(300, u'x'), u"   "_s, QString()}) {
        auto failed = notes.lookup(refused);
        EXPECT_FALSE(failed.ok());
        EXPECT_FALSE(failed.error().isEmpty());
        EXPECT_EQ(notes.counter(), 1);
    }
    EXPECT_EQ(id(notes, u"second"_s), 2);
    EXPECT_EQ(rows(u"NotesList"_s), (QStringList{u"1=first"_s, u"2=second"_s}));
}

TEST_F(NameListsTest, AFullListRefusesNewNames)
{
    ASSERT_TRUE(m_db->exec(u"INSERT INTO QVToolsList (Tool_Id, Tool_Name) VALUES (32767, 'Last')"_s));
    NameLookup tools = open(NameList::Tools);
    // 32767 is the largest qint16 id, so no next id exists. The refusal leaves the counter there,
    // and the stored name is still found.
    EXPECT_FALSE(tools.lookup(u"One more"_s).ok());
    EXPECT_EQ(tools.counter(), 32767);
    EXPECT_EQ(id(tools, u"last"_s), 32767);
}

TEST_F(NameListsTest, ListsThatAllowDuplicatesGiveTheFirstRow)
{
    ASSERT_TRUE(m_db->exec(u"INSERT INTO BodyPartsList (BodyPart_Id, BodyPart_Name) VALUES (4, 'Wrist'), "
                           u"(2, 'WRIST'), (3, 'Neck')"_s));
    NameLookup parts = open(NameList::BodyParts);
    // Of the two "wrist" rows, the one inserted first wins: id 4, though 2 is lower. The next new
    // id follows the highest stored, 4.
    EXPECT_EQ(id(parts, u"wrist"_s), 4);
    EXPECT_EQ(id(parts, u"Back"_s), 5);
}

TEST_F(NameListsTest, ReloadForgetsNamesOfARolledBackTransaction)
{
    qv::NameLookups lookups(*m_db);
    // Lookups through NameLookups fail until openLists has opened that list.
    EXPECT_FALSE(lookups.LookupWindowId(u"Inbox"_s).ok()) << "a list is opened before its first lookup";
    ASSERT_TRUE(lookups.openLists({NameList::Windows, NameList::Notes}));
    EXPECT_EQ(lookups.LookupWindowId(u"Inbox"_s).value(), 1);
    {
        // The Transaction ends without a commit, and the test expects "Outbox" and "lost note" to
        // be gone from the tables. The lookups still hold those names and counters until reloadAll
        // reads the tables again.
        qv::Transaction day(*m_db);
        EXPECT_EQ(lookups.LookupWindowId(u"Outbox"_s).value(), 2);
        EXPECT_EQ(lookups.LookupNoteId(u"lost note"_s).value(), 1);
    }
    ASSERT_TRUE(lookups.reloadAll());
    // Reloaded, Windows is back at counter 1 and Notes at 0, so "Drafts" takes 2 and "kept note"
    // takes 1, the ids the lost names had.
    EXPECT_EQ(lookups.lookup(NameList::Windows)->counter(), 1);
    EXPECT_EQ(lookups.LookupWindowId(u"Drafts"_s).value(), 2);
    EXPECT_EQ(lookups.LookupNoteId(u"kept note"_s).value(), 1);
    EXPECT_EQ(rows(u"WindowsList"_s), (QStringList{u"1=Inbox"_s, u"2=Drafts"_s}));
}

TEST_F(NameListsTest, OpeningAgainReadsTheCounterAgain)
{
    // Another connection adds notes between two passes of one job.
    qv::NameLookups lookups(*m_db);
    ASSERT_TRUE(lookups.openLists({NameList::Notes}));
    EXPECT_EQ(lookups.LookupNoteId(u"pass one"_s).value(), 1);
    {
        auto other = Database::open(m_dir.filePath(u"TALYDATA.MDB"_s));
        ASSERT_TRUE(
            other.value().exec(u"INSERT INTO NotesList (Note_Id, Note_Name) VALUES (9, 'elsewhere')"_s));
    }
    // Opening the list again reads 9, written through the other connection, so the next new note
    // gets 10 rather than 2.
    ASSERT_TRUE(lookups.openLists({NameList::Notes}));
    EXPECT_EQ(lookups.LookupNoteId(u"PASS ONE"_s).value(), 1);
    EXPECT_EQ(lookups.LookupNoteId(u"elsewhere"_s).value(), 9);
    EXPECT_EQ(lookups.LookupNoteId(u"pass two"_s).value(), 10);
}

} // namespace
