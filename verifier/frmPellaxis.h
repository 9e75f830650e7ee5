#pragma once

#include "DayLists.h"
#include "ReportDriver.h"
#include "SettingsFile.h"
#include "StartUp.h"
#include "common/AppContext.h"
#include "common/Prompter.h"
#include "common/SingleInstance.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace qv {
class GridView;
class ReportGrid;
class UserList;
} // namespace qv

namespace vexlor {

// The verifier's one window: the detail and summary criteria, the finished report and the user
// choice. Loading it starts the program; closing it ends the program.
class frmPellaxis : public QWidget
{
    Q_OBJECT

public:
    explicit frmPellaxis(const qv::AppContext& context, QWidget* parent = nullptr);
    ~frmPellaxis() override;

    enum class LoadResult
    {
        Ready,      // the window is shown
        HandedOver, // the program ends on purpose: another copy runs and was asked to the front
        Failed,     // the program cannot start: the user has been told why
    };
    // The start-up; runtimeFolder holds the lock of the one running verifier.
    LoadResult Form_Load(const qv::RuntimeFolder& runtimeFolder);
    // The exit status of a start that did not show the window: 0 only when it ended on purpose.
    static int startExitStatus(LoadResult result) { return result == LoadResult::HandedOver ? 0 : 1; }

    qv::ReportGrid& reportGrid() { return *m_grid; }
    qv::UserList& users() { return *m_users; }
    const NetworkSetup& network() const { return m_network; }
    const qv::Language& language() const { return m_language; }
    // The log folder of a criteria tab (0 detail, 1 summary); without a trailing separator.
    QString logFolder(int tab) const { return m_logFolder.at(tab); }
    QString currentUserName() const { return CurrentUserName; }
    QString currentCompany() const { return CurrentCompany; }
    bool setUpInProgress() const { return SetUpInProgress; }
    int lastCriteriaTab() const { return LastCriteriaTab; }

    // --- controls, under the names the verifier's code uses ---
    QTabWidget* tabViewer = nullptr;
    std::array<QGroupBox*, 7> frameStep{};
    std::array<QLabel*, 16> Label5{};
    std::array<QListWidget*, 3> listLogs{};
    std::array<QListWidget*, 2> listTimeRange{};
    std::array<QLabel*, 2> pnlLocation{};
    // Under each criteria tab's day list: what its folder holds at a log's name and does not list,
    // with why (passedOverText); hidden when the list leaves nothing out.
    std::array<QPlainTextEdit*, 2> txtPassedOver{};
    std::array<QPushButton*, 2> cmdSelLoc{};
    std::array<QFrame*, 2> Panel3D3{};
    std::array<QPushButton*, 3> cmdView{};
    std::array<QPushButton*, 3> cmdPrint{};
    std::array<QPushButton*, 4> cmdCancel{};
    std::array<QPushButton*, 4> cmdAddRemove{};
    std::array<QRadioButton*, 2> optStyle{};
    QCheckBox* chkFailuresOnly = nullptr;
    QCheckBox* chkDispFailures = nullptr;
    QCheckBox* chkVersion = nullptr;
    QCheckBox* chkFailureStart = nullptr;
    QCheckBox* chkFailureEnd = nullptr;
    QFrame* pnlReport = nullptr;
    qv::GridView* spreadViewer = nullptr;
    QTableView* Data1 = nullptr; // the user list
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdChgUser = nullptr;
    QLabel* lblFirstName = nullptr;
    QLabel* lblMiddle = nullptr;
    QLabel* lblLastName = nullptr;
    QLabel* lblSubDir = nullptr;
    QLabel* lblUser = nullptr;
    QLabel* lblAbout = nullptr;

    // --- handlers and procedures ---
    void SetUpUserSession();
    void Data1_Reposition();
    void cmdChgUser_Click();
    void cmdCancel_Click(int index);

    void cmdAddRemove_Click(int index);
    void listLogs_DblClick(int index);
    void listLogs_KeyDown(int index, int key);
    // Each returns whether a report was built (and printed).
    bool cmdView_Click(int index);
    bool cmdPrint_Click(int index);
    void cmdSelLoc_Click(int index);
    void cmdSearch_Click();
    void tabViewer_Click();
    void UpdateButtonStates();

    void ShowStatusWindow(QString& text);
    void HideStatusWindow();

    // The window state written to Vexlor.SET.
    VerifierSettings currentSettings() const;
    void ReadSettings();
    void WriteSettings();

    // Whether the all-users check is running on its worker thread.
    bool reportRunning() const { return m_running; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildDetailPage();
    QWidget* buildSummaryPage();
    QWidget* buildReportPage();
    QWidget* buildUserPage();
    QWidget* commandRow(int tab);
    void boldTitleOnly(QGroupBox* frame);
    void connectControls();
    void applyLanguage();
    void placeWindow();
    // Says why the start-up failed (OK only); the program then ends.
    void startUpFailure(const QString& text);
    void showUserRow();
    void fillHourLists();
    void fillDayList(int index, const LogList& list);
    // The empty report grid, with notes below its hint (why the user's folder gives no day lists,
    // which of its logs are not read), each on a row of its own.
    void showPlaceholder(const QStringList& notes = {});
    bool searchUsers(const QString& text);
    ReportRequest reportRequest(int tab) const;
    // Builds the report of a criteria tab into the grid; on failure says why, naming the file,
    // and takes the status window down.
    bool buildReport(int tab);
    qv::Expected<ReportResult> runAllUsers(const ReportRequest& request);
    void reportFailed(const QString& error);
    int message(qv::PromptKind kind, const QString& text);
    void Form_QueryUnload();
    void Form_Unload();

    qv::AppContext m_context;
    NetworkSetup m_network;
    qv::Language m_language;
    qv::UserList* m_users = nullptr;
    qv::ReportGrid* m_grid = nullptr;
    std::unique_ptr<qv::SingleInstance> m_instance; // this program's one running copy
    // Where each criteria tab reads its logs (the user's folder, or one chosen by hand), and that
    // folder's path as its location panel shows it.
    std::array<LogPlace, 2> m_logPlace;
    std::array<QString, 2> m_logFolder;
    QString CurrentUserName;
    QString CurrentCompany;
    bool SetUpInProgress = false;
    int LastCriteriaTab = 0;
    bool StatusShown = false;
    bool m_running = false;
    bool m_loaded = false;
    bool m_reportShown = false; // the grid holds a built report, not the placeholder
};

} // namespace vexlor
