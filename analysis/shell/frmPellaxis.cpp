/*
 * Main analysis window. It starts the program through Form_Load, keeps the current user in step
 * across the user grids, the labels and QVNET.INI, moves entries between paired lists, and turns
 * the chosen tab and page into a report built by a generator that AnalysisServices supplies.
 * Reports land on the viewer tab, where SetGraph switches between grid and chart; cmdPrint_Click
 * and cmdExport_Click write a report out, building it first when another tab is current.
 * ProgramState is shared with frmOptions and the generators, and m_state.Build marks a running
 * build, which cmdView_Click, cmdPrint_Click, cmdExport_Click, cmdCancel_Click and
 * Form_QueryUnload check first. Closing goes through Form_QueryUnload, which hands over to the
 * manager when there is one and ends the program otherwise.
 */
#include "frmPellaxis.h"

#include "BusyMessage.h"
#include "DefinitionGrids.h"
#include "ExportName.h"
#include "FilterChoices.h"
#include "HourLists.h"
#include "StartUp.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/files/Paths.h"
#include "common/files/FolderWalk.h"
#include "common/Programs.h"
#include "common/Strings.h"
#include "common/RestoreMarker.h"
#include "common/report/GraphPrinter.h"
#include "common/report/GraphView.h"
#include "common/report/GridExport.h"
#include "common/report/GridPrinter.h"
#include "common/report/GridView.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/ui/DisabledWhileInScope.h"
#include "common/ui/RunOnce.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/frmMessage.h"
#include "frmDiskOp.h"
#include "frmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// A batch export is written without a dialog into the network folder: never through a link
// planted at its name, and over an earlier export only.
qv::Status batchExportMayWrite(const QString& analysis, const QString& path)
{
    // A link at the export name ends the check with its own message naming the analysis; otherwise
    // exportMayReplace decides whether an existing file may be replaced.
    if (QFileInfo(qv::resolvePath(qv::localPath(path))).isSymLink())
        return qv::Status::failure(u"The analysis \""_s + analysis.trimmed() + u"\" cannot be exported: "_s +
                                   QDir::toNativeSeparators(path) +
                                   u" is a link, and nothing is written through it."_s);
    return exportMayReplace(path);
}

// Index of the viewer tab in tabViewer; tabs 0 to 3 are the analysis pages tabDetail, tabSummary,
// tabGroup and tabCustom, in that order.
constexpr int ViewerTab = 4;

void setPanelColour(QFrame* panel, const QColor& colour)
{
    // Only the Window role of the panel's palette changes; every other role keeps its colour.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
}

} // namespace

// m_endProgram defaults to quitting the Qt application, and endWithoutManager calls it as its last
// step.
frmPellaxis::frmPellaxis(const qv::AppContext& context, ProgramState& state, AnalysisServices& services,
                         QWidget* parent)
    : QWidget(parent), m_context(context), m_state(state), m_services(services), m_users(new UserList(this)),
      m_viewerGrid(new qv::ReportGrid(this)), m_viewerGraph(new qv::ReportGraph(this)),
      m_endProgram([] { QCoreApplication::quit(); })
{
    // Controls are built before connectControls, which wires signals to the widgets built here.
    buildControls();
    m_options = new frmOptions(m_state, *m_context.prompter, this);
    m_options->setWindowFlag(Qt::Window);
    connectControls();
    m_definitionGrids = new DefinitionGrids(*this);
}

frmPellaxis::~frmPellaxis() = default;

int frmPellaxis::message(qv::PromptKind kind, const QString& text, qv::PromptButtons buttons)
{
    // Every message is titled with ProgramTitle; the return value is the prompter's answer for the
    // given buttons.
    return m_context.prompter->message(kind, ProgramTitle, text, buttons);
}

void frmPellaxis::ShowBusyMessage(QString& text)
{
    pellaxis::ShowBusyMessage(m_state, text);
}

