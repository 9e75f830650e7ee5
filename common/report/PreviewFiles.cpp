#include "PreviewFiles.h"

#include "common/Paths.h"

using namespace Qt::StringLiterals;

namespace qv {

QString samplesFilePath(const QString& netDir, const QString& name, const QString& extension)
{
    QString folder = localPath(netDir);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return resolvePath(folder + u"Samples/"_s + name + extension);
}

bool isPreviewName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u".."_s);
}

} // namespace qv
