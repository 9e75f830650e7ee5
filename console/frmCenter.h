#pragma once

#include "AdminGuide.h"
#include "Launcher.h"
#include "NetworkList.h"
#include "NotesFile.h"
#include "RestoreWatch.h"
#include "UserSettings.h"
#include "common/GroupPane.h"
#include "common/ListModel.h"
#include "common/Result.h"
#include "common/SingleInstance.h"
#include "common/UserDatabase.h"
#include "common/ui/GroupPaneGrids.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSqlError;
class QTabWidget;
class QTableView;
class QTimer;

namespace corvanta {

class Corvanta1;
class frmAlert;
class frmSignOn;
class RosterModel;
class AllUsersModel;
struct LaunchAvailability;

// The console's main window: tools, users, groups, user's settings, launch panel and about.
class frmCenter : public QWidget
{
    Q_OBJECT

public:
    enum Tab
    {
        ToolsTab,
        UsersTab,
        GroupsTab,
        SettingsTab,
        LaunchTab,
        AboutTab,
    };

    // The splash window, when given, shows the load's progress until the load closes it.
    frmCenter(Corvanta1& module, frmSignOn* splash = nullptr);
    ~frmCenter() override;

    // The start-up of the window; a failure carries the start-up failure message.
    qv::Status Form_Load();
    // Holds the lock of the one console of this desktop user for the window's life; a later
    // start brings this window to the front.
    void keepRunningCopy(std::unique_ptr<qv::SingleInstance> instance) { m_instance = std::move(instance); }
    bool LoadingMainWindow() const { return m_loadingMainWindow; }

    // The roster.
    void spreadUsers_Click(int column, int row);
    void cmdRefresh_Click();
    void Data1_Reposition();
    void Data1_Error(const qv::DbStatus& failure, const QStringList& unsavedEntries);
    // A row of the roster was written to Users.
    void Data1_RowStored(int row);
    void cmdDelete_Click();
    // Makes a row of the roster current (as a click or an arrow key would).
    void setCurrentUserRow(int row);
    int currentUserRow() const;

    // Import and export of the user list (frmCenterUsers.cpp).
    void cmdImport_Click();
    void cmdExportUsers_Click();

    // The group pane (frmCenterGroups.cpp).
    void cmdWorkShop_Click(int index);
    void cmdAddRemove_Click(int index);
    qv::PaneMessage paneMessage();
    void spread1_DblClick();
    // Key presses of the two grids (the character's code); true when the key was used up.
    bool spread1_KeyPress(int keyAscii);
    bool spread2_KeyPress(int keyAscii);
    const qv::GroupPane& groupPane() const { return m_groupPane; }

    // Launching, the network selector and the restore poll (frmCenterLaunch.cpp).
    void LoadNetworkList();
    void cmdLaunch_Click(int index);
    void cmdDatabase_Click();
    void Label3_Click(int index);
    void listSwitch_Click();
    void listSwitch_DblClick();
    void cmdSwitch_Click();
    void Timer1_Timer();
    const QList<NetworkEntry>& networkEntries() const { return m_networkEntries; }
    // Tests start stand-in programs through a starter of their own.
    void setProgramStarter(ProgramStarter starter) { m_starter = std::move(starter); }

    // The settings pane.
    void LoadUserSettings();
    bool SaveUserSettings(const QString& userDir);
    void SetSettingsEnabled(bool enabled);
    void cmdSave_Click();
    void cmdSelect_Click(int index);
    void cmdSaveGroup_Click();
    // The settings wizard over the pane's settings (cmdSelect(13)).
    void ShowSettingsWizard();
    // The settings the pane holds (what a save writes).
    const UserSettings& shownSettings() const { return m_settings; }

    void cmdClose_Click();
    void SSIndexTab1_Click();

