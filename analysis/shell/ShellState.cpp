/*
 * Derives ProgramState's file-system paths from its stored NetDir and IniDir through the shared
 * path helpers.
 */
#include "ShellState.h"

#include "common/IniFolder.h"
#include "common/files/Paths.h"

namespace pellaxis {

QString ProgramState::netFolder() const
{
    return qv::netDirFolder(NetDir);
}

QString ProgramState::qvnetIniPath() const
{
    return qv::qvnetIniPath(IniDir);
}

} // namespace pellaxis
