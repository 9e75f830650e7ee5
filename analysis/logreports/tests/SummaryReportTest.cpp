/*
 * Tests the two summary reports built from user 12's or user 1001's history database and day logs:
 * the comparison of days and the alert-level analysis. SummaryReportTest runs
 * GenerateSummaryReportQVL into one grid and one SummaryRun, then checks the exported grid against
 * golden files, its layout and styles, the counters, and the notices about logs or rows it passed
 * over. Other tests cover progress reporting, failures that end the run, and that the database
 * file is left unchanged. ComparisonCountingTest skips the database and logs, filling the counters
 * itself and calling BuildSummaryComparisonReport directly.
 */
#include "SummaryFixture.h"
#include "common/AlertLog.h"
#include "common/files/ReadBounds.h"
#include "common/report/GridFile.h"
#include "logreports/AlertLevelReport.h"
#include "logreports/LogReportDriver.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace Qt::StringLiterals;
using namespace pellaxis;

namespace {

// The foreground the tests expect on heading cells and on the cells of the grid's last row.
const QColor Navy(0, 0, 128);

// A language whose numbered texts are "L" and the number, lacking text 93.
qv::Language testLanguage()
{
    qv::Language language;
    language.code = u"XYZ"_s;
    // Only the entries set in the loop get text; every other of the 200 stays as the QStringList
    // constructor left it.
    language.table = QStringList(200);
    for (int n : {65,  85,  86,  87,  88,  89,  90,  91,  92,  94,  95,  96,  116, 134, 135, 158,
                  161, 166, 167, 173, 174, 175, 176, 177, 178, 185, 186, 189, 190, 191, 192, 193})
        language.table[n] = u"L%1"_s.arg(n);
    return language;
}

class SummaryReportTest : public test::SummaryTest
{
protected:
    // Runs the report into the fixture's grid and state, so the test can read both afterwards. A
    // failed ASSERT here returns only from this helper, and the calling test goes on.
    void run(const LogReportRequest& r)
    {
        const qv::Status done = GenerateSummaryReportQVL(r, grid, {}, &state);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }

