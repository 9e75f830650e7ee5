/*
 * Runs the verifier's main window. At start-up it takes the single-instance lock, reads the
 * network set-up, the user database, the language and the saved settings, and then lists each
 * criteria tab's log days. View and Print turn the controls into a ReportRequest and build the
 * report into the one shared grid; the all-users report is checked on a worker thread.
 * SetUpInProgress keeps the status window up and stops LASTUSER writes while a user session is set
 * up. m_loaded makes the closing steps run once, and m_running keeps the window open while the
 * worker runs.
 */
#include "frmPellaxis.h"

#include "common/Dates.h"
#include "common/files/FileReplacement.h"
#include "common/HourEntries.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/files/Paths.h"
#include "common/Programs.h"
#include "common/ProgressThrottle.h"
#include "common/RestoreMarker.h"
#include "common/files/UserFolders.h"
#include "common/UserList.h"
#include "common/report/GridPrinter.h"
#include "common/report/GridView.h"
#include "common/report/ReportGrid.h"
#include "common/ui/DisabledWhileInScope.h"
#include "common/ui/ListMoves.h"
#include "common/ui/RunOnce.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/frmDiskOp.h"
#include "common/ui/frmMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

// Tab indexes of tabViewer. Tabs 0 and 1 are the criteria tabs and share their index with cmdView,
// cmdPrint, m_logPlace and m_logFolder; ReportTab also indexes the finished report's own buttons.
constexpr int ReportTab = 2;
constexpr int UserTab = 3;

// A day list item keeps the name of the log file it was listed from.
constexpr int LogFileNameRole = Qt::UserRole;

// The design size of the window in twips (1/1440 inch).
constexpr int DesignWidthTwips = 9615;
constexpr int DesignHeightTwips = 6660;

// Rounds to the nearest pixel: 9615 twips at 96 dpi is 9615*96/1440 = 641 pixels, and 6660 twips
// is 444 pixels.
int twipsToPixels(int twips, double dpi)
{
    return int(twips * dpi / 1440.0 + 0.5);
}

void scrollToTop(QListWidget* list, int row)
{
    // A row outside the list gives no item and leaves the list as it is.
    if (QListWidgetItem* item = list->item(row))
        list->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// TopIndex: the lists scroll by whole items.
int topRow(const QListWidget* list)
{
    return list->verticalScrollBar()->value();
}

} // namespace

// The window owns the user list and the grid as Qt children; every control is built before any
// signal is connected.
frmPellaxis::frmPellaxis(const qv::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_users(new qv::UserList(this)), m_grid(new qv::ReportGrid(this))
{
    buildControls();
    connectControls();
}

frmPellaxis::~frmPellaxis()
{
    // The busy message is hidden whatever state the window ends in.
    qv::HideBusyMessage(false);
}

int frmPellaxis::message(qv::PromptKind kind, const QString& text)
{
    return m_context.prompter->message(kind, windowTitle(), text);
}

void frmPellaxis::connectControls()
{
    // Each array index is bound into its lambda, so one handler serves every tab's button of that
    // kind.
    for (int i = 0; i < 3; ++i) {
        connect(cmdView[i], &QPushButton::clicked, this, [this, i] { cmdView_Click(i); });
        connect(cmdPrint[i], &QPushButton::clicked, this, [this, i] { cmdPrint_Click(i); });
    }
    for (int i = 0; i < 4; ++i) {
        connect(cmdCancel[i], &QPushButton::clicked, this, [this, i] { cmdCancel_Click(i); });
        connect(cmdAddRemove[i], &QPushButton::clicked, this, [this, i] { cmdAddRemove_Click(i); });
    }
    for (int i = 0; i < 2; ++i)
        connect(cmdSelLoc[i], &QPushButton::clicked, this, [this, i] { cmdSelLoc_Click(i); });
    for (int i = 0; i < 3; ++i) {
        connect(listLogs[i], &QListWidget::itemDoubleClicked, this, [this, i] { listLogs_DblClick(i); });
        // The filter sees key presses from all three day lists; only Delete in the third list acts
        // on them (see listLogs_KeyDown).
        listLogs[i]->installEventFilter(this);
    }
    connect(tabViewer, &QTabWidget::currentChanged, this, &frmPellaxis::tabViewer_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &frmPellaxis::cmdSearch_Click);
    connect(cmdChgUser, &QPushButton::clicked, this, &frmPellaxis::cmdChgUser_Click);
    // A move in the user list first refreshes the labels and the grid row, then stores the user as
    // LASTUSER unless a set-up is running.
    connect(m_users, &qv::UserList::Reposition, this, [this] {
        showUserRow();
        Data1_Reposition();
    });
    // Picking a grid row moves the user list, which signals Reposition back; showUserRow sets the
    // grid index only when it differs, so the two do not loop.
    connect(Data1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_users->setCurrentRow(current.row());
            });
}

