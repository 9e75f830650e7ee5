/*
 * Edits group files in a dialog: the left grid lists every user of the user database, and the
 * right one lists the members of the single group file m_pane holds open. The constructor builds
 * the controls and then loads the user list. New or Open puts a file into m_pane and enables the
 * add and remove buttons; Close, Exit Groups, closing the window and the destructor all pass
 * through CloseGroupFile. Each add or remove goes through a qv helper that returns a PaneFile, and
 * showGroupAgain follows it when the file was reopened or closed. Keys on both grids arrive
 * through the event filter, and every message goes through the context's prompter.
 */
#include "frmGroups.h"

#include "common/GroupFile.h"
#include "common/files/Paths.h"
#include "common/files/SaveTarget.h"
#include "shell/ShellState.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// Every grid here is read-only, selects one whole row at a time, has no row header and stretches
// its last column.
QTableView* newGrid(QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

frmGroups::frmGroups(GroupEditorContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context))
{
    setWindowTitle(u"Morlaine Group Maintenance"_s);
    buildControls();
    Form_Load();
}

// The group file is closed first. spread1 then lets go of Data2 before m_users frees the model,
// since the view, as a child widget, outlives the members.
frmGroups::~frmGroups()
{
    CloseGroupFile();
    spread1->setModel(nullptr);
    m_users.reset();
}

void frmGroups::buildControls()
{
    m_users = std::make_unique<qv::ListModel>();
    m_members = std::make_unique<qv::ListModel>();
    // Data2 and Data3 point at the models that m_users and m_members own.
    Data2 = m_users.get();
    Data3 = m_members.get();

    frameControl[0] = new QGroupBox(u"User Database"_s, this);
    spread1 = newGrid(frameControl[0]);
    spread1->setModel(Data2);
    auto* users = new QVBoxLayout(frameControl[0]);
    users->addWidget(spread1);
    // The notes wrap, so that the window fits a 1280-pixel screen with room to spare.
    auto* usersNote = new QLabel(
        u"For rapid addition of select users to the current group, use the Enter Key or Space Bar."_s, this);
    usersNote->setWordWrap(true);
    users->addWidget(usersNote);
    // The hidden labels hold the current user's fields: showCurrentUser fills them and Add reads
    // them through shownUser.
    for (QLabel** label : {&lblLast2, &lblFirst2, &lblMiddle2, &lblSubDir2, &lblId2}) {
        *label = new QLabel(this);
        (*label)->hide(); // bound to the current user, not shown
    }

    frameControl[2] = new QGroupBox(u"Current Group File:"_s, this);
    pnlFile[4] = new QLabel(frameControl[2]);
    pnlFile[4]->setFrameShape(QFrame::Panel);
    pnlFile[4]->setFrameShadow(QFrame::Sunken);
    // A long file name does not widen the window; the panel shows what its width holds.
    pnlFile[4]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    spread2 = newGrid(frameControl[2]);
    spread2->setModel(Data3);
    spread2->setEnabled(false);
    auto* members = new QVBoxLayout(frameControl[2]);
    members->addWidget(pnlFile[4]);
    members->addWidget(spread2);
    auto* membersNote = new QLabel(
        u"Clicking Remove will delete a user from the current group but NOT from the User Database."_s, this);
    membersNote->setWordWrap(true);
    members->addWidget(membersNote);

    const std::array<QString, 4> addRemove = {u"A&dd -->"_s, u"Remove"_s, u"Add &All -->"_s, u"Remove All"_s};
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    // Added in the order 0, 2, 1, 3 so the buttons read Add, Add All, Remove, Remove All from the
    // top, while each keeps the index cmdAddRemove_Click switches on.
    for (int i : {0, 2, 1, 3}) {
        cmdAddRemove[i] = new QPushButton(addRemove[i], this);
        cmdAddRemove[i]->setEnabled(false);
        middle->addWidget(cmdAddRemove[i]);
        connect(cmdAddRemove[i], &QPushButton::clicked, this, [this, i] { cmdAddRemove_Click(i); });
    }
    middle->addWidget(new QLabel(u"Click Add or Add All to include users\nin the current group."_s, this));
    middle->addStretch();

    auto* bottom = new QHBoxLayout;
    // Only slots 0, 2 and 4 of cmdWorkShop get buttons; slots 1 and 3 stay null.
    for (const auto& [i, caption] : {std::pair{2, u"&New"_s}, {4, u"&Open"_s}, {0, u"&Close"_s}}) {
        cmdWorkShop[i] = new QPushButton(caption, this);
        bottom->addWidget(cmdWorkShop[i]);
        connect(cmdWorkShop[i], &QPushButton::clicked, this, [this, index = i] { cmdWorkShop_Click(index); });
    }
    bottom->addStretch();
    cmdExit = new QPushButton(u"Exit Groups"_s, this);
    bottom->addWidget(cmdExit);
    connect(cmdExit, &QPushButton::clicked, this, &frmGroups::cmdExit_Click);
    // No file is open yet: Close is disabled, and New and Open are enabled.
    setFileButtons(false);

    auto* top = new QHBoxLayout;
    top->addWidget(frameControl[0], 1);
    top->addLayout(middle);
    top->addWidget(frameControl[2], 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(bottom);
    resize(820, 480);

    connect(spread1, &QTableView::doubleClicked, this, [this] { spread1_DblClick(); });
    spread1->installEventFilter(this);
    spread2->installEventFilter(this);
}

// When the user database cannot be opened the method returns at once: the list stays empty,
// m_userDb stays empty and the current-row connection is never made.
void frmGroups::Form_Load()
{
    auto db = qv::UserDatabase::open(m_context.masterPath, qv::Database::Access::ReadOnly);
    if (!db) {
        message(qv::PromptKind::Exclamation, u"The user database %1 cannot be opened: %2"_s.arg(
                                                 QDir::toNativeSeparators(m_context.masterPath), db.error()));
        return;
    }
    m_userDb.emplace(std::move(db).value());
    // A failed load is reported, but the headers, hidden columns and current row are still set up.
    if (const qv::DbStatus read = Data2->load(m_userDb->database(), qv::UserDatabase::allUsersSql()); !read)
        message(qv::PromptKind::Exclamation, read.error());
    qv::setNameHeaders(Data2);
    // Columns 3 and 4 hold the ID and the subfolder, which showCurrentUser still reads into the
    // hidden labels.
    for (int c : {3, 4})
        spread1->setColumnHidden(c, true);
    connect(spread1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrentUser(); });
    qv::moveTo(spread1, Data2, 0);
}

