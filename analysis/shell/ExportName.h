#pragma once

#include "common/Prompter.h"
#include "common/Result.h"
#include "common/files/SaveTarget.h"

#include <QChar>
#include <QString>

namespace pellaxis {

// The file a batch export writes: NETDIR + the analysis name (blanks trimmed, a leading ":"
// removed), always ending in an export's own extension: ".CSV" is added unless the name already
// ends in ".CSV" or ".TAB" (any letter case), so an analysis named like a database or a group file
// never names that file; an existing file of another letter case is named as it is on disk. Only a
// plain file name that stays inside NETDIR is accepted; otherwise the failure names the analysis.
qv::Expected<QString> batchExportPath(const QString& netFolder, const QString& statusReportName);
// Whether a batch export may write path: yes when nothing lies there or when it holds an earlier
// export (a text file); a database, any other binary file or a folder is never replaced, and the
// failure names the file.
qv::Status exportMayReplace(const QString& path);
// ".CSV" added when the file name itself (not its folders) holds no ".".
QString withExportExtension(const QString& path);
// Asks for the file of a report export (the save dialog "Export Log File Report" over the network
// folder, comma- or tab-delimited files); ".CSV" is added when the file name holds no ".". The
// dialog refuses the settled name when no export may write it (one of the site's databases, see
// qv::checkSaveTarget; a refusal of the given kind) and asks before it replaces an existing file,
// staying open for another name. Empty when the user cancelled.
QString askExportPath(qv::Prompter& prompter, const QString& netFolder, const qv::SiteDatabases& site,
                      qv::PromptKind kind);
// The PDF file of a later batch item printed into a PDF file: beside the first item's file,
// named after it and the item ("report.pdf" and " Weekly" give "report-Weekly.pdf").
QString batchPdfPath(const QString& firstPdf, const QString& statusReportName);
// TAB when the name ends in "TAB" (any letter case), else ",".
QChar exportSeparator(const QString& path);

} // namespace pellaxis
