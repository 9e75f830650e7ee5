#pragma once

#include "HistoryLoader.h"
#include "common/Result.h"

#include <QString>

namespace tessaron {

struct JobRequest;

// The steps of a job's start that bring the history up to this version, shared by every door to the
// job: Tessaron's window and the command-line loader (tools/LoadNetwork.cpp) both run RunBuilderJob,
// which takes them after its checks and claim and before the load.

// A history file made by an earlier version gains what this one keeps beside the thirteen tables
// before it is loaded, each in a transaction of its own, so that a job stopped then leaves the file
// whole and the next job goes on: the list of the users whose every log is loaded again once
// (qv::LogsToReloadTableName), listed from the notes as they stand, LoadedLogs in its present form
// and the read indexes. A file that cannot be
// opened, or that is damaged, is left to the loading job, which names what is wrong with it.
qv::Status UpgradeHistoryFile(const QString& netDir, LoadProgress& progress);

// How many users of the request's range the update will read every log of once more and load
// again (see qv::usersToReload), read before the job starts; 0 for a fresh create.
qv::Expected<int> UsersToReload(const JobRequest& request);

// What the window asks before such an update, and the command-line loader says: what it reads,
// why, and about how long it takes.
QString ReloadNotice(int users);

} // namespace tessaron
