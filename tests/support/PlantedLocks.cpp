/*
 * Plants one shape of thing at a lock file path, records what the program's start should say about
 * it, and checks a start attempt against the expected outcome. Replaced means the start succeeds
 * silently and the file then names this process; Runs means it stops with status 0 and leaves the
 * lock as planted; Kept means it stops with status 1 and one critical message starting with the
 * recorded text. PlantedLock owns what it made (child processes, a flock descriptor, a QLockFile,
 * a running single instance, a pipe deadline) and its destructor releases them before removing the
 * path. standsAsPlanted compares against lstat data taken right after planting.
 */
#include "PlantedLocks.h"

#include "Accounts.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv::test {

QList<LockShapeCase> lockShapes()
{
    return {
        {"an empty file", LockShape::Empty, LockOutcome::Replaced},
        {"a garbled file", LockShape::Garbled, LockOutcome::Replaced},
        {"a file larger than a lock", LockShape::LargerThanALock, LockOutcome::Replaced},
        {"an empty folder", LockShape::EmptyFolder, LockOutcome::Replaced},
        {"a folder holding a file", LockShape::FolderHoldingAFile, LockOutcome::Kept},
        {"a named pipe", LockShape::Pipe, LockOutcome::Replaced},
        {"a link to nothing", LockShape::LinkToNothing, LockOutcome::Replaced},
        {"a copy's on another machine", LockShape::OtherMachine, LockOutcome::Kept},
        {"a copy's on another machine, its flock seen here", LockShape::OtherMachineWithFlock, LockOutcome::Kept},
        {"an ended process's of this machine", LockShape::EndedProcess, LockOutcome::Replaced},
        {"an ended process's of this machine under an older host name", LockShape::EndedUnderOldHostName,
         LockOutcome::Replaced},
        {"a process's of this machine before it last started", LockShape::EarlierBoot, LockOutcome::Replaced},
        {"a live process's of this machine that does not answer", LockShape::LiveProcess, LockOutcome::Kept},
        {"an unreadable file", LockShape::Unreadable, LockOutcome::Kept},
        {"a running copy's that keeps its flock and is not asked", LockShape::HeldNotAnswering, LockOutcome::Runs},
        {"a running copy's that answers", LockShape::Answering, LockOutcome::Runs},
    };
}

namespace {

// A process that waits until it is killed, or one that has ended (its number free again).
pid_t childProcess(bool ended)
{
    // The child either exits at once or pauses until killed; on fork failure -1 is returned, and
    // the child > 0 guard skips waitpid then.
    const pid_t child = ::fork();
    if (child == 0) {
        if (ended)
            ::_exit(0);
        for (;;)
            ::pause();
    }
    EXPECT_GT(child, 0);
    // The ended child is reaped, so its number names no process when the lock is read.
    if (ended && child > 0) {
        ::waitpid(child, nullptr, 0);
        return child;
    }
    return child;
}

// A lock's lines as QLockFile writes them.
QByteArray lockLines(pid_t pid, const QByteArray& host, const QByteArray& machine, const QByteArray& boot)
{
    return QByteArray::number(pid) + "\nPellaxis\n" + host + '\n' + machine + '\n' + boot + '\n';
}

// Fixed ids written into locks meant to come from another machine; OtherBootId also marks
// EarlierBoot's lock with this machine's id.
constexpr QByteArrayView OtherMachineId = "0123456789abcdef0123456789abcdef";
constexpr QByteArrayView OtherBootId = "01234567-89ab-cdef-0123-456789abcdef";

} // namespace

