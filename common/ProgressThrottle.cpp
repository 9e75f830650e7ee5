#include "ProgressThrottle.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace qv {

void ThrottledProgress::post(int channel, std::function<void()> show)
{
    const QMutexLocker locked(&m_mutex);
    m_pending[channel] = std::move(show);
    if (m_scheduled)
        return;
    m_scheduled = true;
    // One queued call at a time: it shows what waits once the interval since the last flush has
    // passed, and what came meanwhile goes with it.
    const qint64 wait = m_shown.isValid() ? std::max<qint64>(0, ProgressIntervalMs - m_shown.elapsed()) : 0;
    QMetaObject::invokeMethod(
        this, [this, wait] { QTimer::singleShot(int(wait), this, &ThrottledProgress::flush); },
        Qt::QueuedConnection);
}

void ThrottledProgress::flush()
{
    std::map<int, std::function<void()>> pending;
    {
        const QMutexLocker locked(&m_mutex);
        pending.swap(m_pending);
        m_scheduled = false;
        m_shown.start();
    }
    for (auto& [channel, show] : pending)
        show();
}

} // namespace qv
