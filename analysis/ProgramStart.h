#pragma once

#include "common/AppContext.h"
#include "manager/ManagerHost.h"
#include "shell/AnalysisServices.h"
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
    std::unique_ptr<frmPellaxis> start(const QString& runtimeFolder);
    // Whether start-up ended the program on a failure it said (its lock, the user database).
    bool failed() const { return m_state.StartFailed; }
    const ManagerHost& manager() const { return m_manager; }

private:
    const qv::AppContext& m_context;
    ProgramState m_state;
    AnalysisServices m_services;
    ManagerHost m_manager;
};

} // namespace pellaxis
