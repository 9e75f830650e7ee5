// The loader reads its day logs' lines as their windows-1252 bytes, undecoded; the other programs
// read the same logs as text. Both readings must say the same of every line, whatever bytes above
// ASCII it holds: the code page's characters in 0x80 to 0x9F, which Latin-1 reads otherwise, its
// no-break space (0xA0, a blank to trim) and its ellipsis (0x85, which Latin-1 reads as a blank).

#include "common/ActivityLog.h"
#include "common/AlertLog.h"
#include "common/DayLogLines.h"
#include "common/LogFiles.h"
#include "common/Numbers.h"
#include "common/TextFile.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Wraps the array's pointer and size, so the byte overloads can be given the same data as the text
// overloads.
qv::LineBytes bytesOf(const QByteArray& bytes)
{
    return qv::LineBytes(bytes.constData(), bytes.size());
}

// Everything a day's reading gives, one item a line, for comparing two readings with a readable
// difference.
QStringList described(const qv::AlertDay& day)
{
    QStringList out;
    // Only non-zero counters are listed, each with its hour, item and level, so two equal days
    // give equal lists and a difference shows up as a missing or extra line.
    for (int h = 0; h < qv::AlertCounters::HourCount; ++h)
        for (int i = 0; i < qv::AlertCounters::ItemCount; ++i)
            for (int level = 0; level < qv::AlertCounters::LevelCount; ++level)
                if (const int value = day.counters.at(h, i, level); value != 0)
                    out << u"count %1 %2 %3 = %4"_s.arg(h).arg(i).arg(level).arg(value);
    for (const qv::ToolUsage& use : day.toolUsage)
        out << u"tool [%1] %2 [%3]"_s.arg(use.toolName).arg(use.dataDate).arg(use.dataHour);
    for (const qv::UserNoteEntry& e : day.userNotes)
        out << u"entry [%1] [%2] [%3] [%4] [%5]"_s.arg(e.dataHour, e.dataMinute, e.discomfort, e.bodyPart, e.note);
    for (const qv::SkippedLine& s : day.skipped)
        out << u"skipped %1 %2"_s.arg(s.lineNumber).arg(s.reason);
    return out;
}

QStringList described(const qv::ActivityDay& day)
{
    QStringList out;
    for (int h = 0; h < qv::ActivityDay::HourCount; ++h)
        for (int k = 0; k <= qv::MaxKeyCode; ++k)
            if (const qint32 value = day.count(h, k); value != 0)
                out << u"count %1 %2 = %3"_s.arg(h).arg(k).arg(value);
    for (const qv::ProjectActivityRow& r : day.projectRows)
        out << u"row %1 [%2] [%3] [%4] [%5] %6 %7"_s.arg(r.hourIndex)
                   .arg(r.appName, r.windowName, r.projectName, r.taskName)
                   .arg(r.backspaces)
                   .arg(r.deletes);
    for (const qv::ProjectNoteEntry& n : day.notes)
        out << u"note [%1] [%2] [%3] [%4] [%5]"_s.arg(n.dataHour, n.dataMinute, n.projectName, n.taskName, n.note);
    out << u"apps " + day.appNames.join(u'|') << u"windows " + day.windowNames.join(u'|')
        << u"projects " + day.projectNames.join(u'|') << u"tasks " + day.taskNames.join(u'|');
    for (const qv::SkippedLine& s : day.skipped)
        out << u"skipped %1 %2"_s.arg(s.lineNumber).arg(s.reason);
    return out;
}

} // namespace

TEST(LineBytes, EveryByteIsTrimmedAsItsCharacterIs)
{
    // Every byte value, doubled at both ends and placed between letters, must trim as its decoded
    // character does. Trimming removes only the ends: 0xA0 gives "x\xA0y", while 0x85 (an
    // ellipsis, not a blank) keeps all seven bytes.
    for (int byte = 0; byte < 256; ++byte) {
        const char b = char(byte);
        const QByteArray line = QByteArray(2, b) + "x" + b + "y" + QByteArray(2, b);
        const QString text = qv::decodeWindows1252(line);
        EXPECT_EQ(qv::textOf(qv::trimmedOf(bytesOf(line))), text.trimmed()) << "byte " << byte;
    }
}

