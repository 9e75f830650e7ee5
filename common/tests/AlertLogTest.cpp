/*
 * Tests the alert-log parser. SplitAlertDataLine cuts a data line into twelve fields.
 * parseAlertLines builds an AlertDay whose AlertCounters are kept by hour index (hour + 1, with 0
 * for the day total), by counter kind and by level; the day also holds tool usage, user notes and
 * skipped line numbers. ParseAlertLog and readLogLines read files and name what stands at a path
 * that is not a file. The helpers build data lines through alertDataLine from an AlertMinute in
 * which only a few fields are set.
 */
#include "common/AlertLog.h"

#include "common/TextFile.h"
#include "tests/support/LogWriter.h"
#include "tests/support/PipeDeadline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::AlertCounters;
using qv::test::alertDataLine;
using qv::test::AlertMinute;

namespace {

// Each key line carries 10 keystrokes, so two of them add 20 to Keystrokes, as the file test
// expects. Only the key level and work counter vary.
QString keyLine(int hour, int minute, int keyLevel, int keyWork = 0)
{
    AlertMinute m;
    m.keystrokes = 10;
    m.keyLevel = keyLevel;
    m.keyWork = keyWork;
    return alertDataLine(hour, minute, m);
}

// Each mouse line carries 5 mouse seconds, and only the mouse level varies.
QString mouseLine(int hour, int minute, int mouseLevel)
{
    AlertMinute m;
    m.mouseSeconds = 5;
    m.mouseLevel = mouseLevel;
    return alertDataLine(hour, minute, m);
}

// Given, taken and skipped keyboard alerts of one level in one hour index.
struct Alerts
{
    // The defaulted == and the operator<< below let EXPECT_EQ compare these triples and print them
    // on failure.
    int given, taken, skipped;
    bool operator==(const Alerts&) const = default;
};

// Reads the given, taken and skipped keyboard counters of one level from one hour index.
Alerts keyAlerts(const AlertCounters& c, int hour, int level)
{
    return {c.at(hour, AlertCounters::KeyGiven, level), c.at(hour, AlertCounters::KeyTaken, level),
            c.at(hour, AlertCounters::KeySkipped, level)};
}

std::ostream& operator<<(std::ostream& out, const Alerts& a)
{
    return out << "given " << a.given << " taken " << a.taken << " skipped " << a.skipped;
}

} // namespace

// The first twelve blank-separated fields go into f, and whatever follows the twelfth blank
// ("98765") is left in line.
TEST(SplitAlertDataLine, TwelveFieldsAndTheCheckValueLeft)
{
    QString line = u"001 093000 17 1 5 0 12 2 3 0 4 1 98765"_s;
    qv::AlertFields f;
    qv::SplitAlertDataLine(line, f);
    EXPECT_EQ(f[0], u"001"_s);
    EXPECT_EQ(f[1], u"093000"_s);
    EXPECT_EQ(f[2], u"17"_s);
    EXPECT_EQ(f[6], u"12"_s);
    EXPECT_EQ(f[11], u"1"_s);
    EXPECT_EQ(line, u"98765"_s);

    // Without a blank behind it a field reads "0", and so does every later one.
    QString shortLine = u"001 093000 17 1 5 0 12"_s;
    // Fields 0 to 5 each end in a blank. "12" has none behind it, so field 6 and all later fields
    // read "0", and "12" stays in the line.
    qv::SplitAlertDataLine(shortLine, f);
    EXPECT_EQ(f[5], u"0"_s);
    EXPECT_EQ(f[6], u"0"_s);
    EXPECT_EQ(f[11], u"0"_s);
    EXPECT_EQ(shortLine, u"12"_s);
}

