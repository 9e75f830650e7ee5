#pragma once

#include <QString>

namespace qv {

// The preview files of a named analysis, kept in NETDIR's Samples folder.

// NETDIR/Samples/<name><extension> (an existing file found without regard to letter case).
QString samplesFilePath(const QString& netDir, const QString& name, const QString& extension);
// Whether a preview may be saved under the name: not empty, without a path separator or "..".
bool isPreviewName(const QString& name);

} // namespace qv
