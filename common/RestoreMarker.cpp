/*
 * Writes the restore marker into the program folder through writeTextLines, whose Status is passed
 * back unchanged.
 */
#include "RestoreMarker.h"

#include "TextFile.h"

namespace qv {

Status writeRestoreMarker(const QString& programDir)
{
    return writeTextLines(programDir + RestoreMarkerName, {QString()});
}

} // namespace qv
