#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <functional>
#include <map>

namespace qv {

// How often at most a long job tells its window how far it got. A window shows no more than a few
// dozen changes a second; a job that told it of every line, log or record would spend its time
// waking the window's thread (a queued call each) or repainting (an event loop run each).
inline constexpr qint64 ProgressIntervalMs = 50;

// The gate for progress shown on the job's own thread (a callback that sets a bar and lets
// events run): due() holds at its first call, then once ProgressIntervalMs has passed since it
// last held. What is not shown is left out; the window shows the next report that is due.
class ProgressThrottle
{
public:
    bool due()
    {
        if (m_shown.isValid() && m_shown.elapsed() < ProgressIntervalMs)
            return false;
        m_shown.start();
        return true;
    }

private:
    QElapsedTimer m_shown;
};

// Hands a job's progress from its worker thread to the window's thread, at most once per
// ProgressIntervalMs. Each report names its channel (a bar, a status line); only the latest of
// each channel is kept, and within the interval after it was made it is shown on the thread this
// object lives on, so that a job that reports once and then works on for long still shows it.
// flush() shows what is left at once (when the job has ended).
class ThrottledProgress : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // From any thread: show replaces what the channel waits to show.
    void post(int channel, std::function<void()> show);
    // On this object's thread: shows what every channel waits to show, in channel order.
    void flush();

private:
    QMutex m_mutex;
    std::map<int, std::function<void()>> m_pending;
    bool m_scheduled = false; // a flush is on its way
    QElapsedTimer m_shown;    // since the last flush
};

} // namespace qv
