/*
 * Tests the detail report that GenerateReportQVL writes into a ReportGrid from a single day's
 * alert log, either per minute or per period. SetUp writes a morning log for 2024-03-04 into the
 * user folder and keeps the first entry of the reloaded file list. detail() turns that entry into
 * a request for 8 to 10 o'clock with chosen item columns, and run() generates into the shared
 * grid. The cases compare grids with golden files and check row styles, frozen panes, titles,
 * headings, busy callbacks, counted lines, preview notices, and damaged or missing logs.
 */
#include "logreports/DetailReport.h"

#include "ReportFixture.h"
#include "logreports/LogLists.h"
#include "logreports/LogReportDriver.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeapUse.h"
#include "tests/support/LogWriter.h"

#include <QDir>
#include <QImage>
#include <optional>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using qv::test::alertDataLine;
using qv::test::AlertMinute;

namespace {

const QDate Day(2024, 3, 4);

// One counter set: keystrokes, key level, key work, key rest, mouse seconds, mouse level, mouse
// work, mouse rest, stretch work, stretch idle.
QString minute(int hour, int minute, AlertMinute m)
{
    // Every line passes the same trailing arguments 1 and "4711", so the lines differ only in
    // their time and counters.
    return alertDataLine(hour, minute, m, 1, u"4711"_s);
}

// A morning of about 25 lines: idle minutes, RECOV in a data and an event line, a note, a
// level-5 warning between two level-5 minutes, a gap from 09:00 to 09:46, a minute past 10:00.
QStringList morningLog()
{
    return {
        u"STARTED 08:00"_s,
        minute(8, 0, {12, 0, 1, 0, 5, 0, 1, 0, 1, 0}),
        minute(8, 1, {20, 1, 2, 0, 8, 0, 2, 0, 2, 0}),
        minute(8, 2, {}),
        u"User Notes: stretched RECOV"_s,
        u"001 080300 99 4 9 9 9 4 9 9 9 9 RECOV"_s,
        minute(8, 4, {30, 2, 3, 0, 10, 1, 3, 0, 3, 0}),
        minute(8, 5, {25, 5, 4, 0, 0, 1, 3, 1, 4, 0}),
        u"Keyboard Warning given at level 5"_s,
        minute(8, 6, {18, 5, 5, 0, 3, 0, 4, 1, 5, 0}),
        u"Stretch Alert"_s,
        minute(8, 7, {0, 0, 5, 1, 0, 0, 4, 2, 5, 1}),
        u"CYCLED"_s,
        minute(8, 14, {40, 1, 6, 1, 12, 2, 5, 2, 6, 1}),
        minute(8, 15, {41, 1, 7, 1, 11, 2, 6, 2, 7, 1}),
        u"User Entry: Stiffness -- Neck"_s,
        minute(8, 59, {5, 1, 8, 1, 2, 2, 7, 2, 8, 1}),
        minute(9, 0, {7, 1, 9, 1, 0, 2, 7, 3, 9, 1}),
        u"Mouse Warning given at level 3"_s,
        minute(9, 46, {9, 0, 9, 2, 4, 0, 8, 3, 10, 1}),
        minute(9, 47, {}),
        minute(10, 0, {3, 0, 10, 2, 1, 0, 9, 3, 11, 1}),
        u"User Notes: end of morning"_s,
        minute(10, 30, {11, 3, 11, 2, 6, 0, 10, 3, 12, 1}),
        u"User Notes: after the window"_s,
    };
}

class DetailReportTest : public test::ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // The log must be on disk before the list is loaded, so that entry 0 is this day.
        qv::test::LogWriter(userFolder()).writeAlertLog(Day, morningLog());
        // value(0) gives an empty entry, instead of an out-of-range read, if the folder lists no
        // log.
        entry = LoadFileListQVL(folderToRead(), DateTexts::english()).entries.value(0);
    }

    // Period 0 gives minute rows. The golden names tie period 1 to 15-minute rows and period 3 to
    // 60-minute rows. Only the listed item columns are switched on, and by default all ten are.
    LogReportRequest detail(int period,
                            std::initializer_list<int> items = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) const
    {
        LogReportRequest r = request();
        r.entry = entry;
        r.fromHour = 8;
        r.toHour = 10;
        r.period = period;
        for (int k : items)
            r.items[k] = true;
        return r;
    }

    void run(const LogReportRequest& r)
    {
        // ASSERT_TRUE returns only from run(), so a failing run still lets the caller go on to its
        // checks on whatever the grid holds.
        const qv::Status done = GenerateReportQVL(r, grid);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }

    QString entry;
    qv::ReportGrid grid;
};

