#pragma once

#include "common/Language.h"

#include <QColor>
#include <QDate>
#include <QString>

namespace vexlor {

// Colours of the verification reports.
namespace ReportColour {
inline const QColor Heading{0, 0, 128};        // head rows, day labels
inline const QColor EventLine{0, 0, 160};      // event lines of the detail report
inline const QColor FailedLine{255, 128, 128}; // background of a failing line's verdict
inline const QColor Failure{128, 0, 0};        // failing days and the status after a failure
} // namespace ReportColour

// Who and when a report is for: the head rows of every report.
struct ReportHeader
{
    QDate today;
    QString userName;
    QString company;
    qv::Language language;
};

// The texts of the three reports: English, or the numbered texts of the language file.
class ReportTexts
{
public:
    explicit ReportTexts(const qv::Language& language) : m_language(language) {}

    QString detailTitle(const QString& longDate) const;
    QString summaryTitle() const;
    QString allUsersTitle() const;
    // "Printed <today's long date>[ for <user>][ of <company>]"; with a language its texts 17, 54
    // and 55 and the date's month and weekday names translated. An empty user or company leaves
    // its part out.
    QString printedLine(const QDate& today, const QString& user, const QString& company) const;
    QString statusOk() const;
    QString statusFailed() const;
    QString verdictGenuine() const;
    QString verdictFailed() const;
    // A listed log that could not be read.
    QString verdictUnreadable() const;
    QString confirmedHeading() const;
    // The all-users report's "User, Date" and "Details" headings (no language texts exist for them).
    QString userDateHeading() const;
    QString detailsHeading() const;
    // The detail report's column headings: " Time", " Valid", "Log File Line Contents".
    QString timeHeading() const;
    QString validHeading() const;
    QString contentsHeading() const;

private:
    QString text(int number, const QString& english) const { return m_language.text(number, english); }
    QString entry(int number) const { return m_language.text(number, QString()); }

    const qv::Language& m_language;
};

} // namespace vexlor
