// Which lines of a daily log are read where runs of NUL bytes stood in it: the line a run cut is
// not, the text after a run only when it is a whole line of its kind, every other line as it
// stands; the line-by-line reader and the whole-text reader agree.
#include "common/ActivityLog.h"
#include "common/AlertLog.h"
#include "common/DayLogLines.h"
#include "common/TextFile.h"
#include "common/files/FileOpen.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A whole alert record of thirteen fields: a three-digit number, an hhmmss time and eleven more
// numbers ending in a signed one. The cases cut it at byte offsets, so offset 9 falls inside the
// time and offset 13 inside the third field.
const QString AlertLine = u"004 083300 1234 0 4 0 7 0 3 0 4 0 -215"_s;
// A whole activity record: a three-digit number, an hhmm time, quoted names joined by commas, a
// total and comma pairs. Offsets 12 and 15 fall inside the names and 29 inside the total 15.
const QString ActivityLine = u"001 0905 \"Doc, final\",\"APP\" 15 65,12 8,3"_s;

// The lines a reader reads of the file: line by line, and from the text read whole (where the lines
// not read are left empty, to keep their numbers).
struct Read
{
    // Lines from the line-by-line reader, in the order handed on.
    QStringList byLine;
    // Lines from the whole-text reader, with its empty entries dropped.
    QStringList whole;
};

// Runs both readers over one file for one kind; the callback's line number is ignored here and
// checked by the last test.
Read readLines(const QString& path, qv::DayLogKind kind)
{
    Read read;
    EXPECT_TRUE(qv::visitLogLines(path, kind, [&](int, const QString& line) { read.byLine << line; }).ok());
    const auto whole = qv::readLogLines(path, kind);
    EXPECT_TRUE(whole.ok()) << whole.error().toStdString();
    // Dropping empty entries also drops lines that were empty in the file, so callers compare
    // non-empty lines only. If the read failed the loop walks an empty list and the caller's
    // comparison reports it.
    for (const QString& line : whole ? *whole : QStringList())
        if (!line.isEmpty())
            read.whole << line;
    return read;
}

} // namespace

TEST(DayLogLines, TheLineARunCutIsNotReadNorWhatFollowsItUnlessWhole)
{
    // A run of 100 NUL bytes, spliced into whole or cut lines below.
    const QByteArray nuls(100, '\0');
    const QByteArray alert = AlertLine.toLatin1();
    const QByteArray activity = ActivityLine.toLatin1();
    // The part of a line before a run is never read; the text after it is read only if it is a
    // whole line of the kind. So a whole alert after the run is kept, while the tail 34 0 4 ... of
    // a cut number, or ing at level 5 of an event, is not. Two runs in one line lose all of it,
    // and a run ending the file loses the line being written.
    const struct
    {
        const char* name;
        qv::DayLogKind kind;
        QByteArray bytes;
        QStringList read;
    } cases[] = {
        {"a run between whole lines",
         qv::DayLogKind::Alert,
         "STA 1\r\n" + nuls + alert + "\r\n",
         {u"STA 1"_s, AlertLine}},
        {"a cut line, a whole line right after the run",
         qv::DayLogKind::Alert,
         "STA 1\r\n" + alert.left(9) + nuls + alert + "\r\nCYCLED\r\n",
         {u"STA 1"_s, AlertLine, u"CYCLED"_s}},
        {"a cut line, a line end after the run",
         qv::DayLogKind::Alert,
         "STA 1\r\n" + alert.left(9) + nuls + "\r\n" + alert + "\r\n",
         {u"STA 1"_s, AlertLine}},
        {"a run inside a number",
         qv::DayLogKind::Alert,
         "STA 1\r\n" + alert.left(13) + nuls + alert.mid(13) + "\r\n",
         {u"STA 1"_s}},
        {"two runs inside one line",
         qv::DayLogKind::Alert,
         alert.left(5) + nuls + alert.mid(5, 5) + nuls + alert.mid(10) + "\r\nCYCLED\r\n",
         {u"CYCLED"_s}},
        {"a run that ends the file after a line being written",
         qv::DayLogKind::Alert,
         alert + "\r\n" + alert.left(20) + nuls,
         {AlertLine}},
        {"the tail of an event line after a run",
         qv::DayLogKind::Alert,
         "Keyboard Warn" + nuls + "ing at level 5\r\nStretch Alert\r\n",
         {u"Stretch Alert"_s}},
        {"an activity line cut, a whole line after the run",
         qv::DayLogKind::Activity,
         activity.left(12) + nuls + activity + "\r\nUser Notes: back\r\n",
         {ActivityLine, u"User Notes: back"_s}},
        {"a run inside an activity line's names",
         qv::DayLogKind::Activity,
         activity.left(15) + nuls + activity.mid(15) + "\r\n",
         {}},
        {"a run inside an activity line's total",
         qv::DayLogKind::Activity,
         activity.left(29) + nuls + activity.mid(29) + "\r\n",
         {}},
    };
    // Each case gets its own file, numbered so the names differ, and both readers must read
    // exactly the expected lines.
    TempFolder dir;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(u"log%1.QVL"_s.arg(++round), c.bytes);
        const Read read = readLines(path, c.kind);
        EXPECT_EQ(read.byLine, c.read);
        EXPECT_EQ(read.whole, c.read);
    }
}