TEST_F(DetailReportTest, MinuteReports)
{
    const struct
    {
        const char* golden;
        bool comments, idle, dashes;
        int toHour;
        std::initializer_list<int> items;
    } cases[] = {
        {"minute", false, false, false, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"minute-comments-idle-dashes", true, true, true, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"minute-to24-comments", true, false, false, 24, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"minute-no-item", true, false, false, 10, {}},
        {"minute-item5", false, false, false, 10, {5}},
    };
    // Each case overrides detail()'s defaults for comments, idle minutes, dashes and the end hour.
    for (const auto& c : cases) {
        LogReportRequest r = detail(0, c.items);
        r.comments = c.comments;
        r.includeIdle = c.idle;
        r.dashes = c.dashes;
        r.toHour = c.toHour;
        run(r);
        expectGolden(grid, QString::fromLatin1(c.golden));
    }
}

TEST_F(DetailReportTest, PeriodReports)
{
    const struct
    {
        const char* golden;
        int period;
        bool idle;
        int toHour;
    } cases[] = {
        {"period15", 1, false, 10},
        {"period15-idle", 1, true, 10},
        {"period60", 3, false, 10},
        {"period60-idle-to24", 3, true, 24},
    };
    for (const auto& c : cases) {
        LogReportRequest r = detail(c.period);
        r.includeIdle = c.idle;
        r.toHour = c.toHour;
        run(r);
        expectGolden(grid, QString::fromLatin1(c.golden));
    }
}

TEST_F(DetailReportTest, RisesFallsCommentsAndFrozenPanesAreStyled)
{
    LogReportRequest r = detail(0);
    r.comments = true;
    run(r);
    // Returns 0 when no column-1 cell holds the caption; grid rows start at 1, so ASSERT_GT below
    // catches a missing row.
    const auto rowOf = [this](const QString& caption) {
        for (int row = 1; row <= grid.maxRows(); ++row)
            if (grid.text(1, row) == caption)
                return row;
        return 0;
    };
    const QColor red(255, 128, 128), green(128, 255, 128), navy(0, 0, 128);
    const struct
    {
        QString caption;
        std::optional<QColor> background;
    } rows[] = {
        {u"  8:00 AM"_s, std::nullopt}, // nothing rose from the zeros before the day
        {u"  8:01 AM"_s, red},          // key level 0 to 1
        {u"  8:06 AM"_s, green},        // key 5 again after the warning, mouse 1 to 0: the fall stands
        {u"  8:07 AM"_s, green},        // both levels fall
        {u"  8:15 AM"_s, std::nullopt}, // levels unchanged
    };
    for (const auto& row : rows) {
        const int at = rowOf(row.caption);
        ASSERT_GT(at, 0) << row.caption.toStdString();
        // Columns 1 and 11 are the first and last of the 11-column grid, so a style seen in both
        // covers the whole row.
        for (int col : {1, 11}) {
            EXPECT_EQ(grid.style(col, at).background, row.background) << row.caption.toStdString();
            // A row is bold exactly when it has a rise or fall background.
            EXPECT_EQ(grid.style(col, at).bold, row.background.has_value()) << row.caption.toStdString();
        }
    }

    // The note is 12 + 120 = 132 characters long.
    const QString note = u"User Notes: "_s + QString(120, u'x');
    // The log is rewritten to one minute plus the note, and the same request, with comments still
    // on, runs again.
    qv::test::LogWriter(userFolder()).writeAlertLog(Day, {minute(8, 0, {1}), note});
    run(r);
    // A comment row shows the line prefixed with one space.
    const int comment = rowOf(u' ' + note);
    ASSERT_EQ(comment, 10); // whole, though longer than a user may type into the cell
    for (int col : {1, 11}) {
        EXPECT_TRUE(grid.style(col, comment).bold);
        EXPECT_EQ(grid.style(col, comment).foreground, QColor(0, 0, 160));
    }
    // The cell keeps all 132 characters of text, but its edit length is 90.
    EXPECT_EQ(grid.editLength(1, comment), 90);

    // There are eight header rows, so data starts at row 9. Under a logo there are nine frozen
    // rows and data starts at row 10.
    EXPECT_EQ(grid.frozenRows(), 8);
    EXPECT_EQ(grid.frozenCols(), 1);
    EXPECT_EQ(grid.maxCols(), 11);
    EXPECT_EQ(grid.colWidth(1), 10);
    EXPECT_EQ(grid.style(11, 7).foreground, navy);
    const int totals = rowOf(u"Totals"_s);
    EXPECT_EQ(grid.style(2, totals).foreground, navy);
    EXPECT_FALSE(grid.style(2, totals).bold);
    EXPECT_EQ(grid.style(2, grid.maxRows()).foreground, navy);
    EXPECT_EQ(grid.activeCol(), 1);
    // The run leaves the active cell at column 1, row 4.
    EXPECT_EQ(grid.activeRow(), 4);
}

