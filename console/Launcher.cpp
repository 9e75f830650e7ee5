#include "Launcher.h"

#include "common/Paths.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace corvanta {

ProgramStarter detachedStarter()
{
    return [](const QString& program, const QString& workingDir) {
        return QProcess::startDetached(program, {}, workingDir);
    };
}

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

QString programPath(const QString& programDir, const QString& name)
{
    return qv::resolvePath(programDir + name);
}

qv::Status startProgram(const QString& programDir, const QString& name, const ProgramStarter& starter)
{
    const QString path = programPath(programDir, name);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return qv::Status::failure(u"The program %1 was not found in %2."_s.arg(name, programDir));
    if (!starter(path, programDir))
        return qv::Status::failure(u"The program %1 could not be started."_s.arg(path));
    return {};
}

} // namespace corvanta
