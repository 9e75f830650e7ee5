#pragma once

#include "common/Result.h"
#include "common/files/SiteDatabases.h"

#include <QString>

namespace qv {

class ReportGrid;

// The report file (.Rep): a whole report grid, self-contained, in a versioned binary form of our
// own (see docs/internals.md). Texts, number values and formats, styles, pictures
// (embedded as PNG), widths, heights, frozen panes, the active cell and the view switches all
// come back on load.

// The most cells (rows x columns) a report file may declare: well above the largest report the
// programs write (a minute report over a year of log, 525,600 rows of 11 columns).
constexpr long long MaxReportCells = 1LL << 23;

// The most pixels all pictures of a report file may hold together: far above any logo, and
// small enough that a preview never takes more than about 64 MB of decoded pictures. A writer
// scales larger pictures down to it; a reader refuses a file past it before decoding a picture.
constexpr long long MaxReportPicturePixels = 16'000'000;

// Writes the grid to path, replacing the file whole (a temporary file, then a rename). When the
// grid's pictures hold more than MaxReportPicturePixels together, each is stored scaled down by
// one factor (keeping its proportions) so that they fit; the grid itself is not changed.
Status saveGrid(const ReportGrid& grid, const QString& path);
// Reads a report file into grid. A file that is missing, damaged or of a newer version gives an
// error naming it and leaves grid as it was; so does one whose sheet declares more than
// MaxReportCells cells, whose frozen panes or active cell lie outside its sheet, or whose
// pictures, by the sizes in their headers, hold more than MaxReportPicturePixels together.
Status loadGrid(ReportGrid& grid, const QString& path);

// The preview file of a named analysis: NETDIR/Samples/<name>.Rep (an existing file found
// without regard to letter case).
QString previewPath(const QString& netDir, const QString& name);
// Saves the grid as the preview of the named analysis, written anew (see PreviewFiles.h): an
// earlier one, hidden or not, is replaced whole, or removed when it cannot be. A name with a path
// separator or ".." is refused.
Status savePreview(const QString& netDir, const QString& name, const ReportGrid& grid,
                   const SiteDatabases& site);

} // namespace qv
