#pragma once

#include "ReportGrid.h"
#include "common/Language.h"
#include "common/Result.h"
#include "common/files/SiteDatabases.h"

#include <QString>
#include <functional>
#include <optional>

namespace qv {

// Puts the viewer grid back to an empty report sheet of rows x cols: no headers, no grid lines,
// text running on into empty neighbours, texts of up to 200 characters, read-only. The analysis
// program resets to 1500 x 23, the verifier to 1500 x 20. The caller holds the grid's batch
// (screen updating off) across the reset and the build that follows.
void ResetReportViewer(ReportGrid& grid, int rows, int cols);

// The file of one part of a two-part logo: logoPath with part ("-1" or "-2") put before its
// last four characters (the extension with its point).
QString logoPartPath(const QString& logoPath, const QString& part);

// The pictures a report may show for the logo (the logo itself, and its parts "-1" and "-2" when
// they are there) that it leaves out: each refusal names the file and why (what stands at its
// name, or its size and the bound; see checkPictureSize). Looked at without reading the pictures.
QStringList logoSizeRefusals(const QString& logoPath);

// What the report frame needs to know: the builder's values, the report options and the
// program's state.
struct ReportFrameRequest
{
    // The builder's values.
    int columnCount = 0; // MaxCols set by the head; 0 leaves it to the builder
    QString defaultTitle;
    int lastHeadRow = 0; // the head block: rows 1 to this, all columns
    int frozenRows = 0;  // set by the tail when greater than 0
    int frozenCols = 0;

    // Report options.
    QString title;    // replaces the default title when not empty
    QString subTitle; // replaces the printed-by line when not empty
    bool boldHeaders = false;
    bool showLogo = false;

    // Program state.
    QString logoPath;
    QString userName; // the selected user's name
    QString company;
    QString reportName; // the analysis whose preview is saved; empty for none
    QString netDir;
    SiteDatabases site; // the files a preview may never be written over
    Language language;
    QString printDate; // today in the long date format
    // Translates the English month and weekday names of a text (used with a language only).
    std::function<QString(const QString&)> translateDateNames;
};

// The printed-by line: "Printed <date>.  User: <user>[ of <company>]", or with a language
// text 65, the date, text 189 and the user, passed through the date-name translation, then
// text 158 and the company. The subtitle, when given, stands in its place.
QString printedByLine(const ReportFrameRequest& request);

// The frame every log-file report is built in: the head rows (logo, title, printed-by line)
// before the builder's headings and the tail steps (head block, frozen columns, redraw, preview,
// two-part logo) after its data. The frame keeps the grid's batch open from its construction
// to the tail (or to its own end, when a build stops early).
class ReportFrame
{
public:
    ReportFrame(ReportGrid& grid, ReportFrameRequest request);

    // Writes the head: column count, column 1 width 10, the single logo in cell (1, 1) when
    // shown, the title and the printed-by line (or subtitle). Returns the title row T (1, or 2
    // below the logo); the builder's headings start at T + 3.
    int head();
    int titleRow() const { return m_titleRow; }
    int firstHeadingRow() const { return m_titleRow + 3; }
    // The request, for values the builder learns while it builds (frozen rows, head block).
    ReportFrameRequest& request() { return m_request; }

    // Finishes the report: row count rowCount (when greater than 0), head block in navy (bold
    // with bold headers), frozen rows and columns, screen updating on, the preview saved when
    // the report has a name, then the two-part logo. Returns the preview's failure, if any;
    // the report on screen is complete either way.
    Status tail(int rowCount);

private:
    // Makes (col, 1) a picture cell from file, fits row 1 to it (raising only, or setting) and
    // widens the column when it is narrower.
    void placeLogo(int col, const QString& file, bool raiseOnly);

    ReportGrid& m_grid;
    ReportFrameRequest m_request;
    std::optional<ReportGrid::Batch> m_batch;
    int m_titleRow = 1;
};

} // namespace qv
