/*
 * Writes test logs into a user folder and makes up their content. LogWriter names, encodes and
 * dates the files, while alertDataLine and activityDataLine format single data lines. DayGenerator
 * draws whole days of alert and activity lines from one seeded random stream, passing alert lines
 * through an optional check-value callback.
 */
#include "LogWriter.h"

#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace qv::test {

namespace {

const std::array Applications{u"WORDPAD"_s, u"EXCEL"_s, u"OUTLOOK"_s, u"NOTEPAD"_s, u"Browser"_s, u"CALC"_s};
const std::array Documents{u"Budget.xls"_s, u"Letter.doc"_s,        u"Inbox"_s,      u"Notes.txt"_s,
                           u"Intranet"_s,   u"Report, final.doc"_s, u"Calculator"_s, u"Minutes.doc"_s};
const std::array Projects{u"Budget 2000"_s, u"Audit"_s, u"Migration"_s};
const std::array Tasks{u"Review"_s, u"Drafting"_s, u"Meetings"_s};
const std::array Tools{u"Stretch Pack"_s, u"Break Timer"_s, u"Posture Guide"_s};
const std::array Discomforts{u"Stiffness"_s, u"Ache"_s, u"Tingling"_s};
const std::array BodyParts{u"Neck"_s, u"Right wrist"_s, u"Lower back"_s, u"Shoulders"_s};

QString twoDigits(int n)
{
    return u"%1"_s.arg(n, 2, 10, QChar(u'0'));
}

} // namespace

LogWriter::LogWriter(QString userFolder) : m_folder(std::move(userFolder))
{
    QDir().mkpath(m_folder);
}

QString LogWriter::fileName(const QString& extension, const QDate& day, LogNameForm form)
{
    // The day-of-year form pads to three digits, so day 45 gives "TALY045.QVL". The name holds no
    // year, which is why write() sets the file's time.
    const QString base = form == LogNameForm::New ? day.toString(u"yyyyMMdd"_s)
                                                  : u"TALY%1"_s.arg(day.dayOfYear(), 3, 10, QChar(u'0'));
    return base + u'.' + extension;
}

bool LogWriter::setLastWrite(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

QString LogWriter::write(const QString& extension, const QDate& day, const QStringList& lines,
                         LogNameForm form, LineEnd end, QDateTime lastWrite) const
{
    const QString path = m_folder + u'/' + fileName(extension, day, form);
    const QString lineEnd = end == LineEnd::CrLf ? u"\r\n"_s : u"\r"_s;
    QString text;
    // Every line, the last included, ends with the line end; an empty list gives an empty file.
    for (const QString& line : lines)
        text += line + lineEnd;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(encodeWindows1252(text)) < 0)
        return {};
    // Closed before the time is set, so no buffered bytes reach the file afterwards and move its
    // write time.
    file.close();
    setLastWrite(path, lastWrite.isValid() ? lastWrite : QDateTime(day, QTime(12, 0)));
    return path;
}

QString LogWriter::writeAlertLog(const QDate& day, const QStringList& lines, LogNameForm form,
                                 LineEnd end) const
{
    return write(u"QVL"_s, day, lines, form, end);
}

QString LogWriter::writeActivityLog(const QDate& day, const QStringList& lines, LogNameForm form,
                                    LineEnd end) const
{
    return write(u"QVT"_s, day, lines, form, end);
}

QString alertDataLine(int hour, int minute, const AlertMinute& c, int number, const QString& check)
{
    // Width 3 is a minimum: number 1 gives "001", but 1000 gives four digits. Hour 8 and minute 5
    // start the line "001 080500", and the ten counters follow in the struct's order.
    QString line = u"%1 "_s.arg(number, 3, 10, QChar(u'0')) + twoDigits(hour) + twoDigits(minute) + u"00"_s;
    for (int value : {c.keystrokes, c.keyLevel, c.keyWork, c.keyRest, c.mouseSeconds, c.mouseLevel,
                      c.mouseWork, c.mouseRest, c.stretchWork, c.stretchIdle})
        line += u' ' + QString::number(value);
    return line + u' ' + check;
}

QString activityDataLine(int hour, int minute, const QString& window, const QString& app,
                         const QList<std::pair<int, int>>& pairs, int number)
{
    // The first arg fills %1 and the two-string arg fills %2 and %3: number 12, hour 9 and minute
    // 30 give "012 0930 ".
    QString line = u"%1 %2%3 "_s.arg(number, 3, 10, QChar(u'0')).arg(twoDigits(hour), twoDigits(minute));
    if (!window.isEmpty()) {
        line += u'"' + window + u'"';
        if (!app.isEmpty())
            line += u",\""_s + app + u'"';
        line += u' ';
    }
    int total = 0;
    QString pairText;
    // Pairs (65,3) and (8,2) make the total 5 and the tail " 65,3 8,2"; no pairs give a total of
    // 0.
    for (const auto& [code, count] : pairs) {
        total += count;
        pairText += u' ' + QString::number(code) + u',' + QString::number(count);
    }
    return line + QString::number(total) + pairText;
}

