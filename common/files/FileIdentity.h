#pragma once

#include <QString>
#include <optional>

struct stat;

namespace qv {

// Which file a path names: its device and inode. A file put in place of another by a rename
// (another workstation's New over the same name) has another identity under the same path, so an
// open connection to the old file can tell that it no longer shows what the path holds.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path (a link followed); nullopt when there is no file there.
std::optional<FileIdentity> fileIdentity(const QString& path);

// The size of the file at path and the time of its last write, in ms since 1970 (UTC), as one
// look at the file gives them; nullopt when there is no file there.
struct FileStamp
{
    qint64 size = 0;
    qint64 modifiedMs = 0;

    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> fileStamp(const QString& path);
// The same for the file open at fd.
std::optional<FileStamp> openFileStamp(int fd);
// The stamp a stat() result gives.
FileStamp fileStampOf(const struct stat& info);

// A folder held open to look at many of its files by name: each look then resolves the name alone
// rather than every folder of a path.
class FolderFiles
{
public:
    explicit FolderFiles(const QString& folder);
    ~FolderFiles();
    FolderFiles(const FolderFiles&) = delete;
    FolderFiles& operator=(const FolderFiles&) = delete;

    // The stamp of the file of that name in the folder; nullopt when there is none, or when the
    // folder could not be opened.
    std::optional<FileStamp> stamp(const QString& name) const;

private:
    int m_fd = -1;
};

} // namespace qv
