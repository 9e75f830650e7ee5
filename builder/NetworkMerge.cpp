/*
 * Builds a merged network in NETDIR from the networks listed in the network list file.
 * MergeNetworks checks the list, then empties NETDIR except for the list and the claim file. It
 * copies the first network's user database as the base, creates an empty group file for everyone,
 * and drops the base's user rows after QV000000.DIR. A NetworkMerger then walks each network: each
 * real user gets a new consecutive Sub_Dir and an ID built from the network's prefix and old
 * folder number, is added to the everyone group and the network's group, and has its folder's
 * files copied. Problems with one user or file are collected in the MergeReport and do not stop
 * the merge.
 */
#include "NetworkMerge.h"

#include "JobChecks.h"
#include "JobClaim.h"
#include "common/GroupFile.h"
#include "common/files/FileCopy.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"
#include "common/files/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

const QString GroupExtension = u".Grp"_s;

// A name that may be joined to a folder: no separator, not "." or "..".
bool isPlainName(const QString& name)
{
    // Keeps a group name inside NETDIR: "../x", "a/b" and "a\b" are refused.
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
           !name.contains(u'\\');
}

// Sub-folders of the merged network that the clearing removes with all they hold.
bool isMergeFolder(const QString& name)
{
    // Example: "QV000001.DIR", "samples" and "000123" match. "00123" (five digits) and "Data" do
    // not, and ClearMergeFolder leaves such folders in place.
    static const QRegularExpression thousandLevel(u"^\\d{6}$"_s);
    return (name.size() >= 4 && name.right(4).toUpper() == u".DIR"_s) ||
           name.compare(u"Samples"_s, Qt::CaseInsensitive) == 0 || thousandLevel.match(name).hasMatch();
}

QString masterPath(const QString& folder)
{
    return qv::resolvePath(folder + qv::MasterDbFileName);
}

QString describe(const qv::UserRecord& user)
{
    return u"%1, %2 (%3)"_s.arg(user.lastName, user.firstName, user.subDir);
}