void frmGroups::showCurrentUser()
{
    // With no current row (-1) every label is emptied.
    const int row = spread1->currentIndex().row();
    const auto field = [this, row](int column) {
        return row < 0 ? QString() : Data2->data(Data2->index(row, column)).toString();
    };
    lblLast2->setText(field(0));
    lblFirst2->setText(field(1));
    lblMiddle2->setText(field(2));
    lblId2->setText(field(3));
    lblSubDir2->setText(field(4));
}

int frmGroups::message(qv::PromptKind kind, const QString& text, qv::PromptButtons buttons)
{
    // Without a prompter nothing is shown and the answer is Ok.
    return m_context.prompter ? m_context.prompter->message(kind, ProgramTitle, text, buttons)
                              : int(qv::AnswerOk);
}

qv::PaneMessage frmGroups::paneMessage()
{
    return [this](qv::PromptKind kind, const QString& text, qv::PromptButtons buttons) {
        return message(kind, text, buttons);
    };
}

void frmGroups::setFileButtons(bool open)
{
    cmdWorkShop[0]->setEnabled(open);
    cmdWorkShop[2]->setEnabled(!open);
    cmdWorkShop[4]->setEnabled(!open);
}

void frmGroups::cmdExit_Click()
{
    CloseGroupFile();
    QCoreApplication::processEvents();
    accept();
}

void frmGroups::closeEvent(QCloseEvent* event)
{
    CloseGroupFile();
    QDialog::closeEvent(event);
}

void frmGroups::cmdWorkShop_Click(int index)
{
    switch (index) {
    case 0:
        CloseGroupFile();
        setFileButtons(false);
        break;
    case 2:
        CreateGroupFile();
        break;
    case 4:
        OpenGroupFile();
        break;
    default:
        break;
    }
}

void frmGroups::CreateGroupFile()
{
    // netDir ends with '/', which chop removes before the folder is given to the dialog.
    QString folder = m_context.netDir;
    folder.chop(1);
    const QString filter = m_context.language.text(214, u"Group Files"_s) + u" (*.grp)"_s;
    // The dialog refuses a name the new file may not take, the name settled (extension included),
    // before it asks once about replacing the file.
    const auto settled = [](const QString& chosen) { return qv::GroupFile::withExtension(chosen.trimmed()); };
    const QString chosen = m_context.prompter->saveFileName(
        m_context.language.text(216, u"Create A New Group File"_s), folder, filter,
        qv::OverwriteQuestion::Ask,
        qv::saveTargetCheck(qv::SaveKind::GroupFile, m_context.site, qv::PromptKind::Exclamation,
                            ProgramTitle, settled));
    // A cancelled dialog leaves everything as it was.
    if (chosen.trimmed().isEmpty())
        return;
    const QString path = settled(chosen);
    Data3->clear();
    // A failed create closes the pane and returns the buttons to their no-file state before the
    // error is shown.
    if (const qv::Status created = m_pane.create(path); !created) {
        CloseGroupFile();
        setFileButtons(false);
        message(qv::PromptKind::Exclamation, created.error());
        return;
    }
    setFileButtons(true);
    showOpenGroup();
    // groupCreated runs only after a successful create, so the group lists pick up the new file.
    if (m_context.groupCreated)
        m_context.groupCreated();
}

