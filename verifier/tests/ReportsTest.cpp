#include "DayLists.h"
#include "common/Strings.h"
#include "tests/support/RefusedFiles.h"
#include "common/report/tests/RecordingDevice.h"
#include "ReportNetwork.h"
#include "common/IniFile.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"
#include "common/report/GridPrinter.h"
#include "common/report/GridTableModel.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeapUse.h"
#include "tests/support/LinkedFolders.h"
#include "tests/support/PipeDeadline.h"

#include <QDir>
#include <QFile>
#include <QPicture>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <mutex>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qv::test::LogNameForm;
using qv::test::LogWriter;
using namespace vexlor;
using namespace vexlor::test;

namespace {

// A golden export: the raw text below its first line break, lines ending CR LF.
std::string golden(const char* text)
{
    QString s = QString::fromUtf8(text);
    s.remove(0, s.indexOf(u'\n') + 1);
    return s.replace(u"\n"_s, u"\r\n"_s).toStdString();
}

// The first lines of an export.
std::string firstLines(const std::string& text, int count)
{
    std::string::size_type end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i)
        end = text.find("\r\n", end == 0 ? 0 : end + 2);
    return end == std::string::npos ? text : text.substr(0, end + 2);
}

const QColor Navy(0, 0, 128);
const QColor EventBlue(0, 0, 160);
const QColor LightRed(255, 128, 128);
const QColor DarkRed(128, 0, 0);

// The detail day: lines before, inside and after 9:00 to 17:00, an altered line, an idle minute
// that passes and one whose stored value was changed.
QStringList detailDay()
{
    return {u"STARTED 5.00"_s,
            genuineLine(8, 59, busyMinute()),
            u"Stretch Alert"_s,
            genuineLine(9, 0, busyMinute()),
            u"Stretch Alert"_s,
            idleLine(9, 1),
            genuineLine(9, 2, busyMinute(3, 4)),
            alteredLine(9, 3),
            tamperedIdleLine(9, 4),
            genuineLine(17, 0, busyMinute()),
            u"CYCLED"_s,
            genuineLine(17, 1, busyMinute()),
            u"Keyboard Warning at level 5"_s};
}

// The language file of the tests: report texts and date words.
QString writeLanguage(const QString& folder)
{
    QByteArray text = "\"Arial\"\r\n1,\"Vexlor\",\"Vexlor TST\"\r\n";
    const std::pair<int, const char*> entries[] = {
        {16, "Protokollpruefung"},
        {17, "Gedruckt"},
        {18, "Status: Keine Fehler."},
        {19, "FEHLER!"},
        {20, "Zeit"},
        {21, "Gueltig"},
        {22, "Ja"},
        {23, "Zeileninhalt"},
        {36, "Bestaetigt"},
        {54, "fuer"},
        {55, "von"},
        {56, "NEIN"},
    };
    for (const auto& [number, translation] : entries)
        text += QByteArray::number(number) + ",\"x\",\"" + translation + "\"\r\n";
    const char* dateWords[] = {"Januar",     "Februar",  "Maerz",   "April",     "Mai",
                               "Juni",       "Juli",     "August",  "September", "Oktober",
                               "November",   "Dezember", "Montag",  "Dienstag",  "Mittwoch",
                               "Donnerstag", "Freitag",  "Samstag", "Sonntag"};
    for (int i = 0; i < 19; ++i)
        text += QByteArray::number(156 + i) + ",\"x\",\"" + dateWords[i] + "\"\r\n";
    return qv::test::writeBytes(folder + u"/Vexlr.TST"_s, text);
}

} // namespace

// Colours and bold of one cell.
void expectStyle(const qv::ReportGrid& grid, int col, int row, const std::optional<QColor>& foreground,
                 bool bold, const std::optional<QColor>& background = std::nullopt)
{
    const qv::CellStyle& style = grid.style(col, row);
    EXPECT_EQ(style.foreground, foreground) << "col " << col << " row " << row;
    EXPECT_EQ(style.bold, bold) << "col " << col << " row " << row;
    EXPECT_EQ(style.background, background) << "col " << col << " row " << row;
}

