#include "SystemDates.h"

#include "common/Dates.h"
#include "common/LogFiles.h"
#include "common/files/OwnFiles.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

constexpr int DayBound = 1500;
constexpr int KeyBlanks = 50;

} // namespace

SystemDates LoadSystemDates(const QString& netDir, const QDateTime& now, const qv::SiteDatabases& site)
{
    SystemDates dates;
    // Rounded to the nearest day: from noon on the last day is today.
    dates.lastDay = int(std::floor(qv::dateSerial(now) + 0.5)) - 1;
    dates.firstDay = dates.lastDay;
    const int lowerBound = dates.lastDay - DayBound;

    // Users that cannot be read to the end give no first day: Master.Dat is then left as it was.
    auto users =
        qv::UserDatabase::open(qv::databasePath(netDir, qv::MasterDbFileName), qv::Database::Access::ReadOnly);
    const qv::Expected<int> highest =
        users ? users.value().highestUserNumber() : qv::Expected<int>(users.status());
    const qv::UserFolders folders(netDir);
    for (int n = 1; n <= (highest ? *highest : 0); ++n) {
        // Listed through the folder's handle, one user's folder open at a time.
        const qv::UserFolderToRead folder = folders.toRead(n);
        for (const qv::LogFileEntry& log : qv::listUserLogs(folder, qv::AlertLogExtension).logs) {
            const int day = int(qv::dateSerial(log.day));
            if (day > lowerBound && day < dates.firstDay)
                dates.firstDay = day;
        }
    }

    const QDate first = qv::fromDateSerial(dates.firstDay).date();
    // Written at every start without asking.
    dates.masterDat =
        highest
            ? qv::writeOwnTextLines(netDir + u"Master.Dat"_s, {u'"' + qv::formatShortDate(first) + u'"'}, site)
            : qv::Status::failure(u"Master.Dat was not written: "_s + highest.error());

    const QString blanks(KeyBlanks, u' ');
    for (int day = dates.firstDay; day <= dates.lastDay; ++day)
        dates.entries << qv::formatLongDate(qv::fromDateSerial(day).date()) + blanks + QString::number(day);
    return dates;
}

int systemDateKey(const QString& entry)
{
    return entry.trimmed().isEmpty() ? 0 : entry.right(10).trimmed().toInt();
}

} // namespace pellaxis
