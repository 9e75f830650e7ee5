#pragma once

#include "ShellState.h"

#include <QString>

namespace pellaxis {

// The analysis program's busy window (the shared wait window with its title line): a text
// ending in "*" shows no progress bar and comes back without the "*"; any other text restarts
// the bar at 0. The pointer is the hourglass while the window is up.
void ShowBusyMessage(ProgramState& state, QString& text);
// Takes the busy window down, unless KeepBusyMessage holds it up during start-up.
void HideBusyMessage(const ProgramState& state);
// Takes the busy window down even while start-up keeps it up, so that a message is not hidden
// behind it; KeepBusyMessage is left as it was.
void CloseBusyMessage();

} // namespace pellaxis
