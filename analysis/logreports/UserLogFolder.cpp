/*
 * Decides whether the current user's folder may be read and opens a chosen day's log in it.
 * userLogFolderStatus turns the folder verdict into a status saying why not, and openChosenLog
 * reopens the folder from netDir and subDir on every call, then opens the log relative to that
 * folder.
 */
#include "UserLogFolder.h"
#include "common/Strings.h"

#include "LogLists.h"
#include "common/files/UserFolders.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace pellaxis {

qv::Status userLogFolderStatus(const qv::UserFolderToRead& folder, const QString& subDir, const QString& done)
{
    switch (folder.use) {
    case qv::UserFolderUse::Own:
        return {};
    case qv::UserFolderUse::ReadForNoUser:
        // The folder's own refusal comes first, then the sentence naming the action that is
        // refused.
        return qv::Status::failure(qv::thenSentence(folder.refusal, u"This user's logs cannot be %1."_s.arg(done)));
    case qv::UserFolderUse::NotAFolderName:
        break;
    }
    return qv::Status::failure(u"The user folder \"%1\" is not a user folder name (QV, six digits, .DIR); "
                               u"this user's logs cannot be %2."_s.arg(subDir, done));
}

qv::OpenedLog openChosenLog(const LogReportRequest& r, const QString& entry, const QString& extension)
{
    const qv::UserFolderToRead folder = qv::userFolderToRead(r.netDir, r.subDir);
    if (qv::Status refused = userLogFolderStatus(folder, r.subDir, u"read"_s); !refused) {
        qv::OpenedLog log;
        log.status = refused;
        // A refused folder gives a log that carries both the status and EACCES, so a caller
        // checking either one sees the failure.
        log.error = EACCES;
        return log;
    }
    return qv::openUserLog(folder, LogFileNameFromEntry(entry, extension));
}

} // namespace pellaxis
