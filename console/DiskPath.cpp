/*
 * Turns folder text into the forms the disk operations use. typedFolder maps "~" forms onto a home
 * folder, withClosingSeparator appends '/' when the text has no closing separator, and
 * removableMediaFolder returns the first existing folder among mediaRoot/userName, mediaRoot and
 * home.
 */
#include "DiskPath.h"

#include "common/files/Paths.h"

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

QString typedFolder(const QString& typed, const QString& home)
{
    const QString local = qv::localPath(typed);
    if (local != u"~"_s && !local.startsWith(u"~/"_s))
        return local;
    QString folder = home.isEmpty() ? QDir::homePath() : home;
    // A trailing '/' on home is dropped so that it does not double the one "~/" brings: home "/h/"
    // with "~/x" gives "/h/x".
    if (folder.endsWith(u'/') && folder.size() > 1)
        folder.chop(1);
    return folder + local.mid(1);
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
