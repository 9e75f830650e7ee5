// What the programs say of users whose folders they did not read whole (a folder that changed while
// it was read, one that appeared, a thousand folder with the roster's users in it) is said in one
// place, common/files/UserFolders.cpp, which Tessaron's job (its closing box and the loader) and
// Vexlor's All Users report call: a program that words it again in a text of its own drifts apart
// from the others at the next change.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A string literal that words a user's folder as changed while read, as appeared, or a thousand
// folder's users.
const QRegularExpression& userWords()
{
    static const QRegularExpression words(
        uR"re("[^"]*(changed while [^"]*read it|appeared while|folders? lies? in it)[^"]*")re"_s);
    return words;
}

TEST(UserWordsRule, TheCheckFindsTheWordsInATextOfItsOwn)
{
    const struct
    {
        const char* line;
        bool found;
    } cases[] = {
        {R"x(u"%1 changed while the report read it (%2): its logs were not read."_s.arg(a, b))x", true},
        {R"x(<< u"user %1: %2 changed while the job read it (%3)"_s)x", true},
        {R"x(u"The roster's users whose folders lie in it: "_s + list)x", true},
        {R"x(u"%1 appeared while the report ran"_s)x", true},
        {R"x(qv::folderChangedWords(named, JobReader, again.how, logs))x", false},
        {R"x(u"%1 user folder(s) changed while the job read them; the logs each names were not loaded:"_s)x", false},
        {R"x(// changed while the job read it)x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userWords().match(QString::fromUtf8(c.line)).hasMatch(), c.found) << c.line;
}

TEST(UserWordsRule, TheWordsAboutUsersFoldersAreSaidInOnePlace)
{
    const QList<qv::test::SourceFile> sources =
        qv::test::programSources(QStringLiteral(QV_SOURCE_DIR), qv::test::SourceFolders::ProgramsAndTools);
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList found;
    for (const qv::test::SourceFile& source : sources) {
        if (source.path.startsWith(u"common/files/UserFolders."_s))
            continue;
        found << qv::test::matchingLines(source, userWords());
    }
    EXPECT_TRUE(found.isEmpty()) << "say it through the words of common/files/UserFolders.h:\n"
                                 << found.join(u'\n').toStdString();
}

} // namespace
