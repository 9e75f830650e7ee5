#pragma once

#include <QString>
#include <QStringView>

namespace qv {

// Reads the form of a line from its start, one piece at a time: each step says whether what
// stands there has its form, and moves past it only then. The daily logs' whole-line tests are
// written with it, for a line's text (QStringView) or its bytes (LineBytes, TextFile.h).
template <class View> class LineFormOf
{
public:
    explicit LineFormOf(View line) : m_rest(line) {}

    // Exactly this character.
    bool take(char16_t c)
    {
        if (!m_rest.startsWith(QChar(c)))
            return false;
        m_rest = m_rest.sliced(1);
        return true;
    }
    // Exactly count digits, read as a whole number no greater than highest.
    bool digits(int count, int highest = -1)
    {
        if (m_rest.size() < count)
            return false;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigit(QChar(m_rest[i])))
                return false;
            value = value * 10 + (QChar(m_rest[i]).unicode() - u'0');
        }
        if (highest >= 0 && value > highest)
            return false;
        m_rest = m_rest.sliced(count);
        return true;
    }
    // A clock time as four digits: hour 00 to 23, minute 00 to 59.
    bool clockTime() { return digits(2, 23) && digits(2, 59); }
    // A whole number: a minus sign or none, then one digit or more.
    bool number()
    {
        const qsizetype sign = m_rest.startsWith(QChar(u'-')) ? 1 : 0;
        qsizetype end = sign;
        while (end < m_rest.size() && isDigit(QChar(m_rest[end])))
            ++end;
        if (end == sign)
            return false;
        m_rest = m_rest.sliced(end);
        return true;
    }
    // Everything up to and including the next c; false when there is none.
    bool through(char16_t c)
    {
        const qsizetype at = m_rest.indexOf(QChar(c));
        if (at < 0)
            return false;
        m_rest = m_rest.sliced(at + 1);
        return true;
    }
    // The blanks that stand here, none or more: how many.
    qsizetype blanks()
    {
        qsizetype n = 0;
        while (n < m_rest.size() && QChar(m_rest[n]) == u' ')
            ++n;
        m_rest = m_rest.sliced(n);
        return n;
    }
    bool atEnd() const { return m_rest.isEmpty(); }
    View rest() const { return m_rest; }

private:
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

    View m_rest;
};

} // namespace qv
