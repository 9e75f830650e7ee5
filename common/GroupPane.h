#pragma once

#include "common/files/FileIdentity.h"
#include "GroupFile.h"
#include "Result.h"

#include <QString>
#include <optional>

namespace qv {

struct UserRecord;

// What became of a pane's open group file since the pane opened it.
enum class GroupFileChange
{
    None,
    Replaced, // another file stands at its path now (a New over its name, a result group)
    Removed,  // no file stands at its path
};

// The open group file of a group pane (at most one at a time) and what the pane's buttons do to
// it: the console's group pane and the analysis program's group editor.
class GroupPane
{
public:
    // The member grid: last name, first name and middle initial by last name, and the user id
    // in a fourth column kept hidden, which says which member a row is.
    static QString memberGridSql();

    bool isOpen() const { return m_file.has_value(); }
    // The open file's path; empty when none is open.
    QString path() const;
    // The open file, for the member grid; nullptr when none is open.
    Database* database();

    // Creates an empty group file at path (".GRP" appended when the path holds no '.'),
    // replacing one of that name, and opens it. The open file is closed first; on failure the
    // pane stays closed.
    qv::Status create(const QString& path);
    // Opens an existing group file. A file that is no group file is refused, saying what is
    // wrong, and the file open before stays open.
    qv::Status open(const QString& path);
    void close();
    // Whether the file at the open file's path is still the file the pane opened (by device
    // and inode, not by what the database engine says when it is written).
    GroupFileChange fileChange() const;
    // Opens the file at the open file's path again, as it is stored now; on failure the pane is
    // closed and the failure returned.
    qv::Status reopen();

    // The writes below refuse a read-only open file (one without any write bit is read-only even
    // for the super-user, as the read-only attribute was for everyone), naming the action and the
    // file: "Cannot add all users to <path>: the file is read-only."; the file is not changed.
    // Makes the user a member. A free slot is skipped and a user who is a member already adds
    // nothing; both succeed without change.
    qv::Status add(const qv::UserRecord& user);
    // Adds every real user of the user database who is not a member yet; returns how many.
    qv::Expected<int> addAll(const QString& masterDbPath);
    qv::Status remove(const QString& userId);
    qv::Status removeAll();
    // Whether Remove All may change the open file (asked before the administrator is).
    qv::Status checkRemoveAll() const;
    // The member list's row that type-ahead makes current (see qv::GroupFile::typeAheadRow).
    qv::Expected<std::optional<int>> typeAheadRow(const QString& text);

private:
    qv::Status notOpen() const;
    // Refuses the action (as the message words it: "add all users to") on a read-only open file.
    qv::Status checkWritable(const QString& action) const;

    // Takes the file as the open one, noting which file its path names.
    void hold(qv::GroupFile file);

    std::optional<qv::GroupFile> m_file;
    std::optional<FileIdentity> m_identity;
};

} // namespace qv
