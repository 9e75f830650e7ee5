#pragma once

#include "common/SingleInstance.h"

#include <memory>

namespace qv {

class Prompter;

// Starts the one running copy of a program for this desktop user (lock lockName in
// runtimeFolder); a later start brings this copy's windows to the front. Null when another copy
// already runs: it has been asked to come to the front, or, when it could not be asked and it
// holds the lock, the user has been told that it runs (a message titled programTitle). Without a
// runtime folder (none could be had) the user is told why, and the program runs without the lock
// (an unguarded copy). Fails when the lock cannot be made, or is kept without a running copy here
// to answer (it names a live process of this machine, a copy on another machine, or cannot be
// judged): the user has been told so, naming the file and what it says (a critical message), and
// the program does not start.
Expected<std::unique_ptr<SingleInstance>> runOnce(const RuntimeFolder& runtimeFolder, const QString& lockName,
                                                  const QString& programTitle, Prompter& prompter);

// Brings the program's open windows to the front: minimised ones come back, and the window that
// takes input (an open modal dialog first) is raised and activated.
void bringWindowsToFront();

} // namespace qv
