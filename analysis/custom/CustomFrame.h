#pragma once

#include "common/Database.h"
#include "common/GroupFile.h"
#include "common/Language.h"
#include "common/Result.h"
#include "common/files/SiteDatabases.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv {
class ReportGraph;
class ReportGrid;
} // namespace qv

namespace pellaxis {

// The progress of a build in percent.
using CustomProgress = std::function<void(int percent)>;

// While it lives, the check of a whole database that a build opens (a large survey or score file
// is read whole before it is read from) moves the build's progress from 0 to 100.
inline qv::WholeCheckProgress checksShownAs(const CustomProgress& progress)
{
    return qv::WholeCheckProgress([&progress](const QString&, int percent) {
        if (progress)
            progress(percent);
    });
}

// What a build did besides the report.
struct CustomRun
{
    bool resultGroupWritten = false; // the group lists need a refresh
    // The saving of a named analysis's previews: a failure (naming the file) leaves the report
    // whole, and the build still succeeds.
    qv::Status preview;
    // What the user is told once the report is shown besides it (what the report passed over);
    // empty when nothing.
    QString notice;
};

// What every additional analysis reads besides its own page: the report options, the program's
// state and the chosen groups.
struct CustomFrameOptions
{
    QStringList groups; // the chosen groups' names, in list order

    QString reportTitle; // replaces the default title when not empty
    QString subTitle;    // replaces the head line when not empty
    QString resultGroup; // the result group's name (posture and discomfort, filter on)
    bool boldHeaders = false;
    bool showLogo = false; // "Display company logo on report" ticked
    QString logoPath;

    QString netDir;     // NETDIR as a local folder, ending with '/'
    QString reportName; // the saved analysis whose previews are written; empty for none
    qv::SiteDatabases site; // the site's databases, which no preview may replace
    QString userName;   // ReportUserName
    QString company;    // ReportCompany
    qv::Language language;
    QString printDate; // today in the long date format
    std::function<QString(const QString&)> translateDateNames;

    bool logo() const { return showLogo && !logoPath.isEmpty(); }
};

// One chosen group as the build reads it: its members in the file's order, or nothing when there
// is no file of its name (its "Group:" line stands alone).
struct ChosenGroup
{
    QString name;
    std::optional<QList<qv::GroupMember>> members;
};

// Reads every chosen group once, read-only, before anything is written (so a result group of
// the same name replaces the file only after its members were read). A name that is no plain
// file name in NETDIR is not opened. A group file that is there but cannot be opened or read to its
// end fails the read, naming it: a report is never built (nor a result group written) from part of
// a group.
qv::Expected<QList<ChosenGroup>> readChosenGroups(const QString& netDir, const QStringList& names);
int memberTotal(const QList<ChosenGroup>& groups);

// The result group's name checked before a build writes anything: empty when none is wanted,
// the error when the name is not a plain file name.
qv::Expected<QString> checkedResultGroup(const QString& netDir, const QString& name);

// The steps the additional analyses share: head rows, group lines, closing format, previews
// and logos. Builders keep the current row themselves.
class CustomFrame
{
public:
    CustomFrame(qv::ReportGrid& grid, const CustomFrameOptions& options, const CustomProgress& progress);

    const CustomFrameOptions& options() const { return m_options; }
    qv::ReportGrid& grid() { return m_grid; }

    // The head logo in cell (2, 1) (system-usage reports) when the logo is on; returns the title
    // row: 2 below a logo (placed, or only reserved for the end logos), else 1.
    int headLogo(bool place);
    // Writes the title (default or the report title) at (2, row).
    void writeTitle(int row, const QString& defaultTitle);
    // Writes the head line (or the subtitle) at (2, row).
    void writeHeadLine(int row);
    // Writes "Group: <name>" at (2, row), bold with bold headers.
    void writeGroupLine(int row, const QString& name);
    // Progress after one more member of total.
    void memberDone(int total);
    // Rows 1..headRow of columns 1..cols navy (bold with bold headers), headRow underlined.
    void formatHead(int headRow, int cols);
    // The preview of a named analysis (and its graph when given).
    qv::Status savePreviews(const qv::ReportGraph* graph);
    // The end logos: "-2" picture in (3, 1) and the logo in (2, 1), when the "-2" file exists.
    void endLogos();

    // The head line: "Printed " and the date; with a language, its texts with user and company.
    static QString headLine(const CustomFrameOptions& options);

private:
    qv::ReportGrid& m_grid;
    const CustomFrameOptions& m_options;
    const CustomProgress& m_progress;
    int m_done = 0;
};

} // namespace pellaxis
