/*
 * Finds an executable in the program folder through case-insensitive path resolution and starts it
 * through a ProgramStarter passed in by the caller, so the real detached start can be replaced.
 */
#include "Programs.h"

#include "common/files/FileOpen.h"
#include "common/files/Paths.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace qv {

ProgramStarter detachedStarter()
{
    return [](const QString& program, const QString& workingDir) {
        // No arguments are passed; startDetached's result tells whether the process was launched.
        return QProcess::startDetached(program, {}, workingDir);
    };
}

QString programPath(const QString& programDir, const QString& name)
{
    return resolvePath(programDir + name);
}

bool programInFolder(const QString& programDir, const QString& name)
{
    return lookAtName(programPath(programDir, name)).file();
}

Status startProgram(const QString& programDir, const QString& name, const ProgramStarter& starter)
{
    const QString path = programPath(programDir, name);
    // A missing file and a present but non-executable one give the same not-found failure.
    if (!programInFolder(programDir, name) || !QFileInfo(path).isExecutable())
        return Status::failure(u"The program %1 was not found in %2."_s.arg(name, programDir));
    if (!starter(path, programDir))
        return Status::failure(u"The program %1 could not be started."_s.arg(path));
    return {};
}

} // namespace qv
