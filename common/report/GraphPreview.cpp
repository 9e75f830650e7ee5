#include "GraphPreview.h"

#include "PreviewFiles.h"
#include "ReportGraph.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace qv {

QString graphPreviewPath(const QString& netDir, const QString& name)
{
    return samplesFilePath(netDir, name, u".gsp"_s);
}

Status saveGraphPreview(const QString& netDir, const QString& name, const ReportGraph& graph)
{
    if (!isPreviewName(name))
        return Status::failure(u"Cannot save a graph preview under the name \"%1\""_s.arg(name));
    const QString path = graphPreviewPath(netDir, name);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    if (QFileInfo(path).isSymLink())
        return Status::failure(u"Cannot write %1: it is a link"_s.arg(QDir::toNativeSeparators(path)));
    // The graph's section is replaced whole, so nothing of an earlier graph stays in it; a preview
    // that cannot be written stays as it was.
    return graph.save(path, ReportGraph::DefaultSection);
}

} // namespace qv
