// Tessaron: builds the history database of a network from its users' logs.
#include "common/AppContext.h"
#include "common/OpenStatements.h"
#include "common/files/DatabaseFiles.h"
#include "common/ui/QtPrompter.h"
#include "frmPellaxis.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::checkStatementsInDebugBuild();
    qv::QtPrompter prompter;
    // If the database file rules cannot be put in place, the program ends with exit status 1
    // before any window is built.
    if (!qv::startWithDatabaseFileRules(prompter, QStringLiteral("Tessaron")))
        return 1;
    qv::AppContext context;
    // The program folder keeps a trailing slash, so file names can be appended to it directly.
    context.programDir = QCoreApplication::applicationDirPath() + u'/';
    context.prompter = &prompter;
    tessaron::frmPellaxis window(context);
    // The prompter must exist before the window, because the context handed to the window points
    // at it, so it only gets the window as its parent afterwards.
    prompter.setParent(&window);
    window.show();
    return QApplication::exec();
}
