#pragma once

#include "common/Result.h"
#include "common/files/SiteDatabases.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pellaxis {

// The days of the system-usage date lists.
struct SystemDates
{
    int firstDay = 0; // date serials
    int lastDay = 0;
    // One entry per day, oldest first: the long date, 50 blanks and the date serial.
    QStringList entries;
    qv::Status masterDat; // whether Master.Dat could be written
};

// The days a network's alert logs cover at most 1500 days back, up to the last day (yesterday,
// today from noon on): every user folder 1 to the highest user number is listed through its
// handle (qv::listUserLogs: folder listings only, a link or what is no file at a log's name and a
// folder read for no user left out; each log dated by its name, or an old-form name by the time
// the listing found, as everywhere else) and the first day is written to
// NETDIR/Master.Dat as a quoted short date, by the rules of OwnFiles.h with the site's databases
// (a link, what is not an ordinary file and the site's databases at the name are refused and left
// as they are). Users that cannot be read to their end give no first day: Master.Dat is then left
// as it was and masterDat says why. Safe to run off the window's thread.
SystemDates LoadSystemDates(const QString& netDir, const QDateTime& now, const qv::SiteDatabases& site);

// The date serial at the end of a date-list entry (its last ten characters); 0 for none.
int systemDateKey(const QString& entry);

} // namespace pellaxis
