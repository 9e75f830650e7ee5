#pragma once

#include "common/Result.h"
#include "common/files/SiteDatabases.h"
#include "common/UserDatabase.h"
#include "tests/support/LogCheckValues.h"

#include <QDate>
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
    // The site's databases as the programs see them in this network.
    SiteDatabases site() const;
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

    // A few dozen users with everyday names and some free slots.
    static QList<UserRecord> demoUsers();
    // count numbered slots for benchmarks: every seventh is free, the others are named so that
    // their last names sort backwards to their numbers.
    static QList<UserRecord> numberedSlots(int count);
    // The demo users, two groups, the users' logs up to lastLogDay (yesterday when not given)
    // and their workstation settings.
    Status writeDemoNetwork(const QString& programFolder = QString(), QDate lastLogDay = {});
    // Three weeks of working days up to lastDay of alert and activity logs for every demo user,
    // generated from the user number; a few users' workstations write the old name form. Alert
    // lines carry check values from demoCheckKey(); one line of user 1's first log was altered
    // after it was written.
    Status writeDemoLogs(const QDate& lastDay);
    // LOGCHECK.INI in the demo network's own INI folder, with demoCheckKey().
    Status writeDemoLogCheck();
    // The demo network's log-check key: made-up numbers, not the workstation program's.
    static const test::CheckKeyValues& demoCheckKey();
    // Where writeDemoLogs altered a line: user 1's first log, this data line (from 1).
    static constexpr int DemoAlteredDataLine = 120;
    // The demo users' deployment columns, discomfort surveys (SURVEY.MDB) and posture scores
    // (the two databases in the Vintrelo folder beside NETDIR), up to lastDay.
    Status writeDemoCustomData(const QDate& lastDay);
    // LAST.INI in every demo user's folder, as the workstation program leaves it.
    Status writeDemoSettings();
    static constexpr int DemoLogDays = 21;

private:
    QString m_root;
};

} // namespace qv