// ---------------------------------------------------------------- start-up

frmPellaxis::LoadResult frmPellaxis::Form_Load(const qv::RuntimeFolder& runtimeFolder)
{
    // A second verifier ends at once, before anything is read or shown.
    auto running = qv::runOnce(runtimeFolder, qv::VerifierInstanceLock, ProgramTitle, *m_context.prompter);
    // A runOnce failure ends the load; an empty value ends it as HandedOver, with nothing read.
    if (!running)
        return LoadResult::Failed;
    if (!running.value())
        return LoadResult::HandedOver;
    // The window keeps the instance lock for its lifetime. SetUpInProgress keeps the status window
    // up across the start-up steps until the first session has been set up.
    m_instance = std::move(running.value());
    SetUpInProgress = true;

    const auto setup = readNetworkSetup(m_context.programDir);
    if (!setup) {
        startUpFailure(setup.error());
        return LoadResult::Failed;
    }
    m_network = *setup;
    // Saves of an earlier run that was killed leave their temporary files behind.
    qv::removeStaleTemporaryFiles(
        qv::siteWriteFolders(m_context.programDir, m_network.IniDir, m_network.NetDir));

    if (m_network.NetworkMode) {
        // Always NETDIR's user database, read-only; one in the working folder is never opened.
        const QString master = qv::resolvePath(m_network.netFolder() + qv::MasterDbFileName);
        if (const qv::Status loaded = m_users->load(master); !loaded) {
            // The message names NETDIR, leaves a blank line, and then gives the database's own
            // error.
            startUpFailure(networkFailureMessage(m_network.NetDir) + QChar(13) + QChar(13) + loaded.error());
            return LoadResult::Failed;
        }
        showUserRow();
    } else {
        // Stand-alone mode: the user step is hidden and the user tab becomes an About tab.
        frameStep[6]->setVisible(false);
        tabViewer->setTabText(UserTab, u"About"_s);
        lblAbout->setText(ProgramTitle + u" v2.1"_s + QChar(u'\n') + statusTitleLine(m_context.now().date()));
        lblAbout->setVisible(true);
        // The all-users report needs the user database.
        optStyle[1]->setEnabled(false);
        frameStep[1]->setEnabled(false);
    }

    // The window is sized, placed and translated before show, so it first appears at its final
    // size and in its language.
    placeWindow();
    applyLanguage();

    show();
    QString status = loadingSettingsText(m_language);
    ShowStatusWindow(status);

    // In network mode LASTUSER picks the starting user; a value that cannot be read is reported,
    // and start-up goes on with the first row.
    if (m_network.NetworkMode) {
        // The last user, compared as a value; no match leaves the first row.
        if (const qv::Expected<QString> lastUser = readLastUser(m_network.qvnetIniPath()); !lastUser)
            message(qv::PromptKind::Exclamation, qv::lastUserUnreadText(lastUser.error()));
        else if (const auto row = m_users->rowOfSubDir(*lastUser))
            m_users->setCurrentRow(*row);
    }
    // m_loaded is set only after the session is set up, so a close before this point skips the
    // marker and the settings write.
    SetUpUserSession();
    m_loaded = true;

    // Without usable check values no report can be built; say so once, now.
    if (const auto key = LoadLogCheckKey(m_network.IniDir); !key)
        message(qv::PromptKind::Exclamation, key.error());
    return LoadResult::Ready;
}

void frmPellaxis::startUpFailure(const QString& text)
{
    // Cleared first; otherwise HideStatusWindow would return without hiding anything.
    SetUpInProgress = false;
    HideStatusWindow();
    m_context.prompter->message(qv::PromptKind::Critical, ProgramTitle, text, qv::PromptButtons::Ok);
    // The console minimised itself when it started the verifier: let it come back.
    qv::writeRestoreMarker(m_context.programDir);
    hide();
}