TEST_F(DetailReportTest, TheLastPeriodOfTheDayEndsAtMidnight)
{
    qv::test::LogWriter(userFolder()).writeAlertLog(Day, {minute(22, 59, {5}), minute(23, 30, {7})});
    LogReportRequest r = detail(3, {0});
    r.fromHour = 0;
    r.toHour = 24;
    run(r);
    // A period is captioned by its end. The 22:59 minute falls in the hour ending at 11:00 PM, and
    // the 23:30 minute falls in the hour ending at midnight, captioned in lower case as "12:00
    // am".
    EXPECT_EQ(grid.text(1, 9), u"11:00 PM"_s);
    EXPECT_EQ(grid.text(1, 10), u"12:00 am"_s);
    EXPECT_EQ(grid.text(2, 10), u"7"_s);
    EXPECT_EQ(grid.text(1, 12), u"Totals"_s);
}

TEST_F(DetailReportTest, NoMinuteInTheWindowGivesOnlyTheFirstPeriodAndOnlyWithIdleTime)
{
    for (const bool idle : {false, true}) {
        LogReportRequest r = detail(1, {0});
        r.fromHour = 14;
        r.toHour = 16;
        r.includeIdle = idle;
        run(r);
        // With idle time, a single 2:15 PM period row sits at row 9 and the totals at row 11.
        // Without idle time there is no data row and the totals move up to row 10.
        EXPECT_EQ(grid.text(1, 9), idle ? u"  2:15 PM"_s : QString());
        EXPECT_EQ(grid.text(1, idle ? 11 : 10), u"Totals"_s);
    }
}

TEST_F(DetailReportTest, AHeavyHourCountsBeyondSixteenBits)
{
    // 60 minutes of 900 keystrokes: 54,000 in one period, more than a 16-bit counter holds.
    QStringList lines;
    for (int m = 0; m < 60; ++m)
        lines << minute(9, m, {900, 0, m + 1});
    qv::test::LogWriter(userFolder()).writeAlertLog(Day, lines);
    LogReportRequest r = detail(3, {0, 2});
    r.fromHour = 9;
    run(r);
    EXPECT_EQ(grid.text(1, 9), u"10:00 AM"_s);
    EXPECT_EQ(grid.text(2, 9), u"54000"_s);
    EXPECT_EQ(grid.text(3, 9), u"60"_s);
}

TEST_F(DetailReportTest, UnderTheSingleLogoEverythingIsOneRowLower)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(m_dir.filePath(u"Logo.png"_s)));
    LogReportRequest r = detail(0, {0});
    r.showLogo = true;
    r.logoPath = m_dir.filePath(u"Logo.png"_s);
    run(r);
    // The picture takes row 1, so the title moves to row 2 and the " Time" heading to row 8.
    EXPECT_EQ(grid.kind(1, 1), qv::CellKind::Picture);
    EXPECT_TRUE(grid.text(1, 2).startsWith(u"Log File Detail for "_s));
    EXPECT_EQ(grid.text(1, 8), u" Time"_s);
    EXPECT_EQ(grid.frozenRows(), 9);
    EXPECT_EQ(grid.text(1, 10), u"  8:00 AM"_s);
}

TEST_F(DetailReportTest, TheRunShowsItsBusyTextsAndKeepsTheLoadedLines)
{
    QStringList texts;
    QList<int> bar;
    // The first callback collects the busy texts and the second collects progress values.
    const BusyReport busy{[&texts](const QString& t) { texts << t; }, [&bar](int p) { bar << p; }};
    AlertLogRun run;
    ASSERT_TRUE(GenerateReportQVL(detail(1), grid, busy, &run).ok());
    EXPECT_EQ(texts, (QStringList{u"Loading log file(s)..."_s, u"Building report..."_s}));
    EXPECT_FALSE(bar.isEmpty());
    for (int p : bar)
        EXPECT_TRUE(p >= 0 && p <= 100) << p;
    // Entry 0, the 25 lines less two idle minutes and a RECOV minute, then the end marker.
    EXPECT_EQ(run.totalLines, 1 + 25 - 3);
}

