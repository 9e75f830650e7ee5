#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace qv {

std::unique_ptr<QLockFile> lockSingleInstance(const QString& runtimeFolder, const QString& lockName)
{
    QDir().mkpath(runtimeFolder);
    auto lock = std::make_unique<QLockFile>(QDir(runtimeFolder).filePath(lockName));
    // Only a running program holds the lock: one left by a program that ended without removing
    // it is taken over at once, however old or new it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace qv
