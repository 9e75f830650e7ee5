#include "DiskPath.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace corvanta {

QString withClosingSeparator(const QString& path)
{
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

QString removableMediaFolder(const QString& mediaRoot, const QString& userName, const QString& home)
{
    const QString root = withClosingSeparator(mediaRoot);
    if (!userName.isEmpty() && QFileInfo(root + userName).isDir())
        return root + userName + u'/';
    if (!mediaRoot.isEmpty() && QFileInfo(root).isDir())
        return root;
    return withClosingSeparator(home);
}

QString removableMediaFolder()
{
    return removableMediaFolder(u"/media"_s, qEnvironmentVariable("USER"), QDir::homePath());
}

} // namespace corvanta
