#include "RunOnce.h"

#include "common/Prompter.h"

#include <QApplication>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace qv {

Expected<std::unique_ptr<SingleInstance>> runOnce(const QString& runtimeFolder, const QString& lockName,
                                                  const QString& programTitle, Prompter& prompter)
{
    auto instance = SingleInstance::acquire(runtimeFolder, lockName);
    if (!instance) {
        const QString text = u"%1 cannot start. %2 Set XDG_RUNTIME_DIR or TMPDIR to a folder of your own "
                             u"that you may write, and start %1 again."_s.arg(programTitle, instance.error());
        prompter.message(PromptKind::Critical, programTitle, text);
        return Expected<std::unique_ptr<SingleInstance>>::failure(text);
    }
    if (instance.value()) {
        instance.value()->setOnShow(bringWindowsToFront);
        return instance;
    }
    if (!showRunningInstance(runtimeFolder, lockName))
        prompter.message(PromptKind::Information, programTitle, alreadyRunningMessage(programTitle));
    return instance;
}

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
