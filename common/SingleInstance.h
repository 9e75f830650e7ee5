#pragma once

#include "common/Result.h"

#include <QLocalServer>
#include <QLockFile>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

// Who keeps a start from taking a lock, as the start judged what stands at the lock's name.
struct HeldLock
{
    // A running copy of this machine holds the lock: it keeps the lock file's flock.
    bool byRunningCopy = true;
    // Otherwise why the lock is kept and not taken over, naming the file and what it says: a live
    // process of this machine that holds no flock, a copy on another machine that shares the
    // folder, a file that cannot be read, a folder that holds files; with what to remove.
    QString why;
};

// The one running copy of a program per desktop user: it holds the lock file lockName in the
// user's runtime folder and listens beside it for a later start that asks it to come to the
// front.
class SingleInstance
{
public:
    // Null when the lock is kept (held, when given, says by whom): a running copy of this machine
    // holds it, or it names a live process of this machine, a copy on another machine, or cannot
    // be judged. What stands at the lock's name is looked at before it is opened (a named pipe is
    // never opened) and judged with the lock's lines as QLockFile writes them (process, program,
    // host name, machine id, boot id); what is provably no running copy's lock is replaced: an
    // empty or garbled file no process holds, one of an ended process or of an earlier boot of
    // this machine (under whatever host name), a link, pipe, socket, device or empty folder. The
    // folder is made when it is missing, for this account alone. Fails, naming the lock file and
    // why, when the lock cannot be made (a folder that is not this account's alone, one that cannot
    // be made or may not be written).
    static Expected<std::unique_ptr<SingleInstance>> acquire(const QString& runtimeFolder,
                                                             const QString& lockName, HeldLock* held = nullptr);
    // A copy that runs without the lock, where no folder can hold it: it keeps no second copy from
    // running and no later start can ask it to the front.
    static std::unique_ptr<SingleInstance> unguarded();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether this copy holds the lock (false: it runs without one).
    bool guarded() const { return m_lock.has_value(); }
    // What stood at the lock's name and was replaced, and why it was no running copy's lock, in
    // true words; empty when the name was free. Said on the standard error as well.
    const QString& replaced() const { return m_replaced; }
    // What the program does when a later start asks it to come to the front.
    void setOnShow(std::function<void()> show) { m_onShow = std::move(show); }

private:
    explicit SingleInstance(const QString& lockPath);
    std::optional<QLockFile> m_lock;
    QLocalServer m_server;
    std::function<void()> m_onShow;
    QString m_replaced;
};

// Asks the running copy that holds lockName to come to the front. True when it answered;
// false when none listens (none runs, or one that cannot be asked), and when runtimeFolder is not
// a folder of this account's alone (whatever listens there is not asked).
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

// Where the locks of the programs that run once per desktop user lie: a folder of this account's
// alone, or none, with why not.
struct RuntimeFolder
{
    RuntimeFolder() = default;
    RuntimeFolder(QString folder) : path(std::move(folder)) {} // NOLINT: a folder named outright
    QString path;    // empty when no folder could be had
    QString whyNone; // each folder tried and why it was refused, when none could be had
};

// A folder where a runtime folder may lie, and the folder above it from which its missing levels
// are made (each for this account alone); what lies above base must be there already.
struct RuntimeCandidate
{
    QString folder;
    QString base;
};

// The folders tried, in order: XDG_RUNTIME_DIR; "runtime-<account>" in the temporary folder that
// TMPDIR names and in /tmp; and one in the account's cache folder (XDG_CACHE_HOME, else
// ~/.cache), "Quorvane/runtime-<host>", for a machine whose temporary folders hold none of the
// account's own.
QList<RuntimeCandidate> runtimeFolderCandidates();

// The first candidate that is, or could be made, a folder of this account's that no other account
// may write or enter; none, with each candidate's refusal in true words (what stands there, whose
// it is, what to remove), when none is. Only a folder made here is given its mode; one that was
// there is taken as it is, or passed over with the reason (said on the standard error when a
// later candidate is taken).
RuntimeFolder runtimeFolder(const QList<RuntimeCandidate>& candidates = runtimeFolderCandidates());

} // namespace qv
