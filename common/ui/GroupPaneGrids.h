#pragma once

#include "common/Database.h"
#include "common/Prompter.h"
#include "common/Result.h"

#include <QString>
#include <functional>

class QEvent;
class QLabel;
class QTableView;

namespace qv {

class GroupPane;
struct Language;
class ListModel;
class UserDatabase;
struct UserRecord;

// The grids and buttons of a group pane (the console's groups tab, the analysis program's group
// editor): the user list, the member list, and the buttons that move users between them.

// The character of a key press on a grid, or 0 for keys without one (arrows, page keys) and
// control characters other than Enter, which stay with the grid.
int typedCharacter(QEvent* event);

// Makes row `row` of a list current; false when the list is shorter.
bool moveTo(QTableView* grid, ListModel* model, int row);

// Type-ahead in the user list: the user the typed character leads to becomes current. The
// character is a bound value, so an apostrophe searches like any other. False (the key left to
// the grid) when no user database is open.
bool userTypeAhead(UserDatabase* users, QTableView* grid, ListModel* model, int keyAscii);
// The headings of a list of names: last name, first name, middle initial.
void setNameHeaders(ListModel* model);
// Shows the members of the open group file in the member list (last name, first name, middle
// initial by last name; the user id, which names the member to remove, in a hidden fourth
// column); nothing when no group file is open. A list that cannot be read is shown empty and its
// failure returned for the window to say.
DbStatus showMembers(GroupPane& pane, ListModel* members, QTableView* grid);

// Type-ahead in the member list: the member the typed character leads to becomes current. False
// (the key left to the grid) when no group file is open.
bool memberTypeAhead(GroupPane& pane, QTableView* members, ListModel* model, int keyAscii);

// How the pane's window shows a message and returns the answer.
using PaneMessage = std::function<int(PromptKind, const QString&, PromptButtons)>;

// What the pane's window shows after an action of its buttons.
enum class PaneFile
{
    Unchanged, // the action ran on the open file (its failure, if any, was shown)
    Reopened,  // the file had been replaced: it is open again as stored; the action did not run
    Closed,    // the file had been removed, or what replaced it cannot be opened: none is open
};

// Runs one action of the pane's buttons on the open group file. When the file was replaced or
// removed since the pane opened it (another workstation's New over its name, a result group of
// that name), as its device and inode tell before the action and after a failed one, the action
// does not run (or its failure is not shown): the window is told so in the user's words, the
// member list lets go of the old file, and the file is opened again as stored, or the pane closed
// when it is gone. Any other failure of the action is shown as it stands.
PaneFile runOnOpenFile(GroupPane& pane, ListModel* members, const PaneMessage& message,
                       const std::function<Status()>& action);

// The user the labels beside the user list show.
UserRecord shownUser(const QLabel* lastName, const QLabel* firstName, const QLabel* middleInit,
                     const QLabel* subDir, const QLabel* userId);
// The pane's buttons, each through runOnOpenFile; nothing happens without an open group.
// "Add": the user shown beside the user list joins the open group; nothing happens for a user
// without a last name.
PaneFile addMember(GroupPane& pane, ListModel* members, const UserRecord& user, const PaneMessage& message);
// "Remove": the member current in the member list (its hidden fourth column holds the user id)
// leaves the open group; refresh then reloads the list and the row that took the member's place,
// or the last row, becomes current. Nothing happens without a current member.
PaneFile removeCurrentMember(GroupPane& pane, QTableView* memberGrid, ListModel* members,
                             const PaneMessage& message, const std::function<void()>& refresh);
// "Add all": every user of the user database at masterDbPath joins the open group.
PaneFile addAllMembers(GroupPane& pane, ListModel* members, const QString& masterDbPath,
                       const PaneMessage& message);
// "Remove all": the group is emptied once the administrator agrees (text 178).
PaneFile removeAllMembers(GroupPane& pane, ListModel* members, const Language& language,
                          const PaneMessage& message);

} // namespace qv
