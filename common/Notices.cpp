/*
 * Keeps one process-wide notice sink behind a mutex. setNoticeSink swaps it, and notice copies it
 * under the lock and calls it after the lock is released; an empty sink falls back to qWarning.
 */
#include "Notices.h"

#include "Prompter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>
#include <mutex>
#include <utility>

namespace qv {

namespace {

std::mutex sinkMutex;
NoticeSink installedSink;

} // namespace

NoticeSink setNoticeSink(NoticeSink sink)
{
    const std::lock_guard lock(sinkMutex);
    return std::exchange(installedSink, std::move(sink));
}

void notice(const QString& text)
{
    // The sink is called on a copy so the lock is not held while it runs.
    NoticeSink sink;
    {
        const std::lock_guard lock(sinkMutex);
        sink = installedSink;
    }
    if (sink)
        sink(text);
    else
        qWarning("%s", qUtf8Printable(text));
}

void showNoticesThrough(Prompter& prompter, const QString& title)
{
    setNoticeSink([&prompter, title](const QString& text) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            qWarning("%s", qUtf8Printable(text));
            return;
        }
        // The call is queued on the application object, so the box opens on that object's thread.
        // The title and text are captured by value; the prompter is held by reference.
        QMetaObject::invokeMethod(
            application, [&prompter, title, text] { prompter.message(PromptKind::Exclamation, title, text); },
            Qt::QueuedConnection);
    });
}

} // namespace qv
