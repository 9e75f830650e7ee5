#pragma once

#include "common/AppContext.h"
#include "manager/ManagerHost.h"
#include "shell/AnalysisServices.h"
#include "shell/Pellaxis.h"
#include "shell/ShellState.h"

#include <QString>
#include <memory>

namespace pellaxis {

class frmPellaxis;

// The program as main() starts it: every subsystem's services wired into the report editor and
// the analysis manager its first window. Headless callers (a benchmark) start it the same way.
class ProgramStart
{
public:
    explicit ProgramStart(const qv::AppContext& context);
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    // Main(): the report editor once its start-up has shown the first window; null when
    // start-up ended the program.
    std::unique_ptr<frmPellaxis> start(const qv::RuntimeFolder& runtimeFolder);
    // The exit status when start() returned null (startExitStatus).
    int exitStatus() const { return startExitStatus(m_state); }
    const ManagerHost& manager() const { return m_manager; }

private:
    const qv::AppContext& m_context;
    ProgramState m_state;
    AnalysisServices m_services;
    ManagerHost m_manager;
};

} // namespace pellaxis