void frmGroups::OpenGroupFile()
{
    QString folder = m_context.netDir;
    folder.chop(1);
    const QString filter = m_context.language.text(214, u"Group Files"_s) + u" (*.grp)"_s;
    const QString chosen = m_context.prompter->openFileName(
        m_context.language.text(217, u"Open a Group File"_s), folder, filter);
    if (chosen.trimmed().isEmpty())
        return;
    Data3->clear();
    // A failed open refreshes the member list and shows the error; the file buttons stay as they
    // were.
    if (const qv::Status opened = m_pane.open(chosen); !opened) {
        refreshMemberList();
        message(qv::PromptKind::Exclamation, opened.error());
        return;
    }
    setFileButtons(true);
    showOpenGroup();
}

void frmGroups::showOpenGroup()
{
    spread2->setEnabled(true);
    // The panel ignores its text's width, so the full path is also set as the tooltip.
    pnlFile[4]->setText(QDir::toNativeSeparators(m_pane.path()));
    pnlFile[4]->setToolTip(pnlFile[4]->text());
    refreshMemberList();
    for (QPushButton* b : cmdAddRemove)
        b->setEnabled(true);
}

void frmGroups::CloseGroupFile()
{
    // Only an open pane is cleared and closed, but the panel and the add and remove buttons are
    // always reset; the file buttons are left to the caller.
    if (m_pane.isOpen()) {
        Data3->clear();
        m_pane.close();
    }
    pnlFile[4]->clear();
    pnlFile[4]->setToolTip({});
    for (QPushButton* b : cmdAddRemove)
        b->setEnabled(false);
}

void frmGroups::showGroupAgain(qv::PaneFile file)
{
    // Reopened redisplays the file as stored now, Closed returns to the no-file state, and
    // Unchanged does nothing.
    if (file == qv::PaneFile::Reopened) {
        showOpenGroup();
    } else if (file == qv::PaneFile::Closed) {
        CloseGroupFile();
        setFileButtons(false);
    }
}

void frmGroups::refreshMemberList()
{
    if (const qv::DbStatus read = qv::showMembers(m_pane, Data3, spread2); !read)
        message(qv::PromptKind::Exclamation, read.error());
}

void frmGroups::cmdAddRemove_Click(int index)
{
    // Double-click and Enter reach here without a button, so the disabled Add button and the pane
    // both guard against a closed file.
    if (!cmdAddRemove[0]->isEnabled() || !m_pane.isOpen())
        return;
    qv::PaneFile file = qv::PaneFile::Unchanged;
    switch (index) {
    case 0:
        file = qv::addMember(m_pane, Data3, qv::shownUser(lblLast2, lblFirst2, lblMiddle2, lblSubDir2, lblId2),
                             paneMessage());
        // When the file was reopened or closed, the move and refresh are skipped and
        // showGroupAgain handles it.
        if (file != qv::PaneFile::Unchanged)
            break;
        // The next user becomes current, so that repeated presses add a run of users.
        spread1->setFocus();
        // From row 4 the user on row 5 becomes current.
        qv::moveTo(spread1, Data2, spread1->currentIndex().row() + 1);
        refreshMemberList();
        break;
    case 1:
        // Removal takes the refresh as a callback rather than refreshing here.
        file = qv::removeCurrentMember(m_pane, spread2, Data3, paneMessage(), [this] { refreshMemberList(); });
        spread2->setFocus();
        break;
    case 2:
        // NETDIR's user database, the one the user list shows; never one in the working folder.
        file = qv::addAllMembers(m_pane, Data3, m_context.masterPath, paneMessage());
        if (file == qv::PaneFile::Unchanged)
            refreshMemberList();
        break;
    case 3:
        file = qv::removeAllMembers(m_pane, Data3, m_context.language, paneMessage());
        if (file == qv::PaneFile::Unchanged)
            refreshMemberList();
        break;
    default:
        break;
    }
    showGroupAgain(file);
}

void frmGroups::spread1_DblClick()
{
    cmdAddRemove_Click(0);
}

bool frmGroups::spread1_KeyPress(int keyAscii)
{
    // Enter (13) or Space (32) adds the current user while adding is enabled. Any other key
    // searches the user list, passing no database when none was opened.
    if (cmdAddRemove[0]->isEnabled() && (keyAscii == 13 || keyAscii == 32)) {
        cmdAddRemove_Click(0);
        return true;
    }
    return qv::userTypeAhead(m_userDb ? &*m_userDb : nullptr, spread1, Data2, keyAscii);
}

bool frmGroups::spread2_KeyPress(int keyAscii)
{
    // The member list is searched only while a file is open.
    if (!cmdAddRemove[0]->isEnabled())
        return false;
    return qv::memberTypeAhead(m_pane, spread2, Data3, keyAscii);
}

bool frmGroups::eventFilter(QObject* watched, QEvent* event)
{
    // A key press on either grid that gives a typed character goes to its handler, and a true
    // result consumes it; character 0 falls through.
    if (event->type() == QEvent::KeyPress && (watched == spread1 || watched == spread2)) {
        const int key = qv::typedCharacter(event);
        if (key != 0)
            return watched == spread1 ? spread1_KeyPress(key) : spread2_KeyPress(key);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pellaxis
