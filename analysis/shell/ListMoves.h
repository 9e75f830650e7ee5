#pragma once

#include "common/ui/ListMoves.h"

#include <optional>

class QListWidget;

namespace pellaxis {

// The lists of the editor's "Available"/"Selected" pairs.
enum class ListArray
{
    Logs,  // listLogs
    Group, // listGroup
};

enum class MoveKind
{
    Add,
    Remove,
    Insert,
    ClearAll,
};

// What a button of cmdAddRemove does: the move and its pair (source and target list indexes).
struct PairMove
{
    MoveKind kind = MoveKind::Add;
    ListArray lists = ListArray::Group;
    int source = 0;
    int target = 0;
};
// The move of cmdAddRemove(index); nullopt for an index outside 0..27.
std::optional<PairMove> pairMove(int buttonIndex);

enum class ListEvent
{
    DoubleClick,
    Enter,
    Delete,
};
// The cmdAddRemove button a list event presses; nullopt when the event does nothing there.
std::optional<int> buttonForListEvent(ListArray lists, int listIndex, ListEvent event);

using qv::addSelected;
using qv::insertSelected;
using qv::removeSelected;

} // namespace pellaxis
