#include "FileReplacement.h"

#include "FileOpen.h"
#include "common/IniFolder.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMutex>
#include <QRegularExpression>
#include <QHash>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <QList>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace test {

struct Fault
{
    WriteStep step;
    int error;
    QString pathPart;
};

} // namespace test

namespace {

constexpr qsizetype BufferSize = 64 * 1024;
const QString TemporarySuffix = u".qvpart"_s;
// A temporary file unchanged for this long belongs to no save in progress.
constexpr qint64 StaleAfterSeconds = 60 * 60;

// The faults tests asked for.
using test::Fault;
QMutex faultMutex;
QList<const Fault*> activeFaults;

// The error a test makes the step fail with, or 0.
int injectedError(WriteStep step, const QString& path)
{
    const QMutexLocker lock(&faultMutex);
    for (const Fault* fault : std::as_const(activeFaults)) {
        if (fault->step == step && (fault->pathPart.isEmpty() || path.contains(fault->pathPart)))
            return fault->error;
    }
    return 0;
}

// Runs a system call of the step; 0 or the error number it failed with.
template <class Call> int checked(WriteStep step, const QString& path, Call call)
{
    if (const int error = injectedError(step, path))
        return error;
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR && step != WriteStep::Close);
    return result < 0 ? errno : 0;
}

QString reason(int error)
{
    return qt_error_string(error);
}

// A part of a temporary file's name: letters, digits, '.', '-' and '_' only.
QString namePart(const QString& text, qsizetype maxLength)
{
    QString part = text.left(maxLength);
    for (QChar& c : part) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_')
            c = u'_';
    }
    return part.isEmpty() ? u"_"_s : part;
}

QString machineName()
{
    static const QString name = namePart(QSysInfo::machineHostName(), 40);
    return name;
}

QString programName()
{
    static const QString name = namePart(QString::fromLocal8Bit(program_invocation_short_name), 40);
    return name;
}

// "~machine~program~" as this program's temporary names hold it.
QString ownMark()
{
    return u'~' + machineName() + u'~' + programName() + u'~';
}

std::atomic<quint32> nameCounter{0};

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

int writeAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (written == 0) {
            errno = ENOSPC;
            return -1;
        }
        data += written;
        left -= written;
    }
    return 0;
}

} // namespace

QString temporaryPathFor(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + u"/."_s + namePart(info.fileName(), 80) + ownMark() +
           QString::number(::getpid()) + u'~' + QString::number(++nameCounter) + TemporarySuffix;
}

bool isTemporaryFileName(const QString& fileName)
{
    return fileName.startsWith(u'.') && (fileName.endsWith(TemporarySuffix, Qt::CaseInsensitive) ||
                                         fileName.endsWith(TemporarySuffix + u"-journal"_s, Qt::CaseInsensitive));
}

namespace {

// What a look at one folder for this program's stale temporary files found.
struct Sweep
{
    QStringList removed;
    // A file left by an ended process of this program, changed too lately to be stale yet, stays:
    // a later write looks again.
    bool waiting = false;
};

// Clears the folder open at fd (path names it) of this program's stale temporary files.
Sweep sweepFolder(int fd, const QString& path)
{
    static const QRegularExpression own(u"^\\..*"_s + QRegularExpression::escape(ownMark()) +
                                        u"(\\d+)~\\d+"_s + QRegularExpression::escape(TemporarySuffix) +
                                        u"(-journal)?$"_s);
    const qint64 staleBefore = QDateTime::currentSecsSinceEpoch() - StaleAfterSeconds;
    Sweep sweep;
    for (const QByteArray& name : folderEntries(fd)) {
        // Only names that carry this program's mark are looked at more closely.
        const QRegularExpressionMatch match = own.match(QFile::decodeName(name));
        struct stat info{};
        if (!match.hasMatch() || ::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        const pid_t pid = pid_t(match.captured(1).toLongLong());
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue; // its process still runs: a save may be in progress
        if (info.st_mtim.tv_sec > staleBefore) {
            sweep.waiting = true;
            continue;
        }
        if (::unlinkat(fd, name.constData(), 0) == 0)
            sweep.removed << path + u'/' + QFile::decodeName(name);
    }
    return sweep;
}

// Clears the folder open at fd of this program's stale temporary files when this process writes
// a file there: the saves of an earlier run that was killed left them in whatever folder they
// wrote. A folder is looked at by its first write, and again by later ones only while a file that
// is not stale yet waits there.
void clearStaleTemporaries(int fd, const QString& folder)
{
    static QMutex mutex;
    static QHash<QString, bool> waiting; // by folder: whether a file waits; absent: not looked at
    {
        const QMutexLocker lock(&mutex);
        const auto seen = waiting.constFind(folder);
        if (seen != waiting.cend() && !seen.value())
            return;
        waiting.insert(folder, false);
    }
    if (sweepFolder(fd, folder).waiting) {
        const QMutexLocker lock(&mutex);
        waiting.insert(folder, true);
    }
}

} // namespace

QStringList removeStaleTemporaryFiles(const QStringList& folders)
{
    QStringList removed;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const WriteFolder dir = openFolderForWriting(folder);
        if (dir.status)
            removed << sweepFolder(dir.handle.fd(), dir.path).removed;
    }
    return removed;
}

