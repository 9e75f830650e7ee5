#pragma once

#include "ReadFolder.h"
#include "common/Language.h"
#include "common/LogFiles.h"
#include "common/Result.h"
#include "common/files/UserFolders.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vexlor {

// A day entry of the window's day lists is a caption, DayEntryGap blanks and a three-character
// key; an entry of the all-users file list has FileEntryGap blanks. The key is the day number of
// an old-form log ("123") or the century of a new-form one and "*" ("20*"). The caption is
// "yy-mm-dd  -  " and the long date, so every entry begins with its "yy-mm-dd". The settings file
// stores entries as they are.
inline constexpr int DayEntryGap = 40;
inline constexpr int FileEntryGap = 45;

// The caption of a listed log (LogFileEntry::label): "yy-mm-dd  -  " and the long date of its day. With a
// language set the month and weekday names are translated; without one, a new-form log's long date that names
// no weekday gets the weekday name and ", " in front.
QString LogListText(const qv::LogFileEntry& log, const qv::Language& language);
// Caption, gap blanks and key.
QString dayEntryText(const qv::LogFileEntry& log, const qv::Language& language, int gap = DayEntryGap);

// A listed log: the entry the lists show and the file it was listed from. A report reads that
// very file, so logs whose names differ only in letter case, or whose day part is no three-digit
// number, are each checked as they are.
struct DayEntry
{
    QString text;        // caption, gap blanks and key
    QString fileName;    // the name as found in the folder
    bool newest = false; // a log of the folder's newest day: its user's newest log (see LastLineRule)
    QString passedOver{}; // a name of a log's form that is not read: why (a link, no file, too large)
};
QStringList entryTexts(const QList<DayEntry>& entries);
// Marks the entries whose logs are of the newest day of a folder's alert logs, listed in date order.
void markNewestLogs(const QList<qv::LogFileEntry>& logs, QList<DayEntry>& entries);

// A filled day list: its folder, entries and the entry to select (-1: none), and what the folder
// holds that is not listed.
struct LogList
{
    QString folder;
    QList<DayEntry> entries;
    int selected = -1;
    QString refusal;        // why a user's folder is read for no user (no entries then)
    QStringList passedOver; // each name of a log's form that is not read, with why, in date order
};

// What a day list leaves out, for the window to show under it: why its folder is read for no user,
// then "Not listed:" and each name passed over with why, one a line; empty when it leaves nothing out.
QString passedOverText(const LogList& list);

// The day list of the alert logs at place, its last (newest) entry selected. A missing folder,
// or none given, gives an empty list.
LogList LoadLogList(const LogPlace& place, const qv::Language& language);
// The day list of the folder of a log chosen in the file dialog, with that log selected (none
// when the chosen file is no log of either name form).
LogList LoadLogListAt(const QString& chosenPath, const qv::Language& language);

// The name of the entry's own file in its folder. Fails when the entry names no alert log file
// (no name, a name with a separator, or not ending in ".QVL"), so an entry cannot lead outside
// its folder.
qv::Expected<QString> logNameOf(const DayEntry& entry);
// The day of an entry: its "yy-mm-dd" with the century of a new-form key, else the two-digit
// year's century (ExpandYear). Invalid when the entry holds no date.
QDate entryDay(const QString& entry);
// The short label the summary and all-users reports print: "yy-mm-dd, " and the first word of the
// entry's long date (the whole long date when it has no blank).
QString DayLabel(const QString& entry);

// The optional first and last days of the all-users report, both included.
struct DateWindow
{
    std::optional<QDate> first;
    std::optional<QDate> last;

    bool contains(const QDate& day) const;
};
// The window from the Selected list: the day of its first entry when startFromFirst, of its last
// when endWithLast (list order, as the user arranged it).
DateWindow dateWindowFromSelected(const QStringList& selected, bool startFromFirst, bool endWithLast);

// One user's logs for the all-users report.
struct FileList
{
    QString folder;          // the user's folder (empty when the user number has none)
    // The file entries (FileEntryGap blanks) in date order: the logs, and among them the names
    // passed over (DayEntry::passedOver).
    QList<DayEntry> entries;
    QString refusal;           // why the user's folder is read for no user; empty when it is read
    // When it is so because of its thousand folder: the refusal said of the thousand folder alone,
    // the same for every user of it, so that the report names the thousand folder once.
    QString thousandRefusal;
    qv::FileIdentity identity; // the folder listed, when there is one: its logs are read only
                               // while the user's folder is still that folder
};
// The alert logs of user number userNumber whose days lie in the window, the user's newest
// marked (whether or not the window holds it), and the names passed over in the window. The
// user's folder is opened from folders, the handle on NETDIR the whole run shares, listed through
// its handle and closed again before the call returns.
FileList LoadFileListAll(int userNumber, const qv::UserFolders& folders, const DateWindow& window,
                         const qv::Language& language);

} // namespace vexlor