TEST(LineBytes, NumbersAndLineFormsReadAsInTheText)
{
    // Each number must read the same from its bytes as from its text, through both logValue and
    // Val: superscript digits, exponents, a &H prefix, blanks in front or inside, an empty field,
    // a lone sign and a run of digits too long to fit.
    const QByteArray numbers[] = {
        "12",  "  -7", "0000000000000000000005", "12\xB2", "1e\x85", "3.5e2", "&H1F", "\xA0" "5", "9\x96",
        "",    "-",    "1 615 198th",            "\x80", "1d3",   "7e",    "+.5",  "12345678901234567",
    };
    for (const QByteArray& number : numbers) {
        const QString text = qv::decodeWindows1252(number);
        EXPECT_EQ(qv::logValue(bytesOf(number)), qv::logValue(text)) << number.toStdString();
        EXPECT_EQ(qv::Val(bytesOf(number)), qv::Val(text)) << number.toStdString();
    }
    const struct
    {
        qv::DayLogKind kind;
        QByteArray line;
    } lines[] = {
        {qv::DayLogKind::Alert, "User Notes:\x85"},         // an ellipsis: a note
        {qv::DayLogKind::Alert, "User Notes:\xA0\xA0"},     // no-break spaces only: none
        {qv::DayLogKind::Alert, "User Entry: \x85 -- Neck"},
        {qv::DayLogKind::Alert, "User Entry: \xA0 -- Neck"},
        {qv::DayLogKind::Alert, "User Action: \x80 Timer*270112 10"},
        {qv::DayLogKind::Alert, "User Action: \xA0*270112 10"},
        {qv::DayLogKind::Alert, "User Action: Timer*\xA0" "270112 10"},
        {qv::DayLogKind::Alert, "Mouse Warning \x93 at level\xA0" "5"},
        {qv::DayLogKind::Alert, "004 083300 1234 0 4 0 7 0 3 0 4 0 -215"},
        {qv::DayLogKind::Alert, "004 083300 1234 0 4 0 7 0 3 0 4 0 -2\xB9" "5"},
        {qv::DayLogKind::Activity, "001 0905 \"Caf\xE9 \x84\" 17 65,3"},
        {qv::DayLogKind::Activity, "001 0905 \"Doc\",\"\x85\" 17 65,3"},
        {qv::DayLogKind::Activity, "User Project: \x85 (Review)"},
        {qv::DayLogKind::Activity, "User Project: \xA0 (Review)"},
        {qv::DayLogKind::Activity, "User Notes:\x85"},
        {qv::DayLogKind::Activity, "User Notes:\xA0"},
    };
    for (const auto& c : lines) {
        const QString text = qv::decodeWindows1252(c.line);
        EXPECT_EQ(qv::isWholeLogLine(c.kind, bytesOf(c.line)), qv::isWholeLogLine(c.kind, text))
            << c.line.toStdString();
        // The warning level is compared only for alert lines, the only kind of line it is read
        // from.
        if (c.kind == qv::DayLogKind::Alert) {
            EXPECT_EQ(qv::logWarningLevel(bytesOf(c.line)), qv::logWarningLevel(text)) << c.line.toStdString();
        }
    }
}

// Each log is read from its bytes (as the loader reads it) and from its lines decoded (as the
// analysis reads it): the two days must be the same, names and notes with their characters.
TEST(LineBytes, ALogReadFromItsBytesGivesWhatItsTextGives)
{
    // The second log is 1000 ellipses and a notes line of 500 no-break spaces, a run far longer
    // than any line of the first log.
    const QByteArray alerts[] = {
        "004 090500 17 1 5 0 12 2 3 0 4 1 98765\r\n"
        "User Action: Caf\xE9 \x80 Timer*270112 10\r\n"
        "User Action: \xA0 Stretch \xA0*\xA0" "270112 1\xA0\r\n"
        "User Action: \x85*270112 11 \r\n"
        "User Action: Pen*270112 \x80\x9F\r\n"
        "User Action: Timer*2701\xB2" "2 09\r\n"
        "User Entry: \x93" "Ache\x94 --\xA0Right wrist\x85\r\n"
        "User Notes:\xA0 worse \x96 after typing\xA0\r\n"
        "User Entry: \xA0 -- \xA0\r\n"
        "User Notes: \x85\r\n"
        "Mouse Warning \x93x\x94 at level 5\r\n"
        "005 091000 3 2 6 0 1 5 3 0 4 1 1\r\n"
        "Keyboard Warning given at level\xA0" "5\r\n"
        "003 101500 1\xB9 5 7 0 3 5 9 0 4 1 RECOV\r\n"
        "STA \xFF\r\n",
        QByteArray(1000, '\x85') + "\r\n" + "User Notes:" + QByteArray(500, '\xA0') + "\r\n",
    };
    for (const QByteArray& log : alerts) {
        const QStringList fromBytes = described(qv::parseAlertText(log, {}));
        EXPECT_EQ(fromBytes, described(qv::parseAlertLines(qv::textLines(log))));
        // \x93 and \x94 must come out as curly quotes in the byte reading. The size condition
        // exempts the second log, which holds no "Ache".
        EXPECT_TRUE(fromBytes.join(u'\n').contains(u"\u201CAche\u201D"_s) || log.size() > 1000);
    }
    // The skipped lines, with their line numbers and reasons, are part of the comparison, so a
    // line such as hour 24 or a superscript digit in the time must be handled the same way by both
    // readings.
    const QByteArray activities[] = {
        "001 0905 \"Caf\xE9 \x84\" 17 65,3 8,2\r\n"
        "001 0906 \"Doc \x96 1\",\"\xA0\xA0\" 4 8,1\r\n"
        "001 0907 \"\x85\",\"App\x99\" 4 8,1 46,2\r\n"
        "User Project: \x85 Audit\xA0 ( Review \x80)\r\n"
        "User Project: \xA0 (x)\r\n"
        "User Notes:\xA0 back \x85\r\n"
        "001 2407 \"x\" 4 8,1\r\n"
        "001 1\xB2" "07 \"x\" 4 8,1\r\n",
    };
    for (const QByteArray& log : activities) {
        // Each log is read with and without app names, since the options change what a day holds.
        for (const bool names : {true, false}) {
            qv::ActivityOptions options;
            options.useAppNames = names;
            const QStringList fromBytes = described(qv::parseActivityText(log, {}, options));
            EXPECT_EQ(fromBytes, described(qv::parseActivityLines(qv::textLines(log), options)));
            if (names) {
                // \x84 must come out as a low double quote in the app name.
                EXPECT_TRUE(fromBytes.join(u'\n').contains(u"Caf\u00E9 \u201E"_s));
            }
        }
    }
}
