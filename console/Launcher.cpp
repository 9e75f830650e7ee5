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

} // namespace corvanta