TEST_F(DetailReportTest, APreviewThatCannotBeSavedIsToldAndTheReportStays)
{
    // A folder where the preview file belongs.
    QDir(m_dir.path()).mkpath(u"Samples/Day.Rep"_s);
    LogReportRequest r = detail(0);
    r.reportName = u"Day"_s;
    AlertLogRun run;
    ASSERT_TRUE(GenerateReportQVL(r, grid, {}, &run).ok());
    // The failure comes back as exactly one notice naming Day.Rep, while the run itself succeeds
    // and the grid keeps its title and eight frozen rows.
    ASSERT_EQ(run.notices.size(), 1);
    EXPECT_TRUE(run.notices[0].contains(u"Day.Rep"_s)) << run.notices[0].toStdString();
    EXPECT_TRUE(grid.text(1, 1).startsWith(u"Log File Detail for"_s));
    EXPECT_EQ(grid.frozenRows(), 8);
}

// Every cell's text, row by row.
QStringList gridTexts(const qv::ReportGrid& grid)
{
    // Joins each row's cells with '|', so that two runs can be compared as one list.
    QStringList texts;
    for (int row = 1; row <= grid.maxRows(); ++row) {
        QStringList cells;
        for (int col = 1; col <= grid.maxCols(); ++col)
            cells << grid.text(col, row);
        texts << cells.join(u'|');
    }
    return texts;
}

TEST_F(DetailReportTest, ADamagedLogOfManyBlocksGivesTheReportOfItsMinutes)
{
    // After every line of the morning, thousands of lines a fault wrote: characters that are no
    // log line, and copies of a minute marked RECOV; together many blocks of the file.
    QStringList damaged;
    for (const QString& line : morningLog()) {
        damaged << line;
        // After each of the 25 lines come 3000 more: '#' lines and RECOV copies alternate, 1500 of
        // each.
        for (int k = 0; k < 3000; ++k)
            damaged << (k % 2 == 0 ? QString(40, u'#') : u"001 083000 99 4 9 9 9 4 9 9 9 9 RECOV"_s);
    }
    for (const int period : {0, 1, 3}) {
        SCOPED_TRACE(period);
        run(detail(period));
        // The clean grid is taken from the undamaged log before the damaged one is written to a
        // second user folder.
        const QStringList clean = gridTexts(grid);
        const QString other = u"QV000013.DIR"_s;
        qv::test::LogWriter(m_dir.filePath(other)).writeAlertLog(Day, damaged);
        LogReportRequest r = detail(period);
        r.subDir = other;
        // The entry comes from the second folder's own list, so the damaged log is the one that is
        // read.
        r.entry = LoadFileListQVL(qv::userFolderToRead(r.netDir, other), DateTexts::english()).entries.value(0);
        AlertLogRun state;
        ASSERT_TRUE(GenerateReportQVL(r, grid, {}, &state).ok());
        EXPECT_EQ(gridTexts(grid), clean);
        // The count grows by 1500 for each of the 25 original lines, half of the 3000 inserted
        // after each.
        EXPECT_EQ(state.totalLines, 1 + 25 - 3 + 25 * 1500);
    }
}

// A damaged log's run of line ends after a minute in the window is a comment row for each, as
// any event line after the minute is: the same text (a blank), the same bold blue across the
// row and the same edit length as every comment row, each row kept in a few bytes.
TEST_F(DetailReportTest, ARunOfLineEndsAfterAMinuteIsACommentRowForEachInAFewBytes)
{
    constexpr int LineEnds = 200000;
    const QString path = qv::test::LogWriter(userFolder()).writeAlertLog(Day, {});
    // The file is written byte by byte: minute 9:02, then 200000 bare '\r' bytes, then "Stretch
    // Alert" and minute 9:03, each ended by "\r\n".
    qv::test::writeBytes(path, minute(9, 2, {12, 1}).toLatin1() + "\r\n" + QByteArray(LineEnds, '\r') +
                                   "Stretch Alert\r\n" + minute(9, 3, {20, 1}).toLatin1() + "\r\n");
    LogReportRequest r = detail(0);
    r.comments = true;
    const std::size_t before = qv::test::heapInUse();
    run(r);
    const std::size_t kept = qv::test::heapInUse() - before;
    // The heap growth across the run, divided over the rows, must stay under 32 bytes a row.
    EXPECT_LT(kept / LineEnds, 32u) << kept << " bytes for " << LineEnds << " rows";

    const int first = 9; // the first data row
    ASSERT_EQ(grid.text(1, first), u"  9:02 AM"_s);
    QStringList texts;
    // Rows 10 to 200010 should be 200000 blank comment rows followed by the Stretch Alert row.
    for (int row = first + 1; row <= first + LineEnds + 1; ++row) {
        texts << grid.text(1, row);
        ASSERT_EQ(grid.text(2, row), QString()) << row;
        for (int col : {1, 6, 11}) {
            ASSERT_TRUE(grid.style(col, row).bold) << col << ", " << row;
            ASSERT_EQ(grid.style(col, row).foreground, QColor(0, 0, 160)) << col << ", " << row;
        }
        // Only the caption column of a comment row has the 90-character edit length; column 2
        // keeps the default.
        ASSERT_EQ(grid.editLength(1, row), 90) << row;
        ASSERT_EQ(grid.editLength(2, row), grid.defaultEditLength()) << row;
    }
    EXPECT_EQ(texts.count(u" "_s), LineEnds);
    EXPECT_EQ(texts.last(), u" Stretch Alert"_s);
    // That is 9 + 200000 + 2 = 200011, the first row after the comment rows.
    const int next = first + LineEnds + 2;
    EXPECT_EQ(grid.text(1, next), u"  9:03 AM"_s);
    EXPECT_EQ(grid.text(2, next), u"20"_s);
    // An ordinary data row has no foreground colour set.
    EXPECT_FALSE(grid.style(6, next).foreground.has_value());
    // The end marker after the last minute in the window, then the totals.
    EXPECT_EQ(grid.text(1, next + 1), u"    "_s);
    EXPECT_TRUE(grid.style(1, next + 1).bold);
    EXPECT_EQ(grid.text(1, next + 3), u"Totals"_s);
    // The keystroke total of 32 is 12 from 9:02 plus 20 from 9:03.
    EXPECT_EQ(grid.text(2, next + 3), u"32"_s);
}