    // Filled by each run: notices, summaryCounts, summaryRowTitles, totalLines and linesRead.
    SummaryRun state;
    qv::ReportGrid grid;
};

TEST_F(SummaryReportTest, ComparisonReports)
{
    // The three days of user 12 that have day totals in the database; tenDays are user 1001's days
    // from 20 February.
    const QList<QDate> three{March4, March5, March7};
    QList<QDate> tenDays;
    for (int i = 0; i < 10; ++i)
        tenDays << February20.addDays(i);
    const struct
    {
        const char* golden;
        QList<QDate> days;
        QList<int> items;
        bool totals, averages, dashes;
        const char* subDir;
        bool language;
    } cases[] = {
        {"comparison-3days", three, allItems(), true, true, false, "QV000012.DIR", false},
        {"comparison-averages-only", three, {0, 1, 2, 6, 12}, false, true, false, "QV000012.DIR", false},
        {"comparison-10days", tenDays, allItems(), true, true, false, "QV001001.DIR", false},
        {"comparison-dashes", three, allItems(), true, true, true, "QV000012.DIR", false},
        {"comparison-no-item", three, {}, true, true, false, "QV000012.DIR", false},
        {"comparison-no-data",
         {March4, March6, March1},
         {0, 4, 5, 6, 13},
         true,
         true,
         false,
         "QV000012.DIR",
         false},
        {"comparison-language", three, allItems(), true, true, false, "QV000012.DIR", true},
    };
    for (const auto& c : cases) {
        // summary() loads the database dates of the folder given, so each case reads the days of
        // its own user.
        LogReportRequest r = summary(c.days, c.items, QString::fromLatin1(c.subDir));
        r.showTotals = c.totals;
        r.showAverages = c.averages;
        r.summaryDashes = c.dashes;
        if (c.language)
            r.language = testLanguage();
        run(r);
        expectGolden(grid, QString::fromLatin1(c.golden));
        // None of these cases may pass anything over.
        EXPECT_TRUE(state.notices.isEmpty()) << c.golden;
    }
}

TEST_F(SummaryReportTest, AlertLevelReports)
{
    const struct
    {
        const char* golden;
        QList<QDate> days;
        QList<int> items;
        bool dashes;
    } cases[] = {
        {"alertlevel-mouse-offered", {March4, March1}, {7}, false},
        {"alertlevel-all", {March4, March5, March1}, allItems(), false},
        {"alertlevel-log-only-dashes", {March1}, allItems(), true},
        {"alertlevel-no-row", {March6}, {5, 6}, false},
    };
    for (const auto& c : cases) {
        LogReportRequest r = summary(c.days, c.items);
        r.alertLevelStyle = true;
        r.summaryDashes = c.dashes;
        run(r);
        expectGolden(grid, QString::fromLatin1(c.golden));
    }
}

TEST_F(SummaryReportTest, ComparisonLayoutAndStyles)
{
    LogReportRequest r = summary({March4, March5, March7}, allItems());
    r.showTotals = true;
    r.showAverages = true;
    r.boldHeaders = true;
    run(r);
    // Three days with Totals and Averages on fix these column counts, widths and frozen rows for
    // the golden-free checks below.
    EXPECT_EQ(grid.maxCols(), 11);
    EXPECT_EQ(grid.frozenRows(), 7);
    EXPECT_EQ(grid.frozenCols(), 0);
    EXPECT_EQ(grid.colWidth(1), 10);
    EXPECT_EQ(grid.colWidth(2), 16);
    EXPECT_EQ(grid.colWidth(3), 9);
    EXPECT_EQ(grid.colWidth(11), 9);
    EXPECT_EQ(grid.activeCol(), 1);
    EXPECT_EQ(grid.activeRow(), 4);
    EXPECT_EQ(grid.text(1, 8), u"Keyboard"_s);
    EXPECT_EQ(grid.style(1, 8).align, qv::HAlign::Right);
    EXPECT_EQ(grid.style(11, 7).foreground, Navy);
    EXPECT_TRUE(grid.style(11, 7).bold);
    EXPECT_FALSE(grid.style(3, 9).bold);
    EXPECT_FALSE(grid.style(3, 9).foreground.has_value());
    EXPECT_EQ(grid.style(2, grid.maxRows()).foreground, Navy);
    EXPECT_EQ(grid.editLength(2, 9), 200);
    // The derived items stay in the counters: skipped capped (7 to 5), taken 0, 3 of 200 is 2%.
    EXPECT_EQ(state.summaryCounts.at(0, 2), 5);
    // Taken is derived as offered minus the capped skipped, 5 minus 5. The stored sum of 2 is not
    // used.
    EXPECT_EQ(state.summaryCounts.at(0, 1), 0);
    EXPECT_EQ(state.summaryCounts.at(0, 6), 2);
    EXPECT_EQ(state.summaryRowTitles.size(), 17);
}

TEST_F(SummaryReportTest, AlertLevelLayoutAndStyles)
{
    LogReportRequest r = summary({March4}, allItems());
    r.alertLevelStyle = true;
    run(r);
    EXPECT_EQ(grid.maxCols(), 10);
    EXPECT_EQ(grid.frozenRows(), 8);
    EXPECT_EQ(grid.frozenCols(), 2);
    EXPECT_EQ(grid.colWidth(2), 16);
    EXPECT_EQ(grid.text(1, 9), u"Keyboard"_s);
    EXPECT_EQ(grid.style(1, 9).align, qv::HAlign::Right);
    EXPECT_EQ(grid.style(9, 7).foreground, Navy);
    EXPECT_FALSE(grid.style(9, 7).bold);
    EXPECT_EQ(grid.style(1, grid.maxRows()).foreground, Navy);
    EXPECT_EQ(state.summaryRowTitles.size(), 15);
    // Level 6 holds the sum of levels 1 to 5 of every break item.
    EXPECT_EQ(state.summaryCounts.at(6, qv::AlertCounters::KeyGiven), 5);
    EXPECT_EQ(state.summaryCounts.at(6, qv::AlertCounters::MouseSkipped), 2);
}

TEST_F(SummaryReportTest, TheLogoMovesTheHeadDown)
{
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(m_dir.filePath(u"Logo.png"_s)));
    for (bool alertLevel : {false, true}) {
        LogReportRequest r = summary({March4}, {0});
        r.alertLevelStyle = alertLevel;
        r.showLogo = true;
        r.logoPath = m_dir.filePath(u"Logo.png"_s);
        run(r);
        // With the logo the picture takes cell (1, 1), and the title moves to row 2.
        EXPECT_EQ(grid.kind(1, 1), qv::CellKind::Picture);
        EXPECT_TRUE(grid.text(1, 2).startsWith(u"Log File Summary"_s));
        // Comparison: headings in rows 4 to 7 and the first label right below; alert levels:
        // headings in rows 4 to 7, rows 8 and 9 empty.
        EXPECT_EQ(grid.text(3, 7), alertLevel ? u"General"_s : u"3/4/24"_s);
        EXPECT_EQ(grid.text(1, alertLevel ? 10 : 8), u"Keyboard"_s);
        // Compared with the layout tests without a logo, the alert-level grid moves down a row
        // (Keyboard from 9 to 10, frozen rows from 8 to 9). The comparison keeps Keyboard at row 8
        // and 7 frozen rows.
        EXPECT_EQ(grid.frozenRows(), alertLevel ? 9 : 7);
    }
}

