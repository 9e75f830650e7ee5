#pragma once

// What the benchmarks over a generated network share: their settings from the command line, the
// temporary folder, the free disk, printing and the peak memory.
#include "tests/support/CommandLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qv::bench {

struct Settings
{
    int users = 200;
    int days = 60;
    int lines = 500;
    int rounds = 2; // the rounds of a benchmark that repeats its measurements
    QString folder;
};

// The options of the settings above, for a benchmark's command line to offer those it takes.
inline const Option UsersOption{QStringLiteral("--users"), QStringLiteral("N"),
                                QStringLiteral("users of the generated network")};
inline const Option DaysOption{QStringLiteral("--days"), QStringLiteral("N"), QStringLiteral("days of logs a user")};
inline const Option LinesOption{QStringLiteral("--lines"), QStringLiteral("N"),
                                QStringLiteral("data lines a log")};
inline const Option RoundsOption{QStringLiteral("--rounds"), QStringLiteral("N"),
                                 QStringLiteral("rounds of the measurements (the quickest counts)")};
inline const Option FolderOption{QStringLiteral("--folder"), QStringLiteral("DIR"),
                                 QStringLiteral("where the temporary files go (default: the system's)")};

// Reads the command line (see CommandLine) into s: the settings above that it offers. nullopt when
// the run goes on; otherwise its exit status, after the usage (2 also for lines below minimumLines).
inline std::optional<int> readSettings(CommandLine& line, int argc, char** argv, Settings& s, int minimumLines = 1)
{
    if (const std::optional<int> end = line.read(argc, argv))
        return end;
    if (const std::optional<int> end = line.refuseBelow(LinesOption.name, minimumLines))
        return end;
    s.users = line.number(UsersOption.name, s.users);
    s.days = line.number(DaysOption.name, s.days);
    s.lines = line.number(LinesOption.name, s.lines);
    s.rounds = line.number(RoundsOption.name, s.rounds);
    s.folder = line.text(FolderOption.name, s.folder);
    return std::nullopt;
}

// A temporary folder in --folder or the system's; nullptr (after a message) when it cannot be made.
inline std::unique_ptr<QTemporaryDir> temporaryFolder(const Settings& s)
{
    const QString base = s.folder.isEmpty() ? QDir::tempPath() : s.folder;
    auto temp = std::make_unique<QTemporaryDir>(base + QLatin1StringView("/qv-bench-XXXXXX"));
    if (temp->isValid())
        return temp;
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return nullptr;
}

// The temporary folders of a run, removed when it ends however it ends: returned, failed, stopped
// with Ctrl+C or SIGTERM, even killed. Make one first thing in main, before any thread starts: it
// forks a watcher that ignores those signals and waits until this process and every program it
// starts (they inherit the pipe's end) have ended, then removes the folders it was told of. A
// run that returns removes them itself at once.
class RunFolders
{
public:
    RunFolders()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ends[1]);
            watch(ends[0]);
        }
        ::close(ends[0]);
        if (pid < 0)
            ::close(ends[1]);
        else
            m_pipe = ends[1];
    }
    ~RunFolders()
    {
        for (const QString& folder : m_folders)
            QDir(folder).removeRecursively();
        if (m_pipe >= 0)
            ::close(m_pipe);
    }
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;

    // A new empty folder in base (the system's temporary folder when empty) named prefix-XXXXXX;
    // an empty text after a message when it cannot be made or the watcher cannot be told of it.
    QString make(const QString& base, const QString& prefix)
    {
        QTemporaryDir temp((base.isEmpty() ? QDir::tempPath() : base) + u'/' + prefix +
                           QLatin1StringView("-XXXXXX"));
        if (!temp.isValid()) {
            std::fprintf(stderr, "cannot make a temporary folder in %s\n",
                         qPrintable(base.isEmpty() ? QDir::tempPath() : base));
            return {};
        }
        temp.setAutoRemove(false);
        m_folders << temp.path();
        const std::string line = QDir(temp.path()).absolutePath().toStdString() + '\n';
        if (m_pipe < 0 || ::write(m_pipe, line.data(), line.size()) != ssize_t(line.size())) {
            std::fprintf(stderr, "cannot watch the temporary folder %s\n", qPrintable(temp.path()));
            return {};
        }
        return temp.path();
    }

private:
    // The watcher: reads folder names until every writer has ended, removes them, ends.
    [[noreturn]] static void watch(int pipe)
    {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(signal, SIG_IGN);
        // Only the pipe stays open: the watcher holds no output of the run and no other pipe.
        ::dup2(pipe, 0);
        ::close_range(1, ~0U, 0);
        ::open("/dev/null", O_WRONLY);
        ::dup2(1, 2);
        std::string names;
        char block[4096];
        for (;;) {
            const ssize_t got = ::read(0, block, sizeof block);
            if (got > 0)
                names.append(block, size_t(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
        for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
            std::error_code ignored;
            std::filesystem::remove_all(names.substr(at, end - at), ignored);
        }
        ::_exit(0);
    }

    int m_pipe = -1;
    QStringList m_folders;
};

inline double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// One run of job, its time kept in best when it is the quickest so far; false when it failed.
inline bool timed(double& best, const std::function<bool()>& job)
{
    QElapsedTimer timer;
    timer.start();
    if (!job())
        return false;
    best = std::min(best, seconds(timer));
    return true;
}

inline double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The system call that tells the free space of the file system holding a path; tests put one that
// fails in its place.
using FreeSpaceQuery = int (*)(const char*, struct statvfs*);

// Whether a run that needs needBytes in folder finds room there (a fifth to spare), and what it
// says of the free space. The system is asked for the folder itself, so that the answer does not
// depend on finding the folder's mount; when it cannot tell, the run says so and goes on.
struct DiskRoom
{
    QString said;
    bool enough = true;
};

inline DiskRoom diskRoom(const QString& folder, double needBytes, FreeSpaceQuery query = ::statvfs)
{
    struct statvfs fs{};
    if (query(QFile::encodeName(folder).constData(), &fs) != 0) {
        const int error = errno;
        return {QStringLiteral("free space at %1 cannot be told (%2); going on")
                    .arg(folder, qt_error_string(error)),
                true};
    }
    const double free = double(fs.f_bavail) * double(fs.f_frsize);
    return {QStringLiteral("%1 GB free there").arg(free / 1e9, 0, 'f', 1), free >= needBytes * 1.2};
}

inline void say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace qv::bench
