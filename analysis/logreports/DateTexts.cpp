/*
 * Formats dates and times for the log reports through the editor's functions when they are set,
 * falling back to the qv formats when they are empty.
 */
#include "DateTexts.h"

#include "common/Dates.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

DateTexts DateTexts::english()
{
    DateTexts texts;
    texts.longDate = [](const QDate& day) { return qv::formatDateWith(day, qv::LongDateName); };
    texts.time = [](const QTime& time) { return qv::formatTimeWith(time, qv::MediumTimeName); };
    return texts;
}

QString DateTexts::formatLongDate(const QDate& day) const
{
    return longDate ? longDate(day) : qv::formatLongDate(day);
}

QString DateTexts::translated(const QString& text) const
{
    return translateDateNames ? translateDateNames(text) : text;
}

QString DateTexts::formatTime(const QString& hhmm) const
{
    // A text that is no valid time, such as "25:00", comes back unchanged.
    const QTime t = QTime::fromString(hhmm, u"hh:mm"_s);
    if (!t.isValid())
        return hhmm;
    return time ? time(t) : qv::formatTimeWith(t, qv::MediumTimeName);
}

QString withoutLeadingZero(const QString& caption)
{
    // Only the first zero is replaced, so the caption grows by one character.
    if (caption.startsWith(u'0'))
        return u"  "_s + caption.mid(1);
    return caption;
}

} // namespace pellaxis
