/*
 * Connects a group pane's Qt grids to GroupPane: key presses become type-ahead moves, the member
 * list gets name headings and a hidden user-id column, and the buttons call the pane. Every button
 * goes through runOnOpenFile. It checks fileChange before the action and again after a failed one.
 * A changed file makes showChangedFile empty the member model, close or reopen the pane and tell
 * the window, and the returned PaneFile says which.
 */
#include "GroupPaneGrids.h"

#include "common/GroupPane.h"
#include "common/Language.h"
#include "common/ListModel.h"
#include "common/UserDatabase.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

int typedCharacter(QEvent* event)
{
    // The event must be a key event, and only its first UTF-16 unit counts: Tab (9) or Escape (27)
    // gives 0, while Enter (13) and a space (32) pass.
    const QString text = static_cast<QKeyEvent*>(event)->text();
    const int code = text.isEmpty() ? 0 : text.at(0).unicode();
    return code == 13 || code >= 32 ? code : 0;
}

bool moveTo(QTableView* grid, ListModel* model, int row)
{
    // Negative rows and rows at or past the end leave the grid's current index alone.
    if (row < 0 || row >= model->rowCount())
        return false;
    grid->setCurrentIndex(model->index(row, 0));
    return true;
}

bool userTypeAhead(UserDatabase* users, QTableView* grid, ListModel* model, int keyAscii)
{
    if (!users)
        return false;
    const auto row = users->typeAheadRow(QString(QChar(keyAscii)));
    // A failed lookup, or one that finds no row, moves nothing, yet true is still returned because
    // a database is open.
    if (row && row.value())
        moveTo(grid, model, *row.value());
    return true;
}

void setNameHeaders(ListModel* model)
{
    const QStringList headers = {u"Last Name"_s, u"First Name"_s, u"Middle Initial"_s};
    for (int c = 0; c < int(headers.size()); ++c)
        model->setHeaderData(c, Qt::Horizontal, headers[c]);
}

DbStatus showMembers(GroupPane& pane, ListModel* members, QTableView* grid)
{
    Database* file = pane.database();
    if (!file)
        return {};
    // Headings and the hidden column are set whether or not the read succeeded, so a failed load
    // shows an empty, labelled list.
    const DbStatus read = members->load(*file, GroupPane::memberGridSql());
    setNameHeaders(members);
    grid->setColumnHidden(3, true);
    return read;
}

bool memberTypeAhead(GroupPane& pane, QTableView* members, ListModel* model, int keyAscii)
{
    if (!pane.isOpen())
        return false;
    const auto row = pane.typeAheadRow(QString(QChar(keyAscii)));
    if (row && row.value())
        moveTo(members, model, *row.value());
    return true;
}

UserRecord shownUser(const QLabel* lastName, const QLabel* firstName, const QLabel* middleInit,
                     const QLabel* subDir, const QLabel* userId)
{
    UserRecord user;
    user.lastName = lastName->text();
    user.firstName = firstName->text();
    user.middleInit = middleInit->text();
    user.subDir = subDir->text();
    user.userId = userId->text();
    return user;
}

namespace {

// Says what became of the open file, lets the member list go and opens the file again.
PaneFile showChangedFile(GroupPane& pane, GroupFileChange change, ListModel* members,
                         const PaneMessage& message)
{
    const QString name = QFileInfo(pane.path()).fileName();
    // Emptied in both outcomes, before the pane closes or reopens.
    members->clear();
    if (change == GroupFileChange::Removed) {
        pane.close();
        message(PromptKind::Exclamation,
                u"%1 was removed on another workstation; no group file is open now."_s.arg(name),
                PromptButtons::Ok);
        return PaneFile::Closed;
    }
    // Any change other than removal is taken as a replacement; a failed reopen leaves nothing open
    // and puts its error in the message.
    if (const Status reopened = pane.reopen(); !reopened) {
        message(PromptKind::Exclamation,
                u"%1 was replaced on another workstation and cannot be opened: %2"_s.arg(name, reopened.error()),
                PromptButtons::Ok);
        return PaneFile::Closed;
    }
    message(PromptKind::Exclamation,
            u"%1 was replaced on another workstation; it is shown again as stored."_s.arg(name), PromptButtons::Ok);
    return PaneFile::Reopened;
}

} // namespace

PaneFile runOnOpenFile(GroupPane& pane, ListModel* members, const PaneMessage& message,
                       const std::function<Status()>& action)
{
    if (!pane.isOpen())
        return PaneFile::Unchanged;
    // Checked first, so a changed file is reported and the action never runs.
    if (const GroupFileChange change = pane.fileChange(); change != GroupFileChange::None)
        return showChangedFile(pane, change, members, message);
    const Status done = action();
    if (done)
        return PaneFile::Unchanged;
    // A file replaced while the action ran makes the engine refuse the write in its own words.
    if (const GroupFileChange change = pane.fileChange(); change != GroupFileChange::None)
        return showChangedFile(pane, change, members, message);
    // The result stays Unchanged, so the return value does not tell a failure from a success.
    message(PromptKind::Exclamation, done.error(), PromptButtons::Ok);
    return PaneFile::Unchanged;
}

PaneFile addMember(GroupPane& pane, ListModel* members, const UserRecord& user, const PaneMessage& message)
{
    // Returns before runOnOpenFile, so a changed file goes unreported here.
    if (user.lastName.isEmpty())
        return PaneFile::Unchanged;
    return runOnOpenFile(pane, members, message, [&] { return pane.add(user); });
}

PaneFile removeCurrentMember(GroupPane& pane, QTableView* memberGrid, ListModel* members,
                             const PaneMessage& message, const std::function<void()>& refresh)
{
    const QModelIndex current = memberGrid->currentIndex();
    if (!pane.isOpen() || !current.isValid())
        return PaneFile::Unchanged;
    // Read before the action, because showChangedFile may empty the model this row is in.
    const QString userId = members->data(members->index(current.row(), 3)).toString();
    const PaneFile file = runOnOpenFile(pane, members, message, [&] { return pane.remove(userId); });
    if (file != PaneFile::Unchanged)
        return file;
    refresh();
    // This also runs after a failed removal. Removing row 4 of 5 leaves 4 rows, and min(4, 3) = 3
    // is the new last row; an emptied list gives -1, which moveTo refuses.
    moveTo(memberGrid, members, std::min(current.row(), members->rowCount() - 1));
    return file;
}

PaneFile addAllMembers(GroupPane& pane, ListModel* members, const QString& masterDbPath,
                       const PaneMessage& message)
{
    return runOnOpenFile(pane, members, message, [&]() -> Status { return pane.addAll(masterDbPath).status(); });
}

PaneFile removeAllMembers(GroupPane& pane, ListModel* members, const Language& language,
                          const PaneMessage& message)
{
    return runOnOpenFile(pane, members, message, [&]() -> Status {
        // Its refusal is returned before the question is asked.
        if (const Status writable = pane.checkRemoveAll(); !writable)
            return writable;
        if (message(PromptKind::Information, language.text(178, u"Delete all users from this group?"_s),
                    PromptButtons::YesNo) != AnswerYes)
            return {};
        return pane.removeAll();
    });
}

} // namespace qv
