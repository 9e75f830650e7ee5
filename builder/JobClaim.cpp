#include "JobClaim.h"
#include "common/Strings.h"

#include "common/files/FileOpen.h"
#include "common/files/ReadBounds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

const QByteArray Heading = "Tessaron update of the history database\n";

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString cannotWrite(const QString& folder, int error)
{
    return u"Tessaron cannot write the folder %1 (%2), so it cannot update the history database there. "
           "Nothing was changed."_s.arg(QDir::toNativeSeparators(folder), systemReason(error));
}

} // namespace

qv::Status CheckClaimFolder(const QString& folder)
{
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return qv::Status::failure(cannotWrite(folder, errno));
    return {};
}

namespace {

QString holderMachine(const ClaimHolder& holder)
{
    return holder.machine.isEmpty() ? u"another machine"_s : holder.machine;
}

QString holderStart(const ClaimHolder& holder)
{
    return holder.started.isEmpty() ? u"an unknown time"_s : holder.started;
}

QString runningMessage(const ClaimHolder& holder)
{
    return u"Another update of the history database is running on %1 since %2."_s.arg(holderMachine(holder),
                                                                                       holderStart(holder));
}

// The bytes of the file, or nullopt when there is none; an error other than a missing file
// fails, and so does what is no ordinary file (a named pipe there is never waited on). A file over
// the bound of a claim is no claim a job wrote: it stands for its size and time, unread, so that
// it is watched and taken over, once unchanged for long enough, like a killed job's claim.
qv::Expected<std::optional<QByteArray>> readClaim(const QString& path)
{
    const qv::OpenedFile opened = qv::openFileForReading(path);
    if (opened.fd < 0) {
        if (opened.error == ENOENT)
            return std::optional<QByteArray>();
        return qv::Status::failure(opened.status.error() + u'.');
    }
    int error = 0;
    qv::Expected<QByteArray> bytes = qv::readBounded(opened.fd, path, qv::JobClaimBound, &error);
    struct stat info{};
    const bool looked = error == EFBIG && ::fstat(opened.fd, &info) == 0;
    ::close(opened.fd);
    if (looked)
        return std::optional<QByteArray>("Size: " + QByteArray::number(qint64(info.st_size)) + "\nModified: " +
                                         QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
                                         QByteArray::number(qint64(info.st_mtim.tv_nsec)) + '\n');
    if (!bytes)
        return bytes.status();
    return std::optional<QByteArray>(std::move(bytes).value());
}

bool writeAll(int fd, const QByteArray& bytes, off_t offset)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

} // namespace

ClaimHolder ReadClaimHolder(const QByteArray& bytes)
{
    ClaimHolder holder;
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const QString value = QString::fromUtf8(line.mid(colon + 2)).trimmed();
        if (key == "Machine")
            holder.machine = value;
        else if (key == "Process")
            holder.process = value;
        else if (key == "Started")
            holder.started = value;
        else if (key == "Claim")
            holder.id = value;
    }
    return holder;
}

JobClaim::JobClaim(QString path, ClaimHolder holder, int refreshMs)
    : m_path(std::move(path)), m_holder(std::move(holder)), m_refreshMs(refreshMs)
{
}

QByteArray JobClaim::content() const
{
    // The count has a fixed width, so that a rewrite in place keeps the file's length.
    return Heading + "Machine: " + m_holder.machine.toUtf8() + "\nProcess: " + m_holder.process.toUtf8() +
           "\nStarted: " + m_holder.started.toUtf8() + "\nClaim: " + m_holder.id.toUtf8() +
           "\nRefreshed: " + QByteArray::number(m_refreshes).rightJustified(10, '0') + '\n';
}

int JobClaim::create()
{
    // A new file or none: whatever stands at the name already (a claim, a link, a named pipe) is
    // EEXIST, never opened.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC,
                  0666);
    if (m_fd < 0)
        return errno;
    errno = 0;
    if (!writeAll(m_fd, content(), 0)) {
        const int error = errno ? errno : EIO;
        ::close(m_fd);
        m_fd = -1;
        ::unlink(QFile::encodeName(m_path).constData());
        return error;
    }
    m_refresher = std::thread([this] { refreshLoop(); });
    return 0;
}

