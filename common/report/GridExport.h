#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>

namespace qv {

class ReportGrid;

// Progress of an export in percent (0 to 100), reported on every fifth row.
using ExportProgress = std::function<void(double percent)>;

// One exported field: quoted (inner quotes doubled) when it holds the separator, a quote, CR or
// LF; bare when its text, blanks trimmed, is a number greater than 0 (digits may be grouped by
// commas) or exactly "0"; quoted in every other case, the empty field included.
QString exportField(QStringView text, QChar separator);

// The export text of the grid: rows 1 to MaxRows, each the shown texts of columns 1 to MaxCols
// joined by separator and ended by CR LF, in windows-1252 (a character it cannot hold becomes
// "?").
QByteArray exportGridBytes(const ReportGrid& grid, QChar separator, const ExportProgress& progress = {});

// Writes the export text of the grid to path, replacing the file whole; on failure nothing is
// left of the new file and the error names it.
Status exportGrid(const ReportGrid& grid, const QString& path, QChar separator,
                  const ExportProgress& progress = {});

} // namespace qv
