#pragma once

#include "common/Prompter.h"

#include <QString>
#include <functional>

class QEvent;
class QLabel;
class QSqlQueryModel;
class QTableView;

namespace qv {

class GroupPane;
struct Language;
class UserDatabase;
struct UserRecord;

// The grids and buttons of a group pane (the console's groups tab, the analysis program's group
// editor): the user list, the member list, and the buttons that move users between them.

// The character of a key press on a grid, or 0 for keys without one (arrows, page keys) and
// control characters other than Enter, which stay with the grid.
int typedCharacter(QEvent* event);

// Makes row `row` of a lazily fetched list current; false when the list is shorter.
bool moveTo(QTableView* grid, QSqlQueryModel* model, int row);

// Type-ahead in the user list: the user the typed character leads to becomes current. The
// character is a bound value, so an apostrophe searches like any other. False (the key left to
// the grid) when no user database is open.
bool userTypeAhead(UserDatabase* users, QTableView* grid, QSqlQueryModel* model, int keyAscii);
// Type-ahead in the member list: the member the typed character leads to becomes current. False
// (the key left to the grid) when no group file is open.
bool memberTypeAhead(GroupPane& pane, QTableView* members, QSqlQueryModel* model, int keyAscii);

// How the pane's window shows a message and returns the answer.
using PaneMessage = std::function<int(PromptKind, const QString&, PromptButtons)>;

// The user the labels beside the user list show.
UserRecord shownUser(const QLabel* lastName, const QLabel* firstName, const QLabel* middleInit,
                     const QLabel* subDir, const QLabel* userId);
// "Add": the user shown beside the user list joins the open group; nothing happens for a user
// without a last name or without an open group. A failure is shown.
void addMember(GroupPane& pane, const UserRecord& user, const PaneMessage& message);
// "Remove": the member current in the member list (its hidden fourth column holds the user id)
// leaves the open group; refresh then reloads the list and the row that took the member's place,
// or the last row, becomes current. Nothing happens without a current member or an open group.
void removeCurrentMember(GroupPane& pane, QTableView* members, QSqlQueryModel* model,
                         const PaneMessage& message, const std::function<void()>& refresh);
// "Add all": every user of the user database at masterDbPath joins the open group; a failure is
// shown.
void addAllMembers(GroupPane& pane, const QString& masterDbPath, const PaneMessage& message);
// "Remove all": the group is emptied once the administrator agrees (text 178); a failure is
// shown.
void removeAllMembers(GroupPane& pane, const Language& language, const PaneMessage& message);

} // namespace qv