// Levels are given for 9:00, 9:01 and so on, all in hour index 10, so the hour and day totals must
// match. In "climb, fall, climb" (0,1,2,0,1), level 1 is reached twice, with one alert taken and
// one skipped, and level 2 is reached once. In "fall before the next rise", the fall from 2 to 1
// gives level 1 nothing.
TEST(ParseAlertLog, LevelRisesGiveSkipAndTakeAlerts)
{
    const struct
    {
        const char* name;
        std::vector<int> levels;
        std::vector<std::pair<int, Alerts>> expected; // level, alerts in hour index 10
    } cases[] = {
        {"climb, fall, climb", {0, 1, 2, 0, 1}, {{1, {2, 1, 1}}, {2, {1, 1, 0}}}},
        {"fall before the next rise", {0, 2, 1, 3}, {{1, {0, 0, 0}}, {2, {1, 1, 0}}, {3, {1, 1, 0}}}},
        {"straight to five", {0, 5}, {{5, {1, 1, 0}}}},
    };
    for (const auto& c : cases) {
        QStringList lines;
        for (int i = 0; i < int(c.levels.size()); ++i)
            lines.append(keyLine(9, i, c.levels[i]));
        const auto day = qv::parseAlertLines(lines);
        for (const auto& [level, alerts] : c.expected) {
            EXPECT_EQ(keyAlerts(day.counters, 10, level), alerts) << c.name << ", level " << level;
            EXPECT_EQ(keyAlerts(day.counters, 0, level), alerts) << c.name << ", day total, level " << level;
        }
    }
}

// The level-1 skip belongs to index 12, where no level-1 alert was given, so it is dropped.
// Neither index 12 nor the day total records a level-1 skip.
TEST(ParseAlertLog, SkipsAreCappedPerHour)
{
    // Level 1 at 10:59, level 2 at 11:00: the level-1 skip falls in an hour without a level-1 alert.
    const auto day = qv::parseAlertLines({keyLine(10, 58, 0), keyLine(10, 59, 1), keyLine(11, 0, 2)});
    EXPECT_EQ(keyAlerts(day.counters, 11, 1), (Alerts{1, 1, 0}));
    EXPECT_EQ(keyAlerts(day.counters, 12, 1), (Alerts{0, 0, 0}));
    EXPECT_EQ(keyAlerts(day.counters, 12, 2), (Alerts{1, 1, 0}));
    EXPECT_EQ(keyAlerts(day.counters, 0, 1), (Alerts{1, 1, 0}));
}

// A warning line adds one given and one skipped at level 5 only when the last mouse level is 5 and
// the text names level 5. rise is the given alert that the climb from 0 to 5 produces on its own.
TEST(ParseAlertLog, LevelFiveWarningsCountOnlyAtLevelFive)
{
    const struct
    {
        const char* name;
        int mouseLevel;
        QString warning;
        int counted;
    } cases[] = {
        {"level 5 at 5", 5, u"Mouse Warning at level 5"_s, 1},
        {"level 5 at 4", 4, u"Mouse Warning at level 5"_s, 0},
        {"level 4 at 5", 5, u"Mouse Warning at level 4"_s, 0},
        {"twenty characters", 5, u"Mouse Warning level5"_s, 0},
    };
    for (const auto& c : cases) {
        const auto day =
            qv::parseAlertLines({mouseLine(14, 0, 0), mouseLine(14, 1, c.mouseLevel), c.warning});
        const int rise = c.mouseLevel == 5 ? 1 : 0;
        EXPECT_EQ(day.counters.at(15, AlertCounters::MouseGiven, 5), rise + c.counted) << c.name;
        EXPECT_EQ(day.counters.at(15, AlertCounters::MouseSkipped, 5), c.counted) << c.name;
    }
    // The keyboard case gives 2: one from the first line's level 5 (taken) and one from the
    // warning (skipped).
    const auto keys = qv::parseAlertLines({keyLine(14, 0, 5), u"Keyboard Warning at level 5"_s});
    EXPECT_EQ(keyAlerts(keys.counters, 15, 5), (Alerts{2, 1, 1}));
}

