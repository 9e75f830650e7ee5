/*
 * Connects the report editor window to the log-file report builders. Each generator refuses when
 * no user is loaded, gathers a LogReportRequest from the options, the shared state and its own
 * page's controls, runs the builder into the viewer grid with the busy window, and turns the
 * status and notices into a RunResult. LoadEditorUser reads the user chosen in the list, shows it
 * on the labels, in the shared state and in the day lists, and shows every problem found in its
 * own message once the busy window is closed. addLogReportServices registers these entry points
 * with the shell's services.
 */
#include "LogReportGenerators.h"

#include "ActivityReport.h"
#include "CurrentUser.h"
#include "LogReportDriver.h"
#include "common/Dates.h"
#include "common/ui/frmMessage.h"
#include "shell/BusyMessage.h"
#include "shell/DateNames.h"
#include "shell/HourLists.h"
#include "shell/StartUp.h"
#include "shell/frmOptions.h"
#include "shell/frmPellaxis.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <optional>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// The selected entry of a list, or nothing when none is selected.
QString selectedText(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    // A current row that is not selected counts as no selection, so the text is empty and a detail
    // run then refuses before opening any file.
    return item && item->isSelected() ? item->text() : QString();
}

// The hour window of a page: the hours that end the selected entries of its From and To lists.
void readHours(const frmPellaxis& editor, int fromList, int toList, LogReportRequest& request)
{
    // The caller names the page's lists: the alert page passes 0 and 1, the activity page 2 and 3.
    request.fromHour = hourOfEntry(selectedText(editor.listTimeRange[fromList]));
    request.toHour = hourOfEntry(selectedText(editor.listTimeRange[toList]));
}

// A list of the editor filled with a day list, its pre-selected entry selected; the newest days,
// at its end, in view.
void fillDayList(QListWidget* list, const LogList& days)
{
    list->clear();
    list->addItems(days.entries);
    // An out-of-range pre-selection, such as -1, leaves no row selected instead of failing.
    if (days.selected >= 0 && days.selected < list->count())
        list->setCurrentRow(days.selected);
    list->scrollToBottom();
}

// The user just read, on the editor's controls and in the state every report reads.
void showUser(frmPellaxis& editor, const CurrentUser& user)
{
    for (QLabel* label : {editor.lblUser, editor.lblUser1, editor.lblUser2, editor.lblUser3, editor.lblUser4})
        label->setText(user.selectedUserName);
    // UserSubDir is what each later run reopens the folder from; noUserLoaded takes an empty one
    // to mean no user is loaded.
    editor.editor().SelectedUserName = user.selectedUserName;
    editor.editor().UserSubDir = user.subDir;
    ProgramState& state = editor.program();
    state.ReportCompany = user.reportCompany;
    state.ReportUserName = user.reportUserName;
    state.UserNumber = user.databaseDates.userNumber;
    state.UserDbDates = user.databaseDates.userDbDates;
    state.UserDbDateKeys = user.databaseDates.userDbDateKeys;
    state.ShortDatePattern = user.databaseDates.shortDatePattern;
    // List 0 gets the alert-log days, 3 the activity-log days and 1 the database days; list 2, the
    // days chosen for the summary, is not touched here.
    fillDayList(editor.listLogs[0], user.alertLogs);
    fillDayList(editor.listLogs[3], user.activityLogs);
    fillDayList(editor.listLogs[1], user.databaseDates.userDays);
}

// Why the log-file reports cannot run: no user is loaded (a refused user folder, an empty user
// list); nothing when one is.
std::optional<RunResult> noUserLoaded(frmPellaxis& editor)
{
    const EditorState& e = editor.editor();
    if (!e.UserSubDir.isEmpty())
        return std::nullopt;
    // The refusal that LoadEditorUser stored is shown when there is one, so the user sees why the
    // folder was refused instead of the general hint.
    return RunResult::failed(e.UserRefusal.isEmpty()
                                 ? u"No user is loaded: choose a user and press Change User."_s
                                 : e.UserRefusal);
}

// How a log-file report run ended: a failure as the shell shows it, or the report with what the
// user must be told beside it.
RunResult runResult(const qv::Status& done, const QStringList& notices)
{
    // A failure drops any notices gathered; on success each notice is handed, in order, to
    // previewNotSaved of the result.
    if (!done)
        return RunResult::failed(done.error());
    RunResult result;
    for (const QString& notice : notices)
        result.previewNotSaved(notice);
    return result;
}

} // namespace