void frmPellaxis::placeWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen 96 dpi is assumed, and the window gets its design size with no
    // placement.
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const QSize design(twipsToPixels(DesignWidthTwips, dpi), twipsToPixels(DesignHeightTwips, dpi));
    setMinimumSize(design);
    if (screen) {
        const QRect available = screen->availableGeometry();
        // The size hint is raised to the design size, then capped at the available area, and the
        // window is centred in that area.
        resize(sizeHint().expandedTo(design).boundedTo(available.size()));
        move(available.center() - QPoint(width() / 2, height() / 2));
    } else {
        resize(design);
    }
}

void frmPellaxis::applyLanguage()
{
    // When the language file cannot be used, its warning is shown and the window carries on in
    // English.
    const LanguageChoice choice = loadVerifierLanguage(m_context.programDir, m_network.qvnetIniPath());
    m_language = choice.language;
    if (!choice.warning.isEmpty())
        message(qv::PromptKind::Exclamation, choice.warning);
    qv::TranslateForm(this, m_language);
    // In English the window keeps its own title and tab texts.
    if (!m_language.active())
        return;
    setWindowTitle(m_language.title + u" v2.1"_s);
    // Translation sets the controls' type to normal; the step headings stay bold.
    for (QWidget* heading :
         std::initializer_list<QWidget*>{Label5[3], Label5[4], Label5[5], Label5[10], Label5[12], Label5[13],
                                         Label5[15], frameStep[2], frameStep[4]}) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }
    // The tab texts are language texts 4, 26, 38 and 37 in tab order, each with the tab's current
    // text passed as the English wording.
    const int numbers[] = {4, 26, 38, 37};
    for (int tab = 0; tab < 4; ++tab)
        tabViewer->setTabText(tab, m_language.text(numbers[tab], tabViewer->tabText(tab)));
}

// ---------------------------------------------------------------- user set-up

void frmPellaxis::showUserRow()
{
    // With no current user every label is cleared.
    const std::optional<qv::UserRecord> user = m_users->currentUser();
    lblFirstName->setText(user ? user->firstName : QString());
    lblMiddle->setText(user ? user->middleInit : QString());
    lblLastName->setText(user ? user->lastName : QString());
    lblSubDir->setText(user ? user->subDir : QString());
    lblUser->setText(user ? qv::UserList::displayName(*user) : QString());
    const int row = m_users->currentRow();
    // The grid row is set only when it differs, which keeps the currentRowChanged handler from
    // setting the same row again.
    if (row >= 0 && Data1->currentIndex().row() != row)
        Data1->setCurrentIndex(m_users->index(row, 0));
}

