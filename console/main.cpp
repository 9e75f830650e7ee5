// Corvanta, the administration console of the Quorvane back office.
#include "Corvanta1.h"
#include "common/IniFolder.h"
#include "common/OpenStatements.h"
#include "common/SingleInstance.h"
#include "common/files/DatabaseFiles.h"
#include "common/ui/QtPrompter.h"
#include "frmCenter.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    // The application object comes first, since the prompter, the application dir path and every
    // window below need it.
    QApplication app(argc, argv);
    qv::checkStatementsInDebugBuild();
    QApplication::setApplicationName(u"Corvanta"_s);
    QApplication::setOrganizationName(u"Quorvane"_s);

    qv::QtPrompter prompter;
    // If the database file rules are refused, the program ends with status 1 before any context or
    // window exists.
    if (!qv::startWithDatabaseFileRules(prompter, u"Corvanta"_s))
        return 1;
    qv::AppContext context;
    // programDir ends in a slash so that file names can be appended to it directly.
    context.programDir = QCoreApplication::applicationDirPath() + u'/';
    context.prompter = &prompter;
    context.fallbackIniDir = qv::defaultIniFolder();
    context.runtimeFolder = qv::runtimeFolder();

    corvanta::Corvanta1 module(context);
    std::unique_ptr<corvanta::frmCenter> window = corvanta::Main(module);
    // When Main gives no window, start-up has ended and the module supplies the exit status; the
    // event loop never runs.
    if (!window)
        return corvanta::startExitStatus(module);
    prompter.setParent(window.get());
    return QApplication::exec();
}
