/*
 * Finds the administrator's guide in the program folder and opens it through a caller-supplied
 * opener. On the first start after installation it opens the guide once and deletes the JUST.IN
 * marker.
 */
#include "AdminGuide.h"

#include "common/files/FileOpen.h"
#include "common/files/Paths.h"

#include <QDesktopServices>
#include <QFile>

using namespace Qt::StringLiterals;

namespace corvanta {

DocumentOpener desktopOpener()
{
    // The desktop's real opener; tests pass their own callable instead.
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString adminGuidePath(const QString& programDir)
{
    const qv::NameLook guide = qv::lookAtName(programDir + u"AdminGuide/INDEX.HTM"_s);
    // Only a regular file counts; anything else at that name gives an empty path.
    return guide.file() ? guide.path : QString();
}

bool ShowAdminGuide(const QString& programDir, const DocumentOpener& open)
{
    const QString guide = adminGuidePath(programDir);
    // An empty std::function counts as nothing that can open the guide.
    if (guide.isEmpty() || !open)
        return false;
    return open(QUrl::fromLocalFile(guide));
}

QString openGuideOnFirstRun(const QString& programDir, const DocumentOpener& open)
{
    const qv::NameLook marker = qv::lookAtName(programDir + u"JUST.IN"_s);
    if (marker.nothing())
        return {};
    if (!marker.file())
        return marker.said() + u", not the file that marks the first run; the administrator's guide is not opened."_s;
    ShowAdminGuide(programDir, open);
    // The marker is removed whatever ShowAdminGuide returned.
    QFile::remove(marker.path);
    return {};
}

} // namespace corvanta
