#pragma once

#include <QString>
#include <QStringList>

namespace qv::test {

// The ways an administrator may write a NETDIR (netDir: local form ending with '/') that all name
// the same folder: empty steps ('//', '/./'), a final '/.' or '\.', with and without the final
// separator.
inline QStringList netDirSpellings(const QString& netDir)
{
    const QString folder = netDir.left(netDir.size() - 1);
    const QString parent = folder.section(u'/', 0, -2);
    const QString name = folder.section(u'/', -1);
    return {parent + QStringLiteral("//") + name + QStringLiteral("//"), parent + QStringLiteral("/./") + name,
            folder + QStringLiteral("/."), folder, QString(folder + QStringLiteral("/.")).replace(u'/', u'\\')};
}

} // namespace qv::test
