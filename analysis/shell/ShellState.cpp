#include "ShellState.h"

#include "common/IniFolder.h"
#include "common/Paths.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

QString ProgramState::netFolder() const
{
    QString folder = qv::localPath(NetDir);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString ProgramState::qvnetIniPath() const
{
    return qv::iniFilePath(IniDir, u"QVNET.INI"_s);
}

} // namespace pellaxis