TEST_F(SummaryReportTest, AlertLevelTitleBuildsEachDateFromItsEntry)
{
    LogReportRequest r = summary({March4, February20}, {});
    // These two entries carry keys of a different form from entryOf's "20*". The dates must still
    // come from the entry text and follow the display locale.
    r.chosenDays << u"99-12-31  -  Friday, December 31, 1999"_s + CaptionKeyGap + u"365"_s
                 << u"01-01-02  -  Wednesday, January 2, 2001"_s + CaptionKeyGap + u"002"_s;
    const struct
    {
        QLocale locale;
        QString dates;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), u"3/4/24, 2/20/24, 12/31/99, 1/2/01"_s},
        {QLocale(QLocale::English, QLocale::UnitedKingdom),
         u"04/03/2024, 20/02/2024, 31/12/1999, 02/01/2001"_s},
    };
    for (const auto& c : cases) {
        qv::setDisplayLocale(c.locale);
        EXPECT_EQ(alertLevelTitle(r), u"Log File Summary - Alert Level Analysis for: "_s + c.dates);
        // The style is switched on only after the title is checked, and switched back at the end
        // of each pass, so both locales check both styles.
        r.alertLevelStyle = true;
        run(r);
        EXPECT_EQ(grid.text(1, 1), alertLevelTitle(r));
        // The comparison's short date on heading line 3 follows the same rule.
        r.alertLevelStyle = false;
        run(r);
        // Section 2 is the third chosen date. Day columns start at 3, so that day sits in column
        // 5.
        EXPECT_EQ(grid.text(5, 6), c.dates.section(u", "_s, 2, 2));
    }
}

TEST_F(SummaryReportTest, TheRunMeasuresReadsAndReports)
{
    QStringList texts;
    QList<int> percents;
    const BusyReport busy{[&texts](const QString& text) { texts << text; },
                          [&percents](int percent) { percents << percent; }};
    for (bool alertLevel : {false, true}) {
        texts.clear();
        percents.clear();
        LogReportRequest r = summary({March4, March5, March1, March6}, {0});
        r.alertLevelStyle = alertLevel;
        // The leading space is part of the name, which the status text joins straight after
        // "Building".
        r.statusReportName = u" Weekly"_s;
        const qv::Status done = GenerateSummaryReportQVL(r, grid, busy, &state);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        // Three database days count 1 each, the log-only day its lines.
        EXPECT_EQ(state.totalLines, 3 + march1Log().size());
        // Only the alert-level style is expected to read log lines here; the comparison run leaves
        // linesRead at 0 while still counting them in totalLines.
        EXPECT_EQ(state.linesRead, alertLevel ? march1Log().size() : 0);
        EXPECT_EQ(texts, (QStringList{u"Loading log file(s)..."_s, u"Building Weekly report..."_s}));
        EXPECT_EQ(percents.last(), 100);
        // Every percent given to the busy callback stays within 0 to 100, and the last one is 100.
        EXPECT_TRUE(std::all_of(percents.begin(), percents.end(), [](int p) { return p >= 0 && p <= 100; }));
        EXPECT_EQ(grid.activeRow(), 4);
    }
}