TEST_F(ReportNetwork, DetailShowsTheHoursWithEveryVerdict)
{
    LogWriter(userFolder(1)).writeAlertLog(QDate(2026, 12, 7), detailDay());
    auto r = request(0);
    r.entries = {LoadLogList(userPlace(1), {}).entries.last()};
    bool anyFailed = false;
    EXPECT_EQ(run(r, &anyFailed), golden(R"(
"Log File Detail Authentication for Monday, 7 December 2026","","","","","","","","","",""
"Printed Saturday, 12 December 2026 for Pat Able of Acme Ltd","","","","","","","","","",""
"Status: ERRORS FOUND!","","","","","","","","","",""
"","","","","","","","","","",""
" Time"," Valid","Log File Line Contents","","","","","","","",""
"","","","","","","","","","",""
"  9:00 AM"," Yes  ","001 090000 40 0 3 0 12 0 0 0 0 0 -892","","","","","","","",""
" Stretch Alert","","","","","","","","","",""
"  9:02 AM"," Yes  ","001 090200 3 0 3 0 4 0 0 0 0 0 -1064","","","","","","","",""
"  9:03 AM","* NO *","001 090300 41 0 3 0 12 0 0 0 0 0 -883","","","","","","","",""
"  9:04 AM","* NO *","001 090400 0 0 0 0 0 0 0 0 0 0 -1115","","","","","","","",""
"  5:00 PM"," Yes  ","001 170000 40 0 3 0 12 0 0 0 0 0 -804","","","","","","","",""
" CYCLED","","","","","","","","","",""
"","","","","","","","","","",""
)"));
    EXPECT_TRUE(anyFailed);
    // Head rows navy, the status dark red after a failure.
    expectStyle(m_grid, 1, 1, Navy, false);
    expectStyle(m_grid, 11, 5, Navy, false);
    expectStyle(m_grid, 1, 3, DarkRed, false);
    // Event rows bold blue across the grid; failing verdicts bold on light red.
    for (int col : {1, 6, 11})
        expectStyle(m_grid, col, 8, EventBlue, true);
    expectStyle(m_grid, 2, 7, std::nullopt, false);
    expectStyle(m_grid, 2, 10, std::nullopt, true, LightRed);
    expectStyle(m_grid, 2, 11, std::nullopt, true, LightRed);
    expectStyle(m_grid, 3, 11, std::nullopt, false);
    EXPECT_EQ(m_grid.colWidth(1), 10);
    EXPECT_EQ(m_grid.colWidth(3), 50);
    EXPECT_EQ(m_grid.maxCols(), 11);
    EXPECT_FALSE(m_grid.displayColHeaders());
    EXPECT_TRUE(m_grid.readOnly());
}

TEST_F(ReportNetwork, DetailOfAGenuineDayToMidnight)
{
    const LogWriter writer(userFolder(1));
    writer.writeAlertLog(QDate(2026, 12, 7),
                         {genuineLine(22, 58, busyMinute()), idleLine(22, 59), u"CYCLED"_s});
    writer.writeAlertLog(QDate(2026, 12, 8), {u"STARTED 5.00"_s, u"Stretch Alert"_s});
    auto r = request(0);
    r.fromHour = 22;
    r.toHour = 24;
    const LogList days = LoadLogList(userPlace(1), {});
    r.entries = {days.entries.first()};
    bool anyFailed = true;
    // The closing entry makes a blank event row after the last shown line.
    EXPECT_EQ(run(r, &anyFailed), golden(R"(
"Log File Detail Authentication for Monday, 7 December 2026","","","","","","","","","",""
"Printed Saturday, 12 December 2026 for Pat Able of Acme Ltd","","","","","","","","","",""
"Status: No errors found.","","","","","","","","","",""
"","","","","","","","","","",""
" Time"," Valid","Log File Line Contents","","","","","","","",""
"","","","","","","","","","",""
"10:58 PM"," Yes  ","001 225800 40 0 3 0 12 0 0 0 0 0 -575","","","","","","","",""
" CYCLED","","","","","","","","","",""
"    ","","","","","","","","","",""
"","","","","","","","","","",""
)"));
    EXPECT_FALSE(anyFailed);
    expectStyle(m_grid, 1, 3, Navy, false);

    // An all-event log: the head rows only.
    r.entries = {days.entries.last()};
    run(r);
    EXPECT_EQ(m_grid.maxRows(), 7);
    EXPECT_EQ(m_grid.text(1, 3), u"Status: No errors found."_s);
}

TEST_F(ReportNetwork, DetailOfALogThatIsGoneNamesIt)
{
    const QString path = LogWriter(userFolder(1)).writeAlertLog(QDate(2026, 12, 7), detailDay());
    auto r = request(0);
    r.entries = {LoadLogList(userPlace(1), {}).entries.last()};
    ASSERT_TRUE(QFile::remove(path));
    m_grid.setText(1, 1, u"previous report"_s);
    const auto result = RunReport(m_grid, r);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().contains(path)) << result.error().toStdString();
    EXPECT_EQ(m_grid.text(1, 1), u"previous report"_s);
}

TEST_F(ReportNetwork, SummaryOfThreeDaysOneFailing)
{
    const LogWriter writer(userFolder(1));
    writer.writeAlertLog(QDate(2026, 12, 7),
                         {u"STARTED 5.00"_s, genuineLine(9, 0, busyMinute()), idleLine(9, 1)});
    writer.writeAlertLog(QDate(2026, 12, 8), detailDay(), LogNameForm::Old);
    writer.writeAlertLog(QDate(2026, 12, 9), {u"STARTED 5.00"_s, u"CYCLED"_s});
    auto r = request(1);
    r.entries = LoadLogList(userPlace(1), {}).entries;
    bool anyFailed = false;
    EXPECT_EQ(run(r, &anyFailed), golden(R"(
"Log File Authentication","","","","","","","","","",""
"Printed Saturday, 12 December 2026 for Pat Able of Acme Ltd","","","","","","","","","",""
"Status: ERRORS FOUND!","","","","","","","","","",""
"","","Confirmed","","","","","","","",""
"","","","","","","","","","",""
"","26-12-07, Monday,"," Yes  ","","","","","","","",""
"","26-12-08, Tuesday,","* NO *","","","","","","","",""
"","26-12-09, Wednesday,"," Yes  ","","","","","","","",""
"","","","","","","","","","",""
)"));
    EXPECT_TRUE(anyFailed);
    expectStyle(m_grid, 1, 1, Navy, false);
    expectStyle(m_grid, 3, 4, Navy, false);
    expectStyle(m_grid, 1, 3, DarkRed, false);
    expectStyle(m_grid, 2, 6, Navy, false);
    expectStyle(m_grid, 3, 6, std::nullopt, false);
    // The failing day: bold, its label navy, its verdict dark red.
    expectStyle(m_grid, 1, 7, Navy, true);
    expectStyle(m_grid, 2, 7, Navy, true);
    expectStyle(m_grid, 3, 7, DarkRed, true);
    EXPECT_EQ(m_grid.maxCols(), 11);
    EXPECT_EQ(m_grid.maxRows(), 9);
    EXPECT_EQ(m_grid.colWidth(1), 2);
    EXPECT_EQ(m_grid.colWidth(2), 16);
    EXPECT_EQ(m_grid.colWidth(11), 9);
}

// Logs whose names only look alike: old-form names whose day part is no three-digit number
// (a Windows short name among them), and a genuine new-form log beside an altered copy whose name
// differs only in letter case. Each must be listed and checked from its own file.
void writeLookAlikeLogs(const QString& folder)
{
    const QStringList genuine{u"STA Quorvane 5.0"_s, genuineLine(9, 0, busyMinute())};
    const QStringList altered = genuine + QStringList{alteredLine(9, 1)};
    const auto write = [&](const QString& name, const QStringList& lines) {
        const QString path =
            qv::test::writeBytes(folder + u'/' + name, lines.join(u"\r\n"_s).toLatin1() + "\r\n");
        EXPECT_TRUE(LogWriter::setLastWrite(path, QDateTime(QDate(2024, 3, 12), QTime(17, 0))));
    };
    write(u"TALY12a.QVL"_s, genuine);
    write(u"TALY1~1.QVL"_s, genuine);
    write(u"20240311.QVL"_s, genuine);
    write(u"20240311.qvl"_s, altered);
}

// Column 2 and 3 of the rows from 6 on that hold either.
QStringList dayRows(const qv::ReportGrid& grid)
{
    QStringList rows;
    for (int row = 6; row <= grid.maxRows(); ++row)
        if (!grid.text(2, row).isEmpty() || !grid.text(3, row).isEmpty())
            rows.append(grid.text(2, row) + u'|' + grid.text(3, row));
    return rows;
}

TEST_F(ReportNetwork, LookAlikeLogsAreEachListedAndCheckedFromTheirOwnFile)
{
    writeLookAlikeLogs(userFolder(1));
    const QList<DayEntry> days = LoadLogList(userPlace(1), {}).entries;
    QStringList listed;
    for (const DayEntry& day : days)
        listed.append(day.text.left(8) + u' ' + day.fileName);
    // Day 1 and day 12 of the year of the last write, as the history builder dates them.
    EXPECT_EQ(listed, (QStringList{u"24-01-01 TALY1~1.QVL"_s, u"24-01-12 TALY12a.QVL"_s,
                                   u"24-03-11 20240311.QVL"_s, u"24-03-11 20240311.qvl"_s}));

    // The detail report of each day reads its own file: only the altered copy fails.
    for (const DayEntry& day : days) {
        auto r = request(0);
        r.entries = {day};
        bool anyFailed = false;
        run(r, &anyFailed);
        EXPECT_EQ(anyFailed, day.fileName == u"20240311.qvl"_s) << day.fileName.toStdString();
        EXPECT_EQ(m_grid.text(1, 3), anyFailed ? u"Status: ERRORS FOUND!"_s : u"Status: No errors found."_s);
    }

    const QStringList verdicts{u"24-01-01, Monday,| Yes  "_s, u"24-01-12, Friday,| Yes  "_s,
                               u"24-03-11, Monday,| Yes  "_s, u"24-03-11, Monday,|* NO *"_s};
    auto summary = request(1);
    summary.entries = days;
    run(summary);
    EXPECT_EQ(dayRows(m_grid), verdicts);

    run(request(1, ReportStyle::AllUsers));
    EXPECT_EQ(dayRows(m_grid), verdicts);
    EXPECT_EQ(m_grid.text(1, 3), u"Status: ERRORS FOUND!"_s);
}

TEST_F(ReportNetwork, SummaryOfEightDaysWithOneLogGone)
{
    const LogWriter writer(userFolder(1));
    QString gone;
    for (int day = 1; day <= 8; ++day) {
        const QString path = writer.writeAlertLog(QDate(2026, 12, day), {genuineLine(9, 0, busyMinute())});
        if (day == 4)
            gone = path;
    }
    auto r = request(1);
    r.entries = LoadLogList(userPlace(1), {}).entries;
    ASSERT_TRUE(QFile::remove(gone));
    bool anyFailed = false;
    EXPECT_EQ(run(r, &anyFailed), golden(R"(
"Log File Authentication","","","","","","","","","","",""
"Printed Saturday, 12 December 2026 for Pat Able of Acme Ltd","","","","","","","","","","",""
"Status: ERRORS FOUND!","","","","","","","","","","",""
"","","Confirmed","","","","","","","","",""
"","","","","","","","","","","",""
"","26-12-01, Tuesday,"," Yes  ","","","","","","","","",""
"","26-12-02, Wednesday,"," Yes  ","","","","","","","","",""
"","26-12-03, Thursday,"," Yes  ","","","","","","","","",""
"","26-12-04, Friday,","Cannot read","","","","","","","","",""
"","26-12-05, Saturday,"," Yes  ","","","","","","","","",""
"","26-12-06, Sunday,"," Yes  ","","","","","","","","",""
"","26-12-07, Monday,"," Yes  ","","","","","","","","",""
"","26-12-08, Tuesday,"," Yes  ","","","","","","","","",""
"","","","","","","","","","","",""
)"));
    EXPECT_TRUE(anyFailed);
    EXPECT_EQ(m_grid.maxCols(), 12);
    EXPECT_EQ(m_grid.colWidth(12), 9);
    expectStyle(m_grid, 3, 9, DarkRed, true);
    expectStyle(m_grid, 1, 3, DarkRed, false);
}

namespace {

// One view of the all-users report and the rows it shows under user 3: date | verdict | details.
struct AllUsersView
{
    const char* name;
    bool failuresOnly;
    bool version;
    QStringList user3Rows;
};

// User 1: two genuine days, one with two restart lines; user 2: a day whose fourth data line was
// altered, with an altered RECOV line that does not count; user 3: no logs.
void writeTwoUsers(const QString& user1, const QString& user2)
{
    const LogWriter first(user1);
    first.writeAlertLog(QDate(2026, 12, 7), {u"STARTED 5.00"_s, genuineLine(9, 0, busyMinute()),
                                             u"sta 5.01"_s, genuineLine(9, 1, busyMinute())});
    first.writeAlertLog(QDate(2026, 12, 8), {genuineLine(9, 0, busyMinute())}, LogNameForm::Old);
    LogWriter(user2).writeAlertLog(QDate(2026, 12, 7),
                                   {u"STARTED 5.00"_s, genuineLine(9, 0, busyMinute()),
                                    genuineLine(9, 1, busyMinute()), genuineLine(9, 2, busyMinute()),
                                    alteredLine(9, 3), alteredLine(9, 4) + u" RECOV"_s,
                                    genuineLine(9, 5, busyMinute())});
}

} // namespace

TEST_F(ReportNetwork, AllUsersInItsThreeViews)
{
    writeTwoUsers(userFolder(1), userFolder(2));
    struct Case
    {
        const char* name;
        bool failuresOnly;
        bool version;
        const char* golden;
    };
    const Case cases[] = {
        {"every day", false, false, R"(
"Log File Authentication - All Users Report","","","","","","","","","",""
"Printed Saturday, 12 December 2026 for Demo Administrator of Demo Company","","","","","","","","","",""
"Status: ERRORS FOUND!","","","","","","","","","",""
"","","","","","","","","","",""
"","User, Date","Confirmed","Details","","","","","","",""
"User 1","","","","","","","","","",""
"","26-12-07, Monday,"," Yes  ","","","","","","","",""
"","26-12-08, Tuesday,"," Yes  ","","","","","","","",""
"User 2","","","","","","","","","",""
"","26-12-07, Monday,","* NO *","STARTED 5.00","","","","","","",""
"","","","001 090300 41 0 3 0 12 0 0 0 0 0 -883","","","","","","",""
"User 3","","","","","","","","","",""
"","","","","","","","","","",""
)"},
        {"failures only", true, false, R"(
"Log File Authentication - All Users Report","","","","","","","","","",""
"Printed Saturday, 12 December 2026 for Demo Administrator of Demo Company","","","","","","","","","",""
"Status: ERRORS FOUND!","","","","","","","","","",""
"","","","","","","","","","",""
"","User, Date","Confirmed","Details","","","","","","",""
"User 1","","","","","","","","","",""
"User 2","","","","","","","","","",""
"","26-12-07, Monday,","* NO *","STARTED 5.00","","","","","","",""
"","","","001 090300 41 0 3 0 12 0 0 0 0 0 -883","","","","","","",""
"User 3","","","","","","","","","",""
"","","","","","","","","","",""
)"},
        {"with versions", false, true, R"(
"Log File Authentication - All Users Report","","","","","","","","","",""
"Printed Saturday, 12 December 2026 for Demo Administrator of Demo Company","","","","","","","","","",""
"Status: ERRORS FOUND!","","","","","","","","","",""
"","","","","","","","","","",""
"","User, Date","Confirmed","Details","","","","","","",""
"User 1","","","","","","","","","",""
"","26-12-07, Monday,"," Yes  ","STARTED 5.00","","","","","","",""
"","","","sta 5.01","","","","","","",""
"","26-12-08, Tuesday,"," Yes  ","","","","","","","",""
"User 2","","","","","","","","","",""
"","26-12-07, Monday,","* NO *","STARTED 5.00","","","","","","",""
"","","","001 090300 41 0 3 0 12 0 0 0 0 0 -883","","","","","","",""
"User 3","","","","","","","","","",""
"","","","","","","","","","",""
)"},
    };
    for (const Case& c : cases) {
        auto r = request(1, ReportStyle::AllUsers);
        r.failuresOnly = c.failuresOnly;
        r.version = c.version;
        bool anyFailed = false;
        EXPECT_EQ(run(r, &anyFailed), golden(c.golden)) << c.name;
        EXPECT_TRUE(anyFailed) << c.name;
        // "Display Failure Times" changes no report.
        r.dispFailures = true;
        EXPECT_EQ(run(r), golden(c.golden)) << c.name;
        expectStyle(m_grid, 1, 3, DarkRed, false);
        expectStyle(m_grid, 2, 5, Navy, false);
        expectStyle(m_grid, 4, 5, std::nullopt, false);
        expectStyle(m_grid, 1, 6, Navy, false);
    }
    // The failing day of user 2 (rows of the failures-only view are tested by their text).
    auto r = request(1, ReportStyle::AllUsers);
    run(r);
    expectStyle(m_grid, 2, 10, Navy, true);
    expectStyle(m_grid, 3, 10, DarkRed, true);
    expectStyle(m_grid, 4, 10, std::nullopt, false);
    expectStyle(m_grid, 3, 7, std::nullopt, false);
}

// A log without a data line (emptied, or garbage) stays genuine but says so in the details.
TEST_F(ReportNetwork, AllUsersNamesADayWithoutDataLines)
{
    writeTwoUsers(userFolder(1), userFolder(2));
    const LogWriter third(userFolder(3));
    third.writeAlertLog(QDate(2026, 12, 7), {u"STARTED 5.00"_s, u"garbage"_s});
    third.writeAlertLog(QDate(2026, 12, 8), {});
    const AllUsersView cases[] = {
        {"every day",
         false,
         false,
         {u"26-12-07, Monday,| Yes  |no data lines"_s, u"26-12-08, Tuesday,| Yes  |no data lines"_s}},
        {"with versions",
         false,
         true,
         {u"26-12-07, Monday,| Yes  |no data lines"_s, u"|  |STARTED 5.00"_s,
          u"26-12-08, Tuesday,| Yes  |no data lines"_s}},
        {"failures only", true, false, {}},
    };
    for (const AllUsersView& c : cases)
        EXPECT_EQ(allUsersRows(3, c.failuresOnly, c.version), c.user3Rows) << c.name;
    // A day with data lines says nothing of the kind.
    auto r = request(1, ReportStyle::AllUsers);
    run(r);
    EXPECT_EQ(m_grid.text(4, 7), QString());
}

// A log with a block of NUL bytes before good lines (a workstation that stopped while it wrote and
// then wrote on, or a sparse file of 63 MB): the NUL bytes are no lines, the lines after them are
// checked, the line they cut is not (it fails no day), and the log is named once, on its day's row,
// in every view.
TEST_F(ReportNetwork, AllUsersChecksTheLinesAfterANulBlockAndNamesTheLog)
{
    writeTwoUsers(userFolder(1), userFolder(2));
    const LogWriter third(userFolder(3));
    const auto bytes = [](const QStringList& lines) { return (lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1(); };
    const QByteArray before = bytes({genuineLine(9, 0, busyMinute())});
    const QByteArray after = bytes({u"STARTED 5.01"_s, genuineLine(10, 0, busyMinute())});
    const qint64 hole = 63 * qv::MegaByte - before.size() - after.size();
    qv::test::writePieces(third.writeAlertLog(QDate(2026, 12, 7), {}), {{before}, {{}, hole}, {after}});
    qv::test::writePieces(third.writeAlertLog(QDate(2026, 12, 8), {}),
                          {{before + QByteArray(5000, '\0') + bytes({alteredLine(9, 3)})}});
    const QByteArray cut = genuineLine(9, 1, busyMinute()).left(15).toLatin1();
    qv::test::writePieces(
        third.writeAlertLog(QDate(2026, 12, 9), {}),
        {{before + cut + QByteArray(5000, '\0') + bytes({u"STARTED 5.02"_s, genuineLine(11, 0, busyMinute())})}});
    const QString holeNote = u"The log holds "_s + qv::fileSizeText(hole) +
                             u" of NUL bytes in 1 run, which are no lines: they were passed over and the lines "
                             u"around them read."_s;
    const QString blockNote = u"The log holds 4.9 KB of NUL bytes in 1 run, which are no lines: they were passed "
                              u"over and the lines around them read."_s;
    const QString cutNote = u"The log holds 4.9 KB of NUL bytes in 1 run, which are no lines: they were passed "
                            u"over with the 1 line they cut, and the lines around them read."_s;
    const QString altered = alteredLine(9, 3);
    const AllUsersView cases[] = {
        {"every day",
         false,
         false,
         {u"26-12-07, Monday,| Yes  |"_s + holeNote, u"26-12-08, Tuesday,|* NO *|"_s + blockNote, u"|  |"_s + altered,
          u"26-12-09, Wednesday,| Yes  |"_s + cutNote}},
        {"failures only",
         true,
         false,
         {u"26-12-07, Monday,| Yes  |"_s + holeNote, u"26-12-08, Tuesday,|* NO *|"_s + blockNote, u"|  |"_s + altered,
          u"26-12-09, Wednesday,| Yes  |"_s + cutNote}},
        {"with versions",
         false,
         true,
         {u"26-12-07, Monday,| Yes  |"_s + holeNote, u"|  |STARTED 5.01"_s,
          u"26-12-08, Tuesday,|* NO *|"_s + blockNote, u"|  |"_s + altered,
          u"26-12-09, Wednesday,| Yes  |"_s + cutNote, u"|  |STARTED 5.02"_s}},
    };
    for (const AllUsersView& c : cases)
        EXPECT_EQ(allUsersRows(3, c.failuresOnly, c.version), c.user3Rows) << c.name;
}

// A site that keeps a user folder, or a whole thousand folder, on another disk and links it back
// gets the report and the day lists of the same network without links.
TEST_F(ReportNetwork, AllUsersAndDayListsReadLinkedFoldersWhereTheyLead)
{
    {
        auto users = qv::UserDatabase::open(m_network.masterPath());
        ASSERT_TRUE(users.ok());
        qv::UserRecord user1001;
        user1001.lastName = u"Dunn"_s;
        user1001.subDir = qv::subDirForNumber(1001);
        user1001.userId = u"DUNN"_s;
        ASSERT_TRUE(users.value().appendSlot(user1001).ok());
    }
    const QString net = m_network.netDir();
    writeTwoUsers(userFolder(1), userFolder(2));
    LogWriter(net + u"001000/QV001001.DIR"_s)
        .writeAlertLog(QDate(2026, 12, 9), {u"STARTED 5.00"_s, genuineLine(9, 0, busyMinute()), alteredLine(9, 1)});
    const auto dayLists = [&] {
        QStringList days;
        for (int user : {1, 2, 1001})
            days << entryTexts(LoadLogList(userPlace(user), {}).entries);
        return days;
    };
    auto r = request(1, ReportStyle::AllUsers);
    r.version = true;
    const std::string unlinked = run(r);
    const QStringList unlinkedDays = dayLists();
    ASSERT_NE(unlinked.find("\"User 1001\",\"\",\"\",\"\""), std::string::npos);
    ASSERT_NE(unlinked.find("26-12-09, Wednesday,\",\"* NO *\""), std::string::npos);
    ASSERT_EQ(unlinkedDays.size(), 4);

    const QString outside = m_root.path() + u"/other disk/"_s;
    qv::test::moveAndLinkBack(net + u"QV000002.DIR"_s, outside + u"user two"_s);
    qv::test::moveAndLinkBack(net + u"001000"_s, outside + u"thousand"_s);
    EXPECT_EQ(run(r), unlinked);
    EXPECT_EQ(dayLists(), unlinkedDays);
}

// A user folder that leads to NETDIR or to another user's folder is read for no user: its row
// says why, bold dark red, and the report no longer says it found no errors.
TEST_F(ReportNetwork, AllUsersNamesAUserFolderReadForNoUser)
{
    LogWriter(userFolder(1)).writeAlertLog(QDate(2026, 12, 7), {u"STARTED 5.00"_s, genuineLine(9, 0, busyMinute())});
    const QString net = m_network.netDir();
    const struct
    {
        const char* name;
        QString target;
        QString says;
    } cases[] = {
        {"linked to NETDIR", net, net + u"QV000003.DIR leads to "_s + net.chopped(1) +
                                      u", the network folder: it is read for no user."_s},
        {"linked to another user's folder", userFolder(1),
         net + u"QV000003.DIR leads to "_s + userFolder(1) + u", the folder of user 1: it is read for no user."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::replaceWithLink(userFolder(3), c.target);
        bool anyFailed = false;
        const std::string report = run(request(1, ReportStyle::AllUsers), &anyFailed);
        EXPECT_TRUE(anyFailed);
        EXPECT_EQ(m_grid.text(1, 3), u"Status: ERRORS FOUND!"_s);
        // User 1's day under user 1 alone; user 3's row says why it has none.
        EXPECT_EQ(m_grid.text(1, 6), u"User 1"_s);
        EXPECT_EQ(m_grid.text(2, 7), u"26-12-07, Monday,"_s);
        EXPECT_EQ(m_grid.text(1, 9), u"User 3"_s);
        EXPECT_EQ(m_grid.text(4, 9), c.says);
        EXPECT_EQ(m_grid.maxRows(), 10) << report;
        for (int col = 1; col <= 4; ++col)
            expectStyle(m_grid, col, 9, col <= 2 ? Navy : DarkRed, true);
    }
}

TEST_F(ReportNetwork, AllUsersShowsALogThatVanishedAndNoNamesWhenTheyAreNotSet)
{
    writeTwoUsers(userFolder(1), userFolder(2));
    const QString gone = userFolder(1) + u"/20261207.QVL"_s;
    // Only NETDIR in QVNET.INI: no administrator or company to name.
    qv::test::writeBytes(m_network.iniDir() + u"QVNET.INI"_s,
                         "[MAIN]\r\nNETDIR=" + m_network.netDir().toUtf8() + "\r\n");

    auto r = request(1, ReportStyle::AllUsers);
    const auto job = prepareAllUsersJob(r);
    ASSERT_TRUE(job.ok()) << job.error().toStdString();
    EXPECT_EQ(job->userSlotCount, 3);
    // The log goes between the listing and the check.
    const AllUsersCheck check = CheckAllUsers(*job, {[&] { QFile::remove(gone); }, {}});
    const qv::Expected<ReportResult> result = finishAllUsersReport(m_grid, r, check);
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    EXPECT_TRUE(result->anyFailed);
    // The message names the log; the network's folder differs from run to run.
    const QString text = QString::fromStdString(exported(m_grid)).replace(m_network.netDir(), u"NETDIR/"_s);
    EXPECT_EQ(text.toStdString(), golden(R"(
"Log File Authentication - All Users Report","","","","","","","","","",""
"Printed Saturday, 12 December 2026","","","","","","","","","",""
"Status: ERRORS FOUND!","","","","","","","","","",""
"","","","","","","","","","",""
"","User, Date","Confirmed","Details","","","","","","",""
"User 1","","","","","","","","","",""
"","26-12-07, Monday,","Cannot read","NETDIR/QV000001.DIR/20261207.QVL: the log is not there.","","","","","","",""
"","26-12-08, Tuesday,"," Yes  ","","","","","","","",""
"User 2","","","","","","","","","",""
"","26-12-07, Monday,","* NO *","STARTED 5.00","","","","","","",""
"","","","001 090300 41 0 3 0 12 0 0 0 0 0 -883","","","","","","",""
"User 3","","","","","","","","","",""
"","","","","","","","","","",""
)"));
    expectStyle(m_grid, 3, 7, DarkRed, true);
}

namespace {

// Makes a file of size bytes at path, sparse: it takes next to no disk.
void writeSparse(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size)) << path.toStdString();
}

// The rows of the all-users report under "User n", as "day label|verdict|details", the user row's
// own details first when it has any.
QStringList userRows(const qv::ReportGrid& grid, int user)
{
    QStringList rows;
    int row = 6;
    while (row <= grid.maxRows() && grid.text(1, row) != u"User %1"_s.arg(user))
        ++row;
    if (row > grid.maxRows())
        return {u"no row of user %1"_s.arg(user)};
    if (!grid.text(4, row).isEmpty())
        rows << grid.text(4, row);
    for (++row; row <= grid.maxRows() && !grid.text(1, row).startsWith(u"User"_s); ++row) {
        if (!grid.text(2, row).isEmpty() || !grid.text(4, row).isEmpty())
            rows << grid.text(2, row) + u'|' + grid.text(3, row) + u'|' + grid.text(4, row);
    }
    return rows;
}

// The row that names a thousand folder read for no user with the user among the roster's users it
// holds; empty when none does.
QString thousandRowNaming(const qv::ReportGrid& grid, int user)
{
    const QString users = u"The roster's users whose folders lie in it: "_s;
    for (int row = 6; row <= grid.maxRows(); ++row) {
        const QString text = grid.text(4, row);
        const qsizetype at = text.indexOf(users);
        if (at >= 0 && text.mid(at + users.size()).split(QRegularExpression(u"[^0-9]+"_s)).contains(QString::number(user)))
            return text;
    }
    return {};
}

// The rows of the report whose column 4 says something, "<column 1 or 2>|<column 4>".
QStringList rowsWithDetails(const qv::ReportGrid& grid)
{
    QStringList rows;
    for (int row = 6; row <= grid.maxRows(); ++row) {
        if (!grid.text(4, row).isEmpty())
            rows << (grid.text(1, row).isEmpty() ? grid.text(2, row) : grid.text(1, row)) + u'|' + grid.text(4, row);
    }
    return rows;
}

// The folders below netDir that this process holds open.
QStringList foldersHeldBelow(const QString& netDir)
{
    QStringList held;
    const QDir fds(u"/proc/self/fd"_s);
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target.startsWith(QFileInfo(netDir).canonicalFilePath()) && QFileInfo(target).isDir())
            held << target;
    }
    return held;
}

} // namespace

// What stands at a log's name in a user's folder and is not a file of that folder (a link to
// another user's log or elsewhere, a named pipe, a folder) or is over the day-log bound is passed
// over: the all-users report shows it under the user, in date order, as "Cannot read" with why, and
// every other log of the user is reported; the day lists leave it out and name it. Nothing of what
// a link leads to is read, nor more than the bound of any file.
// The all-users report names the administrator and the company of QVNET.INI, read as it is shown:
// a file that cannot be read then fails it in the reader's words, and the grid stays as it was.
TEST_F(ReportNetwork, AllUsersReportSaysAQvnetIniThatCannotBeRead)
{
    writeTwoUsers(userFolder(1), userFolder(2));
    const auto r = request(1, ReportStyle::AllUsers);
    const auto job = prepareAllUsersJob(r);
    ASSERT_TRUE(job.ok()) << job.error().toStdString();
    const AllUsersCheck check = CheckAllUsers(*job, {});
    const QString ini = m_network.iniDir() + u"QVNET.INI"_s;
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
        SCOPED_TRACE(shape.name);
        const QString refusal = shape.plant(ini, qv::SettingsBound);
        m_grid.setText(1, 1, u"previous report"_s);
        const qv::Expected<ReportResult> finished = finishAllUsersReport(m_grid, r, check);
        EXPECT_EQ(finished.error(),
                  qv::thenSentence(refusal, u"The 'All Users' report names the administrator and the company it sets, "
                                            u"so it is not shown."_s));
        EXPECT_EQ(m_grid.text(1, 1), u"previous report"_s);
        qv::test::RefusedFile::remove(ini);
    }
}

TEST_F(ReportNetwork, AllUsersAndDayListsPassOverAndNameWhatIsNoLogOfTheUser)
{
    const QString name = userFolder(1) + u"/20261209.QVL"_s;
    const QString outside = m_root.path() + u"/other disk"_s;
    LogWriter(outside).writeAlertLog(QDate(2026, 12, 9), {alteredLine(9, 0)});
    const QString linkSays =
        u" is a link to %1; a user's logs are read only as files of the user's own folder"_s;
    const QString overBound = u"more than the 64 MB a day log may hold here; it is not read."_s;
    const struct
    {
        const char* name;
        std::function<void()> plant;
        QString says; // all of it, or its end after the path and " is "
    } cases[] = {
        {"a link to another user's log",
         [&] { ASSERT_TRUE(QFile::link(userFolder(2) + u"/20261207.QVL"_s, name)); },
         name + linkSays.arg(userFolder(2) + u"/20261207.QVL"_s)},
        {"a link outside NETDIR", [&] { ASSERT_TRUE(QFile::link(outside + u"/20261209.QVL"_s, name)); },
         name + linkSays.arg(outside + u"/20261209.QVL"_s)},
        {"a link to a folder", [&] { ASSERT_TRUE(QFile::link(userFolder(2), name)); },
         name + linkSays.arg(userFolder(2))},
        {"a link that leads nowhere", [&] { ASSERT_TRUE(QFile::link(outside + u"/gone"_s, name)); },
         name + linkSays.arg(outside + u"/gone"_s)},
        {"a named pipe", [&] { qv::test::makePipe(name); },
         u"Cannot read "_s + name + u": it is a named pipe, not a file"_s},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(name)); },
         u"Cannot read "_s + name + u": it is a folder"_s},
        {"a log of 64 MB and one byte", [&] { writeSparse(name, qv::DayLogBound.bytes + 1); }, overBound},
        {"a sparse log of 12 GB", [&] { writeSparse(name, 12 * 1024 * qv::MegaByte); },
         name + u" is 12 GB, "_s + overBound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeTwoUsers(userFolder(1), userFolder(2));
        c.plant();
        const qv::test::PipeDeadline deadline({name});
        const qint64 before = qv::bytesReadFromFiles();
        bool anyFailed = false;
        run(request(1, ReportStyle::AllUsers), &anyFailed);
        EXPECT_LT(qv::bytesReadFromFiles() - before, 64 * 1024);
        EXPECT_TRUE(anyFailed);
        const QStringList rows = userRows(m_grid, 1);
        ASSERT_EQ(rows.size(), 3) << rows.join(u'\n').toStdString();
        EXPECT_EQ(rows.at(0), u"26-12-07, Monday,| Yes  |"_s);
        EXPECT_EQ(rows.at(1), u"26-12-08, Tuesday,| Yes  |"_s);
        const QString passed = u"26-12-09, Wednesday,|Cannot read|"_s;
        EXPECT_TRUE(rows.at(2).startsWith(passed) && rows.at(2).endsWith(c.says)) << rows.at(2).toStdString();
        expectStyle(m_grid, 3, 9, DarkRed, true);
        if (QString::fromLatin1(c.name).startsWith(u"a link"_s)) {
            // On paper the reason is whole, wrapped within the report's columns, not cut at the
            // page edge.
            const QString reason = QString(rows.at(2).mid(passed.size())).remove(u' ');
            QString printed;
            int lines = 0;
            for (QString line : qv::test::printedLines(m_grid)) {
                if (reason.contains(line.remove(u' ')))
                    printed += line, ++lines;
            }
            EXPECT_EQ(printed.toStdString(), reason.toStdString());
            EXPECT_GT(lines, 1) << "on lines of its own, each within the page";
        }
        // User 2's day is its own, and there once.
        EXPECT_EQ(userRows(m_grid, 2).size(), 2);

        const LogList days = LoadLogList(userPlace(1), {});
        EXPECT_EQ(days.entries.size(), 2);
        ASSERT_EQ(days.passedOver.size(), 1);
        EXPECT_EQ(days.passedOver.first(), rows.at(2).mid(passed.size()));

        if (QFileInfo(name).isSymLink())
            QFile::remove(name);
        QDir().rmdir(name);
        QFile::remove(name);
    }
}

