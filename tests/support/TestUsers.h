#pragma once

#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"

#include <QString>

namespace qv::test {

// A user for a test's user database or user list: Sub_Dir for the number (QV000001.DIR) and
// User_Id "ID<number>".
inline UserRecord testUser(const QString& last, const QString& first, const QString& middle, int number)
{
    UserRecord r;
    r.lastName = last;
    r.firstName = first;
    r.middleInit = middle;
    r.subDir = subDirForNumber(number);
    r.userId = QStringLiteral("ID%1").arg(number);
    return r;
}

} // namespace qv::test
