#pragma once

#include "common/Result.h"
#include "common/UserDatabase.h"

#include <QList>
#include <QString>

namespace qv {

// Writes a whole network into a folder, laid out as the programs find it:
//   <root>/program/INIPATH.TXT   first line: the INI folder
//   <root>/ini/QVNET.INI         [MAIN] NETDIR, USERNAME, USERCOMPANY
//   <root>/net/                  NETDIR: MASTER.MDB, user folders, group files
// Other helpers add logs and settings files to the user folders through userFolder().
class NetworkBuilder
{
public:
    // root must exist; the three folders are made as needed.
    explicit NetworkBuilder(const QString& root);

    // Each ends with '/'.
    QString programDir() const;
    QString iniDir() const;
    QString netDir() const;
    QString masterPath() const;
    // The folder of user number n (thousand-level folder above 1000), ending with '/'.
    QString userFolder(int userNumber) const;

    // INIPATH.TXT in programFolder (programDir() when empty) naming the INI folder, and
    // QVNET.INI with NETDIR and the licence names.
    Status writeIniFiles(const QString& programFolder = QString());
    // MASTER.MDB with one row per slot (slot i is user number i + 1; a slot without a last name
    // is free) and every slot's folder. When upgraded, the console's upgrade runs and its
    // marker Master.V50 is written, as after the console's first start.
    Status writeUsers(const QList<UserRecord>& slots, bool upgraded = true);
    // <name>.GRP in NETDIR holding the users of the given numbers (from MASTER.MDB).
    Status writeGroup(const QString& name, const QList<int>& userNumbers);

    // A few dozen users with everyday names, some free slots and two groups.
    static QList<UserRecord> demoUsers();
    Status writeDemoNetwork(const QString& programFolder = QString());

private:
    QString m_root;
};

} // namespace qv