// Events before the first data line go to the day total only. Later events go to the hour of the
// last data line (8:00 → index 9). "STA 07:59" and "STARTED AGAIN" give 2 restarts. Only one of
// the three stretch-alert spellings counts, and "Cycled" in lower case does not count.
TEST(ParseAlertLog, EventLinesCountInTheHourOfTheLastDataLine)
{
    const auto day =
        qv::parseAlertLines({u"STA 07:59"_s, u"CYCLED"_s, keyLine(8, 0, 0), u"Stretch Alert"_s,
                             u"Stretch Alert "_s, u"stretch alert"_s, u"STARTED AGAIN"_s, u"Cycled"_s});
    // Before the first data line: the day total only.
    EXPECT_EQ(day.counters.at(0, AlertCounters::Restarts), 2);
    EXPECT_EQ(day.counters.at(0, AlertCounters::SettingsCycled), 1);
    EXPECT_EQ(day.counters.at(9, AlertCounters::SettingsCycled), 0);
    EXPECT_EQ(day.counters.at(9, AlertCounters::Restarts), 1);
    EXPECT_EQ(day.counters.at(9, AlertCounters::StretchTimers), 1);
    EXPECT_EQ(day.counters.at(0, AlertCounters::StretchTimers), 1);
    // Every hour index except 9 must stay empty, so no event leaks into the hour before or after.
    for (int h = 1; h < AlertCounters::HourCount; ++h) {
        if (h != 9) {
            EXPECT_TRUE(day.counters.hourIsEmpty(h)) << h;
        }
    }
}

// Counters 1, 2, 3, 0, 1 give four work minutes, the 0 not counting. The 2 after the recovered
// line makes five. Six counted lines give 6 × 20 = 120 keystrokes and 6 × 3 = 18 mouse seconds.
// The recovered line's level 3 gives no alert.
TEST(ParseAlertLog, WorkMinutesSumsAndRecoveredLines)
{
    AlertMinute m;
    QStringList lines;
    // Work counters 1, 2, 3, then 0 after a restart, then 1: four work minutes.
    for (int work : {1, 2, 3, 0, 1}) {
        m.keyWork = work;
        m.keystrokes = 20;
        m.mouseSeconds = 3;
        // Using the list size as the minute places the lines at 13:00 to 13:04.
        lines.append(alertDataLine(13, int(lines.size()), m));
    }
    // A recovered line counts nothing and leaves the previous values: the next line's counter 2
    // is a rise over 1, not a fall from 9.
    AlertMinute recovered = m;
    recovered.keyWork = 9;
    recovered.keyLevel = 3;
    lines.append(alertDataLine(13, 5, recovered) + u" RECOV"_s);
    m.keyWork = 2;
    lines.append(alertDataLine(13, 6, m));
    const auto day = qv::parseAlertLines(lines);
    EXPECT_EQ(day.counters.at(14, AlertCounters::KeyWorkMinutes), 5);
    EXPECT_EQ(day.counters.at(14, AlertCounters::Keystrokes), 120);
    EXPECT_EQ(day.counters.at(14, AlertCounters::MouseSeconds), 18);
    EXPECT_EQ(day.counters.at(14, AlertCounters::KeyGiven, 3), 0);
}

TEST(ParseAlertLog, IdleLinesAndShortLinesCountNothing)
{
    // Lines whose eleven counted fields are all zero leave every hour index, including the day
    // total, empty.
    const auto idle =
        qv::parseAlertLines({u"001 090000 0 0 0 0 0 0 0 0 0 0 123"_s, u"002 090100 0 0 0 0 0 0 0 0 0 0 9"_s});
    for (int h = 0; h < AlertCounters::HourCount; ++h)
        EXPECT_TRUE(idle.counters.hourIsEmpty(h)) << h;
    // A line that ends with field 6: its mouse seconds are not read.
    const auto cut = qv::parseAlertLines({u"001 090000 5 0 0 0 40"_s});
    EXPECT_EQ(cut.counters.at(10, AlertCounters::Keystrokes), 5);
    EXPECT_EQ(cut.counters.at(10, AlertCounters::MouseSeconds), 0);
}

TEST(ParseAlertLog, EmptyLinesDoNotEndTheFile)
{
    // Neither the empty line nor the undated User Action line stops parsing, so the rises to 1 and
    // 2 both count.
    const auto day = qv::parseAlertLines(
        {keyLine(9, 0, 0), u""_s, keyLine(9, 1, 1), u"User Action: Timer*"_s, keyLine(9, 2, 2)});
    EXPECT_EQ(day.counters.at(10, AlertCounters::KeyGiven, 1), 1);
    EXPECT_EQ(day.counters.at(10, AlertCounters::KeyGiven, 2), 1);
}

