/*
 * Builds and loads the console's main window: six tabs of commands, user grids and settings, a
 * hidden network selector, and a bottom row with the database label and Close. The constructor
 * only lays out the widgets and wires the tool commands. Form_Load then sizes the window, loads
 * the language and shows the window. It opens the user database through bindData, shows any new
 * user notes and returns to the last user. bindData creates the roster and all-users models over
 * m_userDb, and the destructor deletes them before that database goes. Commands made by
 * laterButton start disabled.
 */
#include "frmCenter.h"

#include "Corvanta1.h"
#include "EventHook.h"
#include "RosterQueries.h"
#include "common/IniFolder.h"
#include "common/Strings.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/UserDatabase.h"
#include "common/ui/TranslateForm.h"
#include "frmAlert.h"
#include "frmSignOn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// Every numbered text the main window uses when a language is set.
QList<int> neededTexts()
{
    // Twenty-three single numbers plus the sixteen from 115 to 130, thirty-nine in all; the tab
    // captions 9, 50, 73, 84, 92 and 2 set in Form_Load are among them.
    QList<int> numbers{2,   9,   50,  70,  72,  73,  84,  89,  91,  92,  144, 156,
                       157, 172, 174, 175, 177, 180, 181, 182, 183, 214, 215};
    for (int n = 115; n <= 130; ++n)
        numbers << n;
    return numbers;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// A command whose work arrives with its own window: present, but not offered yet.
QPushButton* laterButton(const QString& name, const QString& caption, QWidget* parent)
{
    QPushButton* b = button(name, caption, parent);
    // Created disabled, so the command shows in its frame but cannot be clicked.
    b->setEnabled(false);
    return b;
}

QLabel* description(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QGroupBox* frame(const QString& name, const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

// A frame with a description above its buttons.
QGroupBox* commandFrame(QGroupBox* box, QLabel* text, const QList<QPushButton*>& commands)
{
    // The description sits on top and a stretch pushes the buttons to the bottom. The trailing
    // stretch in the row keeps the buttons, each at least 200 wide, at the left.
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(text);
    layout->addStretch();
    auto* row = new QHBoxLayout;
    for (QPushButton* command : commands) {
        command->setMinimumWidth(200);
        row->addWidget(command);
    }
    row->addStretch();
    layout->addLayout(row);
    return box;
}

} // namespace

frmCenter::frmCenter(Corvanta1& module, frmSignOn* splash) : m_module(module), m_splash(splash)
{
    setObjectName(u"frmCenter"_s);
    setWindowTitle(u"Corvanta"_s);
    buildWindow();
    connectToolCommands();
}

frmCenter::~frmCenter()
{
    // The models read through the user database; they go before it closes.
    delete Data1;
    delete Data2;
    // The pointers are cleared so that nothing run later in the teardown reaches a deleted model.
    Data1 = nullptr;
    Data2 = nullptr;
}

void frmCenter::buildWindow()
{
    SSIndexTab1 = new QTabWidget(this);
    SSIndexTab1->setObjectName(u"SSIndexTab1"_s);
    // The order of the tabs fixes their indexes: SSIndexTab1_Click compares against UsersTab, and
    // Form_Load maps indexes 0 to 5 to text numbers. Reordering the tabs breaks both.
    SSIndexTab1->addTab(buildToolsTab(), u"&Tools"_s);
    SSIndexTab1->addTab(buildUsersTab(), u"&Users"_s);
    SSIndexTab1->addTab(buildGroupsTab(), u"&Groups"_s);
    SSIndexTab1->addTab(buildSettingsTab(), u"User's &Settings"_s);
    SSIndexTab1->addTab(buildLaunchTab(), u"&Taly Databank"_s);
    SSIndexTab1->addTab(buildAboutTab(), u"&About"_s);
    connect(SSIndexTab1, &QTabWidget::currentChanged, this, [this] { SSIndexTab1_Click(); });

    // The network selector: shown when the network list offers networks.
    panelSwitch = new QGroupBox(u"Enterprise Database Selector"_s, this);
    panelSwitch->setObjectName(u"panelSwitch"_s);
    listSwitch = new QListWidget(panelSwitch);
    listSwitch->setObjectName(u"listSwitch"_s);
    // The selector's Select button starts disabled; its Close only hides the panel again and
    // leaves the list as it is.
    cmdSwitch = laterButton(u"cmdSwitch"_s, u"Select"_s, panelSwitch);
    cmdSClose = button(u"cmdSClose"_s, u"Close"_s, panelSwitch);
    connect(cmdSClose, &QPushButton::clicked, panelSwitch, &QWidget::hide);
    auto* switchLayout = new QVBoxLayout(panelSwitch);
    switchLayout->addWidget(listSwitch);
    auto* switchButtons = new QHBoxLayout;
    switchButtons->addStretch();
    switchButtons->addWidget(cmdSwitch);
    switchButtons->addWidget(cmdSClose);
    switchLayout->addLayout(switchButtons);
    panelSwitch->hide();

    lblDatabase = new QLabel(this);
    lblDatabase->setObjectName(u"lblDatabase"_s);
    cmdDatabase = laterButton(u"cmdDatabase"_s, u"Database Selector"_s, this);
    // The database selector button is both disabled and hidden, so it takes no room in the bottom
    // row.
    cmdDatabase->hide();
    cmdClose = button(u"cmdClose"_s, u"Close"_s, this);
    cmdClose->setMinimumWidth(110);
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    auto* bottom = new QHBoxLayout;
    // The database label takes all spare width, which pushes the selector and Close buttons to the
    // right.
    bottom->addWidget(lblDatabase, 1);
    bottom->addWidget(cmdDatabase);
    bottom->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSIndexTab1, 1);
    layout->addWidget(panelSwitch);
    layout->addLayout(bottom);
    // This starting size may be larger than the screen; Form_Load clamps it to the available area
    // and centres the window.
    resize(1120, 700);
}

QWidget* frmCenter::buildToolsTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabTools"_s);

    cmdProgUp = laterButton(u"cmdProgUp"_s, u"Upgrade &Dalvento"_s, page);
    cmdCreateDisk = laterButton(u"cmdCreateDisk"_s, u"&Create User Install Disks"_s, page);
    SSFrame1 =
        commandFrame(frame(u"SSFrame1"_s, u"System Upgrade"_s, page),
                     description(u"Copy an upgrade disk into the network folder and hand its instructions to "
                                 u"the users' workstations, or write the installation disks for a remote "
                                 u"user."_s,
                                 page),
                     {cmdProgUp, cmdCreateDisk});

    cmdArchive = laterButton(u"cmdArchive"_s, u"&Archive Talydata"_s, page);
    SSFrame6 = commandFrame(
        frame(u"SSFrame6"_s, u"Archive"_s, page),
        description(u"Back up and remove the users' log files up to a chosen date."_s, page), {cmdArchive});

    cmdLaunch[1] = laterButton(u"cmdLaunch_1"_s, u"&Distribute Customization"_s, page);
    // Label1 is an array whose used slots here are 7 and 10; Form_Load hides these two along with
    // their buttons when no guide is offered.
    Label1[7] = description(u"Hand the customisation disk's settings to every user's workstation."_s, page);
    SSFrame3 = commandFrame(frame(u"SSFrame3"_s, u"Customization"_s, page), Label1[7], {cmdLaunch[1]});

    cmdNetKalimbo = laterButton(u"cmdNetKalimbo"_s, u"&Administrator Guide"_s, page);
    Label1[10] = description(u"Open the administrator's guide."_s, page);
    SSFrame2 =
        commandFrame(frame(u"SSFrame2"_s, u"Administrator's Guide"_s, page), Label1[10], {cmdNetKalimbo});

    cmdNotes = laterButton(u"cmdNotes"_s, u"All &User Notes"_s, page);
    cmdReview = laterButton(u"cmdReview"_s, u"&User Notes Log"_s, page);
    fraNotes =
        commandFrame(frame(u"fraNotes"_s, u"User Notes"_s, page),
                     description(u"Read the notes the users typed into their logs: the new ones, the full "
                                 u"log of all users, or the current user's history."_s,
                                 page),
                     {cmdNotes, cmdReview});

    auto* grid = new QGridLayout(page);
    grid->setSpacing(12);
    grid->addWidget(SSFrame6, 0, 0);
    grid->addWidget(SSFrame1, 0, 1);
    grid->addWidget(SSFrame3, 1, 0);
    grid->addWidget(SSFrame2, 1, 1);
    // The notes frame spans both columns, and the stretch on the empty row below keeps the frames
    // packed at the top.
    grid->addWidget(fraNotes, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* frmCenter::buildUsersTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabUsers"_s);

    auto* current = new QGroupBox(u"Current User"_s, page);
    auto* form = new QGridLayout(current);
    const auto valueLabel = [current](const QString& name) {
        auto* label = new QLabel(current);
        label->setObjectName(name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMinimumWidth(120);
        return label;
    };
    lblLastName = valueLabel(u"lblLastName"_s);
    lblFirstName = valueLabel(u"lblFirstName"_s);
    lblMiddle = valueLabel(u"lblMiddle"_s);
    lblSubDir = valueLabel(u"lblSubDir"_s);
    lblUserId = valueLabel(u"lblUserId"_s);
    const std::array<std::pair<QString, QLabel*>, 5> fields{{{u"Last name:"_s, lblLastName},
                                                             {u"First name:"_s, lblFirstName},
                                                             {u"Middle initial:"_s, lblMiddle},
                                                             {u"User id:"_s, lblUserId},
                                                             {u"User folder:"_s, lblSubDir}}};
    for (int i = 0; i < int(fields.size()); ++i) {
        // Three label and value pairs fit in each row: row i / 3 and columns (i % 3) * 2 and +1.
        // For example, User id at i = 3 lands at row 1, columns 0 and 1, and User folder at i = 4
        // at row 1, columns 2 and 3.
        form->addWidget(new QLabel(fields[i].first, current), i / 3, (i % 3) * 2);
        form->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    // Column 5 lies past the last value column, and its stretch keeps the pairs packed to the
    // left.
    form->setColumnStretch(5, 1);

    Data1Caption = new QLabel(page);
    Data1Caption->setObjectName(u"Data1Caption"_s);
    Data1Caption->setFrameShape(QFrame::StyledPanel);
    Data1Caption->setAlignment(Qt::AlignCenter);

    spreadUsers = new QTableView(page);
    spreadUsers->setObjectName(u"spreadUsers"_s);
    spreadUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    spreadUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are edited only by a double-click or the platform edit key, so a single click just
    // selects and reports the cell.
    spreadUsers->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    spreadUsers->setAlternatingRowColors(true);
    // Rows are set to the font height plus 8 pixels so that the text is not clipped.
    spreadUsers->verticalHeader()->setDefaultSectionSize(spreadUsers->fontMetrics().height() + 8);
    spreadUsers->horizontalHeader()->setStretchLastSection(true);
    // spreadUsers_Click gets 1-based positions: a click on model row 0, column 2 calls it with (3,
    // 1). A header click calls it with row 0.
    connect(spreadUsers, &QTableView::clicked, this,
            [this](const QModelIndex& index) { spreadUsers_Click(index.column() + 1, index.row() + 1); });
    connect(spreadUsers->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { spreadUsers_Click(section + 1, 0); });

    auto* hint = new QLabel(u"To Edit Data: Double-click on text to edit data"_s, page);
    hint->setObjectName(u"lblEditHint"_s);

    cmdRefresh = button(u"cmdRefresh"_s, u"&Refresh List Sort"_s, page);
    cmdDelete = button(u"cmdDelete"_s, u"&Delete Current User"_s, page);
    cmdSearch = laterButton(u"cmdSearch"_s, u"Search &For User"_s, page);
    cmdImport = laterButton(u"cmdImport"_s, u"&Import User File"_s, page);
    cmdExportUsers = laterButton(u"cmdExportUsers"_s, u"&Export User List"_s, page);
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdRefresh, cmdSearch, cmdDelete, cmdImport, cmdExportUsers}) {
        b->setMinimumWidth(190);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(current);
    left->addWidget(Data1Caption);
    left->addWidget(spreadUsers, 1);
    left->addWidget(hint);

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* frmCenter::buildGroupsTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabGroups"_s);

    spread1 = new QTableView(page);
    spread1->setObjectName(u"spread1"_s);
    spread1->setSelectionBehavior(QAbstractItemView::SelectRows);
    spread1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The all-users grid is read-only.
    spread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    spread1->setAlternatingRowColors(true);
    spread1->verticalHeader()->setDefaultSectionSize(spread1->fontMetrics().height() + 8);
    spread1->horizontalHeader()->setStretchLastSection(true);

    auto* usersBox = new QGroupBox(u"All Users"_s, page);
    auto* usersLayout = new QVBoxLayout(usersBox);
    auto* labels = new QGridLayout;
    const auto valueLabel = [usersBox](const QString& name) {
        auto* label = new QLabel(usersBox);
        label->setObjectName(name);
        return label;
    };
    lblLast2 = valueLabel(u"lblLast2"_s);
    lblFirst2 = valueLabel(u"lblFirst2"_s);
    lblMiddle2 = valueLabel(u"lblMiddle2"_s);
    lblId2 = valueLabel(u"lblId2"_s);
    lblSubDir2 = valueLabel(u"lblSubDir2"_s);
    labels->addWidget(new QLabel(u"Name:"_s, usersBox), 0, 0);
    labels->addWidget(lblFirst2, 0, 1);
    labels->addWidget(lblMiddle2, 0, 2);
    labels->addWidget(lblLast2, 0, 3);
    labels->addWidget(new QLabel(u"User id:"_s, usersBox), 1, 0);
    labels->addWidget(lblId2, 1, 1);
    labels->addWidget(new QLabel(u"Folder:"_s, usersBox), 1, 2);
    labels->addWidget(lblSubDir2, 1, 3);
    labels->setColumnStretch(3, 1);
    usersLayout->addLayout(labels);
    usersLayout->addWidget(spread1, 1);

    cmdAddRemove[0] = laterButton(u"cmdAddRemove_0"_s, u"A&dd -->"_s, page);
    cmdAddRemove[1] = laterButton(u"cmdAddRemove_1"_s, u"Remove"_s, page);
    cmdAddRemove[2] = laterButton(u"cmdAddRemove_2"_s, u"Add &All -->"_s, page);
    cmdAddRemove[3] = laterButton(u"cmdAddRemove_3"_s, u"Remove All"_s, page);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    // The four add and remove buttons are stacked between the all-users box and the group side,
    // centred by the stretches above and below.
    for (QPushButton* b : cmdAddRemove) {
        b->setMinimumWidth(120);
        middle->addWidget(b);
    }
    middle->addStretch();

    auto* fileBox = frame(u"fraGroupFile"_s, u"Current Group File:"_s, page);
    pnlFile4 = new QLabel(fileBox);
    pnlFile4->setObjectName(u"pnlFile4"_s);
    pnlFile4->setFrameShape(QFrame::StyledPanel);
    pnlFile4->setMinimumHeight(pnlFile4->fontMetrics().height() + 10);
    cmdWorkShop[0] = laterButton(u"cmdWorkShop_0"_s, u"&Close"_s, page);
    cmdWorkShop[2] = laterButton(u"cmdWorkShop_2"_s, u"&New"_s, page);
    cmdWorkShop[4] = laterButton(u"cmdWorkShop_4"_s, u"&Open"_s, page);
    auto* fileLayout = new QVBoxLayout(fileBox);
    fileLayout->addWidget(pnlFile4);
    auto* fileButtons = new QHBoxLayout;
    // The file buttons show as New, Open, Close, whatever their index order.
    fileButtons->addWidget(cmdWorkShop[2]);
    fileButtons->addWidget(cmdWorkShop[4]);
    fileButtons->addWidget(cmdWorkShop[0]);
    fileButtons->addStretch();
    fileLayout->addLayout(fileButtons);

    spread2 = new QTableView(page);
    spread2->setObjectName(u"spread2"_s);
    spread2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    spread2->horizontalHeader()->setStretchLastSection(true);
    auto* membersBox = new QGroupBox(u"Group Members"_s, page);
    auto* membersLayout = new QVBoxLayout(membersBox);
    membersLayout->addWidget(spread2);

    auto* right = new QVBoxLayout;
    right->addWidget(fileBox);
    right->addWidget(membersBox, 1);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(usersBox, 3);
    layout->addLayout(middle);
    layout->addLayout(right, 2);
    return page;
}

QWidget* frmCenter::buildLaunchTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabLaunch"_s);

    cmdLaunch[0] = laterButton(u"cmdLaunch_0"_s, u"Morlaine Analyzer"_s, page);
    Label1[4] =
        description(u"Build reports from the users' logs and the history database: detail, comparisons, "
                    u"alert levels, application activity and group analyses."_s,
                    page);
    Frame3D4 = commandFrame(frame(u"Frame3D4"_s, u"Analysis"_s, page), Label1[4], {cmdLaunch[0]});

    cmdLaunch[2] = laterButton(u"cmdLaunch_2"_s, u"Authenti&cate Log Files"_s, page);
    lblVerifier =
        description(u"Check every line of a user's alert logs against the check number the workstation "
                    u"wrote into it."_s,
                    page);
    fraVerifier =
        commandFrame(frame(u"fraVerifier"_s, u"Log Verification"_s, page), lblVerifier, {cmdLaunch[2]});

    cmdLaunch[3] = laterButton(u"cmdLaunch_3"_s, u"Tessaron"_s, page);
    Label1[0] = description(u"Build or bring up to date the history database from the users' daily alert and "
                            u"activity logs."_s,
                            page);
    // Despite its name, cmdExtra is the history database frame, and Form_Load enables or disables
    // it as a whole.
    cmdExtra = commandFrame(frame(u"cmdExtra"_s, u"History Database"_s, page), Label1[0], {cmdLaunch[3]});

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    for (QGroupBox* box : {cmdExtra, Frame3D4, fraVerifier}) {
        // A Maximum vertical policy keeps each frame at its own height, and the final stretch
        // takes the spare room.
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        layout->addWidget(box);
    }
    layout->addStretch();
    return page;
}

QWidget* frmCenter::buildAboutTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabAbout"_s);
    auto* title = new QLabel(u"Corvanta"_s, page);
    QFont big = title->font();
    // The title is drawn at 2.2 times the page's font size, in bold.
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    title->setFont(big);
    auto* product =
        new QLabel(u"The administration console of the Quorvane back office, version 5.00"_s, page);
    lblAlpha = new QLabel(page);
    lblAlpha->setObjectName(u"lblAlpha"_s);
    Label3[1] = new QLabel(u"Welcome!"_s, page);
    Label3[1]->setObjectName(u"Label3_1"_s);
    Label3[0] = new QLabel(u"This program is free software: you can redistribute it and/or modify it\n"
                           u"under the terms of the GNU General Public License, version 3 or later.\n"
                           u"It comes with ABSOLUTELY NO WARRANTY."_s,
                           page);
    Label3[0]->setObjectName(u"Label3_0"_s);

    auto* panel = new QFrame(page);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(32, 24, 32, 24);
    inner->setSpacing(12);
    // All five labels are centred; lblAlpha stays empty here and is filled, or hidden, in
    // Form_Load.
    for (QLabel* label : {title, product, lblAlpha, Label3[1], Label3[0]}) {
        label->setAlignment(Qt::AlignCenter);
        inner->addWidget(label);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(panel, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return page;
}

void frmCenter::setLanguageTexts()
{
    const qv::Language& language = m_module.state.language;
    // Without a language the English captions stay, and so does the plain "Corvanta" title.
    if (!language.active())
        return;
    setWindowTitle(language.title + u" v5.00"_s);
    // These four widgets turn bold only when a language is set.
    for (QWidget* bold : {static_cast<QWidget*>(lblTitle6), static_cast<QWidget*>(spreadUsers),
                          static_cast<QWidget*>(pnlKeyboard[18]), static_cast<QWidget*>(pnlKeyboard[19])}) {
        QFont font = bold->font();
        font.setBold(true);
        bold->setFont(font);
    }
}

qv::Status frmCenter::Form_Load()
{
    ConsoleState& state = m_module.state;
    const QString programDir = m_module.context().programDir;
    // The flag is raised for the length of the load and lowered once the last user is positioned.
    m_loadingMainWindow = true;
    // The window is clamped to the primary screen's available area and centred there: 1120 x 700
    // on a 1024 x 768 area becomes 1024 x 700. With no primary screen, the size and position stay
    // as they are.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        resize(std::min(width(), available.width()), std::min(height(), available.height()));
        move(available.center() - rect().center());
    }

    const LaunchAvailability available = launchAvailability(programDir);
    if (!available.markerRefused.isEmpty())
        m_module.message(qv::PromptKind::Exclamation, available.markerRefused);
    // With no guide, both tool frames are retitled, their descriptions and buttons are hidden, and
    // each gets a line saying no custom tools are installed.
    if (!available.guide) {
        SSFrame3->setTitle(u"Custom Tools"_s);
        SSFrame2->setTitle(u"Custom Tools"_s);
        for (QWidget* hidden : {static_cast<QWidget*>(Label1[7]), static_cast<QWidget*>(Label1[10]),
                                static_cast<QWidget*>(cmdLaunch[1]), static_cast<QWidget*>(cmdNetKalimbo)})
            hidden->hide();
        for (QGroupBox* box : {SSFrame3, SSFrame2})
            box->layout()->addWidget(description(u"No custom tools are installed."_s, box));
    }

    // Language: [MAIN] LANGUAGE, or NETDIR's LANGUAGE.SET; a file that cannot serve leaves the
    // console in English with a warning.
    QString unread;
    // A language setting that could not be read is reported through unread and shown; the code
    // returned is used as it stands.
    const QString code = mainWindowLanguageCode(state.qvnetIniPath(), state.NetDir, &unread);
    if (!unread.isEmpty())
        m_module.message(qv::PromptKind::Exclamation, unread);
    // A language that fails to load is reported, and the console goes on with whatever
    // state.language holds.
    const qv::Status language = loadConsoleLanguage(state.language, programDir, code, neededTexts());
    if (!language)
        m_module.message(qv::PromptKind::Exclamation, language.error());
    // Translation runs only after the language has loaded, and setLanguageTexts after translation,
    // so its title and bold fonts are not undone.
    qv::TranslateForm(this, state.language);
    setLanguageTexts();

    QString alphaUnread;
    lblAlpha->setText(alphaText(programDir, &alphaUnread));
    if (!alphaUnread.isEmpty())
        m_module.message(qv::PromptKind::Exclamation, alphaUnread);
    // The alpha line is hidden when it has no text, so it leaves no gap in the About panel.
    lblAlpha->setVisible(!lblAlpha->text().isEmpty());
    if (state.language.active()) {
        // Tab index i takes text number tabTexts[i]: Tools 9, Users 50, Groups 73, Settings 84,
        // Databank 92, About 2. The current caption is the fallback.
        const std::array<int, 6> tabTexts{9, 50, 73, 84, 92, 2};
        for (int i = 0; i < int(tabTexts.size()); ++i)
            SSIndexTab1->setTabText(i, state.language.text(tabTexts[i], SSIndexTab1->tabText(i)));
    }
    // The launch commands come with their own work; until then only the program folder's
    // offer shows, on their frames and descriptions.
    cmdExtra->setEnabled(available.builder);
    Label1[0]->setEnabled(available.builder);
    Frame3D4->setEnabled(available.analysisFrame);
    Label1[4]->setEnabled(available.analysisFrame);
    // These connections are made after the frames have been enabled or disabled and translated,
    // and before the window is shown.
    connectUserTransfer();
    connectGroupPane();
    connectLaunchPanel(available);

    // The window is shown and painted before the slower work of opening the database, so it does
    // not sit blank.
    show();
    QCoreApplication::processEvents();

    cmdRefresh_Click(); // nothing bound yet: only the sort order advances

    const QStringList colours = shownColourNames(state.language);
    for (QComboBox* list : comboColor) {
        const QSignalBlocker quiet(list); // filling the lists is no edit
        list->clear();
        list->addItems(colours);
        // An index of -1 leaves every colour list with no choice until a user's settings fill it.
        list->setCurrentIndex(-1);
    }

    if (m_splash)
        m_splash->setStatus(u"Opening User Database..."_s);

    QString markerRefused;
    // Events are processed only when an upgrade was carried out; a refused marker is reported
    // either way.
    if (upgradeUserDatabaseIfNeeded(state.NetDir, state.MasterDbName, &markerRefused))
        QCoreApplication::processEvents();
    if (!markerRefused.isEmpty())
        m_module.message(qv::PromptKind::Exclamation, markerRefused);

    // A failed bind returns its status before the splash is closed or the notes are looked at.
    if (const qv::Status bound = bindData(); !bound)
        return bound;

    if (m_splash) {
        m_splash->close();
        m_splash = nullptr;
    }
    // Every override cursor on the stack is removed, however many calls pushed one.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();

    // New user notes: shown when NOTES.LOG is a file; anything else at its name is said, as the
    // notes are not shown.
    const qv::NameLook notes = qv::lookAtName(m_module.netDirPath() + u"NOTES.LOG"_s);
    if (notes.file()) {
        // The path is stored in the shared state before the window opens, since the notes window
        // is set up from that state.
        state.NotesFilePath = notes.path;
        QApplication::beep();
        ShowNotesWindow(NotesKind::NewNotes);
    } else if (!notes.nothing()) {
        m_module.message(qv::PromptKind::Exclamation,
                         qv::thenSentence(notes.refusal(), u"The new user notes are not shown."_s));
    }

    // The last user is selected only once the grid is bound, over the first row that bindData
    // chose.
    positionLastUser();
    m_loadingMainWindow = false;
    // The guide is opened on the first run; a marker that cannot be handled comes back as text and
    // is shown.
    if (const QString marker = openGuideOnFirstRun(programDir, openDocument); !marker.isEmpty())
        m_module.message(qv::PromptKind::Exclamation, marker);
    update();
    QCoreApplication::processEvents();
    return {};
}

qv::Status frmCenter::bindData()
{
    ConsoleState& state = m_module.state;
    const QString path = MasterDbPath(state);
    // An empty database path means NETDIR is not set, and the load stops before any open is tried.
    if (path.isEmpty())
        return qv::Status::failure(startupFailureText(
            u"The network folder (NETDIR) is not set in "_s + state.qvnetIniPath() + u"."_s, 3044));
    qv::DbErrorKind openFailure = qv::DbErrorKind::None;
    auto opened = qv::UserDatabase::open(path, qv::Database::Access::ReadWrite, &openFailure);
    if (!opened) {
        // A journal beside the database that may not be played back and cannot be set aside: the
        // refusal names it and who can remove it; the network connection is not at fault.
        if (openFailure == qv::DbErrorKind::Refused)
            return qv::Status::failure(opened.error());
        // Any other failure is coded 3024 when nothing is at the path and 3051 otherwise.
        const bool missing = qv::lookAtName(path).nothing();
        return qv::Status::failure(startupFailureText(opened.error(), missing ? 3024 : 3051));
    }
    const auto count = opened.value().rowCount();
    // A row count that could not be read is taken as zero slots.
    state.UserSlotCount = count ? *count : 0;
    // The database is kept in m_userDb before the models are built, because both models read
    // through it.
    m_userDb.emplace(std::move(opened.value()));

    Data1 = new RosterModel(this, *m_userDb);
    // A failed write passes both the database status and the list of entries not saved to
    // Data1_Error.
    connect(Data1, &RosterModel::writeFailed, this,
            [this](const qv::DbStatus& failure, const QStringList& unsaved) { Data1_Error(failure, unsaved); });
    connect(Data1, &RosterModel::rowStored, this, &frmCenter::Data1_RowStored);
    connect(Data1, &RosterModel::entryRefused, this, [this](const QString& field, const QString& accepts) {
        // A refused entry is reported as, for example, "Age accepts numbers. The entry was not
        // stored."
        m_module.message(qv::PromptKind::Exclamation,
                         field + u" accepts "_s + accepts + u". The entry was not stored."_s);
    });
    spreadUsers->setModel(Data1);
    connect(spreadUsers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Only a move to another row repositions; moving between columns of the same row
                // does nothing.
                if (current.isValid() && current.row() != previous.row())
                    Data1_Reposition();
            });
    // An edited cell shows in the current user's labels at once.
    connect(Data1, &QAbstractItemModel::dataChanged, this, [this] { showCurrentUserLabels(); });
    // A failed first sort on Last_Name stops the load with the model's read failure, coded 3051.
    if (!Data1->sortBy(u"Last_Name"_s, false))
        return qv::Status::failure(startupFailureText(Data1->readFailure().error(), 3051));
    spreadUsers->resizeColumnsToContents();
    // End and Home move to the last and the first slot, in the current column, as Ctrl+End and
    // Ctrl+Home do.
    EventHook::install(spreadUsers, QEvent::KeyPress, [this](QEvent* event) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only End and Home with no modifier, on a grid with rows, are taken; every other key is
        // passed on by returning false.
        if (key->modifiers() != Qt::NoModifier || (key->key() != Qt::Key_End && key->key() != Qt::Key_Home) ||
            Data1->rowCount() == 0)
            return false;
        // With no current cell the column is -1, so it falls back to the first column.
        const int column = std::max(0, spreadUsers->currentIndex().column());
        spreadUsers->setCurrentIndex(
            Data1->index(key->key() == Qt::Key_End ? Data1->rowCount() - 1 : 0, column));
        // Returning true keeps the view from moving within the row as End and Home would.
        return true;
    });

    if (m_splash)
        m_splash->setStatus(u"Analyzing User Database..."_s);

    // The all-users model reads from the same open database as the roster.
    Data2 = new AllUsersModel(this, m_userDb->database());
    spread1->setModel(Data2);
    connect(spread1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showAllUsersLabels(); });
    spread1->resizeColumnsToContents();

    // The first row of each grid is selected when it has rows, which fills the current user's and
    // the all-users labels.
    if (Data1->rowCount() > 0)
        setCurrentUserRow(0);
    if (Data2->rowCount() > 0)
        spread1->setCurrentIndex(Data2->index(0, 0));
    return {};
}

