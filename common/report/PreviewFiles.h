#pragma once

#include "common/Result.h"
#include "common/files/SiteDatabases.h"

#include <QString>
#include <functional>

namespace qv {

class ReportGraph;
class ReportGrid;

// The preview files of a named analysis, kept in NETDIR's Samples folder: the report grid as
// <name>.Rep and its graph as <name>.gsp. The program writes them on its own, by the rules of
// OwnFiles.h: a link, what is not an ordinary file and the site's databases at the name are
// refused, named and left as they are. A preview is written anew on every run; one that cannot be
// replaced is removed, so that the manager never shows an earlier run's preview under the
// analysis's name.

// NETDIR/Samples/<name><extension> (an existing file found without regard to letter case).
QString samplesFilePath(const QString& netDir, const QString& name, const QString& extension);
// Whether a preview may be saved under the name: not empty, without a path separator or "..".
bool isPreviewName(const QString& name);

// Writes the preview file at path (in the Samples folder, created when missing) with write,
// which writes it by the rules of OwnFiles.h. A name that checkOwnFile refuses is left as it is
// and the refusal given. When write fails, an ordinary file at the name (the earlier run's) is
// removed, the name only, never a file it shares its data with; the error names the file and says
// whether the earlier preview was removed.
Status replacePreviewFile(const QString& path, const SiteDatabases& site,
                          const std::function<Status()>& write);

// Saves the previews of a named analysis: the grid, and the graph when one is given; an empty
// name (no saved analysis) saves nothing. Each file is written whatever became of the other; the
// failures, each naming its file, are given one to a line (CR).
Status savePreviews(const QString& netDir, const QString& name, const SiteDatabases& site,
                    const ReportGrid& grid, const ReportGraph* graph);

} // namespace qv
