#pragma once

// Removes a benchmark's temporary network when the benchmark ends, however it ends: a normal end,
// exit() after a failure, Ctrl+C, SIGTERM, even a crash. A small guardian process waits for the
// benchmark to end (the end of a pipe that only the benchmark holds) and then removes the folder,
// so no signal handler has to do the work while the benchmark's threads still write there.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qv::bench {

// Starts the guardian of folder; false when it cannot be started. Call it before this process
// starts any thread.
inline bool removeWhenThisProcessEnds(const QString& folder)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const pid_t guardian = fork();
    if (guardian < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (guardian == 0) {
        // Ctrl+C and a closed terminal reach the whole process group: the guardian stays.
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
        close(ends[1]);
        // Nor does it hold the benchmark's output open for whoever reads it.
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd)
            dup2(null, fd);
        char byte = 0;
        for (;;) {
            const ssize_t got = read(ends[0], &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR))
                break;
        }
        QDir(folder).removeRecursively();
        _exit(0);
    }
    close(ends[0]);
    // The write end lives in this process alone: no program it starts holds it open.
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
}

} // namespace qv::bench
