#pragma once

#include "common/Result.h"
#include "common/files/SiteDatabases.h"

#include <QString>

namespace qv {

class ReportGraph;

// The graph preview of a named analysis: NETDIR/Samples/<name>.gsp (an existing file found
// without regard to letter case).
QString graphPreviewPath(const QString& netDir, const QString& name);
// Saves the graph's settings and data as the preview of the named analysis under the section
// "Main", written anew (see PreviewFiles.h): nothing of an earlier file is read or kept, and one
// that cannot be replaced is removed. A name with a path separator or ".." is refused.
Status saveGraphPreview(const QString& netDir, const QString& name, const ReportGraph& graph,
                        const SiteDatabases& site);

} // namespace qv