void frmPellaxis::SetUpUserSession()
{
    // Set here as well because cmdChgUser_Click calls this method outside Form_Load.
    SetUpInProgress = true;
    const qv::Expected<QString> company = readCurrentCompany(m_network.qvnetIniPath());
    if (!company)
        message(qv::PromptKind::Exclamation,
                company.error() + QString(2, QChar(13)) + u"The reports name no company."_s);
    // When the read fails the company is empty, and the reports name none.
    CurrentCompany = company ? *company : QString();
    QStringList notes;
    if (m_network.NetworkMode) {
        const std::optional<qv::UserRecord> user = m_users->currentUser();
        CurrentUserName = user ? qv::UserList::displayName(*user) : QString();
        // The folder comes from the label that showUserRow filled, so the current user must
        // already be shown.
        const QString subDir = lblSubDir->text().trimmed();
        // Only a user folder of the form QVnnnnnn.DIR leads to a folder, and only to the user's own.
        if (!subDir.isEmpty() && !qv::isValidSubDir(subDir))
            notes << u"The user folder \""_s + subDir +
                         u"\" is not of the form QVnnnnnn.DIR, so no logs are listed for this user."_s;
        // Both tabs get the current user's folder, which replaces any folder chosen by hand for
        // the user before.
        m_logPlace = {LogPlace::ofUser(m_network.netFolder(), subDir),
                      LogPlace::ofUser(m_network.netFolder(), subDir)};
        setWindowTitle(ProgramTitle + u" - "_s + CurrentUserName);
    }
    QString status = loadingSettingsText(m_language);
    ShowStatusWindow(status);
    // A folder both tabs read is listed once.
    const LogList detailDays = LoadLogList(m_logPlace[0], m_language);
    // The second list reuses the first when both places are equal, as they are in network mode
    // just after the line above.
    const std::array<LogList, 2> days{
        detailDays, m_logPlace[1] == m_logPlace[0] ? detailDays : LoadLogList(m_logPlace[1], m_language)};
    // Only the detail tab's refusal and passed-over names become notes in the empty report.
    if (!detailDays.refusal.isEmpty())
        notes << detailDays.refusal;
    notes << detailDays.passedOver;
    // A report of the user before is gone before the settings choose the tab.
    showPlaceholder(notes);

    // Every list is emptied first; otherwise a second session would append to the hour and day
    // lists.
    for (QListWidget* list : {listTimeRange[0], listTimeRange[1], listLogs[0], listLogs[1], listLogs[2]})
        list->clear();
    fillHourLists();
    // Settings are read after the hour lists are filled, so stored positions can be checked
    // against their counts. They are read while m_reportShown is false, so a stored report tab
    // opens tab 0.
    ReadSettings();
    for (int i = 0; i < 2; ++i) {
        m_logFolder[i] = days[i].folder;
        pnlLocation[i]->setText(m_logFolder[i]);
        fillDayList(i, days[i]);
    }

    // Cleared before HideStatusWindow, which does nothing while a set-up runs.
    SetUpInProgress = false;
    HideStatusWindow();
    UpdateButtonStates();
}

void frmPellaxis::fillHourLists()
{
    listTimeRange[0]->addItems(fromHourEntries(qv::MediumTimeName));
    listTimeRange[1]->addItems(toHourEntries(qv::MediumTimeName));
    // The hour lists show eight hours at a time, as designed, so that the working day's hours
    // can be the top items.
    for (QListWidget* hours : listTimeRange)
        hours->setFixedHeight(hours->sizeHintForRow(0) * 8 + 2 * hours->frameWidth());
    // Row 9 of the From list is hour 9 and row 17 of the To list is hour 17, matching the
    // request's default hours.
    listTimeRange[0]->setCurrentRow(FromListSelected);
    listTimeRange[1]->setCurrentRow(ToListSelected);
    scrollToTop(listTimeRange[0], FromListTop);
    scrollToTop(listTimeRange[1], ToListTop);
}

void frmPellaxis::fillDayList(int index, const LogList& list)
{
    QListWidget* days = listLogs[index];
    days->clear();
    for (const DayEntry& entry : list.entries) {
        auto* item = new QListWidgetItem(entry.text, days);
        // The item keeps the log's file name; reportRequest reads it back to open the log, and the
        // shown text is only the label.
        item->setData(LogFileNameRole, entry.fileName);
    }
    // A negative index leaves the list with no current row, so a detail request then carries no
    // day entry.
    if (list.selected >= 0) {
        days->setCurrentRow(list.selected);
        days->scrollToItem(days->item(list.selected));
    }
    // What the list leaves out is named under it, whichever way the folder was chosen.
    const QString passedOver = passedOverText(list);
    txtPassedOver[std::size_t(index)]->setPlainText(passedOver);
    txtPassedOver[std::size_t(index)]->setVisible(!passedOver.isEmpty());
}

void frmPellaxis::showPlaceholder(const QStringList& notes)
{
    // Reset first, so no cell of an earlier report stays in the grid.
    ResetReportGrid(*m_grid);
    qv::ReportGrid::Batch batch(*m_grid);
    m_grid->setText(2, 2, noReportYetText(m_language, m_network.NetworkMode));
    m_grid->setText(2, 4, noReportYetHint(m_language));
    // Notes take column 2 from row 6 on; three notes fill rows 6, 7 and 8.
    for (int i = 0; i < notes.size(); ++i)
        m_grid->setText(2, 6 + i, notes.at(i));
    m_grid->setReadOnly(true);
    // With m_reportShown false, ReadSettings will not open the report tab.
    m_reportShown = false;
}

