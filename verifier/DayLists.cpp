#include "DayLists.h"

#include "DateWords.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/UserFolders.h"

#include <QFileInfo>
#include <QRegularExpression>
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
    if (language.active())
        return LocalizeMonthNames(caption, language);
    // The caption is "yy-mm-dd  -  " and the long date.
    const QString longDate = caption.mid(13);
    if (log.isNewForm() && !longDate.toUpper().contains(u"DAY"_s))
        return caption.left(13) + qv::displayLocale().toString(log.day, u"dddd"_s) + u", "_s + longDate;
    return caption;
}

QString dayEntryText(const qv::LogFileEntry& log, const qv::Language& language, int gap)
{
    return LogListText(log, language) + QString(gap, u' ') + keyOf(log);
}

QList<qv::LogFileEntry> listAlertLogs(const QString& folder)
{
    QList<qv::LogFileEntry> logs = qv::ListLogFiles(folder, qv::AlertLogExtension);
    // Listed by name; the stable sort keeps that order among logs of one day.
    std::stable_sort(logs.begin(), logs.end(),
                     [](const qv::LogFileEntry& a, const qv::LogFileEntry& b) { return a.day < b.day; });
    return logs;
}

namespace {

LogList logList(const QString& folder, const qv::Language& language, const QString& wantedName)
{
    LogList list;
    list.folder = folder;
    // No folder yet (stand-alone, before one is chosen): no days, not the working folder's.
    if (folder.isEmpty())
        return list;
    const QList<qv::LogFileEntry> logs = listAlertLogs(folder);
    for (const qv::LogFileEntry& log : logs) {
        if (!wantedName.isNull() && log.fileName.compare(wantedName, Qt::CaseInsensitive) == 0)
            list.selected = int(list.entries.size());
        list.entries.append(dayEntryText(log, language));
    }
    if (wantedName.isNull())
        list.selected = int(list.entries.size()) - 1;
    return list;
}

} // namespace

LogList LoadLogList(const QString& folder, const qv::Language& language)
{
    return logList(folder, language, QString());
}

LogList LoadLogListAt(const QString& chosenPath, const qv::Language& language)
{
    const QFileInfo chosen(qv::localPath(chosenPath));
    return logList(chosen.path(), language, chosen.fileName());
}

QString logFileNameFromEntry(const QString& entry)
{
    const QString key = entry.right(3);
    if (entry.endsWith(u'*'))
        return key.left(2) + entry.mid(0, 2) + entry.mid(3, 2) + entry.mid(6, 2) + u".QVL"_s;
    return u"TALY"_s + key + u".QVL"_s;
}

qv::Expected<QString> logPathFromEntry(const QString& folder, const QString& entry)
{
    static const QRegularExpression logName(u"^(TALY[0-9]{3}|[0-9]{8})\\.QVL$"_s);
    const QString name = logFileNameFromEntry(entry);
    if (!logName.match(name).hasMatch())
        return qv::Expected<QString>::failure(u"The day \"%1\" names no log file."_s.arg(entry.simplified()));
    return qv::resolvePath(folder + u'/' + name);
}

QDate entryDay(const QString& entry)
{
    const QStringView text(entry);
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
    if (entry.endsWith(u'*')) {
        bool centuryOk = false;
        const int century = text.right(3).left(2).toInt(&centuryOk);
        if (centuryOk)
            year = century * 100 + yy;
    }
    return QDate(year, mm, dd);
}

QString DayLabel(const QString& entry)
{
    const QString longDate = entry.mid(11, 50).trimmed();
    const qsizetype blank = longDate.indexOf(u' ');
    return entry.left(8) + u", "_s + (blank < 0 ? longDate : longDate.left(blank));
}

bool DateWindow::contains(const QDate& day) const
{
    return (!first || day >= *first) && (!last || day <= *last);
}

DateWindow dateWindowFromSelected(const QStringList& selected, bool startFromFirst, bool endWithLast)
{
    DateWindow window;
    if (selected.isEmpty())
        return window;
    const QDate first = entryDay(selected.first());
    const QDate last = entryDay(selected.last());
    if (startFromFirst && first.isValid())
        window.first = first;
    if (endWithLast && last.isValid())
        window.last = last;
    return window;
}

FileList LoadFileListAll(int userNumber, const QString& netDir, const DateWindow& window,
                         const qv::Language& language)
{
    FileList list;
    const auto folder = qv::userFolder(netDir, qv::subDirForNumber(userNumber));
    if (!folder)
        return list;
    list.folder = *folder;
    for (const qv::LogFileEntry& log : listAlertLogs(*folder)) {
        if (window.contains(log.day))
            list.entries.append(dayEntryText(log, language, FileEntryGap));
    }
    return list;
}

} // namespace vexlor
