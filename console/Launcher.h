#pragma once

#include "common/Programs.h"

#include <QString>

namespace corvanta {

using qv::AnalysisProgram;
using qv::BuilderProgram;
using qv::ConsoleProgram;
using qv::detachedStarter;
using qv::programPath;
using qv::ProgramStarter;
using qv::startProgram;
using qv::VerifierProgram;

// The executable started by launch button `index` (0 analysis, 2 verifier, 3 builder); empty
// for the others.
QString launchProgramName(int index);
// The lock of a program that runs once per desktop user; empty for the others.
QString instanceLockName(const QString& program);

} // namespace corvanta
