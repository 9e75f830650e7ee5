/*
 * Maps the editor's cmdAddRemove buttons to list moves, and list events to buttons, through one
 * table of seven Available/Selected pairs. pairMove searches the table for a button index.
 * buttonForListEvent finds the button that a double-click, Enter or Delete in a list stands for,
 * so the keys and the mouse reach the same move as the buttons.
 */
#include "ListMoves.h"

#include <QListWidget>
#include <array>

namespace pellaxis {

namespace {

// One pair: which list array it uses, its source and target indexes, and the indexes of its four
// buttons.
struct PairButtons
{
    ListArray lists;
    int source, target;
    int add, remove, insert, clearAll;
};

// The buttons cover 0..27 once each. Pairs 3 to 6 number their buttons downwards, and the last
// pair has source 11 and target 10.
constexpr std::array<PairButtons, 7> Pairs = {{
    {ListArray::Logs, 1, 2, 0, 1, 2, 3},
    {ListArray::Group, 0, 1, 4, 5, 6, 7},
    {ListArray::Group, 2, 3, 11, 10, 9, 8},
    {ListArray::Group, 4, 5, 15, 14, 13, 12},
    {ListArray::Group, 6, 7, 19, 18, 17, 16},
    {ListArray::Group, 8, 9, 23, 22, 21, 20},
    {ListArray::Group, 11, 10, 24, 25, 26, 27},
}};

} // namespace

std::optional<PairMove> pairMove(int buttonIndex)
{
    for (const PairButtons& pair : Pairs) {
        const std::array<std::pair<int, MoveKind>, 4> buttons = {{{pair.add, MoveKind::Add},
                                                                  {pair.remove, MoveKind::Remove},
                                                                  {pair.insert, MoveKind::Insert},
                                                                  {pair.clearAll, MoveKind::ClearAll}}};
        for (const auto& [index, kind] : buttons)
            if (index == buttonIndex)
                return PairMove{kind, pair.lists, pair.source, pair.target};
    }
    return std::nullopt;
}

std::optional<int> buttonForListEvent(ListArray lists, int listIndex, ListEvent event)
{
    for (const PairButtons& pair : Pairs) {
        if (pair.lists != lists)
            continue;
        // Delete in a target list presses that pair's Remove button; Delete in listGroup(5) gives
        // button 14.
        if (listIndex == pair.target && event == ListEvent::Delete)
            return pair.remove;
        if (listIndex != pair.source)
            continue;
        // The days of the summary are added by double-click only; the time series' groups are
        // inserted rather than appended.
        if (lists == ListArray::Logs)
            return event == ListEvent::DoubleClick ? std::optional<int>(pair.add) : std::nullopt;
        if (event == ListEvent::Delete)
            return std::nullopt;
        // Source list 2 takes Insert, so Enter or a double-click there gives button 9; every other
        // group source gives Add, so listGroup(0) gives 4.
        return listIndex == 2 ? pair.insert : pair.add;
    }
    return std::nullopt;
}

} // namespace pellaxis