// Host, machine and boot ids come from QSysInfo so that locks meant to be this machine's match;
// the liveProcess lambda, shared by LiveProcess and Unreadable, starts a pausing child and names
// it in a lock.
PlantedLock::PlantedLock(LockShape shape, const QString& path) : m_path(path)
{
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const QString lock = u"The lock file "_s + path;
    const QString replaced = u", no running copy's lock: it was removed and the lock made anew"_s;
    const auto liveProcess = [&]() -> QString {
        m_child = childProcess(false);
        writeBytes(path, lockLines(m_child, host, machine, boot));
        return lock + u" names process %1 (Pellaxis) of this machine, which runs"_s.arg(m_child);
    };
    switch (shape) {
    case LockShape::Empty:
        writeBytes(path, "");
        m_says = lock + u" was empty"_s + replaced;
        break;
    case LockShape::Garbled:
        writeBytes(path, "\x7f" "ELF\x02\x01\x01 not a lock\n");
        m_says = lock + u" held no lock's lines (a process number, a program, a machine)"_s + replaced;
        break;
    case LockShape::LargerThanALock:
        // Valid lines naming this process followed by 81920 bytes of padding, above the 64 KB
        // limit.
        writeBytes(path, lockLines(::getpid(), host, machine, boot) + QByteArray(80 * 1024, 'x'));
        m_says = u"more than the 64 KB a lock file may hold here"_s + replaced;
        break;
    case LockShape::EmptyFolder:
        EXPECT_TRUE(QDir().mkdir(path));
        m_says = lock + u" was an empty folder"_s + replaced;
        break;
    case LockShape::FolderHoldingAFile:
        EXPECT_TRUE(QDir().mkdir(path));
        writeBytes(path + u"/kept"_s, "kept");
        m_says = lock + u" is a folder that holds files, not a lock: remove it."_s;
        break;
    case LockShape::Pipe:
        makePipe(path);
        // The deadline lives as long as this object and is reset first in the destructor.
        m_deadline.emplace(QStringList{path}, std::chrono::seconds(30)); // a whole start, on a busy machine
        m_says = lock + u" was a named pipe, not a file"_s + replaced;
        break;
    case LockShape::LinkToNothing:
        // The target is relative to the link's folder and is not created, so the link dangles.
        EXPECT_EQ(::symlink("nowhere", QFile::encodeName(path).constData()), 0);
        m_says = lock + u" was a symbolic link"_s + replaced;
        break;
    case LockShape::OtherMachine:
    case LockShape::OtherMachineWithFlock:
        writeBytes(path, lockLines(4242, "other-host", OtherMachineId.toByteArray(), OtherBootId.toByteArray()));
        if (shape == LockShape::OtherMachineWithFlock) {
            // A second descriptor holds an exclusive flock without waiting; O_CLOEXEC keeps it out
            // of programs this process starts.
            m_flockFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(::flock(m_flockFd, LOCK_EX | LOCK_NB), 0);
        }
        m_says = lock + u" was written by process 4242 (Pellaxis) on the machine other-host, which shares this "
                        u"folder: a copy may still run there, and it cannot be asked from here."_s;
        break;
    case LockShape::EndedProcess:
    case LockShape::EndedUnderOldHostName: {
        // Same machine and boot ids as this machine; only EndedUnderOldHostName writes a different
        // host name.
        const pid_t ended = childProcess(true);
        writeBytes(path, lockLines(ended, shape == LockShape::EndedProcess ? host : "renamed-since", machine, boot));
        m_says = lock + u" named process %1 of this machine, which has ended"_s.arg(ended) + replaced;
        break;
    }
    case LockShape::EarlierBoot:
        // The child runs, but the boot id differs from this boot's.
        m_child = childProcess(false);
        writeBytes(path, lockLines(m_child, host, machine, OtherBootId.toByteArray()));
        m_says = lock + u" named process %1 of this machine before it last started"_s.arg(m_child) + replaced;
        break;
    case LockShape::LiveProcess:
        m_says = liveProcess(); // (as "its name") but holds no lock on the file and does not answer
        break;
    case LockShape::Unreadable:
        m_says = liveProcess();
        // Permissions are removed after the lock was written, so its content names a live child.
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
        // The super-user reads it all the same, and finds the live process.
        if (!asSuperUser())
            m_says = lock + u" cannot be read (Permission denied), so whether a running copy holds it cannot be told"_s;
        break;
    case LockShape::HeldNotAnswering:
        // A real QLockFile held by this test process; tryLock(0) does not wait. m_says stays
        // empty, as Runs outcomes do not use it.
        m_held = std::make_unique<QLockFile>(path);
        EXPECT_TRUE(m_held->tryLock(0));
        break;
    case LockShape::Answering: {
        // Acquired in the lock's folder under its file name; each show request counts in m_shown,
        // so expectStartMet expects exactly one for Answering.
        auto running = SingleInstance::acquire(QFileInfo(path).path(), QFileInfo(path).fileName());
        EXPECT_TRUE(running.ok() && running.value()) << running.error().toStdString();
        if (running.ok())
            m_running = std::move(running).value();
        if (m_running)
            m_running->setOnShow([this] { ++m_shown; });
        break;
    }
    }
    // lstat records the link or pipe itself rather than what it leads to.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &m_planted), 0) << path.toStdString();
}

