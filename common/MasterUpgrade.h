#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

namespace qv {

// The history builder's upgrade of NETDIR/MASTER.MDB, run in every job that loads the history:
// adds its six columns to Users (LastRunDate as text of 20, NetLoggingOff as text of 1, no
// MachineId or ComputerName) and the three id lists with their unique indexes. Each statement
// stands alone; one that fails (its column or table exists) is skipped. Whichever upgrade
// reaches a database first fixes the types of the columns it adds. The statements run in one
// transaction, in which the file first proves to be a user database: a file of another kind is
// named and left as it is. Fails when the database cannot be opened for writing (see
// openUserDatabaseForWriting), is not a user database, or the transaction cannot be committed.
Status ModifyMasterDatabase(const QString& netDir);

inline const QString UserDefsFileName = QStringLiteral("UserDefs.Prn");

struct UserDefsReport
{
    bool fileFound = false;
    int records = 0;        // records read
    int updated = 0;        // Users rows written
    QStringList unknownIds; // user ids in no Users row (their records are skipped whole)
    QStringList failures;   // "record n (user id): what failed"
};

// Imports NETDIR/UserDefs.Prn (records: user id, location, department, position): each known
// user's Location_Id, Department_Id and Position_Id are set from the three lists, names met for
// the first time being appended. User ids are matched without regard to letter case. A missing
// file changes nothing and opens nothing. Rows are stored one by one; a record that fails is
// listed and the import goes on. Fails as a whole when the database cannot be opened or its
// lists cannot be read.
Expected<UserDefsReport> UpdateMasterDatabase(const QString& netDir);

} // namespace qv
