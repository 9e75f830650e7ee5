#pragma once

#include "common/Prompter.h"

#include <QString>
#include <functional>

class QEvent;
class QSqlQueryModel;
class QTableView;

namespace qv {

class GroupPane;
struct Language;

// The grids and buttons of a group pane (the console's groups tab, the analysis program's group
// editor): the user list, the member list, and the buttons that move users between them.

// The character of a key press on a grid, or 0 for keys without one (arrows, page keys) and
// control characters other than Enter, which stay with the grid.
int typedCharacter(QEvent* event);

// Makes row `row` of a lazily fetched list current; false when the list is shorter.
bool moveTo(QTableView* grid, QSqlQueryModel* model, int row);

// Type-ahead in the member list: the member the typed character leads to becomes current. False
// (the key left to the grid) when no group file is open.
bool memberTypeAhead(GroupPane& pane, QTableView* members, QSqlQueryModel* model, int keyAscii);

// How the pane's window shows a message and returns the answer.
using PaneMessage = std::function<int(PromptKind, const QString&, PromptButtons)>;

// "Add all": every user of the user database at masterDbPath joins the open group; a failure is
// shown.
void addAllMembers(GroupPane& pane, const QString& masterDbPath, const PaneMessage& message);
// "Remove all": the group is emptied once the administrator agrees (text 178); a failure is
// shown.
void removeAllMembers(GroupPane& pane, const Language& language, const PaneMessage& message);

} // namespace qv
