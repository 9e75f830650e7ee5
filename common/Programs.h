#pragma once

#include "Result.h"

#include <QString>
#include <functional>

namespace qv {

// The executables of the program folder, side by side.
inline const QString AnalysisProgram = QStringLiteral("pellaxis");
inline const QString VerifierProgram = QStringLiteral("vexlor");
inline const QString BuilderProgram = QStringLiteral("tessaron");
inline const QString ConsoleProgram = QStringLiteral("corvanta");

// The lock files of the programs that run once per desktop user (in the user's runtime folder).
inline const QString AnalysisInstanceLock = QStringLiteral("pellaxis.lock");
inline const QString VerifierInstanceLock = QStringLiteral("vexlor.lock");
inline const QString ConsoleInstanceLock = QStringLiteral("corvanta.lock");

// Starts a program without waiting for it; false when it could not be started.
using ProgramStarter = std::function<bool(const QString& program, const QString& workingDir)>;
// The real starter: a detached process in the given working folder.
ProgramStarter detachedStarter();

// The path of the program folder's executable `name` (found without regard to letter case).
QString programPath(const QString& programDir, const QString& name);

// Whether the program folder holds the executable `name`: an ordinary file stands at its name.
bool programInFolder(const QString& programDir, const QString& name);

// Starts the program folder's executable `name` with the program folder as working folder.
// Fails, saying which, when the executable is missing or could not be started.
Status startProgram(const QString& programDir, const QString& name, const ProgramStarter& starter);

} // namespace qv