TEST(ParseAlertLog, UserActionsEntriesAndNotes)
{
    const auto day = qv::parseAlertLines({
        u"User Entry: Stiffness -- Neck"_s, // before the first data line
        keyLine(9, 5, 0),
        u"User Action: Stretch Pack*910402 14"_s,
        u"User Action: Break Timer * 900101 09"_s,
        u"User Entry:  Ache --Right wrist"_s,
        u"User Notes: after typing"_s,
        u"User Entry: Tingling -- Fingers"_s,
        keyLine(13, 7, 0),
        u"User Notes: not after an entry"_s,
    });
    ASSERT_EQ(day.toolUsage.size(), 2);
    EXPECT_EQ(day.toolUsage[0].toolName, u"Stretch Pack"_s);
    EXPECT_EQ(day.toolUsage[0].dataDate, 19910402);
    EXPECT_EQ(day.toolUsage[0].dataHour, u"14"_s);
    EXPECT_EQ(day.toolUsage[1].toolName, u"Break Timer"_s);
    EXPECT_EQ(day.toolUsage[1].dataDate, 20900101);

    ASSERT_EQ(day.userNotes.size(), 3);
    EXPECT_EQ(day.userNotes[0].dataHour, u"-1"_s);
    EXPECT_EQ(day.userNotes[0].dataMinute, u""_s);
    EXPECT_EQ(day.userNotes[1].discomfort, u"Ache"_s);
    EXPECT_EQ(day.userNotes[1].bodyPart, u"Right wrist"_s);
    EXPECT_EQ(day.userNotes[1].dataHour, u" 9"_s);
    EXPECT_EQ(day.userNotes[1].dataMinute, u"05"_s);
    EXPECT_EQ(day.userNotes[1].note, u"after typing"_s);
    // A note goes only to the entry just before it.
    EXPECT_EQ(day.userNotes[2].note, u""_s);
    ASSERT_EQ(day.skipped.size(), 1);
    EXPECT_EQ(day.skipped[0].lineNumber, 9);
}

// Skipped, by 1-based number: a tool line without a star (2), a star without a date (3), an entry
// without dashes (5), and a note with no entry before it (6).
TEST(ParseAlertLog, LinesOutsideTheFormatArePassedOver)
{
    const auto day = qv::parseAlertLines({
        u"User Action: Stretch Pack*910402 14"_s,
        u"User Action: no star here 910402 15"_s,
        u"User Action: Timer*no date"_s,
        u"User Entry: Stiffness -- Neck"_s,
        u"User Entry: no dashes here"_s,
        u"User Notes: belongs to nothing"_s,
    });
    ASSERT_EQ(day.toolUsage.size(), 1);
    EXPECT_EQ(day.toolUsage[0].toolName, u"Stretch Pack"_s);
    ASSERT_EQ(day.userNotes.size(), 1);
    EXPECT_EQ(day.userNotes[0].discomfort, u"Stiffness"_s);
    EXPECT_EQ(day.userNotes[0].note, u""_s);
    std::vector<int> skipped;
    for (const auto& s : day.skipped)
        skipped.push_back(s.lineNumber);
    EXPECT_EQ(skipped, (std::vector<int>{2, 3, 5, 6}));
}

// Block matches 64 KiB. The cases put empty-line runs across block edges and mix LF, CR and CR LF.
// Each case compares ParseAlertLog on a file with parseAlertLines on textLines of the same bytes.
TEST(ParseAlertLog, LineNumbersCountTheEmptyLinesPassedOver)
{
    // The file's reader passes over runs of empty lines whole (a damaged log may hold nothing
    // else): the lines it names must carry the numbers they have among all the file's lines.
    constexpr qsizetype Block = 1 << 16;
    const QByteArray unmatched = "User Action: no star here\r\n";
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"line ends of every kind", "\n\r\n\r" + unmatched + "\r\r\n\n" + unmatched},
        {"a run across blocks", QByteArray(3 * Block + 1, '\n') + unmatched + '\r' + unmatched},
        {"a CR LF pair split by a block's edge", QByteArray(Block - 1, '\r') + "\n\n" + unmatched + unmatched},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(u"QVL20010305.QVL"_s);
        QFile file(path);
        // Opening with WriteOnly truncates, so each case replaces the previous file's bytes whole.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        file.close();
        const auto read = qv::ParseAlertLog(path);
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        const qv::AlertDay whole = qv::parseAlertLines(qv::textLines(c.bytes));
        ASSERT_EQ(read->skipped.size(), 2) << c.name;
        ASSERT_EQ(whole.skipped.size(), 2) << c.name;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(read->skipped[i].lineNumber, whole.skipped[i].lineNumber) << c.name;
    }
}

