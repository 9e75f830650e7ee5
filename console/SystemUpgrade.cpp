/*
 * Plans and carries out applying an upgrade or customisation disk to the network folder.
 * planDiskCopy splits the disk's plain files into those to copy and those isProtectedNetworkFile
 * refuses, and diskPlanQuestion turns that plan into the confirmation text. copyDiskFiles then
 * copies the approved names into NETDIR. distributeToUsers reads the marker file from NETDIR,
 * where it arrives as one of the copied files since it is not protected, and copies it into each
 * chosen user's folder. upgradeTexts supplies the progress and failure texts, and
 * distributionReport adds the skipped rows to the completion text.
 */
#include "SystemUpgrade.h"

#include "common/files/FileReplacement.h"
#include "common/files/Paths.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"
#include "common/files/FolderWalk.h"

#include <QChar>
#include <QFileInfo>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// A lone carriage return separates the lines of the question and report texts.
const QString CR = QString(QChar(13));

// isFile follows links, so the link test is needed to leave out a link to a file; folders and
// devices already fail isFile.
bool isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

} // namespace

QString diskMarkerFile(DiskKind kind)
{
    return kind == DiskKind::Upgrade ? u"UPGRADE.DEF"_s : u"QVCUSTOM.DEF"_s;
}

QString userInstructionFile(DiskKind kind)
{
    return kind == DiskKind::Upgrade ? u"QVNET.DEF"_s : u"QVSETUP.DEF"_s;
}

qv::NameLook diskMarker(const QString& diskPath, DiskKind kind)
{
    // An empty disk path is answered as nothing there, without looking up the bare marker name.
    if (diskPath.isEmpty())
        return {ENOENT, {}, {}};
    // diskPath must end in a separator, because the marker name is appended to it directly;
    // copyDiskFiles relies on the same for diskPath and netDir.
    return qv::lookAtName(diskPath + diskMarkerFile(kind));
}