// The deadline goes first, so its watchdog stops before the pipe is removed; children are killed
// and reaped; a real folder is removed recursively and anything else, link included, is unlinked.
PlantedLock::~PlantedLock()
{
    m_deadline.reset();
    m_running.reset();
    m_held.reset();
    if (m_flockFd >= 0)
        ::close(m_flockFd);
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    const QFileInfo at(m_path);
    if (at.isDir() && !at.isSymLink())
        QDir(m_path).removeRecursively();
    else
        ::unlink(QFile::encodeName(m_path).constData());
}

// Device, inode, mode, size and modification time to the nanosecond must all match, so a replaced,
// rewritten or re-permissioned entry fails.
bool PlantedLock::standsAsPlanted() const
{
    struct stat now{};
    return ::lstat(QFile::encodeName(m_path).constData(), &now) == 0 && now.st_dev == m_planted.st_dev &&
           now.st_ino == m_planted.st_ino && now.st_mode == m_planted.st_mode &&
           now.st_size == m_planted.st_size && now.st_mtim.tv_sec == m_planted.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == m_planted.st_mtim.tv_nsec;
}

// The S_ISREG test keeps a pipe or folder from being opened; the first line must be this process's
// number, since the start under test runs in this process.
bool PlantedLock::takenByThisProcess() const
{
    struct stat now{};
    if (::lstat(QFile::encodeName(m_path).constData(), &now) != 0 || !S_ISREG(now.st_mode))
        return false;
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == QByteArray::number(::getpid());
}

void expectStartMet(const LockShapeCase& c, const PlantedLock& planted, const QString& title, bool started, int status,
                    const QList<RecordedPrompt>& messages)
{
    // The texts are joined with " | " so one string both checks for no message and shows every
    // message in a failure.
    QStringList texts;
    for (const RecordedPrompt& message : messages)
        texts << message.text;
    const std::string said = texts.join(u" | "_s).toStdString();
    switch (c.outcome) {
    case LockOutcome::Replaced:
        EXPECT_TRUE(started) << said;
        EXPECT_EQ(said, "");
        EXPECT_TRUE(planted.takenByThisProcess());
        break;
    case LockOutcome::Runs:
        EXPECT_FALSE(started);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(said, c.shape == LockShape::Answering ? std::string() : alreadyRunningMessage(title).toStdString());
        EXPECT_EQ(planted.shown(), c.shape == LockShape::Answering ? 1 : 0);
        EXPECT_TRUE(planted.standsAsPlanted());
        break;
    case LockOutcome::Kept:
        EXPECT_FALSE(started);
        EXPECT_EQ(status, 1);
        // ASSERT returns here when there is not exactly one message, so messages[0] below is never
        // read out of range.
        ASSERT_EQ(messages.size(), 1) << said;
        EXPECT_EQ(messages[0].kind, PromptKind::Critical);
        EXPECT_TRUE(messages[0].text.startsWith(title + u" cannot start. "_s + planted.says())) << said;
        EXPECT_TRUE(messages[0].text.endsWith(u" Then start %1 again."_s.arg(title))) << said;
        EXPECT_TRUE(planted.standsAsPlanted());
        break;
    }
}

} // namespace qv::test
