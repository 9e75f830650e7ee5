/*
 * Tests the line check that tells genuine alert-log lines from altered ones, and the loading of
 * the key that check uses from LOGCHECK.INI. CheckLogLine recomputes a weighted sum of a line's
 * number, time and counters with the key's weights and offset, and returns computed minus stored.
 * A result of 0 means the line is accepted, and LineNotCheckable marks a line whose numbers or
 * arithmetic leave 16 bits. The worked cases are traced by hand with the test key. Other tests
 * cover field splitting, idle and restart lines, and LoadLogCheckKey's messages, which name the
 * file and the bad key but never a value from the file.
 */
#include "LogCheck.h"

#include "TestKey.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vexlor::CheckLogLine;
using vexlor::LineNotCheckable;
using vexlor::test::testKey;

namespace {

// Holds one worked line, where expected is computed minus stored: 0 for a line the check accepts,
// otherwise the difference or LineNotCheckable.
struct LineCase
{
    const char* name;
    QString line;
    int expected;
};

// Worked by hand with the test key (number 7, digits 5, minute 3, hour 11, keys 2, mouse 13,
// offset 1234, base 50). The reference line
//   "123 143507 40 2 8 1 25 0 3 0 9 2 326"
// has number 123, hour 14, minute 35, digits 07, keys 40, mouse 25:
//   123*7 + 7*5 + 35*3 + 14*11 + 40*2 + 25*13 - 1234 = 861 + 35 + 105 + 154 + 80 + 325 - 1234 = 326
// so its stored 326 matches; base - hour = 36, the two digits are 7.
const LineCase Lines[] = {
    {"untouched line", u"123 143507 40 2 8 1 25 0 3 0 9 2 326"_s, 0},
    // Each input changed in turn: the computed value moves by its weight, result computed - stored.
    {"leading number +1: 333 - 326", u"124 143507 40 2 8 1 25 0 3 0 9 2 326"_s, 7},
    {"hour +1: 337 - 326 (stored - computed -11 is not base - hour 35)",
     u"123 153507 40 2 8 1 25 0 3 0 9 2 326"_s, 11},
    {"minute +1: 329 - 326", u"123 143607 40 2 8 1 25 0 3 0 9 2 326"_s, 3},
    {"two digits +1: 331 - 326 (-5 is not the digits 8)", u"123 143508 40 2 8 1 25 0 3 0 9 2 326"_s, 5},
    {"keystrokes +1: 328 - 326", u"123 143507 41 2 8 1 25 0 3 0 9 2 326"_s, 2},
    {"mouse +1: 339 - 326", u"123 143507 40 2 8 1 26 0 3 0 9 2 326"_s, 13},
    {"stored +1: 326 - 327", u"123 143507 40 2 8 1 25 0 3 0 9 2 327"_s, -1},
    {"a counter outside the check (field 3) changed", u"123 143507 40 9 8 1 25 0 3 0 9 2 326"_s, 0},
    // The tolerated forms.
    {"first form: stored 326 + (50 - 14) = 362", u"123 143507 40 2 8 1 25 0 3 0 9 2 362"_s, 0},
    {"second form: stored 326 + 07 = 333", u"123 143507 40 2 8 1 25 0 3 0 9 2 333"_s, 0},
    {"both added together: 369 - 326 = 43 is neither form: 326 - 369",
     u"123 143507 40 2 8 1 25 0 3 0 9 2 369"_s, -43},
    // Digits 36 equal base - hour: computed 861 + 180 + 105 + 154 + 80 + 325 - 1234 = 471.
    {"both apply: the first adjusts to 507, the second then sees 0",
     u"123 143536 40 2 8 1 25 0 3 0 9 2 507"_s, 0},
    {"both apply: 543 - 471 = 72 matches neither: 471 - 543", u"123 143536 40 2 8 1 25 0 3 0 9 2 543"_s, -72},
    // 1*7 + 0 + 30*3 + 9*11 + 17*2 + 12*13 - 1234 = 7 + 90 + 99 + 34 + 156 - 1234 = -848.
    {"negative check value", u"001 093000 17 1 5 0 12 2 3 0 4 1 -848"_s, 0},
    {"negative check value altered: -848 - -847", u"001 093000 17 1 5 0 12 2 3 0 4 1 -847"_s, -1},
    // Short lines: the last field stands in for every missing one.
    {"twelve fields: stored is field 11 (2): 326 - 2", u"123 143507 40 2 8 1 25 0 3 0 9 2"_s, 324},
    {"five fields: mouse and stored are field 4 (8): 1235 + 104 - 1234 = 105, 105 - 8",
     u"123 143507 40 2 8"_s, 97},
    {"empty fields read as 0: keys 0 gives 246, 246 - 246", u"123 143507  2 8 1 25 0 3 0 9 2 246"_s, 0},
    // Numbers or sums outside 16 bits: a line the original rule would call genuine is not.
    {"keystrokes of 40000 (would count as 0: 326 - 80 = 246)", u"123 143507 40000 2 8 1 25 0 3 0 9 2 246"_s,
     LineNotCheckable},
    {"mouse of 70000 (would count as 0: 1235 - 1234 = 1)", u"123 143507 40 2 8 1 70000 0 3 0 9 2 1"_s,
     LineNotCheckable},
    {"stored value of 99999 (would count as 0)", u"123 143507 40 2 8 1 25 0 3 0 9 2 99999"_s,
     LineNotCheckable},
    {"product 20000 * 2 overflows (the sum would stay 0)", u"123 143507 20000 2 8 1 25 0 3 0 9 2 0"_s,
     LineNotCheckable},
    {"sum 1155 + 16000 * 2 overflows (the sum would stay 0)", u"123 143507 16000 2 8 1 25 0 3 0 9 2 0"_s,
     LineNotCheckable},
    {"stored - computed overflows (-32768 - 326)", u"123 143507 40 2 8 1 25 0 3 0 9 2 -32768"_s,
     LineNotCheckable},
};

} // namespace

