#include "common/TextLines.h"

#include "common/TextFile.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList repeated(const QString& line, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << line;
    return lines;
}

} // namespace

// Every line comes back as it was added, whether added as a string, a view or windows-1252 bytes:
// empty lines (millions of them in a damaged log) across the edges of the starts' blocks, lines
// that fill a block of characters and begin the next, lines longer than a block, and characters
// beyond ASCII.
TEST(TextLines, EveryLineComesBackAsAdded)
{
    QStringList numbered;
    for (int i = 0; i < 9000; ++i)
        numbered << (i % 7 == 0 ? QString() : u"line %1"_s.arg(i));
    const struct
    {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"one empty line", {QString()}},
        {"empty lines across blocks of starts", repeated(QString(), 3 * 4096 + 2)},
        {"short and empty lines mixed", numbered},
        {"a long line between empty ones", {QString(), QString(70000, u'x'), QString()}},
        {"lines that fill blocks of characters",
         {QString(600000, u'a'), QString(600000, u'b'), u"c"_s, QString(448575, u'd'), u"e"_s, QString()}},
        {"lines longer than a block between short ones",
         {u"a"_s, QString((1 << 20) + 1, u'y'), u"b"_s, QString(3 << 20, u'z'), QString((2 << 20) + 5, u'w'),
          QString()}},
        {"beyond ASCII", {u"caf\u00e9 \u20ac"_s, u"\u2019quoted\u201d"_s, QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::TextLines lines;
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            if (i % 3 == 0)
                lines.append(c.lines[i]);
            else if (i % 3 == 1)
                lines.append(QStringView(c.lines[i]));
            else
                lines.appendWindows1252(qv::encodeWindows1252(c.lines[i]));
        }
        ASSERT_EQ(lines.size(), c.lines.size());
        for (int i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines.at(i).toString(), c.lines[i]) << i;
    }
}
