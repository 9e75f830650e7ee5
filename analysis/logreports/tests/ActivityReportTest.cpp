#include "logreports/ActivityReport.h"

#include "ReportFixture.h"
#include "common/Numbers.h"
#include "common/TextFile.h"
#include "common/report/GridFile.h"
#include "logreports/LogLists.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogWriter.h"

#include <QDir>
#include <functional>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using qv::test::activityDataLine;

namespace {

const QDate Day(2024, 3, 4);

// The window's edges at 07:00 and 09:00, a quoted and an unquoted activity, the user's project
// and notes lines (no time), 12 lines in all.
QStringList activityLog()
{
    return {
        activityDataLine(6, 59, u"Inbox"_s, u"OUTLOOK"_s, {{65, 2}}),
        activityDataLine(7, 0, u"Letter.doc"_s, u"WORDPAD"_s, {{8, 2}, {65, 3}}),
        u"User Project: Audit"_s,
        activityDataLine(8, 15, u"Report, final.doc"_s, u"WORDPAD"_s, {{46, 1}}),
        u"001 0816 Calculator 3 65,3"_s,
        u"User Notes: called the help desk"_s,
        activityDataLine(8, 59, u"Budget.xls"_s, u"EXCEL"_s, {{9, 4}}),
        activityDataLine(9, 0, u"Budget.xls"_s, u"EXCEL"_s, {{9, 1}}),
        activityDataLine(9, 1, u"Budget.xls"_s, u"EXCEL"_s, {{9, 1}}),
        activityDataLine(10, 15, u"Intranet"_s, u"Browser"_s, {{13, 2}}),
        activityDataLine(13, 5, u"Intranet"_s, u"Browser"_s, {{13, 1}}),
        activityDataLine(23, 59, u"Notes.txt"_s, u"NOTEPAD"_s, {{32, 7}}),
    };
}

class ActivityReportTest : public test::ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        path = qv::test::LogWriter(userFolder()).writeActivityLog(Day, activityLog());
        entry = LoadFileListQVT(folderToRead(), DateTexts::english()).entries.value(0);
    }

    LogReportRequest activity(int from, int to) const
    {
        LogReportRequest r = request();
        r.entry = entry;
        r.fromHour = from;
        r.toHour = to;
        return r;
    }

    QString path;
    QString entry;
    qv::ReportGrid grid;
};

TEST_F(ActivityReportTest, LinesOfTheHourWindowWithTheirTimeAndActivity)
{
    const struct
    {
        const char* golden;
        int from, to;
    } cases[] = {
        {"activity-7-9", 7, 9},
        {"activity-0-24", 0, 24},
        {"activity-late-early", 10, 9},
    };
    for (const auto& c : cases) {
        const qv::Status done = GenerateReportQVT(activity(c.from, c.to), grid);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        expectGolden(grid, QString::fromLatin1(c.golden));
    }
    EXPECT_EQ(grid.frozenRows(), 4);
    EXPECT_EQ(grid.frozenCols(), 1);
    EXPECT_EQ(grid.maxCols(), 20);
    EXPECT_EQ(grid.maxRows(), 7);
    EXPECT_EQ(grid.style(20, 4).foreground, QColor(0, 0, 128));
    EXPECT_NE(grid.style(1, 5).foreground, QColor(0, 0, 128)) << "the first line is no heading";
    EXPECT_EQ(grid.activeRow(), 4);
}

// Empty lines and lines of blanks hold no time, so they read as 0:00 there: from 0:00 each is a
// row with nothing to show, in its place among the others; a later window leaves them out.
TEST_F(ActivityReportTest, BlankLinesAreEmptyRowsFromMidnightOnly)
{
    QStringList lines = activityLog();
    for (int i = int(lines.size()); i >= 0; i -= 3)
        lines.insert(i, i % 2 ? u"   "_s : QString());
    qv::test::LogWriter(userFolder()).writeActivityLog(Day, lines);

    qv::Status done = GenerateReportQVT(activity(7, 9), grid);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    expectGolden(grid, u"activity-7-9"_s);

    done = GenerateReportQVT(activity(0, 24), grid);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    constexpr int FirstRow = 5;
    ASSERT_EQ(grid.usedRows(), FirstRow + lines.size() - 1);
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const QString activityText = grid.text(2, FirstRow + i);
        if (lines[i].trimmed().isEmpty()) {
            EXPECT_EQ(grid.text(1, FirstRow + i), QString());
            EXPECT_EQ(activityText, QString());
        } else {
            EXPECT_FALSE(activityText.isEmpty());
            EXPECT_TRUE(lines[i].contains(activityText)) << activityText.toStdString();
        }
    }
}

