// A log is known by its upper-cased name wherever Tessaron compares, orders or notes logs' names
// (qv::logNameKey; qv::logNameOrder orders them as the listing does): a log renamed in letter case
// is the same log. Where a name's spelling is what is meant (the one place that decides which note
// is a listed log's, and the notes as LoadedLogs stores them, which keep two listed spellings of one
// name apart), a comment that begins "Spelling:" says so on that line or just above it. This check
// reads Tessaron's sources and the history database's and names every other exact comparison or
// ordering of a log's name.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Whether a comment that begins "Spelling:" stands on the line or on one of the three before it.
bool spellingMeant(const QStringList& lines, qsizetype at)
{
    for (qsizetype i = std::max<qsizetype>(0, at - 3); i <= at; ++i) {
        if (lines[i].contains(u"// Spelling:"_s))
            return true;
    }
    return false;
}

TEST(LogNameRule, LogsNamesAreComparedByTheirUpperCasedName)
{
    const QString name = u"\\b\\w*[Ff]ileName\\b"_s;
    const QString operand = u"[\\w.>()\\[\\]-]*"_s;
    const QList<QRegularExpression> exact = {
        // a == b, a != b
        QRegularExpression(name + u"\\s*[!=]=(?!=)"_s),
        QRegularExpression(u"[!=]=\\s*"_s + operand + name),
        // a < b, a > b: names put in an order (qv::logNameOrder is the listing's)
        QRegularExpression(name + u"\\s*[<>](?![<>])=?\\s*[\\w(]"_s),
        QRegularExpression(u"(?<![<>-])[<>]=?\\s*"_s + operand + name),
        // a set, list or hash looked into or filled by the name
        QRegularExpression(
            u"\\b(contains|value|insert|remove|removeOne|removeAll|indexOf|count|find)\\(\\s*"_s + operand +
            name + u"\\s*[,)]"_s),
        QRegularExpression(u"\\[\\s*"_s + operand + name + u"\\s*\\]"_s),
        // a key made of it
        QRegularExpression(u"std::(tuple|pair|make_tuple|make_pair)\\([^)]*"_s + name),
        // the notes' column, its comparisons and its collation
        QRegularExpression(u"\\bFile_Name\\s*(=|==|IN\\b|TEXT)"_s),
        QRegularExpression(u"\\bFile_Name\\s*\\)"_s),
    };
    int read = 0;
    QStringList found;
    for (const qv::test::SourceFile& file : qv::test::programSources(QStringLiteral(QV_SOURCE_DIR))) {
        if (!file.path.startsWith(u"builder/"_s) && !file.path.startsWith(u"common/HistoryDatabase."_s))
            continue;
        EXPECT_TRUE(file.read) << file.path.toStdString();
        ++read;
        const QStringList lines = file.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString code = lines[i].trimmed();
            if (code.startsWith(u"//"_s) || spellingMeant(lines, i))
                continue;
            for (const QRegularExpression& pattern : exact) {
                if (pattern.match(code).hasMatch()) {
                    found << u"%1:%2: %3"_s.arg(file.path).arg(i + 1).arg(code);
                    break;
                }
            }
        }
    }
    ASSERT_GT(read, 10) << "the sources were not found under " << QV_SOURCE_DIR;
    EXPECT_TRUE(found.isEmpty()) << "a log's name compared by its spelling (compare qv::logNameKey, or say "
                                    "\"// Spelling:\" why the spelling is meant):\n"
                                 << found.join(u'\n').toStdString();
}

} // namespace
