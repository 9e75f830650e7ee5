#pragma once

#include "AnalysisServices.h"
#include "ShellState.h"
#include "common/AppContext.h"

#include <memory>

namespace pellaxis {

class frmPellaxis;

// The program's start: finds the INI folder and NETDIR; without a history database it says so,
// starts the builder and ends (null); otherwise it loads the report editor, whose start-up shows
// the first window. Null too when the editor's start-up ended the program; state.StartFailed is
// then set when it ended on a failure (the program exits non-zero).
std::unique_ptr<frmPellaxis> Main(const qv::AppContext& context, ProgramState& state,
                                  AnalysisServices& services, const QString& runtimeFolder);

} // namespace pellaxis
