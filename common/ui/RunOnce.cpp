/*
 * Decides at start-up whether this copy of a program may run, using the SingleInstance lock in the
 * runtime folder, and tells the user through the prompter about every outcome except two: this
 * copy gets the lock, or the copy already running answers. The checks run in a fixed order: no
 * folder, a lock that cannot be made, a lock this copy now holds, a running copy asked to show
 * itself, and a lock kept by something that cannot be asked.
 */
#include "RunOnce.h"

#include "common/Prompter.h"

#include <QApplication>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace qv {

Expected<std::unique_ptr<SingleInstance>> runOnce(const RuntimeFolder& runtimeFolder, const QString& lockName,
                                                  const QString& programTitle, Prompter& prompter)
{
    // With no folder there is nowhere to keep the lock. The user gets a warning rather than an
    // error, and the program goes on as an unguarded copy.
    if (runtimeFolder.path.isEmpty()) {
        prompter.message(PromptKind::Exclamation, programTitle,
                         u"%1 starts without the lock that keeps a second copy of it from running for this desktop "
                         u"user: no folder of this account's alone can hold it. %2 Until then a second copy of %1 "
                         u"is not kept from running."_s.arg(programTitle, runtimeFolder.whyNone));
        return SingleInstance::unguarded();
    }
    // held is passed to acquire, and its fields are read only below, on the path where acquire
    // came back with a null instance.
    HeldLock held;
    auto instance = SingleInstance::acquire(runtimeFolder.path, lockName, &held);
    // A failed result means the lock could not be made at all. The same text is shown as a
    // critical message and returned as the failure.
    if (!instance) {
        const QString text = u"%1 cannot start. %2 Set XDG_RUNTIME_DIR or TMPDIR to a folder of your own "
                             u"that you may write, and start %1 again."_s.arg(programTitle, instance.error());
        prompter.message(PromptKind::Critical, programTitle, text);
        return Expected<std::unique_ptr<SingleInstance>>::failure(text);
    }
    // A non-null value means this copy holds the lock, so bringWindowsToFront becomes its on-show
    // handler.
    if (instance.value()) {
        instance.value()->setOnShow(bringWindowsToFront);
        return instance;
    }
    // A null value means another holder keeps the lock. If the running copy answers the request to
    // show itself, the null instance is returned without any message.
    if (showRunningInstance(runtimeFolder.path, lockName))
        return instance;
    if (held.byRunningCopy) {
        prompter.message(PromptKind::Information, programTitle, alreadyRunningMessage(programTitle));
        return instance;
    }
    // A lock that no copy answering here holds, and that is not taken over: it is named, with what
    // it says, and left as it is.
    const QString text = u"%1 cannot start. %2 Then start %1 again."_s.arg(programTitle, held.why);
    prompter.message(PromptKind::Critical, programTitle, text);
    return Expected<std::unique_ptr<SingleInstance>>::failure(text);
}

// The modal dialog, when one is open, wins the front; otherwise the first visible window that is
// not a tool window does. It is raised again after the loop so that it ends above every other
// window raised there.
void bringWindowsToFront()
{
    QWidget* front = QApplication::activeModalWidget();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            continue;
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        if (!front && window->windowType() != Qt::Tool)
            front = window;
    }
    if (front) {
        front->raise();
        front->activateWindow();
    }
}

} // namespace qv
