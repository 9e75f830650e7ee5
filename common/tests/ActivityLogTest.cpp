/*
 * Tests the activity-log parser. ParseActivityDataLine reads one data line into an
 * ActivityLineState whose names carry over to later lines. parseActivityLines turns a list of
 * lines into a day of per-line project rows, hour and day key totals, notes, name lists and
 * skipped lines. ParseActivityLog does the same for a file written by LogWriter. Cases are tables,
 * and each case's name is streamed into its failed expectations.
 */
#include "common/ActivityLog.h"

#include "tests/support/LogWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::ActivityOptions;
using qv::test::activityDataLine;

namespace {

// The key codes counted on one line, as code -> count.
std::map<int, int> countedKeys(const qv::ActivityLineState& state)
{
    // Zero counts are left out, so the result equals the expected pairs in any order. The loop
    // reads keyCounts from 0 to MaxKeyCode inclusive.
    std::map<int, int> keys;
    for (int k = 0; k <= qv::MaxKeyCode; ++k)
        if (state.keyCounts[k] != 0)
            keys[k] = state.keyCounts[k];
    return keys;
}

} // namespace

// The table shows how pairs are read. A repeated code is summed (8,2 and 8,3 give 8 → 5). A code
// of 300 ends the line, so 8,2 after it is lost. A pair without a comma is dropped. A count of
// 40000 ends the line, so 65,1 goes uncounted. Lines without names yield a single blank for both
// names. One name, or a blank second name, serves as the app name too.
TEST(ParseActivityDataLine, NamesAndKeyPairs)
{
    const ActivityOptions defaults;
    // The first field is the key-code limit (noNames passes DefaultKeyCodeLimit there), and the
    // second says whether names are read.
    const ActivityOptions limit100{100, true};
    const ActivityOptions noNames{qv::DefaultKeyCodeLimit, false};
    const struct
    {
        const char* name;
        QString line;
        ActivityOptions options;
        QString window, app;
        std::map<int, int> keys;
    } cases[] = {
        {"two names",
         u"001 0930 \"Document1\",\"WORDPAD\" 17 65,3 8,2"_s,
         defaults,
         u"Document1"_s,
         u"WORDPAD"_s,
         {{65, 3}, {8, 2}}},
        {"one name", u"001 0930 \"Doc\" 3 65,3"_s, defaults, u"Doc"_s, u"Doc"_s, {{65, 3}}},
        {"blank second name", u"001 0930 \"Doc\",\"   \" 3 65,3"_s, defaults, u"Doc"_s, u"Doc"_s, {{65, 3}}},
        {"no names", u"001 0930 17 65,3 8,2"_s, defaults, u" "_s, u" "_s, {{65, 3}, {8, 2}}},
        {"code above 256 ends the line",
         u"001 0930 17 65,3 300,1 8,2"_s,
         defaults,
         u" "_s,
         u" "_s,
         {{65, 3}}},
        {"limit 100", u"001 0930 17 65,3 120,4 8,2"_s, limit100, u" "_s, u" "_s, {{65, 3}, {120, 4}}},
        {"limit 0 reads no pairs", u"001 0930 17 65,3"_s, ActivityOptions{0, true}, u" "_s, u" "_s, {}},
        {"names not read without app names", u"001 0930 17 65,3"_s, noNames, u" "_s, u" "_s, {{65, 3}}},
        {"same code twice", u"001 0930 5 8,2 8,3"_s, defaults, u" "_s, u" "_s, {{8, 5}}},
        {"pair without comma", u"001 0930 5 8,2 46"_s, defaults, u" "_s, u" "_s, {{8, 2}}},
        {"count beyond 16 bits", u"001 0930 5 8,2 46,40000 65,1"_s, defaults, u" "_s, u" "_s, {{8, 2}}},
        {"name with a comma",
         u"001 0930 \"Report, final\",\"WORD\" 1 8,1"_s,
         defaults,
         u"Report, final"_s,
         u"WORD"_s,
         {{8, 1}}},
    };
    // Each case starts from a fresh state, so no names carry over from the case before.
    for (const auto& c : cases) {
        qv::ActivityLineState state;
        qv::ParseActivityDataLine(c.line, c.options, state);
        EXPECT_EQ(state.windowName, c.window) << c.name;
        EXPECT_EQ(state.appName, c.app) << c.name;
        EXPECT_EQ(countedKeys(state), c.keys) << c.name;
    }
}