void JobClaim::refreshLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(m_refreshMs), [this] { return m_stopping; })) {
        ++m_refreshes;
        // A failed rewrite leaves the claim unchanged: another job may then take it over, which
        // this job's next check finds.
        writeAll(m_fd, content(), 0);
    }
}

qv::Expected<std::unique_ptr<JobClaim>> JobClaim::take(const QString& folder, const QDateTime& started,
                                                       const ClaimTimes& times,
                                                       const std::function<void(const QString&)>& watching)
{
    const QString path = QDir(folder).filePath(JobClaimFileName);
    const ClaimHolder self{QSysInfo::machineHostName(), QString::number(::getpid()),
                           started.toString(u"yyyy-MM-dd HH:mm:ss"_s),
                           QUuid::createUuid().toString(QUuid::WithoutBraces)};
    std::optional<QByteArray> watched; // the other claim as first seen unchanged
    QElapsedTimer unchanged;
    for (;;) {
        std::unique_ptr<JobClaim> claim(new JobClaim(path, self, std::max(1, times.refreshMs)));
        const int error = claim->create();
        if (error == 0)
            return claim;
        if (error != EEXIST)
            return qv::Status::failure(cannotWrite(folder, error));

        auto seen = readClaim(path);
        if (!seen) // whether another job runs cannot be told
            return qv::Status::failure(qv::thenSentence(seen.error(), u"Nothing was changed."_s));
        if (!seen.value()) { // ended meanwhile: try again
            watched.reset();
            continue;
        }
        const QByteArray& bytes = *seen.value();
        const ClaimHolder holder = ReadClaimHolder(bytes);
        if (!watched) {
            watched = bytes;
            unchanged.start();
        } else if (bytes != *watched) {
            return qv::Status::failure(runningMessage(holder));
        } else if (unchanged.hasExpired(times.staleAfterMs)) {
            // Unchanged for the whole time: its job was killed. Renamed aside, it is this job's
            // to remove; a job that renamed it first leaves this one nothing to rename.
            const QString aside = path + u".stale-"_s + QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
            if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
                if (errno != ENOENT)
                    return qv::Status::failure(cannotWrite(folder, errno));
                watched.reset();
                continue;
            }
            const auto asideBytes = readClaim(aside);
            if (asideBytes && asideBytes.value() && *asideBytes.value() != *watched) {
                // Rewritten just now: its job runs after all. The claim goes back unless a new one
                // is there already.
                (void)::link(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData());
                ::unlink(QFile::encodeName(aside).constData());
                return qv::Status::failure(runningMessage(holder));
            }
            ::unlink(QFile::encodeName(aside).constData());
            watched.reset();
            continue;
        }
        if (watching)
            watching(u"Is the update on %1 since %2 still running? (%3 of %4 s)"_s.arg(holderMachine(holder),
                                                                                      holderStart(holder))
                         .arg(unchanged.elapsed() / 1000)
                         .arg(times.staleAfterMs / 1000));
        QThread::msleep(std::max(1, times.watchPauseMs));
    }
}

JobClaim::~JobClaim()
{
    if (m_refresher.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_refresher.join();
    }
    if (m_fd >= 0) {
        if (check())
            ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
    }
}

qv::Status JobClaim::check() const
{
    std::lock_guard lock(m_mutex);
    const auto bytes = readClaim(m_path);
    const QString stopped = u"This update stopped and wrote nothing more."_s;
    if (!bytes)
        return qv::Status::failure(bytes.error() + u' ' + stopped);
    if (!bytes.value())
        return qv::Status::failure(
            u"The claim of this update on the history database, %1, was removed. "_s.arg(
                QDir::toNativeSeparators(m_path)) +
            stopped);
    const ClaimHolder holder = ReadClaimHolder(*bytes.value());
    if (holder.id == m_holder.id)
        return {};
    if (holder.id.isEmpty())
        return qv::Status::failure(u"The claim of this update on the history database, %1, was replaced. "_s.arg(
                                       QDir::toNativeSeparators(m_path)) +
                                   stopped);
    return qv::Status::failure(
        u"The claim of this update on the history database, %1, was taken over by %2 (process %3, since %4), "
        "which found it unchanged for too long. "_s.arg(QDir::toNativeSeparators(m_path), holder.machine,
                                                          holder.process, holder.started) +
        stopped);
}

} // namespace tessaron
