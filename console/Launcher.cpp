/*
 * Maps launch buttons to program names and those programs to their single-instance locks; index 1
 * and any other unlisted index give an empty name.
 */
#include "Launcher.h"

namespace corvanta {

QString launchProgramName(int index)
{
    switch (index) {
    case 0:
        return AnalysisProgram;
    case 2:
        return VerifierProgram;
    case 3:
        return BuilderProgram;
    default:
        return {};
    }
}

QString instanceLockName(const QString& program)
{
    if (program == AnalysisProgram)
        return qv::AnalysisInstanceLock;
    if (program == VerifierProgram)
        return qv::VerifierInstanceLock;
    return {};
}

} // namespace corvanta
