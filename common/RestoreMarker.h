#pragma once

#include "Result.h"

#include <QString>

namespace qv {

// The marker a closing program leaves in the program folder so that the console, which polls for
// it, restores its window: one empty line.
inline const QString RestoreMarkerName = QStringLiteral("Restore.CVT");

// Writes the marker into programDir (ending with '/'), replacing an earlier one.
Status writeRestoreMarker(const QString& programDir);

} // namespace qv