void frmPellaxis::Data1_Reposition()
{
    // Nothing is written during a set-up or in stand-alone mode, where there is no user row to
    // store.
    if (SetUpInProgress || !m_network.NetworkMode)
        return;
    // Like the profile function, a write that fails is ignored.
    qv::IniFile(m_network.qvnetIniPath()).write(u"MAIN"_s, u"LASTUSER"_s, lblSubDir->text().trimmed());
}

void frmPellaxis::cmdChgUser_Click()
{
    SetUpUserSession();
    // After a user change the window goes back to the first tab.
    tabViewer->setCurrentIndex(0);
}

bool frmPellaxis::searchUsers(const QString& text)
{
    return m_users->selectFirstAtOrAfter(text);
}

void frmPellaxis::cmdSearch_Click()
{
    qv::frmDiskOp dialog(
        m_language, [this](const QString& text) { return searchUsers(text); },
        u"Enter as much of the name as you know:"_s, this);
    dialog.exec();
}

// ---------------------------------------------------------------- status window

void frmPellaxis::ShowStatusWindow(QString& text)
{
    // StatusShown records that the window is up; its title line carries today's year.
    StatusShown = true;
    qv::ShowBusyMessage(text, statusTitleLine(m_context.now().date()));
}

void frmPellaxis::HideStatusWindow()
{
    // During a set-up the status window stays up across several steps; only the call made after
    // SetUpInProgress is cleared closes it.
    if (SetUpInProgress)
        return;
    StatusShown = false;
    qv::HideBusyMessage(false);
}

// ---------------------------------------------------------------- day lists and buttons

void frmPellaxis::cmdAddRemove_Click(int index)
{
    // Index 0 adds the second list's selection to the third list, 1 removes from the third, 2
    // inserts into the third, and 3 clears it; the button states are updated after each.
    switch (index) {
    case 0:
        qv::addSelected(*listLogs[1], *listLogs[2]);
        break;
    case 1:
        qv::removeSelected(*listLogs[2]);
        break;
    case 2:
        qv::insertSelected(*listLogs[1], *listLogs[2]);
        break;
    case 3:
        listLogs[2]->clear();
        break;
    default:
        break;
    }
    UpdateButtonStates();
}

void frmPellaxis::listLogs_DblClick(int index)
{
    // A double click in the second list adds its selection, as button 0 does.
    if (index == 1)
        cmdAddRemove_Click(0);
}

void frmPellaxis::listLogs_KeyDown(int index, int key)
{
    if (index == 2 && key == Qt::Key_Delete)
        cmdAddRemove_Click(1);
}

bool frmPellaxis::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The list's index and the key go to listLogs_KeyDown, where only Delete in the third list
        // removes its selection.
        for (int i = 0; i < 3; ++i)
            if (watched == listLogs[i])
                listLogs_KeyDown(i, static_cast<QKeyEvent*>(event)->key());
    }
    // The key still reaches the list.
    return QWidget::eventFilter(watched, event);
}

void frmPellaxis::UpdateButtonStates()
{
    // The summary's buttons need at least one selected day, and Insert also needs a current row in
    // that list; the detail buttons need at least one listed day.
    const bool selected = listLogs[2]->count() > 0;
    cmdAddRemove[1]->setEnabled(selected);
    cmdAddRemove[2]->setEnabled(selected && listLogs[2]->currentRow() >= 0);
    cmdView[1]->setEnabled(selected);
    cmdPrint[1]->setEnabled(selected);
    const bool days = listLogs[0]->count() > 0;
    cmdView[0]->setEnabled(days);
    cmdPrint[0]->setEnabled(days);
    const int tab = tabViewer->currentIndex();
    // Only the current criteria tab shows its View, Print and Close; on any other tab all of them
    // are hidden.
    for (int i = 0; i < 2; ++i)
        for (QPushButton* button : {cmdView[i], cmdPrint[i], cmdCancel[i]})
            button->setVisible(tab == i);
    // The finished report's Print and Close are shown whenever its tab is current; View never.
    cmdPrint[ReportTab]->setVisible(tab == ReportTab);
    cmdCancel[ReportTab]->setVisible(tab == ReportTab);
}

void frmPellaxis::tabViewer_Click()
{
    const int tab = tabViewer->currentIndex();
    // The report tab is never recorded; any other tab, the user tab included, becomes
    // LastCriteriaTab.
    if (tab != ReportTab)
        LastCriteriaTab = tab;
    UpdateButtonStates();
}