void frmPellaxis::connectControls()
{
    connect(cmdOptions, &QPushButton::clicked, this, &frmPellaxis::cmdOptions_Click);
    connect(cmdView[0], &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdPrint[0], &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExport[0], &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdGroups[0], &QPushButton::clicked, this, &frmPellaxis::cmdGroups_Click);
    connect(cmdCancel[0], &QPushButton::clicked, this, &frmPellaxis::cmdCancel_Click);

    // Each add/remove button passes its index, which pairMove turns into a list pair and a kind of
    // move.
    for (int i = 0; i < int(cmdAddRemove.size()); ++i)
        connect(cmdAddRemove[i], &QPushButton::clicked, this, [this, i] { cmdAddRemove_Click(i); });
    for (int i = 0; i < 2; ++i) {
        connect(cmdSelectAll[i], &QPushButton::clicked, this, [this, i] { cmdSelectAll_Click(i); });
        connect(cmdClearAll[i], &QPushButton::clicked, this, [this, i] { cmdClearAll_Click(i); });
    }
    // Each watched list carries its array and index as properties, which eventFilter reads back; a
    // list without listIndex gets no key handling there.
    const auto watchList = [this](QListWidget* list, ListArray lists, int index) {
        list->setProperty("listArray", int(lists));
        list->setProperty("listIndex", index);
        list->installEventFilter(this);
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, lists, index] { listEvent(lists, index, ListEvent::DoubleClick); });
    };
    for (int i = 0; i < int(listGroup.size()); ++i)
        watchList(listGroup[i], ListArray::Group, i);
    // Only listLogs entries 1 and 2 are watched; other listLogs entries get neither key nor
    // double-click moves.
    for (int i : {1, 2})
        watchList(listLogs[i], ListArray::Logs, i);

    connect(tabViewer, &QTabWidget::currentChanged, this, &frmPellaxis::tabViewer_Click);
    for (QTabWidget* tabs : {tabDetail, tabSummary, tabGroup, tabCustom})
        connect(tabs, &QTabWidget::currentChanged, this, &frmPellaxis::RefreshStepControls);
    // This chksummary is the window's own array, not the one in frmOptions; clicking entries 24 to
    // 29 refreshes the step controls.
    for (int i = 24; i <= 29; ++i)
        connect(chksummary[i], &QCheckBox::clicked, this, &frmPellaxis::chksummary_Click);
    for (QRadioButton* option : optCustDistSort)
        connect(option, &QRadioButton::clicked, this, &frmPellaxis::CleanDiscomfortPage);
    for (int i = 0; i < 2; ++i)
        connect(optCustPaceStyle[i], &QRadioButton::toggled, this,
                [this, i](bool value) { optCustPaceStyle_Click(i, value); });

    // A move in the user list first updates the labels and grids, then stores LASTUSER.
    connect(m_users, &UserList::Reposition, this, [this] {
        showUserRow();
        Data1_Reposition();
    });
    for (int i = 0; i < int(spreadUsers.size()); ++i) {
        QTableView* grid = spreadUsers[i];
        // A grid's current row drives the shared user list, and showUserRow then puts every other
        // grid on the same row.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    if (current.isValid())
                        m_users->setCurrentRow(current.row());
                });
        connect(grid, &QTableView::doubleClicked, this,
                [this, i](const QModelIndex& index) { spreadUsers_DblClick(i, index.row()); });
        connect(cmdChgUser[i], &QPushButton::clicked, this, [this, i] { cmdChgUser_Click(i); });
        connect(cmdSearch[i], &QPushButton::clicked, this, [this, i] { cmdSearch_Click(i); });
    }
}

// ---------------------------------------------------------------- start-up