TEST_F(SummaryReportTest, FailuresEndTheRunNamingTheFile)
{
    LogReportRequest r = summary({}, {0});
    EXPECT_EQ(GenerateSummaryReportQVL(r, grid).error(), NoDaysChosenMessage);

    // A log-only day needs no database.
    r = summary({March1}, {0});
    // The database is removed only after summary() has read its dates for this request.
    ASSERT_TRUE(QFile::remove(historyPath()));
    r.alertLevelStyle = true;
    EXPECT_TRUE(GenerateSummaryReportQVL(r, grid).ok());

    // With the database gone, summary() finds no database days, so the next two lines set them by
    // hand to make the run try to open the missing file.
    r = summary({March4}, {0});
    r.userDbDates = {u"24-03-04"_s};
    r.userDbDateKeys = {u"20240304"_s};
    for (bool alertLevel : {false, true}) {
        r.alertLevelStyle = alertLevel;
        const qv::Status missing = GenerateSummaryReportQVL(r, grid);
        EXPECT_TRUE(missing.error().contains(u"TALYDATA.MDB"_s)) << missing.error().toStdString();
    }
    // A file that is not a database at all must also fail, naming the file.
    qv::test::writeBytes(historyPath(), "not a database at all, only text");
    EXPECT_TRUE(GenerateSummaryReportQVL(r, grid).error().contains(u"TALYDATA.MDB"_s));

    // A key that is no date is refused, never put into a statement.
    r.userDbDateKeys = {u"20240304 OR 1=1"_s};
    EXPECT_FALSE(GenerateSummaryReportQVL(r, grid).ok());
}

// A chosen day's log that is no file of the user's folder, cannot be read or is over the day-log
// bound is passed over and named (what stands there and why), never read through a link, waited on
// or read whole; the other chosen days are reported as without it.
TEST_F(SummaryReportTest, ALogThatCannotBeReadIsPassedOverNamedAndTheOtherDaysReported)
{
    const QString log = userFolder() + u"/20240301.QVL"_s;
    const QString others = m_dir.filePath(u"QV000013.DIR"_s);
    // The other user's log holds 5000 keystrokes, so reading it through the link would change the
    // expected count of 10.
    const QString othersLog =
        qv::test::LogWriter(others).writeAlertLog(March1, {qv::test::alertDataLine(8, 0, {5000, 5})});
    const QDate march2(2024, 3, 2);
    qv::test::LogWriter(userFolder()).writeAlertLog(march2, {qv::test::alertDataLine(8, 0, {10, 2})});
    const struct
    {
        const char* name;
        std::function<void()> plant;
        QString says;
    } cases[] = {
        {"a link to another user's log", [&] { ASSERT_TRUE(QFile::link(othersLog, log)); },
         log + u" is a link to "_s + othersLog + u"; a user's logs are read only as files of the user's own folder"_s},
        // A link to a file whose reading fails whatever the process's rights (reading the
        // process's own memory at address 0 gives an I/O error) is refused as a link, unread.
        {"a link to an unreadable file", [&] { ASSERT_TRUE(QFile::link(u"/proc/self/mem"_s, log)); },
         log + u" is a link to /proc/self/mem"_s},
        {"a named pipe", [&] { qv::test::makePipe(log); }, u"20240301.QVL: it is a named pipe, not a file"_s},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(log)); }, u"20240301.QVL: it is a folder"_s},
        {"a sparse log of 12 GB",
         [&] {
             QFile sparse(log);
             ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(12 * 1024 * qv::MegaByte));
         },
         log + u" is 12 GB, more than the 64 MB a day log may hold here; it is not read."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogReportRequest r = summary({March1, march2}, {0});
        r.alertLevelStyle = true;
        // Clears what the previous case planted: remove() handles a link, a pipe or a file, and
        // rmdir() handles a folder.
        QFile::remove(log);
        QDir().rmdir(log);
        c.plant();
        const qv::test::PipeDeadline deadline({log});
        const qint64 before = qv::bytesReadFromFiles();
        run(r);
        // Fewer than 1024 bytes read over the whole run, so a 12 GB file or /proc/self/mem cannot
        // have been read.
        EXPECT_LT(qv::bytesReadFromFiles() - before, 1024);
        ASSERT_EQ(state.notices.size(), 1);
        EXPECT_TRUE(state.notices[0].contains(c.says)) << state.notices[0].toStdString();
        EXPECT_TRUE(state.notices[0].endsWith(u" That day is reported without it."_s));
        EXPECT_EQ(state.summaryCounts.at(0, qv::AlertCounters::Keystrokes), 10) << "the log of 2 March alone";
    }
}

