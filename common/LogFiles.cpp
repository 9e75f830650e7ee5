#include "LogFiles.h"

#include "Dates.h"
#include "Numbers.h"
#include "Paths.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const QString OldFormPrefix = u"TALY"_s;

QString label(const QDate& day)
{
    return formatYyMmDd(day) + u"  -  "_s + formatLongDate(day);
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

int lastWriteYear(const QString& folder, const QString& name)
{
    return QFileInfo(folder + u'/' + name).lastModified().date().year();
}

} // namespace

int LogFileEntry::dataDate() const
{
    return qv::dataDate(day);
}

QString LogFileEntry::path(const QString& folder, const QString& extension) const
{
    const QString base = isNewForm()
                             ? QString(entry.mid(8, 2) + entry.mid(0, 2) + entry.mid(3, 2) + entry.mid(6, 2))
                             : QString(OldFormPrefix + entry.mid(8, 3));
    return resolvePath(folder + u'/' + base + u'.' + extension.toUpper());
}

QString clockHourText(int hourIndex)
{
    return Str(static_cast<long long>(hourIndex) - 1).right(2);
}

double logValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    const bool negative = i < text.size() && text[i] == u'-';
    if (negative)
        ++i;
    long long value = 0;
    qsizetype digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 15) {
        value = value * 10 + (text[i].unicode() - u'0');
        ++i;
        ++digits;
    }
    // Anything that may continue a number (a fraction, an exponent, more digits, a hex or octal
    // prefix) goes the long way.
    const bool plain =
        digits > 0 && (i == text.size() || !QStringView(u".eEdD0123456789&").contains(text[i]));
    if (plain)
        return double(negative ? -value : value);
    if (digits == 0 && (start == text.size() || !QStringView(u"+-.&").contains(text[start])))
        return 0;
    return Val(text.toString());
}

QDate dayFromDayNumber(const QString& name, int year)
{
    const auto dayNumber = toInt16(logValue(QStringView(name).mid(4, 3))).value_or(0);
    return QDate(year, 1, 1).addDays(dayNumber - 1);
}

QDate dayFromNameDate(const QString& name)
{
    if (name.size() < 8 || !allDigits(QStringView(name).left(8)))
        return {};
    return QDate(name.left(4).toInt(), name.mid(4, 2).toInt(), name.mid(6, 2).toInt());
}

QString LogLabelFromDayNumber(const QString& folder, const QString& name)
{
    return label(dayFromDayNumber(name, lastWriteYear(folder, name)));
}

QString LogLabelFromNameDate(const QString& name)
{
    return label(dayFromNameDate(name));
}

QList<LogFileEntry> ListLogFiles(const QString& folder, const QString& extension)
{
    const QString suffix = u'.' + extension.toUpper();
    QStringList names;
    for (const QString& listed : listFiles(folder))
        names.append(QFileInfo(listed).fileName());
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });

    QList<LogFileEntry> entries;
    for (const QString& name : std::as_const(names)) {
        const QString upper = name.toUpper();
        if (!upper.endsWith(suffix))
            continue;
        const QString base = upper.chopped(suffix.size());
        LogFileEntry e;
        e.fileName = name;
        if (base.size() == 7 && base.startsWith(OldFormPrefix)) {
            e.day = dayFromDayNumber(upper, lastWriteYear(folder, name));
            e.entry = formatYyMmDd(e.day) + base.mid(4, 3);
        } else if (base.size() == 8 && (base.startsWith(u"19"_s) || base.startsWith(u"20"_s))) {
            e.day = dayFromNameDate(base);
            if (!e.day.isValid())
                continue;
            e.entry = formatYyMmDd(e.day) + base.left(2) + u'*';
        } else {
            continue;
        }
        entries.append(e);
    }
    return entries;
}

} // namespace qv
