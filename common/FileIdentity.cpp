/*
 * Reads a file's identity (device and inode) and its stamp (size, and modification time in
 * milliseconds) with POSIX stat; a path that stat cannot read gives no value.
 */
#include "FileIdentity.h"

#include <QFile>
#include <sys/stat.h>

namespace qv {

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

std::optional<FileStamp> fileStamp(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Nanoseconds are truncated to whole milliseconds.
    return FileStamp{qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1000000};
}

} // namespace qv
