#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace qv {

// One running copy of a program per desktop user: the lock file lockName in the user's runtime
// folder. Null when another running copy holds it. A lock left by a program that ended without
// removing it is taken over at once.
std::unique_ptr<QLockFile> lockSingleInstance(const QString& runtimeFolder, const QString& lockName);
// The desktop user's runtime folder (the temporary folder when there is none).
QString runtimeFolder();

} // namespace qv