TEST(DayLogLines, AWholeLineHasEveryFieldOfItsKind)
{
    // Alert records need every field, exact widths and hours under 24, and a cut event line such
    // as Mouse Warning given at lev is not whole. Activity records may leave out the names and
    // pairs, but not leave a quote open or end on a comma, and minutes must be under 60. STARTED
    // is whole only as an alert line.
    const struct
    {
        qv::DayLogKind kind;
        QString line;
        bool whole;
    } cases[] = {
        {qv::DayLogKind::Alert, AlertLine, true},
        {qv::DayLogKind::Alert, u"004 083300 1234 0 4 0 7 0 3 0 4 0"_s, false},        // no check value
        {qv::DayLogKind::Alert, u"004 083300 1234 0 4 0 7 0 3 0 4 0 -215 9"_s, false}, // one field more
        {qv::DayLogKind::Alert, u"34 0 4 0 7 0 3 0 4 0 -215"_s, false},
        {qv::DayLogKind::Alert, u"004 243300 1234 0 4 0 7 0 3 0 4 0 -215"_s, false}, // hour 24
        {qv::DayLogKind::Alert, u"004 08330 1234 0 4 0 7 0 3 0 4 0 -215"_s, false},
        {qv::DayLogKind::Alert, u"004 083300 12a4 0 4 0 7 0 3 0 4 0 -215"_s, false},
        {qv::DayLogKind::Alert, u"STARTED 5.01"_s, true},
        {qv::DayLogKind::Alert, u"CYCLED"_s, true},
        {qv::DayLogKind::Alert, u"Stretch Alert"_s, true},
        {qv::DayLogKind::Alert, u"Mouse Warning given at level 5"_s, true},
        {qv::DayLogKind::Alert, u"Mouse Warning given at lev"_s, false},
        {qv::DayLogKind::Alert, u"User Action: Eye Rest*270112 10"_s, true},
        {qv::DayLogKind::Alert, u"User Action: Eye Rest*2701"_s, false},
        {qv::DayLogKind::Alert, u"User Entry: Ache -- Neck"_s, true},
        {qv::DayLogKind::Alert, u"User Entry: Ache -"_s, false},
        {qv::DayLogKind::Alert, u"User Notes: worse"_s, true},
        {qv::DayLogKind::Alert, u"at level 5"_s, false},
        {qv::DayLogKind::Activity, ActivityLine, true},
        {qv::DayLogKind::Activity, u"001 0905 17"_s, true},
        {qv::DayLogKind::Activity, u"001 0905 17 65,3 8,2"_s, true},
        {qv::DayLogKind::Activity, u"001 0905 \"Doc\" 17 65,3"_s, true},
        {qv::DayLogKind::Activity, u"001 0905 \"Doc\",\"APP 17 65,3"_s, false}, // a name not closed
        {qv::DayLogKind::Activity, u"001 0905 17 65,3 8,"_s, false},
        {qv::DayLogKind::Activity, u"5 65,12 8,3"_s, false},
        {qv::DayLogKind::Activity, u"001 0960 17"_s, false}, // minute 60
        {qv::DayLogKind::Activity, u"User Project: Audit (Review)"_s, true},
        {qv::DayLogKind::Activity, u"User Project: Audit (Rev"_s, false},
        {qv::DayLogKind::Activity, u"User Notes: back"_s, true},
        {qv::DayLogKind::Activity, u"STARTED 5.01"_s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::isWholeLogLine(c.kind, c.line), c.whole) << c.line.toStdString();
        // The same line as Windows-1252 bytes must be judged as its text is, so the byte check and
        // the string check agree.
        const QByteArray bytes = qv::encodeWindows1252(c.line);
        EXPECT_EQ(qv::isWholeLogLine(c.kind, qv::LineBytes(bytes.constData(), bytes.size())), c.whole)
            << c.line.toStdString();
    }
}