void frmCenter::positionLastUser()
{
    const qv::Expected<QString> saved = m_module.ReadIniValue(u"MAIN"_s, u"LASTUSER"_s);
    // A LASTUSER that cannot be read is reported, and the selection stays where bindData put it.
    if (!saved) {
        m_module.message(qv::PromptKind::Exclamation, qv::lastUserUnreadText(saved.error()));
        return;
    }
    // The saved folder is upper-cased and trimmed before it is looked up in the roster.
    const QString lastUser = saved->toUpper().trimmed();
    if (lastUser.isEmpty())
        return;
    const int row = Data1->findSubDir(lastUser);
    // When no row has that folder, findSubDir gives a negative row and the first row stays
    // selected.
    if (row >= 0)
        setCurrentUserRow(row);
}

void frmCenter::cmdClose_Click()
{
    // Close goes through closeEvent like any other close, so the notes window and unsaved settings
    // are dealt with there too.
    close();
}

void frmCenter::closeEvent(QCloseEvent* event)
{
    // However the console is closed, the notes window asks before its edits are lost; kept
    // open, it keeps the console open too.
    if (m_notesWindow && !m_notesWindow->close()) {
        // Ignoring the event keeps the console open for as long as the notes window stays open.
        event->ignore();
        return;
    }
    commitRosterEdit(); // an edited row is written as a move to another row would write it
    // Closing would drop unsaved settings silently; ask as a move to another user does.
    offerToSaveSettings(Data1Caption->text());
    // The base handler runs only after the roster edit and the settings have been dealt with.
    QWidget::closeEvent(event);
}

void frmCenter::SSIndexTab1_Click()
{
    // Moving to the Users tab puts the keyboard focus in the user grid, so its keys work at once.
    if (SSIndexTab1->currentIndex() == UsersTab)
        spreadUsers->setFocus();
}

} // namespace corvanta