TEST(CheckLogLine, WorkedCases)
{
    // Each case name spells out its arithmetic, so a failing case can be retraced against the
    // reference line.
    for (const LineCase& c : Lines)
        EXPECT_EQ(CheckLogLine(c.line, testKey()), c.expected) << c.name;
}

TEST(CheckLogLine, GeneratedLinesPassAndAlteredOnesFail)
{
    // Lines built by the test helpers: the genuine and idle ones must give exactly 0 and the
    // altered ones anything else, since the size of a failure is not checked here.
    EXPECT_EQ(CheckLogLine(vexlor::test::genuineLine(9, 5, vexlor::test::busyMinute()), testKey()), 0);
    EXPECT_EQ(CheckLogLine(vexlor::test::idleLine(9, 6), testKey()), 0);
    EXPECT_NE(CheckLogLine(vexlor::test::alteredLine(9, 7), testKey()), 0);
    EXPECT_NE(CheckLogLine(vexlor::test::tamperedIdleLine(9, 8), testKey()), 0);
}

TEST(LineKinds, IdleMinutesRestartsAndTheShownFields)
{
    // The last word without a blank after it is never taken.
    const vexlor::LogLineFields fields = vexlor::SplitLogLineFields(u"one two three"_s);
    EXPECT_EQ(fields[0], u"one"_s);
    EXPECT_EQ(fields[1], u"two"_s);
    // Fields the text does not supply read as "0", so all twelve fields can be indexed on any
    // line.
    for (int i = 2; i < 12; ++i)
        EXPECT_EQ(fields[i], u"0"_s) << i;

    // A line whose counters are all zero is an idle minute; a 1 in the seventh field, the mouse
    // count, makes it an ordinary line.
    EXPECT_TRUE(vexlor::isIdleMinuteLine(u"001 090000 0 0 0 0 0 0 0 0 0 0 -99"));
    EXPECT_FALSE(vexlor::isIdleMinuteLine(u"001 090000 0 0 0 0 1 0 0 0 0 0 -99"));
    // Restart lines begin with STARTED in any letter case, with or without text after it; a line
    // that merely begins with "St" is not one.
    EXPECT_TRUE(vexlor::isRestartLine(u"STARTED 5.00"));
    EXPECT_TRUE(vexlor::isRestartLine(u"started"));
    EXPECT_FALSE(vexlor::isRestartLine(u"Stretch Alert"));
}