// A quote left open on the second line leaves both names from the first line and marks the state
// incomplete. The 8,1 pair behind the open quote is not counted.
TEST(ParseActivityDataLine, UnfinishedNameKeepsThePreviousOne)
{
    qv::ActivityLineState state;
    qv::ParseActivityDataLine(u"001 0930 \"Doc\",\"EDIT\" 1 8,1"_s, {}, state);
    qv::ParseActivityDataLine(u"001 0931 \"Broken 1 8,1"_s, {}, state);
    EXPECT_EQ(state.appName, u"EDIT"_s);
    EXPECT_EQ(state.windowName, u"Doc"_s);
    EXPECT_FALSE(state.complete);
    EXPECT_TRUE(countedKeys(state).empty());
}

// Each row takes the names of the line before it, and only the first row uses its own. Row 1
// therefore shows EDIT/Doc1 but counts its own keys: 46,2 gives deletes 2. The name lists hold
// distinct names in first-seen order.
TEST(ParseActivityLog, RowsCarryTheNamesOfTheLineBefore)
{
    const auto day =
        qv::parseActivityLines({activityDataLine(9, 0, u"Doc1"_s, u"EDIT"_s, {{8, 1}}),
                                activityDataLine(9, 1, u"Sheet"_s, u"CALC"_s, {{46, 2}}),
                                activityDataLine(9, 2, u"Sheet"_s, u"CALC"_s, {{8, 2}, {46, 1}})},
                               {});
    ASSERT_EQ(day.projectRows.size(), 3);
    EXPECT_EQ(day.projectRows[0].appName, u"EDIT"_s); // the first line carries its own
    EXPECT_EQ(day.projectRows[1].appName, u"EDIT"_s);
    EXPECT_EQ(day.projectRows[1].windowName, u"Doc1"_s);
    EXPECT_EQ(day.projectRows[1].deletes, 2);
    EXPECT_EQ(day.projectRows[2].appName, u"CALC"_s);
    EXPECT_EQ(day.projectRows[2].backspaces, 2);
    EXPECT_EQ(day.projectRows[2].deletes, 1);
    EXPECT_EQ(day.appNames, (QStringList{u"EDIT"_s, u"CALC"_s}));
    EXPECT_EQ(day.windowNames, (QStringList{u"Doc1"_s, u"Sheet"_s}));
    EXPECT_EQ(day.projectRows[0].projectName, u""_s);
}

// Hour index is hour + 1, and index 0 is the day total. Code 8 adds 1+3+1 = 5 at index 10 (nine
// o'clock), 1 at index 11, and 6 for the day.
TEST(ParseActivityLog, HourAndDayTotals)
{
    // Five Backspace presses in three lines at nine o'clock, one at ten.
    const auto day = qv::parseActivityLines(
        {activityDataLine(9, 0, {}, {}, {{8, 1}, {65, 4}}), activityDataLine(9, 10, {}, {}, {{8, 3}}),
         activityDataLine(9, 59, {}, {}, {{8, 1}, {46, 2}}), activityDataLine(10, 0, {}, {}, {{8, 1}})},
        {});
    EXPECT_EQ(day.count(10, 8), 5);
    EXPECT_EQ(day.count(10, 46), 2);
    EXPECT_EQ(day.count(10, 65), 4);
    EXPECT_EQ(day.count(11, 8), 1);
    EXPECT_EQ(day.count(0, 8), 6);
    EXPECT_EQ(day.count(0, 46), 2);
    EXPECT_EQ(day.projectRows.size(), 4);
    EXPECT_EQ(day.projectRows[0].hourIndex, 10);
    EXPECT_EQ(day.projectRows[3].hourIndex, 11);
}