QStringList siteWriteFolders(const QString& programDir, const QString& iniDir, const QString& netDir,
                             const QStringList& netSubfolders)
{
    QStringList folders;
    if (!programDir.isEmpty())
        folders << programDir;
    folders << QFileInfo(qvnetIniPath(iniDir)).absolutePath();
    if (const QString net = netDirFolder(netDir); !net.isEmpty()) {
        folders << net;
        for (const QString& sub : netSubfolders)
            folders << net + sub;
    }
    return folders;
}

// The device a streaming writer writes into.
class FileReplacement::Device : public QIODevice
{
public:
    explicit Device(FileReplacement& owner) : m_owner(owner) { QIODevice::open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (const Status written = m_owner.write(QByteArrayView(data, size)); !written) {
            setErrorString(written.error());
            return -1;
        }
        return size;
    }

private:
    FileReplacement& m_owner;
};

FileReplacement::FileReplacement(const QString& path) : m_path(resolvePath(path)) {}

FileReplacement::FileReplacement(WritePlace place) : m_path(place.path), m_place(std::move(place)), m_placed(true)
{
}

FileReplacement::~FileReplacement()
{
    if (!m_committed)
        discard();
}

void FileReplacement::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporaryName.isEmpty() && m_place.ok())
        ::unlinkat(m_place.dirFd(), m_temporaryName.constData(), 0);
    m_temporary.clear();
    m_temporaryName.clear();
}

Status FileReplacement::fail(int error)
{
    discard();
    m_status = Status::failure(writeFailure(m_path, error));
    return m_status;
}

Status FileReplacement::open()
{
    if (!m_status || m_fd >= 0)
        return m_status;
    // What stands at the name decides where the file is written, or refuses it (FolderWalk.h).
    WriteTarget target = judgeWriteTarget(m_placed ? std::move(m_place) : placeForWriting(m_path), WriteAct::Replace);
    m_place = std::move(target.place);
    if (!target.ok()) {
        m_status = target.status;
        return m_status;
    }
    m_path = m_place.path;
    const int folder = m_place.dirFd();
    const QByteArray& name = m_place.name;
    // As the old file refuses to be written, so does its replacement; a file without any write
    // bit is read-only even for the super-user, as the read-only attribute was for everyone.
    if (struct stat old{}; target.file && ::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!m_replaceReadOnly && !(old.st_mode & 0222))
            return fail(EACCES);
        if (!m_replaceReadOnly && ::faccessat(folder, name.constData(), W_OK, 0) != 0)
            return fail(errno);
    }
    clearStaleTemporaries(folder, m_place.folder.path);
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = QFile::encodeName(QFileInfo(temporaryPathFor(m_path)).fileName());
        int fd = -1;
        error = checked(WriteStep::Create, m_path, [&] {
            fd = ::openat(folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            return fd;
        });
        if (!error) {
            m_fd = fd;
            m_temporaryName = candidate;
            m_temporary = m_place.folder.path + u'/' + QFile::decodeName(candidate);
            return {};
        }
        if (error != EEXIST)
            break;
    }
    return fail(error);
}

Status FileReplacement::writeOut(QByteArrayView bytes, WriteStep step)
{
    if (const int error = checked(step, m_path, [&] { return writeAll(m_fd, bytes); }))
        return fail(error);
    return {};
}

Status FileReplacement::write(QByteArrayView bytes)
{
    if (!m_status)
        return m_status;
    if (m_fd < 0)
        return Status::failure(u"Cannot write %1: the file was not opened"_s.arg(m_path));
    if (m_buffer.size() + bytes.size() <= BufferSize) {
        m_buffer.append(bytes);
        return {};
    }
    if (!m_buffer.isEmpty()) {
        if (const Status written = writeOut(m_buffer, WriteStep::Write); !written)
            return written;
        m_buffer.clear();
    }
    if (bytes.size() >= BufferSize)
        return writeOut(bytes, WriteStep::Write);
    m_buffer.append(bytes);
    return {};
}