// A log with a hole of NUL bytes before good lines, as a workstation that stopped while it wrote
// leaves it: the lines after the hole are counted, the hole is not read, and the log is named once.
TEST_F(SummaryReportTest, TheLinesAfterANulBlockAreCountedAndTheLogNamed)
{
    const QString log = userFolder() + u"/20240301.QVL"_s;
    const QByteArray before = (qv::test::alertDataLine(8, 0, {5000, 5}) + u"\r\n"_s).toLatin1();
    const QByteArray after = (qv::test::alertDataLine(9, 0, {10, 2}) + u"\r\n"_s).toLatin1();
    // The middle piece is 40 MB of NUL bytes between two good lines.
    qv::test::writePieces(log, {{before}, {{}, 40 * qv::MegaByte}, {after}});
    LogReportRequest r = summary({March1}, {0});
    r.alertLevelStyle = true;
    const qint64 read = qv::bytesReadFromFiles();
    run(r);
    // The file is over 40 MB, yet under 64 KB may be read.
    EXPECT_LT(qv::bytesReadFromFiles() - read, 64 * 1024);
    EXPECT_EQ(state.notices,
              QStringList{QString(log + u" holds 40 MB of NUL bytes in 1 run, which are no lines: they were passed "
                                        u"over and the lines around them read."_s)});
    // 5000 keystrokes from the line before the NUL bytes plus 10 from the line after.
    EXPECT_EQ(state.summaryCounts.at(0, qv::AlertCounters::Keystrokes), 5010);
}

TEST_F(SummaryReportTest, AnEmptyCounterReadsZeroAndNamesTheDay)
{
    for (bool alertLevel : {false, true}) {
        // March 8 uses March 5's row, but its Keystrokes was set to NULL in SetUp.
        LogReportRequest r = summary({March5, March8}, {4});
        r.alertLevelStyle = alertLevel;
        r.showTotals = true;
        run(r);
        ASSERT_EQ(state.notices.size(), 1);
        EXPECT_TRUE(state.notices[0].contains(u"Friday, March 8, 2024"_s)) << state.notices[0].toStdString();
        EXPECT_TRUE(state.notices[0].contains(u"TALYDATA.MDB"_s));
        if (!alertLevel) {
            // Counter row 1 is March 8. Item 3 is minutes, and March 5's keyWork of 60 still comes
            // through.
            EXPECT_EQ(state.summaryCounts.at(1, 4), 0);
            EXPECT_EQ(state.summaryCounts.at(1, 3), 60); // the rest of the row is read
        }
    }
    // Error_Keys is not read in the alert-level style: an empty one there is no matter.
    {
        auto db = qv::Database::open(historyPath());
        ASSERT_TRUE(db.ok());
        // Error_Keys of March 5 is emptied for the last run only, after the loop.
        ASSERT_TRUE(db.value().exec(u"UPDATE AlertSystem SET Error_Keys = NULL WHERE User_Num = 12 AND "
                                    u"Data_Date = 20240305"_s));
    }
    LogReportRequest r = summary({March5}, {4});
    r.alertLevelStyle = true;
    run(r);
    EXPECT_TRUE(state.notices.isEmpty());
}

