/*
 * Checks countAlertLevels, which walks alert log lines into a SummaryCounts grid of level rows by
 * item columns and returns how many lines it passed over. Each case builds lines, runs them
 * through count, and compares only the non-zero cells, so an expected map lists every cell the
 * counting must touch and nothing more. Rises of the keyboard and mouse levels, level-5 warnings,
 * fixed event lines, rises of the work counters and summed keystrokes and mouse seconds are
 * checked first, then level texts that are not a level, then how the progress callback moves.
 */
#include "logreports/AlertLevelCounting.h"

#include "common/AlertLog.h"
#include "tests/support/LogWriter.h"

#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using A = qv::AlertCounters;

namespace {

// A data line with the keyboard level, keyboard work counter, mouse level and mouse work counter
// given and the rest 0.
QString levels(int key, int mouse = 0, int keyWork = 0, int mouseWork = 0)
{
    // Every line is stamped 080000; as the keystroke case below shows, position 0 of the list
    // holds the keystrokes and position 4 the mouse seconds.
    return qv::test::alertDataLine(8, 0, {0, key, keyWork, 0, 0, mouse, mouseWork});
}

// A data line whose keyboard level field is the text given.
QString keyLevelText(const QString& level)
{
    // Built by hand so the level field can hold any text; its keystrokes 3 and mouse seconds 4 are
    // the values the bad-level test still expects to be counted.
    return u"001 080000 3 "_s + level + u" 0 0 4 1 0 0 0 0 7"_s;
}

// The cells counted, as (level, item) -> count, for the non-zero ones.
using Cells = std::map<std::pair<int, int>, qint64>;

// An empty Cells means the lines counted nothing at all, which keeps the expectations short.
Cells nonZero(const SummaryCounts& c)
{
    Cells cells;
    for (int level = 0; level < c.rows(); ++level)
        for (int item = 0; item < c.items(); ++item)
            if (c.at(level, item) != 0)
                cells[{level, item}] = c.at(level, item);
    return cells;
}

struct Counted
{
    Cells cells;
    qint64 passedOver = 0;
};

Counted count(const QStringList& lines)
{
    // The progress total is the number of lines given and no callback is set; the returned value
    // is the count of lines passed over.
    SummaryCounts counts(LevelRows, LevelItemSlots);
    LineProgress progress{qint64(lines.size()), 0, {}};
    const qint64 passedOver = countAlertLevels(lines, counts, progress);
    return {nonZero(counts), passedOver};
}

TEST(AlertLevelCountingTest, CountsRisesWarningsEventsAndWorkMinutes)
{
    const QString warning5 = u"Keyboard Warning given at level 5"_s;
    // Trace of the first case: each rise from p to n adds one KeyGiven at n and one KeySkipped at
    // p, so 0→1, 1→2 and 1→3 give KeyGiven at 1, 2 and 3 and KeySkipped at 0 once and at 1 twice,
    // while 2→2 and 2→1 add nothing. Work minutes count one per rise of a counter, not its size:
    // keyboard 3, 4, 4, 0, 1 rises 0→3, 3→4 and 0→1, giving 3.
    const struct
    {
        const char* name;
        QStringList lines;
        Cells expected;
    } cases[] = {
        {"every rise offers at n and skips at p, a fall counts nothing",
         {levels(0), levels(1), levels(2), levels(2), levels(1), levels(3)},
         {{{1, A::KeyGiven}, 1},
          {{2, A::KeyGiven}, 1},
          {{3, A::KeyGiven}, 1},
          {{0, A::KeySkipped}, 1},
          {{1, A::KeySkipped}, 2}}},
        {"the first line is compared with 0", {levels(2)}, {{{2, A::KeyGiven}, 1}, {{0, A::KeySkipped}, 1}}},
        {"the mouse the same way",
         {levels(0, 4), levels(0, 2), levels(0, 3)},
         {{{4, A::MouseGiven}, 1},
          {{3, A::MouseGiven}, 1},
          {{0, A::MouseSkipped}, 1},
          {{2, A::MouseSkipped}, 1}}},
        {"a level-5 warning at level 5 offers and skips one more",
         {levels(5), warning5},
         {{{5, A::KeyGiven}, 2}, {{0, A::KeySkipped}, 1}, {{5, A::KeySkipped}, 1}}},
        {"a level-5 warning below 5 counts nothing",
         {levels(4), warning5},
         {{{4, A::KeyGiven}, 1}, {{0, A::KeySkipped}, 1}}},
        {"a level-4 warning never counts",
         {levels(5), u"Keyboard Warning given at level 4"_s},
         {{{5, A::KeyGiven}, 1}, {{0, A::KeySkipped}, 1}}},
        {"a mouse warning counts for the mouse",
         {levels(0, 5), u"Mouse Warning given at level 5"_s},
         {{{5, A::MouseGiven}, 2}, {{0, A::MouseSkipped}, 1}, {{5, A::MouseSkipped}, 1}}},
        {"a warning of 20 characters is not examined",
         {levels(5), u"Keyboard Warning l 5"_s},
         {{{5, A::KeyGiven}, 1}, {{0, A::KeySkipped}, 1}}},
        {"short event lines count whatever their length",
         {u"Stretch Alert"_s, u"CYCLED"_s, u"STA"_s},
         {{{0, A::StretchTimers}, 1}, {{0, A::SettingsCycled}, 1}, {{0, A::Restarts}, 1}}},
        {"events match exactly", {u"stretch alert"_s, u"Stretch Alert "_s, u"cycled"_s, u" STA"_s}, {}},
        {"RECOV neither counts nor changes the level",
         {levels(2), u"001 080100 50 4 9 9 9 4 9 9 9 9 RECOV"_s, levels(3)},
         {{{2, A::KeyGiven}, 1}, {{3, A::KeyGiven}, 1}, {{0, A::KeySkipped}, 1}, {{2, A::KeySkipped}, 1}}},
        {"event lines leave the previous level",
         {levels(2), u"User Notes: level 0"_s, u"CYCLED"_s, levels(3)},
         {{{2, A::KeyGiven}, 1},
          {{3, A::KeyGiven}, 1},
          {{0, A::KeySkipped}, 1},
          {{2, A::KeySkipped}, 1},
          {{0, A::SettingsCycled}, 1}}},
        {"work minutes at every rise of the counter, from 0",
         {levels(0, 0, 3, 1), levels(0, 0, 4, 1), levels(0, 0, 4, 2), levels(0, 0, 0, 0), levels(0, 0, 1, 1)},
         {{{0, A::KeyWorkMinutes}, 3}, {{0, A::MouseWorkMinutes}, 3}}},
        {"keystrokes and mouse seconds are summed",
         {qv::test::alertDataLine(8, 0, {12, 0, 0, 0, 30}), qv::test::alertDataLine(8, 1, {8, 0, 0, 0, 15})},
         {{{0, A::Keystrokes}, 20}, {{0, A::MouseSeconds}, 45}}},
    };
    for (const auto& c : cases) {
        const Counted counted = count(c.lines);
        EXPECT_EQ(counted.cells, c.expected) << c.name;
        // None of these lines is malformed, so none may be passed over.
        EXPECT_EQ(counted.passedOver, 0) << c.name;
    }
}

TEST(AlertLevelCountingTest, ALevelThatIsNoWholeNumberFromZeroToFiveCountsNothing)
{
    // Each bad level stands between level 2 and level 3: the channel stays at 2, so the rise to
    // 3 counts from 2; the line's keystrokes (3) and mouse seconds (4) still count.
    const Cells expected{{{2, A::KeyGiven}, 1},   {{3, A::KeyGiven}, 1},    {{0, A::KeySkipped}, 1},
                         {{2, A::KeySkipped}, 1}, {{1, A::MouseGiven}, 1},  {{0, A::MouseSkipped}, 1},
                         {{0, A::Keystrokes}, 3}, {{0, A::MouseSeconds}, 4}};
    // The texts cover levels above 5, far out of range, negative, fractional and not a number;
    // each bad line must be passed over exactly once.
    for (const QString& bad : {u"6"_s, u"7"_s, u"32767"_s, u"-1"_s, u"2.5"_s, u"x"_s}) {
        const Counted counted = count({levels(2), keyLevelText(bad), levels(3, 1)});
        EXPECT_EQ(counted.cells, expected) << bad.toStdString();
        EXPECT_EQ(counted.passedOver, 1) << bad.toStdString();
    }
    // A whole number written with a point is a level like any other.
    const Counted point = count({levels(2), keyLevelText(u"3.0"_s)});
    EXPECT_EQ(point.passedOver, 0);
    EXPECT_EQ(point.cells.at({3, A::KeyGiven}), 1);
}

TEST(AlertLevelCountingTest, ProgressMovesEveryFifthLineWithinZeroToHundred)
{
    QStringList lines;
    for (int i = 0; i < 23; ++i)
        lines << levels(i % 3);
    QList<int> shown;
    SummaryCounts counts(LevelRows, LevelItemSlots);
    // The log has grown since its 10 lines were counted.
    LineProgress progress{10, 0, [&shown](int percent) { shown << percent; }};
    countAlertLevels(lines, counts, progress);
    EXPECT_EQ(progress.linesRead, 23);
    EXPECT_EQ(shown, (QList<int>{50, 100, 100, 100}));
}

} // namespace