Status FileReplacement::leaveHole(qint64 bytes)
{
    if (!m_status)
        return m_status;
    if (m_fd < 0)
        return Status::failure(u"Cannot write %1: the file was not opened"_s.arg(m_path));
    if (bytes <= 0)
        return {};
    if (!m_buffer.isEmpty()) {
        if (const Status written = writeOut(m_buffer, WriteStep::Write); !written)
            return written;
        m_buffer.clear();
    }
    if (const int error = checked(WriteStep::Write, m_path, [&] { return ::lseek(m_fd, off_t(bytes), SEEK_CUR) < 0 ? -1 : 0; }))
        return fail(error);
    return {};
}

Status FileReplacement::takeAttributesOf(const QString& source)
{
    struct stat info{};
    if (::stat(encoded(source).constData(), &info) != 0)
        return Status::failure(u"Cannot read %1: %2"_s.arg(source, reason(errno)));
    takeAttributesOf(info);
    return {};
}

void FileReplacement::takeAttributesOf(const struct stat& source)
{
    m_mode = source.st_mode & 07777;
    m_modified = source.st_mtim;
    m_replaceReadOnly = true;
}

QIODevice& FileReplacement::device()
{
    if (!m_device)
        m_device = std::make_unique<Device>(*this);
    return *m_device;
}

