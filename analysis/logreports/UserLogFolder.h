#pragma once

#include "LogReportRequest.h"
#include "common/LogFiles.h"
#include "common/Result.h"

#include <QString>

namespace qv {
struct UserFolderToRead;
}

namespace pellaxis {

// The editor keeps the current user's Sub_Dir and the names of the user's logs, never a folder it
// reads by later: every user action (choosing the user, each report run) opens the user's folder
// again from NETDIR, judged again where a link stands (qv::userFolderToRead), and opens each log
// relative to that folder.

// Why the logs of the user whose Sub_Dir is subDir cannot be read from folder, the message ending
// "this user's logs cannot be <done>" ("listed", "read"); success when they can (a missing folder
// holds no log, and is no failure).
qv::Status userLogFolderStatus(const qv::UserFolderToRead& folder, const QString& subDir, const QString& done);

// The log that a day-list entry names (extension "QVL" or "QVT"), opened in the request's user
// folder, which is opened for this alone and closed again. Not open when the folder cannot be read
// (status then says why) or the log cannot be opened there (a link, what is no file, a log gone).
qv::OpenedLog openChosenLog(const LogReportRequest& request, const QString& entry, const QString& extension);

} // namespace pellaxis
