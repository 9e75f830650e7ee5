/*
 * Polls the program folder for the restore marker. Each poll deletes a marker file through the
 * remover and asks for a restore. Something at the name that is not a file causes at most one
 * warning per watch, and the same holds for a marker that will not go. A stuck marker is
 * remembered by its last-write time, so it triggers a restore again only when that time changes.
 */
#include "RestoreWatch.h"

#include "common/files/Paths.h"
#include "common/files/FileOpen.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace corvanta {

RestoreWatch::RestoreWatch(QString programDir, Remover remover)
    : m_programDir(std::move(programDir)), m_remover(std::move(remover))
{
    // An empty remover falls back to QFile::remove, so callers pass one only to substitute their
    // own.
    if (!m_remover)
        m_remover = [](const QString& path) { return QFile::remove(path); };
}

QString RestoreWatch::markerPath() const
{
    return qv::resolvePath(m_programDir + RestoreMarkerName);
}

QString restoreMarkerRefusedText(const qv::NameLook& marker)
{
    return marker.said() + u", not the restore marker: the console does not come back when another program "_s
                           u"closes until that name is free."_s;
}

RestoreWatch::Tick RestoreWatch::poll()
{
    const qv::NameLook marker = qv::lookAtName(markerPath());
    const QString& path = marker.path;
    if (!marker.file()) {
        m_stuckMarker.reset();
        Tick tick;
        if (!marker.nothing() && !m_warned) {
            m_warned = true;
            tick.warning = restoreMarkerRefusedText(marker);
        }
        return tick;
    }
    if (m_remover(path)) {
        m_stuckMarker.reset();
        return {true, {}};
    }
    const QDateTime written = QFileInfo(path).lastModified();
    // This is the same write time as the stuck marker seen last. It was already acted on, so there
    // is no restore and no warning.
    if (m_stuckMarker == written)
        return {};
    m_stuckMarker = written;
    Tick tick{true, {}};
    if (!m_warned) {
        m_warned = true;
        tick.warning = u"The restore marker %1 could not be deleted. Please delete it; until then the "
                       "console comes back only when a program writes it anew."_s.arg(path);
    }
    return tick;
}

} // namespace corvanta
