#pragma once

#include "common/LogFiles.h"
#include "common/files/UserFolders.h"

#include <QString>
#include <optional>

namespace vexlor {

// Where a day list's logs are, as the window keeps it between two user actions: a user's folder,
// named by NETDIR and the user's Sub_Dir, or a folder chosen by hand in the file dialog. It holds
// neither a handle nor a path that a later action reads by: a user's folder is opened anew, by the
// user-folder rule (see UserFolders.h), for every listing and every report.
struct LogPlace
{
    QString netDir; // a user's folder: NETDIR ...
    QString subDir; // ... and the user's Sub_Dir; empty for a chosen folder
    QString chosen; // a folder chosen by hand, read by its path (links followed); empty for none

    static LogPlace ofUser(const QString& netDir, const QString& subDir) { return {netDir, subDir, {}}; }
    static LogPlace chosenFolder(const QString& folder) { return {{}, {}, folder}; }
    bool isUserFolder() const { return !subDir.isEmpty(); }
    bool operator==(const LogPlace&) const = default;
};

// A folder of logs opened for one user action (a listing, a report). A user's folder is open on
// the folder that was checked: its logs are listed and opened through its handle, only as files of
// that folder (a link at a log's name is passed over and named), and everything about a log (its
// size, its time, an old-form log's day, its bytes) comes from the file so opened. A folder chosen
// by hand is read by its path, links followed. Either way no log is read past the day-log bound,
// and a log over it is passed over. Move-only: a reading thread holds at most one user folder.
class ReadFolder
{
public:
    // Opens place: a user's folder by the user-folder rule, a chosen folder by its path.
    explicit ReadFolder(const LogPlace& place);
    // A user's folder opened already (one of UserFolders).
    explicit ReadFolder(qv::UserFolderToRead folder);

    // The folder's path, as messages and the location panel name it; empty when there is none (a
    // Sub_Dir of no valid form, a folder read for no user, no folder chosen yet).
    QString path() const;
    // Why a user's folder is read for no user ("<link> leads to ...: it is read for no user.");
    // empty otherwise.
    QString refusal() const;
    // When the refusal is its thousand folder's: that refusal said of the thousand folder alone
    // (see qv::UserFolderToRead::thousandRefusal); empty otherwise.
    QString thousandRefusal() const;
    // A user's folder: whether it stands there, and its device and inode (see sameFolder).
    bool exists() const;
    qv::FileIdentity identity() const;

    // The alert logs, in date order (logs of one day in name order), and the names of a log's form
    // that are not read, each with why (a link, what is no file, a log over the bound).
    qv::UserLogs alertLogs() const;
    // Opens the log name of this folder (a bare name, never a path): found as spelt, else without
    // regard to letter case; in a user's folder without following a link at the name. The stamp
    // is the opened file's own.
    qv::OpenedLog open(const QString& name) const;

private:
    std::optional<qv::UserFolderToRead> m_user;
    QString m_chosen;
};

} // namespace vexlor
