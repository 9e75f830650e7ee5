#pragma once

#include "common/AppContext.h"
#include "frmManager.h"
#include "shell/AnalysisServices.h"
#include "shell/ShellState.h"

#include <QPointer>
#include <functional>

namespace pellaxis {

// The analysis manager as the editor reaches it: loads frmManager (with its full start-up)
// whenever it is shown while not loaded, and unloads it when it hands an analysis to the editor.
class ManagerHost : public AnalysisManager
{
public:
    ManagerHost(const qv::AppContext& context, ProgramState& state);
    ~ManagerHost() override;

    void showManager(frmPellaxis& editor) override;
    void enableNew() override;

    // The loaded window, null while unloaded.
    frmManager* window() const { return m_window.data(); }
    // Runs on every freshly loaded window before its start-up (tests give it their seams).
    void setOnLoad(std::function<void(frmManager&)> onLoad) { m_onLoad = std::move(onLoad); }

private:
    void unload();

    const qv::AppContext& m_context;
    ProgramState& m_state;
    QPointer<frmManager> m_window;
    std::function<void(frmManager&)> m_onLoad;
};

} // namespace pellaxis
