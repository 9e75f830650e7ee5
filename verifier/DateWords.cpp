/*
 * Swaps English weekday and month names in a text for the active language's entries, and formats a
 * report's time field. Each swap replaces one name once; LocalizeMonthNames runs the weekday swap
 * first, so a text gets at most one weekday and one month replaced.
 */
#include "DateWords.h"

#include "common/Dates.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int FirstMonthEntry = 156;
constexpr int FirstWeekdayEntry = 168;

const std::array<QString, 7> Weekdays{u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                                      u"Friday"_s, u"Saturday"_s, u"Sunday"_s};
const std::array<QString, 12> Months{u"January"_s,   u"February"_s, u"March"_s,    u"April"_s,
                                     u"May"_s,       u"June"_s,     u"July"_s,     u"August"_s,
                                     u"September"_s, u"October"_s,  u"November"_s, u"December"_s};

// Replaces the first of the names (tried in their order) that occurs in text, once.
template <std::size_t N>
QString replaceFirstName(const QString& text, const std::array<QString, N>& names, int firstEntry,
                         const qv::Language& language)
{
    // With no active language the text comes back as it is.
    if (!language.active())
        return text;
    // Names are tried in array order, not by position in the text: in "Sunday or Monday" it is
    // Monday that is replaced.
    for (std::size_t i = 0; i < N; ++i) {
        const qsizetype at = text.indexOf(names[i]);
        if (at < 0)
            continue;
        QString result = text;
        // The entry number follows the name's index; for example March is entry 156 + 2 = 158.
        return result.replace(at, names[i].size(), language.text(firstEntry + int(i), names[i]));
    }
    return text;
}

} // namespace

QString LocalizeDayNames(const QString& text, const qv::Language& language)
{
    return replaceFirstName(text, Weekdays, FirstWeekdayEntry, language);
}

QString LocalizeMonthNames(const QString& text, const qv::Language& language)
{
    return replaceFirstName(LocalizeDayNames(text, language), Months, FirstMonthEntry, language);
}

QString reportTimeText(QStringView timeField)
{
    // A field "0930" gives "09:30". Unparsable digits keep that raw clock text.
    const QString clock = timeField.left(2).toString() + u':' + timeField.mid(2, 2).toString();
    const QTime time = QTime::fromString(clock, u"hh:mm"_s);
    const QString text = time.isValid() ? qv::formatTimeWith(time, qv::MediumTimeName) : clock;
    // A leading zero becomes two spaces, so "09:30" turns into "  9:30".
    return text.startsWith(u'0') ? u"  "_s + text.mid(1) : text;
}

} // namespace vexlor
