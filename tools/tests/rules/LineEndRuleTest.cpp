// A text's lines end with a CR, an LF or a CR LF (a workstation may write any of them): a part cut
// out of a text is cut at a whole line through the shared line-end scans (common/LineEnds.h), never
// by looking for an LF alone, which takes a file of CR-only line ends for one long line.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A search for an LF alone in a text: indexOf or lastIndexOf of '\n' (a char, a QChar literal or a
// one-character string).
const QRegularExpression& lfSearch()
{
    static const QRegularExpression search(uR"re(\b(last)?[iI]ndexOf\(\s*(u?'\\n'|u?"\\n"|QChar\(u?'\\n'\))\s*[,)])re"_s);
    return search;
}

TEST(LineEndRule, TheCheckFindsASearchForAnLfAlone)
{
    const struct
    {
        const char* line;
        bool found;
    } cases[] = {
        {R"(bytes.remove(0, bytes.indexOf('\n') + 1);)", true},
        {R"(const qsizetype end = view.indexOf('\n');)", true},
        {R"(text.lastIndexOf(u'\n', from))", true},
        {R"(s.indexOf(u"\n"))", true},
        {R"(const char* after = qv::afterFirstLineEnd(part.data(), end);)", false},
        {R"(text.indexOf(u'\r'))", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lfSearch().match(QString::fromUtf8(c.line)).hasMatch(), c.found) << c.line;
}

TEST(LineEndRule, NoProgramLooksForAnLfAloneToFindALineEnd)
{
    const QList<qv::test::SourceFile> sources = qv::test::programSources(QStringLiteral(QV_SOURCE_DIR));
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList found;
    for (const qv::test::SourceFile& source : sources)
        found << qv::test::matchingLines(source, lfSearch());
    EXPECT_TRUE(found.isEmpty()) << "look for line ends through common/LineEnds.h:\n"
                                 << found.join(u'\n').toStdString();
}

} // namespace
