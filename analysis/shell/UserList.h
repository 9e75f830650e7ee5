#pragma once

#include "common/UserList.h"

namespace pellaxis {

// The user list behind the editor's user grids, its columns headed as the console's roster heads
// these fields: "Last Name", "First Name", "Sub Dir".
class UserList : public qv::UserList
{
public:
    using qv::UserList::UserList;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        QVariant heading = qv::UserList::headerData(section, orientation, role);
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            heading = heading.toString().replace(u'_', u' ');
        return heading;
    }
};

} // namespace pellaxis
