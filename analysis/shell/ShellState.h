#pragma once

#include "common/Dates.h"
#include "common/Language.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>

namespace pellaxis {

// The title of the analysis program's message boxes and busy window.
inline const QString ProgramTitle = QStringLiteral("Pellaxis");

// A report build under way. The editor marks it for as long as its generator runs; while it is
// marked nothing that starts, opens, deletes or closes an analysis may run. A build that works on
// another thread reads the stop flag and, once it is set, ends early and keeps nothing.
class ReportBuild
{
public:
    bool running() const { return m_stop != nullptr; }
    // Asks the running build to stop; nothing when none runs.
    void requestStop()
    {
        if (m_stop)
            m_stop->store(true);
    }
    bool stopRequested() const { return m_stop && m_stop->load(); }
    // The flag the build's worker reads; null while no build runs.
    std::shared_ptr<const std::atomic_bool> stopFlag() const { return m_stop; }

    // Marks a build from construction to destruction.
    class Scope
    {
    public:
        explicit Scope(ReportBuild& build) : m_build(build)
        {
            m_build.m_stop = std::make_shared<std::atomic_bool>(false);
        }
        ~Scope() { m_build.m_stop.reset(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReportBuild& m_build;
    };

private:
    std::shared_ptr<std::atomic_bool> m_stop;
};

// What the analysis program's windows and procedures share for the whole run. One instance
// lives in main() and reaches every window and generator by reference.
struct ProgramState
{
    QString IniDir;        // first line of INIPATH.TXT, ends with a separator; empty without the file
    QString NetDir;        // [MAIN] NETDIR as stored (ends with "\"); "Not Used" when the key is missing
    qv::Language language; // LanguageCode, LanguageFont, LanguageTitle, LanguageTable

    QString TimeFormat = qv::MediumTimeName;   // every time of day shown
    QString LongDateFormat = qv::LongDateName; // every long date shown

    bool StartHandedOver = false;  // the start-up ended the program on purpose: see startExitStatus
    bool KeepBusyMessage = false;  // while set the busy window stays up
    bool BusyMessageShown = false; // the busy window was shown once

    QString StatusReportName; // " " + the analysis the manager prints or exports, else empty
    QString ReportName;       // the analysis whose preview a build saves, else empty
    // The saved analysis the manager last opened or viewed in the editor (empty after New): the
    // editor's printout is named after it. Unlike ReportName it stays after the operation.
    QString EditorAnalysis;
    bool BatchPrinting = false;
    bool BatchExporting = false;
    ReportBuild Build; // the report being built, if any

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
    // The current user's Sub_Dir: every report opens the user's folder again from it (no folder is
    // kept open or read by path between two user actions); empty while no user is loaded.
    QString UserSubDir;
    QString UserRefusal;      // why no user is loaded (as the user was told); empty once one is
    QString SelectedUserName; // first name, middle initial and last name of the current user
    // Top and height of each step frame as fractions of its page's height, as designed.
    std::array<double, 30> StepTopRatio{};
    std::array<double, 30> StepHeightRatio{};
    bool LastReportHasGraph = false; // the last report came from a group or additional analysis
};

} // namespace pellaxis
