#pragma once

#include "UserSettings.h"
#include "common/GroupFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvanta {

// What a save of the pane's settings to every member of a group did.
struct GroupSaveReport
{
    int rows = 0;         // member rows walked, free slots included
    int freeSlots = 0;    // rows skipped as free slots
    QStringList saved;    // members whose LAST.INI was written
    QStringList newFiles; // of those, the members that had no LAST.INI before
    QStringList failed;   // "member: what went wrong", for members not or not fully written

    bool ok() const { return failed.isEmpty(); }
};

// Called after each row with the share of rows done, 0 to 100.
using GroupSaveProgress = std::function<void(int percent)>;

// Writes the settings into the LAST.INI of every member that is not a free slot. A member's
// folder is built from the user number of its Sub_Dir, which must be "QV" + six digits + ".DIR";
// a member with another Sub_Dir, or whose folder does not exist, is named in the report and
// nothing is written for it. A member whose folder or files saveUserSettings refuses (a user
// folder or thousand folder that is a link, a link at LAST.INI, a file that is no text, one of the
// site's databases) is named with the refusal and not counted as saved.
GroupSaveReport saveSettingsToGroup(const QList<qv::GroupMember>& members, const QString& netDir,
                                    const UserSettings& settings, const qv::SiteDatabases& site,
                                    const GroupSaveProgress& progress = {});

// The closing message: savedText ("Settings were saved." or its translation) when every member
// was written; otherwise how many were written and which were not, and why. Members that got a
// new file are named either way.
QString groupSaveMessage(const GroupSaveReport& report, const QString& savedText);

} // namespace corvanta
