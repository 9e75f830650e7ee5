#pragma once

#include "Dispatch.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace pellaxis {

class frmPellaxis;

// How a press of View, Print or Export ended, for the analysis manager: it stops a batch on
// Failed and shows no message of its own (the editor has shown it).
enum class RunOutcome
{
    Ok,
    Failed,
    Cancelled,
};

struct RunResult
{
    RunOutcome outcome = RunOutcome::Ok;
    QString error; // what failed, for Failed
    // What the user is told once the report is shown (a preview that could not be saved).
    QStringList warnings;
    // Another component's words on the failure (the database engine's, where the error gives the
    // system's reason instead), shown with the message on request only.
    QString details;

    static RunResult ok() { return {}; }
    static RunResult okWithWarnings(QStringList told) { return {RunOutcome::Ok, {}, std::move(told), {}}; }
    static RunResult failed(QString why, QString details = {})
    {
        return {RunOutcome::Failed, std::move(why), {}, std::move(details)};
    }
    static RunResult cancelled() { return {RunOutcome::Cancelled, {}, {}, {}}; }
    bool succeeded() const { return outcome == RunOutcome::Ok; }
    // The report is complete but its preview (grid or graph) could not be saved, for the reason
    // given, which names the file: the user is told so once the report is shown.
    void previewNotSaved(const QString& reason)
    {
        warnings.append(QStringLiteral("The report is complete, but its preview could not be saved: ") + reason);
    }
};

// A report generator: shows its busy text, reads its request from the editor's controls, builds
// into the editor's viewer grid (and graph) and says how it went. It may let window events run
// while it works; the editor's command strip is disabled meanwhile.
using ReportGenerator = std::function<RunResult(frmPellaxis& editor)>;

// The analysis manager as the editor sees it.
class AnalysisManager
{
public:
    virtual ~AnalysisManager() = default;
    // Shows the manager (loading and starting it when it is not loaded); its start-up hides the
    // editor, clears KeepBusyMessage and takes the busy window down.
    virtual void showManager(frmPellaxis& editor) = 0;
    // Enables the manager's first operation button, cmdOp(0) ("New").
    virtual void enableNew() = 0;
};

// What the subsystems around the shell give it; main() fills it. A missing entry leaves its
// step out: View, Print and Export of an absent generator say the analysis is not available,
// start-up skips its steps, Groups, Change User and the grid double click are disabled, and
// without a manager the editor is the first window and closing it ends the program.
struct AnalysisServices
{
    std::map<Generator, ReportGenerator> generators;
    // LoadCurrentUser: loads the user list's current row as the editor's user (and clears
    // LoadingUser at its end).
    std::function<void(frmPellaxis&)> loadCurrentUser;
    // The definition grids and group lists of start-up (grids, dictionary, hour choices, groups).
    std::function<void(frmPellaxis&)> setUpDefinitionGrids;
    // LoadSystemDates: the date lists of the system-usage analysis.
    std::function<void(frmPellaxis&)> loadSystemDates;
    // frmGroups, shown modally.
    std::function<void(frmPellaxis&)> showGroups;
    AnalysisManager* manager = nullptr;
};

} // namespace pellaxis