frmPellaxis::LoadResult frmPellaxis::Form_Load(const qv::RuntimeFolder& runtimeFolder)
{
    // A second instance ends at once, before anything is read.
    auto running = qv::runOnce(runtimeFolder, qv::AnalysisInstanceLock, ProgramTitle, *m_context.prompter);
    // There are three outcomes: an error ends as Failed, an empty value means another instance
    // runs and returns HandedOver, and a held lock is kept in m_instance for the window's life.
    if (!running)
        return LoadResult::Failed;
    if (!running.value())
        return LoadResult::HandedOver;
    m_instance = std::move(running.value());
    const QString& programDir = m_context.programDir;

    // Each failing exit below clears KeepBusyMessage before calling HideBusyMessage.
    m_state.KeepBusyMessage = true;
    // The language is loaded before the first busy text, so that text can come from it.
    applyLanguage();
    QString busy = loadingBusyText(m_state);
    ShowBusyMessage(busy);

    // LoadingUser keeps Data1_Reposition from writing LASTUSER while start-up moves the user list.
    // It is cleared only after the current user has been loaded.
    m_editor.LoadingUser = true;
    m_state.AnalysisFileVersion = 1;
    m_state.LastAnalysisName = {};
    if (const qv::Status folders = readNetworkFolders(m_state, programDir); !folders) {
        m_state.KeepBusyMessage = false;
        pellaxis::HideBusyMessage(m_state);
        message(qv::PromptKind::Critical, folders.error());
        // Every failure returns Failed after writing the restore marker into the program folder.
        qv::writeRestoreMarker(programDir);
        return LoadResult::Failed;
    }

    // The user list: NETDIR's MASTER.MDB, read-only. One in the working folder is never used.
    const QString master = masterDatabasePath(m_state);
    if (const qv::Status loaded = m_users->load(master); !loaded) {
        m_state.KeepBusyMessage = false;
        pellaxis::HideBusyMessage(m_state);
        message(qv::PromptKind::Critical, u"The user database "_s + master +
                                              u" cannot be opened. Pellaxis will now close."_s + QChar(13) +
                                              loaded.error());
        qv::writeRestoreMarker(programDir);
        return LoadResult::Failed;
    }
    showUserRow();

    // A failure naming what stands at the history database's name ends start-up. A plain absence
    // hands over to the builder and returns HandedOver only when the builder started.
    if (const qv::Expected<bool> history = historyDatabaseExists(m_state); !history || !*history) {
        m_state.KeepBusyMessage = false;
        pellaxis::HideBusyMessage(m_state);
        if (!history) {
            message(qv::PromptKind::Critical, history.error());
            qv::writeRestoreMarker(programDir);
            return LoadResult::Failed;
        }
        return handOverToBuilder(m_context, m_state.NetDir) ? LoadResult::HandedOver : LoadResult::Failed;
    }
    busy = connectingBusyText(m_state);
    ShowBusyMessage(busy);
    // The preview folder; a failure here only shows later, when a preview is saved.
    qv::makeFolders(m_state.netFolder() + u"Samples"_s);

    busy = ergonomicDataBusyText(m_state);
    ShowBusyMessage(busy);
    const qv::Expected<QString> company = readReportCompany(m_state);
    if (!company)
        message(qv::PromptKind::Exclamation,
                company.error() + QChar(13) + QChar(13) + u"The reports name no company."_s);
    // An unreadable QVNET.INI leaves ReportCompany empty after its warning. The company fills the
    // graph's bottom title only when that box is still empty.
    m_state.ReportCompany = company ? *company : QString();
    if (m_options->txtFootNote->text().isEmpty())
        m_options->txtFootNote->setText(m_state.ReportCompany);

    // Design size (9615 x 6660 twips) at the least, as much as the layout needs, centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size();
        // The layout's size hint is grown to at least 1000 by 720, then cut to the screen's free
        // area. Example: a hint of 900 by 650 on a 1366 by 700 area gives 1000 by 700.
        const QSize wanted = sizeHint().expandedTo(QSize(1000, 720)).boundedTo(available);
        resize(wanted);
        // The top-left corner goes half the window's size up and left of the free area's centre.
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }

    QStringList logosRefused;
    m_state.DefaultLogoPath = findDefaultLogo(m_state, programDir, &logosRefused);
    // Each refused logo becomes its own warning; DefaultLogoPath stays empty when no candidate is
    // a file.
    for (const QString& refused : logosRefused)
        message(qv::PromptKind::Exclamation, refused);

    fillFixedLists();
    // Services are optional. A missing one is skipped here, and its buttons are disabled further
    // down.
    if (m_services.loadSystemDates)
        m_services.loadSystemDates(*this);

    // Only with an active language are the four analysis tab captions replaced, by entries 3, 75,
    // 117 and 124 in tab order, with the current caption as the second argument. Tab 3 is left
    // current.
    if (m_state.language.active()) {
        const int numbers[] = {3, 75, 117, 124};
        for (int tab = 0; tab < 4; ++tab) {
            tabViewer->setCurrentIndex(tab);
            tabViewer->setTabText(tab, m_state.text(numbers[tab], tabViewer->tabText(tab)));
        }
        tabViewer->setCurrentIndex(3);
    }

    // Back to the last user, compared as a value; no match stays silent.
    if (const qv::Expected<QString> lastUser = readLastUser(m_state); !lastUser)
        message(qv::PromptKind::Exclamation, qv::lastUserUnreadText(lastUser.error()));
    else if (const auto row = m_users->rowOfSubDir(*lastUser))
        m_users->setCurrentRow(*row);

    // Boxes 0 and 1, then 2 and 3, are from/to pairs. They are filled after applyLanguage because
    // their entries follow m_state.TimeFormat.
    SetTimeBoxes(0, 1);
    SetTimeBoxes(2, 3);
    // The name labels show the user the editor works on; moves in the list leave them alone.
    const std::optional<qv::UserRecord> startUser = m_users->currentUser();
    // The labels take the current user once, here, as a display name, and lblUser1 copies lblUser.
    lblUser->setText(startUser ? UserList::displayName(*startUser) : QString());
    lblUser1->setText(lblUser->text());
    if (m_services.loadCurrentUser)
        m_services.loadCurrentUser(*this);
    m_editor.LoadingUser = false;
    RefreshStepControls();

    // Buttons whose service is missing are disabled: the five change-user buttons without
    // loadCurrentUser, Groups without showGroups, and Cancel without a manager.
    const bool userLoad = bool(m_services.loadCurrentUser);
    for (int i = 0; i < 5; ++i)
        cmdChgUser[i]->setEnabled(userLoad);
    cmdGroups[0]->setEnabled(bool(m_services.showGroups));
    cmdCancel[0]->setEnabled(m_services.manager != nullptr);

    // Pending events are handled before either the manager or this window appears.
    QCoreApplication::processEvents();
    if (m_services.manager) {
        m_services.manager->showManager(*this);
        m_services.manager->enableNew();
    } else {
        // Without a manager the editor is the first window and start-up takes the busy window down.
        m_state.KeepBusyMessage = false;
        pellaxis::HideBusyMessage(m_state);
        show();
    }
    return LoadResult::Ready;
}