// Lines without a time are read again from the log when shown: each row shows its own line,
// trimmed, whatever line end the log uses, between rows with a time, and in the preview.
TEST_F(ActivityReportTest, LinesWithoutATimeShowTheirOwnTextWhateverTheLineEnds)
{
    const QByteArray timed = activityDataLine(8, 15, u"Report.doc"_s, u"WORDPAD"_s, {{46, 1}}).toLatin1();
    const struct
    {
        const char* name;
        const char* lineEnd;
    } cases[] = {{"CR LF", "\r\n"}, {"CR", "\r"}, {"LF", "\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        QStringList shown;
        for (int i = 0; i < 3000; ++i) {
            const QByteArray note = "  User Notes: " + QByteArray::number(i) + " caf\xe9 ";
            bytes += (i % 1000 == 999 ? timed : note) + c.lineEnd;
            shown << (i % 1000 == 999 ? QString::fromLatin1(timed.mid(9))
                                      : u"User Notes: %1 caf\u00e9"_s.arg(i));
        }
        qv::test::writeBytes(path, bytes);
        LogReportRequest r = activity(0, 24);
        r.reportName = u"Notes"_s;
        ASSERT_TRUE(GenerateReportQVT(r, grid).ok());
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(grid.text(2, 5 + i), shown[i]) << i;
        EXPECT_EQ(grid.text(1, 5 + 999), u"  8:15 AM"_s);
        qv::ReportGrid preview;
        ASSERT_TRUE(qv::loadGrid(preview, qv::previewPath(r.netDir, u"Notes"_s)).ok());
        EXPECT_EQ(preview.text(2, 5 + 2998), shown[2998]);
    }
}

// A line is read again from where it begins up to its line end: lines shorter and longer than the
// block read for them show whole, with their time or without, whatever the line end, the last one
// without any.
TEST_F(ActivityReportTest, LinesOfAnyLengthShowWholeWhateverTheLineEnd)
{
    const int lengths[] = {1, 9, 1000, 65527, 65531, 65535, 65536, 65537, 300000};
    for (const char* lineEnd : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(QByteArray(lineEnd).toHex().toStdString());
        QByteArray bytes;
        QStringList timed;
        QStringList whole;
        for (const int length : lengths) {
            const QByteArray text(length, 'a' + char(length % 26));
            bytes += "001 0815 " + text + lineEnd + "Note " + text;
            timed << QString::fromLatin1(text);
            whole << u"Note "_s + QString::fromLatin1(text);
            if (length != lengths[std::size(lengths) - 1])
                bytes += lineEnd;
        }
        qv::test::writeBytes(path, bytes);
        ASSERT_TRUE(GenerateReportQVT(activity(0, 24), grid).ok());
        for (int i = 0; i < int(std::size(lengths)); ++i) {
            SCOPED_TRACE(lengths[i]);
            EXPECT_EQ(grid.text(1, 5 + 2 * i), u"  8:15 AM"_s);
            EXPECT_EQ(grid.text(2, 5 + 2 * i), timed[i]);
            EXPECT_EQ(grid.text(1, 6 + 2 * i), QString());
            EXPECT_EQ(grid.text(2, 6 + 2 * i), whole[i]);
        }
        EXPECT_EQ(grid.usedRows(), 4 + 2 * int(std::size(lengths)));
    }
}

// Rows are read again through a block of the log held at a time: lines across its edges, lines
// longer than a block, and rows read forwards, backwards and scattered all show their own line.
TEST_F(ActivityReportTest, RowsReadInAnyOrderShowTheirOwnLines)
{
    const char* lineEnds[] = {"\r\n", "\r", "\n"};
    QByteArray bytes;
    QStringList times;
    QStringList texts;
    quint32 seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int length = i % 500 == 499 ? 70000 + i : int(seed >> 8) % 300;
        const QByteArray text(length, char('a' + i % 26));
        const bool timed = i % 3 == 0;
        bytes += (timed ? "001 0815 " : "Note ") + text + lineEnds[i % 3];
        times << (timed ? u"  8:15 AM"_s : QString());
        texts << (timed ? QString::fromLatin1(text) : u"Note "_s + QString::fromLatin1(text));
    }
    qv::test::writeBytes(path, bytes);
    ASSERT_TRUE(GenerateReportQVT(activity(0, 24), grid).ok());
    ASSERT_EQ(grid.usedRows(), 4 + 3000);
    const std::vector<std::pair<const char*, std::function<int(int)>>> orders{
        {"forwards", [](int i) { return i; }},
        {"backwards", [](int i) { return 2999 - i; }},
        {"scattered", [](int i) { return i * 997 % 3000; }},
    };
    for (const auto& [name, order] : orders) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 3000; ++i) {
            const int line = order(i);
            ASSERT_EQ(grid.text(1, 5 + line), times[line]) << line;
            ASSERT_EQ(grid.text(2, 5 + line), texts[line]) << line;
        }
    }
}

