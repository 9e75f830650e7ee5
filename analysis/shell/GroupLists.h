#pragma once

#include "DefinitionGrid.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <array>

namespace pellaxis {

// The names of the group files (*.GRP, letter case ignored, hidden files included) in netDir,
// each without its last four characters, in listing order; fails when netDir cannot be listed.
qv::Expected<QStringList> GroupNames(const QString& netDir);

// The group offers of the report editor: the "available" list boxes listGroup(0), (2), (4), (6),
// (8) and (11) and the "Group" choices (row 4) of spreadTime. One object lives for the whole
// run, as the first call differs from the later ones. Call it on the window's thread only: a
// job that wrote a group file on a worker thread reports that, and the window calls
// LoadGroupLists when the job has finished.
class GroupLists
{
public:
    // The number of list boxes in listGroup.
    static constexpr int ListCount = 12;

    // Refills the available lists from netDir's group files; the first call of the run also
    // empties the selected lists of the additional analyses (5, 7, 9 and 10). The selected lists
    // 1 and 3 are never touched. ListBox is any list with clear() and addItem(const QString&)
    // (QListWidget in the window). When netDir cannot be listed, or the call comes from another
    // thread than the window's, nothing changes.
    template <class ListBox>
    qv::Status LoadGroupLists(const QString& netDir, const std::array<ListBox*, ListCount>& listGroup,
                              DefinitionGrid& spreadTime);

private:
    static bool onWindowThread();

    bool m_GroupListsPrepared = false;
};

template <class ListBox>
qv::Status GroupLists::LoadGroupLists(const QString& netDir, const std::array<ListBox*, ListCount>& listGroup,
                                      DefinitionGrid& spreadTime)
{
    if (!onWindowThread())
        return qv::Status::failure(
            QStringLiteral("The group lists can be loaded on the window's thread only"));
    const qv::Expected<QStringList> names = GroupNames(netDir);
    if (!names)
        return names.status();
    for (const int available : {0, 2, 4, 6, 8, 11})
        listGroup[available]->clear();
    if (!m_GroupListsPrepared) {
        for (int i = 4; i <= 11; ++i)
            listGroup[i]->clear();
        m_GroupListsPrepared = true;
    }
    for (const QString& name : *names) {
        for (const int available : {0, 4, 6, 8, 11})
            listGroup[available]->addItem(name);
    }
    spreadTime.setChoiceList(DefinitionGrid::HideOrGroupRow, names->join(u'\t'));
    return {};
}

} // namespace pellaxis