void frmPellaxis::applyLanguage()
{
    // A load problem is only a warning; the form is translated with whatever language was stored.
    const qv::Status loaded = loadProgramLanguage(m_state, m_context.programDir);
    if (!loaded)
        message(qv::PromptKind::Exclamation, loaded.error());
    qv::TranslateForm(this, m_state.language);
    // The English formats are set first and stay unless an active language supplies its own.
    m_state.TimeFormat = qv::MediumTimeName;
    m_state.LongDateFormat = qv::LongDateName;
    if (!m_state.language.active())
        return;
    // The version suffix is appended to the language's title.
    setWindowTitle(m_state.language.title + u" v5.00"_s);
    // Translation sets the controls' type to normal; these keep their bold captions.
    boldFrameTitle(frameStep[2]);
    boldFrameTitle(frameStep[4]);
    for (QWidget* bold : std::initializer_list<QWidget*>{Label5[3], Label5[4], Label5[5], Label5[12],
                                                         Label5[13], Label5[15], Label5[10]}) {
        QFont font = bold->font();
        font.setBold(true);
        bold->setFont(font);
    }
    // Entries 187 and 188 are each passed through formatOrDefault, with the English format name as
    // the default.
    m_state.TimeFormat = qv::formatOrDefault(m_state.text(187, {}), qv::MediumTimeName);
    m_state.LongDateFormat = qv::formatOrDefault(m_state.text(188, {}), qv::LongDateName);
}

void frmPellaxis::fillFixedLists()
{
    const auto fill = [](QListWidget* list, const QStringList& items) {
        for (const QString& item : items) {
            auto* entry = new QListWidgetItem(item, list);
            // Entries are checkable and start unchecked; the Select All and Clear All buttons
            // later set their check states.
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
    };
    fill(listDataItems[0], MinuteDataItems());
    fill(listDataItems[1], SummaryDataItems());
    // The definition grids and the group lists of the group analyses.
    if (m_services.setUpDefinitionGrids)
        m_services.setUpDefinitionGrids(*this);
    for (QComboBox* filter : {listCustPostFilter, listCustDisFilter}) {
        filter->addItems(FilterOperators);
        // Both filter boxes start on FilterOperators entry 3, and the discomfort filter type
        // starts on entry 4.
        filter->setCurrentIndex(3);
    }
    listCustDisFilterType->addItems(DiscomfortFilterTypes);
    listCustDisFilterType->setCurrentIndex(4);
}

void frmPellaxis::showUserRow()
{
    const std::optional<qv::UserRecord> user = m_users->currentUser();
    lblFirstName->setText(user ? user->firstName : QString());
    lblMiddle->setText(user ? user->middleInit : QString());
    lblLastName->setText(user ? user->lastName : QString());
    lblSubDir->setText(user ? user->subDir : QString());
    const int row = m_users->currentRow();
    // A grid moves only when it shows another row. An invalid index, as when there is no current
    // row, leaves every grid as it is.
    for (QTableView* grid : spreadUsers) {
        const QModelIndex index = m_users->index(row, 0);
        if (index.isValid() && grid->currentIndex().row() != row)
            grid->setCurrentIndex(index);
    }
}

// ---------------------------------------------------------------- user selection

void frmPellaxis::Data1_Reposition()
{
    // Skipped during start-up so the stored last user is not overwritten while the list is
    // positioned. lblSubDir, read below, was just set by showUserRow.
    if (m_editor.LoadingUser)
        return;
    // Like the profile function, a write that fails is ignored.
    qv::IniFile(m_state.qvnetIniPath()).write(u"MAIN"_s, u"LASTUSER"_s, lblSubDir->text().trimmed());
}

// The index is unused: every change-user button, and a double-click in any grid, loads the list's
// current user through the service.
void frmPellaxis::cmdChgUser_Click(int)
{
    if (m_services.loadCurrentUser)
        m_services.loadCurrentUser(*this);
}

void frmPellaxis::spreadUsers_DblClick(int, int row)
{
    // The clicked row becomes current first, so the service loads that user.
    m_users->setCurrentRow(row);
    cmdChgUser_Click(0);
}

bool frmPellaxis::searchUsers(const QString& text)
{
    // frmDiskOp receives this as its search callback, and the shared user list moves while the
    // dialog is open.
    return m_users->selectFirstAtOrAfter(text);
}

void frmPellaxis::cmdSearch_Click(int)
{
    frmDiskOp dialog(
        m_state.language, [this](const QString& text) { return searchUsers(text); }, this);
    dialog.exec();
}

// ---------------------------------------------------------------- lifecycle

void frmPellaxis::cmdOptions_Click()
{
    m_options->show();
    m_options->raise();
    m_options->activateWindow();
}

void frmPellaxis::cmdCancel_Click()
{
    // Ignored when there is no manager or while a report builds.
    if (!m_services.manager || m_state.Build.running())
        return;
    // The manager is shown before this window hides, under a wait cursor, so a window stays up
    // throughout the switch.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_options->hide();
    m_services.manager->showManager(*this);
    m_services.manager->enableNew();
    QCoreApplication::processEvents();
    hide();
    QGuiApplication::restoreOverrideCursor();
}

void frmPellaxis::Form_QueryUnload(bool& cancel)
{
    // After Unload has set m_unloading, the close goes through without any check.
    if (m_unloading)
        return;
    // The editor stays while a report builds into it.
    if (m_state.Build.running()) {
        cancel = true;
        return;
    }
    // Without a manager, closing ends the program; cancel stays false, so closeEvent accepts the
    // close.
    if (!m_services.manager) {
        endWithoutManager();
        return;
    }
    m_services.manager->showManager(*this);
    m_services.manager->enableNew();
    QCoreApplication::processEvents();
    hide();
    // With a manager the window is only hidden and the close cancelled, ready to be shown again.
    cancel = true;
}

void frmPellaxis::endWithoutManager()
{
    m_options->hide();
    if (const qv::Status written = qv::writeRestoreMarker(m_context.programDir); !written)
        message(qv::PromptKind::Exclamation, written.error());
    // The restore marker is written before the end. A write that fails is shown but does not stop
    // the program from ending.
    m_endProgram();
}

void frmPellaxis::Form_Unload()
{
    m_options->hide();
    if (m_services.manager)
        m_services.manager->enableNew();
    // The file dialogs may have changed the current folder.
    QDir::setCurrent(m_context.programDir);
}

void frmPellaxis::Unload()
{
    m_unloading = true;
    // m_unloading is set first, so the close() below passes straight through Form_QueryUnload.
    Form_Unload();
    close();
}

void frmPellaxis::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

// ---------------------------------------------------------------- steps and tabs

void frmPellaxis::RefreshStepControls()
{
    // Also refreshes the options dialog's group data controls, which otherwise change only on a
    // universe click.
    m_options->EnableGroupDataOptions();
    if (tabViewer->currentIndex() == 1) {
        // On the summary tab, frames 6, 4, 5 and 1 show only for its first page.
        const bool activity = tabSummary->currentIndex() == 0;
        for (int frame : {6, 4, 5, 1})
            frameStep[frame]->setVisible(activity);
    }
    // Away from the viewer the button always reads View. On the viewer with the chart up, SetGraph
    // runs again, so the caption follows the options' graph checkbox.
    if (tabViewer->currentIndex() < ViewerTab) {
        cmdView[0]->setText(u"&View"_s);
    } else if (m_chartVisible) {
        SetGraph(m_editor.LastReportHasGraph);
    }
    cmdView[0]->setVisible(true);
    // After a report from tab 0 or 1 (LastViewTab 10 or 11) the caption stays View, matching
    // cmdView_Click, which does not toggle the graph for those.
    if (m_state.LastViewTab == 10 || m_state.LastViewTab == 11)
        cmdView[0]->setText(u"&View"_s);
}

void frmPellaxis::tabViewer_Click()
{
    // ViewerTabIndex remembers the last analysis tab; moving to the viewer leaves it unchanged.
    if (tabViewer->currentIndex() != ViewerTab)
        m_state.ViewerTabIndex = tabViewer->currentIndex();
    RefreshStepControls();
}

void frmPellaxis::chksummary_Click()
{
    RefreshStepControls();
}

void frmPellaxis::CleanDiscomfortPage()
{
    // The discomfort filter controls are usable only while optCustDistSort[1] is chosen.
    const bool filtering = optCustDistSort[1]->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{chkCustDisFilter, listCustDisFilterType,
                                                            listCustDisFilter, txtCustDisFilter})
        control->setEnabled(filtering);
}