TEST_F(SummaryReportTest, ReportsLeaveTheDatabaseAsItWas)
{
    const QByteArray before = qv::test::readBytes(historyPath());
    // Runs both styles over database days, the log-only March 1 and March 7, with every item.
    const auto runAll = [this] {
        for (bool alertLevel : {false, true}) {
            LogReportRequest r = summary({March4, March5, March1, March7}, allItems());
            r.alertLevelStyle = alertLevel;
            run(r);
        }
    };
    runAll();
    EXPECT_EQ(qv::test::readBytes(historyPath()), before);
    EXPECT_FALSE(QFile::exists(historyPath() + u"-journal"_s));

    QFile file(historyPath());
    // With the file made read-only, the same runs must still succeed and still leave no journal.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    runAll();
    EXPECT_EQ(qv::test::readBytes(historyPath()), before);
    EXPECT_FALSE(QFile::exists(historyPath() + u"-journal"_s));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(SummaryReportTest, ThePreviewIsSavedUnderTheAnalysisName)
{
    // The preview is expected under Samples in the net folder, so the folder is made first.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"Samples"_s));
    LogReportRequest r = summary({March4, March5}, allItems());
    r.reportName = u"Weekly"_s;
    r.showTotals = true;
    run(r);
    qv::ReportGrid preview;
    // The saved preview, loaded back, must export the same text as the grid the run built.
    ASSERT_TRUE(qv::loadGrid(preview, m_dir.filePath(u"Samples/Weekly.Rep"_s)).ok());
    EXPECT_EQ(exported(preview), exported(grid));
}

TEST_F(SummaryReportTest, ModeSelectsTheReport)
{
    LogReportRequest r = summary({March5, March8}, {4});
    QStringList notices;
    // Mode 1 picks the comparison. The one notice is March 8's empty Keystrokes.
    ASSERT_TRUE(GenerateReportQVL(1, r, grid, {}, &notices).ok());
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(grid.text(1, 1).startsWith(u"Log File Summary - Comparison Analysis"_s));
}

} // namespace

