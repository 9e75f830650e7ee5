#pragma once

#include "DateTexts.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {
struct UserFolderToRead;
}

namespace pellaxis {

// The report editor's lists of a user's log days (listLogs). An entry is a date caption,
// 40 blanks and a key read back from the right: the three-digit day of the year of an old-form
// log (TALYddd), or the century digits and "*" of a new-form log (yyyymmdd). The caption is
// "yy-mm-dd  -  " and the long date, so its first 8 characters are always the day in digits.
struct LogList
{
    QStringList entries; // oldest day first
    int selected = -1;   // the pre-selected entry, -1 for none
    // The names of a log's form that are not listed, each with why (a link, what is no file, a log
    // over the day-log bound), naming the path.
    QStringList passedOver;
};

inline const QString CaptionKeyGap = QString(40, u' ');

// "yy-mm-dd  -  " and the day in LongDateFormat, translated when a language is set.
QString FormatLogCaption(const QDate& day, const DateTexts& texts);
// The caption of a new-form name (or a stored date yyyymmdd): year, month and day from its
// first eight characters, whatever the locale's date order.
QString FormatLogCaptionByDate(const QString& fileName, const DateTexts& texts);

// The alert logs (extension "QVL") or activity logs ("QVT") of a user's folder opened for
// reading, listed through its handle, as list entries ordered by their day, the newest last and
// selected; each log dated by what the listing found of the file itself. Hidden files and names of
// neither form are left out; a missing folder, or one read for no user, gives an empty list. What
// stands at a log's name and is not read is named in passedOver.
LogList LoadFileList(const qv::UserFolderToRead& folder, const QString& extension, const DateTexts& texts);
inline LogList LoadFileListQVL(const qv::UserFolderToRead& folder, const DateTexts& texts)
{
    return LoadFileList(folder, QStringLiteral("QVL"), texts);
}
inline LogList LoadFileListQVT(const qv::UserFolderToRead& folder, const DateTexts& texts)
{
    return LoadFileList(folder, QStringLiteral("QVT"), texts);
}

// Analysis files keep the entries of the program's own captions in the English form of the
// caption (US English "Long Date", untranslated), which every code page holds and every display
// locale reads back. PortableLogEntry gives that form of an entry whose caption is the one texts
// build for its day; LocalLogEntry turns an entry in that form back into the caption texts build.
// Any other entry comes back unchanged.
QString PortableLogEntry(const QString& entry, const DateTexts& texts);
QString LocalLogEntry(const QString& entry, const DateTexts& texts);

// The log's file name an entry stands for, with the extension given: "TALY" and the key, or
// the century, yy, mm and dd of the caption.
QString LogFileNameFromEntry(const QString& entry, const QString& extension);
// The day an entry stands for, built from the digits of its caption (yy-mm-dd) and the century
// of its key: the two digits before "*", or, for the day-of-year key of an old-form log, the
// century of the two-digit-year rule (ExpandYear). Invalid when the digits are no date.
QDate LogEntryDay(const QString& entry);
// The date text of an entry's caption: its 50 characters from the 12th, trimmed.
QString LogEntryDateText(const QString& entry);

// The order of the fields of the short date, found by formatting 21 November 1997: "mm-dd-yy",
// "dd-mm-yy", "yy-mm-dd" and so on ("dd" for a four-digit year first). shortDate formats a day
// as the system's short date; the display locale's when not given.
QString CheckShortDate(const std::function<QString(const QDate&)>& shortDate = {});

} // namespace pellaxis