// The all-users report lists every user before it reads them. A user's folder is read only while
// it is the folder listed: one swapped for a link or for another folder between the listing and
// the reading has that user's logs named as changed while read, and nothing of the other folder is
// read for the user. Swapped before the listing, it is judged as it then is: a link to NETDIR or to
// another user's folder is read for no user; a folder elsewhere is the user's.
TEST_F(ReportNetwork, AllUsersReadsAUserOnlyFromTheFolderListed)
{
    const QString net = m_network.netDir();
    const QString three = userFolder(3);
    const QString outside = m_root.path() + u"/other disk/three"_s;
    const QString renamed = m_root.path() + u"/renamed"_s;
    const QString aside = m_root.path() + u"/aside"_s;
    // Every other folder holds a log of the same day that fails.
    const auto prepare = [&] {
        for (const QString& folder : {three, outside, renamed, aside}) {
            if (QFileInfo(folder).isSymLink())
                QFile::remove(folder);
            else
                QDir(folder).removeRecursively();
        }
        writeTwoUsers(userFolder(1), userFolder(2));
        LogWriter(three).writeAlertLog(QDate(2026, 12, 7), {genuineLine(9, 0, busyMinute())});
        LogWriter(outside).writeAlertLog(QDate(2026, 12, 7), {alteredLine(9, 5)});
        LogWriter(renamed).writeAlertLog(QDate(2026, 12, 7), {alteredLine(9, 5)});
    };
    const QString changed =
        u"26-12-07, Monday,|Cannot read|"_s + three +
        u" changed while the report read it (it is no longer the folder that was listed): "
        u"20261207.QVL is not read."_s;
    const QString readThere = u"26-12-07, Monday,|* NO *|"_s + alteredLine(9, 5);
    const struct
    {
        const char* name;
        std::function<void()> swap;
        QStringList before; // user 3's rows when swapped before the listing
    } cases[] = {
        {"a link to another user's folder",
         [&] { qv::test::replaceWithLink(three, userFolder(2)); },
         {three + u" leads to "_s + userFolder(2) + u", the folder of user 2: it is read for no user."_s}},
        {"a link to NETDIR",
         [&] { qv::test::replaceWithLink(three, net); },
         {three + u" leads to "_s + net.chopped(1) + u", the network folder: it is read for no user."_s}},
        {"a link to another disk", [&] { qv::test::replaceWithLink(three, outside); }, {readThere}},
        {"another folder renamed into its place",
         [&] {
             ASSERT_TRUE(QDir().rename(three, aside));
             ASSERT_TRUE(QDir().rename(renamed, three));
         },
         {readThere}},
    };
    const auto r = request(1, ReportStyle::AllUsers);
    const auto job = prepareAllUsersJob(r);
    ASSERT_TRUE(job.ok()) << job.error().toStdString();
    for (const auto& c : cases) {
        for (const bool between : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (between ? ", between listing and reading" : ", before"));
            prepare();
            if (!between)
                c.swap();
            const AllUsersCheck check =
                CheckAllUsers(*job, {[&] {
                                         if (!between)
                                             return;
                                         // The listing holds no user's folder open.
                                         EXPECT_EQ(foldersHeldBelow(net), QStringList());
                                         c.swap();
                                     },
                                     {}});
            finishAllUsersReport(m_grid, r, check);
            EXPECT_EQ(userRows(m_grid, 3), between ? QStringList{changed} : c.before);
            // The other users are read as ever.
            EXPECT_EQ(userRows(m_grid, 1).size(), 2);
            EXPECT_EQ(userRows(m_grid, 2), QStringList({u"26-12-07, Monday,|* NO *|STARTED 5.00"_s,
                                                        u"||001 090300 41 0 3 0 12 0 0 0 0 0 -883"_s}));
        }
    }
}

