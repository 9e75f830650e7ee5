// The groups tab: the open group file, its members, and the keys of the two grids.
#include "Corvanta1.h"
#include "EventHook.h"
#include "RosterQueries.h"
#include "common/GroupFile.h"
#include "common/GroupPane.h"
#include "common/ListModel.h"
#include "common/files/SaveTarget.h"
#include "common/files/UserFolders.h"
#include "frmCenter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// The group file the administrator names in the save (new file) or open dialog, starting in
// NETDIR; empty when cancelled. The save dialog refuses a name the new file may not take
// (".GRP" added as the file is created) and stays open for another.
QString groupFileDialog(const Corvanta1& module, bool create)
{
    const qv::Language& language = module.state.language;
    QString folder = module.netDirPath();
    // Drops the last character of the NETDIR path, so the dialog starts from that trimmed folder.
    folder.chop(1);
    const QString filter = language.text(214, u"Group Files"_s) + u" (*.grp)"_s;
    qv::Prompter& prompter = *module.context().prompter;
    // Creating uses the save dialog, which asks before overwriting and runs saveTargetCheck on
    // each chosen name. Opening uses a plain open dialog with the same start folder and filter.
    const QString path =
        create ? prompter.saveFileName(
                     language.text(216, u"Create A New Group File"_s), folder, filter,
                     qv::OverwriteQuestion::Ask,
                     qv::saveTargetCheck(qv::SaveKind::GroupFile, siteDatabases(module.state),
                                         qv::PromptKind::Exclamation, module.messageTitle(),
                                         [](const QString& chosen) {
                                             // The check judges the name in the form the file will
                                             // be created under: trimmed, then passed through
                                             // GroupFile::withExtension, rather than the raw text
                                             // typed.
                                             return qv::GroupFile::withExtension(chosen.trimmed());
                                         }))
               : prompter.openFileName(language.text(217, u"Open a Group File"_s), folder, filter);
    // Trimming turns a blank answer into an empty string, which the callers treat as a cancel.
    return path.trimmed();
}

} // namespace

void frmCenter::connectGroupPane()
{
    // m_memberList owns the model. Data3 is a non-owning alias that the handlers below use, so it
    // must be set before any button or key can fire.
    m_memberList = std::make_unique<qv::ListModel>();
    Data3 = m_memberList.get();
    spread2->setModel(Data3);
    spread2->setSelectionBehavior(QAbstractItemView::SelectRows);
    spread2->setSelectionMode(QAbstractItemView::SingleSelection);

    // Only Close (0), New (2) and Open (4) get handlers; indices 1 and 3 are never connected here.
    for (int index : {0, 2, 4})
        connect(cmdWorkShop[index], &QPushButton::clicked, this, [this, index] { cmdWorkShop_Click(index); });
    // New and Open start enabled. Close is enabled only through cmdWorkShop_Click after a create
    // or open.
    cmdWorkShop[2]->setEnabled(true);
    cmdWorkShop[4]->setEnabled(true);
    for (int index = 0; index < int(cmdAddRemove.size()); ++index)
        connect(cmdAddRemove[index], &QPushButton::clicked, this,
                [this, index] { cmdAddRemove_Click(index); });
    connect(spread1, &QTableView::doubleClicked, this, [this] { spread1_DblClick(); });
    // A key with no typed character (code 0) is passed on. Returning true consumes the key press
    // so the grid never sees it.
    EventHook::install(spread1, QEvent::KeyPress, [this](QEvent* event) {
        const int key = qv::typedCharacter(event);
        return key != 0 && spread1_KeyPress(key);
    });
    EventHook::install(spread2, QEvent::KeyPress, [this](QEvent* event) {
        const int key = qv::typedCharacter(event);
        return key != 0 && spread2_KeyPress(key);
    });
}

// Close disables itself after closing. New and Open enable Close once their call returns. Any
// other index does nothing.
void frmCenter::cmdWorkShop_Click(int index)
{
    switch (index) {
    case 0:
        CloseGroupFile();
        cmdWorkShop[0]->setEnabled(false);
        break;
    case 2:
        CreateGroupFile();
        cmdWorkShop[0]->setEnabled(true);
        break;
    case 4:
        OpenGroupFile();
        cmdWorkShop[0]->setEnabled(true);
        break;
    default:
        break;
    }
}

void frmCenter::CreateGroupFile()
{
    const QString path = groupFileDialog(m_module, true);
    if (path.isEmpty())
        return;
    // The old member list is cleared first so that it never shows beside a new file. If creation
    // fails, the pane is closed and its buttons disabled before the error is shown.
    Data3->clear();
    if (const qv::Status created = m_groupPane.create(path); !created) {
        CloseGroupFile();
        m_module.message(qv::PromptKind::Exclamation, created.error());
        return;
    }
    showOpenGroup();
}

