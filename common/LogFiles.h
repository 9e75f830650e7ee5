#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

namespace qv {

// Extensions of the two daily logs of a user.
inline const QString AlertLogExtension = QStringLiteral("QVL");
inline const QString ActivityLogExtension = QStringLiteral("QVT");

// One log in a user folder. Two name forms exist side by side: "TALY" + three-digit day of the
// year (the year is that of the file's last-write time) and yyyymmdd.
struct LogFileEntry
{
    // "yy-mm-dd" + key, 11 characters: the key is the day of the year as written in an old-form
    // name ("045"), or the century of a new-form name and "*" ("19*").
    QString entry;
    QString fileName; // as found in the folder
    QDate day;        // the day the log covers, with its full year

    bool isNewForm() const { return entry.endsWith(u'*'); }
    // Data_Date: the day as yyyymmdd.
    int dataDate() const;
    // The file rebuilt from the entry in the given folder ("TALY" + key, or century + yymmdd,
    // upper case, the extension given), found without regard to letter case.
    QString path(const QString& folder, const QString& extension) const;
};

// The logs with the given extension ("QVL" or "QVT") in folder, hidden ones too, sorted by
// upper-cased name. Names of neither form, and new-form names that are no real date, are not
// listed. Names are matched without regard to letter case.
QList<LogFileEntry> ListLogFiles(const QString& folder, const QString& extension);

// "yy-mm-dd  -  " followed by the long date: the label of an old-form log in folder (its year
// from the file's last-write time) and of a new-form log (from its name).
QString LogLabelFromDayNumber(const QString& folder, const QString& name);
QString LogLabelFromNameDate(const QString& name);

// The day an old-form name stands for in the given year: 1 January plus the day number less
// one (day 0 is 31 December of the year before; numbers beyond the year run into the next).
QDate dayFromDayNumber(const QString& name, int year);
// The day of a new-form name, invalid when characters 1 to 8 are no date.
QDate dayFromNameDate(const QString& name);

// The clock hour of an hour index (clock hour + 1) as the notes tables store it: the number with
// a blank before it when not negative, cut to its last two characters (" 9", "13", "-1").
QString clockHourText(int hourIndex);

// The numeric value of a field of a log line: as Val, with a fast path for plain digits.
double logValue(QStringView text);

} // namespace qv