// A user folder or a thousand folder swapped for a link and back while the All Users report runs:
// between the listing and the reading, and inside the opening of the folder (between its look and
// its open) while the users are listed or while their logs are read. Every user is then shown as
// without the swap, or with why its logs were not read: no listed user is shown empty without a
// reason.
TEST_F(ReportNetwork, AllUsersShowsEveryUserWholeOrWithWhyItsLogsWereNotRead)
{
    // Users 1001 and 1002 too, in the thousand folder 001000.
    ASSERT_TRUE(QFile::remove(m_network.masterPath()));
    const qv::Status written = m_network.writeUsers(qv::NetworkBuilder::numberedSlots(1002));
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    const QList<int> users{1, 2, 3, 1001, 1002};
    for (const int user : users) {
        const LogWriter logs(userFolder(user));
        logs.writeAlertLog(QDate(2026, 12, 7), {genuineLine(9, 0, busyMinute(user % 5, 1))});
        logs.writeAlertLog(QDate(2026, 12, 8), {alteredLine(9, user % 50)});
    }
    const auto r = request(1, ReportStyle::AllUsers);
    auto job = prepareAllUsersJob(r);
    ASSERT_TRUE(job.ok()) << job.error().toStdString();
    finishAllUsersReport(m_grid, r, CheckAllUsers(*job));
    std::map<int, QStringList> plain;
    for (const int user : users) {
        plain[user] = userRows(m_grid, user);
        ASSERT_EQ(plain[user].size(), 2) << user;
    }

    enum class Point
    {
        ListingToReading,   // once every user is listed; back once the logs are read
        LookToOpenListing,  // inside the opening while the users are listed; back once the open failed
        LookToOpenReading,  // the same while the logs are read
        LinkStaysListing,   // inside the opening while listed; back once the logs are read
        LinkStaysReading,   // the same while the logs are read
        AwayWhileListed,    // renamed away just before it is listed; back once every user is listed
    };
    const struct
    {
        const char* name;
        bool thousand; // the thousand folder 001000, else the folder of user 2
        bool toNetDir; // the link leads to NETDIR, else to user 3's folder
        Point point;
    } cases[] = {
        {"user folder between listing and reading", false, true, Point::ListingToReading},
        {"user folder inside the open and back, listing", false, true, Point::LookToOpenListing},
        {"user folder inside the open and back, reading", false, false, Point::LookToOpenReading},
        {"user folder inside the open, left, listing", false, false, Point::LinkStaysListing},
        {"user folder inside the open, left, reading", false, true, Point::LinkStaysReading},
        {"thousand folder between listing and reading", true, false, Point::ListingToReading},
        {"thousand folder inside the open and back, listing", true, true, Point::LookToOpenListing},
        {"thousand folder inside the open and back, reading", true, false, Point::LookToOpenReading},
        {"thousand folder inside the open, left, listing", true, true, Point::LinkStaysListing},
        {"thousand folder inside the open, left, reading", true, false, Point::LinkStaysReading},
        {"user folder away while listed", false, true, Point::AwayWhileListed},
        {"thousand folder away while listed", true, true, Point::AwayWhileListed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int target = c.thousand ? 1001 : 2;
        const QString level = c.thousand ? m_network.netDir() + u"001000"_s : userFolder(2);
        qv::test::FolderSwap swap(level, c.toNetDir ? m_network.netDir() : userFolder(3));
        std::mutex swapping;
        bool reading = false;
        const bool inReading = c.point == Point::LookToOpenReading || c.point == Point::LinkStaysReading;
        const bool andBack = c.point == Point::LookToOpenListing || c.point == Point::LookToOpenReading;
        // Away while listed: renamed aside once the folder listed before it is looked at.
        const QString before = c.thousand ? userFolder(3) : userFolder(1);
        const QString away = level + u".away"_s;
        int moves = 0;
        const auto move = [&moves](const QString& from, const QString& to) {
            ASSERT_TRUE(QDir().rename(from, to)) << from.toStdString();
            ++moves;
        };
        auto swapped = *job;
        swapped.levelStep = [&](qv::LevelStep step, const QString& path) {
            const std::lock_guard lock(swapping);
            if (c.point == Point::AwayWhileListed) {
                if (!reading && path == before && step == qv::LevelStep::Looked && moves == 0)
                    move(level, away);
                return;
            }
            if (path != level || c.point == Point::ListingToReading || reading != inReading || swap.swaps() >= 2)
                return;
            if (step == qv::LevelStep::Looked && swap.swaps() == 0)
                swap.toLink();
            else if (step == qv::LevelStep::NotOpened && andBack)
                swap.back();
        };
        const AllUsersCheck check = CheckAllUsers(swapped, {[&] {
                                                                const std::lock_guard lock(swapping);
                                                                reading = true;
                                                                if (c.point == Point::ListingToReading)
                                                                    swap.toLink();
                                                                else if (c.point == Point::LinkStaysListing)
                                                                    swap.back();
                                                                else if (c.point == Point::AwayWhileListed)
                                                                    move(away, level);
                                                            },
                                                            {}});
        swap.back();
        ASSERT_EQ(swap.swaps() + moves, 2) << "the folder was changed and put back once";
        finishAllUsersReport(m_grid, r, check);
        for (const int user : users) {
            SCOPED_TRACE(testing::Message() << "user " << user);
            const QStringList rows = userRows(m_grid, user);
            if (rows == plain[user]) {
                EXPECT_NE(user, target) << "the swap went unseen";
                continue;
            }
            // Not as without the swap: why, in the user's row or on each of its days, or in the
            // row that names its thousand folder once.
            if (rows.isEmpty()) {
                EXPECT_TRUE(c.thousand && !thousandRowNaming(m_grid, user).isEmpty())
                    << "shown without logs and without a reason";
                continue;
            }
            const bool userReason = !rows.first().contains(u'|');
            EXPECT_TRUE(userReason || std::all_of(rows.begin(), rows.end(), [](const QString& row) {
                            return row.contains(u"|Cannot read|"_s) && row.contains(u" changed while the report read it"_s);
                        }))
                << rows.join(u'\n').toStdString();
            if (userReason) {
                EXPECT_TRUE(rows.first().contains(u" is read for no user."_s) ||
                            rows.first().contains(u" changed while the report read it ("_s) ||
                            rows.first().contains(u" appeared while the report ran: its logs in the report's days "
                                                  u"were not checked"_s))
                    << rows.first().toStdString();
            }
        }
    }
}

// A thousand folder that is a link to another thousand folder or to NETDIR is named once, in the
// row of its first user, with the roster's users whose folders lie in it: not a row for every slot
// number below it, nor for slots no roster holds. The users of the folder it leads to are read as
// theirs.
TEST_F(ReportNetwork, AllUsersNamesALinkedThousandFolderOnceWithTheRostersUsers)
{
    {
        auto users = qv::UserDatabase::open(m_network.masterPath());
        ASSERT_TRUE(users.ok());
        for (const int number : {1005, 2001}) {
            qv::UserRecord user;
            user.lastName = u"Far"_s;
            user.firstName = QString::number(number);
            user.subDir = qv::subDirForNumber(number);
            user.userId = u"FAR%1"_s.arg(number);
            ASSERT_TRUE(users.value().appendSlot(user).ok());
        }
    }
    const QString net = m_network.netDir();
    LogWriter(userFolder(1)).writeAlertLog(QDate(2026, 12, 7), {genuineLine(9, 0, busyMinute())});
    LogWriter(userFolder(2001)).writeAlertLog(QDate(2026, 12, 8), {genuineLine(9, 0, busyMinute())});
    const struct
    {
        const char* name;
        QByteArray target; // of the link NETDIR/001000, as ln -s writes it
        QString leadsTo;
    } cases[] = {
        {"a link to another thousand folder", "002000", net + u"002000, a thousand folder"_s},
        {"a link to NETDIR", ".", net.chopped(1) + u", the network folder"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString thousand = net + u"001000"_s;
        QFile::remove(thousand);
        QDir(thousand).removeRecursively();
        ASSERT_EQ(::symlink(c.target.constData(), QFile::encodeName(thousand).constData()), 0);
        bool anyFailed = false;
        run(request(1, ReportStyle::AllUsers), &anyFailed);
        EXPECT_TRUE(anyFailed);
        EXPECT_EQ(m_grid.text(1, 3), u"Status: ERRORS FOUND!"_s);
        const QString named = thousand + u" leads to "_s + c.leadsTo +
                              u": it is read for no user. The roster's users whose folders lie in it: 1005."_s;
        // One row says anything: not a row for every slot number below the thousand folder.
        EXPECT_EQ(rowsWithDetails(m_grid), QStringList{u"User 1001|"_s + named});
        EXPECT_EQ(userRows(m_grid, 1001), QStringList{named});
        EXPECT_EQ(userRows(m_grid, 1005), QStringList());
        EXPECT_EQ(userRows(m_grid, 2001).size(), 1) << "the folder it leads to is read as its own users'";
        int row = 6;
        while (m_grid.text(1, row) != u"User 1001"_s)
            ++row;
        for (int col = 1; col <= 4; ++col)
            expectStyle(m_grid, col, row, col <= 2 ? Navy : DarkRed, true);
        EXPECT_FALSE(m_grid.style(1, row + 1).bold) << "the next user's row is plain";
    }
}

// A user folder made while the report runs (missing when the users were listed, there when the
// report looks again): one that holds no log, as a new employee's first login leaves it (LAST.INI
// alone), is no error; one that holds logs in the report's days is named as not checked, never
// passed as checked.
TEST_F(ReportNetwork, AllUsersNamesAFolderThatAppearedHoldingLogsAsNotChecked)
{
    {
        auto users = qv::UserDatabase::open(m_network.masterPath());
        ASSERT_TRUE(users.ok());
        qv::UserRecord user;
        user.lastName = u"New"_s;
        user.subDir = qv::subDirForNumber(4);
        user.userId = u"NEW"_s;
        ASSERT_TRUE(users.value().appendSlot(user).ok());
    }
    const struct
    {
        const char* name;
        bool withLog;
    } cases[] = {
        {"holding LAST.INI alone", false},
        {"holding a forged log", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(userFolder(1)).removeRecursively();
        QDir(userFolder(4)).removeRecursively();
        LogWriter(userFolder(1)).writeAlertLog(QDate(2026, 12, 7), {genuineLine(9, 0, busyMinute())});
        const auto r = request(1, ReportStyle::AllUsers);
        const auto job = prepareAllUsersJob(r);
        ASSERT_TRUE(job.ok()) << job.error().toStdString();
        const AllUsersCheck check = CheckAllUsers(*job, {[&] {
                                                             ASSERT_TRUE(QDir().mkpath(userFolder(4)));
                                                             qv::test::writeBytes(userFolder(4) + u"/LAST.INI"_s,
                                                                                  "[MAIN]\r\nLEVEL=1\r\n");
                                                             if (c.withLog)
                                                                 LogWriter(userFolder(4)).writeAlertLog(
                                                                     QDate(2026, 12, 7), {alteredLine(9, 3)});
                                                         },
                                                         {}});
        const qv::Expected<ReportResult> result = finishAllUsersReport(m_grid, r, check);
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        EXPECT_EQ(result->anyFailed, c.withLog);
        EXPECT_EQ(m_grid.text(1, 3), c.withLog ? u"Status: ERRORS FOUND!"_s : u"Status: No errors found."_s);
        const QStringList named{userFolder(4) + u" appeared while the report ran: its logs in the report's days were "
                                                u"not checked; run the report again."_s};
        EXPECT_EQ(userRows(m_grid, 4), c.withLog ? named : QStringList());
        EXPECT_EQ(userRows(m_grid, 1).size(), 1);
    }
}

// Every report opens the user's folder again and reads a day's log only as a file of that folder,
// as it is when it is read: a log that has become a link, a named pipe, a folder or a file over the
// bound since the day was listed is named for what it is, never followed, waited on or read whole.
// The detail report fails naming it; the summary and the all-users report show the day as "Cannot
// read" (the all-users report with why). A user's folder made a link to another user's is read for
// no user.
TEST_F(ReportNetwork, EveryReportReadsADayLogOnlyAsAFileOfTheUsersFolder)
{
    const QString folder = userFolder(1);
    const QString log = folder + u"/20261207.QVL"_s;
    const QString other = userFolder(2) + u"/20261207.QVL"_s;
    const struct
    {
        const char* name;
        std::function<void()> change;
        QString says;
        QString allUsersSays; // when it differs
    } cases[] = {
        {"the log made a link to another user's log",
         [&] {
             QFile::remove(log);
             ASSERT_TRUE(QFile::link(other, log));
         },
         log + u" is a link to "_s + other +
             u"; a user's logs are read only as files of the user's own folder"_s,
         {}},
        {"the log made a named pipe",
         [&] {
             QFile::remove(log);
             qv::test::makePipe(log);
         },
         u"Cannot read "_s + log + u": it is a named pipe, not a file"_s,
         {}},
        {"the log made a folder",
         [&] {
             QFile::remove(log);
             ASSERT_TRUE(QDir().mkpath(log));
         },
         u"Cannot read "_s + log + u": it is a folder"_s,
         {}},
        {"the log grown to a sparse 12 GB",
         [&] { writeSparse(log, 12 * 1024 * qv::MegaByte); },
         log + u" is 12 GB, more than the 64 MB a day log may hold here; it is not read."_s,
         {}},
        {"the user's folder made a link to another user's",
         [&] { qv::test::replaceWithLink(folder, userFolder(2)); },
         folder + u" leads to "_s + userFolder(2) + u", the folder of user 2: it is read for no user."_s,
         folder + u" changed while the report read it (it is no longer the folder that was listed): "
                  u"20261207.QVL is not read."_s},
    };
    const qv::test::PipeDeadline deadline({log});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int report : {0, 1, 2}) {
            SCOPED_TRACE(report == 0 ? "detail" : report == 1 ? "summary" : "all users");
            // What the case before left: a link is removed as a name.
            for (const QString& linked : {folder, log})
                if (QFileInfo(linked).isSymLink())
                    QFile::remove(linked);
            QDir().rmdir(log);
            QFile::remove(log);
            writeTwoUsers(folder, userFolder(2));
            auto r =
                request(report == 0 ? 0 : 1, report == 2 ? ReportStyle::AllUsers : ReportStyle::SingleUser);
            r.entries = {LoadLogList(userPlace(1), {}).entries.first()};
            ASSERT_TRUE(r.entries.first().text.startsWith(u"26-12-07"_s));
            const qint64 before = qv::bytesReadFromFiles();
            if (report == 2) {
                // Between the listing and the reading.
                const auto job = prepareAllUsersJob(r);
                ASSERT_TRUE(job.ok()) << job.error().toStdString();
                const AllUsersCheck check = CheckAllUsers(*job, {c.change, {}});
                const qv::Expected<ReportResult> finished = finishAllUsersReport(m_grid, r, check);
                ASSERT_TRUE(finished.ok()) << finished.error().toStdString();
                EXPECT_TRUE(finished->anyFailed);
                EXPECT_EQ(m_grid.text(3, 7), u"Cannot read"_s);
                EXPECT_EQ(m_grid.text(4, 7), c.allUsersSays.isEmpty() ? c.says : c.allUsersSays);
            } else {
                c.change();
                m_grid.setText(1, 1, u"previous report"_s);
                const auto result = RunReport(m_grid, r);
                if (report == 0 || QFileInfo(folder).isSymLink()) {
                    ASSERT_FALSE(result.ok());
                    EXPECT_EQ(result.error(), c.says);
                    EXPECT_EQ(m_grid.text(1, 1), u"previous report"_s);
                } else {
                    ASSERT_TRUE(result.ok()) << result.error().toStdString();
                    EXPECT_EQ(m_grid.text(3, 6), u"Cannot read"_s);
                    EXPECT_TRUE(result->anyFailed);
                }
            }
            EXPECT_LT(qv::bytesReadFromFiles() - before, 64 * 1024);
        }
    }
    QFile::remove(folder);
}

// What the printer paints for a grid, every page on one recording.
QByteArray printed(const qv::ReportGrid& grid)
{
    QPicture picture;
    {
        const qv::Status status = qv::GridPrinter(grid).paint(picture, [] { return true; });
        EXPECT_TRUE(status.ok());
    }
    return QByteArray(picture.data(), qsizetype(picture.size()));
}

// A day on which many lines fail lists every one of them and its restart lines, one a row, in
// the view, the printout and the export alike; a log changed between the check and the showing
// of its lines says so rather than showing other lines.
TEST_F(ReportNetwork, AllUsersListsEveryFailingLineInViewPrintAndExport)
{
    QStringList log{u"STARTED 5.00"_s, genuineLine(9, 0, busyMinute())};
    for (int minute = 1; minute <= 6; ++minute)
        log << alteredLine(9, minute);
    log << u"sta 5.01"_s << alteredLine(10, 0) << genuineLine(10, 1, busyMinute());
    LogWriter(userFolder(1)).writeAlertLog(QDate(2026, 12, 7), log);
    QStringList details = log;
    details.removeAt(1);
    details.removeLast();

    auto r = request(1, ReportStyle::AllUsers);
    r.failuresOnly = true;
    const auto job = prepareAllUsersJob(r);
    ASSERT_TRUE(job.ok()) << job.error().toStdString();
    const AllUsersCheck check = CheckAllUsers(*job);
    finishAllUsersReport(m_grid, r, check);

    // The rows as they are written cell by cell.
    constexpr int DayRow = 7;
    qv::ReportGrid written;
    written.copyFrom(m_grid);
    for (int i = 0; i < details.size(); ++i)
        written.setText(4, DayRow + i, details.at(i));
    EXPECT_EQ(m_grid.text(1, DayRow + int(details.size())), u"User 2"_s);
    EXPECT_EQ(m_grid.usedRows(), written.usedRows());

    qv::GridTableModel view(&m_grid);
    ASSERT_GE(view.rowCount(), DayRow + int(details.size()));
    for (int i = 0; i < details.size(); ++i) {
        EXPECT_EQ(view.data(view.index(DayRow + i - 1, 3)).toString(), details.at(i)) << i;
        EXPECT_EQ(view.data(view.index(DayRow + i - 1, 1)).toString(),
                  i == 0 ? u"26-12-07, Monday,"_s : QString())
            << i;
    }
    EXPECT_EQ(exported(m_grid), exported(written));
    const QByteArray printout = printed(m_grid);
    EXPECT_EQ(printout, printed(written));
    // The recording holds the texts painted, in UTF-16 from the high byte.
    QByteArray lastLine;
    for (const QChar c : details.last())
        lastLine.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    EXPECT_TRUE(printout.contains(lastLine));

    // A change after the check: the day's first row keeps what was read, its later rows say so.
    const auto expectChanged = [&](const char* change) {
        qv::ReportGrid changed;
        finishAllUsersReport(changed, r, check);
        EXPECT_EQ(changed.text(4, DayRow), details.first()) << change;
        for (int i = 1; i < details.size(); ++i)
            EXPECT_EQ(changed.text(4, DayRow + i),
                      u"The log changed after the check: run the report again."_s)
                << change << ", row " << i;
        EXPECT_EQ(changed.usedRows(), written.usedRows()) << change;
    };
    // The user's folder swapped for a link to a copy of it, the log's size and time kept: the copy
    // is another folder, and its lines are not shown as the user's. Put back, they are.
    const QString copy = m_root.path() + u"/copy"_s;
    const QString folder = userFolder(1);
    const QString logPath = folder + u"/20261207.QVL"_s;
    qv::test::writeBytes(copy + u"/20261207.QVL"_s, qv::test::readBytes(logPath));
    ASSERT_TRUE(LogWriter::setLastWrite(copy + u"/20261207.QVL"_s, QFileInfo(logPath).lastModified()));
    ASSERT_TRUE(QDir().rename(folder, m_root.path() + u"/aside"_s));
    ASSERT_TRUE(QFile::link(copy, folder));
    expectChanged("the folder swapped for a copy");
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(m_root.path() + u"/aside"_s, folder));
    qv::ReportGrid again;
    finishAllUsersReport(again, r, check);
    EXPECT_EQ(exported(again), exported(written));

    qv::test::writeBytes(logPath, QByteArray("sta 6.00\r\n"));
    expectChanged("the log rewritten");
}