void frmPellaxis::cmdSelLoc_Click(int index)
{
    const QString chosen = m_context.prompter->openFileName(u"Select Log File Location"_s, m_logFolder[index],
                                                            u"Log Files (*.qvl)"_s);
    // A cancelled dialog gives an empty name and changes nothing.
    if (chosen.trimmed().isEmpty())
        return;
    // Each criteria tab keeps its own folder and shows it in its own panel.
    const LogList list = LoadLogListAt(chosen.trimmed(), m_language);
    // From now on this tab reads the folder chosen by hand rather than the user's folder, until
    // the next user set-up.
    m_logPlace[index] = LogPlace::chosenFolder(list.folder);
    m_logFolder[index] = list.folder;
    pnlLocation[index]->setText(list.folder);
    fillDayList(index, list);
    UpdateButtonStates();
}

// ---------------------------------------------------------------- reports

ReportRequest frmPellaxis::reportRequest(int tab) const
{
    ReportRequest request;
    request.tab = tab;
    // The style is read from the option buttons whatever the tab; buildReport takes the all-users
    // path only on tab 1.
    request.style = optStyle[1]->isChecked() ? ReportStyle::AllUsers : ReportStyle::SingleUser;
    request.place = m_logPlace[tab];
    const auto entryOf = [](const QListWidgetItem* day) {
        return DayEntry{day->text(), day->data(LogFileNameRole).toString()};
    };
    // The detail report gets at most one entry, the current day, and none when the list has no
    // current row.
    if (tab == 0) {
        if (const QListWidgetItem* day = listLogs[0]->currentItem())
            request.entries.append(entryOf(day));
    } else {
        // The summary takes every day of the third list in list order, not only the highlighted
        // ones.
        for (int row = 0; row < listLogs[2]->count(); ++row)
            request.entries.append(entryOf(listLogs[2]->item(row)));
    }
    // A list with no current item keeps the default hour, 9 or 17.
    if (const QListWidgetItem* from = listTimeRange[0]->currentItem())
        request.fromHour = qv::hourOfEntry(from->text());
    if (const QListWidgetItem* to = listTimeRange[1]->currentItem())
        request.toHour = qv::hourOfEntry(to->text());
    request.failuresOnly = chkFailuresOnly->isChecked();
    request.dispFailures = chkDispFailures->isChecked();
    request.version = chkVersion->isChecked();
    request.startFromFirst = chkFailureStart->isChecked();
    request.endWithLast = chkFailureEnd->isChecked();
    request.userName = CurrentUserName;
    request.company = CurrentCompany;
    request.iniDir = m_network.IniDir;
    request.netDir = m_network.netFolder();
    request.networkMode = m_network.NetworkMode;
    request.language = m_language;
    request.today = m_context.now().date();
    return request;
}

void frmPellaxis::reportFailed(const QString& error)
{
    HideStatusWindow();
    // The carriage return puts the error on its own line under the heading.
    message(qv::PromptKind::Critical, u"The report could not be built."_s + QChar(13) + error);
}

bool frmPellaxis::buildReport(int tab)
{
    ReportRequest request = reportRequest(tab);
    // Starts as a success, so that either branch below can assign its result.
    qv::Expected<ReportResult> result = ReportResult{};
    {
        // tabViewer is disabled during the build and enabled again when this scope ends, before
        // any failure is shown.
        qv::DisabledWhileInScope disabled(tabViewer);
        if (tab == 1 && request.style == ReportStyle::AllUsers) {
            result = runAllUsers(request);
        } else {
            // These reports run on the window's thread: the pause before a log that is being
            // written is read again keeps the window painting.
            request.rereadPause = [] {
                QEventLoop loop;
                QTimer::singleShot(RereadPause, &loop, &QEventLoop::quit);
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            };
            qv::ProgressThrottle throttle;
            const ReportProgress progress{[this](const QString& text) {
                                              QString shown = text;
                                              ShowStatusWindow(shown);
                                          },
                                          [&throttle](int percent) {
                                              qv::SetWaitProgress(percent);
                                              if (throttle.due())
                                                  QCoreApplication::processEvents();
                                          }};
            result = RunReport(*m_grid, request, progress);
        }
    }
    if (!result) {
        reportFailed(result.error());
        return false;
    }
    // Any failed line or day gives one beep per report.
    if (result->anyFailed)
        QApplication::beep();
    // The report tab's Print is enabled once a report has been built.
    cmdPrint[2]->setEnabled(true);
    m_reportShown = true;
    return true;
}