// The hour-24 line is skipped whole, so its 8,4 is missing from the day total of 1. Line numbers
// count from 1. The one row left (23:59 → index 24) is the first row and carries its own CALC.
TEST(ParseActivityLog, DataLineWithHourAbove23IsPassedOverWhole)
{
    const auto day = qv::parseActivityLines({activityDataLine(24, 0, u"Doc"_s, u"EDIT"_s, {{8, 4}}),
                                             activityDataLine(23, 59, u"Sheet"_s, u"CALC"_s, {{8, 1}})},
                                            {});
    EXPECT_EQ(day.count(0, 8), 1);
    ASSERT_EQ(day.projectRows.size(), 1);
    EXPECT_EQ(day.projectRows[0].hourIndex, 24);
    EXPECT_EQ(day.projectRows[0].appName, u"CALC"_s);
    ASSERT_EQ(day.skipped.size(), 1);
    EXPECT_EQ(day.skipped[0].lineNumber, 1);
}

TEST(ParseActivityLog, ProjectsTasksAndNotes)
{
    const auto day = qv::parseActivityLines(
        {
            u"User Notes: before any data line"_s,
            u"User Project: Alpha (Beta)"_s,
            activityDataLine(8, 30, u"Doc"_s, u"EDIT"_s, {{8, 1}}),
            u"User Notes: first thoughts"_s,
            u"User Project: Gamma (Delta)"_s,
            activityDataLine(8, 31, u"Doc"_s, u"EDIT"_s, {{8, 1}}),
            u"User Project: no parentheses"_s,
            u"User Project:"_s,
            u"User Notes:   "_s,
            u"User Notes:x"_s,
            activityDataLine(8, 32, u"Doc"_s, u"EDIT"_s, {{8, 1}}),
        },
        {});
    ASSERT_EQ(day.notes.size(), 2);
    EXPECT_EQ(day.notes[0].dataHour, u"-1"_s);
    EXPECT_EQ(day.notes[0].dataMinute, u""_s);
    EXPECT_EQ(day.notes[0].projectName, u""_s);
    EXPECT_EQ(day.notes[1].dataHour, u" 8"_s);
    EXPECT_EQ(day.notes[1].dataMinute, u"30"_s);
    EXPECT_EQ(day.notes[1].projectName, u"Alpha"_s);
    EXPECT_EQ(day.notes[1].taskName, u"Beta"_s);
    EXPECT_EQ(day.notes[1].note, u"first thoughts"_s);

    ASSERT_EQ(day.projectRows.size(), 3);
    EXPECT_EQ(day.projectRows[0].projectName, u"Alpha"_s);
    EXPECT_EQ(day.projectRows[1].projectName, u"Gamma"_s);
    EXPECT_EQ(day.projectRows[1].taskName, u"Delta"_s);
    EXPECT_EQ(day.projectRows[2].projectName, u"Gamma"_s);
    EXPECT_EQ(day.projectNames, (QStringList{u"Alpha"_s, u"Gamma"_s}));
    EXPECT_EQ(day.taskNames, (QStringList{u"Beta"_s, u"Delta"_s}));
    ASSERT_EQ(day.skipped.size(), 1);
    EXPECT_EQ(day.skipped[0].lineNumber, 7);
}

// The file uses CR line ends and an empty line between its two data lines. The empty line does not
// stop the reading, so code 8 totals 2+3 = 5. A file for the next day is not there, and reading it
// fails.
TEST(ParseActivityLog, ReadsTheFileAndFailsOnAMissingOne)
{
    QTemporaryDir dir;
    qv::test::LogWriter writer(dir.path());
    const QString path = writer.writeActivityLog(
        QDate(2001, 3, 5),
        {activityDataLine(9, 0, {}, {}, {{8, 2}}), u""_s, activityDataLine(9, 1, {}, {}, {{8, 3}})},
        qv::test::LogNameForm::Old, qv::test::LineEnd::Cr);
    const auto day = qv::ParseActivityLog(path, {});
    ASSERT_TRUE(day.ok()) << day.error().toStdString();
    EXPECT_EQ(day->count(0, 8), 5);
    EXPECT_FALSE(qv::ParseActivityLog(dir.filePath(u"20010306.QVT"_s), {}).ok());
}
