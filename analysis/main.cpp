// Pellaxis, the analysis program of the Quorvane back office.
#include "ProgramStart.h"
#include "common/AppContext.h"
#include "common/OpenStatements.h"
#include "common/SingleInstance.h"
#include "common/files/DatabaseFiles.h"
#include "common/ui/QtPrompter.h"
#include "shell/frmPellaxis.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::checkStatementsInDebugBuild();
    QApplication::setApplicationName(u"Pellaxis"_s);
    QApplication::setOrganizationName(u"Quorvane"_s);

    qv::QtPrompter prompter;
    // Start stops with exit code 1 when the database file rules refuse it, before any context or
    // window is made.
    if (!qv::startWithDatabaseFileRules(prompter, u"Pellaxis"_s))
        return 1;
    qv::AppContext context;
    // The trailing slash is part of the value, so the folder's name can be joined straight to a
    // file name.
    context.programDir = QCoreApplication::applicationDirPath() + u'/';
    context.prompter = &prompter;

    pellaxis::ProgramStart program(context);
    std::unique_ptr<pellaxis::frmPellaxis> editor = program.start(qv::runtimeFolder());
    // With no editor the start ended without a window: the program's own status is returned and
    // the event loop is never entered.
    if (!editor)
        return program.exitStatus();
    // The prompter takes the editor as parent only once the start has given a window.
    prompter.setParent(editor.get());
    return QApplication::exec();
}
