/*
 * Holds at most one open group file for a pane, with the FileIdentity of the file its path named
 * when it was opened, and turns the pane's buttons into GroupFile calls. open and create go
 * through hold, which records that identity; fileChange compares it with what stands at the path
 * now, and reopen takes the stored file again. Every write first passes checkWritable, so a
 * read-only file is refused with a message naming the action before GroupFile is asked.
 */
#include "GroupPane.h"

#include "UserDatabase.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

QString GroupPane::memberGridSql()
{
    return qv::GroupFile::memberListSql();
}

QString GroupPane::path() const
{
    return m_file ? m_file->path() : QString();
}

Database* GroupPane::database()
{
    return m_file ? &m_file->database() : nullptr;
}

qv::Status GroupPane::create(const QString& path)
{
    // The open file is closed before the new one is built, so a failed create leaves the pane with
    // nothing open; the message names the path with ".GRP" added, the file create actually tried.
    close();
    auto created = qv::GroupFile::create(path.trimmed());
    if (!created)
        return qv::Status::failure(u"The group file %1 could not be created: %2"_s.arg(
            qv::GroupFile::withExtension(path.trimmed()), created.error()));
    hold(std::move(created).value());
    return {};
}

qv::Status GroupPane::open(const QString& path)
{
    // The new file is opened before the old is closed, so a refused file leaves the one open
    // before in place.
    auto opened = qv::GroupFile::open(qv::GroupFile::withExtension(path.trimmed()));
    if (!opened)
        return qv::Status::failure(
            u"%1 is not a group file that can be opened: %2"_s.arg(path.trimmed(), opened.error()));
    close();
    hold(std::move(opened).value());
    return {};
}

void GroupPane::hold(qv::GroupFile file)
{
    // The identity is read from the path before the file is moved into m_file, and both are set
    // together.
    m_identity = fileIdentity(file.path());
    m_file.emplace(std::move(file));
}

void GroupPane::close()
{
    m_file.reset();
    m_identity.reset();
}

GroupFileChange GroupPane::fileChange() const
{
    if (!m_file)
        return GroupFileChange::None;
    const std::optional<FileIdentity> now = fileIdentity(m_file->path());
    if (!now)
        return GroupFileChange::Removed;
    // Comparing the optionals: a different device or inode at the same path counts as Replaced.
    return now == m_identity ? GroupFileChange::None : GroupFileChange::Replaced;
}

qv::Status GroupPane::reopen()
{
    if (!m_file)
        return notOpen();
    const QString path = m_file->path();
    // The pane is closed before the open; when it fails, the pane stays closed and the open's
    // failure is returned unchanged.
    close();
    auto opened = qv::GroupFile::open(path);
    if (!opened)
        return opened.status();
    hold(std::move(opened).value());
    return {};
}

qv::Status GroupPane::notOpen() const
{
    return qv::Status::failure(u"No group file is open."_s);
}

qv::Status GroupPane::checkWritable(const QString& action) const
{
    if (!m_file)
        return notOpen();
    const QByteArray path = QFile::encodeName(m_file->path());
    struct stat info{};
    if (::stat(path.constData(), &info) != 0)
        return {}; // the write says what became of it
    // 0222 is any write bit for owner, group or others; with none, the file is refused even where
    // access would allow the write.
    if (!(info.st_mode & 0222) || ::access(path.constData(), W_OK) != 0)
        return qv::Status::failure(u"Cannot %1 %2: the file is read-only."_s.arg(action, m_file->path()));
    return {};
}

qv::Status GroupPane::checkRemoveAll() const
{
    return checkWritable(u"remove all members from"_s);
}

qv::Status GroupPane::add(const qv::UserRecord& user)
{
    if (!m_file)
        return notOpen();
    // A free slot is skipped before the read-only check, so it succeeds even on a read-only file.
    if (user.isFree())
        return {};
    if (const qv::Status writable = checkWritable(u"add the user to"_s); !writable)
        return writable;
    qv::DbStatus added = m_file->add(qv::GroupMember::fromUser(user));
    // A user already listed adds nothing and counts as success.
    if (added.isDuplicateKey())
        return {};
    return added;
}

qv::Expected<int> GroupPane::addAll(const QString& masterDbPath)
{
    if (const qv::Status writable = checkWritable(u"add all users to"_s); !writable)
        return writable;
    auto users = qv::UserDatabase::open(masterDbPath, qv::Database::Access::ReadOnly);
    if (!users)
        return qv::Expected<int>::failure(users.error());
    // Users are read in SubDir order, which is the order GroupFile::addAll is given them.
    auto rows = users.value().users(qv::UserOrder::SubDir);
    if (!rows)
        return qv::Expected<int>::failure(rows.error());
    return m_file->addAll(rows.value());
}

qv::Status GroupPane::remove(const QString& userId)
{
    if (const qv::Status writable = checkWritable(u"remove the member from"_s); !writable)
        return writable;
    return m_file->remove(userId);
}

qv::Status GroupPane::removeAll()
{
    if (const qv::Status writable = checkRemoveAll(); !writable)
        return writable;
    return m_file->removeAll();
}

qv::Expected<std::optional<int>> GroupPane::typeAheadRow(const QString& text)
{
    if (!m_file)
        return notOpen();
    return m_file->typeAheadRow(text);
}

} // namespace qv
