/*
 * Replaces English weekday and month names in a date text by numbered texts of the language, at
 * most one name of each kind, the weekday first.
 */
#include "DateNames.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// Names are tried in list order and only the first occurrence of the first one found is replaced;
// name i becomes text firstNumber + i.
QString replaceFirstName(const QString& text, const QStringList& names, int firstNumber,
                         const qv::Language& language)
{
    for (int i = 0; i < names.size(); ++i) {
        const qsizetype at = text.indexOf(names.at(i), 0, Qt::CaseSensitive);
        if (at >= 0)
            return text.left(at) + language.text(firstNumber + i, names.at(i)) +
                   text.mid(at + names.at(i).size());
    }
    return text;
}

} // namespace

QString TranslateDayName(const QString& dateText, const qv::Language& language)
{
    static const QStringList days = {u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                                     u"Friday"_s, u"Saturday"_s, u"Sunday"_s};
    return replaceFirstName(dateText, days, 206, language);
}

QString TranslateDateNames(const QString& dateText, const qv::Language& language)
{
    static const QStringList months = {u"January"_s,   u"February"_s, u"March"_s,    u"April"_s,
                                       u"May"_s,       u"June"_s,     u"July"_s,     u"August"_s,
                                       u"September"_s, u"October"_s,  u"November"_s, u"December"_s};
    // For "Monday, 3 March", Monday becomes text 206, then March, at index 2, becomes text 196.
    return replaceFirstName(TranslateDayName(dateText, language), months, 194, language);
}

} // namespace pellaxis