    // The tools: notes, guide and disk operations (frmCenterTools.cpp).
    void cmdNotes_Click();
    void cmdReview_Click();
    void cmdNetKalimbo_Click();
    void cmdArchive_Click();
    void cmdCreateDisk_Click();
    void cmdProgUp_Click();
    void cmdSearch_Click();
    // cmdLaunch(1): the customisation disk.
    void DistributeCustomization();
    // Shows the notes window on NotesFilePath as a file of the given kind; a window that shows
    // that file already is raised.
    // Shows the notes file NotesFilePath; file, when given, is that file opened in its folder, read
    // through that folder (a user's log: the folder as the reading rule judged it).
    void ShowNotesWindow(NotesKind kind, std::shared_ptr<const qv::WritePlace> file = {});
    frmAlert* notesWindow() const;
    // Opens the administrator's guide; tests replace it.
    DocumentOpener openDocument = desktopOpener();

    // Controls.
    QTabWidget* SSIndexTab1 = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdDatabase = nullptr;
    QLabel* lblDatabase = nullptr;
    QWidget* panelSwitch = nullptr;
    QListWidget* listSwitch = nullptr;
    QPushButton* cmdSwitch = nullptr;
    QPushButton* cmdSClose = nullptr;

    // Tools tab.
    QGroupBox* SSFrame1 = nullptr; // system upgrade
    QGroupBox* SSFrame6 = nullptr; // archive
    QGroupBox* SSFrame3 = nullptr; // customisation
    QGroupBox* SSFrame2 = nullptr; // administrator's guide
    QGroupBox* fraNotes = nullptr;
    QPushButton* cmdProgUp = nullptr;
    QPushButton* cmdCreateDisk = nullptr;
    QPushButton* cmdArchive = nullptr;
    QPushButton* cmdNetKalimbo = nullptr;
    QPushButton* cmdNotes = nullptr;
    QPushButton* cmdReview = nullptr;
    std::array<QPushButton*, 4> cmdLaunch{};
    std::array<QLabel*, 11> Label1{}; // descriptions: 0 builder, 4 analysis, 7 customisation, 10 guide

    // Users tab.
    QTableView* spreadUsers = nullptr;
    QLabel* Data1Caption = nullptr;
    QLabel* lblLastName = nullptr;
    QLabel* lblFirstName = nullptr;
    QLabel* lblMiddle = nullptr;
    QLabel* lblSubDir = nullptr;
    QLabel* lblUserId = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdExportUsers = nullptr;
    RosterModel* Data1 = nullptr;

    // Groups tab.
    QTableView* spread1 = nullptr;
    QTableView* spread2 = nullptr;
    AllUsersModel* Data2 = nullptr;
    QLabel* lblLast2 = nullptr;
    QLabel* lblFirst2 = nullptr;
    QLabel* lblMiddle2 = nullptr;
    QLabel* lblId2 = nullptr;
    QLabel* lblSubDir2 = nullptr;
    QLabel* pnlFile4 = nullptr;                // the open group file
    std::array<QPushButton*, 5> cmdWorkShop{}; // 0 Close, 2 New, 4 Open
    std::array<QPushButton*, 4> cmdAddRemove{};

    // User's settings tab.
    QLabel* lblUser = nullptr;
    QLabel* lblNoSettings = nullptr; // why the pane shows no settings, when it shows none
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdSaveGroup = nullptr;
    std::array<QPushButton*, 14> cmdSelect{}; // 12 stretch pack, 13 settings wizard
    QLabel* lblTitle6 = nullptr;
    QLabel* pnlFile6 = nullptr; // the chosen stretch pack
    std::array<QLabel*, 3> lblColor{};
    std::array<QComboBox*, 3> comboColor{};
    std::array<QCheckBox*, CheckBoxCount> checks{}; // by CheckBox
    std::array<QRadioButton*, MandatoryLevels> optMandatoryYes{};
    std::array<QRadioButton*, MandatoryLevels> optMandatoryNo{};
    std::array<QSlider*, SliderCount> hscrollKeyboard{};
    std::array<QLabel*, SliderCount> lblKeyboard{};
    std::array<QLabel*, 35> pnlKeyboard{}; // captions: 16, 17, 34 and the rows 18 to 25
    QLineEdit* txtEntry4 = nullptr;

