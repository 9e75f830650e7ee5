/*
 * Tests how settings are read and written: ReadSettings runs on files written line by line into a
 * temporary directory, and its five restored values are compared with what each case expects.
 * WriteSettings is aimed at an uncreated directory so its error text can be checked for the file
 * name.
 */
#include "SettingsFile.h"

#include "common/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using namespace vexlor;

// What a read restores from files whole, short or damaged: every value that reads, nothing else.
TEST(SettingsFile, ReadRestoresWhatReadsAndSkipsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/Vexlor.SET"_s;
    using Values = std::array<std::optional<int>, 5>; // from top, from selected, to top, to selected, tab
    const struct
    {
        const char* name;
        QStringList lines; // empty: no file
        Values expected;
    } cases[] = {
        {"no file", {}, {}},
        {"whole",
         {u"1"_s, u"\"/x\""_s, u"8"_s, u"9"_s, u"16"_s, u"17"_s, u"1"_s, u"\"day\""_s, u"0"_s, u"-1"_s,
          u"0"_s, u"-1"_s, u"0"_s, u"-1"_s, u"1"_s},
         {8, 9, 16, 17, 1}},
        {"no days",
         {u"1"_s, u"\"\""_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"0"_s, u"0"_s, u"-1"_s, u"0"_s, u"-1"_s, u"0"_s,
          u"-1"_s, u"0"_s},
         {2, 3, 4, 5, 0}},
        {"another format", {u"2"_s, u"\"/x\""_s, u"8"_s, u"9"_s, u"16"_s, u"17"_s, u"0"_s}, {}},
        {"short", {u"1"_s, u"\"/x\""_s, u"8"_s}, {8, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"damaged value",
         {u"1"_s, u"\"/x\""_s, u"eight"_s, u"9"_s},
         {std::nullopt, 9, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        // Removing the file first keeps one case's file from carrying into the next, so the
        // no-file case really reads nothing.
        QFile::remove(path);
        if (!c.lines.isEmpty()) {
            ASSERT_TRUE(qv::writeTextLines(path, c.lines).ok());
        }
        const RestoredSettings r = ReadSettings(path);
        // Gathering the fields into one array, ordered like the expected values, lets a single
        // comparison show which of the five differ.
        const Values got{r.fromTop, r.fromSelected, r.toTop, r.toSelected, r.lastCriteriaTab};
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(SettingsFile, WriteFailsNamingTheFile)
{
    QTemporaryDir dir;
    // The missing subdirectory is never created here, and the test expects the write to fail on
    // it.
    const QString path = dir.path() + u"/missing/Vexlor.SET"_s;
    const qv::Status written = WriteSettings(path, VerifierSettings{});
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().contains(u"Vexlor.SET"_s)) << written.error().toStdString();
}