qv::Expected<ReportResult> frmPellaxis::runAllUsers(const ReportRequest& request)
{
    QString loading = loadingStatusText(m_language);
    ShowStatusWindow(loading);
    const auto job = prepareAllUsersJob(request);
    // The status window is left up; reportFailed in buildReport hides it.
    if (!job)
        return job.status();

    // The check runs on a worker thread; its progress comes back to this thread at most every
    // qv::ProgressIntervalMs, and the window stays responsive behind the status window.
    AllUsersCheck check;
    AllUsersProgress progress;
    qv::ThrottledProgress posted;
    enum
    {
        Checking,
        Percent,
    };
    progress.checking = [this, &posted] {
        posted.post(Checking, [this] {
            QString building = buildingStatusText(m_language);
            ShowStatusWindow(building);
        });
    };
    progress.percent = [&posted](int percent) {
        posted.post(Percent, [percent] { qv::SetWaitProgress(percent); });
    };
    // The job is copied into the thread's lambda. check is captured by reference, written only by
    // the worker, and read after wait.
    const AllUsersJob prepared = *job;
    QThread* worker =
        QThread::create([&check, prepared, progress] { check = CheckAllUsers(prepared, progress); });
    // The local loop keeps the window painting and ends on the thread's finished signal; wait then
    // makes sure the thread is done before it is deleted and check is read.
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // While m_running is set, closeEvent refuses to close, because the worker writes into this
    // frame's locals.
    m_running = true;
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    m_running = false;
    // The grid is filled here, on the window's thread.
    return finishAllUsersReport(*m_grid, request, check);
}

bool frmPellaxis::cmdView_Click(int index)
{
    // The report tab has no View of its own.
    if (index == ReportTab)
        return false;
    if (index == 0) {
        const QListWidgetItem* from = listTimeRange[0]->currentItem();
        const QListWidgetItem* to = listTimeRange[1]->currentItem();
        // An hour list with no current item passes an empty entry to the check.
        if (const std::optional<QString> problem =
                hourRangeProblem(from ? from->text() : QString(), to ? to->text() : QString(), m_language)) {
            message(qv::PromptKind::Critical, *problem);
            return false;
        }
    }
    if (!buildReport(index))
        return false;
    tabViewer->setCurrentIndex(ReportTab);
    // Events are processed so the report tab is laid out before its view is scrolled back to the
    // top.
    QCoreApplication::processEvents();
    // The report opens at its top, title and status line in view, wherever the active cell
    // brought the view while the report tab was hidden.
    spreadViewer->verticalScrollBar()->setValue(0);
    spreadViewer->horizontalScrollBar()->setValue(0);
    spreadViewer->raise();
    // The status window stays up until the report is in view.
    HideStatusWindow();
    return true;
}