namespace {

struct IniCase
{
    const char* name;
    QByteArray text; // nullptr: no file
    QString badKey;  // empty: loads
};

// Builds a complete LOGCHECK.INI with CRLF line ends. The line of replaceKey is dropped when value
// is null, or written with value otherwise, so an empty but non-null value gives "OFFSET=". BASE
// starts at -32768, the lower end of the accepted range.
QByteArray completeIni(const QByteArray& replaceKey = {}, const QByteArray& value = {})
{
    QByteArray text = "; made-up test values\r\n[LOGCHECK]\r\n";
    for (const char* key : {"WEIGHT_NUMBER=7", "WEIGHT_DIGITS=5", "WEIGHT_MINUTE=3", "WEIGHT_HOUR=11",
                            "WEIGHT_KEYS=2", "WEIGHT_MOUSE=13", "OFFSET=1234", "BASE=-32768"}) {
        const QByteArray line(key);
        const QByteArray name = line.left(line.indexOf('='));
        if (name == replaceKey) {
            if (!value.isNull())
                text += name + '=' + value + "\r\n";
        } else {
            text += line + "\r\n";
        }
    }
    return text;
}

} // namespace

TEST(LogCheckIni, LoadsOrNamesTheFileAndTheBadKey)
{
    // The accepted range is -32768 to 32767. Text after the number fails unless it begins a ";"
    // comment, with or without a blank before it, and a value that is only a comment counts as
    // missing.
    const IniCase cases[] = {
        {"complete", completeIni(), QString()},
        {"no file", QByteArray(), u"LOGCHECK.INI is missing"_s},
        {"a key missing", completeIni("WEIGHT_MOUSE"), u"WEIGHT_MOUSE is missing"_s},
        {"an empty value", completeIni("OFFSET", ""), u"OFFSET is missing"_s},
        {"a non-number", completeIni("WEIGHT_KEYS", "twelve"), u"WEIGHT_KEYS is not a whole number"_s},
        {"a fraction", completeIni("WEIGHT_HOUR", "2.5"), u"WEIGHT_HOUR is not a whole number"_s},
        {"out of range", completeIni("BASE", "40000"), u"BASE lies outside -32768 to 32767"_s},
        {"below the range", completeIni("WEIGHT_NUMBER", "-32769"), u"WEIGHT_NUMBER lies outside"_s},
        {"a comment after the number", completeIni("WEIGHT_NUMBER", "7   ; columns 1-3"), QString()},
        {"a comment right after the number", completeIni("BASE", "-32768;lowest"), QString()},
        {"text after the number", completeIni("WEIGHT_MOUSE", "13 x"),
         u"WEIGHT_MOUSE is not a whole number"_s},
        {"text before a comment", completeIni("OFFSET", "1234 x ; c"), u"OFFSET is not a whole number"_s},
        {"a comment alone", completeIni("WEIGHT_DIGITS", "; five"), u"WEIGHT_DIGITS is missing"_s},
    };
    for (const IniCase& c : cases) {
        QTemporaryDir dir;
        // iniDir ends in a slash, and the messages show the file name appended to it.
        const QString iniDir = dir.path() + u'/';
        if (!c.text.isNull())
            qv::test::writeBytes(iniDir + u"LOGCHECK.INI"_s, c.text);
        const auto key = vexlor::LoadLogCheckKey(iniDir);
        if (c.badKey.isEmpty()) {
            ASSERT_TRUE(key.ok()) << c.name << ": " << key.error().toStdString();
            EXPECT_EQ(key->weightNumber, 7);
            EXPECT_EQ(key->weightDigits, 5);
            EXPECT_EQ(key->weightMinute, 3);
            EXPECT_EQ(key->weightHour, 11);
            EXPECT_EQ(key->weightKeys, 2);
            EXPECT_EQ(key->weightMouse, 13);
            EXPECT_EQ(key->offset, 1234);
            EXPECT_EQ(key->base, -32768);
            continue;
        }
        ASSERT_FALSE(key.ok()) << c.name;
        EXPECT_TRUE(key.error().contains(iniDir + u"LOGCHECK.INI"_s))
            << c.name << ": " << key.error().toStdString();
        EXPECT_TRUE(key.error().contains(c.badKey)) << c.name << ": " << key.error().toStdString();
        // The message names the key, never a value of the file.
        const QString withoutPath = QString(key.error()).remove(iniDir);
        for (const char* value : {"1234", "twelve", "40000", "-32769", "2.5"})
            EXPECT_FALSE(withoutPath.contains(QLatin1StringView(value))) << c.name;
    }
}

