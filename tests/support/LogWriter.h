#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace qv::test {

enum class LogNameForm
{
    New, // yyyymmdd.QVL
    Old, // TALYddd.QVL, the year taken from the file's last-write time
};

enum class LineEnd
{
    CrLf,
    Cr,
};

// Writes daily logs with chosen lines into one user folder (created when missing).
class LogWriter
{
public:
    explicit LogWriter(QString userFolder);

    const QString& folder() const { return m_folder; }

    // Writes the lines (windows-1252) as the day's log with the given extension and returns its
    // path. The file's last-write time is lastWrite when given, else noon of the day, so that an
    // old-form name stands for that day.
    QString write(const QString& extension, const QDate& day, const QStringList& lines,
                  LogNameForm form = LogNameForm::New, LineEnd end = LineEnd::CrLf,
                  QDateTime lastWrite = {}) const;
    QString writeAlertLog(const QDate& day, const QStringList& lines, LogNameForm form = LogNameForm::New,
                          LineEnd end = LineEnd::CrLf) const;
    QString writeActivityLog(const QDate& day, const QStringList& lines, LogNameForm form = LogNameForm::New,
                             LineEnd end = LineEnd::CrLf) const;

    static QString fileName(const QString& extension, const QDate& day, LogNameForm form);
    static bool setLastWrite(const QString& path, const QDateTime& when);

private:
    QString m_folder;
};

// The ten counters of one alert-log minute.
struct AlertMinute
{
    int keystrokes = 0;
    int keyLevel = 0;
    int keyWork = 0;
    int keyRest = 0;
    int mouseSeconds = 0;
    int mouseLevel = 0;
    int mouseWork = 0;
    int mouseRest = 0;
    int stretchWork = 0;
    int stretchIdle = 0;
};

// "nnn hhmm00 c0 ... c9 check".
QString alertDataLine(int hour, int minute, const AlertMinute& counters, int number = 1,
                      const QString& check = QStringLiteral("0"));
// "nnn hhmm "window","app" total code,count ...": no names when window is empty, no second name
// when app is empty; the total is the sum of the counts.
QString activityDataLine(int hour, int minute, const QString& window, const QString& app,
                         const QList<std::pair<int, int>>& pairs, int number = 1);

// Realistic days of one user: a working day of data lines a minute from 08:00 with rising and
// falling alert levels, work minutes, restarts, stretch alerts, warnings, user actions, entries
// and notes, and an activity log over a few applications, windows, projects and tasks with
// Backspace and Delete presses. The same seed gives the same days.
class DayGenerator
{
public:
    explicit DayGenerator(quint32 seed = 1) : m_random(seed) {}

    int dataLines = 500; // data lines in each log
    // The check value of an alert data line from the line before it; "0" when not set.
    std::function<QString(const QString&)> checkValue;

    QStringList alertLog(const QDate& day);
    QStringList activityLog(const QDate& day);

private:
    int bounded(int highest) { return int(m_random.bounded(highest + 1)); }
    QRandomGenerator m_random;
};

} // namespace qv::test
