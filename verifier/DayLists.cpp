/*
 * Builds the day lists of alert logs: each listed log becomes a DayEntry whose text is its
 * caption, a gap of blanks and its key, paired with the file name it came from. logList and
 * LoadFileListAll both read a folder through ReadFolder and its alertLogs; the first turns
 * passed-over names into reasons, the second lists them as entries of their own. entryDay and
 * DayLabel work back from an entry's text alone, relying on its leading "yy-mm-dd", and
 * dateWindowFromSelected uses entryDay to bound the all-users report.
 */
#include "DayLists.h"

#include "DateWords.h"
#include "common/Dates.h"
#include "common/files/Paths.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

QString keyOf(const qv::LogFileEntry& log)
{
    return log.entry.mid(8);
}

} // namespace

QString LogListText(const qv::LogFileEntry& log, const qv::Language& language)
{
    const QString caption = log.label();
    // With a language set, the names are translated and no weekday is added.
    if (language.active())
        return LocalizeMonthNames(caption, language);
    // The caption is "yy-mm-dd  -  " and the long date.
    const QString longDate = caption.mid(13);
    // 13 is the length of "yy-mm-dd  -  ". A long date holding "DAY" in any letter case is taken
    // to name its weekday already; otherwise "March 5, 2024" becomes "Tuesday, March 5, 2024"
    // after the same 13-character head. Old-form logs keep their caption.
    if (log.isNewForm() && !longDate.toUpper().contains(u"DAY"_s))
        return caption.left(13) + qv::displayLocale().toString(log.day, u"dddd"_s) + u", "_s + longDate;
    return caption;
}

QString dayEntryText(const qv::LogFileEntry& log, const qv::Language& language, int gap)
{
    // The key is the part of log.entry after its first eight characters, found by keyOf.
    return LogListText(log, language) + QString(gap, u' ') + keyOf(log);
}

namespace {

QStringList reasons(const QList<qv::PassedOverLog>& passedOver)
{
    QStringList why;
    for (const qv::PassedOverLog& log : passedOver)
        why.append(log.reason);
    return why;
}

LogList logList(const ReadFolder& folder, const qv::Language& language, const QString& wantedName)
{
    LogList list;
    list.folder = folder.path();
    list.refusal = folder.refusal();
    const qv::UserLogs logs = folder.alertLogs();
    list.passedOver = reasons(logs.passedOver);
    // The index of the first entry whose name equals wantedName only when letter case is ignored,
    // or -1 until one is found.
    int caseBlindMatch = -1;
    for (const qv::LogFileEntry& log : logs.logs) {
        // The chosen file itself; a name of another letter case only when the folder has no exact one.
        if (!wantedName.isNull() && log.fileName == wantedName)
            list.selected = int(list.entries.size());
        else if (!wantedName.isNull() && caseBlindMatch < 0 &&
                 log.fileName.compare(wantedName, Qt::CaseInsensitive) == 0)
            caseBlindMatch = int(list.entries.size());
        list.entries.append({dayEntryText(log, language), log.fileName});
    }
    // An exact match anywhere in the folder beats an earlier case-blind one.
    if (list.selected < 0)
        list.selected = caseBlindMatch;
    // With no wanted name, the last entry in list order is selected; an empty folder gives 0 - 1,
    // that is -1, no selection.
    if (wantedName.isNull())
        list.selected = int(list.entries.size()) - 1;
    return list;
}

} // namespace

QString passedOverText(const LogList& list)
{
    QStringList lines;
    // The refusal comes first, then the heading and one reason a line; a list with neither gives
    // an empty text.
    if (!list.refusal.isEmpty())
        lines << list.refusal;
    if (!list.passedOver.isEmpty())
        lines << u"Not listed:"_s << list.passedOver;
    return lines.join(u'\n');
}

LogList LoadLogList(const LogPlace& place, const qv::Language& language)
{
    return logList(ReadFolder(place), language, QString());
}

LogList LoadLogListAt(const QString& chosenPath, const qv::Language& language)
{
    // The chosen file's folder is listed, and its own name is what logList looks for.
    const QFileInfo chosen(qv::localPath(chosenPath));
    return logList(ReadFolder(LogPlace::chosenFolder(chosen.path())), language, chosen.fileName());
}

QStringList entryTexts(const QList<DayEntry>& entries)
{
    QStringList texts;
    texts.reserve(entries.size());
    for (const DayEntry& entry : entries)
        texts.append(entry.text);
    return texts;
}

namespace {

// Whether log is of the newest day of logs, listed in date order.
bool ofNewestDay(const QList<qv::LogFileEntry>& logs, const qv::LogFileEntry& log)
{
    // An empty list has no newest day, so nothing is marked.
    return !logs.isEmpty() && log.day == logs.constLast().day;
}

} // namespace