bool isProtectedNetworkFile(const QString& fileName, const QString& masterDbName)
{
    // An empty master name matches nothing, so only the rules below apply; case is ignored, so
    // "users.mdb" matches "USERS.MDB".
    if (!masterDbName.isEmpty() && fileName.compare(masterDbName, Qt::CaseInsensitive) == 0)
        return true;
    if (qv::isTemporaryFileName(fileName))
        return true;
    // The builder's own state (what it checked, its job's claim, the stamp of its last job) and
    // the console's upgrade marker.
    for (const QString& name :
         {u"TALYDATA.CHK"_s, u"TALYDATA.JOB"_s, u"UPDATED.DAT"_s, qv::MasterUpgradeMarker}) {
        if (fileName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    // Every database of the network (users, history, surveys, postures) is an .MDB file; then
    // group files, saved analyses, their graph settings and batches.
    for (const QString& extension : {u".MDB"_s, u".GRP"_s, u".RPT"_s, u".GSP"_s, u".RPB"_s}) {
        // Matched as a suffix with case ignored: "Survey.mdb" is protected, a file named just
        // "MDB" is not.
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

DiskPlan planDiskCopy(const QString& diskPath, const QString& masterDbName)
{
    DiskPlan plan;
    const QString folder = qv::resolvePath(diskPath);
    for (const QString& name : qv::listFiles(folder)) {
        // Folders, links and devices go into neither list, so they are neither copied nor reported
        // as refused.
        if (!isPlainFile(folder + u'/' + name))
            continue;
        (isProtectedNetworkFile(name, masterDbName) ? plan.refused : plan.copy) << name;
    }
    return plan;
}

qv::Status copyDiskFiles(const QString& diskPath, const QString& netDir, const QStringList& files,
                         const std::function<void(const QString&)>& beforeFile)
{
    for (const QString& name : files) {
        // Called before the copy, so a progress display names the file even when its copy then
        // fails.
        if (beforeFile)
            beforeFile(name);
        // Files already copied stay copied; the names after a failing one are not tried.
        if (const qv::Status copied = qv::copyFileKeepTime(diskPath + name, netDir + name); !copied)
            return qv::Status::failure(u"Could not copy "_s + name + u" into "_s + netDir + u": "_s +
                                       copied.error());
    }
    return {};
}

qv::Expected<DistributionResult> distributeToUsers(const QString& netDir, const QString& masterDbName,
                                                   DiskKind kind, bool allSlots)
{
    // Only a failure to open or read Users fails the whole call; every later problem skips one row
    // and the walk goes on.
    auto db = qv::UserDatabase::open(qv::databasePath(netDir, masterDbName), qv::Database::Access::ReadOnly);
    if (!db)
        return db.status();
    auto rows = db.value().users(qv::UserOrder::SubDir);
    if (!rows)
        return rows.status();

    const QString source = netDir + diskMarkerFile(kind);
    DistributionResult result;
    for (const qv::UserRecord& row : rows.value()) {
        const QString subDir = row.subDir.trimmed();
        // The name used in messages is the trimmed Sub_Dir, or the last name when Sub_Dir is
        // blank.
        const QString name = subDir.isEmpty() ? row.lastName : subDir;
        if (!allSlots) {
            // Only a null last name is listed here; a free slot is passed over silently and does
            // not appear among the skipped.
            if (row.lastName.isNull()) {
                result.skipped << name + u": no last name, so it is not known whether the slot is in use"_s;
                continue;
            }
            if (row.isFree())
                continue;
        }
        // Checked even when allSlots is set, so a row never yields a folder path from an invalid
        // Sub_Dir.
        if (!qv::isValidSubDir(subDir)) {
            // The name is empty only when Sub_Dir is blank and the last name is empty.
            result.skipped << (name.isEmpty() ? u"(a row without Sub_Dir)"_s : name) +
                                  u": no valid user folder name"_s;
            continue;
        }
        // NETDIR's own folder of the user, reached as the copy reaches it: one that is a link, or
        // lies in a thousand folder that is one, is never written, wherever it leads.
        const qv::WriteFolder folder =
            qv::openFolderForWriting(qv::netDirFolder(netDir) + qv::localPath(qv::UserDirPath(subDir)));
        // A missing folder gets its own wording; any other refusal carries the status text, such
        // as the link message.
        if (folder.error == ENOENT) {
            result.skipped << subDir + u": the user folder is missing"_s;
            continue;
        }
        if (!folder.status) {
            result.skipped << subDir + u": "_s + folder.status.error();
            continue;
        }
        // The instructions in NETDIR go out as the file they are, never what a link there leads to.
        if (const qv::Status copied = qv::copyFileKeepTime(source, folder.path + u'/' + userInstructionFile(kind),
                                                            qv::CopySource::OrdinaryOnly);
            !copied) {
            // A failed copy skips only this row.
            result.skipped << subDir + u": "_s + copied.error();
            continue;
        }
        // Counts only the rows whose copy succeeded.
        ++result.served;
    }
    return result;
}

QString UpgradeTexts::markerMissing(const QString& diskPath) const
{
    // For example, a lead of "Could not find an upgrade disk at " and the path "/mnt/disk/" give
    // "Could not find an upgrade disk at /mnt/disk/.".
    return markerMissingLead + diskPath + u'.';
}

QString UpgradeTexts::failed(const QString& diskPath) const
{
    return failedLead + diskPath + u'.';
}

// Each text is read from its numbered language entry, with the English text for the kind passed as
// the default.
UpgradeTexts upgradeTexts(DiskKind kind, const qv::Language& language)
{
    const bool upgrade = kind == DiskKind::Upgrade;
    UpgradeTexts texts;
    texts.checking =
        language.text(199, upgrade ? u"Checking for upgrade disk..."_s : u"Checking for custom disk..."_s);
    texts.copying =
        language.text(200, upgrade ? u"Copying upgrade files..."_s : u"Copying customization files..."_s);
    texts.distributing = language.text(202, upgrade ? u"Distributing upgrade instructions..."_s
                                                    : u"Distributing customization instructions..."_s);
    texts.complete =
        language.text(198, upgrade ? u"System Upgrade complete."_s : u"System customization complete."_s);
    // With an active language, both leads come from entry 18 followed by a space, for either kind;
    // otherwise the English lead depends on the kind.
    if (language.active()) {
        texts.markerMissingLead = language.text(18, {}) + u' ';
        texts.failedLead = texts.markerMissingLead;
    } else if (upgrade) {
        texts.markerMissingLead = u"Could not find an upgrade disk at "_s;
        texts.failedLead = texts.markerMissingLead;
    } else {
        texts.markerMissingLead = u"Could not find an Dalvento Customization Disk at "_s;
        texts.failedLead = u"Could not find an Dalvento Customization disk at "_s;
    }
    return texts;
}

QString diskPlanQuestion(const DiskPlan& plan, const QString& netDir, DiskKind kind, bool allSlots)
{
    QString text = u"These files of the disk will be copied into "_s + netDir +
                   u", replacing files of the same names:"_s + CR + plan.copy.join(CR);
    // The section on left-out files appears only when something was refused.
    if (!plan.refused.isEmpty()) {
        text += CR + CR +
                u"These files are left out, they would replace the network's databases, groups, analyses, "
                "graph settings or batches, the history builder's or the console's own files, or they are "
                "temporary files of saves:"_s +
                CR + plan.refused.join(CR);
    }
    // The closing line must reflect the same allSlots choice that is later passed to
    // distributeToUsers.
    text += CR + CR + diskMarkerFile(kind) + u" will then be copied as "_s + userInstructionFile(kind) +
            (allSlots ? u" into the folder of every user slot."_s
                      : u" into the folder of every user slot in use."_s) +
            CR + CR + u"Do you want to go on?"_s;
    return text;
}

QString distributionReport(const QString& complete, const DistributionResult& result)
{
    // When no row was skipped, the completion text stands alone.
    if (result.skipped.isEmpty())
        return complete;
    return complete + CR + CR + u"These users were skipped:"_s + CR + result.skipped.join(CR);
}

} // namespace corvanta
