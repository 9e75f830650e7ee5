/*
 * Tests that searching a UserList makes current the first user whose last name sorts at or after
 * the text, moving the row and signalling Reposition once, and that a search past the last user
 * fails and leaves the row alone.
 */
#include "common/UserList.h"

#include "tests/support/TestUsers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

qv::UserRecord user(const QString& lastName, int number)
{
    return qv::test::testUser(lastName, u"Ann"_s, {}, number);
}

TEST(UserList, SearchMakesTheFirstUserAtOrAfterTheTextCurrent)
{
    qv::UserList list;
    list.setUsers({user(u"Adams"_s, 1), user(u"O'Brien"_s, 2), user(u"Young"_s, 3)});
    list.setCurrentRow(0);
    QSignalSpy moved(&list, &qv::UserList::Reposition);
    // " o'b " lands on O'Brien (row 1), so the text is trimmed and compared regardless of letter
    // case.
    EXPECT_TRUE(list.selectFirstAtOrAfter(u" o'b "_s));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(moved.count(), 1);
    // No name starts with "p"; Young, the first one after it, becomes current at row 2.
    EXPECT_TRUE(list.selectFirstAtOrAfter(u"p"_s));
    EXPECT_EQ(list.currentRow(), 2);
}

TEST(UserList, SearchPastTheLastUserKeepsTheCurrentRow)
{
    qv::UserList list;
    list.setUsers({user(u"Adams"_s, 1), user(u"Brown"_s, 2)});
    list.setCurrentRow(1);
    // "Zeta" sorts after Brown, so no user qualifies and row 1 stays current.
    EXPECT_FALSE(list.selectFirstAtOrAfter(u"Zeta"_s));
    EXPECT_EQ(list.currentRow(), 1);
}

} // namespace