// Copies the ordinary files (not the sub-folders) of a user's old folder, opened for reading, into
// the new one, each opened through that folder's handle; a link, pipe, device or socket there is a
// problem of the merge, named, and nothing of it is copied. So is a file over the bound of its kind
// (userFileBound); the holes of a sparse file stay holes in its copy.
void copyUserFiles(const qv::UserFolderToRead& old, const QString& newFolder, const qv::UserRecord& user,
                   QStringList& problems)
{
    if (!old.handle.isOpen())
        return; // a user without a folder yet is merged with an empty one
    for (const QByteArray& entry : qv::folderEntries(old.fd())) {
        struct stat info{};
        // fstatat does not follow links here, so only real sub-folders are skipped. A link to a
        // folder, or an entry whose stat fails, goes on to the copy, which reports it.
        if (::fstatat(old.fd(), entry.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
            continue;
        const QString name = QFile::decodeName(entry);
        const qv::Status copied =
            qv::copyFileKeepTimeAt(old.fd(), entry, old.folder + u'/' + name, newFolder + name,
                                   qv::userFileBound(name));
        if (!copied)
            problems << u"%1: %2 not copied: %3"_s.arg(describe(user), name, copied.error());
    }
}

// Everything of one network: its group file, its users, their folders and files.
class NetworkMerger
{
public:
    NetworkMerger(const QString& netDir, qv::UserDatabase& merged, qv::GroupFile& everyone,
                  MergeReport& report)
        : m_netDir(netDir), m_merged(merged), m_everyone(everyone), m_report(report)
    {
    }

    void merge(const NetworkEntry& network, LoadProgress& progress)
    {
        const QString folder = LocalFolder(network.folder);
        const QString groupName = network.groupName + GroupExtension;
        // A network whose users cannot be read is named and skipped whole; the networks after it
        // are still merged.
        auto users = selectUsers(folder);
        if (!users) {
            m_report.problems << u"%1: no user merged: %2"_s.arg(network.folder, users.error());
            return;
        }
        const qv::Status created = CreateEmptyGroupFile(m_netDir, groupName);
        auto group =
            created ? qv::GroupFile::open(m_netDir + groupName) : qv::Expected<qv::GroupFile>(created);
        // A group file that could not be made does not stop the network: its users are still
        // merged, and are added only to the everyone group.
        if (!group)
            m_report.problems << u"%1: group file %2 not made: %3"_s.arg(network.folder, groupName,
                                                                         group.error());
        int k = 0;
        for (const qv::UserRecord& user : users->selected) {
            mergeUser(folder, network.idPrefix, user, group ? &group.value() : nullptr);
            ++k;
            // slotCount counts every row, free slots included. Example: 30 real users among 100
            // rows report 1% per user, ending at 30%.
            progress.executeProgress(int(double(k) / users->slotCount * 100));
        }
    }

private:
    struct Selection
    {
        QList<qv::UserRecord> selected; // real users in Sub_Dir order
        int slotCount = 0;              // every row, for the progress
    };

    static qv::Expected<Selection> selectUsers(const QString& folder)
    {
        auto db = qv::UserDatabase::open(masterPath(folder), qv::Database::Access::ReadOnly);
        if (!db)
            return db.status();
        auto rows = db.value().users(qv::UserOrder::SubDir);
        if (!rows)
            return rows.status();
        Selection selection;
        // The row count is taken before filtering, so merge can scale its progress by the whole
        // table.
        selection.slotCount = int(rows->size());
        for (const qv::UserRecord& row : *rows) {
            // Only the placeholder of the free slots is left out: a name that merely begins
            // with "z-" belongs to a real user.
            if (!row.lastName.isEmpty() &&
                row.lastName.compare(qv::FreeSlotLastName, Qt::CaseInsensitive) != 0)
                selection.selected << row;
        }
        return selection;
    }

    void mergeUser(const QString& folder, const QString& prefix, const qv::UserRecord& user,
                   qv::GroupFile* group)
    {
        if (!qv::isValidSubDir(user.subDir)) {
            m_report.problems << u"%1: left out, its Sub_Dir is not of the form QVnnnnnn.DIR"_s.arg(
                describe(user));
            return;
        }
        // usersMerged advances only after a row is stored, so refused users take no number.
        // Example: after two stored users the next is given subDirForNumber(3).
        const int n = m_report.usersMerged + 1;
        qv::UserRecord row;
        row.lastName = user.lastName;
        row.middleInit = user.middleInit;
        row.firstName = user.firstName;
        row.subDir = qv::subDirForNumber(n);
        // isValidSubDir has passed, so the six digits after "QV" are taken. Example: prefix "A"
        // with QV000042.DIR gives "A000042".
        row.userId = prefix + user.subDir.mid(2, 6);
        if (const qv::DbStatus stored = m_merged.appendSlot(row); !stored) {
            m_report.problems << u"%1: left out, the user database refused its row as %2: %3"_s.arg(
                describe(user), row.userId, stored.error());
            return;
        }
        m_report.usersMerged = n;

        const qv::GroupMember member{row.lastName, row.middleInit, row.firstName, row.subDir, row.userId};
        // Such a user is still in the user database and gets a folder, but is in no group file; a
        // notice names the group files it was kept out of.
        if (qv::isFreeSlotName(row.lastName)) {
            QStringList groups{EveryoneGroupFileName};
            if (group)
                groups << QFileInfo(group->path()).fileName();
            m_report.notices << u"%1: merged as %2, but not added to %3: group files take a last name "
                                "beginning with \"%4\" for a free slot."_s.arg(
                                    describe(user), row.subDir, groups.join(u" and "_s), qv::FreeSlotPrefix);
        } else {
            addToGroups(member, group);
        }

        // Made and written only as NETDIR's own folder of the user: never through a link a
        // workstation put at its name while the merge runs.
        const QString newFolder = qv::netDirFolder(m_netDir) + qv::localPath(qv::UserDirPath(row.subDir)) + u'/';
        // When the folder cannot be made, the user's row and group memberships already stored
        // stay; only the file copy is skipped.
        if (const qv::Status made = qv::makeFolders(newFolder); !made) {
            m_report.problems << u"%1: folder %2 could not be made: %3"_s.arg(row.subDir, newFolder, made.error());
            return;
        }
        // The old folder is read wherever it leads, unless it leads to another place of its network.
        if (const qv::UserFolderToRead old = qv::userFolderToRead(folder, user.subDir); old.readable())
            copyUserFiles(old, newFolder, user, m_report.problems);
        else if (old.use == qv::UserFolderUse::ReadForNoUser)
            m_report.problems << u"%1: no file copied: %2"_s.arg(describe(user), old.refusal);
    }

    void addToGroups(const qv::GroupMember& member, qv::GroupFile* group)
    {
        // The two additions are independent: a failure with the everyone group does not skip the
        // network's group, and each failure is named.
        if (const qv::DbStatus added = m_everyone.add(member); !added)
            m_report.problems << u"%1: not added to %2: %3"_s.arg(member.subDir, EveryoneGroupFileName,
                                                                  added.error());
        if (group) {
            if (const qv::DbStatus added = group->add(member); !added)
                m_report.problems << u"%1: not added to %2: %3"_s.arg(
                    member.subDir, QFileInfo(group->path()).fileName(), added.error());
        }
    }

    // All members are references, so the caller's objects must outlive the merger, as they do
    // within MergeNetworks.
    const QString& m_netDir;
    qv::UserDatabase& m_merged;
    qv::GroupFile& m_everyone;
    MergeReport& m_report;
};

} // namespace

qv::Status CheckMergeList(const QString& netDir, const QList<NetworkEntry>& networks)
{
    // Checking stops at the first refusal, and no network is touched before every entry has
    // passed.
    const auto refused = [](const QString& why) { return nothingChanged(qv::Status::failure(why)); };
    if (networks.isEmpty())
        return refused(u"%1 in %2 lists no network to merge."_s.arg(NetworkListFileName, netDir));
    for (const NetworkEntry& network : networks) {
        const QString folder = LocalFolder(network.folder);
        if (folder.isEmpty() || !qv::folderExists(folder))
            return refused(u"The network folder \"%1\" of %2 does not exist."_s.arg(network.folder,
                                                                                    NetworkListFileName));
        // A folder at or inside NETDIR is refused because ClearMergeFolder empties NETDIR before
        // the networks are read.
        if (qv::isInside(folder, netDir))
            return refused(
                u"The network folder \"%1\" of %2 is the merged network's folder %3 or lies inside "
                "it, which the merge empties first."_s.arg(network.folder, NetworkListFileName, netDir));
        // The name is looked at through any link: nothing there and something that is not a file
        // are refused with different wording.
        if (const qv::NameLook users = qv::lookAtName(masterPath(folder), qv::LinkAtName::Follow); users.nothing())
            return refused(u"The network folder \"%1\" of %2 holds no %3."_s.arg(
                network.folder, NetworkListFileName, qv::MasterDbFileName));
        else if (!users.file())
            return refused(u"The network folder \"%1\" of %2: %3."_s.arg(network.folder, NetworkListFileName,
                                                                       users.said()));
        // The merge reads every network's users after it has emptied NETDIR.
        if (const qv::Status users = CheckUserDatabase(masterPath(folder), qv::Database::Access::ReadOnly);
            !users)
            return qv::Status::failure(u"The network folder \"%1\" of %2: %3"_s.arg(
                                           network.folder, NetworkListFileName, users.error()),
                                       users.details());
        if (!isPlainName(network.groupName))
            return refused(u"The group name \"%1\" of %2 is not a plain file name."_s.arg(
                network.groupName, NetworkListFileName));
        // The comparison ignores case, so a group named "everyone" in any case mix cannot take the
        // name of the group of all merged users.
        if (QString(network.groupName + GroupExtension).compare(EveryoneGroupFileName, Qt::CaseInsensitive) ==
            0)
            return refused(u"The group name \"%1\" of %2 is kept for the group of all merged users."_s.arg(
                network.groupName, NetworkListFileName));
    }
    return {};
}

qv::Expected<MergeReport> MergeNetworks(const QString& netDir, const QList<NetworkEntry>& networks,
                                        LoadProgress& progress)
{
    if (const qv::Status checked = CheckMergeList(netDir, networks); !checked)
        return checked;
    // NETDIR is emptied only after the whole list has passed CheckMergeList. A failure from this
    // point on can leave NETDIR partly rebuilt.
    if (const qv::Status cleared = ClearMergeFolder(netDir); !cleared)
        return cleared;
    const QString mergedPath = netDir + qv::MasterDbFileName;
    if (const qv::Status copied =
            qv::copyFileKeepTime(masterPath(LocalFolder(networks.first().folder)), mergedPath);
        !copied)
        return copied;
    if (const qv::Status created = CreateEmptyGroupFile(netDir, EveryoneGroupFileName); !created)
        return created;
    auto merged = qv::UserDatabase::open(mergedPath);
    if (!merged)
        return merged.status();
    auto everyone = qv::GroupFile::open(netDir + EveryoneGroupFileName);
    if (!everyone)
        return everyone.status();
    // The first network's users go; rows sorting up to QV000000.DIR, and rows without a Sub_Dir,
    // stay with the first network's lists.
    if (const qv::DbStatus removed = merged.value().removeRowsAfter(u"QV000000.DIR"_s); !removed)
        return qv::Status(removed);

    MergeReport report;
    NetworkMerger merger(netDir, merged.value(), everyone.value(), report);
    for (qsizetype i = 0; i < networks.size(); ++i) {
        progress.status(u"Merging: "_s + networks[i].folder);
        // Database progress is taken before network i is merged. Example: three networks report 0,
        // 33 and 66.
        progress.databaseProgress(int(double(i) / double(networks.size()) * 100));
        merger.merge(networks[i], progress);
    }
    return report;
}

qv::Status ClearMergeFolder(const QString& folder)
{
    QStringList left;
    const QDir dir(folder);
    // Hidden and system entries are listed too, in name order, so nothing is missed by visibility.
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // The merge's own job holds the claim file.
        if (name.compare(NetworkListFileName, Qt::CaseInsensitive) == 0 ||
            name.compare(JobClaimFileName, Qt::CaseInsensitive) == 0)
            continue;
        // A link is removed as a file and is not followed. A real sub-folder is removed only when
        // it is a merge folder; any other sub-folder is kept.
        if (entry.isDir() && !entry.isSymLink()) {
            if (isMergeFolder(name) && !qv::removeTree(entry.filePath()))
                left << name;
        } else if (!qv::removeFile(entry.filePath())) {
            left << name;
        }
    }
    // Every entry is tried first, so the failure names all entries that could not be removed, not
    // just the first.
    if (!left.isEmpty())
        return qv::Status::failure(
            u"%1 could not be emptied for the merge; these entries could not be removed: %2"_s.arg(
                folder, left.join(u", "_s)));
    return {};
}

qv::Status CreateEmptyGroupFile(const QString& netDir, const QString& fileName)
{
    // The name is checked before netDir + fileName is formed, so the file is made directly in
    // netDir.
    if (!isPlainName(fileName))
        return qv::Status::failure(u"\"%1\" is not a plain file name for a group file."_s.arg(fileName));
    auto created = qv::GroupFile::create(netDir + fileName);
    return created.status();
}

} // namespace tessaron