void frmCenter::OpenGroupFile()
{
    const QString path = groupFileDialog(m_module, false);
    if (path.isEmpty())
        return;
    Data3->clear();
    if (const qv::Status opened = m_groupPane.open(path); !opened) {
        // A failed open may leave the pane with a file still open. Since Data3 was already
        // cleared, its members are read again before the error is shown.
        if (m_groupPane.isOpen())
            refreshMemberList();
        m_module.message(qv::PromptKind::Exclamation, opened.error());
        return;
    }
    showOpenGroup();
}

void frmCenter::showOpenGroup()
{
    spread2->setEnabled(true);
    pnlFile4->setText(m_groupPane.path());
    refreshMemberList();
    for (QPushButton* b : cmdAddRemove)
        b->setEnabled(true);
}

void frmCenter::CloseGroupFile()
{
    // With no file open, only the file label and the add/remove buttons are reset.
    if (m_groupPane.isOpen()) {
        Data3->clear();
        m_groupPane.close();
    }
    pnlFile4->clear();
    for (QPushButton* b : cmdAddRemove)
        b->setEnabled(false);
}

void frmCenter::showGroupAgain(qv::PaneFile file)
{
    // Unchanged leaves the pane as it is. Reopened re-shows the file as stored now. Closed also
    // disables the Close button, matching cmdWorkShop_Click(0).
    if (file == qv::PaneFile::Reopened) {
        showOpenGroup();
    } else if (file == qv::PaneFile::Closed) {
        CloseGroupFile();
        cmdWorkShop[0]->setEnabled(false);
    }
}

void frmCenter::refreshMemberList()
{
    if (const qv::DbStatus read = qv::showMembers(m_groupPane, Data3, spread2); !read)
        m_module.message(qv::PromptKind::Exclamation, read.error());
}

qv::UserRecord frmCenter::shownAllUsersRow() const
{
    return qv::shownUser(lblLast2, lblFirst2, lblMiddle2, lblSubDir2, lblId2);
}

void frmCenter::moveAllUsersRow(int row)
{
    qv::moveTo(spread1, Data2, row);
}

qv::PaneMessage frmCenter::paneMessage()
{
    // Wraps the module's message box in a callable, so the qv pane functions can ask questions
    // without knowing this window.
    return [this](qv::PromptKind kind, const QString& text, qv::PromptButtons buttons) {
        return m_module.message(kind, text, buttons);
    };
}

void frmCenter::cmdAddRemove_Click(int index)
{
    // Each case reports whether the group file was replaced or removed; showGroupAgain then brings
    // the pane in line with that.
    qv::PaneFile file = qv::PaneFile::Unchanged;
    switch (index) {
    case 0:
        file = qv::addMember(m_groupPane, Data3, shownAllUsersRow(), paneMessage());
        // When the file changed, the cursor does not advance and the member list is not reread
        // here, because showGroupAgain handles it.
        if (file != qv::PaneFile::Unchanged)
            break;
        // The next user becomes current, so that repeated presses add a run of users.
        spread1->setFocus();
        // For example, with row 3 current, the add makes row 4 current.
        moveAllUsersRow(spread1->currentIndex().row() + 1);
        refreshMemberList();
        break;
    case 1:
        // The pane function calls back refreshMemberList itself, so no refresh follows here.
        file = qv::removeCurrentMember(m_groupPane, spread2, Data3, paneMessage(), [this] { refreshMemberList(); });
        spread2->setFocus();
        break;
    case 2:
        file = qv::addAllMembers(m_groupPane, Data3, MasterDbPath(m_module.state), paneMessage());
        if (file == qv::PaneFile::Unchanged)
            refreshMemberList();
        break;
    case 3:
        file = qv::removeAllMembers(m_groupPane, Data3, m_module.state.language, paneMessage());
        if (file == qv::PaneFile::Unchanged)
            refreshMemberList();
        break;
    default:
        break;
    }
    showGroupAgain(file);
}

void frmCenter::spread1_DblClick()
{
    cmdAddRemove_Click(0);
}

bool frmCenter::spread1_KeyPress(int keyAscii)
{
    // Enter (13) or space (32) adds the current user, but only while the add button is enabled,
    // that is, while a group file is shown. Other keys go to type-ahead, which gets a null
    // database when none is open.
    if (cmdAddRemove[0]->isEnabled() && (keyAscii == 13 || keyAscii == 32)) {
        cmdAddRemove_Click(0);
        return true;
    }
    return qv::userTypeAhead(m_userDb ? &*m_userDb : nullptr, spread1, Data2, keyAscii);
}

bool frmCenter::spread2_KeyPress(int keyAscii)
{
    // With no group file shown, keys in the member grid are left to the grid.
    if (!cmdAddRemove[0]->isEnabled())
        return false;
    return qv::memberTypeAhead(m_groupPane, spread2, Data3, keyAscii);
}

} // namespace corvanta