void frmPellaxis::optCustPaceStyle_Click(int index, bool value)
{
    // toggled also fires for the option being turned off; only the option being turned on acts.
    if (!value)
        return;
    // Option 1 enables frame 25 and the pace report choices, and option 0 disables them.
    const bool deployment = index == 1;
    frameStep[25]->setEnabled(deployment);
    for (QRadioButton* option : optCustPaceReport)
        option->setEnabled(deployment);
}

void frmPellaxis::SetTimeBoxes(int fromBox, int toBox)
{
    QListWidget* from = listTimeRange[fromBox];
    QListWidget* to = listTimeRange[toBox];
    from->clear();
    to->clear();
    // Both lists are refilled in the current time format, then put on their preset current rows
    // and top rows.
    from->addItems(fromHourEntries(m_state.TimeFormat));
    from->setCurrentRow(FromListSelected);
    from->scrollToItem(from->item(FromListTop), QAbstractItemView::PositionAtTop);
    to->addItems(toHourEntries(m_state.TimeFormat));
    to->setCurrentRow(ToListSelected);
    to->scrollToItem(to->item(ToListTop), QAbstractItemView::PositionAtTop);
}

// ---------------------------------------------------------------- paired lists

void frmPellaxis::cmdAddRemove_Click(int index)
{
    if (const std::optional<PairMove> move = pairMove(index)) {
        // pairMove gives the array, the two lists and the move. An index it does not know leads
        // only to the refresh below.
        const auto& lists = move->lists == ListArray::Logs ? listLogs.data() : listGroup.data();
        QListWidget* source = lists[move->source];
        QListWidget* target = lists[move->target];
        switch (move->kind) {
        case MoveKind::Add:
            addSelected(*source, *target);
            break;
        case MoveKind::Insert:
            insertSelected(*source, *target);
            break;
        case MoveKind::Remove:
            // Remove and ClearAll act on the target list alone.
            removeSelected(*target);
            break;
        case MoveKind::ClearAll:
            target->clear();
            break;
        }
    }
    RefreshStepControls();
}

