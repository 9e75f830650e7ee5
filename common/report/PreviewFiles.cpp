#include "PreviewFiles.h"

#include "GraphPreview.h"
#include "GridFile.h"
#include "common/OwnFiles.h"
#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Removes the earlier run's preview at path after a failed write: only an ordinary file that
// checkOwnFile still lets (a link or anything else put there meanwhile stays), by its name alone.
// Says what became of it, for the failure's message.
QString removeEarlierPreview(const QString& path, const SiteDatabases& site)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::lstat(name.constData(), &info) != 0 || !checkOwnFile(path, site))
        return {};
    if (::unlink(name.constData()) != 0)
        return u"; the earlier preview could not be removed either: %1"_s.arg(
            QString::fromLocal8Bit(std::strerror(errno)));
    return u"; the earlier preview was removed"_s;
}

} // namespace

Status replacePreviewFile(const QString& path, const SiteDatabases& site,
                          const std::function<Status()>& write)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    // What a workstation put at the name stays as it is.
    if (const Status refused = checkOwnFile(path, site); !refused)
        return refused;
    const Status written = write();
    if (written)
        return {};
    return Status::failure(written.error() + removeEarlierPreview(path, site), written.details());
}

Status savePreviews(const QString& netDir, const QString& name, const SiteDatabases& site,
                    const ReportGrid& grid, const ReportGraph* graph)
{
    if (name.isEmpty())
        return {};
    QStringList failures;
    if (const Status saved = savePreview(netDir, name, grid, site); !saved)
        failures << saved.error();
    if (graph) {
        if (const Status saved = saveGraphPreview(netDir, name, *graph, site); !saved)
            failures << saved.error();
    }
    if (failures.isEmpty())
        return {};
    return Status::failure(failures.join(QChar(13)));
}

} // namespace qv
