#pragma once

#include "common/Result.h"

#include <QChar>
#include <QString>

namespace pellaxis {

// The file a batch export writes: NETDIR + the analysis name (blanks trimmed, a leading ":"
// removed). Only a plain file name that stays inside NETDIR is accepted; otherwise the failure
// names the analysis.
qv::Expected<QString> batchExportPath(const QString& netFolder, const QString& statusReportName);
// ".CSV" added when the file name itself (not its folders) holds no ".".
QString withExportExtension(const QString& path);
// TAB when the name ends in "TAB" (any letter case), else ",".
QChar exportSeparator(const QString& path);

} // namespace pellaxis
