/*
 * A watchdog thread waits until the destructor sets m_finished or the deadline passes; past the
 * deadline it sets m_fired and, every 20 ms until finished, opens each pipe read-write without
 * blocking and drains it. The destructor joins the thread before reading m_fired.
 */
#include "PipeDeadline.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {

// Any old entry is removed first, since mkfifo fails when the path exists; ASSERT only returns
// from this function.
void makePipe(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0) << path.toStdString();
}

PipeDeadline::PipeDeadline(QStringList pipes, std::chrono::milliseconds deadline)
    : m_pipes(std::move(pipes)), m_deadline(deadline), m_watchdog([this] { watch(); })
{
}

PipeDeadline::~PipeDeadline()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_watchdog.join();
    EXPECT_FALSE(m_fired) << "a step waited on a named pipe past the deadline: " << m_pipes.join(u", ").toStdString();
}

void PipeDeadline::watch()
{
    std::unique_lock lock(m_mutex);
    // With a predicate, wait_for returns true when the destructor finished in time, so nothing
    // fires.
    if (m_done.wait_for(lock, m_deadline, [this] { return m_finished; }))
        return;
    m_fired = true;
    // Released over and over: a reader released once may open the pipe again.
    while (!m_done.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_finished; })) {
        for (const QString& pipe : std::as_const(m_pipes)) {
            // Read-write never waits, and stands for a reader and a writer at once.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
            if (fd < 0)
                continue;
            char drain[4096];
            while (::read(fd, drain, sizeof drain) > 0) {
            }
            ::close(fd);
        }
    }
}

} // namespace qv::test
