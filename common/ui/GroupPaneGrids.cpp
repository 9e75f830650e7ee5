#include "GroupPaneGrids.h"

#include "common/GroupPane.h"
#include "common/Language.h"
#include "common/UserDatabase.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSqlQueryModel>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

int typedCharacter(QEvent* event)
{
    const QString text = static_cast<QKeyEvent*>(event)->text();
    const int code = text.isEmpty() ? 0 : text.at(0).unicode();
    return code == 13 || code >= 32 ? code : 0;
}

bool moveTo(QTableView* grid, QSqlQueryModel* model, int row)
{
    while (row >= model->rowCount() && model->canFetchMore())
        model->fetchMore();
    if (row < 0 || row >= model->rowCount())
        return false;
    grid->setCurrentIndex(model->index(row, 0));
    return true;
}

bool userTypeAhead(UserDatabase* users, QTableView* grid, QSqlQueryModel* model, int keyAscii)
{
    if (!users)
        return false;
    const auto row = users->typeAheadRow(QString(QChar(keyAscii)));
    if (row && row.value())
        moveTo(grid, model, *row.value());
    return true;
}

bool memberTypeAhead(GroupPane& pane, QTableView* members, QSqlQueryModel* model, int keyAscii)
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

void addMember(GroupPane& pane, const UserRecord& user, const PaneMessage& message)
{
    if (!pane.isOpen() || user.lastName.isEmpty())
        return;
    if (const Status added = pane.add(user); !added)
        message(PromptKind::Exclamation, added.error(), PromptButtons::Ok);
}

void removeCurrentMember(GroupPane& pane, QTableView* members, QSqlQueryModel* model,
                         const PaneMessage& message, const std::function<void()>& refresh)
{
    const QModelIndex current = members->currentIndex();
    if (!pane.isOpen() || !current.isValid())
        return;
    const QString userId = model->data(model->index(current.row(), 3)).toString();
    if (const Status removed = pane.remove(userId); !removed)
        message(PromptKind::Exclamation, removed.error(), PromptButtons::Ok);
    refresh();
    moveTo(members, model, std::min(current.row(), model->rowCount() - 1));
}

void addAllMembers(GroupPane& pane, const QString& masterDbPath, const PaneMessage& message)
{
    if (auto added = pane.addAll(masterDbPath); !added)
        message(PromptKind::Exclamation, added.error(), PromptButtons::Ok);
}

void removeAllMembers(GroupPane& pane, const Language& language, const PaneMessage& message)
{
    if (message(PromptKind::Information, language.text(178, u"Delete all users from this group?"_s),
                PromptButtons::YesNo) == AnswerYes) {
        if (const Status removed = pane.removeAll(); !removed)
            message(PromptKind::Exclamation, removed.error(), PromptButtons::Ok);
    }
}

} // namespace qv
