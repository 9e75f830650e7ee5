#pragma once

#include "common/Result.h"

#include <QString>

namespace qv {

class ReportGraph;

// The graph preview of a named analysis: NETDIR/Samples/<name>.gsp (an existing file found
// without regard to letter case).
QString graphPreviewPath(const QString& netDir, const QString& name);
// Saves the graph's settings and data as the preview of the named analysis under the section
// "Main", replacing an earlier one whole; creates the Samples folder when it is missing. A name
// with a path separator or ".." is refused; when the file cannot be written the old one is
// removed, so that no stale preview stays, and the error names the file.
Status saveGraphPreview(const QString& netDir, const QString& name, const ReportGraph& graph);

} // namespace qv
