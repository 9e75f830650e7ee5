#include "PreviewFiles.h"

#include "GraphPreview.h"
#include "GridFile.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "common/files/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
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
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !checkOwnFile(path, site))
        return {};
    if (const Status removed = removeFile(path); !removed)
        return u"; the earlier preview could not be removed either: %1"_s.arg(removed.error());
    return u"; the earlier preview was removed"_s;
}

} // namespace

Status replacePreviewFile(const QString& path, const SiteDatabases& site,
                          const std::function<Status()>& write)
{
    // Made where missing, as a write below NETDIR makes it. When it cannot be made, that is what
    // stopped the write (a read-only NETDIR), not the folder's absence.
    if (const QString folder = QFileInfo(path).absolutePath(); !QFileInfo::exists(folder)) {
        if (const Status made = makeFolders(folder); !made)
            return Status::failure(
                u"Cannot write %1: %2"_s.arg(QDir::toNativeSeparators(path), made.error()));
    }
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
