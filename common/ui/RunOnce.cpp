#include "RunOnce.h"

#include "common/Prompter.h"

#include <QApplication>
#include <QWidget>

namespace qv {

std::unique_ptr<SingleInstance> runOnce(const QString& runtimeFolder, const QString& lockName,
                                        const QString& programTitle, Prompter& prompter)
{
    std::unique_ptr<SingleInstance> instance = SingleInstance::acquire(runtimeFolder, lockName);
    if (instance) {
        instance->setOnShow(bringWindowsToFront);
        return instance;
    }
    if (!showRunningInstance(runtimeFolder, lockName))
        prompter.message(PromptKind::Information, programTitle, alreadyRunningMessage(programTitle));
    return nullptr;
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
