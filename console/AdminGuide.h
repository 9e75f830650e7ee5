#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace corvanta {

// Opens a document in the program the desktop associates with it; false when there is none.
using DocumentOpener = std::function<bool(const QUrl&)>;
DocumentOpener desktopOpener();

// The administrator's guide: AdminGuide/INDEX.HTM of the program folder (names found without
// regard to letter case); empty when it is missing.
QString adminGuidePath(const QString& programDir);

// Opens the guide; nothing happens (false) when it is missing or nothing can open it.
bool ShowAdminGuide(const QString& programDir, const DocumentOpener& open);

// The first start after installation: when JUST.IN lies in the program folder, the guide is
// opened and the marker deleted (also when the guide could not be opened, so it is offered once).
// Something else at the marker's name (a folder, a link that leads nowhere) opens nothing and is
// said in the text returned; empty otherwise.
QString openGuideOnFirstRun(const QString& programDir, const DocumentOpener& open);

} // namespace corvanta
