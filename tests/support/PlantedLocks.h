#pragma once

// What can stand at the name of the lock that keeps a second copy of the console, Pellaxis or
// Vexlor from running, in the account's own runtime folder: a test plants a shape at the lock's
// name, starts the program, and checks what the start did with it and how it ended.
#include "common/SingleInstance.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/TestPrompter.h"

#include <QList>
#include <QLockFile>
#include <QString>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace qv::test {

// What a start does with what stands at its lock's name.
enum class LockOutcome
{
    Replaced, // no running copy's lock: removed, the lock made anew, and the program starts
    Runs,     // a running copy holds it: the start ends with 0 ("already running" when it is not asked)
    Kept,     // named with what it says and left as it is: the start ends non-zero
};

enum class LockShape
{
    Empty,
    Garbled,
    LargerThanALock,
    EmptyFolder,
    FolderHoldingAFile,
    Pipe,
    LinkToNothing,
    OtherMachine,            // a copy on another machine that shares the folder
    OtherMachineWithFlock,   // the same on a shared file system that carries its flock here
    EndedProcess,            // of this machine
    EndedUnderOldHostName,   // of this machine, renamed since (the same machine id)
    EarlierBoot,             // of this machine before it last started, naming a process that runs now
    LiveProcess,             // of this machine, running, holding no flock and not answering
    Unreadable,              // naming a live process; the account may not read it
    HeldNotAnswering,        // a running copy that keeps the flock and cannot be asked
    Answering,               // a running copy that answers
};

struct LockShapeCase
{
    const char* name;
    LockShape shape;
    LockOutcome outcome;
};

// Every shape, with what a start does with it.
QList<LockShapeCase> lockShapes();

// A shape planted at a lock's path (its folder must be there), with the processes and holders it
// needs, removed again when it goes. While a named pipe is planted, the step must end within a
// PipeDeadline.
class PlantedLock
{
public:
    PlantedLock(LockShape shape, const QString& path);
    ~PlantedLock();
    PlantedLock(const PlantedLock&) = delete;
    PlantedLock& operator=(const PlantedLock&) = delete;

    // Words of the start's judgement: in its refusal (Kept) or in what it replaced (Replaced);
    // empty for a running copy.
    QString says() const { return m_says; }
    // Whether what was planted still stands at the path as it was planted.
    bool standsAsPlanted() const;
    // Whether the lock at the path is now one QLockFile made for this process.
    bool takenByThisProcess() const;
    // How often a start asked the planted running copy to the front.
    int shown() const { return m_shown; }

private:
    QString m_path;
    QString m_says;
    struct stat m_planted{};
    pid_t m_child = -1;
    int m_flockFd = -1;
    std::unique_ptr<QLockFile> m_held;
    std::unique_ptr<SingleInstance> m_running;
    int m_shown = 0;
    std::optional<PipeDeadline> m_deadline;
};

// Checks how a start of the program titled title ended, met with the shape c planted as planted:
// whether it went on past its lock (started), its exit status when it did not, and its messages.
// Replaced: it started, silent, and the lock is this process's; a running copy: status 0, and only
// "already running" when the copy was not asked; kept: status 1, one critical message naming the
// file with what it says, and the shape left as it stood.
void expectStartMet(const LockShapeCase& c, const PlantedLock& planted, const QString& title, bool started, int status,
                    const QList<RecordedPrompt>& messages);

} // namespace qv::test