void frmPellaxis::listEvent(ListArray lists, int index, ListEvent event)
{
    // Enter, Delete and double-click map onto the same add/remove buttons; an event with no
    // matching button does nothing.
    if (const std::optional<int> button = buttonForListEvent(lists, index, event))
        cmdAddRemove_Click(*button);
}

bool frmPellaxis::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on lists set up by watchList are handled here.
    if (event->type() == QEvent::KeyPress && watched->property("listIndex").isValid()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const auto lists = ListArray(watched->property("listArray").toInt());
        const int index = watched->property("listIndex").toInt();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            listEvent(lists, index, ListEvent::Enter);
        else if (key == Qt::Key_Delete)
            listEvent(lists, index, ListEvent::Delete);
    }
    // The key still reaches the list.
    return QWidget::eventFilter(watched, event);
}

void frmPellaxis::cmdSelectAll_Click(int index)
{
    // Index 1 works on the minute list (listDataItems[0], 10 rows) and any other index on the
    // summary list (listDataItems[1], 15 rows); the list's length also caps the count.
    QListWidget* list = listDataItems[index == 1 ? 0 : 1];
    const int count = index == 1 ? 10 : 15;
    for (int row = 0; row < count && row < list->count(); ++row)
        list->item(row)->setCheckState(Qt::Checked);
}

void frmPellaxis::cmdClearAll_Click(int index)
{
    QListWidget* list = listDataItems[index == 1 ? 0 : 1];
    const int count = index == 1 ? 10 : 15;
    for (int row = 0; row < count && row < list->count(); ++row)
        list->item(row)->setCheckState(Qt::Unchecked);
    RefreshStepControls();
}

// ---------------------------------------------------------------- dispatch

RunResult frmPellaxis::cmdView_Click()
{
    if (m_state.Build.running())
        return RunResult::cancelled();
    const int tab = tabViewer->currentIndex();
    // LastViewTab records the source tab plus 10, so a report from tab 2 stores 12.
    if (tab != ViewerTab)
        m_state.LastViewTab = tab + 10;
    if (tab == ViewerTab) {
        // On the viewer, View toggles between grid and chart, except after a tab 0 or 1 report (10
        // or 11), where it only succeeds.
        if (m_state.LastViewTab != 10 && m_state.LastViewTab != 11)
            SetGraph(!m_chartVisible);
        return RunResult::ok();
    }
    // Only the first detail page checks its hour range before building; a problem is shown and
    // returned as the failure.
    if (tab == 0 && tabDetail->currentIndex() == 0) {
        const QString from =
            listTimeRange[0]->currentItem() ? listTimeRange[0]->currentItem()->text() : QString();
        const QString to =
            listTimeRange[1]->currentItem() ? listTimeRange[1]->currentItem()->text() : QString();
        if (const std::optional<QString> problem = stepOneHoursProblem(from, to, m_state.language)) {
            message(qv::PromptKind::Critical, *problem);
            return RunResult::failed(*problem);
        }
    }
    return ExecuteReport();
}

bool frmPellaxis::reportNotAvailable(Generator generator)
{
    // A generator is available exactly when the services hold an entry for it.
    if (m_services.generators.count(generator) != 0)
        return false;
    message(qv::PromptKind::Information,
            u"The "_s + generatorTitle(generator) + u" analysis is not available yet."_s);
    return true;
}

RunResult frmPellaxis::runGenerator(Generator generator)
{
    RunResult result;
    bool stopped = false;
    {
        // No second report, and nothing that opens or closes one, starts inside this one.
        const ReportBuild::Scope building(m_state.Build);
        qv::DisabledWhileInScope disabled(panelReport);
        result = m_services.generators.at(generator)(*this);
        // The stop request is read inside the scope, while the build still counts as running.
        stopped = m_state.Build.stopRequested();
    }
    if (stopped) {
        // The program is closing: whatever the build left up comes down, nothing is shown.
        CloseBusyMessage();
        return RunResult::cancelled();
    }
    // A logo that cannot be read (too large, no file) is left out of the report, which is built
    // without it: said first, once the report is shown.
    if (result.succeeded() && m_options->chksummary[4]->isChecked()) {
        QStringList logos = qv::logoSizeRefusals(m_state.LogoPath);
        for (QString& refused : logos)
            refused = qv::thenSentence(refused, u"The report is shown without it."_s);
        // Logo warnings are placed before the generator's own warnings, so they are told first.
        result.warnings = logos + result.warnings;
    }
    if (!result.succeeded()) {
        // Whatever the generator left up comes down.
        CloseBusyMessage();
        RefreshStepControls();
        if (result.outcome == RunOutcome::Failed) {
            // Only a Failed outcome gets a message; a cancelled one stays quiet. The report is
            // named by StatusReportName when it is set, otherwise by the generator's title.
            const QString name = m_state.StatusReportName.trimmed().isEmpty()
                                     ? QString(u"The "_s + generatorTitle(generator) + u" report"_s)
                                     : QString(u"The report "_s + m_state.StatusReportName.trimmed());
            m_context.prompter->messageWithDetails(
                qv::PromptKind::Critical, ProgramTitle,
                name + u" could not be built."_s + QChar(13) + result.error, result.details);
        }
    }
    return result;
}

