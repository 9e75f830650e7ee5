/*
 * Builds every heading, verdict and status text of the three reports, each as English wording or,
 * when a language is active, as one of that language's numbered texts. text() passes the English
 * wording to the language lookup, while entry() passes an empty one and is used only inside
 * branches that have already checked that the language is active.
 */
#include "ReportTexts.h"

#include "DateWords.h"
#include "common/Dates.h"
#include "common/Strings.h"

using namespace Qt::StringLiterals;

namespace vexlor {

QString ReportTexts::detailTitle(const QString& longDate) const
{
    // With a language, text 16 and a space come first; in both branches the long date comes last.
    if (m_language.active())
        return entry(16) + u' ' + longDate;
    return u"Log File Detail Authentication for "_s + longDate;
}

QString ReportTexts::summaryTitle() const
{
    return text(16, u"Log File Authentication"_s);
}

QString ReportTexts::allUsersTitle() const
{
    return text(16, u"Log File Authentication - All Users Report"_s);
}

QString ReportTexts::printedLine(const QDate& today, const QString& user, const QString& company) const
{
    const QString name = qv::trimBlanks(user);
    const QString firm = qv::trimBlanks(company);
    const QString date = qv::formatLongDate(today);
    // Both branches append the user part and then the company part, each only when its trimmed
    // value is not empty; with a user and no company the English line is "Printed <date> for
    // <user>".
    if (m_language.active()) {
        // Only this branch translates the month and weekday names of the formatted date; the
        // English branch uses the date as formatted.
        QString line = entry(17) + u' ' + LocalizeMonthNames(date, m_language);
        if (!name.isEmpty())
            line += u' ' + entry(54) + u' ' + name;
        if (!firm.isEmpty())
            line += u' ' + entry(55) + u' ' + firm;
        return line;
    }
    QString line = u"Printed "_s + date;
    if (!name.isEmpty())
        line += u" for "_s + name;
    if (!firm.isEmpty())
        line += u" of "_s + firm;
    return line;
}

QString ReportTexts::statusOk() const
{
    return text(18, u"Status: No errors found."_s);
}

QString ReportTexts::statusFailed() const
{
    return m_language.active() ? u"Status: "_s + entry(19) : u"Status: ERRORS FOUND!"_s;
}

QString ReportTexts::verdictGenuine() const
{
    // In both English and language form the word is padded with one space before it and two after
    // it.
    return u' ' + text(22, u"Yes"_s) + u"  "_s;
}

QString ReportTexts::verdictFailed() const
{
    return m_language.active() ? u"* "_s + entry(56) + u" *"_s : u"* NO *"_s;
}

QString ReportTexts::verdictUnreadable() const
{
    return u"Cannot read"_s;
}

QString ReportTexts::confirmedHeading() const
{
    return text(36, u"Confirmed"_s);
}

QString ReportTexts::userDateHeading() const
{
    return u"User, Date"_s;
}

QString ReportTexts::detailsHeading() const
{
    return u"Details"_s;
}

QString ReportTexts::timeHeading() const
{
    return m_language.active() ? u' ' + entry(20) : u" Time"_s;
}

QString ReportTexts::validHeading() const
{
    return m_language.active() ? u' ' + entry(21) : u" Valid"_s;
}

QString ReportTexts::contentsHeading() const
{
    return text(23, u"Log File Line Contents"_s);
}

} // namespace vexlor
