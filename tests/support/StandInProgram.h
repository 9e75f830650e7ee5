#pragma once

#include <QFile>
#include <QString>

namespace qv {

// Writes an executable shell script that stands in for one of the programs in a program folder.
// The script runs in the folder it is started in; `body` holds its commands.
inline bool writeStandInProgram(const QString& path, const QByteArray& body, bool executable = true)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}

} // namespace qv
