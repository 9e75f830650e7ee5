#include "common/UserSearch.h"

#include "common/Database.h"

#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(UserSearch, FindsTheFirstRealUserAtOrAfterTheText)
{
    // As a roster shows it after a deletion: the deleted user's row keeps its place as a free slot.
    const QStringList roster = {u"z-Free Slot"_s, u"Adams"_s, u"Brown"_s,       QString(),
                                u"O'Brien"_s,     u"Oakes"_s, u"z-Free Slot"_s, u"Young"_s};
    struct Case
    {
        QString text;
        int row;
    };
    const Case cases[] = {
        {QString(), 1}, {u"   "_s, 1}, {u"b"_s, 2},  {u"BROWN"_s, 2}, {u"o'b"_s, 4}, {u"O'Brien"_s, 4},
        {u"  o"_s, 4},  {u"Oa"_s, 5},  {u"Ob"_s, 7}, {u"zz"_s, -1},   {u"c"_s, 4},   {u"z-"_s, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::firstUserAtOrAfter(roster, c.text), c.row) << c.text.toStdString();
    EXPECT_EQ(qv::firstUserAtOrAfter({u"z-Free Slot"_s, QString()}, QString()), -1);
}

TEST(UserSearch, ChoosesInLastNameOrderWhateverTheListsOrder)
{
    // A roster sorted by another column, with a slot given a user (Olsen) since the last sort and
    // two users of one last name in different letter case.
    const QStringList roster = {u"Young"_s,  u"Olsen"_s, u"z-Free Slot"_s, u"Adams"_s,
                                u"OLSSON"_s, u"olsen"_s, u"Brown"_s,       u"Oakes"_s};
    struct Case
    {
        QString text;
        int row;
    };
    const Case cases[] = {
        {u"Olsen"_s, 1}, {u"olsen"_s, 1}, {u"Ols"_s, 1}, {u"Olso"_s, 4}, {u"O"_s, 7},
        {u"a"_s, 3},     {QString(), 3},  {u"Z"_s, -1},  {u"yz"_s, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::firstUserAtOrAfter(roster, c.text), c.row) << c.text.toStdString();
}

TEST(UserSearch, ComparesAsTheDatabasesNoCaseColumns)
{
    // The names in the order a NOCASE column gives them: only A to Z fold, every other character
    // compares by its code point (Z folds to z, after '_'; É is neither e nor é).
    QTemporaryDir dir;
    auto db = qv::Database::create(dir.filePath(u"order.db"_s));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db.value().exec(u"CREATE TABLE t (name TEXT COLLATE NOCASE)"_s).ok());
    QStringList names = {u"smith"_s,      u"SMITH"_s,       u"Smit"_s,   u"O'Brien"_s, u"oakes"_s, u"Z"_s,
                         u"_under"_s,     u"\u00c9mile"_s, u"\u00e9mile"_s, u"emile"_s, u"zola"_s,  u"\U0001F600"_s,
                         u"\uFF21"_s,    u"a b"_s,         u"ab"_s,     QString(u""_s)};
    for (const QString& name : names)
        ASSERT_TRUE(db.value().exec(u"INSERT INTO t VALUES (?)"_s, {name}).ok());
    auto query = db.value().select(u"SELECT name FROM t ORDER BY name, rowid"_s);
    ASSERT_TRUE(query.ok());
    QStringList stored;
    while (query.value().next())
        stored << query.value().value(0).toString();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return qv::compareNoCase(a, b) < 0; });
    EXPECT_EQ(names, stored);
    EXPECT_EQ(qv::compareNoCase(u"SMITH"_s, u"smith"_s), 0);
}
