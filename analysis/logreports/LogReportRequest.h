#pragma once

#include "AlertLogLines.h"
#include "DateTexts.h"
#include "common/Language.h"
#include "common/files/SiteDatabases.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace pellaxis {

// The minute data items of the alert-log detail report (listDataItems(0)); item k is the
// data-line field k + 2.
inline constexpr int MinuteDataItemCount = 10;
// The summary data items of the log-file summary (listDataItems(1), SummaryDataItems).
inline constexpr int SummaryDataItemCount = 15;

// What the alert-log and activity-log detail reports read from the report editor, its options
// and the program's shared state. The window fills it; the builders read nothing else.
struct LogReportRequest
{
    // The chosen day: the selected entry of listLogs(0) (alert log) or listLogs(3) (activity log).
    QString entry;
    // The hour window: From 0 to 23, To 1 to 24 (the numbers that end the hour entries).
    int fromHour = 0;
    int toHour = 24;
    // The selected minute data items.
    std::array<bool, MinuteDataItemCount> items{};
    // optPeriod: 0 minute by minute, 1 15 minutes, 2 30 minutes, 3 60 minutes.
    int period = 0;
    bool comments = false;    // chksummary(24) "Comments"
    bool includeIdle = false; // chksummary(25) "Include Idle Time"
    bool dashes = false;      // chksummary(26) "Display Dashes For Zero"

    // The log-file summary: the chosen days (listLogs(2), every entry in list order), the style,
    // the selected summary data items and the options of the Summary Analysis page.
    QStringList chosenDays;
    bool alertLevelStyle = false; // optStyle(0) "Analysis of Alert Levels"; else the comparison
    std::array<bool, SummaryDataItemCount> summaryItems{};
    bool showTotals = false;    // chksummary(27) "Display Totals"
    bool showAverages = false;  // chksummary(28) "Display Averages"
    bool summaryDashes = false; // chksummary(29) "Display Dashes For Zero"
    // The current user's database days: UserDbDates ("yy-mm-dd") and UserDbDateKeys (yyyymmdd),
    // same positions.
    QStringList userDbDates;
    QStringList userDbDateKeys;

    // Report options and shared state the frame writes.
    QString reportTitle;      // frmOptions.txtRptTitle
    QString subTitle;         // frmOptions.txtSubTitle
    bool boldHeaders = false; // "Display headers in bold font"
    bool showLogo = false;    // "Display company logo on report"
    QString logoPath;         // LogoPath
    QString reportName;       // ReportName: the preview Samples/<name>.Rep is written when set
    QString netDir;           // NETDIR, ending with '/'
    qv::SiteDatabases site;   // the site's databases, which no preview may replace
    QString company;          // ReportCompany
    QString statusReportName; // StatusReportName of the busy text

    DateTexts dates;       // TimeFormat, LongDateFormat, TranslateDateNames
    qv::Language language; // LanguageCode and LanguageTable
    QString userName;      // SelectedUserName
    // The current user's Sub_Dir: each run opens the user's folder below netDir again from it.
    QString subDir;
    int userNumber = 0;    // UserNumber: User_Num of the user's AlertSystem rows
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// The busy window a report run reports to.
struct BusyReport
{
    std::function<void(const QString& text)> message; // a status text, with the progress bar
    Progress progress;

    void show(const QString& text) const
    {
        if (message)
            message(text);
    }
    void at(int percent) const
    {
        if (progress)
            progress(percent);
    }
};

} // namespace pellaxis
