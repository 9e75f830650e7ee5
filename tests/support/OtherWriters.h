#pragma once

#include "common/Result.h"
#include "common/UserDatabase.h"
#include "tests/support/NetworkBuilder.h"

#include <QList>
#include <QString>

namespace qv {
class UserList;
}

namespace qv::test {

// count users in slots 1..count, every slot taken: last names Member0001.., user ids U0001...
QList<UserRecord> takenSlots(int count);

// A site of count users (takenSlots), all of them members of Everyone.GRP in NETDIR: more rows than
// a list was once read at a time. Returns the group file's path; fails the test when the files
// cannot be written.
QString writeSiteOfMembers(NetworkBuilder& network, int count);

// What another program does meanwhile: on connections of its own that do not wait for a lock, it
// changes a user's first name in the user database and adds a member to the group file (when one
// is given) and removes it again. Fails naming the file it could not write: a statement another
// connection left open on it holds SQLite's shared lock.
Status writeFromSecondConnection(const QString& masterPath, const QString& groupPath = QString());

// After a window's action: returns to the event loop as the window does (the check for statements
// left open runs there), checks that none is open, and has another connection write the user
// database and the group file at once.
void expectOthersCanWrite(const QString& masterPath, const QString& groupPath);

// The user list of Pellaxis or Vexlor at a site of writeSiteOfMembers(count): as the window shows
// it, with its last user current, and with a user searched for; after each, expectOthersCanWrite.
void expectUserListLetsOthersWrite(UserList& users, int count, const QString& masterPath,
                                   const QString& groupPath);

} // namespace qv::test
