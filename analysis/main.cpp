// Pellaxis, the analysis program of the Quorvane back office.
#include "common/AppContext.h"
#include "common/ui/QtPrompter.h"
#include "custom/CustomGenerators.h"
#include "groups/GroupGenerators.h"
#include "logreports/LogReportGenerators.h"
#include "manager/ManagerHost.h"
#include "shell/DefinitionGrids.h"
#include "shell/Pellaxis.h"
#include "shell/StartUp.h"
#include "shell/frmPellaxis.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Pellaxis"_s);
    QApplication::setOrganizationName(u"Quorvane"_s);

    qv::QtPrompter prompter;
    qv::AppContext context;
    context.programDir = QCoreApplication::applicationDirPath() + u'/';
    context.prompter = &prompter;

    pellaxis::ProgramState state;
    // One generator per analysis kind, the current user's set-up, the group editor and the
    // manager join here as their subsystems provide them.
    pellaxis::AnalysisServices services;
    services.setUpDefinitionGrids = [](pellaxis::frmPellaxis& editor) {
        pellaxis::SetUpDefinitionGrids(editor);
        pellaxis::LoadGroupDateChoices(editor);
    };
    services.generators[pellaxis::Generator::SQL] = pellaxis::GenerateReportSQL;
    services.generators[pellaxis::Generator::SQLT] = pellaxis::GenerateReportSQLT;
    services.showGroups = pellaxis::ShowGroups;
    // The detail reports of the current user's logs and the current-user set-up.
    pellaxis::addLogReportServices(services);
    // LoadCurrentUser ends with the date lists, whose every-user half fills the date choices of
    // both definition grids.
    services.loadCurrentUser = [loadUser = services.loadCurrentUser](pellaxis::frmPellaxis& editor) {
        loadUser(editor);
        pellaxis::LoadGroupDateChoices(editor);
    };
    // The analysis manager, the first window.
    pellaxis::ManagerHost manager(context, state);
    services.manager = &manager;
    // The additional analyses and the system-usage date lists.
    pellaxis::addCustomAnalyses(services);
    std::unique_ptr<pellaxis::frmPellaxis> editor =
        pellaxis::Main(context, state, services, pellaxis::runtimeFolder());
    if (!editor)
        return 0;
    prompter.setParent(editor.get());
    return QApplication::exec();
}
