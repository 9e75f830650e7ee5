#pragma once

#include "common/Language.h"
#include "common/Result.h"
#include "common/files/SiteDatabases.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace pellaxis {

// One column of a definition grid (spreadData or spreadTime) as the group reports read it: the
// texts of rows 0 to 25 and the list positions (from 0, -1 when nothing is chosen) of the cells
// whose choice matters.
struct DefinitionColumnCells
{
    static constexpr int Rows = 25;
    std::array<QString, Rows + 1> cells; // by grid row
    int itemPosition = -1;               // row 1 "Data Item": position k > 0 is dictionary record k
    int fromHourPosition = -1;           // row 6 among its 24 hour choices
    int toHourPosition = -1;             // row 7 among its 24 hour choices
    int dateFromPosition = -1;           // row 8 among the database days
    int dateToPosition = -1;             // row 9 among the database days

    const QString& text(int row) const { return cells[size_t(row)]; }
};

// What a group report needs of a data-item dictionary record.
struct DataItem
{
    QString expression; // field 2: the value expression on AlertSystem
    QString qualifier;  // field 6: a column that must be > 0 for a row to count; may be empty
};

// Everything the group activity and time-series reports read from the report editor, the
// report options and the program's state. The window fills it; the builders read nothing else.
struct GroupReportRequest
{
    static constexpr int Columns = 20;
    std::array<DefinitionColumnCells, Columns> columns; // definition columns 1 to 20
    QList<DataItem> dictionary;                         // record k (from 1) at k - 1
    QStringList groups;                                 // listGroup(1), names without extension
    QList<int> allDbDates;                              // AllDbDates (yyyymmdd), oldest first

    // frmOptions.
    bool showMembers = true;    // chksummary(0) "Display each user's data on report"
    bool showFailing = false;   // chksummary(1) "Display users that fail all filters"
    bool graph = false;         // chksummary(2) "Create graph with report"
    bool boldHeaders = false;   // chksummary(3)
    bool showLogo = false;      // chksummary(4)
    bool universeGroups = true; // optUniverse(0) "Groups"; else "Users from first group"
    int groupData = 0;          // optGroupData: 0 totals, 1 averages, 2 counts
    bool frequency = false;     // chkFrequency
    QString resolution = QStringLiteral("10");
    QString resultGroup; // txtResultGroup
    QString reportTitle; // txtRptTitle
    QString subTitle;    // txtSubTitle
    QString graphTitle;  // txtTitle
    QString footNote;    // txtFootNote

    // Program state.
    QString netDir; // NETDIR, ending with '/'
    QString reportName;
    qv::SiteDatabases site; // the site's databases, which no preview may replace
    QString statusReportName;
    QString logoPath;
    QString userName; // ReportUserName
    QString company;  // ReportCompany
    qv::Language language;
    QString printDate; // today in LongDateFormat
    std::function<QString(const QString&)> translateDateNames;

    // Set from the window's thread when the program closes during the build: the build ends
    // early and writes nothing, neither result group nor previews.
    std::shared_ptr<const std::atomic_bool> stop;
    bool stopRequested() const { return stop && stop->load(); }
};

// How a build went. The report stays in the grid as far as it got either way.
struct GroupReportOutcome
{
    qv::Status status;               // what failed (file, group, column); ok when the report is whole
    qv::Status preview;              // why the previews of a whole report could not be saved
    QStringList warnings;            // columns left out or built without a bound, and why
    bool resultGroupWritten = false; // the window then empties txtResultGroup and reloads the group lists
    bool graphBuilt = false;

    // The message the window shows over the report: the failure and the warnings.
    QString message() const;
};

// The busy window's progress in percent.
using GroupProgress = std::function<void(int percent)>;

} // namespace pellaxis