RunResult frmPellaxis::ExecuteReport()
{
    RunResult built;
    const int tab = tabViewer->currentIndex();
    // From the viewer tab nothing is built, and the viewer is only refreshed.
    if (tab != ViewerTab) {
        QTabWidget* pages[] = {tabDetail, tabSummary, tabGroup, tabCustom};
        // The tab, its page and the pace style choose the dispatch row: the panel colour, the
        // required day list, the generator and whether a graph comes with the report.
        const DispatchRow row =
            dispatchRow(tab, pages[tab]->currentIndex(), optCustPaceStyle[0]->isChecked());
        setPanelColour(pnlReport, row.panel);
        // A report that needs an empty day list stops with NoDatesMessage before any generator
        // runs.
        if (row.requiredDayList && listLogs[*row.requiredDayList]->count() == 0) {
            message(qv::PromptKind::Information, NoDatesMessage);
            show();
            return RunResult::failed(NoDatesMessage);
        }
        if (row.generator && reportNotAvailable(*row.generator))
            return RunResult::failed(generatorTitle(*row.generator) + u" is not available"_s);
        m_editor.LastReportHasGraph = row.hasGraph;
        // A row without a generator still switches to the viewer below.
        if (row.generator) {
            built = runGenerator(*row.generator);
            if (!built.succeeded())
                return built;
        }
    }
    tabViewer->setCurrentIndex(ViewerTab);
    QCoreApplication::processEvents();
    // After every build the grid shows first.
    SetGraph(false);
    // The window is brought up only when StatusReportName is empty.
    if (m_state.StatusReportName.isEmpty())
        show();
    pellaxis::HideBusyMessage(m_state);
    RefreshStepControls();
    // The report is complete; what went wrong beside it is told once it is shown.
    for (const QString& warning : built.warnings)
        message(qv::PromptKind::Exclamation, warning);
    return built;
}

void frmPellaxis::SetGraph(bool graph)
{
    // The chart can show only while the options' "Create graph with report" is checked. The
    // caption then names the other view: Report while the chart is up, Graph while the grid is.
    if (m_options->chksummary[2]->isChecked()) {
        cmdView[0]->setText(graph ? u"&Report"_s : u"&Graph"_s);
        m_chartVisible = graph;
    } else {
        m_chartVisible = false;
    }
    Chart->setVisible(m_chartVisible);
    // Chart and grid are never visible together.
    spreadViewer->setVisible(!m_chartVisible);
}

void frmPellaxis::cmdGroups_Click()
{
    if (m_services.showGroups)
        m_services.showGroups(*this);
}

// ---------------------------------------------------------------- print and export

bool frmPellaxis::datesChosen()
{
    const int tab = tabViewer->currentIndex();
    QTabWidget* pages[] = {tabDetail, tabSummary, tabGroup, tabCustom};
    // subTab is -1 while the viewer tab is current.
    const int subTab = tab < ViewerTab ? pages[tab]->currentIndex() : -1;
    // The summary tab's first page repaints the report panel in SummaryColour before the check.
    if (tab == 1 && subTab == 0)
        setPanelColour(pnlReport, SummaryColour);
    const std::optional<int> list = requiredDayListForOutput(tab, subTab);
    // True when the output needs no day list or its list has entries.
    if (!list || listLogs[*list]->count() > 0)
        return true;
    message(qv::PromptKind::Information, NoDatesMessage);
    show();
    return false;
}

