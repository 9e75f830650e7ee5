#pragma once

#include "BuilderFiles.h"
#include "HistoryLoader.h"
#include "common/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessaron {

inline const QString EveryoneGroupFileName = QStringLiteral("Everyone.grp");

struct MergeReport
{
    int usersMerged = 0;  // the merged users have the numbers 1 to usersMerged
    QStringList problems; // users left out, files not copied, group rows refused
    // Users merged whose last name begins with "z-": group files keep such names for free
    // slots, so they are in the user database but not in the group files. Not a failure.
    QStringList notices;
};

// Checks a merge into netDir (local form, ending with '/') before anything is touched: the list
// names at least one network; every network folder exists, lies outside netDir and holds a user
// database whose Users can be read; every group name is a plain file name other than Everyone.
// A failure names the network or group and ends "Nothing was changed.".
qv::Status CheckMergeList(const QString& netDir, const QList<NetworkEntry>& networks);

// Builds one network in netDir from the listed networks: empties netDir (keeping Networks.Lst),
// takes the first network's user database with its users removed, and gives every real user of
// every network, in list order and by Sub_Dir within a network, the next user number, a copy
// of the old folder's files and a row in Everyone.grp and in the network's group file. Fails
// when netDir cannot be prepared; what goes wrong for single users or files is listed in the
// report and the merge goes on.
qv::Expected<MergeReport> MergeNetworks(const QString& netDir, const QList<NetworkEntry>& networks,
                                        LoadProgress& progress);

// Empties folder, keeping Networks.Lst and the job's claim, TALYDATA.JOB (their names in any
// letter case): deletes its files and removes its user folders (*.DIR), thousand-level folders
// (six digits) and Samples with all they hold. Other sub-folders are left alone. Fails, naming them, when entries remain.
qv::Status ClearMergeFolder(const QString& folder);

// Creates netDir & fileName as a new, empty group file, replacing a file of that name. The name
// must be a plain file name.
qv::Status CreateEmptyGroupFile(const QString& netDir, const QString& fileName);

} // namespace tessaron