TEST_F(DetailReportTest, AGoneLogEndsTheRunNamingIt)
{
    // The file list was loaded in SetUp, so the request still names a log that is now gone.
    QFile::remove(userFolder() + u"/20240304.QVL"_s);
    const qv::Status done = GenerateReportQVL(detail(0), grid);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(u"20240304.QVL"_s)) << done.error().toStdString();
}

TEST_F(DetailReportTest, TitlesInTheLanguageAndTheOptionsTitle)
{
    LogReportRequest r = detail(2, {0});
    r.language.code = u"DEU"_s;
    r.language.table = QStringList(200);
    // Only the two table slots used for this title are filled. The title joins table[63], the
    // English long date and table[155].
    r.language.table[63] = u"Protokoll vom"_s;
    r.language.table[155] = u"30-Minuten-Bericht"_s;
    run(r);
    EXPECT_EQ(grid.text(1, 1), u"Protokoll vom Monday, March 4, 2024 - 30-Minuten-Bericht"_s);
    r.reportTitle = u"Morning"_s;
    r.subTitle = u"Front desk"_s;
    // An explicit report title replaces row 1, and the subtitle fills row 2.
    run(r);
    EXPECT_EQ(grid.text(1, 1), u"Morning"_s);
    EXPECT_EQ(grid.text(1, 2), u"Front desk"_s);
}

TEST(SetDetailHeadings, EnglishOrNumberedWordsAndNothingForOtherModes)
{
    ReportHeadings h;
    SetDetailHeadings(2, qv::Language{}, h);
    // Each heading is four lines, one per header row, with empty strings where a line is blank.
    EXPECT_EQ(h[0], (std::array<QString, 4>{QString(), QString(), u" Period"_s, u" Ending"_s}));
    EXPECT_EQ(h[6], (std::array<QString, 4>{u"Highest"_s, u"Mouse"_s, u"Alert"_s, u"Level"_s}));

    qv::Language german;
    german.code = u"DEU"_s;
    german.table = QStringList(200);
    german.table[159] = u"Zeit"_s;
    german.table[165] = u"Taste"_s;
    german.table[167] = u"Alarm"_s;
    german.table[161] = u"Stufe"_s;
    german.table[172] = u"Höchste"_s;
    // Only five German slots are filled; "Total" and "Mouse" below stay English.
    SetDetailHeadings(1, german, h);
    EXPECT_EQ(h[0][3], u" Zeit"_s);
    EXPECT_EQ(h[2], (std::array<QString, 4>{QString(), u"Taste"_s, u"Alarm"_s, u"Stufe"_s}));
    SetDetailHeadings(2, german, h);
    EXPECT_EQ(h[2][0], u"Höchste"_s);
    EXPECT_EQ(h[4][0], u"Total"_s);
    EXPECT_EQ(h[5][1], u"Mouse"_s);

    const ReportHeadings before = h;
    SetDetailHeadings(3, german, h);
    // Mode 3 leaves the headings exactly as they were.
    EXPECT_EQ(h, before);
}

} // namespace