RunResult frmPellaxis::cmdPrint_Click()
{
    if (m_state.Build.running())
        return RunResult::cancelled();
    if (!datesChosen())
        return RunResult::failed(NoDatesMessage);
    // A batch prints every item on the printer chosen for its first one.
    if (!m_state.BatchPrinting || !m_printer) {
        // A new printer is set up unless a batch already holds one; the batch keeps it in
        // m_printer and its first PDF name in m_firstPdf.
        auto chosen = std::make_unique<QPrinter>();
        chosen->setDocName(u"Morlaine Analyzer Print Job..."_s);
        chosen->setColorMode(QPrinter::Color);
        // A PDF is named after the analysis: the batch item, else the saved analysis in the editor.
        const QString analysis = !m_state.StatusReportName.trimmed().isEmpty() ? m_state.StatusReportName.trimmed()
                                 : !m_state.ReportName.isEmpty()               ? m_state.ReportName
                                                                               : m_state.EditorAnalysis;
        // A PDF file may not replace a file of the site: the dialog opens again for another.
        if (!m_state.BatchPrinting &&
            !m_context.prompter->choosePrinter(
                *chosen,
                {.pageRange = false,
                 .selection = false,
                 .pdfFile = qv::proposedPdfPath(analysis, m_state.netFolder())},
                qv::printTargetCheck(siteDatabases(m_state), qv::PromptKind::Exclamation, ProgramTitle)))
            return RunResult::cancelled();
        // m_firstPdf is empty when the chosen printer writes no file, so later batch items keep
        // printing to the same device.
        m_printer = std::move(chosen);
        m_firstPdf = m_printer->outputFileName();
    } else if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_firstPdf.isEmpty()) {
        // Into a PDF file, each later item gets a file of its own beside the first.
        m_printer->setOutputFileName(batchPdfPath(m_firstPdf, m_state.StatusReportName));
    }
    QPrinter& printer = *m_printer;
    // The next batch item's PDF file, chosen by no dialog, no more than the first.
    if (const qv::Status free = qv::checkPrintTarget(printer.outputFileName(), siteDatabases(m_state));
        !free) {
        message(qv::PromptKind::Exclamation, free.error());
        return RunResult::failed(free.error());
    }
    QCoreApplication::processEvents();
    // Unless the viewer is current, the report is built first, and a failed or cancelled build
    // ends the print.
    if (tabViewer->currentIndex() != ViewerTab) {
        if (const RunResult built = ExecuteReport(); !built.succeeded())
            return built;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    qv::PrintOptions options;
    options.jobName = u"Morlaine Analyzer Print Job..."_s;
    options.abortText = u"Click Cancel to Abort"_s;
    qv::Status printed;
    // Any caption other than Report means the grid is showing, so the grid prints; otherwise the
    // chart prints.
    if (cmdView[0]->text() != u"&Report"_s) {
        // The grid prints without frozen columns; they come back afterwards.
        const int frozen = m_viewerGrid->frozenCols();
        m_viewerGrid->setFrozenCols(0);
        printed = qv::printGrid(*m_viewerGrid, printer, options, this);
        QCoreApplication::processEvents();
        m_viewerGrid->setFrozenCols(frozen);
    } else {
        printed = qv::printGraph(*m_viewerGraph, printer, options);
    }
    QGuiApplication::restoreOverrideCursor();
    if (!printed) {
        // A cancel from the print progress counts as cancelled, not failed, and shows no message.
        if (printed.error() == qv::PrintCancelled)
            return RunResult::cancelled();
        message(qv::PromptKind::Critical, printed.error());
        return RunResult::failed(printed.error());
    }
    return RunResult::ok();
}

RunResult frmPellaxis::cmdExport_Click()
{
    if (m_state.Build.running())
        return RunResult::cancelled();
    if (!datesChosen())
        return RunResult::failed(NoDatesMessage);
    QString path;
    // A batch export takes its name from NETDIR and StatusReportName without a dialog. Otherwise
    // the user picks a path, and an empty answer cancels.
    if (m_state.BatchExporting) {
        const qv::Expected<QString> batch = batchExportPath(m_state.netFolder(), m_state.StatusReportName);
        if (!batch) {
            message(qv::PromptKind::Critical, batch.error());
            return RunResult::failed(batch.error());
        }
        path = batch.value();
        if (const qv::Status free = batchExportMayWrite(m_state.StatusReportName, path); !free) {
            message(qv::PromptKind::Critical, free.error());
            return RunResult::failed(free.error());
        }
    } else {
        path = askExportPath(*m_context.prompter, m_state.netFolder(), siteDatabases(m_state),
                             qv::PromptKind::Exclamation);
        if (path.isEmpty())
            return RunResult::cancelled();
    }
    const QChar separator = exportSeparator(path);
    if (const RunResult built = ExecuteReport(); !built.succeeded())
        return built;
    // Checked again: the build may have run for a while.
    if (m_state.BatchExporting) {
        if (const qv::Status free = batchExportMayWrite(m_state.StatusReportName, path); !free) {
            message(qv::PromptKind::Critical, free.error());
            return RunResult::failed(free.error());
        }
    }

    // The busy text names the file being written.
    const QString fileName = QFileInfo(qv::localPath(path)).fileName();
    // With an active language the busy text is entry 180 plus the file name; otherwise an English
    // text names the report and the file.
    QString busy = m_state.language.active()
                       ? QString(m_state.text(180, {}) + u" "_s + fileName)
                       : u"Exporting"_s + m_state.StatusReportName + u" report to "_s + fileName + u"..."_s;
    ShowBusyMessage(busy);
    // The export's progress percentages feed the wait window's bar, cut to whole numbers.
    const qv::Status written = qv::exportGrid(*m_viewerGrid, qv::localPath(path), separator,
                                              [](double percent) { qv::SetWaitProgress(int(percent)); });
    pellaxis::HideBusyMessage(m_state);
    if (!written) {
        message(qv::PromptKind::Critical, written.error());
        return RunResult::failed(written.error());
    }
    // m_lastExport holds the path only after a successful write.
    m_lastExport = path;
    return RunResult::ok();
}

} // namespace pellaxis