TEST_F(ReportNetwork, AllUsersOnAWorkerThreadBuildsTheSameReport)
{
    writeTwoUsers(userFolder(1), userFolder(2));
    auto r = request(1, ReportStyle::AllUsers);
    const std::string synchronous = run(r);

    const auto job = prepareAllUsersJob(r);
    ASSERT_TRUE(job.ok());
    AllUsersCheck check;
    QList<int> percents;
    bool otherThread = true;
    const QThread* mainThread = QThread::currentThread();
    std::unique_ptr<QThread> worker(QThread::create([&] {
        check = CheckAllUsers(*job, {{}, [&](int p) {
                                         percents.append(p);
                                         otherThread = otherThread && QThread::currentThread() != mainThread;
                                     }});
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    EXPECT_TRUE(otherThread);
    EXPECT_EQ(percents.last(), 100);

    qv::ReportGrid grid;
    int changes = 0;
    QObject::connect(&grid, &qv::ReportGrid::gridChanged, &grid, [&] { ++changes; });
    QObject::connect(&grid, &qv::ReportGrid::cellsChanged, &grid, [&] { ++changes; });
    finishAllUsersReport(grid, r, check);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(exported(grid), synchronous);
}

TEST_F(ReportNetwork, AllUsersColumnsAndDateWindowFromTheSelectedDays)
{
    writeTwoUsers(userFolder(1), userFolder(2));
    auto r = request(1, ReportStyle::AllUsers);
    const QList<DayEntry> selected = LoadLogList(userPlace(1), {}).entries; // 26-12-07, 26-12-08
    // Eight Selected days, the first 26-12-08 and the last 26-12-07.
    r.entries = QList<DayEntry>(8, selected.first());
    r.entries.first() = selected.last();
    r.startFromFirst = true;
    r.endWithLast = true;
    // From 26-12-08 to 26-12-07: no day lies in the window.
    run(r);
    EXPECT_EQ(m_grid.maxCols(), 12);
    EXPECT_EQ(m_grid.maxRows(), 9);
    EXPECT_EQ(m_grid.text(1, 8), u"User 3"_s);

    r.entries = {selected.first(), selected.last()};
    run(r);
    EXPECT_EQ(m_grid.maxCols(), 11);
    EXPECT_EQ(m_grid.text(2, 7), u"26-12-07, Monday,"_s);
    EXPECT_EQ(m_grid.text(2, 8), u"26-12-08, Tuesday,"_s);
}

TEST_F(ReportNetwork, EveryReportIsRefusedWithoutTheCheckKey)
{
    LogWriter(userFolder(1)).writeAlertLog(QDate(2026, 12, 7), detailDay());
    ASSERT_TRUE(QFile::remove(m_network.iniDir() + u"LOGCHECK.INI"_s));
    const LogList days = LoadLogList(userPlace(1), {});
    EXPECT_EQ(days.entries.size(), 1); // the day lists still fill
    for (const auto& [tab, style] :
         {std::pair{0, ReportStyle::SingleUser}, std::pair{1, ReportStyle::SingleUser},
          std::pair{1, ReportStyle::AllUsers}}) {
        auto r = request(tab, style);
        r.entries = days.entries;
        m_grid.setText(1, 1, u"previous report"_s);
        const auto result = RunReport(m_grid, r);
        ASSERT_FALSE(result.ok()) << tab;
        EXPECT_TRUE(result.error().contains(u"LOGCHECK.INI is missing"_s)) << result.error().toStdString();
        EXPECT_EQ(m_grid.text(1, 1), u"previous report"_s);
    }
}

TEST_F(ReportNetwork, AllUsersIsRefusedStandAlone)
{
    auto r = request(1, ReportStyle::AllUsers);
    r.networkMode = false;
    const auto result = RunReport(m_grid, r);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().contains(u"user database"_s)) << result.error().toStdString();
}

TEST_F(ReportNetwork, ALanguageFileTranslatesTextsAndDateWords)
{
    qv::Language language;
    language.code = u"TST"_s;
    ASSERT_TRUE(qv::LoadLanguageFile(language, writeLanguage(m_root.path())).ok());
    const LogWriter writer(userFolder(1));
    writer.writeAlertLog(QDate(2026, 12, 7), detailDay());
    writer.writeAlertLog(QDate(2026, 12, 8), {genuineLine(9, 0, busyMinute())});

    auto detail = request(0);
    detail.language = language;
    const LogList days = LoadLogList(userPlace(1), language);
    detail.entries = {days.entries.first()};
    EXPECT_EQ(firstLines(run(detail), 11), golden(R"(
"Protokollpruefung Montag, 7 Dezember 2026","","","","","","","","","",""
"Gedruckt Samstag, 12 Dezember 2026 fuer Pat Able von Acme Ltd","","","","","","","","","",""
"Status: FEHLER!","","","","","","","","","",""
"","","","","","","","","","",""
" Zeit"," Gueltig","Zeileninhalt","","","","","","","",""
"","","","","","","","","","",""
"  9:00 AM"," Ja  ","001 090000 40 0 3 0 12 0 0 0 0 0 -892","","","","","","","",""
" Stretch Alert","","","","","","","","","",""
"  9:02 AM"," Ja  ","001 090200 3 0 3 0 4 0 0 0 0 0 -1064","","","","","","","",""
"  9:03 AM","* NEIN *","001 090300 41 0 3 0 12 0 0 0 0 0 -883","","","","","","","",""
"  9:04 AM","* NEIN *","001 090400 0 0 0 0 0 0 0 0 0 0 -1115","","","","","","","",""
)"));

    auto summary = request(1);
    summary.language = language;
    summary.entries = days.entries;
    EXPECT_EQ(run(summary), golden(R"(
"Protokollpruefung","","","","","","","","","",""
"Gedruckt Samstag, 12 Dezember 2026 fuer Pat Able von Acme Ltd","","","","","","","","","",""
"Status: FEHLER!","","","","","","","","","",""
"","","Bestaetigt","","","","","","","",""
"","","","","","","","","","",""
"","26-12-07, Montag,","* NEIN *","","","","","","","",""
"","26-12-08, Dienstag,"," Ja  ","","","","","","","",""
"","","","","","","","","","",""
)"));

    auto allUsers = request(1, ReportStyle::AllUsers);
    allUsers.language = language;
    EXPECT_EQ(firstLines(run(allUsers), 8), golden(R"(
"Protokollpruefung","","","","","","","","","",""
"Gedruckt Samstag, 12 Dezember 2026 fuer Demo Administrator von Demo Company","","","","","","","","","",""
"Status: FEHLER!","","","","","","","","","",""
"","","","","","","","","","",""
"","User, Date","Bestaetigt","Details","","","","","","",""
"User 1","","","","","","","","","",""
"","26-12-07, Montag,","* NEIN *","STARTED 5.00","","","","","","",""
"","","","001 090300 41 0 3 0 12 0 0 0 0 0 -883","","","","","","",""
)"));
}

namespace {

// Lines as the workstation program writes them, each ending with CR LF.
QByteArray crLfLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// The rows of a column that hold text.
QStringList columnTexts(const qv::ReportGrid& grid, int col)
{
    QStringList texts;
    for (int row = 1; row <= grid.maxRows(); ++row)
        if (!grid.text(col, row).isEmpty())
            texts.append(grid.text(col, row));
    return texts;
}

} // namespace

// A damaged log of one data line of 4 MB: its cell shows the line's beginning and its length,
// while the verdict rests on the whole line, here on numbers that lie past the cut.
TEST_F(ReportNetwork, DetailCutsALongLineInItsCellAndJudgesItWhole)
{
    // Field 2, the keystrokes, written with four million leading zeros: the same number.
    QStringList fields = genuineLine(9, 30, busyMinute()).split(u' ');
    fields[2] = QString(4'000'000, u'0') + fields[2];
    const QString genuine = fields.join(u' ');
    fields[12] = QString::number(fields[12].toInt() + 1);
    const QString altered = fields.join(u' ');
    const struct
    {
        const char* name;
        QString line;
        const char* verdict;
    } cases[] = {{"genuine", genuine, " Yes  "}, {"altered past the cut", altered, "* NO *"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogWriter(userFolder(1)).writeAlertLog(QDate(2026, 12, 7), {c.line, u"Stretch Alert"_s});
        auto r = request(0);
        r.entries = {LoadLogList(userPlace(1), {}).entries.last()};
        run(r);
        EXPECT_EQ(m_grid.text(1, 7), u"  9:30 AM"_s);
        EXPECT_EQ(m_grid.text(2, 7), QString::fromLatin1(c.verdict));
        EXPECT_GT(c.line.size(), 4'000'000);
        EXPECT_TRUE(m_grid.text(3, 7) == u"[%1 characters, the first 1000 shown] "_s.arg(c.line.size()) +
                                             c.line.left(ShownLineLength))
            << m_grid.text(3, 7).left(60).toStdString();
        EXPECT_EQ(m_grid.text(1, 8), u" Stretch Alert"_s) << "short lines stay whole";
    }
}

// A day log as large as the bound is read and reported whole: one genuine data line of 64 MB
// without a line end (an older log's last line is judged), and 800,000 genuine data lines topped
// up to 64 MB by a note, every minute of the day shown. The report keeps the log's text (two bytes
// a character) and a few bytes a row besides.
TEST_F(ReportNetwork, DetailOfADayLogAtTheBound)
{
    constexpr qint64 Bound = qv::DayLogBound.bytes;
    constexpr int DataLines = 800'000;
    // A genuine line as long as wanted: its keystrokes written with leading zeros, the same number.
    const auto padded = [](int hour, int minute, qsizetype length) -> QByteArray {
        const QByteArray line = genuineLine(hour, minute, busyMinute()).toLatin1();
        const qsizetype keystrokes = line.indexOf(' ', line.indexOf(' ') + 1) + 1;
        return line.left(keystrokes) + QByteArray(length - line.size(), '0') + line.mid(keystrokes);
    };
    const struct
    {
        const char* name;
        std::function<QByteArray()> log;
        int rows; // data rows shown
    } cases[] = {
        {"one line without a line end", [&] { return padded(9, 30, Bound); }, 1},
        {"800,000 data lines",
         [&] {
             // 81 characters and CR LF each: 1,440 minutes over and over, then a note up to the bound.
             QList<QByteArray> minutes;
             for (int m = 0; m < 24 * 60; ++m)
                 minutes << padded(m / 60, m % 60, 81) + "\r\n";
             QByteArray bytes;
             bytes.reserve(Bound);
             for (int i = 0; i < DataLines; ++i)
                 bytes += minutes.at(i % minutes.size());
             const qsizetype note = Bound - bytes.size() - 2;
             bytes += "User Notes: " + QByteArray(note - 12, 'n') + "\r\n";
             return bytes;
         },
         DataLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LogWriter writer(userFolder(1));
        const QString path = writer.writeAlertLog(QDate(2026, 12, 7), {});
        qv::test::writeBytes(path, c.log());
        ASSERT_EQ(QFileInfo(path).size(), Bound);
        writer.writeAlertLog(QDate(2026, 12, 8), {genuineLine(9, 0, busyMinute())});
        auto r = request(0);
        r.fromHour = 0;
        r.toHour = 24;
        r.entries = {LoadLogList(userPlace(1), {}).entries.first()};
        const std::size_t before = qv::test::heapInUse();
        bool anyFailed = true;
        {
            const auto result = RunReport(m_grid, r);
            ASSERT_TRUE(result.ok()) << result.error().toStdString();
            anyFailed = result->anyFailed;
        }
        const std::size_t kept = qv::test::heapInUse() - before;
        EXPECT_FALSE(anyFailed);
        EXPECT_EQ(m_grid.text(1, 3), u"Status: No errors found."_s);
        EXPECT_EQ(m_grid.text(2, 7), u" Yes  "_s);
        EXPECT_EQ(m_grid.text(2, 6 + c.rows), u" Yes  "_s);
        EXPECT_LT(kept, std::size_t(2.5 * Bound)) << kept << " bytes kept";
        ResetReportGrid(m_grid);
    }
}

// A damaged log's run of line ends after a shown data line is an event row for each, as any event
// line after it is: the same text (a blank) and the same bold blue across the row, each row kept
// in a few bytes.
TEST_F(ReportNetwork, DetailShowsARunOfLineEndsAsEventRowsInAFewBytesEach)
{
    constexpr int LineEnds = 200000;
    const QString path = LogWriter(userFolder(1)).writeAlertLog(QDate(2026, 12, 7), {});
    qv::test::writeBytes(path, genuineLine(9, 2, busyMinute()).toLatin1() + "\r\n" +
                                   QByteArray(LineEnds, '\r') + "Stretch Alert\r\n" +
                                   alteredLine(9, 3).toLatin1() + "\r\n");
    auto r = request(0);
    r.entries = {LoadLogList(userPlace(1), {}).entries.last()};
    const std::size_t before = qv::test::heapInUse();
    ASSERT_TRUE(RunReport(m_grid, r).ok());
    const std::size_t kept = qv::test::heapInUse() - before;
    EXPECT_LT(kept / LineEnds, 32u) << kept << " bytes for " << LineEnds << " rows";

    EXPECT_EQ(m_grid.text(1, 7), u"  9:02 AM"_s);
    EXPECT_EQ(m_grid.text(2, 7), u" Yes  "_s);
    QStringList texts;
    for (int row = 8; row <= 8 + LineEnds; ++row) {
        texts << m_grid.text(1, row);
        ASSERT_EQ(m_grid.text(3, row), QString()) << row;
        for (int col : {1, 6, 11})
            ASSERT_EQ(m_grid.style(col, row).foreground, EventBlue) << col << ", " << row;
        ASSERT_TRUE(m_grid.style(1, row).bold) << row;
    }
    EXPECT_EQ(texts.count(u" "_s), LineEnds);
    EXPECT_EQ(texts.last(), u" Stretch Alert"_s);
    const int next = 9 + LineEnds;
    EXPECT_EQ(m_grid.text(1, next), u"  9:03 AM"_s);
    EXPECT_EQ(m_grid.text(2, next), u"* NO *"_s);
    expectStyle(m_grid, 2, next, std::nullopt, true, LightRed);
    // The closing entry after the last shown line.
    EXPECT_EQ(m_grid.text(1, next + 1), u"    "_s);
    EXPECT_EQ(m_grid.maxRows(), next + 2);
}

// The workstation program writes the newest log of a user while the reports read it. A last line
// without its line end is read again after the pause: still open, it is being written and not
// judged; completed in the meantime, it is judged. In an older log it is judged as any line.
TEST_F(ReportNetwork, ALastLineStillBeingWrittenIsNotJudged)
{
    const QString older = userFolder(1) + u"/20261206.QVL"_s;
    const QString newest = userFolder(1) + u"/20261207.QVL"_s;
    const QByteArray complete = crLfLines({u"STA Quorvane 5.0"_s, genuineLine(11, 18, busyMinute())});
    const QByteArray alteredLast = alteredLine(11, 19).toLatin1();
    const QByteArray begun = alteredLast.left(12); // "001 111900 4"
    const QByteArray rest = alteredLast.mid(12) + "\r\n";
    const struct
    {
        const char* name;
        QByteArray olderLog, newestLog;
        QByteArray writtenDuringThePause; // to the newest log
        bool reread;
        bool failed;
    } cases[] = {
        {"the newest log's last line is being written", complete, complete + begun, "", true, false},
        {"it was completed during the pause, altered", complete, complete + begun, rest, true, true},
        {"an older log's open last line is judged", complete + begun, complete, "", false, true},
        {"a genuine newest log", complete, complete + crLfLines({genuineLine(11, 19, busyMinute())}), "",
         false, false},
    };
    const QString note = lastLineBeingWrittenText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool noted = c.reread && !c.failed;
        for (const int report : {0, 1, 2}) {
            SCOPED_TRACE(report == 0 ? "detail" : report == 1 ? "summary" : "all users");
            qv::test::writeBytes(older, c.olderLog);
            qv::test::writeBytes(newest, c.newestLog);
            auto r =
                request(report == 0 ? 0 : 1, report == 2 ? ReportStyle::AllUsers : ReportStyle::SingleUser);
            const QList<DayEntry> days = LoadLogList(userPlace(1), {}).entries;
            // The detail report of the day whose last line is open.
            r.entries = report == 0 ? QList<DayEntry>{days.at(c.olderLog.endsWith('\n') ? 1 : 0)} : days;
            r.version = true; // every day with its details
            int pauses = 0;
            r.rereadPause = [&] {
                ++pauses;
                QFile log(newest);
                ASSERT_TRUE(log.open(QIODevice::Append));
                log.write(c.writtenDuringThePause);
            };
            bool anyFailed = !c.failed;
            run(r, &anyFailed);
            EXPECT_EQ(anyFailed, c.failed);
            EXPECT_EQ(pauses, c.reread ? 1 : 0);
            const int detailsColumn = report == 2 ? 4 : 3;
            if (report != 1) {
                EXPECT_EQ(columnTexts(m_grid, detailsColumn).contains(note), noted);
            }
            if (report == 0 && noted) {
                // The line as far as it was written, with no verdict, and the note below it.
                EXPECT_EQ(m_grid.text(3, 8), QString::fromLatin1(begun));
                EXPECT_EQ(m_grid.text(2, 8), QString());
                EXPECT_EQ(m_grid.text(3, 9), note);
            }
        }
    }
}