    // Launch tab.
    QGroupBox* Frame3D4 = nullptr; // analysis program
    QGroupBox* cmdExtra = nullptr; // builder
    QGroupBox* fraVerifier = nullptr;
    QLabel* lblVerifier = nullptr;

    // About tab.
    QLabel* lblAlpha = nullptr;
    std::array<QLabel*, 2> Label3{}; // 0 rights notice, 1 "Welcome!"

    qv::ListModel* Data3 = nullptr;  // the members of the open group file
    QTimer* Timer1 = nullptr;        // the restore poll

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildToolsTab();
    QWidget* buildUsersTab();
    QWidget* buildGroupsTab();
    QWidget* buildSettingsTab();
    QWidget* buildLaunchTab();
    QWidget* buildAboutTab();
    void connectSettingsPane();

    // Groups, import and export, launching (frmCenterGroups.cpp, frmCenterUsers.cpp,
    // frmCenterLaunch.cpp).
    void connectUserTransfer();
    void connectGroupPane();
    void connectLaunchPanel(const LaunchAvailability& available);
    void CreateGroupFile();
    void OpenGroupFile();
    void CloseGroupFile();
    void showOpenGroup();
    // After a button of the pane found its group file replaced or removed: the file as stored
    // now, or the closed pane.
    void showGroupAgain(qv::PaneFile file);
    void refreshMemberList();
    void moveAllUsersRow(int row);
    qv::UserRecord shownAllUsersRow() const;
    void commitRosterEdit();
    // Reads the roster again after a write found its row changed on another workstation, keeping
    // the current slot (by its user folder) current.
    void reloadRoster();
    // Reads the all-users list again after the roster was (rosterRead: whether it could be), and
    // says once why either could not be read: a damaged user database leaves them empty, never
    // without a word.
    void requeryUserLists(bool rosterRead);
    // Asks whether to save the settings pane's unsaved changes (Yes saves) and clears the mark.
    void offerToSaveSettings(const QString& userName);
    // Writes pending edits, closes the group file and the window; false when a window with
    // unsaved work kept the console open.
    bool endConsole();

    qv::Status bindData();
    void positionLastUser();
    void showCurrentUserLabels();
    // The current user's name in the window title, the roster's caption and the settings heading.
    void showCurrentUserName();
    void showAllUsersLabels();
    void showSettings(const UserSettings& settings);
    void showSlider(int slider, const QString& stored);
    void mark();
    void setLanguageTexts();
    void connectToolCommands();
    void ShowDiskOp(int mode);
    int askDiskScope(const QString& english);

    Corvanta1& m_module;
    frmSignOn* m_splash = nullptr;
    bool m_loadingMainWindow = false;
    // The group pane's file and member list, the network list, the launcher and the restore poll.
    qv::GroupPane m_groupPane;
    std::unique_ptr<qv::ListModel> m_memberList; // Data3
    QList<NetworkEntry> m_networkEntries;
    ProgramStarter m_starter = detachedStarter();
    std::unique_ptr<RestoreWatch> m_restoreWatch;
    std::unique_ptr<qv::SingleInstance> m_instance; // the one console of this desktop user
    std::optional<qv::UserDatabase> m_userDb;       // Data1Db and Data2Db: one connection
    UserSettings m_settings;
    // The folder m_settings were read from: a save of them goes only there.
    std::optional<qv::FileIdentity> m_settingsFolder;
    std::array<QButtonGroup*, MandatoryLevels> m_levelGroups{};
    QPointer<frmAlert> m_notesWindow;
};

} // namespace corvanta
