/*
 * Lists and opens alert logs the same way whether the place is a user's folder or a folder chosen
 * by hand. The constructors set m_user for a user's folder and m_chosen otherwise. Every accessor
 * tests m_user first, so a user's folder goes through the UserFolders functions and a chosen
 * folder through its path. Listings come back sorted by day, and open refuses a name with a
 * separator before taking either branch.
 */
#include "ReadFolder.h"

#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/files/ReadBounds.h"

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

bool byDay(const qv::LogFileEntry& a, const qv::LogFileEntry& b)
{
    return a.day < b.day;
}

// Logs and names passed over in date order; the stable sort keeps the name order among those of
// one day.
qv::UserLogs inDateOrder(qv::UserLogs logs)
{
    std::stable_sort(logs.logs.begin(), logs.logs.end(), byDay);
    std::stable_sort(
        logs.passedOver.begin(), logs.passedOver.end(),
        [](const qv::PassedOverLog& a, const qv::PassedOverLog& b) { return byDay(a.entry, b.entry); });
    return logs;
}

// Builds a log that holds no file: the path, the failure and the errno value are all its caller
// gets, and readLog returns that status at once.
qv::OpenedLog notOpened(const QString& path, const qv::Status& why, int error)
{
    qv::OpenedLog log;
    log.path = path;
    log.status = why;
    log.error = error;
    return log;
}

} // namespace

ReadFolder::ReadFolder(const LogPlace& place)
{
    if (place.isUserFolder())
        m_user = qv::userFolderToRead(place.netDir, place.subDir);
    else
        m_chosen = place.chosen;
}

ReadFolder::ReadFolder(qv::UserFolderToRead folder) : m_user(std::move(folder)) {}

QString ReadFolder::path() const
{
    return m_user ? m_user->folder : m_chosen;
}

QString ReadFolder::refusal() const
{
    return m_user ? m_user->refusal : QString();
}

QString ReadFolder::thousandRefusal() const
{
    return m_user ? m_user->thousandRefusal : QString();
}

bool ReadFolder::exists() const
{
    return m_user && m_user->exists;
}

qv::FileIdentity ReadFolder::identity() const
{
    return m_user ? m_user->identity : qv::FileIdentity{};
}

qv::UserLogs ReadFolder::alertLogs() const
{
    if (m_user)
        return inDateOrder(qv::listUserLogs(*m_user, qv::AlertLogExtension));
    qv::UserLogs listed;
    // No folder yet (stand-alone, before one is chosen): no days, not the working folder's.
    if (m_chosen.isEmpty())
        return listed;
    for (qv::LogFileEntry& log : qv::ListLogFiles(m_chosen, qv::AlertLogExtension)) {
        // The size is the listing's own stamp. A log over the bound is recorded with the too-large
        // text instead of being listed, so no report ever opens it.
        if (log.stamp.size > qv::DayLogBound.bytes) {
            const QString path = qv::resolvePath(m_chosen + u'/' + log.fileName);
            listed.passedOver.append(
                {log, qv::tooLargeText(path, log.stamp.size, qv::DayLogBound) + u"; it is not read."_s});
        } else {
            listed.logs.append(std::move(log));
        }
    }
    return inDateOrder(std::move(listed));
}

qv::OpenedLog ReadFolder::open(const QString& name) const
{
    // The path is built before the checks so that the refusal of a bad name can name where it
    // would have led.
    const QString path = this->path() + u'/' + name;
    // A name with a separator would lead out of the folder.
    if (name.isEmpty() || name.contains(u'/'))
        return notOpened(path, qv::Status::failure(u"\"%1\" is no name of a log."_s.arg(name)), EINVAL);
    if (m_user)
        return qv::openUserLog(*m_user, name);
    // With no folder chosen, path would be "/" plus the name, so the failure carries the bare name
    // instead.
    if (m_chosen.isEmpty())
        return notOpened(name, qv::Status::failure(u"No folder of logs is chosen."_s), ENOENT);
    const QString resolved = qv::resolvePath(path);
    const qv::OpenedFile opened = qv::openFileForReading(resolved);
    if (opened.fd < 0) {
        // A missing file gets its own message naming the resolved path; any other errno keeps the
        // status openFileForReading gave.
        const qv::Status why = opened.error == ENOENT
                                   ? qv::Status::failure(u"%1: the log is not there."_s.arg(resolved))
                                   : opened.status;
        return notOpened(resolved, why, opened.error);
    }
    qv::OpenedLog log;
    log.file = qv::FolderHandle(opened.fd);
    log.path = resolved;
    // The stamp is read from the open descriptor. When that fails, the stamp is empty, so the size
    // the progress meter uses for this log is then 0.
    log.stamp = qv::openFileStamp(opened.fd).value_or(qv::FileStamp{});
    return log;
}

} // namespace vexlor
