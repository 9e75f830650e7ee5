#pragma once

#include "common/Language.h"
#include "common/Result.h"
#include "common/files/FileOpen.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace corvanta {

// An upgrade disk carries UPGRADE.DEF, which every user folder receives as QVNET.DEF; a
// customisation disk carries QVCUSTOM.DEF, which every user folder receives as QVSETUP.DEF.
enum class DiskKind
{
    Upgrade,
    Customize,
};

QString diskMarkerFile(DiskKind kind);
QString userInstructionFile(DiskKind kind);

// What stands at the disk's marker file (hidden files count): a file when the disk is one of kind.
qv::NameLook diskMarker(const QString& diskPath, DiskKind kind);

// A file of the network folder that a disk must never replace: the user database under the name
// the console uses, every .MDB database (users, history, surveys), group files, saved analyses,
// their graph settings (.gsp) and their batches, the history builder's TALYDATA.CHK, TALYDATA.JOB
// and UPDATED.DAT, the console's upgrade marker Master.V50, and the temporary files of saves.
bool isProtectedNetworkFile(const QString& fileName, const QString& masterDbName);

// What applying a disk would copy into NETDIR: its plain files (hidden ones too; folders,
// links and devices are not files to copy), less the protected ones, which are listed apart.
struct DiskPlan
{
    QStringList copy;
    QStringList refused;
};
DiskPlan planDiskCopy(const QString& diskPath, const QString& masterDbName);

// Copies the named files of the disk into NETDIR, replacing files of the same names (under
// their existing spelling); beforeFile is called with each name before its copy. Stops at the
// first failure, naming the file.
qv::Status copyDiskFiles(const QString& diskPath, const QString& netDir, const QStringList& files,
                         const std::function<void(const QString&)>& beforeFile = {});

// The rows of Users that received the instruction file, and those that could not.
struct DistributionResult
{
    int served = 0;
    QStringList skipped; // one line per row: its Sub_Dir (or last name) and why
};

// Copies NETDIR's marker file into the folder of every chosen row of NETDIR's user database
// under the user-file name, replacing it. allSlots chooses every row, free slots included;
// otherwise only the rows in use (last name not beginning with "z-"). A row without a valid
// Sub_Dir or folder, or, when only rows in use are chosen, without a last name, is skipped and
// listed; so is a row whose folder or thousand folder is a link ("<Sub_Dir>: <path> is a link to
// <target>"), which gets nothing. The walk goes on with the next row. The copy takes NETDIR's
// marker file only as an ordinary file. Fails only when the database cannot be read.
qv::Expected<DistributionResult> distributeToUsers(const QString& netDir, const QString& masterDbName,
                                                   DiskKind kind, bool allSlots);

// The texts of one operation (the upgrade and the customisation share their language entries).
struct UpgradeTexts
{
    QString checking;
    QString copying;
    QString distributing;
    QString complete;
    QString markerMissing(const QString& diskPath) const;
    QString failed(const QString& diskPath) const;

    QString markerMissingLead;
    QString failedLead;
};
UpgradeTexts upgradeTexts(DiskKind kind, const qv::Language& language);

// The question asked before a disk is copied: which files go into NETDIR, which are left out,
// and to which users the instructions go.
QString diskPlanQuestion(const DiskPlan& plan, const QString& netDir, DiskKind kind, bool allSlots);

// The completion message with the rows that were skipped.
QString distributionReport(const QString& complete, const DistributionResult& result);

} // namespace corvanta
