#pragma once

#include "common/Language.h"

#include <QColor>
#include <QString>
#include <optional>

namespace pellaxis {

// The report generators of the analysis kinds, as the registry knows them.
enum class Generator
{
    QVL0,             // (0,0) alert-log detail: GenerateReportQVL(0)
    QVT,              // (0,1) activity-log detail: GenerateReportQVT
    QVL1,             // (1,0) log-file summary: GenerateReportQVL(1)
    SQL,              // (2,0) group activity: GenerateReportSQL
    SQLT,             // (2,1) group time series: GenerateReportSQLT
    CustomPosture,    // (3,0)
    CustomDiscomfort, // (3,1)
    CustomSystem,     // (3,2) data storage by user name by date
    CustomSystemNew,  // (3,2) system deployment with last connect date
};

// The name of an analysis in messages ("the alert-log detail report").
QString generatorTitle(Generator generator);

// What ExecuteReport does for the chosen tabs.
struct DispatchRow
{
    QColor panel;                       // back colour of the viewer panel
    std::optional<int> requiredDayList; // listLogs(n) that must hold entries
    std::optional<Generator> generator; // none: nothing is generated
    bool hasGraph = false;              // LastReportHasGraph afterwards
};
// mainTab 0..3 and the sub-tab of its page; paceStorage is optCustPaceStyle(0).
DispatchRow dispatchRow(int mainTab, int subTab, bool paceStorage);

// The day list that Print and Export check before anything else (listLogs(n)); nullopt when
// the analysis needs no chosen day.
std::optional<int> requiredDayListForOutput(int mainTab, int subTab);

inline const QColor DetailedColour = QColor(128, 255, 128);
inline const QColor SummaryColour = QColor(128, 255, 255);
inline const QColor GroupColour = QColor(255, 128, 255);
inline const QColor AdditionalColour = QColor(255, 128, 0);

// Step 1 of the alert-log detail page: the problem with the chosen hours (equal, or 'From'
// later than 'To'), or nullopt when they are fine.
std::optional<QString> stepOneHoursProblem(const QString& fromEntry, const QString& toEntry,
                                           const qv::Language& language);

inline const QString NoDatesMessage = QStringLiteral("You have not selected any dates for your report.");

} // namespace pellaxis
