#pragma once

#include "AnalysisFile.h"
#include "common/files/SiteDatabases.h"

#include <QStringList>

namespace pellaxis {

// A batch, NETDIR/<batchName>.RPB: the version, the number of entries and the analysis names
// in run order, each quoted. The batch name is used as given (blanks kept); it and every entry
// must pass the name rule.

// Replaces the file whole, by the rules of OwnFiles.h with the site's databases; an empty batch is
// exactly the lines "1" and "0".
FileStatus WriteBatchReport(const QString& netFolder, const QString& batchName, const QStringList& names,
                            const qv::SiteDatabases& site);
// The entries: a count of 0 or less gives none, a file holding fewer names than its count gives
// those present; a first value that is not the version (or no number) is OtherVersion.
FileResult<QStringList> ReadBatchReport(const QString& netFolder, const QString& batchName);

} // namespace pellaxis
