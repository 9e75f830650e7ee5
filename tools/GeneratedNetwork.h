#pragma once

// The network the loader benchmarks read: every user's alert and activity logs of a run of days,
// written by the test generator from a fixed seed, so that two runs write the same files.
#include "BenchSupport.h"
// compare-loads builds this header inside older trees too, which kept the user folders elsewhere.
#if __has_include("common/files/UserFolders.h")
#include "common/files/UserFolders.h"
#else
#include "common/UserFolders.h"
#endif
#include "tests/support/LogWriter.h"

#include <QDate>
#include <QString>

namespace qv::bench {

inline const QDate GeneratedFirstDay(2001, 1, 1);

// The data lines of a site's ordinary logs: an alert log of about 280 lines, an activity log of
// about 150, written on weekdays alone.
inline constexpr int SiteAlertLines = 270;
inline constexpr int SiteActivityLines = 150;

// Writes s.users users' logs of s.days days from GeneratedFirstDay, s.lines data lines a log,
// into netDir (ending with '/'); returns the number of lines written. With site, the logs are
// shaped as a site's (see SiteAlertLines) and the days are the weekdays among them.
inline qint64 generateNetwork(const Settings& s, const QString& netDir, bool site = false)
{
    qint64 lines = 0;
    qv::test::DayGenerator generator(42);
    generator.dataLines = s.lines;
    for (int user = 1; user <= s.users; ++user) {
        const QString subDir = qv::subDirForNumber(user);
        const QString level =
            user > 1000 ? QStringLiteral("%1/").arg(user / 1000 * 1000, 6, 10, QChar(u'0')) : QString();
        const qv::test::LogWriter writer(netDir + level + subDir);
        for (int d = 0; d < s.days; ++d) {
            const QDate day = GeneratedFirstDay.addDays(d);
            if (site && day.dayOfWeek() > 5)
                continue;
            if (site)
                generator.dataLines = SiteAlertLines;
            const QStringList alert = generator.alertLog(day);
            if (site)
                generator.dataLines = SiteActivityLines;
            const QStringList activity = generator.activityLog(day);
            writer.writeAlertLog(day, alert);
            writer.writeActivityLog(day, activity);
            lines += alert.size() + activity.size();
        }
    }
    return lines;
}

} // namespace qv::bench
