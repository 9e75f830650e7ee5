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

// Every line comes back as it was added, whether added as text or as windows-1252 bytes: empty
// lines (millions of them in a damaged log) across the edges of the starts' blocks, lines that
// grow the buffer, and characters beyond ASCII.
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
        {"beyond ASCII", {u"caf\u00e9 \u20ac"_s, u"\u2019quoted\u201d"_s, QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::TextLines lines;
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            if (i % 2 == 0)
                lines.append(c.lines[i]);
            else
                lines.appendWindows1252(qv::encodeWindows1252(c.lines[i]));
        }
        ASSERT_EQ(lines.size(), c.lines.size());
        for (int i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines.at(i).toString(), c.lines[i]) << i;
    }
}