void markNewestLogs(const QList<qv::LogFileEntry>& logs, QList<DayEntry>& entries)
{
    for (DayEntry& entry : entries) {
        // Each entry is matched by file name against all logs, so the cost grows with entries
        // times logs.
        entry.newest = std::any_of(logs.cbegin(), logs.cend(), [&](const qv::LogFileEntry& log) {
            return log.fileName == entry.fileName && ofNewestDay(logs, log);
        });
    }
}

qv::Expected<QString> logNameOf(const DayEntry& entry)
{
    const QString& name = entry.fileName;
    // The suffix test ignores letter case: "a.qvl" passes and "a.QVL.bak" does not.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
        !name.endsWith(u".QVL"_s, Qt::CaseInsensitive))
        return qv::Expected<QString>::failure(
            u"The day \"%1\" names no log file."_s.arg(entry.text.simplified()));
    return name;
}

QDate entryDay(const QString& entry)
{
    const QStringView text(entry);
    // The entry needs at least "yy-mm-dd", with dashes at positions 2 and 5; anything else gives
    // an invalid date.
    if (text.size() < 8 || text[2] != u'-' || text[5] != u'-')
        return {};
    bool yearOk = false;
    bool monthOk = false;
    bool dayOk = false;
    const int yy = text.left(2).toInt(&yearOk);
    const int mm = text.mid(3, 2).toInt(&monthOk);
    const int dd = text.mid(6, 2).toInt(&dayOk);
    if (!yearOk || !monthOk || !dayOk)
        return {};
    int year = qv::ExpandYear(yy);
    // A new-form key ends the entry: for one ending "20*", the two characters before the "*" give
    // century 20, so yy 24 becomes 2024. Non-digits there keep ExpandYear's year.
    if (entry.endsWith(u'*')) {
        bool centuryOk = false;
        const int century = text.right(3).left(2).toInt(&centuryOk);
        if (centuryOk)
            year = century * 100 + yy;
    }
    // The QDate is invalid for an impossible month or day, such as "24-13-05".
    return QDate(year, mm, dd);
}

QString DayLabel(const QString& entry)
{
    // Position 11 lies in the blanks after the caption's dash. Trimming the 50 characters drops
    // those blanks and the gap blanks, so "24-03-05  -  Tuesday, March 5, 2024" gives "24-03-05,
    // Tuesday,".
    const QString longDate = entry.mid(11, 50).trimmed();
    const qsizetype blank = longDate.indexOf(u' ');
    return entry.left(8) + u", "_s + (blank < 0 ? longDate : longDate.left(blank));
}

bool DateWindow::contains(const QDate& day) const
{
    // An unset bound leaves that side open, so a default window holds every day.
    return (!first || day >= *first) && (!last || day <= *last);
}

DateWindow dateWindowFromSelected(const QStringList& selected, bool startFromFirst, bool endWithLast)
{
    DateWindow window;
    if (selected.isEmpty())
        return window;
    const QDate first = entryDay(selected.first());
    const QDate last = entryDay(selected.last());
    // An entry whose date cannot be read leaves its side of the window open.
    if (startFromFirst && first.isValid())
        window.first = first;
    if (endWithLast && last.isValid())
        window.last = last;
    return window;
}

FileList LoadFileListAll(int userNumber, const qv::UserFolders& folders, const DateWindow& window,
                         const qv::Language& language)
{
    FileList list;
    const ReadFolder folder(folders.toRead(userNumber));
    list.refusal = folder.refusal();
    list.thousandRefusal = folder.thousandRefusal();
    // A folder that does not exist yields only its refusal texts, with no path, identity or
    // entries.
    if (!folder.exists())
        return list;
    list.folder = folder.path();
    list.identity = folder.identity();
    const qv::UserLogs logs = folder.alertLogs();
    // The logs, then the names passed over, each day's after its logs.
    QList<std::pair<QDate, DayEntry>> days;
    for (const qv::LogFileEntry& log : logs.logs) {
        if (window.contains(log.day))
            days.append(
                {log.day,
                 {dayEntryText(log, language, FileEntryGap), log.fileName, ofNewestDay(logs.logs, log), {}}});
    }
    for (const qv::PassedOverLog& passed : logs.passedOver) {
        if (window.contains(passed.entry.day))
            days.append({passed.entry.day,
                         {dayEntryText(passed.entry, language, FileEntryGap), passed.entry.fileName, false,
                          passed.reason}});
    }
    // The stable sort keeps each day's logs ahead of its passed-over names, because the logs were
    // appended first.
    std::stable_sort(days.begin(), days.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& day : days)
        list.entries.append(std::move(day.second));
    return list;
}

} // namespace vexlor