DateTexts editorDateTexts(const ProgramState& state)
{
    DateTexts texts;
    const QString longDate = state.LongDateFormat;
    const QString time = state.TimeFormat;
    // The formats are captured by value, so the texts stay usable after state goes away and do not
    // follow later format changes.
    texts.longDate = [longDate](const QDate& day) { return qv::formatDateWith(day, longDate); };
    texts.time = [time](const QTime& t) { return qv::formatTimeWith(t, time); };
    // Without an active language, translateDateNames is left unset.
    if (state.language.active()) {
        const qv::Language language = state.language;
        texts.translateDateNames = [language](const QString& text) {
            return TranslateDateNames(text, language);
        };
    }
    return texts;
}

LogReportRequest editorReportRequest(frmPellaxis& editor)
{
    const ProgramState& state = editor.program();
    const frmOptions& options = editor.options();
    LogReportRequest r;
    r.reportTitle = options.txtRptTitle->text();
    r.subTitle = options.txtSubTitle->text();
    // Options check boxes 3 and 4 are the bold-header and logo choices.
    r.boldHeaders = options.chksummary[3]->isChecked();
    r.showLogo = options.chksummary[4]->isChecked();
    r.logoPath = state.LogoPath;
    r.reportName = state.ReportName;
    r.netDir = state.netFolder();
    r.site = siteDatabases(state);
    r.company = state.ReportCompany;
    r.statusReportName = state.StatusReportName;
    r.dates = editorDateTexts(state);
    r.language = state.language;
    r.userName = editor.editor().SelectedUserName;
    r.subDir = editor.editor().UserSubDir;
    r.userNumber = state.UserNumber;
    return r;
}

BusyReport editorBusy(frmPellaxis& editor)
{
    BusyReport busy;
    // The lambda holds the editor by reference, so the BusyReport must not outlive the editor.
    busy.message = [&editor](const QString& text) {
        QString shown = text;
        editor.ShowBusyMessage(shown);
    };
    busy.progress = qv::throttledWaitProgress();
    return busy;
}

RunResult GenerateAlertLogDetail(frmPellaxis& editor)
{
    if (auto refused = noUserLoaded(editor))
        return *refused;
    LogReportRequest r = editorReportRequest(editor);
    r.entry = selectedText(editor.listLogs[0]);
    readHours(editor, 0, 1, r);
    const QListWidget* items = editor.listDataItems[0];
    // Only the first MinuteDataItemCount items are read; a shorter list leaves the remaining items
    // false.
    for (int k = 0; k < MinuteDataItemCount && k < items->count(); ++k)
        r.items[k] = items->item(k)->checkState() == Qt::Checked;
    // The last checked period button wins; with none checked, period stays 0, minute by minute.
    for (int p = 0; p < int(editor.optPeriod.size()); ++p) {
        if (editor.optPeriod[p]->isChecked())
            r.period = p;
    }
    r.comments = editor.chksummary[24]->isChecked();
    r.includeIdle = editor.chksummary[25]->isChecked();
    r.dashes = editor.chksummary[26]->isChecked();
    // The request is gathered whole before this check; an empty entry fails before the folder or
    // any log is opened.
    if (r.entry.isEmpty())
        return RunResult::failed(u"No day is selected in the list of available days."_s);

    AlertLogRun run;
    const qv::Status done = GenerateReportQVL(r, editor.viewerGrid(), editorBusy(editor), &run);
    return runResult(done, run.notices);
}