bool frmPellaxis::cmdPrint_Click(int index)
{
    // Only a criteria tab needs the check values; the report tab prints the grid as it stands.
    if (index != ReportTab) {
        // Without check values nothing is built, so the printer is not asked for.
        if (const auto key = LoadLogCheckKey(m_network.IniDir); !key) {
            reportFailed(key.error());
            return false;
        }
    }
    QPrinter printer;
    printer.setDocName(u"Dalvento Log File"_s);
    printer.setColorMode(QPrinter::Color);
    if (!m_context.prompter->choosePrinter(
            printer,
            {.pageRange = false,
             .selection = false,
             .pdfFile = qv::proposedPdfPath(QString(), m_network.netFolder())},
            qv::printTargetCheck(siteDatabases(m_network), qv::PromptKind::Exclamation, windowTitle())))
        return false;
    QCoreApplication::processEvents();
    // The report is built only after a printer is chosen, so cancelling the dialog builds nothing.
    if (index != ReportTab) {
        if (!buildReport(index))
            return false;
        HideStatusWindow();
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    qv::PrintOptions options;
    options.jobName = u"Dalvento Log File"_s;
    options.abortText = u"Click Cancel to Abort"_s;
    options.topMargin = qv::PrintOptions::OneInch;
    options.bottomMargin = qv::PrintOptions::OneInch;
    options.colour = true;
    const qv::Status printed = qv::printGrid(*m_grid, printer, options, this);
    QGuiApplication::restoreOverrideCursor();
    if (!printed) {
        // A cancel ends the print without a message; any other error is shown.
        if (printed.error() != u"Printing was cancelled"_s)
            message(qv::PromptKind::Critical,
                    u"The report could not be printed."_s + QChar(13) + printed.error());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- settings

VerifierSettings frmPellaxis::currentSettings() const
{
    VerifierSettings settings;
    // Only the detail tab's folder is stored as the log folder.
    settings.logFolder = m_logFolder[0];
    settings.from = {topRow(listTimeRange[0]), listTimeRange[0]->currentRow()};
    settings.to = {topRow(listTimeRange[1]), listTimeRange[1]->currentRow()};
    // Selected days are stored by their shown text, not by file name, and ReadSettings skips them
    // anyway.
    for (int row = 0; row < listLogs[2]->count(); ++row)
        settings.selectedDays.append(listLogs[2]->item(row)->text());
    for (int i = 0; i < 3; ++i)
        settings.dayLists[i] = {topRow(listLogs[i]), listLogs[i]->currentRow()};
    settings.lastCriteriaTab = LastCriteriaTab;
    return settings;
}

void frmPellaxis::ReadSettings()
{
    const RestoredSettings restored = vexlor::ReadSettings(m_context.programDir + SettingsFileName);
    if (!restored.unread.isEmpty())
        message(qv::PromptKind::Exclamation, restored.unread);
    const auto restore = [](QListWidget* list, const std::optional<int>& top,
                            const std::optional<int>& selected) {
        // A value outside the list is skipped.
        if (top && *top >= 0 && *top < list->count())
            scrollToTop(list, *top);
        // A stored selection of 30 in the From list's 24 rows is skipped, and row 9 stays current.
        if (selected && *selected >= 0 && *selected < list->count())
            list->setCurrentRow(*selected);
    };
    restore(listTimeRange[0], restored.fromTop, restored.fromSelected);
    restore(listTimeRange[1], restored.toTop, restored.toSelected);
    // The day lists are filled from the current folders by the set-up itself.
    if (restored.lastCriteriaTab && *restored.lastCriteriaTab >= 0 &&
        *restored.lastCriteriaTab < tabViewer->count()) {
        // The finished-report tab without a report to show opens the first tab instead.
        const bool empty = *restored.lastCriteriaTab == ReportTab && !m_reportShown;
        tabViewer->setCurrentIndex(empty ? 0 : *restored.lastCriteriaTab);
    }
}

void frmPellaxis::WriteSettings()
{
    const QString path = m_context.programDir + SettingsFileName;
    // A failed write is reported but does not stop the close.
    if (const qv::Status written = vexlor::WriteSettings(path, currentSettings()); !written)
        message(qv::PromptKind::Exclamation, u"The verifier's settings were not saved: "_s + written.error());
}

// ---------------------------------------------------------------- closing

void frmPellaxis::cmdCancel_Click(int)
{
    // Every Close button closes the window; the index is not used.
    close();
}

void frmPellaxis::Form_QueryUnload()
{
    // The console notices the marker and restores its own window.
    qv::writeRestoreMarker(m_context.programDir);
    QCoreApplication::processEvents();
}

void frmPellaxis::Form_Unload()
{
    WriteSettings();
    // The file dialog may have changed the working folder.
    QDir::setCurrent(m_context.programDir);
}

void frmPellaxis::closeEvent(QCloseEvent* event)
{
    // The all-users check finishes first; its status window shows how far it is.
    if (m_running) {
        // Ignoring the close keeps runAllUsers' frame, and the locals the worker writes into,
        // alive until the worker finishes.
        event->ignore();
        return;
    }
    if (m_loaded) {
        // Cleared before the unload steps, so a second close event does not write the marker and
        // the settings again.
        m_loaded = false;
        Form_QueryUnload();
        Form_Unload();
    }
    event->accept();
}

} // namespace vexlor
