#pragma once

#include <QByteArray>
#include <QString>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

// Runs body in a child process whose files may grow to at most limit bytes, with SIGXFSZ ignored:
// a write past the limit fails with "File too large" as a write onto a full disk fails with "No
// space left on device", without ending the process. Returns the text body returned, or a text
// saying how the child ended when it did not return.
inline QString runWithFileSizeLimit(rlim_t limit, const std::function<QString()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("no pipe to the child");
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("no child process");
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const QByteArray said = body().toUtf8();
        // The pipe is no file: the limit does not reach it.
        qsizetype at = 0;
        while (at < said.size()) {
            const ssize_t n = ::write(channel[1], said.constData() + at, size_t(said.size() - at));
            if (n <= 0)
                break;
            at += n;
        }
        ::_exit(0); // no destructors, no test report of the child's own
    }
    ::close(channel[1]);
    QByteArray said;
    char block[4096];
    for (;;) {
        const ssize_t n = ::read(channel[0], block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        said.append(block, n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child process ended abnormally (status %1)").arg(status);
    return QString::fromUtf8(said);
}

// Runs body in this process with the same limit, SIGXFSZ ignored, and restores both afterwards:
// for code a child process cannot run, such as a window that paints while it works (the painting
// waits on worker threads that a child does not have). Nothing else may write files meanwhile.
inline QString runHereWithFileSizeLimit(rlim_t limit, const std::function<QString()>& body)
{
    rlimit old{};
    if (::getrlimit(RLIMIT_FSIZE, &old) != 0)
        return QStringLiteral("the file size limit cannot be read");
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, old.rlim_max};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, previousHandler);
        return QStringLiteral("the file size limit cannot be set");
    }
    const QString said = body();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    return said;
}

} // namespace qv::test
