#pragma once

#include "Programs.h"
#include "SingleInstance.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace qv {

class Prompter;

// What a program's windows and jobs take from the outside world, filled from the real
// sources in main() and from a temporary network in tests.
struct AppContext
{
    QString programDir;           // folder of the running executable, ends with '/'
    Prompter* prompter = nullptr; // message boxes and dialogs
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Home of QVNET.INI when INIPATH.TXT is missing (console only); ends with '/'.
    QString fallbackIniDir;
    // The desktop user's runtime folder: the locks of the programs that run once per user.
    RuntimeFolder runtimeFolder;
    // Starts another program of the program folder.
    ProgramStarter startProgram = detachedStarter();
};

} // namespace qv
