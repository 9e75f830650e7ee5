#pragma once

#include "common/Language.h"
#include "common/LogFiles.h"
#include "common/Result.h"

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

// The alert logs of a folder dated by their names, in date order (logs of one day by name).
QList<qv::LogFileEntry> listAlertLogs(const QString& folder);

// A filled day list: its folder, entries and the entry to select (-1: none).
struct LogList
{
    QString folder;
    QStringList entries;
    int selected = -1;
};

// The day list of the alert logs in folder, its last (newest) entry selected. A missing folder,
// or none given, gives an empty list.
LogList LoadLogList(const QString& folder, const qv::Language& language);
// The day list of the folder of a log chosen in the file dialog, with that log selected (none
// when the chosen file is no log of either name form).
LogList LoadLogListAt(const QString& chosenPath, const qv::Language& language);

// The file name an entry stands for: century, yy, mm, dd and ".QVL" for a key ending in "*",
// otherwise "TALY", the key and ".QVL".
QString logFileNameFromEntry(const QString& entry);
// The full path of that file in folder, found without regard to letter case. Fails when the
// rebuilt name is not a log name of either form ("TALY" and three digits, or eight digits), so an
// entry cannot lead outside its folder.
qv::Expected<QString> logPathFromEntry(const QString& folder, const QString& entry);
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
    QString folder;      // the user's folder (empty when the user number makes no folder)
    QStringList entries; // file entries (FileEntryGap blanks) in date order
};
// The alert logs of user number userNumber (folder by the user-folder rule under netDir) whose
// days lie in the window.
FileList LoadFileListAll(int userNumber, const QString& netDir, const DateWindow& window,
                         const qv::Language& language);

} // namespace vexlor
