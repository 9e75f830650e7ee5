/*
 * Tells files apart by device and inode and gives a file's size and last-write time in
 * milliseconds, taken from one stat() of a path, an open descriptor, or a name in a folder held
 * open. fileStampOf is the single conversion that every stamp path goes through.
 */
#include "FileIdentity.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

FileStamp fileStampOf(const struct stat& info)
{
    // Whole seconds times 1000, plus nanoseconds cut down to milliseconds: 12 s and 345,678,901 ns
    // give 12345 ms, with the part below a millisecond dropped, not rounded.
    return FileStamp{qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1000000};
}

std::optional<FileStamp> fileStamp(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return fileStampOf(info);
}

std::optional<FileStamp> openFileStamp(int fd)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return fileStampOf(info);
}

// A failed open leaves m_fd at -1, so stamp() then answers nullopt for every name and the
// destructor closes nothing.
FolderFiles::FolderFiles(const QString& folder)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

FolderFiles::~FolderFiles()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<FileStamp> FolderFiles::stamp(const QString& name) const
{
    struct stat info = {};
    if (m_fd < 0 || ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, 0) != 0)
        return std::nullopt;
    return fileStampOf(info);
}

} // namespace qv