TEST(ParseAlertLog, TheRecoveryMarkIsFoundWhereverItLies)
{
    // The mark is looked for by its first letter, then the rest: every "R" that does not begin
    // it, and a mark cut short at the end of the line, must be passed over.
    const QString nuls(100000, QChar(0));
    // Each case must agree with a plain contains("RECOV"). The cases include near misses, lower
    // case, marks behind 100000 NULs and a mark cut short at the end.
    const QString cases[] = {
        u""_s,          u"R"_s,           u"RECO"_s,        u"RECOV"_s,        u"recov"_s,
        u"xRECOV"_s,    u"RRECOV"_s,      u"RECRECOV"_s,    u"REC0V RECOV"_s,  u"001 RECOVERED"_s,
        u"RECOVR"_s,    u"RRRRRRRRRR"_s,  nuls + u"RECOV"_s, nuls + u"RECO"_s, u"RECOV"_s + nuls,
    };
    for (const QString& line : cases)
        EXPECT_EQ(qv::holdsRecoveryMark(line), line.contains(u"RECOV"_s)) << line.left(20).toStdString();
}

TEST(ParseAlertLog, ReadsFilesWithEitherLineEndAndFailsOnMissingOnes)
{
    QTemporaryDir dir;
    qv::test::LogWriter writer(dir.path());
    // The same two lines are read with CR LF and with CR line ends, in the new name form. Both
    // rises and keystrokes (2 × 10) must come out alike.
    for (auto end : {qv::test::LineEnd::CrLf, qv::test::LineEnd::Cr}) {
        const QString path = writer.writeAlertLog(QDate(2001, 3, 5), {keyLine(9, 0, 0), keyLine(9, 1, 1)},
                                                  qv::test::LogNameForm::New, end);
        const auto day = qv::ParseAlertLog(path);
        ASSERT_TRUE(day.ok()) << day.error().toStdString();
        EXPECT_EQ(day->counters.at(10, AlertCounters::KeyGiven, 1), 1);
        EXPECT_EQ(day->counters.at(10, AlertCounters::Keystrokes), 20);
    }
    // The message must name the missing file.
    const auto missing = qv::ParseAlertLog(dir.filePath(u"20010306.QVL"_s));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(u"20010306.QVL"_s));
}

// A log is named for what stands at its name: nothing, a named pipe (never waited on) or a folder.
TEST(ParseAlertLog, ALogThatIsNoFileIsNamedForWhatItIs)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"20010306.QVL"_s);
    const QString pipe = dir.filePath(u"20010307.QVL"_s);
    const QString folder = dir.filePath(u"20010308.QVL"_s);
    // Creates a named pipe at the path, so one of the three cases finds a pipe.
    qv::test::makePipe(pipe);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Declared before the loop, so it stays in scope while both readers are given the pipe.
    const qv::test::PipeDeadline deadline({pipe});
    const struct
    {
        QString path;
        QString error;
    } cases[] = {
        {missing, missing + u": the log is not there."_s},
        {pipe, pipe + u": the log is a named pipe, not a file."_s},
        {folder, folder + u": the log is a folder."_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::ParseAlertLog(c.path).error().toStdString(), c.error.toStdString());
        // readLogLines must report each case with the same text as ParseAlertLog.
        EXPECT_EQ(qv::readLogLines(c.path, qv::DayLogKind::Alert).error().toStdString(), c.error.toStdString());
    }
}
