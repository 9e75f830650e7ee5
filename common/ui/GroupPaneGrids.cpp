#include "GroupPaneGrids.h"

#include "common/GroupPane.h"
#include "common/Language.h"

#include <QKeyEvent>
#include <QSqlQueryModel>
#include <QTableView>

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

bool memberTypeAhead(GroupPane& pane, QTableView* members, QSqlQueryModel* model, int keyAscii)
{
    if (!pane.isOpen())
        return false;
    const auto row = pane.typeAheadRow(QString(QChar(keyAscii)));
    if (row && row.value())
        moveTo(members, model, *row.value());
    return true;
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