namespace {

// Builds the comparison from counters set directly, without the database or logs. Each test reads
// one item's row back as text.
class ComparisonCountingTest : public test::ReportTest
{
protected:
    // Builds the comparison of two days from their items 0 to 5 and returns the texts of one
    // item's row: day 1, day 2, Totals, Averages.
    QStringList row(const std::array<qint64, 6>& day1, const std::array<qint64, 6>& day2, int item,
                    bool dashes = false)
    {
        LogReportRequest r = request();
        r.chosenDays = {u"24-03-04  -  Monday, March 4, 2024"_s + CaptionKeyGap + u"20*"_s,
                        u"24-03-05  -  Tuesday, March 5, 2024"_s + CaptionKeyGap + u"20*"_s};
        r.summaryItems[size_t(item)] = true;
        r.showTotals = true;
        r.showAverages = true;
        r.summaryDashes = dashes;
        // Only rows 0 and 1, the two chosen days, are filled; the titles stay empty.
        SummaryCounts counts(5, ComparisonItemSlots);
        for (int k = 0; k < 6; ++k) {
            counts.at(0, k) = day1[size_t(k)];
            counts.at(1, k) = day2[size_t(k)];
        }
        QStringList titles(ComparisonItemSlots);
        qv::ReportGrid grid;
        BuildSummaryComparisonReport(r, counts, titles, grid);
        EXPECT_EQ(grid.text(1, 8), u"Keyboard"_s);
        EXPECT_EQ(grid.maxRows(), 10);
        // Row 9 holds the one item asked for, with columns 3 and 4 for the days, 5 for Totals and
        // 6 for Averages.
        return {grid.text(3, 9), grid.text(4, 9), grid.text(5, 9), grid.text(6, 9)};
    }
};

TEST_F(ComparisonCountingTest, DerivedItemsTotalsAndAverages)
{
    const struct
    {
        const char* name;
        std::array<qint64, 6> day1, day2; // offered, taken, skipped, minutes, keystrokes, corrections
        int item;
        bool dashes;
        std::array<const char*, 4> shown;
    } cases[] = {
        {"skipped capped at offered", {5, 2, 7, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 2, false, {"5", "0", "5", "2"}},
        {"taken derived, the stored sum discarded",
         {5, 2, 7, 0, 0, 0},
         {4, 9, 1, 0, 0, 0},
         1,
         false,
         {"0", "3", "3", "2"}},
        {"a total of 5 over 2 days averages 2",
         {0, 0, 0, 2, 0, 0},
         {0, 0, 0, 3, 0, 0},
         3,
         false,
         {"2", "3", "5", "2"}},
        {"a total of 7 over 2 days averages 4",
         {0, 0, 0, 3, 0, 0},
         {0, 0, 0, 4, 0, 0},
         3,
         false,
         {"3", "4", "7", "4"}},
        {"3 corrections of 200 keystrokes are 2%",
         {0, 0, 0, 0, 200, 3},
         {0, 0, 0, 0, 0, 5},
         6,
         false,
         {"2%", "0", "2%", "1%"}},
        {"no keystrokes: a dash; a half of 1% rounds to even",
         {0, 0, 0, 0, 0, 3},
         {0, 0, 0, 0, 400, 2},
         6,
         true,
         {"-", "-", "-", "-"}},
        {"1.5% rounds to 2%", {0, 0, 0, 0, 0, 3}, {0, 0, 0, 0, 400, 6}, 6, true, {"-", "2%", "2%", "1%"}},
        {"corrections alone under the Keyboard label",
         {0, 0, 0, 0, 0, 3},
         {0, 0, 0, 0, 0, 0},
         5,
         true,
         {"3", "-", "3", "2"}},
    };
    for (const auto& c : cases) {
        QStringList shown;
        for (const char* text : c.shown)
            shown << QString::fromLatin1(text);
        // Each case names itself in the failure message, since the loop has no SCOPED_TRACE.
        EXPECT_EQ(row(c.day1, c.day2, c.item, c.dashes), shown) << c.name;
    }
}

} // namespace

namespace {

TEST_F(SummaryReportTest, LevelsPassedOverAreNamedWithTheirLog)
{
    const QDate march2(2024, 3, 2);
    // Two raw lines sit between two written lines. The notice must name this log and count those 2
    // lines.
    qv::test::LogWriter(userFolder())
        .writeAlertLog(march2,
                       {qv::test::alertDataLine(8, 0, {10, 2}), u"001 080100 5 7 0 0 0 9 0 0 0 0 1"_s,
                        u"001 080200 5 6 0 0 0 1 0 0 0 0 1"_s, qv::test::alertDataLine(8, 3, {10, 3})});
    LogReportRequest r = summary({march2}, allItems());
    r.alertLevelStyle = true;
    run(r);
    ASSERT_EQ(state.notices.size(), 1);
    EXPECT_TRUE(state.notices[0].contains(u"20240302.QVL"_s)) << state.notices[0].toStdString();
    EXPECT_TRUE(state.notices[0].contains(u": 2 line(s)"_s)) << state.notices[0].toStdString();
    // Keystrokes of all four lines count; the keyboard rises 0 to 2, then 2 to 3; the mouse
    // level 9 is passed over, level 1 counts.
    EXPECT_EQ(state.summaryCounts.at(0, qv::AlertCounters::Keystrokes), 30);
    EXPECT_EQ(state.summaryCounts.at(3, qv::AlertCounters::KeyGiven), 1);
    EXPECT_EQ(state.summaryCounts.at(2, qv::AlertCounters::KeySkipped), 1);
    EXPECT_EQ(state.summaryCounts.at(1, qv::AlertCounters::MouseGiven), 1);
}

} // namespace
