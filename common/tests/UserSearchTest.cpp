#include "common/UserSearch.h"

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
