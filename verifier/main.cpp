// Vexlor: verifies that the users' alert logs are untouched.
#include "common/AppContext.h"
#include "common/OpenStatements.h"
#include "common/SingleInstance.h"
#include "common/files/DatabaseFiles.h"
#include "common/ui/QtPrompter.h"
#include "frmPellaxis.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::checkStatementsInDebugBuild();
    QApplication::setApplicationName(u"Vexlor"_s);
    QApplication::setOrganizationName(u"Quorvane"_s);

    qv::QtPrompter prompter;
    // The prompter is made before any window so the database-file start-up rules can ask the user;
    // if those rules fail, the program exits with status 1.
    if (!qv::startWithDatabaseFileRules(prompter, u"Vexlor"_s))
        return 1;
    qv::AppContext context;
    context.programDir = QCoreApplication::applicationDirPath() + u'/';
    context.prompter = &prompter;
    vexlor::frmPellaxis window(context);
    // The prompter was needed before the window existed, so it gets the window as its parent only
    // now.
    prompter.setParent(&window);
    const vexlor::frmPellaxis::LoadResult loaded = window.Form_Load(qv::runtimeFolder());
    // Any load result other than Ready ends the program with the status startExitStatus gives it,
    // without entering the event loop.
    if (loaded != vexlor::frmPellaxis::LoadResult::Ready)
        return vexlor::frmPellaxis::startExitStatus(loaded);
    return QApplication::exec();
}
