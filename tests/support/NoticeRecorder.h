#pragma once

#include "common/Notices.h"

#include <QString>
#include <QStringList>
#include <mutex>
#include <utility>

namespace qv::test {

// While it lives, every notice the common layer gives (Notices.h) is recorded here instead of
// shown; the channel installed before comes back when it ends.
class NoticeRecorder
{
public:
    NoticeRecorder()
        : m_previous(setNoticeSink([this](const QString& text) {
              const std::lock_guard lock(m_mutex);
              m_texts << text;
          }))
    {
    }
    ~NoticeRecorder() { setNoticeSink(m_previous); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    // The notices given so far, and forgets them.
    QStringList take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_texts, QStringList());
    }

private:
    std::mutex m_mutex;
    QStringList m_texts;
    NoticeSink m_previous;
};

} // namespace qv::test