RunResult GenerateLogSummary(frmPellaxis& editor)
{
    if (auto refused = noUserLoaded(editor))
        return *refused;
    LogReportRequest r = editorReportRequest(editor);
    const QListWidget* days = editor.listLogs[2];
    // Every entry of listLogs(2) is taken, selected or not, in list order; an empty list is
    // refused by the summary builder.
    for (int i = 0; i < days->count(); ++i)
        r.chosenDays.append(days->item(i)->text());
    // optStyle[0] checked selects the alert-level style; otherwise the comparison style is built.
    r.alertLevelStyle = editor.optStyle[0]->isChecked();
    const QListWidget* items = editor.listDataItems[1];
    for (int k = 0; k < SummaryDataItemCount && k < items->count(); ++k)
        r.summaryItems[size_t(k)] = items->item(k)->checkState() == Qt::Checked;
    r.showTotals = editor.chksummary[27]->isChecked();
    r.showAverages = editor.chksummary[28]->isChecked();
    r.summaryDashes = editor.chksummary[29]->isChecked();
    r.userDbDates = editor.program().UserDbDates;
    r.userDbDateKeys = editor.program().UserDbDateKeys;

    SummaryRun run;
    const qv::Status done = GenerateSummaryReportQVL(r, editor.viewerGrid(), editorBusy(editor), &run);
    // A preview that could not be saved gives the one notice, its error message; a saved preview,
    // or none, gives no notice.
    RunResult result = runResult(done, run.preview ? QStringList() : QStringList{run.preview.error()});
    if (result.succeeded())
        result.warnings = run.notices + result.warnings;
    return result;
}

RunResult GenerateActivityDetail(frmPellaxis& editor)
{
    if (auto refused = noUserLoaded(editor))
        return *refused;
    LogReportRequest r = editorReportRequest(editor);
    r.entry = selectedText(editor.listLogs[3]);
    // The activity page's From and To lists are 2 and 3.
    readHours(editor, 2, 3, r);
    if (r.entry.isEmpty())
        return RunResult::failed(u"No day is selected in the list of available days."_s);

    QStringList notices;
    // The activity builder writes its notices straight into the list, with no run record.
    const qv::Status done = GenerateReportQVT(r, editor.viewerGrid(), editorBusy(editor), &notices);
    return runResult(done, notices);
}

void LoadEditorUser(frmPellaxis& editor)
{
    ProgramState& state = editor.program();
    CurrentUserInput input;
    input.firstName = editor.lblFirstName->text();
    input.middleInitial = editor.lblMiddle->text();
    input.lastName = editor.lblLastName->text();
    input.subDir = editor.lblSubDir->text();
    input.netDir = state.netFolder();
    input.qvnetIni = state.qvnetIniPath();
    input.dates = editorDateTexts(state);
    input.language = state.language;

    CurrentUserWindow window;
    window.setLoadingUser = [&editor](bool on) { editor.editor().LoadingUser = on; };
    window.showBusy = [&editor](const QString& text) {
        QString shown = text;
        editor.ShowBusyMessage(shown);
    };
    window.showUser = [&editor](const CurrentUser& user) { showUser(editor, user); };
    window.hideBusy = [&state] { HideBusyMessage(state); };
    window.refreshStepControls = [&editor] { editor.RefreshStepControls(); };

    CurrentUser user;
    const qv::Status loaded = LoadCurrentUser(input, user, editor.viewerGrid(), window);
    // Cleared on success and set to the error on failure, so the next report run names this
    // refusal through noUserLoaded.
    editor.editor().UserRefusal = loaded ? QString() : loaded.error();
    QStringList problems;
    // An empty user list has no user to name.
    if (!loaded && editor.users().currentUser())
        problems.append(loaded.error());
    if (!user.settingsRefusal.isEmpty())
        problems.append(user.settingsRefusal + QChar(13) + QChar(13) +
                        u"The reports name neither the company nor the administrator."_s);
    if (const qv::Status& days = user.databaseDates.status; !days)
        problems.append(u"The days of %1 in the history database cannot be listed."_s.arg(
                            user.selectedUserName.trimmed()) +
                        QChar(13) + days.error());
    if (const QString passedOver = passedOverLogsNotice(user); !passedOver.isEmpty())
        problems.append(passedOver);
    if (problems.isEmpty())
        return;
    // The busy window is closed only when there is something to tell, so each problem is then
    // shown in its own exclamation prompt, one after another.
    CloseBusyMessage();
    for (const QString& problem : problems)
        editor.message(qv::PromptKind::Exclamation, problem);
}

void addLogReportServices(AnalysisServices& services)
{
    // QVL0 and QVL1 are the detail and summary modes of the alert log; QVT is the activity log.
    services.generators[Generator::QVL0] = GenerateAlertLogDetail;
    services.generators[Generator::QVT] = GenerateActivityDetail;
    services.generators[Generator::QVL1] = GenerateLogSummary;
    services.loadCurrentUser = LoadEditorUser;
}

} // namespace pellaxis
