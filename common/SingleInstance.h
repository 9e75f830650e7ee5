#pragma once

#include "common/Result.h"

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

// The one running copy of a program per desktop user: it holds the lock file lockName in the
// user's runtime folder and listens beside it for a later start that asks it to come to the
// front.
class SingleInstance
{
public:
    // Null when another running copy holds the lock. A lock left by a program that ended without
    // removing it is taken over at once. Fails, naming the lock file and why, when the lock cannot
    // be made (a runtime folder that is missing or may not be written).
    static Expected<std::unique_ptr<SingleInstance>> acquire(const QString& runtimeFolder,
                                                             const QString& lockName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // What the program does when a later start asks it to come to the front.
    void setOnShow(std::function<void()> show) { m_onShow = std::move(show); }

private:
    explicit SingleInstance(const QString& lockPath);
    QLockFile m_lock;
    QLocalServer m_server;
    std::function<void()> m_onShow;
};

// Asks the running copy that holds lockName to come to the front. True when it answered;
// false when none listens (none runs, or one that cannot be asked).
bool showRunningInstance(const QString& runtimeFolder, const QString& lockName);

// The socket through which the copy holding lockName in runtimeFolder is asked to come to the
// front: beside the lock ("pellaxis.lock" listens on "pellaxis.socket"); for a runtime folder too
// deep for a unix socket's name (106 bytes as Qt listens), a name of that folder's own in a short folder of this
// account's alone, /tmp/qv-<account number>. Never an abstract socket, which any account could
// answer.
QString instanceSocketPath(const QString& runtimeFolder, const QString& lockName);

// What a start of a program that already runs says when the running copy could not be asked to
// come to the front.
QString alreadyRunningMessage(const QString& programTitle);

// The desktop user's runtime folder: XDG_RUNTIME_DIR when it names a usable one; else a folder of
// this account's own, "runtime-<account>", in the temporary folder TMPDIR names, or in /tmp when
// TMPDIR names none that can hold it (missing, not writable, empty, not set). Where none can be
// made, the first tried, for the lock's failure to name.
QString runtimeFolder();

} // namespace qv