QStringList DayGenerator::alertLog(const QDate& day)
{
    // bounded(n) yields 0..n inclusive. Each draw shifts every later one, and the && tests below
    // draw only in some branches, so adding, removing or reordering a call changes all later lines
    // for a seed.
    QStringList lines{u"STARTED"_s};
    AlertMinute m;
    const QString dateText = day.toString(u"yyMMdd"_s);
    for (int i = 0; i < dataLines; ++i) {
        // Minute i after 8:00, held at 23:59 from i = 959 on, so longer days repeat that minute.
        const int t = std::min(8 * 60 + i, 24 * 60 - 1);
        // 0..9 below 8 makes about 8 minutes in 10 active. m carries over between minutes, so the
        // work and rest counts grow through the day.
        const bool active = bounded(9) < 8;
        m.keystrokes = active ? bounded(120) + 1 : 0;
        m.mouseSeconds = active ? bounded(40) : 0;
        if (active) {
            ++m.keyWork;
            ++m.mouseWork;
            ++m.stretchWork;
        } else {
            ++m.keyRest;
            ++m.mouseRest;
            ++m.stretchIdle;
        }
        // Levels climb while the user works on and fall back after a break.
        if (active && bounded(29) == 0)
            m.keyLevel = std::min(m.keyLevel + 1, 5);
        if (active && bounded(39) == 0)
            m.mouseLevel = std::min(m.mouseLevel + 1, 5);
        if (!active && bounded(3) == 0) {
            m.keyLevel = std::max(m.keyLevel - 2, 0);
            m.mouseLevel = std::max(m.mouseLevel - 1, 0);
        }
        // Numbers run 1..999 and start again at 1 on the 1000th line.
        QString line = alertDataLine(t / 60, t % 60, m, i % 999 + 1);
        if (checkValue)
            line = line.left(line.lastIndexOf(u' ') + 1) + checkValue(line.left(line.lastIndexOf(u' ') + 1));
        lines.append(line);

        if (i % 60 == 59)
            lines.append(u"Stretch Alert"_s);
        if (m.keyLevel == 5 && bounded(9) == 0)
            lines.append(u"Keyboard Warning at level 5"_s);
        if (m.mouseLevel == 5 && bounded(9) == 0)
            lines.append(u"Mouse Warning at level 5"_s);
        if (bounded(199) == 0)
            lines.append(u"CYCLED"_s);
        if (bounded(99) == 0)
            lines.append(u"User Action: "_s + Tools[bounded(int(Tools.size()) - 1)] + u'*' + dateText + u' ' +
                         twoDigits(t / 60));
        if (bounded(149) == 0) {
            lines.append(u"User Entry: "_s + Discomforts[bounded(int(Discomforts.size()) - 1)] + u" -- "_s +
                         BodyParts[bounded(int(BodyParts.size()) - 1)]);
            if (bounded(1) == 0)
                lines.append(u"User Notes: worse after the meeting"_s);
        }
    }
    return lines;
}

QStringList DayGenerator::activityLog(const QDate& day)
{
    Q_UNUSED(day);
    QStringList lines;
    // Draws a project and a task. It is called at the start and again after line dataLines / 2, so
    // a dataLines of 0 gives a log of that one line.
    const auto project = [this]() -> QString {
        return u"User Project: "_s + Projects[bounded(int(Projects.size()) - 1)] + u" ("_s +
               Tasks[bounded(int(Tasks.size()) - 1)] + u')';
    };
    lines.append(project());
    int app = 0;
    int document = 0;
    for (int i = 0; i < dataLines; ++i) {
        const int t = std::min(8 * 60 + i, 24 * 60 - 1);
        // Application and window switch in about 1 minute of 10, each drawn on its own; until the
        // first switch, the first of each is used.
        if (bounded(9) == 0) {
            app = bounded(int(Applications.size()) - 1);
            document = bounded(int(Documents.size()) - 1);
        }
        QList<std::pair<int, int>> pairs;
        // Adds 0..4 pairs with codes 65..90 and counts 1..20, then code 8 in about 1 minute of 3
        // and code 46 in about 1 of 20.
        for (int k = bounded(4); k > 0; --k)
            pairs.append({65 + bounded(25), bounded(19) + 1});
        if (bounded(2) == 0)
            pairs.append({8, bounded(4) + 1});
        if (bounded(19) == 0)
            pairs.append({46, bounded(2) + 1});
        lines.append(
            activityDataLine(t / 60, t % 60, Documents[document], Applications[app], pairs, i % 999 + 1));
        if (i == dataLines / 2)
            lines.append(project());
        if (bounded(199) == 0)
            lines.append(u"User Notes: figures checked"_s);
    }
    return lines;
}

} // namespace qv::test
