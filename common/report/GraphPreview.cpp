/*
 * Gives a graph preview its path among the sample files and saves the graph there, refusing any
 * name that isPreviewName rejects.
 */
#include "GraphPreview.h"

#include "PreviewFiles.h"
#include "ReportGraph.h"
#include "common/IniFile.h"

using namespace Qt::StringLiterals;

namespace qv {

QString graphPreviewPath(const QString& netDir, const QString& name)
{
    return samplesFilePath(netDir, name, u".gsp"_s);
}

Status saveGraphPreview(const QString& netDir, const QString& name, const ReportGraph& graph,
                        const SiteDatabases& site)
{
    if (!isPreviewName(name))
        return Status::failure(u"Cannot save a graph preview under the name \"%1\""_s.arg(name));
    const QString path = graphPreviewPath(netDir, name);
    return replacePreviewFile(path, site, [&] {
        // The graph is written into an IniFile bounded by GraphFileBound, inside the callback
        // handed to replacePreviewFile.
        return graph.save(IniFile(path, GraphFileBound).ownFile(site), ReportGraph::DefaultSection,
                          ReportGraph::EarlierFile::WrittenAnew);
    });
}

} // namespace qv