// The whole-text reader hands on the lines it reads one at a time, by their numbers, without a
// string for each line: the same lines under the same numbers as the file read line by line, and
// as the list of its lines, over runs of every spacing (the marks of the runs are kept in one to
// three bytes each, and taken a block at a time as the text is read).
TEST(DayLogLines, TheLinesHandedOnOneAtATimeAreThoseReadWithTheirNumbers)
{
    const QByteArray nuls(100, '\0');
    const QByteArray alert = AlertLine.toLatin1();
    // Two large inputs with a single NUL after each unit, 100,000 runs each: one after every
    // character, with an alert line every 1000th unit, and one after every CRLF line end.
    QByteArray nulEveryOtherByte;
    QByteArray runsAfterLineEnds;
    for (int i = 0; i < 100000; ++i) {
        nulEveryOtherByte += i % 1000 == 0 ? alert + "\r\n" : QByteArray("x");
        nulEveryOtherByte += '\0';
        runsAfterLineEnds += "CYCLED\r\n";
        runsAfterLineEnds += '\0';
    }
    // The cases cover lone CR, lone LF and CRLF line ends, empty lines, no final line end, 70,000
    // line ends alone, a run first, gaps between runs of 300 and of more than 65,535 bytes, and
    // bytes of 0x80 and above beside runs.
    const struct
    {
        const char* name;
        qv::DayLogKind kind;
        QByteArray bytes;
    } cases[] = {
        {"no runs", qv::DayLogKind::Alert, "STA 1\r\n\r\n" + alert + "\rCYCLED\n\r\nStretch Alert"},
        {"empty lines only", qv::DayLogKind::Alert, QByteArray(70000, '\r')},
        {"a run first", qv::DayLogKind::Alert, nuls + alert + "\r\n" + nuls + "CYCLED"},
        {"runs 300 and 70,000 bytes apart",
         qv::DayLogKind::Alert,
         alert.left(9) + nuls + QByteArray(300, 'y') + "\r\n" + alert + "\r\n" + nuls +
             QByteArray(70000, '\n') + alert.left(20) + nuls + alert + "\r\n"},
        {"a run after every other byte", qv::DayLogKind::Alert, nulEveryOtherByte},
        {"a run after every line end", qv::DayLogKind::Alert, runsAfterLineEnds},
        {"characters above ASCII, next to runs", qv::DayLogKind::Alert,
         "User Notes:\x85" + nuls + "User Notes:\xA0\xA0" + nuls + "User Entry: \x93" + nuls +
             "User Entry: \x80 -- \x9F\r\n\xA0" + nuls + "\x85\r\n"},
        {"an activity line cut, a whole line after the run",
         qv::DayLogKind::Activity,
         ActivityLine.toLatin1().left(12) + nuls + ActivityLine.toLatin1() + "\r\n\r\nUser Notes: back\r\n"},
    };
    TempFolder dir;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(u"numbered%1.QVL"_s.arg(++round), c.bytes);
        QList<std::pair<int, QString>> byLine;
        // The line-by-line reader hands each line its number in the file.
        ASSERT_TRUE(qv::visitLogLines(path, c.kind, [&](int number, const QString& line) {
                        byLine.append({number, line});
                    }).ok());
        QList<std::pair<int, QString>> listed;
        const auto lines = qv::readLogLines(path, c.kind);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        // List index i holds line i + 1, so numbers start at 1; empty entries are skipped, as the
        // readers do not hand them on.
        for (qsizetype i = 0; i < lines->size(); ++i)
            if (!lines->at(i).isEmpty())
                listed.append({int(i + 1), lines->at(i)});
        // The file is also read whole, bounded by qv::DayLogBound, with qv::NulMarks gathering
        // where the runs stood.
        const qv::OpenedFile opened = qv::openFileForReading(path);
        ASSERT_GE(opened.fd, 0);
        qv::NulMarks marks;
        const auto text = qv::readTextBounded(opened.fd, path, qv::DayLogBound, nullptr, nullptr, &marks);
        ::close(opened.fd);
        // The descriptor is closed before this check, since a failing ASSERT returns from the test
        // and would leave it open.
        ASSERT_TRUE(text.ok()) << text.error().toStdString();
        QList<std::pair<int, QString>> handedOn;
        // visitDayLogLines works on that text and its marks, handing each line as bytes with its
        // number; textOf turns them into a QString for the comparison.
        qv::visitDayLogLines(*text, marks, c.kind,
                             [&](int number, qv::LineBytes line) { handedOn.append({number, qv::textOf(line)}); });
        // All three ways must give the same lines under the same numbers.
        EXPECT_EQ(handedOn, byLine);
        EXPECT_EQ(handedOn, listed);
    }
}
