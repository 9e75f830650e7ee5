/*
 * Builds the report editor's log-list entries and reads them back. A folder's logs become captions
 * sorted by day, and captions convert between the display texts and a fixed US English form. A
 * log's file name, day and date text are cut from fixed positions of an entry's yy-mm-dd caption
 * and its trailing key.
 */
#include "LogLists.h"

#include "common/Dates.h"
#include "common/LogFiles.h"
#include "common/files/Paths.h"

#include <QLocale>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pellaxis {

QString FormatLogCaption(const QDate& day, const DateTexts& texts)
{
    return texts.translated(qv::formatYyMmDd(day) + u"  -  "_s + texts.formatLongDate(day));
}

QString FormatLogCaptionByDate(const QString& fileName, const DateTexts& texts)
{
    // Non-digit characters parse as 0, so a name that is no date gives an invalid day.
    const QDate day(fileName.left(4).toInt(), fileName.mid(4, 2).toInt(), fileName.mid(6, 2).toInt());
    return FormatLogCaption(day, texts);
}

LogList LoadFileList(const qv::UserFolderToRead& folder, const QString& extension, const DateTexts& texts)
{
    qv::UserLogs listed = qv::listUserLogs(folder, extension);
    QList<qv::LogFileEntry>& logs = listed.logs;
    logs.removeIf([](const qv::LogFileEntry& e) { return qv::isHiddenName(e.fileName) || !e.day.isValid(); });
    // By the full date, not the two-digit year of the caption, so that 2000 follows 1999.
    std::stable_sort(logs.begin(), logs.end(),
                     [](const qv::LogFileEntry& a, const qv::LogFileEntry& b) { return a.day < b.day; });
    LogList list;
    for (const qv::LogFileEntry& e : std::as_const(logs))
        list.entries.append(FormatLogCaption(e.day, texts) + CaptionKeyGap + e.entry.mid(8));
    // The newest day is the last entry; an empty list gives 0 - 1 = -1, no selection.
    list.selected = int(list.entries.size()) - 1;
    for (const qv::PassedOverLog& log : std::as_const(listed.passedOver))
        list.passedOver.append(log.reason);
    return list;
}

namespace {

DateTexts portableTexts()
{
    DateTexts texts;
    // Only the long date is set, fixed to US English so the portable caption reads the same under
    // any locale.
    texts.longDate = [](const QDate& day) {
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QLocale::LongFormat);
    };
    return texts;
}

// The entry with its caption made by to, when from makes its caption; else unchanged.
QString recaptioned(const QString& entry, const DateTexts& from, const DateTexts& to)
{
    const qsizetype gap = entry.indexOf(CaptionKeyGap);
    // A missing gap (-1) or a caption shorter than yy-mm-dd leaves the entry alone.
    if (gap < 8)
        return entry;
    const QDate day = LogEntryDay(entry);
    if (!day.isValid() || entry.left(gap) != FormatLogCaption(day, from))
        return entry;
    return FormatLogCaption(day, to) + entry.mid(gap);
}

} // namespace

QString PortableLogEntry(const QString& entry, const DateTexts& texts)
{
    return recaptioned(entry, texts, portableTexts());
}

QString LocalLogEntry(const QString& entry, const DateTexts& texts)
{
    return recaptioned(entry, portableTexts(), texts);
}

QString LogFileNameFromEntry(const QString& entry, const QString& extension)
{
    const QString ext = u'.' + extension;
    // Old form: the last three characters are the day-of-year key.
    if (!entry.endsWith(u'*'))
        return u"TALY"_s + entry.right(3) + ext;
    // New form: the two century digits before '*', then yy, mm and dd from caption positions 0, 3
    // and 6.
    return entry.right(3).left(2) + entry.mid(0, 2) + entry.mid(3, 2) + entry.mid(6, 2) + ext;
}

QDate LogEntryDay(const QString& entry)
{
    bool ok = false;
    const int yy = entry.left(2).toInt(&ok);
    if (!ok)
        return {};
    const int century = entry.endsWith(u'*') ? entry.right(3).left(2).toInt() : qv::ExpandYear(yy) / 100;
    return QDate(century * 100 + yy, entry.mid(3, 2).toInt(), entry.mid(6, 2).toInt());
}

QString LogEntryDateText(const QString& entry)
{
    // Position 11 lies in the blanks after the caption's dash; trimming drops them and the gap's
    // blanks.
    return entry.mid(11, 50).trimmed();
}

QString CheckShortDate(const std::function<QString(const QDate&)>& shortDate)
{
    // Month 11, day 21 and year 97 are distinct two-digit strings, so each field is known by its
    // digits.
    const QDate known(1997, 11, 21);
    const QString s = shortDate ? shortDate(known) : qv::formatShortDate(known);
    QString pattern;
    const auto place = [&pattern](QStringView two, bool dash) {
        const QString field = two == u"11"   ? u"mm"_s
                              : two == u"21" ? u"dd"_s
                              : two == u"97" ? u"yy"_s
                                             : QString();
        if (!field.isEmpty())
            pattern += dash ? field + u'-' : field;
    };
    // A field matching none, such as the first digits of a four-digit year, adds nothing; the last
    // takes no dash, so 11/21/97 gives mm-dd-yy.
    place(QStringView(s).mid(0, 2), true);
    place(QStringView(s).mid(3, 2), true);
    place(QStringView(s).right(2), false);
    return pattern;
}

} // namespace pellaxis
