#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::test {

// Makes a named pipe at path (a FIFO, as a workstation can make one where a file is expected);
// fails the running test when it cannot.
void makePipe(const QString& path);

// While it lives, a test's step that meets named pipes must finish within the deadline. When it
// has not, the watchdog fails the test and, until it is destroyed, keeps opening and closing each
// pipe from both ends, which releases whatever open, read or write waits on them: a regression that
// blocks on a pipe then fails the test instead of hanging the suite. The step runs on the test's
// own thread, so that window code can run as it does in the program.
class PipeDeadline
{
public:
    explicit PipeDeadline(QStringList pipes, std::chrono::milliseconds deadline = std::chrono::seconds(5));
    ~PipeDeadline();
    PipeDeadline(const PipeDeadline&) = delete;
    PipeDeadline& operator=(const PipeDeadline&) = delete;

private:
    void watch();

    QStringList m_pipes;
    std::chrono::milliseconds m_deadline;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_fired = false;
    std::thread m_watchdog;
};

} // namespace qv::test
