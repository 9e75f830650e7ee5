#include "DiskPath.h"

using namespace Qt::StringLiterals;

namespace corvanta {

QString withClosingSeparator(const QString& path)
{
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

} // namespace corvanta
