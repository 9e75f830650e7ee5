/*
 * Cleans text taken from fixed-size fields. StripNull and StripNullAndColon first cut at the first
 * NUL with cutAtNull, then remove spaces from both ends with trimBlanks. thenSentence joins two
 * messages into one.
 */
#include "Strings.h"

namespace qv {

namespace {

QString cutAtNull(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

QString StripNull(const QString& text)
{
    return trimBlanks(cutAtNull(text));
}

QString StripNullAndColon(const QString& text)
{
    QString cut = cutAtNull(text);
    const qsizetype colon = cut.indexOf(u':');
    // Index 2 is the third character: in "F:\DATA\" the colon is at index 1 and stays, while in
    // "SRV\VOL1:DATA\" the one at index 8 is removed.
    if (colon >= 2)
        cut.remove(colon, 1);
    return trimBlanks(cut);
}

QString thenSentence(const QString& first, const QString& next)
{
    QString text = first;
    while (text.endsWith(u' '))
        text.chop(1);
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'?') && !text.endsWith(u'!'))
        text += u'.';
    if (next.isEmpty())
        return text;
    // A first that is empty or only blanks is chopped to nothing and gets no full stop, so next
    // stands alone with no leading blank.
    return text.isEmpty() ? next : text + u' ' + next;
}

} // namespace qv
