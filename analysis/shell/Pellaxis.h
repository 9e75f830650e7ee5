#pragma once

#include "AnalysisServices.h"
#include "ShellState.h"
#include "common/AppContext.h"

#include <memory>

namespace pellaxis {

class frmPellaxis;

// The program's start: finds the INI folder and NETDIR; without a history database it says so,
// starts the builder and ends (null); otherwise it loads the report editor, whose start-up shows
// the first window. Null too when the editor's start-up ended the program.
std::unique_ptr<frmPellaxis> Main(const qv::AppContext& context, ProgramState& state,
                                  AnalysisServices& services, const qv::RuntimeFolder& runtimeFolder);

// The exit status of a start that ended the program (Main returned null): 0 only when something
// took its place on purpose (the running copy brought to the front, the builder started without a
// history database); every start that could not be made is a failure, 1.
int startExitStatus(const ProgramState& state);

} // namespace pellaxis
