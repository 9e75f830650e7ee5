#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace qv {
struct NameLook;
}

namespace corvanta {

// The marker the other programs leave in the program folder when they close, asking the
// console to come back.
inline const QString RestoreMarkerName = QStringLiteral("Restore.CVT");

// What the console says of something at the restore marker's name that is no file (a folder, a
// named pipe, a link that leads nowhere).
QString restoreMarkerRefusedText(const qv::NameLook& marker);

// The console's poll for the restore marker: each tick, a marker found is deleted and the
// window is to be restored. A marker that cannot be deleted is acted on once (and again only
// when a program writes it anew), with one warning for the console's whole run; so is something
// at its name that is no file, which no program can write the marker over.
class RestoreWatch
{
public:
    // Deletes a file; false when it could not.
    using Remover = std::function<bool(const QString& path)>;

    struct Tick
    {
        bool restore = false;
        QString warning; // shown once when the marker stays
    };

    explicit RestoreWatch(QString programDir, Remover remover = {});

    QString markerPath() const;
    Tick poll();

private:
    QString m_programDir;
    Remover m_remover;
    std::optional<QDateTime> m_stuckMarker; // last-write time of a marker that would not go
    bool m_warned = false;
};

} // namespace corvanta
