#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>

namespace pellaxis {

// How the report editor writes dates and times: its LongDateFormat and TimeFormat, and the
// translation of English month and weekday names when a language is set.
struct DateTexts
{
    std::function<QString(const QDate&)> longDate;
    std::function<QString(const QTime&)> time;
    // Empty when no language is set.
    std::function<QString(const QString&)> translateDateNames;

    // English: "Long Date" and "Medium Time" ("09:00 AM").
    static DateTexts english();

    QString formatLongDate(const QDate& day) const;
    // The text translated when a language is set, else as it is.
    QString translated(const QString& text) const;
    // An "hh:mm" text in TimeFormat, or the text unchanged when it is no valid time.
    QString formatTime(const QString& hhmm) const;
};

// A time caption of the log reports: a leading "0" becomes two blanks ("08:15 AM" shows as
// "  8:15 AM").
QString withoutLeadingZero(const QString& caption);

} // namespace pellaxis