// The time field (characters 5 to 8) decides whether a line lies in the hour window: four digits
// as a time, fewer or none as their number, anything else as the number it starts with, a number
// far outside a day never.
TEST_F(ActivityReportTest, TheTimeFieldDecidesWhichLinesShow)
{
    const struct
    {
        const char* line;
        int from, to;
        bool shown;
    } cases[] = {
        {"001 0900 at nine", 9, 9, true},
        {"001 0859 before", 9, 9, false},
        {"001 0901 after", 9, 9, false},
        {"001 2359 last minute", 23, 24, true},
        {"001 0000 midnight", 0, 0, true},
        {"001 930  three digits", 9, 10, true},
        {"001 0.5x its whole part", 0, 0, true},
        {"001 +900 a sign", 9, 9, true},
        {"001 -900 below a day", 0, 24, false},
        {"001 1e30 far past a day", 0, 24, false},
        {"001 9e99 past any number", 0, 24, false},
        {"User Notes: x", 0, 0, true},
        {"User Notes: x", 1, 24, false},
        {"ab", 0, 0, true},
        {"ab", 1, 24, false},
        {"001 ", 0, 0, true},
        {"001 93", 0, 1, true},
        {"001 93", 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        qv::test::writeBytes(path, QByteArray(c.line) + "\r\n");
        ASSERT_TRUE(GenerateReportQVT(activity(c.from, c.to), grid).ok());
        EXPECT_EQ(grid.usedRows(), c.shown ? 5 : 4);
    }
}

// The rows follow the headings even in a grid that still holds a report: built again on it, the
// report is the same.
TEST_F(ActivityReportTest, BuiltOverAnEarlierReportItsRowsFollowTheHeadings)
{
    ASSERT_TRUE(GenerateReportQVT(activity(0, 24), grid).ok());
    qv::OpenedLog log = openLog(u"20240304.QVT"_s);
    ASSERT_TRUE(BuildDetailReportQVT(activity(0, 24), log, 12, grid).ok());
    expectGolden(grid, u"activity-0-24"_s);
}

// The rows are those the build read: a log moved away (archived), removed, cut short in place or
// rewritten at the same size since shows, exports and saves every row as built.
TEST_F(ActivityReportTest, WhateverBecomesOfTheLogTheReportGivesItsRowsAsBuilt)
{
    const struct
    {
        const char* name;
        std::function<bool(const QString&)> change;
    } cases[] = {
        {"moved",
         [this](const QString& log) { return QFile::rename(log, m_dir.filePath(u"archived.QVT"_s)); }},
        {"removed", [](const QString& log) { return QFile::remove(log); }},
        {"cut short in place", [](const QString& log) { return QFile::resize(log, 10); }},
        {"emptied in place", [](const QString& log) { return QFile::resize(log, 0); }},
        {"rewritten at the same size",
         [](const QString& log) {
             const QByteArray old = qv::test::readBytes(log);
             QFile file(log);
             return file.open(QIODevice::ReadWrite) && file.write(QByteArray(old.size(), 'x')) == old.size();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::LogWriter(userFolder()).writeActivityLog(Day, activityLog());
        ASSERT_TRUE(GenerateReportQVT(activity(0, 24), grid).ok());
        ASSERT_TRUE(c.change(path));
        expectGolden(grid, u"activity-0-24"_s);
        QFile::remove(m_dir.filePath(u"archived.QVT"_s));
    }
}

TEST_F(ActivityReportTest, BusyTextsAndABarThatMovesEveryFifthLineWithin100)
{
    QStringList texts;
    QList<int> bar;
    const BusyReport busy{[&texts](const QString& t) { texts << t; }, [&bar](int p) { bar << p; }};
    LogReportRequest r = activity(0, 24);
    r.statusReportName = u" Morning"_s;
    ASSERT_TRUE(GenerateReportQVT(r, grid, busy).ok());
    EXPECT_EQ(texts, (QStringList{u"Loading log file(s)..."_s, u"Building Morning report..."_s}));
    EXPECT_EQ(bar, (QList<int>{0, 41, 83}));

    // A log that grew since it was counted keeps the bar at 100 at most.
    bar.clear();
    qv::OpenedLog log = openLog(u"20240304.QVT"_s);
    ASSERT_TRUE(BuildDetailReportQVT(r, log, 3, grid, busy).ok());
    EXPECT_EQ(bar, (QList<int>{100, 100}));
}

TEST_F(ActivityReportTest, ALongLogListsEveryLine)
{
    QStringList lines;
    for (int i = 0; i < 40000; ++i)
        lines << activityDataLine(8 + i / 60 % 10, i % 60, u"Budget.xls"_s, u"EXCEL"_s, {{9, 1 + i % 9}});
    qv::test::LogWriter(userFolder()).writeActivityLog(Day, lines);
    ASSERT_TRUE(GenerateReportQVT(activity(0, 24), grid).ok());
    EXPECT_EQ(grid.maxRows(), 5 + 40000 + 2);
    EXPECT_EQ(grid.text(2, 5 + 39999), lines.last().mid(9));
}

TEST_F(ActivityReportTest, ANamedAnalysisLeavesItsPreview)
{
    QDir(m_dir.path()).mkdir(u"Samples"_s);
    LogReportRequest r = activity(7, 9);
    r.reportName = u"Morning"_s;
    ASSERT_TRUE(GenerateReportQVT(r, grid).ok());
    EXPECT_TRUE(QFile::exists(m_dir.filePath(u"Samples/Morning.Rep"_s)));
}

TEST_F(ActivityReportTest, APreviewThatCannotBeSavedIsToldAndTheReportStays)
{
    // A folder where the preview file belongs.
    QDir(m_dir.path()).mkpath(u"Samples/Morning.Rep"_s);
    LogReportRequest r = activity(7, 9);
    r.reportName = u"Morning"_s;
    QStringList notices;
    ASSERT_TRUE(GenerateReportQVT(r, grid, {}, &notices).ok());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(u"Morning.Rep"_s)) << notices[0].toStdString();
    EXPECT_TRUE(grid.text(1, 1).startsWith(u"Application Activity Detail for"_s));
    EXPECT_EQ(grid.frozenCols(), 1);
}

TEST_F(ActivityReportTest, AGoneLogEndsTheRunNamingIt)
{
    QFile::remove(path);
    const qv::Status done = GenerateReportQVT(activity(7, 9), grid);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(u"20240304.QVT"_s)) << done.error().toStdString();
}

} // namespace

