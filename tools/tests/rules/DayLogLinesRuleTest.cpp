// Every reader of the daily logs asks which of the lines it is given are the log's own
// (common/DayLogLines.h): a line a run of NUL bytes cut short is not, and the text after a run only
// when it is a whole line. These checks read the programs' sources and name each line reader over a
// day log that does not ask, and each place that cuts a day log's text into lines without the marks
// of its runs.
#include "tests/support/ProgramSources.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A line that opens a reader of a day log's lines: a day-log bound given to anything but the whole
// text, the line count or the bound's own words.
bool opensDayLogLineReader(const QString& line)
{
    if (!line.contains(u"DayLogBound"_s) || line.trimmed().startsWith(u"//"_s))
        return false;
    for (const QString& other : {u"countTextLines("_s, u"readTextBounded("_s, u"tooLargeText("_s, u".bytes"_s,
                                 u"return DayLogBound"_s, u"inline constexpr"_s})
        if (line.contains(other))
            return false;
    return true;
}

TEST(DayLogLinesRule, EveryReaderOfADayLogsLinesAsksWhichAreTheLogs)
{
    const QList<qv::test::SourceFile> sources = qv::test::programSources(QStringLiteral(QV_SOURCE_DIR));
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList found;
    int readers = 0;
    for (const qv::test::SourceFile& source : sources) {
        EXPECT_TRUE(source.read) << source.path.toStdString();
        const QStringList lines = source.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!opensDayLogLineReader(lines[i]))
                continue;
            ++readers;
            if (!source.text.contains(u"isLogLineRead("_s))
                found << u"%1:%2: a day log read line by line without isLogLineRead"_s.arg(source.path).arg(i + 1);
        }
    }
    // The readers of Tessaron's common parsers, Vexlor and Pellaxis's three log reports.
    EXPECT_GE(readers, 5);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// The folders of the day-log readers cut a log's text into lines only through dayLogLines or
// readLogLines, which keep the marks of its runs; the plain split stays with the text file layer
// (and the console's notes and settings readers, which read no day log).
TEST(DayLogLinesRule, NoDayLogReaderCutsTheTextWithoutTheMarksOfItsRuns)
{
    QStringList found;
    for (const qv::test::SourceFile& source : qv::test::programSources(QStringLiteral(QV_SOURCE_DIR))) {
        const bool reader = source.path.startsWith(u"builder/"_s) || source.path.startsWith(u"verifier/"_s) ||
                            source.path.startsWith(u"analysis/"_s) ||
                            (source.path.startsWith(u"common/"_s) && !source.path.startsWith(u"common/TextFile."_s) &&
                             !source.path.startsWith(u"common/DayLogLines."_s));
        if (!reader)
            continue;
        const QStringList lines = source.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.contains(u"textLines("_s) && !line.contains(u"countTextLines("_s) &&
                !line.contains(u"dayLogLines("_s) && !line.startsWith(u"//"_s))
                found << u"%1:%2: %3"_s.arg(source.path).arg(i + 1).arg(line);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
