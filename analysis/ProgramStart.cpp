#include "ProgramStart.h"

#include "custom/CustomGenerators.h"
#include "groups/GroupGenerators.h"
#include "logreports/LogReportGenerators.h"
#include "shell/DefinitionGrids.h"
#include "shell/Pellaxis.h"
#include "shell/frmPellaxis.h"

namespace pellaxis {

ProgramStart::ProgramStart(const qv::AppContext& context) : m_context(context), m_manager(context, m_state)
{
    // One generator per analysis kind, the current user's set-up, the group editor and the
    // manager join here as their subsystems provide them.
    m_services.setUpDefinitionGrids = [](frmPellaxis& editor) {
        SetUpDefinitionGrids(editor);
        LoadGroupDateChoices(editor);
    };
    m_services.generators[Generator::SQL] = GenerateReportSQL;
    m_services.generators[Generator::SQLT] = GenerateReportSQLT;
    m_services.showGroups = ShowGroups;
    // The detail reports of the current user's logs and the current-user set-up.
    addLogReportServices(m_services);
    // LoadCurrentUser ends with the date lists, whose every-user half fills the date choices of
    // both definition grids.
    m_services.loadCurrentUser = [loadUser = m_services.loadCurrentUser](frmPellaxis& editor) {
        loadUser(editor);
        LoadGroupDateChoices(editor);
    };
    // The analysis manager, the first window.
    m_services.manager = &m_manager;
    // The additional analyses and the system-usage date lists.
    addCustomAnalyses(m_services);
}

std::unique_ptr<frmPellaxis> ProgramStart::start(const qv::RuntimeFolder& runtimeFolder)
{
    return Main(m_context, m_state, m_services, runtimeFolder);
}

} // namespace pellaxis
