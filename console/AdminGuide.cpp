#include "AdminGuide.h"

#include "common/files/Paths.h"

#include <QDesktopServices>
#include <QFile>

using namespace Qt::StringLiterals;

namespace corvanta {

DocumentOpener desktopOpener()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString adminGuidePath(const QString& programDir)
{
    const QString path = qv::resolvePath(programDir + u"AdminGuide/INDEX.HTM"_s);
    return qv::fileExists(path, true) ? path : QString();
}

bool ShowAdminGuide(const QString& programDir, const DocumentOpener& open)
{
    const QString guide = adminGuidePath(programDir);
    if (guide.isEmpty() || !open)
        return false;
    return open(QUrl::fromLocalFile(guide));
}

void openGuideOnFirstRun(const QString& programDir, const DocumentOpener& open)
{
    const QString marker = qv::resolvePath(programDir + u"JUST.IN"_s);
    if (!qv::fileExists(marker, true))
        return;
    ShowAdminGuide(programDir, open);
    QFile::remove(marker);
}

} // namespace corvanta
