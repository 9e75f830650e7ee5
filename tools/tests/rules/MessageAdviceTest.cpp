// No message of the programs advises a step that can damage data when followed later: putting a
// file the programs set aside (a journal, a copy of one) back in place, or giving another account
// write access. Once a program has written a database, a journal put back mixes an older state into
// the later saves; and the account whose planted file was set aside is the one the advice would let
// write. The texts are the string literals of the programs' sources, pieces written one after the
// other read as one.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The texts of a source: each run of string literals that follow one another with nothing but
// blanks, line ends and literal prefixes or suffixes between them.
QStringList textsOf(const QString& source)
{
    static const QRegularExpression literal(uR"re("((?:[^"\\\n]|\\.)*)")re"_s);
    static const QRegularExpression between(uR"re(^(?:_s)?\s*(?:u8|u|U|L)?$)re"_s);
    QStringList texts;
    QString run;
    qsizetype end = -1;
    for (auto it = literal.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool follows = end >= 0 && between.match(source.mid(end, m.capturedStart() - end)).hasMatch();
        if (!follows && !run.isEmpty()) {
            texts << run;
            run.clear();
        }
        run += m.captured(1);
        end = m.capturedEnd();
    }
    if (!run.isEmpty())
        texts << run;
    return texts;
}

struct Advice
{
    const char* what;
    QRegularExpression pattern;
};

const QList<Advice>& advice()
{
    static const QList<Advice> list = {
        {"to put a file back",
         QRegularExpression(uR"(\b(put|rename|move|copy|restore)\b[^.;:]{0,40}\bback\b)"_s,
                            QRegularExpression::CaseInsensitiveOption)},
        {"to give an account write access",
         QRegularExpression(
             uR"(\b(give|grant|allow)\b[^.;:]{0,40}\b(write|writing)\b[^.;:]{0,10}\baccess\b)"_s,
             QRegularExpression::CaseInsensitiveOption)},
    };
    return list;
}

TEST(MessageAdvice, TheTextsThatFindAdviceFindIt)
{
    const struct
    {
        const char* source;
        bool advises;
    } cases[] = {
        {R"(u"If that was a save cut short, it may be incomplete; give %2 write access and put the file back."_s)",
         true},
        {"u\"... put a copy of the \"\n    u\"file back as %1.\"_s", true},
        {R"(u"Rename the analysis or move that file, then export again."_s)", false},
        {R"(u"Cannot cut %1 back to its old length: %2"_s)", false},
        {R"(u"A save was cut short; %1 may hold part of it."_s)", false},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (const QString& text : textsOf(QString::fromUtf8(c.source)))
            for (const Advice& a : advice())
                found = found || a.pattern.match(text).hasMatch();
        EXPECT_EQ(found, c.advises) << c.source;
    }
}

TEST(MessageAdvice, NoMessageAdvisesPuttingAFileBackOrGivingWriteAccess)
{
    const QList<qv::test::SourceFile> sources = qv::test::programSources(
        QStringLiteral(QV_SOURCE_DIR), qv::test::SourceFolders::ProgramsAndTools, true);
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList found;
    for (const qv::test::SourceFile& source : sources) {
        EXPECT_TRUE(source.read) << source.path.toStdString();
        for (const QString& text : textsOf(source.text)) {
            for (const Advice& a : advice()) {
                if (a.pattern.match(text).hasMatch())
                    found << u"%1: advises %2: \"%3\""_s.arg(source.path, QString::fromLatin1(a.what), text);
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