// The template that the README gives for LOGCHECK.INI, its "..." filled in with numbers, is read
// as written, comments and all.
TEST(LogCheckIni, TheReadmeTemplateIsValidAsWritten)
{
    QFile readme(QStringLiteral(QV_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(u"```ini\n[LOGCHECK]"_s);
    ASSERT_GE(start, 0);
    // Searching from start + 6 passes the opening fence's backticks, so the closing fence is the
    // one found.
    const qsizetype end = text.indexOf(u"```"_s, start + 6);
    // start + 7 skips the seven characters of "```ini" and its newline, leaving [LOGCHECK] as the
    // first line.
    QStringList lines = text.mid(start + 7, end - start - 7).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 9); // [LOGCHECK] and the eight keys
    for (qsizetype i = 1; i < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].contains(u"=..."_s)) << lines[i].toStdString();
        // Key i, counted from 1 after the [LOGCHECK] line, gets the value -i, so the checks below
        // also show that the README lists WEIGHT_NUMBER first, WEIGHT_MOUSE sixth and BASE last.
        lines[i].replace(u"=..."_s, u"=%1"_s.arg(-i));
    }
    QTemporaryDir dir;
    // The file is written with CRLF line ends and as Latin-1, as completeIni's files are.
    qv::test::writeBytes(dir.path() + u"/LOGCHECK.INI"_s, lines.join(u"\r\n"_s).toLatin1());
    const auto key = vexlor::LoadLogCheckKey(dir.path() + u'/');
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    EXPECT_EQ(key->weightNumber, -1);
    EXPECT_EQ(key->weightMouse, -6);
    EXPECT_EQ(key->base, -8);
}

// A LOGCHECK.INI that is there and cannot be read (here a folder at its name) is named with why,
// then what it holds, in one plain sentence.
TEST(LogCheckIni, ARefusedFileIsNamedWithWhatItHolds)
{
    QTemporaryDir dir;
    const QString iniDir = dir.path() + u'/';
    // A folder at the file's name makes the file exist yet be unreadable, which reaches the
    // refusal message rather than the missing one.
    ASSERT_TRUE(QDir().mkpath(iniDir + u"LOGCHECK.INI"_s));
    const auto key = vexlor::LoadLogCheckKey(iniDir);
    ASSERT_FALSE(key.ok());
    EXPECT_TRUE(key.error().startsWith(u"Cannot read "_s + iniDir + u"LOGCHECK.INI: "_s))
        << key.error().toStdString();
    EXPECT_TRUE(
        key.error().endsWith(u". That file holds the workstation program's check settings; without them no "
                             u"log line can be verified."_s))
        << key.error().toStdString();
}