namespace {

// How the report read a line before it read bytes: from its decoded text.
std::optional<int> timeOfText(const QString& line)
{
    const double value = qv::Val(line.mid(4, 4));
    if (!(std::abs(value) < 1e9))
        return std::nullopt;
    return int(value);
}

} // namespace

// The report decides from a line's bytes what its time is, as it would from the line's
// windows-1252 text: every byte alone, amid blanks, and at each place of the time
// field, besides signs, fractions, exponents and fields cut short.
TEST(ActivityLineBytes, DecideAsTheDecodedTextDecides)
{
    QList<QByteArray> lines = {"",         "001 0930 x", "001 930  x", "001 0.5x", "001 +900",
                               "001 -900", "001 1e30",   "001 9e99",   "001 ",     "001 9",
                               "001 93",   "001 930",    "ab",         "\t \r",    "001 \t930"};
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        lines << one << "  " + one + " "
              << "001 " + one;
        for (int place = 0; place < 4; ++place) {
            QByteArray field = "0930";
            field[place] = char(b);
            lines << "001 " + field + " x"
                  << "001 " + field.left(place + 1);
        }
    }
    for (const QByteArray& bytes : lines) {
        const QString text = qv::decodeWindows1252(bytes);
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(activityLineTime(bytes), timeOfText(text));
    }
}
