#pragma once

#include "common/Dates.h"
#include "common/Language.h"

#include <QString>
#include <QStringList>
#include <array>

namespace pellaxis {

// The title of the analysis program's message boxes and busy window.
inline const QString ProgramTitle = QStringLiteral("Pellaxis");

// What the analysis program's windows and procedures share for the whole run. One instance
// lives in main() and reaches every window and generator by reference.
struct ProgramState
{
    QString IniDir;        // first line of INIPATH.TXT, ends with a separator; empty without the file
    QString NetDir;        // [MAIN] NETDIR as stored (ends with "\"); "Not Used" when the key is missing
    qv::Language language; // LanguageCode, LanguageFont, LanguageTitle, LanguageTable

    QString TimeFormat = qv::MediumTimeName;   // every time of day shown
    QString LongDateFormat = qv::LongDateName; // every long date shown

    bool KeepBusyMessage = false;  // while set the busy window stays up
    bool BusyMessageShown = false; // the busy window was shown once

    QString StatusReportName; // " " + the analysis the manager prints or exports, else empty
    QString ReportName;       // the analysis whose preview a build saves, else empty
    bool BatchPrinting = false;
    bool BatchExporting = false;

    int ReportTab = 0; // the manager's analysis kind
    int ReportSubTab = 0;
    int ViewerTabIndex = 0; // analysis page (0..3) last chosen on the editor's main tabs
    int LastViewTab = 0;    // main tab + 10 of the page View was last pressed on

    int AnalysisFileVersion = 0;
    std::array<std::array<QString, 6>, 5> LastAnalysisName{}; // by AnalysisKind
    bool CustomAnalyses = false;

    QString ReportCompany;   // [MAIN] USERCOMPANY; empty when missing
    QString ReportUserName;  // [MAIN] USERNAME
    QString DefaultLogoPath; // first logo file found at start-up, else empty
    QString LogoPath;        // the company logo of the reports
    QString ShortDatePattern;

    int UserNumber = 0;         // AlertSystem user number of the current user
    QStringList UserDbDates;    // the current user's database days as yy-mm-dd
    QStringList UserDbDateKeys; // the same days as stored, yyyymmdd

    // Text n of the language when one is loaded, else the English text.
    QString text(int n, const QString& english) const { return language.text(n, english); }
    // NetDir as a folder of the file system ('/' separators, ending with '/').
    QString netFolder() const;
    // The QVNET.INI the program reads and writes.
    QString qvnetIniPath() const;
};

// The report editor's own state.
struct EditorState
{
    bool LoadingUser = false; // a move of the user list does not write [MAIN] LASTUSER
    QString UserFolder;       // the current user's log folder
    QString SelectedUserName; // first name, middle initial and last name of the current user
    // Top and height of each step frame as fractions of its page's height, as designed.
    std::array<double, 30> StepTopRatio{};
    std::array<double, 30> StepHeightRatio{};
    bool LastReportHasGraph = false; // the last report came from a group or additional analysis
};

} // namespace pellaxis