Status FileReplacement::commit()
{
    if (!m_status)
        return m_status;
    if (m_fd < 0)
        return Status::failure(u"Cannot write %1: the file was not opened"_s.arg(m_path));

    if (const Status flushed = writeOut(m_buffer, WriteStep::Flush); !flushed)
        return flushed;
    m_buffer.clear();
    // A hole left at the end is no byte written: the file is given its length.
    if (const int error = checked(WriteStep::Flush, m_path, [&] {
            const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
            struct stat now{};
            if (end < 0 || ::fstat(m_fd, &now) != 0)
                return -1;
            return now.st_size < end ? ::ftruncate(m_fd, end) : 0;
        }))
        return fail(error);

    // The old file's group and permission bits (a copy's bits: its source's); a new file keeps
    // what the folder and the creation mask gave it.
    std::optional<mode_t> mode = m_mode;
    std::optional<gid_t> group;
    if (struct stat old{};
        ::fstatat(m_place.dirFd(), m_place.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(old.st_mode)) {
        group = old.st_gid;
        if (!mode)
            mode = old.st_mode & 07777;
    }
    if (const int error = checked(WriteStep::Attributes, m_path, [&] {
            struct stat now{};
            if ((group || mode) && ::fstat(m_fd, &now) != 0)
                return -1;
            // The group first, as changing it may clear the set-group-ID bit. A process outside
            // the old file's group may not give it that group: the new file keeps its own.
            bool regrouped = false;
            if (group && now.st_gid != *group) {
                if (::fchown(m_fd, uid_t(-1), *group) == 0)
                    regrouped = true;
                else if (errno != EPERM)
                    return -1;
            }
            if (mode && (regrouped || (now.st_mode & 07777) != *mode) && ::fchmod(m_fd, *mode) != 0)
                return -1;
            if (m_modified) {
                const timespec times[2] = {{0, UTIME_OMIT}, *m_modified};
                return ::futimens(m_fd, times);
            }
            return 0;
        }))
        return fail(error);

    if (const int error = checked(WriteStep::Sync, m_path, [&] { return ::fsync(m_fd); }))
        return fail(error);
    const int fd = std::exchange(m_fd, -1);
    if (const int error = checked(WriteStep::Close, m_path, [&] { return ::close(fd); })) {
        if (injectedError(WriteStep::Close, m_path))
            ::close(fd);
        return fail(error);
    }
    // What was put at the name since it was looked at is replaced only when it is a file too.
    if (struct stat now{};
        ::fstatat(m_place.dirFd(), m_place.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode)) {
        discard();
        m_status = Status::failure(
            S_ISLNK(now.st_mode)
                ? linkMessageAt(m_place.dirFd(), m_place.name, m_path) +
                      u"; nothing was written, as the link was put there while the file was written."_s
                : u"Cannot write %1: it is %2"_s.arg(m_path, notAFileKind(now.st_mode)));
        return m_status;
    }
    if (const int error = checked(WriteStep::Rename, m_path, [&] {
            return ::renameat(m_place.dirFd(), m_temporaryName.constData(), m_place.dirFd(), m_place.name.constData());
        }))
        return fail(error);
    m_committed = true;
    m_temporary.clear();
    m_temporaryName.clear();
    return {};
}

QString writeFailure(const QString& path, int error)
{
    return u"Cannot write %1: %2"_s.arg(path, reason(error));
}

Status replaceFileBytes(const QString& path, QByteArrayView bytes)
{
    FileReplacement file(path);
    if (const Status opened = file.open(); !opened)
        return opened;
    if (const Status written = file.write(bytes); !written)
        return written;
    return file.commit();
}

Status writeReplacement(FileReplacement& file, const std::function<Status(QIODevice&)>& write)
{
    if (const Status opened = file.open(); !opened)
        return opened;
    const Status written = write(file.device());
    if (!file.status())
        return file.status();
    if (!written)
        return Status::failure(u"Cannot write %1: %2"_s.arg(file.path(), written.error()));
    return file.commit();
}

Status appendFileBytes(const QString& path, QByteArrayView bytes)
{
    return appendToFile(placeForWriting(resolvePath(path)), bytes, [](const struct stat&) { return Status(); });
}

FileAppender::~FileAppender()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileAppender::FileAppender(FileAppender&& other) noexcept
    : m_path(std::move(other.m_path)), m_place(std::move(other.m_place)), m_file(other.m_file),
      m_fd(std::exchange(other.m_fd, -1)), m_existed(other.m_existed), m_oldLength(other.m_oldLength),
      m_length(other.m_length), m_synced(other.m_synced)
{
}

Status FileAppender::failure(int error, const QString& more) const
{
    return Status::failure(u"Cannot append to %1: %2"_s.arg(m_path, reason(error)) + more);
}

Expected<FileAppender> FileAppender::open(const WritePlace& given,
                                          const std::function<Status(const struct stat&)>& accept)
{
    FileAppender file;
    file.m_path = given.path;
    if (!given.ok())
        return given.folder.refusedAt.isEmpty() ? file.failure(given.folder.error) : given.status();

    // What stands at the name decides where the bytes go, or refuses them (FolderWalk.h); a name
    // that changes between the look and the open is looked at again.
    WriteTarget target;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        target = judgeWriteTarget(placeIn(given.folder, QFile::decodeName(given.name)), WriteAct::Append);
        if (!target.ok())
            return target.status;
        file.m_path = target.place.path;
        const int folder = target.place.dirFd();
        const QByteArray& name = target.place.name;
        const int error = checked(WriteStep::Create, file.m_path, [&] {
            // An ordinary file is opened as the very file looked at; nothing there is made anew, so
            // that nothing put at the name meanwhile is opened.
            fd = target.file ? openOrdinaryFileForWriting(folder, name, O_WRONLY | O_APPEND, target.file)
                             : ::openat(folder, name.constData(),
                                        O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                        0666);
            return fd;
        });
        if (!error)
            break;
        fd = -1;
        const bool changed = error == ESTALE || error == ELOOP || error == EEXIST || (error == ENOENT && target.file);
        if (!changed || attempt == 2)
            return error == ESTALE ? Status::failure(u"Cannot append to %1: it changed while it was opened "
                                                     u"(something is changing it)"_s.arg(file.m_path))
                                   : file.failure(error);
    }
    file.m_existed = target.file.has_value();
    struct stat before{};
    if (::fstat(fd, &before) != 0) {
        const int error = errno;
        ::close(fd);
        return file.failure(error);
    }
    const int folder = target.place.dirFd();
    const QByteArray& name = target.place.name;
    // A file without any write bit is read-only even for the super-user, as for a replacement.
    if (file.m_existed && !(before.st_mode & 0222)) {
        ::close(fd);
        return file.failure(EACCES);
    }
    if (const Status accepted = accept(before); !accepted) {
        ::close(fd);
        if (!file.m_existed)
            ::unlinkat(folder, name.constData(), 0);
        return accepted;
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    clearStaleTemporaries(folder, target.place.folder.path);
    file.m_place = std::move(target.place);
    file.m_file = FileIdentity{quint64(before.st_dev), quint64(before.st_ino)};
    file.m_fd = fd;
    file.m_oldLength = file.m_length = file.m_synced = before.st_size;
    return file;
}

Expected<FileAppender> FileAppender::open(const QString& path)
{
    return open(placeForWriting(resolvePath(path)));
}

Status FileAppender::append(QByteArrayView bytes, bool sync)
{
    if (m_fd < 0)
        return failure(EBADF);
    // A piece the system did not take whole goes again; the pieces before it stay.
    if (const int error = checked(WriteStep::Write, m_path, [&] { return writeAll(m_fd, bytes); }))
        return cutBack(error, m_length);
    m_length += bytes.size();
    if (!sync)
        return {};
    // What a failed sync left unwritten cannot be told: the file goes back to its last sync.
    if (const int error = checked(WriteStep::Sync, m_path, [&] { return ::fsync(m_fd); }))
        return cutBack(error, m_synced);
    m_synced = m_length;
    return {};
}

Status FileAppender::close()
{
    if (m_fd < 0)
        return {};
    if (m_length > m_synced)
        if (const int error = checked(WriteStep::Sync, m_path, [&] { return ::fsync(m_fd); }))
            return cutBack(error, m_oldLength);
    const int fd = std::exchange(m_fd, -1);
    if (const int error = checked(WriteStep::Close, m_path, [&] { return ::close(fd); })) {
        if (injectedError(WriteStep::Close, m_path))
            ::close(fd);
        return cutBack(error, m_oldLength);
    }
    return {};
}

Status FileAppender::cutBack(int error, qint64 length)
{
    const int folder = m_place.dirFd();
    const QByteArray& name = m_place.name;
    m_length = m_synced = length;
    // A file the appender made, and that holds nothing of it, goes again.
    if (!m_existed && length == m_oldLength) {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
        ::unlinkat(folder, name.constData(), 0);
        return failure(error);
    }
    const int cut = checked(WriteStep::Truncate, m_path, [&] {
        if (m_fd < 0)
            m_fd = openOrdinaryFileForWriting(folder, name, O_WRONLY | O_APPEND, m_file);
        return m_fd >= 0 ? ::ftruncate(m_fd, length) : -1;
    });
    if (cut)
        return failure(error, u"; the file could not be cut back to its old length of %1 bytes: %2"_s.arg(
                                  QString::number(length), reason(cut)));
    return failure(error);
}

Status appendToFile(const WritePlace& place, QByteArrayView bytes,
                    const std::function<Status(const struct stat&)>& accept)
{
    auto file = FileAppender::open(place, accept);
    if (!file)
        return file.status();
    if (const Status appended = file.value().append(bytes, true); !appended)
        return appended;
    return file.value().close();
}

AppendPoint appendPoint(const QString& path)
{
    const WriteTarget target = writeTarget(path, WriteAct::Append);
    AppendPoint point{target.ok() ? target.place.path : resolvePath(path), std::nullopt, target.file};
    if (struct stat info{};
        target.file && ::fstatat(target.place.dirFd(), target.place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        point.length = info.st_size;
    return point;
}

Status cutBack(const AppendPoint& point)
{
    const auto cannot = [&point](const QString& why) {
        return Status::failure(u"Cannot cut %1 back to its old length: %2"_s.arg(point.path, why));
    };
    const WriteTarget target = writeTarget(point.path, WriteAct::CutBack);
    if (!target.ok() && !target.place.folder.refusedAt.isEmpty())
        return cannot(target.status.error());
    if (!target.ok())
        return target.place.ok() ? target.status : cannot(qt_error_string(target.place.folder.error));
    const WritePlace& place = target.place;
    const int error = checked(WriteStep::Truncate, point.path, [&] {
        if (!point.length) {
            // The file the append made; nothing else was there to keep.
            if (!target.file)
                return 0;
            return ::unlinkat(place.dirFd(), place.name.constData(), 0) == 0 || errno == ENOENT ? 0 : -1;
        }
        const int fd = openOrdinaryFileForWriting(place.dirFd(), place.name, O_WRONLY, point.file);
        if (fd < 0)
            return -1;
        const int cut = ::ftruncate(fd, *point.length);
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return cut;
    });
    if (error == ESTALE || (error == ENOENT && point.length))
        return cannot(u"it is no longer the file that was appended to"_s);
    if (error)
        return cannot(qt_error_string(error));
    return {};
}

namespace test {

WriteFault::WriteFault(WriteStep step, int error, const QString& pathPart)
    : m_fault(new Fault{step, error, pathPart})
{
    const QMutexLocker lock(&faultMutex);
    activeFaults.append(m_fault);
}

WriteFault::~WriteFault()
{
    {
        const QMutexLocker lock(&faultMutex);
        activeFaults.removeOne(m_fault);
    }
    delete m_fault;
}

} // namespace test

} // namespace qv
